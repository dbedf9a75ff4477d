// The version line of the splash screen and the About box.
#pragma once

#include <string>

// The translation of "VERSION", a blank, then major.minor.bug in plain decimal ("Version 2.0.15").
std::string versionText(int major, int minor, int bug);
// The same for the running program's version numbers.
std::string versionText();
