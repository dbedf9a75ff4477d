// The main window. For now it carries the frequency-zone overlay state that the content items read;
// the window itself grows here.
#pragma once

#include <cstdint>

class Window1 {
public:
    // The single instance, made on first use.
    static Window1& instance();

    // Whether the frequency-zone overlay is shown; only the overlay button changes it.
    bool overlayFreqZones = false;
    // 0 electrical frequencies, 1 treatment colours, 2 laser frequencies.
    int32_t currOverlayType = 0;

    Window1(const Window1&) = delete;
    Window1& operator=(const Window1&) = delete;

private:
    Window1() = default;
};
