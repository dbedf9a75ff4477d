#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

namespace {
int g_screenWidth = 0;
int g_screenHeight = 0;
int g_shiftState = -1;
std::function<void(const std::string&)> g_msgBoxHandler;
std::function<void(const std::string&)> g_showURLHandler;

QSize realScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}
} // namespace

namespace Desktop {
int ScreenWidth() { return g_screenWidth > 0 ? g_screenWidth : realScreenSize().width(); }
int ScreenHeight() { return g_screenWidth > 0 ? g_screenHeight : realScreenSize().height(); }

bool ShiftKeyDown() {
    if (g_shiftState >= 0)
        return g_shiftState == 1;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void MsgBox(const std::string& message) {
    if (g_msgBoxHandler) {
        g_msgBoxHandler(message);
        return;
    }
    QMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void ShowURL(const std::string& url) {
    if (g_showURLHandler) {
        g_showURLHandler(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void setScreenSize(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}
void setShiftKeyDown(int state) { g_shiftState = state; }
void setMsgBoxHandler(std::function<void(const std::string&)> handler) { g_msgBoxHandler = std::move(handler); }
void setShowURLHandler(std::function<void(const std::string&)> handler) {
    g_showURLHandler = std::move(handler);
}
} // namespace Desktop
