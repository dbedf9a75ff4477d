// The language switch from the menu, to the re-selected entry painted.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/WaitTable.h"

#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/SQLDatabase.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

void measureLanguageSwitch() {
    Window1& w = window();
    w.namesListbox->setListIndex(std::min(5, w.namesListbox->ListCount() - 1));
    drainEvents();
    std::vector<double> times, floor;
    for (int i = 0; i < 6; ++i) {
        App::get().currLang = i % 2 == 0 ? Strings::kSpanish : Strings::kEnglish;
        const double t0 = Microseconds();
        w.setup(true);
        benchmark::DoNotOptimize(w.Canvas1->grab());
        times.push_back(msSince(t0));
        drainEvents();
        const double f0 = Microseconds();
        auto db = database(i % 2 == 0 ? "tu-es.dat" : "tu.dat");
        db->Connect();
        db->Close();
        floor.push_back(msSince(f0));
    }
    // The last pass, an even count of them, leaves the program in English as the other waits expect.
    const Stats s = statsOf(times), f = statsOf(floor);
    rows().push_back({"language switch to the entry painted: p50", "one database open p50", f.p50, s.p50, "ms", ""});
}

} // namespace bench
