#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <QUrl>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Settings.h"
#include "platform/Window.h"

namespace {
QPointer<QTranslator> g_toolkitTranslator;
std::string g_toolkitLanguage;

int g_screenWidth = 0;
int g_screenHeight = 0;
int g_shiftState = -1;
std::string g_programName;

std::function<void(const std::string&)> g_msgBoxHandler;
std::function<void(const std::string&)> g_showURLHandler;
std::function<bool(const std::string&)> g_askHandler;

QString programName() {
    return g_programName.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(g_programName);
}

// The host and port of a "host[:port]" setting; none when it is not a plain host.
std::optional<std::pair<QString, int>> hostAndPort(const std::string& setting) {
    const QUrl u(QStringLiteral("http://") + QString::fromStdString(setting), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() || !u.path().isEmpty())
        return std::nullopt;
    return std::pair{u.host(QUrl::FullyEncoded), u.port(-1)};
}

std::optional<QUrl> checkedWebURL(const std::string& text, const std::vector<std::string>& allowedHosts) {
    // A backslash ends the authority for some parsers and not for others, and letters beyond ASCII
    // may fold into other ones (a wide full stop into "."): refuse rather than guess.
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || c == '\\')
            return std::nullopt;
    }
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // "user@host" sends the browser to host: no user part at all, not even an empty one.
    if (url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return std::nullopt;
    // The host as the parser resolved it, escapes and international forms undone, must read as written.
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty() || host != url.host(QUrl::FullyDecoded))
        return std::nullopt;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    const int port = url.port(-1);
    for (const auto& allowed : allowedHosts) {
        const auto expected = hostAndPort(allowed);
        if (!expected || expected->first.compare(host, Qt::CaseInsensitive) != 0)
            continue;
        const bool portFits = expected->second == -1 ? (port == -1 || port == defaultPort) : port == expected->second;
        if (portFits)
            return url;
    }
    return std::nullopt;
}

QSize realScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}
} // namespace

namespace Desktop {
int ScreenWidth() { return g_screenWidth > 0 ? g_screenWidth : realScreenSize().width(); }
int ScreenHeight() { return g_screenWidth > 0 ? g_screenHeight : realScreenSize().height(); }

std::tuple<int, int, int, int> AvailableArea() {
    if (g_screenWidth > 0)
        return {0, 0, g_screenWidth, g_screenHeight};
    // The offscreen platform's screen is a stand-in of a fixed size that nobody looks at: windows
    // are not kept to it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {0, 0, 0, 0};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return {area.x(), area.y(), area.width(), area.height()};
}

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
    // A test that runs the whole program reads the messages from this file, one a line, instead of
    // answering boxes that it cannot see.
    if (const char* log = std::getenv(kMessageLogVariable); log && *log) {
        const std::string line = message + "\n";
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            (void)!::write(fd, line.data(), line.size());
            ::close(fd);
        }
        return;
    }
    QMessageBox box(Window::dialogParent());
    box.setWindowTitle(programName());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool AskYesNo(const std::string& message, const std::string& yes, const std::string& no) {
    if (g_askHandler)
        return g_askHandler(message);
    QMessageBox box(Window::dialogParent());
    box.setWindowTitle(programName());
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    QPushButton* yesButton = box.addButton(QString::fromStdString(yes), QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(QString::fromStdString(no), QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

void setProgramName(const std::string& name) { g_programName = name; }

void ShowURL(const std::string& url) {
    if (g_showURLHandler) {
        g_showURLHandler(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::string CheckedWebURL(const std::string& text, const std::vector<std::string>& allowedHosts) {
    const auto url = checkedWebURL(text, allowedHosts);
    return url ? url->toString(QUrl::FullyEncoded).toStdString() : std::string();
}

std::vector<std::string> MakerHosts() { return {Settings::WebHost(), Settings::SecureHost()}; }

bool ShowWebURL(const std::string& text) {
    const auto url = checkedWebURL(text, MakerHosts());
    if (!url)
        return false;
    if (g_showURLHandler)
        g_showURLHandler(url->toString(QUrl::FullyEncoded).toStdString());
    else
        QDesktopServices::openUrl(*url);
    return true;
}

void setScreenSize(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}
void setShiftKeyDown(int state) { g_shiftState = state; }
void setMsgBoxHandler(std::function<void(const std::string&)> handler) { g_msgBoxHandler = std::move(handler); }
void setAskYesNoHandler(std::function<bool(const std::string&)> handler) { g_askHandler = std::move(handler); }
void setShowURLHandler(std::function<void(const std::string&)> handler) { g_showURLHandler = std::move(handler); }

void setToolkitLanguage(const std::string& code) {
    if (!QCoreApplication::instance())
        return;
    const std::string wanted = code == "es" ? code : std::string();
    if (wanted == g_toolkitLanguage && (wanted.empty() || g_toolkitTranslator))
        return;
    if (g_toolkitTranslator) {
        QCoreApplication::removeTranslator(g_toolkitTranslator);
        delete g_toolkitTranslator.data();
    }
    g_toolkitLanguage = wanted;
    if (wanted.empty())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString file = QStringLiteral("qtbase_") + QString::fromStdString(wanted);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, folder)) {
        delete translator;
        Runtime::reportFailure("the toolkit's texts stay English: " + (folder + "/" + file + ".qm").toStdString() +
                               " could not be loaded");
        return;
    }
    QCoreApplication::installTranslator(translator);
    g_toolkitTranslator = translator;
}
} // namespace Desktop
