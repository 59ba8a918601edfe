#pragma once

#include <string>

// The key of this computer that log-on scrambling mixes in and that travels with every log-on
// request, so the login service can unscramble what it is sent. A portable install uses its
// drive's identity ("USB_" and the serial), so the saved log-on moves with the drive;
// otherwise the first network adapter's address. The adapter is read once per process: the key
// must not change under saved values while the program runs.
std::string ComputerKey(const std::string& portableId);
