// The geometry of an entry's picture: the ear background centred on a canvas widened for the label
// columns.
#pragma once

#include <cstdint>
#include <string>

namespace EntryPicture {

// The canvas is the background's width times 1.3333 (not 4/3), the fraction dropped.
int32_t canvasWidth(int32_t backgroundWidth);
// Where the background's left edge stands on the canvas.
int32_t xOffset(int32_t canvasWidth, int32_t backgroundWidth);

// A point's label on a chart or protocol: its name without "(Posterior)", since the view already
// tells the side; nothing else is trimmed, so the blank before it stays.
std::string labelOf(const std::string& pointName);

// The view indexes.
inline constexpr int32_t kAntLeft = 0;
inline constexpr int32_t kAntRight = 1;
inline constexpr int32_t kPostLeft = 2;
inline constexpr int32_t kPostRight = 3;

// Views 1 and 2 show the other ear of their background, so they are drawn mirrored.
inline bool isMirrored(int32_t view) { return view == kAntRight || view == kPostLeft; }
inline bool isPosterior(int32_t view) { return view == kPostLeft || view == kPostRight; }

// The layout origin a chart or protocol starts from before the layout finds its points' centroid.
inline constexpr int32_t kOriginX = 585;
inline constexpr int32_t kOriginY = 759;
// Label text size of charts and protocols.
inline constexpr int32_t kLabelTextSize = 46;

} // namespace EntryPicture
