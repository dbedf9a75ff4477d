#include "content/EntryPicture.h"

#include "platform/Text.h"

namespace EntryPicture {

int32_t canvasWidth(int32_t backgroundWidth) { return static_cast<int32_t>(backgroundWidth * 1.3333); }

int32_t xOffset(int32_t canvasWidth, int32_t backgroundWidth) {
    return static_cast<int32_t>(canvasWidth / 2.0 - backgroundWidth / 2.0);
}

std::string labelOf(const std::string& pointName) { return ReplaceAll(pointName, "(Posterior)", ""); }

} // namespace EntryPicture
