// Platform-internal: the font settings that the controls share. Not for program folders.
#pragma once

#include <QApplication>
#include <QColor>
#include <QEvent>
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
    const QFont desktop = QApplication::font();
    if (points > 0)
        f.setPixelSize(std::max(1, int(std::lround(points))));
    else if (desktop.pixelSize() > 0)
        f.setPixelSize(desktop.pixelSize());
    else
        f.setPointSizeF(desktop.pointSizeF());
    w->setFont(f);
}
// A control that shows its text in the desktop's font, which the layout cannot know in advance,
// grows downwards to show it whole, and goes back to the height it was made with when a smaller
// font does.
inline void fitHeight(QWidget* w, int madeHeight) {
    const int high = std::max(madeHeight, w->sizeHint().height());
    if (high != w->height())
        w->resize(w->width(), high);
}
// A toolkit control (QComboBox, QLineEdit, ...) whose height fitHeight keeps fitted to its font:
// once made at its height, and again at every change of its font.
template <class Control>
class FittedHeight : public Control {
public:
    void fitFrom(int madeHeight) {
        m_madeHeight = madeHeight;
        fitHeight(this, m_madeHeight);
    }

protected:
    void changeEvent(QEvent* e) override {
        Control::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            fitHeight(this, m_madeHeight);
    }

private:
    int m_madeHeight = 0;
};
inline QColor toQColor(Color c) { return QColor(c.r, c.g, c.b); }
inline void setColor(QWidget* w, QPalette::ColorRole role, Color c) {
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}
} // namespace WidgetFont
