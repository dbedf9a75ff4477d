#include "pointlayout/PointInfo.h"

#include <utility>

PointInfo::PointInfo(int32_t x_coord, int32_t y_coord, std::string pointLabel, int32_t isSecondary, int32_t pointType,
                     int32_t ID)
    : x_coord(x_coord), y_coord(y_coord), pointLabel(std::move(pointLabel)), isSecondary(isSecondary),
      pointType(pointType), ID(ID) {}
