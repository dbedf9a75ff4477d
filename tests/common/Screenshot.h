// Pictures of windows saved for review under the build folder's "screenshots". Header only: each
// binary that uses it links the toolkit's widgets and names that folder as CONCHIVA_SCREENSHOT_DIR.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

#include "platform/Application.h"
#include "platform/Window.h"

#ifdef CONCHIVA_SCREENSHOT_DIR
// The window as it stands, without showing it again (showing activates it, which may change it),
// once `settleMs` have let it draw; saved as "<name>.png".
inline QImage grabAsIs(const Window& w, const std::string& name, int settleMs = 100) {
    Runtime::processEventsUntil([] { return false; }, settleMs);
    const QImage image = w.widget()->grab().toImage();
    QDir().mkpath(CONCHIVA_SCREENSHOT_DIR);
    image.save(QString::fromStdString(std::string(CONCHIVA_SCREENSHOT_DIR) + "/" + name + ".png"));
    return image;
}
#endif
