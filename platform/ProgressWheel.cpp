#include "platform/ProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;

struct WheelWidget : QWidget {
    int step = 0;
    QTimer timer;

    WheelWidget() {
        timer.setInterval(kStepMs);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            step = (step + 1) % kSpokes;
            update();
        });
    }

    void paintWheel(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        const QPointF centre(width() / 2.0, height() / 2.0);
        const double outer = side / 2.0 - 1.0;
        const double inner = outer * 0.45;
        const double pen = std::max(1.5, side / 10.0);
        for (int i = 0; i < kSpokes; ++i) {
            // The spoke at the current step is the darkest; the ones behind it fade.
            const int age = (step - i + kSpokes) % kSpokes;
            QColor c(60, 60, 60);
            c.setAlphaF(1.0 - double(age) / kSpokes * 0.85);
            p.setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap));
            const double a = 2.0 * M_PI * i / kSpokes;
            p.drawLine(centre + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                       centre + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWheel(p);
    }
    // The wheel turns only while it can be seen.
    void showEvent(QShowEvent*) override { timer.start(); }
    void hideEvent(QHideEvent*) override { timer.stop(); }
};
} // namespace

ProgressWheel::ProgressWheel(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new WheelWidget) {
    setBounds(left, top, width, height);
}

std::shared_ptr<Picture> ProgressWheel::grab() {
    auto* w = static_cast<WheelWidget*>(widget());
    if (!w || w->width() <= 0 || w->height() <= 0)
        return nullptr;
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        w->paintWheel(p);
    }
    return pictureFromImage(image);
}
