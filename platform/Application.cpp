#include "platform/Application.h"

#include <QApplication>
#include <QTimer>


namespace {
Application* g_app = nullptr;
std::unique_ptr<QApplication> g_qtApp;
} // namespace

Application::Application() = default;
Application::~Application() {
    if (g_app == this)
        g_app = nullptr;
}

int Application::MajorVersion() const { return CONCHIVA_VERSION_MAJOR; }
int Application::MinorVersion() const { return CONCHIVA_VERSION_MINOR; }
int Application::BugVersion() const { return CONCHIVA_VERSION_PATCH; }

void Application::Quit() { QCoreApplication::quit(); }

Application* Application::instance() { return g_app; }

namespace Runtime {
void init(int& argc, char** argv) {
    if (!QApplication::instance())
        g_qtApp = std::make_unique<QApplication>(argc, argv);
}

void shutdown() { g_qtApp.reset(); }

int run(std::unique_ptr<Application> app) {
    g_app = app.get();
    QTimer::singleShot(0, [] {
        if (g_app)
            g_app->Event_Open();
    });
    int code = QApplication::exec();
    app.reset();
    return code;
}
} // namespace Runtime
