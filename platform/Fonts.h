// What the system makes of a font name, so that tests which measure or draw text can first check
// that the fonts they rely on are there (a missing font draws boxes without a word).
#pragma once

#include <string>

namespace Fonts {
// The family that text drawn in the named font actually uses ("Liberation Sans" for "Helvetica").
std::string resolvedFamily(const std::string& name);
// True when the resolved font has a glyph for every character of the text (UTF-8).
bool hasGlyphs(const std::string& name, const std::string& text);
} // namespace Fonts
