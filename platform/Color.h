// Colours as the framework gives them: RGB(r, g, b) with an optional alpha.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue, int alpha = 255)
        : r(uint8_t(red)), g(uint8_t(green)), b(uint8_t(blue)), a(uint8_t(alpha)) {}
    // From a 0xRRGGBB value, as colours are written in the layouts.
    static constexpr Color fromHex(uint32_t rgb) {
        return Color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    constexpr bool operator==(const Color&) const = default;
};

constexpr Color RGB(int r, int g, int b) { return Color(r, g, b); }
