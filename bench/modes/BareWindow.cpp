// The floor of the start-up and memory measures: the toolkit with one web view showing a small page,
// nothing else.
#include "Modes.h"
#include "StartupMarks.h"

#include "bench/common/BenchSession.h"

#include <QApplication>
#include <QWebEngineView>

#include <fstream>
#include <string>
#include <unistd.h>

namespace bench {

int runBareWindow(int argc, char** argv) {
    if (argc > 2) {
        startMarksAt(argv[2]);
        markStartup("process started, libraries loaded");
    }
    QApplication app(argc, argv);
    markStartup("toolkit made");
    QWebEngineView view;
    view.resize(1000, 700);
    markStartup("web view made");
    if (argc > 2)
        reportFirstPaint(view.window());
    // The memory measure waits for this marker before it measures both trees.
    const std::string marker = bareWindowMarker(getpid());
    QObject::connect(&view, &QWebEngineView::loadFinished, [marker] { std::ofstream(marker) << "ready"; });
    view.setHtml("<html><body><h1>Floor</h1><p>The bare web view.</p></body></html>");
    view.show();
    markStartup("window shown");
    return app.exec();
}

} // namespace bench
