// Words typed key by key through the search box's key handler, each key followed by the list's
// repaint; per breadth, and separately the keys that make a two-letter prefix.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/LoopbackServers.h"
#include "bench/common/WaitTable.h"

#include "core/App.h"
#include "mainwindow/Window1.h"
#include "online/ConnectionCheckSocket.h"
#include "online/ConnectionCheckThread.h"
#include "platform/Application.h"
#include "platform/CriticalSection.h"
#include "platform/Listbox.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/TextField.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

namespace {

// The connection probe of the start-up, waiting on the silent server for as long as the typing lasts.
std::shared_ptr<ConnectionCheckThread> startProbe(const SilentServer& silent) {
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    auto probe = std::make_shared<ConnectionCheckThread>(std::make_shared<CriticalSection>(), 60 * 60 * 10);
    probe->s = std::make_shared<ConnectionCheckSocket>();
    probe->Run();
    Runtime::processEventsUntil([&] { return probe->hasEnteredLock(); }, 2000);
    drainEvents(50);
    return probe;
}

const char* const kContainsFloor = "SELECT id FROM PointInfo WHERE name LIKE ?1 OR description LIKE ?1 OR tcm LIKE ?1 "
                                   "OR aka LIKE ?1 OR emotions LIKE ?1";
#define BOUNDED(c) c " LIKE ?1 OR " c " LIKE ?2 OR " c " LIKE ?3 OR upper(" c ") = ?4"
const char* const kBoundedFloor = "SELECT id FROM PointInfo WHERE " BOUNDED("name") " OR " BOUNDED(
    "description") " OR " BOUNDED("tcm") " OR " BOUNDED("aka") " OR " BOUNDED("emotions");
#undef BOUNDED

const char* const kWords[] = {"pain", "heart", "liver", "shen", "stomach", "anxiety", "kidney", "point"};

// Each word is typed kTypingRounds times, so that a p95 is not just the slowest of a handful of keys.
constexpr int kTypingRounds = 3;

} // namespace

void measureTyping(const std::string& scale, const SilentServer* silent) {
    Window1& w = window();
    std::shared_ptr<ConnectionCheckThread> probe;
    if (silent)
        probe = startProbe(*silent);
    const std::string suffix = scale + (silent ? ", probe waiting" : "");
    for (int breadth = 0; breadth <= 3; ++breadth) {
        w.broadFocusedSlider->setValue(breadth);
        std::vector<double> keys, prefixKeys, floor;
        for (int round = 0; round < kTypingRounds; ++round) {
            for (const char* word : kWords) {
                const std::string text = word;
                for (size_t n = 1; n <= text.size(); ++n) {
                    const std::string typed = text.substr(0, n);
                    w.SearchBox->setText(typed);
                    const double t0 = Microseconds();
                    w.SearchBox_KeyUp(*w.SearchBox, typed.substr(n - 1));
                    benchmark::DoNotOptimize(w.namesListbox->grab());
                    const double ms = msSince(t0);
                    keys.push_back(ms);
                    if (n == 2)
                        prefixKeys.push_back(ms);
                    // Floor: one statement doing the same matching over the points' texts: the word
                    // bounded by blanks (or the whole text) at breadth 0, anywhere in the text above.
                    const double f0 = Microseconds();
                    const std::string upper = Uppercase(typed);
                    auto rs = breadth == 0
                                  ? App::get().txtDB->Select(
                                        kBoundedFloor, {SQLValue("% " + typed + " %"), SQLValue("%" + typed + " %"),
                                                        SQLValue("% " + typed + "%"), SQLValue(upper)})
                                  : App::get().txtDB->Select(kContainsFloor, {SQLValue("%" + typed + "%")});
                    int count = 0;
                    for (; rs && !rs->IsEOF(); rs->MoveNext())
                        ++count;
                    benchmark::DoNotOptimize(count);
                    floor.push_back(msSince(f0));
                }
                w.SearchBox->setText("");
                w.SearchBox_KeyUp(*w.SearchBox, "");
            }
        }
        const Stats k = statsOf(keys), p = statsOf(prefixKeys), f = statsOf(floor);
        const std::string b = "breadth " + std::to_string(breadth);
        rows().push_back({"keystroke, " + b + ", " + suffix + ": p95", "one matching statement p95", f.p95, k.p95, "ms",
                          "<= 16 ms, <= 5x"});
        rows().push_back({"keystroke, " + b + ", " + suffix + ": 2-letter p95", "one matching statement p95", f.p95,
                          p.p95, "ms", "<= 16 ms"});
    }
    w.broadFocusedSlider->setValue(1);
    if (probe) {
        probe->s->Close();
        Runtime::processEventsUntil([&] { return probe->Finished(); }, 2000);
        setenv("CONCHIVA_SECURE_HOST", kNowhereHost, 1);
    }
}

} // namespace bench
