// What a window that hosts icon buttons tells them about its background.
#pragma once

#include <cstdint>

class myIconCanvasInterface {
public:
    virtual ~myIconCanvasInterface() = default;
    // The height to which the window draws its background picture.
    virtual int32_t getBGHeight() = 0;
    // The y, in the coordinates of a control at `top`, of the background picture's top edge.
    virtual int32_t getBGTopOffset(int32_t top) = 0;
};
