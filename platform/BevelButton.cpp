/*
 * Builds a flat button on a toolkit tool button that shows its caption beside the icon. It keeps
 * the icon picture it was given, so Icon returns what was set even after the widget has gone.
 */
#include "platform/BevelButton.h"

#include <QPixmap>
#include <QToolButton>

#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"

// button is the base's widget, seen as a tool button and cached at construction; icon is the
// picture last set, possibly none.
struct BevelButton::Impl {
    QToolButton* button = nullptr;
    std::shared_ptr<Picture> icon;
};

BevelButton::BevelButton(Window* window, std::string name, int left, int top, int width, int height)
    : ButtonControl(window, std::move(name), new QToolButton), m_impl(std::make_unique<Impl>()) {
    m_impl->button = static_cast<QToolButton*>(widget());
    m_impl->button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setBounds(left, top, width, height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
BevelButton::~BevelButton() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

std::shared_ptr<Picture> BevelButton::Icon() const { return m_impl->icon; }

void BevelButton::setIcon(std::shared_ptr<Picture> icon) {
    m_impl->icon = std::move(icon);
    if (!widget())
        return;
    if (!m_impl->icon) {
        m_impl->button->setIcon(QIcon());
        return;
    }
    // The icon is shown at the picture's own pixel size, so a 16 by 16 picture gives a 16 by 16
    // icon.
    const QImage& image = pictureImage(*m_impl->icon);
    m_impl->button->setIcon(QIcon(QPixmap::fromImage(image)));
    m_impl->button->setIconSize(image.size());
}
