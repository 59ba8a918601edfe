#pragma once

// The plug-in's debug trace: silent unless $TIVEL_SPOOLAX_TRACE is set, then one line per
// call on standard error.
void SpoolaxTrace(const char* text);
