// The frequency-zone overlay state. The main window changes it; the content items read it while they
// build a picture or a page, so App holds it, below the window that changes it.
#pragma once

#include <cstdint>

struct OverlayState {
    // Whether the frequency-zone overlay is shown; only the overlay button changes it.
    bool overlayFreqZones = false;
    // 0 electrical frequencies, 1 treatment colours, 2 laser frequencies.
    int32_t currOverlayType = 0;
};
