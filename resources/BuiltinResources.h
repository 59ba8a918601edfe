#pragma once

// The built-in pictures are Qt resources linked into every program that links this
// library; this answers whether they are present (a build without them shows no pictures).
bool HasBuiltinPictures();
