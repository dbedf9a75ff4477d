// What a user's desktop may give the program's windows, for the tests that check how they read:
// a dark palette, and the menu that a right click opens. Header-only: it needs the toolkit's
// widgets and test library, which only some test binaries link.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/Application.h"

namespace desktop_look {

inline QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(50, 50, 50));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(40, 90, 160));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(120, 170, 255));
    return p;
}

// A menu item's text as the user reads it: without the "&" of its access key and the shortcut
// after a tab.
inline std::string shownText(const QString& text) {
    QString shown = text.section(QLatin1Char('\t'), 0, 0);
    shown.remove(QLatin1Char('&'));
    return shown.toStdString();
}

// What the menu that a right click on `w` opens offers, as the user reads it; the item whose text
// is `choose` (if any) is then chosen. The menu runs a loop of its own: it is read and closed from
// inside that loop. The click is a mouse click, or (for a widget of a window that the offscreen
// platform does not show) the context-menu event that such a click gives.
inline std::vector<std::string> rightClickMenu(QWidget* w, bool byMouse = true, const QString& choose = {}) {
    std::vector<std::string> offered;
    bool seen = false;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            offered.push_back(shownText(action->text()));
            if (!choose.isEmpty() && action->text() == choose)
                chosen = action;
        }
        seen = true;
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    reader.start(10);
    int clicks = 0;
    Runtime::processEventsUntil(
        [&] {
            if (!seen && clicks++ % 50 == 0) {
                if (byMouse) {
                    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
                } else {
                    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), w->mapToGlobal(QPoint(10, 10)));
                    QApplication::sendEvent(w, &e);
                }
            }
            return seen;
        },
        30000);
    return offered;
}

} // namespace desktop_look
