// Opening a note while another connection holds the notes database for 100 ms: the whole wait
// against the lock's own time, and the timer ticks (every 10 ms) the event loop ran meanwhile: none
// when the window is frozen.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/WaitTable.h"

#include "core/App.h"
#include "platform/SQLDatabase.h"
#include "platform/Thread.h"
#include "windows/NotesEditWindow.h"

#include <QTimer>

#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

void measureLockedNote() {
    auto notes = App::get().notesDB;
    SQLDatabase other;
    other.DatabaseFile = notes->DatabaseFile;
    other.EncryptionKey = notes->EncryptionKey;
    if (!other.Connect())
        return;
    std::vector<double> waits, lags, ticks;
    for (int i = 0; i < 5; ++i) {
        other.Execute("BEGIN EXCLUSIVE", {});
        double releasedAt = 0;
        int ticked = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticked; });
        ticker.start(10);
        const double t0 = Microseconds();
        std::thread holder([&] {
            usleep(100 * 1000);
            other.Execute("ROLLBACK", {});
            releasedAt = Microseconds();
        });
        NotesEditWindow::instance().loadNoteFromItemIDAndType(1, "Points");
        const double end = Microseconds();
        holder.join();
        ticker.stop();
        waits.push_back(msSince(t0));
        lags.push_back((end - releasedAt) / 1000.0);
        ticks.push_back(ticked);
        drainEvents(20);
    }
    NotesEditWindow::instance().Hide();
    other.Close();
    rows().push_back({"note opened, notes locked 100 ms: p50", "the lock's 100 ms", 100.0, median(waits), "ms", "~1x"});
    rows().push_back(
        {"  from the lock's end to the note: p50", "one retry slice", 5.0, median(lags), "ms", "a few ms"});
    rows().push_back(
        {"  window's timer ticks while waiting: p50", "ticks of 100 ms", 10.0, median(ticks), "", "not frozen"});
}

} // namespace bench
