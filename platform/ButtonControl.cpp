/*
 * Routes the toolkit button's clicks, and Push, to Event_Action, which runs Action when one is
 * set. The caption and font calls go to the toolkit button and do nothing once its widget is gone.
 */
#include "platform/ButtonControl.h"

#include <QAbstractButton>

#include "platform/WidgetFont.h"

namespace {
QAbstractButton* buttonOf(const ButtonControl& b) { return static_cast<QAbstractButton*>(b.widget()); }
} // namespace

ButtonControl::ButtonControl(Window* window, std::string name, QAbstractButton* button)
    : Control(window, std::move(name), button) {
    // Clicks go through the virtual Event_Action, so a subclass's override runs instead of Action.
    QObject::connect(button, &QAbstractButton::clicked, [this] { Event_Action(); });
}

std::string ButtonControl::Caption() const { return widget() ? buttonOf(*this)->text().toStdString() : std::string(); }
void ButtonControl::setCaption(const std::string& caption) {
    if (widget())
        buttonOf(*this)->setText(QString::fromStdString(caption));
}

void ButtonControl::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }
void ButtonControl::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }

void ButtonControl::Push() {
    // A disabled button ignores Push, as it would ignore a click.
    if (widget() && buttonOf(*this)->isEnabled())
        Event_Action();
}

void ButtonControl::Event_Action() {
    if (Action)
        Action();
}
