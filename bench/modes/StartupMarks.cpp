/*
 * Records named moments of a started child's start-up as milliseconds from the parent's clock
 * reading and ends the process at the first paint of a chosen window, printing that paint's time
 * and then every mark. startMarksAt must run before markStartup, or marks count from zero.
 */
#include "StartupMarks.h"

#include "bench/common/BenchSession.h"

#include <QApplication>
#include <QEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

namespace {

// The parent's clock before it started this process, and the moments the start-up passed since,
// each named by the step it ends.
int64_t g_startNs = 0;
std::vector<std::pair<std::string, double>>& startupMarks() {
    static std::vector<std::pair<std::string, double>> marks;
    return marks;
}

struct FirstPaint : QObject {
    std::function<bool(QWidget*)> isWindow;
    // Returns false, so every event still reaches its widget; only a paint whose top-level window
    // isWindow accepts ends the process.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isWindow(w->window())) {
                markStartup("first paint");
                std::printf("%.3f\n", startupMarks().back().second);
                for (const auto& [step, ms] : startupMarks())
                    std::printf("%.3f\t%s\n", ms, step.c_str());
                std::fflush(stdout);
                // stdout is flushed just above because _exit skips the C library's buffer flush.
                _exit(0);
            }
        }
        return false;
    }
};

} // namespace

void startMarksAt(const char* startNs) { g_startNs = std::strtoll(startNs, nullptr, 10); }

// With g_startNs at 1000000 and monotonicNs() at 251000000, the mark is 250.000 ms.
void markStartup(const std::string& step) { startupMarks().push_back({step, double(monotonicNs() - g_startNs) / 1e6}); }

void reportFirstPaint(std::function<bool(QWidget*)> isWindow) {
    auto* filter = new FirstPaint;
    filter->isWindow = std::move(isWindow);
    qApp->installEventFilter(filter);
}

void reportFirstPaint(QWidget* window) {
    reportFirstPaint([window](QWidget* w) { return w == window; });
}

} // namespace bench
