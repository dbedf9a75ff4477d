// Starting and changing the language.
#include "Groups.h"

#include "bench/common/BenchSession.h"

#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "platform/Listbox.h"
#include "platform/SQLDatabase.h"

#include <string>

namespace bench {

namespace {

// The content the start-up reads while the windows are made (the four databases opened, the list
// read, the legend decoded, the scratch pictures and the window's pictures in place), as the main
// window's first set-up takes it; the window keeps its own.
void setUpBench(benchmark::State& state, bool spanish) {
    App& app = App::get();
    const std::string language = app.currLang;
    app.currLang = spanish ? Strings::kSpanish : Strings::kEnglish;
    for (auto _ : state) {
        Window1::readContentAhead();
        Window1::dropContentReadAhead();
    }
    app.currLang = language;
}

// The main window's whole set-up again (what choosing a language in its menu runs): the set-up above,
// the list filled, the legends written to the scratch folder, the buttons and texts translated.
void windowSetUpBench(benchmark::State& state, bool spanish) {
    App& app = App::get();
    app.currLang = spanish ? Strings::kSpanish : Strings::kEnglish;
    for (auto _ : state) {
        window().setup(true);
        state.PauseTiming();
        drainEvents(5);
        state.ResumeTiming();
    }
    state.counters["entries"] = double(window().namesListbox->ListCount() - 4);
    useEnglish();
}

void floorConnect(benchmark::State& state, const std::string& file) {
    auto db = database(file);
    for (auto _ : state) {
        if (!db->ConnectReadOnly()) {
            state.SkipWithError("cannot open the text database");
            break;
        }
        db->Close();
    }
}

void BM_StartSetUp(benchmark::State& state) { setUpBench(state, false); }
void BM_StartWindowSetUp(benchmark::State& state) { windowSetUpBench(state, false); }
void BM_StartFloorConnect(benchmark::State& state) { floorConnect(state, "tu.dat"); }
void BM_LanguageSetUp(benchmark::State& state) { setUpBench(state, true); }
void BM_LanguageWindowSetUp(benchmark::State& state) { windowSetUpBench(state, true); }
void BM_LanguageFloorConnect(benchmark::State& state) { floorConnect(state, "tu-es.dat"); }

} // namespace

void registerStartAndLanguageGroups() {
    using benchmark::kMicrosecond;
    registerMeasure("Start/floor:Connect", BM_StartFloorConnect, kMicrosecond);
    registerMeasure("Start/SetUp", BM_StartSetUp, kMicrosecond);
    registerMeasure("Start/WindowSetUp", BM_StartWindowSetUp, kMicrosecond);

    registerMeasure("Language/floor:Connect", BM_LanguageFloorConnect, kMicrosecond);
    registerMeasure("Language/SetUp", BM_LanguageSetUp, kMicrosecond);
    registerMeasure("Language/WindowSetUp", BM_LanguageWindowSetUp, kMicrosecond);
}

} // namespace bench
