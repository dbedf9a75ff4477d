// Every entry in both languages: selection (picture, page handed to the viewer, canvas paint); the
// page load's own end is waited for outside the timing.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/WaitTable.h"

#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/HTMLViewer.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "platform/TextField.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

namespace {

// Selects a row through the list's own handler and paints the canvas as the screen would.
double selectAndPaint(int row) {
    Window1& w = window();
    // The timing covers the list handler's work that setListIndex starts and a synchronous grab of
    // the canvas; the page load that the selection starts is not waited for here.
    const double t0 = Microseconds();
    w.namesListbox->setListIndex(row);
    benchmark::DoNotOptimize(w.Canvas1->grab());
    return msSince(t0);
}

} // namespace

// Walks every listed row in English and then Spanish, recording per row the select-and-paint time,
// the time to the page's load, and three floors; scale only labels the table's rows.
void measureSelection(const std::string& scale) {
    std::vector<double> times, floorDecode, floorCached, loaded, floorLoad;
    App& app = App::get();
    for (const auto& lang : {Strings::kEnglish, Strings::kSpanish}) {
        setLanguage(lang);
        Window1& w = window();
        w.SearchBox->setText("");
        // An empty search and an empty filter list every entry, so each language visits the whole
        // list.
        w.FillNamesListBox("");
        for (int row = 0; row < w.namesListbox->ListCount(); ++row) {
            auto item = w.itemOfRow(row);
            // Rows with no item and bold rows get no sample in any of the five lists.
            if (!item || item->IsBold)
                continue;
            // The viewer's count of finished loads, read before selecting, tells when this
            // selection's page has loaded; the 5000 ms limit bounds a page that never finishes.
            const int before = w.webViewer->loadsFinished();
            const double s0 = Microseconds();
            times.push_back(selectAndPaint(row));
            Runtime::processEventsUntil([&] { return w.webViewer->loadsFinished() > before; }, 5000);
            // Measured from s0, so this includes the select-and-paint time as well as the load.
            loaded.push_back(msSince(s0));
            // Floor of the page's part: the same page loaded again, the engine's own work for it.
            const int again = w.webViewer->loadsFinished();
            // The HTML just handed to the viewer is loaded again with the same base URL, timing
            // only the engine's work for that page.
            const std::string page = w.webViewer->lastHTML();
            const double l0 = Microseconds();
            w.webViewer->LoadPage(page, App::pageBaseURL());
            Runtime::processEventsUntil([&] { return w.webViewer->loadsFinished() > again; }, 5000);
            floorLoad.push_back(msSince(l0));
            // Floors: the entry's background decoded and drawn at the canvas's size, and the cached
            // background drawn alone.
            const bool ant = item->CurrPicture == 0 || item->CurrPicture == 1;
            // The Information entry uses Legend; otherwise CurrPicture 0 or 1 picks Ant and any
            // other value Post, e.g. CurrPicture 2 gives Post.
            const std::string bgName = item->Name == "Information" ? "Legend" : ant ? "Ant" : "Post";
            // This floor includes fetching the background by name plus allocating and scaling it
            // to the canvas; max(1, …) keeps a zero-sized canvas from asking for an empty picture.
            double t0 = Microseconds();
            auto bg = app.getImage(bgName);
            auto target = Picture::New(std::max(1, w.Canvas1->Width()), std::max(1, w.Canvas1->Height()), 32);
            if (bg)
                target->graphics().DrawPicture(*bg, 0, 0, target->Width(), target->Height(), 0, 0, bg->Width(),
                                               bg->Height());
            floorDecode.push_back(msSince(t0));
            // The same bg is drawn again, so this floor times the allocation and scaling alone.
            t0 = Microseconds();
            auto target2 = Picture::New(std::max(1, w.Canvas1->Width()), std::max(1, w.Canvas1->Height()), 32);
            if (bg)
                target2->graphics().DrawPicture(*bg, 0, 0, target2->Width(), target2->Height(), 0, 0, bg->Width(),
                                                bg->Height());
            floorCached.push_back(msSince(t0));
        }
    }
    // Ends in English, the language the other waits expect.
    setLanguage(Strings::kEnglish);
    const Stats s = statsOf(times), fd = statsOf(floorDecode), fc = statsOf(floorCached), l = statsOf(loaded),
                fl = statsOf(floorLoad);
    // Each row pairs a floor with the matching measure of the same percentile; the last text field
    // holds the row's target.
    rows().push_back(
        {"select every entry, both languages, " + scale + ": p50", "decode+draw bg p50", fd.p50, s.p50, "ms", ""});
    rows().push_back({"select every entry, both languages, " + scale + ": p95", "decode+draw bg p95", fd.p95, s.p95,
                      "ms", "<= 16 ms, <= 1.5x"});
    rows().push_back(
        {"select every entry, both languages, " + scale + ": p95", "draw cached bg p95", fc.p95, s.p95, "ms", ""});
    rows().push_back(
        {"select every entry to its page loaded: p50", "the same page loaded again p50", fl.p50, l.p50, "ms", ""});
    rows().push_back(
        {"select every entry to its page loaded: p95", "the same page loaded again p95", fl.p95, l.p95, "ms", ""});
}

} // namespace bench
