// The start's look at a big notes file (60,000 notes): the check that finds a damaged page, alone and
// inside the start's set-up, where it runs beside the content's opening. The floor is opening the file.
#include "Groups.h"

#include "bench/common/BenchSession.h"

#include "core/App.h"
#include "core/NotesStore.h"
#include "mainwindow/Window1.h"
#include "platform/DatabasePages.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bench {

namespace {

constexpr int kNotes = 60000;

// A per-user data folder holding a notes file of kNotes notes of 50 to 1,000 characters (a few go on
// over pages of their own), made once per run beside the bench's private folders; empty when it
// cannot be made.
const std::string& bigNotesDataHome() {
    static const std::string home = [] {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (!data)
            return std::string();
        const std::filesystem::path root = std::filesystem::path(data).parent_path() / "notes60000";
        std::filesystem::create_directories(root / kAppFolderName);
        auto db = App::keyedDatabase(std::make_shared<FolderItem>((root / kAppFolderName / "notes.db").string()));
        bool ok = db->CreateDatabaseFile() && NotesStore::prepare(*db) && db->Execute("BEGIN TRANSACTION", {});
        for (int i = 1; ok && i <= kNotes; ++i)
            ok = db->Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', ?1, ?2)",
                             {SQLValue(int64_t(i)), SQLValue(std::string(size_t(50 + (i * 37) % 951), 'n'))});
        ok = ok && db->Execute("COMMIT", {});
        return ok ? root.string() : std::string();
    }();
    return home;
}

// The big notes file's connection, not yet open; none, with the benchmark skipped, when the file
// cannot be made.
std::shared_ptr<SQLDatabase> bigNotes(benchmark::State& state) {
    if (bigNotesDataHome().empty()) {
        state.SkipWithError("cannot make the notes file");
        return nullptr;
    }
    return App::keyedDatabase(std::make_shared<FolderItem>(bigNotesDataHome() + "/" + kAppFolderName + "/notes.db"));
}

void BM_NotesCheckFloorConnect(benchmark::State& state) {
    auto db = bigNotes(state);
    if (!db)
        return;
    for (auto _ : state) {
        if (!db->Connect()) {
            state.SkipWithError("cannot open the notes file");
            break;
        }
        db->Close();
    }
}

void BM_NotesCheckInspect(benchmark::State& state) {
    auto db = bigNotes(state);
    if (!db)
        return;
    for (auto _ : state) {
        if (NotesStore::inspect(*db).state != NotesStore::Inspection::State::Sound) {
            state.SkipWithError("the notes file is not found sound");
            break;
        }
        db->Close();
    }
}

// The check of every page's own code alone, part of the inspection above.
void BM_NotesCheckPageCodes(benchmark::State& state) {
    auto db = bigNotes(state);
    if (!db)
        return;
    for (auto _ : state) {
        if (DatabasePages(*db->DatabaseFile, db->EncryptionKey).FirstFailingPage() != 0) {
            state.SkipWithError("a page of the notes file fails its check");
            break;
        }
    }
    state.counters["pages"] = double(DatabasePages(*db->DatabaseFile, db->EncryptionKey).Count());
}

// The content read ahead as the start reads it, with the big notes file as the user's.
void BM_NotesCheckStartSetUp(benchmark::State& state) {
    if (bigNotesDataHome().empty()) {
        state.SkipWithError("cannot make the notes file");
        return;
    }
    const DataHomeAt bigNotes(bigNotesDataHome());
    for (auto _ : state) {
        Window1::readContentAhead();
        Window1::dropContentReadAhead();
    }
}

} // namespace

void registerNotesCheckGroup() {
    using benchmark::kMillisecond;
    registerMeasure("NotesCheck/floor:Connect", BM_NotesCheckFloorConnect, kMillisecond);
    registerMeasure("NotesCheck/Inspect", BM_NotesCheckInspect, kMillisecond);
    registerMeasure("NotesCheck/PageCodes", BM_NotesCheckPageCodes, kMillisecond);
    registerMeasure("NotesCheck/StartSetUp", BM_NotesCheckStartSetUp, kMillisecond);
}

} // namespace bench
