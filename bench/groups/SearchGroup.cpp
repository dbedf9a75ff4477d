// Searching: the main window's list filling, at each position of the breadth slider.
#include "Groups.h"

#include "bench/common/BenchSession.h"

#include "core/App.h"
#include "mainwindow/Window1.h"
#include "platform/Listbox.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Slider.h"

#include <string>

namespace bench {

namespace {

const char* const kSearchText = "pain";

void BM_SearchList(benchmark::State& state) {
    useEnglish();
    Window1& w = window();
    const int breadth = int(state.range(0));
    w.broadFocusedSlider->setValue(breadth);
    const std::string text = breadth < 0 ? "" : kSearchText;
    for (auto _ : state)
        w.FillNamesListBox(text);
    state.counters["entries"] = double(w.namesListbox->ListCount() - 4);
    w.FillNamesListBox("");
    drainEvents();
}

// Floor: one plain query of the points table, every row read.
void BM_SearchFloorSelectPoints(benchmark::State& state) {
    useEnglish();
    int rows = 0;
    for (auto _ : state) {
        auto rs = App::get().txtDB->SQLSelect("SELECT * FROM PointInfo");
        rows = rs ? rs->RecordCount() : 0;
        benchmark::DoNotOptimize(rs);
    }
    state.counters["rows"] = rows;
}

} // namespace

void registerSearchGroup() {
    registerMeasure("Search/floor:SelectPointInfo", BM_SearchFloorSelectPoints, benchmark::kMicrosecond);
    // Breadth -1: the search box cleared, the whole list filled again.
    registerMeasure("Search/FillList", BM_SearchList, benchmark::kMicrosecond)
        ->ArgName("breadth")
        ->DenseRange(0, 3)
        ->Arg(-1);
}

} // namespace bench
