// Platform-internal: the font settings that the controls share. Not for program folders.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Color.h"
#include "platform/GraphicsImpl.h"

namespace WidgetFont {
// "System" (or nothing) is the desktop's font; other names go through the framework's font names.
inline void setFamily(QWidget* w, const std::string& font) {
    if (!w)
        return;
    QFont f = w->font();
    f.setFamily(font == "System" || font.empty() ? QApplication::font().family() : GraphicsText::familyFor(font));
    w->setFont(f);
}
// The program's text sizes are points at 72 per inch, as its layouts were measured: a size of N is
// N pixels, on every screen. Size 0 is the application's own size.
inline void setPointSize(QWidget* w, double points) {
    if (!w)
        return;
    QFont f = w->font();
    f.setPixelSize(points > 0 ? std::max(1, int(std::lround(points))) : QApplication::font().pixelSize());
    w->setFont(f);
}
inline QColor toQColor(Color c) { return QColor(c.r, c.g, c.b); }
inline void setColor(QWidget* w, QPalette::ColorRole role, Color c) {
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}
} // namespace WidgetFont
