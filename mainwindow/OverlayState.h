// The frequency-zone overlay state of the main window. The content items read it while they build a
// picture or a page; it lives apart from Window1 so that they need not pull in the whole window.
#pragma once

#include <cstdint>

struct OverlayState {
    // Whether the frequency-zone overlay is shown; only the overlay button changes it.
    bool overlayFreqZones = false;
    // 0 electrical frequencies, 1 treatment colours, 2 laser frequencies.
    int32_t currOverlayType = 0;

    static OverlayState& get() {
        static OverlayState state;
        return state;
    }
};
