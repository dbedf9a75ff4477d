#include "platform/BevelButton.h"

#include <QPixmap>
#include <QToolButton>

#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"
#include "platform/WidgetFont.h"

struct BevelButton::Impl {
    QToolButton* button = nullptr;
    std::shared_ptr<Picture> icon;
};

BevelButton::BevelButton(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new QToolButton), m_impl(std::make_unique<Impl>()) {
    m_impl->button = static_cast<QToolButton*>(widget());
    m_impl->button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(m_impl->button, &QToolButton::clicked, [this] { Event_Action(); });
    setBounds(left, top, width, height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
BevelButton::~BevelButton() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

std::string BevelButton::Caption() const { return widget() ? m_impl->button->text().toStdString() : std::string(); }
void BevelButton::setCaption(const std::string& caption) {
    if (widget())
        m_impl->button->setText(QString::fromStdString(caption));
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
    const QImage& image = pictureImage(*m_impl->icon);
    m_impl->button->setIcon(QIcon(QPixmap::fromImage(image)));
    m_impl->button->setIconSize(image.size());
}

void BevelButton::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }
void BevelButton::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }

void BevelButton::Push() {
    if (widget() && m_impl->button->isEnabled())
        Event_Action();
}

void BevelButton::Event_Action() {
    if (Action)
        Action();
}
