// One point to draw on an ear picture, and where its label goes once the layout has run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class PointInfo {
public:
    PointInfo() = default;
    PointInfo(int32_t x_coord, int32_t y_coord, std::string pointLabel, int32_t isSecondary, int32_t pointType,
              int32_t ID);
    virtual ~PointInfo() = default;

    int32_t x_coord = 0;
    int32_t y_coord = 0;
    // After merges of nearly coinciding points: the labels joined by " or ".
    std::string pointLabel;
    // The label anchor, the far end of the leader line; written by the layout.
    int32_t labelX = 0;
    int32_t labelY = 0;
    // 1 for a protocol's secondary point (white marker); any other value is a primary point.
    int32_t isSecondary = 0;
    // 1 circle, 2 triangle, 3 square, 4 no marker.
    int32_t pointType = 1;
    // Row id in the text database's PointInfo table; the fixed label moves name points by it.
    int32_t ID = 0;
};

using PointInfoPtr = std::shared_ptr<PointInfo>;
