#include "platform/PushButton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

struct PushButton::Impl {
    QPushButton* button = nullptr;
    bool isCancel = false;
    QShortcut* escape = nullptr;
};

PushButton::PushButton(Window* window, std::string name, int left, int top, int width, int height)
    : ButtonControl(window, std::move(name), new QPushButton), m_impl(std::make_unique<Impl>()) {
    m_impl->button = static_cast<QPushButton*>(widget());
    m_impl->button->setAutoDefault(false);
    setBounds(left, top, width, height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
PushButton::~PushButton() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

bool PushButton::Default() const { return widget() && m_impl->button->isDefault(); }

// The toolkit's default button answers Return only inside a dialog; a shortcut on the window makes
// it answer in every frame of window.
void PushButton::setDefault(bool isDefault) {
    if (!widget())
        return;
    m_impl->button->setDefault(isDefault);
    qDeleteAll(m_impl->button->findChildren<QShortcut*>(QStringLiteral("defaultShortcut")));
    if (!isDefault)
        return;
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* s = new QShortcut(QKeySequence(key), m_impl->button);
        s->setObjectName(QStringLiteral("defaultShortcut"));
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, [this] { Push(); });
    }
}

bool PushButton::Cancel() const { return m_impl->isCancel; }
void PushButton::setCancel(bool isCancel) {
    m_impl->isCancel = isCancel;
    if (!widget())
        return;
    delete m_impl->escape;
    m_impl->escape = nullptr;
    if (!isCancel)
        return;
    m_impl->escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_impl->button);
    m_impl->escape->setContext(Qt::WindowShortcut);
    QObject::connect(m_impl->escape, &QShortcut::activated, [this] { Push(); });
}
