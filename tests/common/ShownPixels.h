// What a window puts on the screen, read from its pixels, for the tests of the windows that draw a
// background of their own. Header only: each binary that uses it links the toolkit's widgets.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/myIconCanvas.h"
#include "platform/Control.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace shown {

// A picture of the bundle's resources folder read from its file, apart from the program's own lookup.
inline PicturePtr bundlePicture(const std::string& name) {
    return Picture::Open(FolderItem(std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/" + name + ".png"));
}

// The window's content as the user sees it, without a menu bar above it.
inline QImage content(const Window& w) {
    const QImage all = w.widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return all.copy(0, all.height() - w.Height(), w.Width(), w.Height());
}

// The same colour to within rounding.
inline bool near(uint32_t shown, uint32_t expected) {
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int shift : {0, 8, 16}) {
        if (std::abs(channel(shown, shift) - channel(expected, shift)) > 2)
            return false;
    }
    return true;
}

// A picture stretched over a whole width and height, as a window draws its background.
inline PicturePtr stretched(const Picture& picture, int width, int height) {
    auto p = Picture::New(width, height);
    p->graphics().DrawPicture(picture, 0, 0, width, height, 0, 0, picture.Width(), picture.Height());
    return p;
}

struct Count {
    int same = 0, all = 0;
    std::string firstWrong; // "x,y"
    void add(bool same_, int x, int y) {
        ++all;
        if (same_)
            ++same;
        else if (firstWrong.empty())
            firstWrong = std::to_string(x) + "," + std::to_string(y);
    }
};

struct BackgroundCount {
    Count open;        // pixels that no visible control covers
    Count behindIcons; // pixels of icon buttons that their picture leaves clear
};

// Compares with `background` (the window's size) every pixel of `content` that no visible control
// covers, and every pixel of an icon button that its current picture leaves clear: such a button
// draws the band of the window's background behind it.
inline BackgroundCount compareBackground(const Window& w, const QImage& content, const Picture& background) {
    BackgroundCount n;
    for (int y = 0; y < w.Height(); ++y)
        for (int x = 0; x < w.Width(); ++x) {
            Count* count = &n.open;
            bool covered = false;
            for (const auto& c : w.controls()) {
                if (!c->Visible() || x < c->Left() || y < c->Top() || x >= c->Left() + c->Width() ||
                    y >= c->Top() + c->Height())
                    continue;
                const auto* icon = dynamic_cast<const myIconCanvas*>(c.get());
                const int ix = x - c->Left(), iy = y - c->Top();
                if (icon && icon->currImage &&
                    (ix >= icon->currImage->Width() || iy >= icon->currImage->Height() ||
                     (icon->currImage->pixel(ix, iy) >> 24) == 0))
                    count = &n.behindIcons;
                else
                    covered = true;
            }
            if (!covered)
                count->add(near(content.pixel(x, y), background.pixel(x, y)), x, y);
        }
    return n;
}

} // namespace shown
