// The notes database on disk: repaired at start when its table is missing, and a note save that is
// killed half-way leaves the old or the new note.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/TestSupport.h"
#include "core/NotesStore.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace {
constexpr const char* kKey = "testkey1";

std::shared_ptr<SQLDatabase> notesDatabase(const std::string& path) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = kKey;
    return db;
}
} // namespace

TEST(NotesStore, AFileWithoutItsTableIsRepairedAndThenHoldsANote) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool repaired;
    };
    const std::vector<Case> cases = {
        {"0-byte file (a full disk at the first start)", [](const std::string& p) { writeFile(p, ""); }, true},
        {"killed between the file and its table",
         [](const std::string& p) { ASSERT_TRUE(notesDatabase(p)->CreateDatabaseFile()); }, true},
        {"another table only",
         [](const std::string& p) {
             auto db = notesDatabase(p);
             ASSERT_TRUE(db->CreateDatabaseFile());
             ASSERT_TRUE(db->Execute("CREATE TABLE other (x text)", {}));
         },
         true},
        {"a table notes of another shape",
         [](const std::string& p) {
             auto db = notesDatabase(p);
             ASSERT_TRUE(db->CreateDatabaseFile());
             ASSERT_TRUE(db->Execute("CREATE TABLE notes (x text)", {}));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("notes.db");
        c.make(path);
        ::chmod(path.c_str(), 0644);

        auto db = notesDatabase(path);
        ASSERT_TRUE(db->Connect());
        ASSERT_EQ(NotesStore::prepare(*db), c.repaired);
        if (!c.repaired)
            continue;
        EXPECT_EQ(fileMode(path), 0600u);
        EXPECT_TRUE(NotesStore::prepare(*db)) << "a second open finds the table";
        ASSERT_TRUE(NotesStore::write(*db, 12, "Points", "typed before the repair was needed"));
        db->Close();

        auto again = notesDatabase(path);
        ASSERT_TRUE(again->Connect());
        EXPECT_EQ(NotesStore::read(*again, 12, "Points"), "typed before the repair was needed");
    }

    SQLDatabase unconnected;
    EXPECT_FALSE(NotesStore::prepare(unconnected));
}

namespace {
constexpr const char* kWriterVariable = "CONCHIVA_TEST_NOTES_WRITER";

// Note i: one letter repeated over many pages, then its number, so a torn note shows.
std::string noteNumber(int i) { return std::string(300000, char('a' + i % 26)) + "#" + std::to_string(i); }

bool wellFormed(const std::string& note) {
    const size_t hash = note.find('#');
    if (hash != 300000)
        return false;
    const int i = std::atoi(note.c_str() + hash + 1);
    return note == noteNumber(i);
}
} // namespace

// Run only as the writer process of the test below: saves ever new notes until it is killed.
TEST(NotesStore, WriterProcess) {
    const char* path = std::getenv(kWriterVariable);
    if (!path)
        GTEST_SKIP() << "the writer runs inside the kill test";
    auto db = notesDatabase(path);
    ASSERT_TRUE(db->Connect());
    for (int i = 1;; ++i) {
        ASSERT_TRUE(NotesStore::write(*db, 1, "Charts", noteNumber(i)));
        if (i == 1)
            writeFile(std::string(path) + ".started", "");
    }
}

TEST(NotesStore, AKillDuringANoteSaveLeavesTheOldOrTheNewNote) {
    TempDir dir;
    const std::string path = dir.file("notes.db");
    {
        auto db = notesDatabase(path);
        ASSERT_TRUE(db->CreateDatabaseFile());
        ASSERT_TRUE(NotesStore::prepare(*db));
        ASSERT_TRUE(NotesStore::write(*db, 1, "Charts", "old"));
    }
    auto self = ExecutableFile();
    ASSERT_TRUE(self);
    const std::string program = self->AbsolutePath();
    const std::string filter = "--gtest_filter=NotesStore.WriterProcess";
    int newNotesSeen = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ::unlink((path + ".started").c_str());
        pid_t child = -1;
        {
            const EnvVar writer(kWriterVariable, path); // set for the child only
            child = ::fork();
            if (child == 0) {
                const int quiet = ::open("/dev/null", O_WRONLY);
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
                ::execl(program.c_str(), program.c_str(), filter.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
        }
        ASSERT_GT(child, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!FolderItem(path + ".started").Exists() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A different point of the save cycle each round.
        std::this_thread::sleep_for(std::chrono::microseconds(700 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        auto db = notesDatabase(path);
        ASSERT_TRUE(db->Connect());
        auto check = db->Select("PRAGMA integrity_check", {});
        ASSERT_TRUE(check && !check->IsEOF());
        EXPECT_EQ(check->IdxField(1)->StringValue(), "ok");
        const auto note = NotesStore::read(*db, 1, "Charts");
        ASSERT_TRUE(note);
        EXPECT_TRUE(*note == "old" || wellFormed(*note)) << note->substr(0, 20) << " ... " << note->size();
        newNotesSeen += wellFormed(*note) ? 1 : 0;
        auto rows = db->Select("SELECT count(*) AS n FROM notes", {});
        EXPECT_EQ(rows->Field("n")->IntegerValue(), 1);
    }
    EXPECT_GT(newNotesSeen, 0);
}

namespace {
// A notes database of `count` notes, each long enough that the table spans many pages; with
// `longEvery`, every such note is 2,670 bytes long and goes on over two pages of its own.
std::vector<std::string> makeNotes(const std::string& path, int count, size_t length = 150, int longEvery = 0) {
    auto db = notesDatabase(path);
    EXPECT_TRUE(db->CreateDatabaseFile());
    EXPECT_TRUE(NotesStore::prepare(*db));
    std::vector<std::string> notes;
    db->Execute("BEGIN TRANSACTION", {});
    for (int i = 1; i <= count; ++i) {
        const std::string start = "note " + std::to_string(i) + " ";
        const bool isLong = longEvery && i % longEvery == 0;
        notes.push_back(start + std::string(isLong ? 2670 - start.size() : length, char('a' + i % 26)));
        EXPECT_TRUE(db->Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', ?1, ?2)",
                                {SQLValue(int64_t(i)), SQLValue(notes.back())}));
    }
    db->Execute("COMMIT", {});
    return notes;
}
} // namespace

// A damaged notes file is found at open, kept beside the new one under a dated name, and the new
// one holds every note that could still be read, unchanged; a sound file is left as it is.
TEST(NotesStore, ADamagedFileIsKeptAndItsReadableNotesCopied) {
    struct Case {
        const char* what;
        size_t damagedPage;           // 0: none
        size_t leastFound, mostFound; // notes of the 200 in the new file
        bool journal;                 // a journal of the file beside it
    };
    const std::vector<Case> cases = {
        {"sound", 0, 200, 200, false},
        {"a page of notes", 20, 190, 199, false},
        {"a page of notes, with a journal beside the file", 20, 190, 199, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("notes.db");
        const auto notes = makeNotes(path, 200);
        if (c.journal) {
            // A journal that the engine does not roll back (a persistent one, as a transaction leaves
            // it): it stays beside the file, and belongs to the damaged file, never to a new one.
            auto db = notesDatabase(path);
            ASSERT_TRUE(db->Connect());
            ASSERT_TRUE(db->Execute("PRAGMA journal_mode = PERSIST", {}));
            ASSERT_TRUE(db->Execute("UPDATE notes SET value = value WHERE id = 1", {}));
        }
        const std::string journal = c.journal ? readFile(path + "-journal") : std::string();
        ASSERT_EQ(c.journal, !journal.empty());
        if (c.damagedPage) {
            ASSERT_TRUE(damagePage(path, c.damagedPage));
        }
        const std::string damagedBytes = readFile(path);

        auto db = notesDatabase(path);
        const auto opened = NotesStore::open(*db);
        EXPECT_EQ(opened.message, nullptr) << opened.cause;
        ASSERT_TRUE(db->IsConnected());
        auto kept = opened.keptDamaged;

        auto rs = db->Select("PRAGMA quick_check", {});
        ASSERT_TRUE(rs && !rs->IsEOF());
        EXPECT_EQ(rs->IdxField(1)->StringValue(), "ok");
        size_t found = 0;
        for (auto row = db->Select("SELECT item_id, value FROM notes ORDER BY id", {}); row && !row->IsEOF();
             row->MoveNext(), ++found) {
            const int64_t id = row->Field("item_id")->IntegerValue();
            ASSERT_TRUE(id >= 1 && id <= 200);
            EXPECT_EQ(row->Field("value")->StringValue(), notes[size_t(id - 1)]);
        }
        EXPECT_GE(found, c.leastFound);
        EXPECT_LE(found, c.mostFound);
        if (!c.damagedPage) {
            EXPECT_FALSE(kept);
            EXPECT_EQ(namesInFolder(dir.path()), std::vector<std::string>{"notes.db"});
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Name().rfind("notes-damaged-", 0), 0u) << kept->Name();
        EXPECT_EQ(readFile(kept->AbsolutePath()), damagedBytes);
        std::vector<std::string> names = {kept->Name(), "notes.db"};
        if (c.journal) {
            names.insert(names.begin() + 1, kept->Name() + "-journal");
            EXPECT_TRUE(readFile(kept->AbsolutePath() + "-journal") == journal)
                << "the journal did not go with its file";
        }
        EXPECT_EQ(namesInFolder(dir.path()), names);
        EXPECT_EQ(fileMode(path), 0600u);

        // Opened again before the user was told (a start cut short): the repair is still to be said,
        // and once said it is not said again.
        db->Close();
        const auto again = NotesStore::open(*db);
        EXPECT_EQ(again.message, nullptr) << again.cause;
        ASSERT_TRUE(again.keptDamaged);
        EXPECT_EQ(again.keptDamaged->AbsolutePath(), kept->AbsolutePath());
        NotesStore::repairTold(*db);
        db->Close();
        const auto told = NotesStore::open(*db);
        EXPECT_EQ(told.message, nullptr) << told.cause;
        EXPECT_FALSE(told.keptDamaged);
        EXPECT_EQ(namesInFolder(dir.path()), names);
    }
}

namespace {
// The notes that a direct look-up by id finds, by id.
std::map<int64_t, std::string> notesById(SQLDatabase& db, int64_t lastId) {
    std::map<int64_t, std::string> found;
    for (int64_t id = 1; id <= lastId; ++id) {
        auto rs = db.Select("SELECT value FROM notes WHERE id = ?1", {SQLValue(id)});
        if (rs && !rs->IsEOF())
            found[id] = rs->Field("value")->StringValue();
    }
    return found;
}

// For each page of the sound file, the notes that a look-up by id no longer finds as they were
// stored once that page is spoiled: the engine's own view of the table's tree and of each note's
// overflow pages, one page at a time.
std::map<size_t, std::set<int64_t>> notesNeedingEachPage(const std::string& path, int64_t lastId) {
    const std::string sound = readFile(path);
    auto soundDb = notesDatabase(path);
    const auto stored = soundDb->Connect() ? notesById(*soundDb, lastId) : std::map<int64_t, std::string>();
    soundDb->Close();
    std::map<size_t, std::set<int64_t>> needing;
    for (size_t page = 1; page <= sound.size() / kDatabasePageSize; ++page) {
        writeFile(path, withPageZeroed(sound, page));
        auto db = notesDatabase(path);
        const auto readable = db->Connect() ? notesById(*db, lastId) : std::map<int64_t, std::string>();
        for (const auto& [id, value] : stored)
            if (!readable.count(id) || readable.at(id) != value)
                needing[page].insert(id);
    }
    writeFile(path, sound);
    return needing;
}

// For each note, the last page that it cannot be read without. A note is on the pages a cut keeps
// when that page is among them.
std::map<int64_t, size_t> lastPageOfEachNote(const std::string& path, int64_t lastId) {
    std::map<int64_t, size_t> lastPage;
    for (const auto& [page, ids] : notesNeedingEachPage(path, lastId))
        for (const int64_t id : ids)
            lastPage[id] = std::max(lastPage[id], page);
    return lastPage;
}

// The pages of a notes table's tree as the engine's look-ups show them (notes too short to overflow):
// the leaf that holds a note is the page with the fewest notes behind it among those it needs, and a
// page with more notes behind it than the leaves, yet not all of them, is an inner page.
struct TablePages {
    std::map<int64_t, size_t> leafOf;
    std::map<size_t, std::set<int64_t>> notesOn; // of each leaf
    std::vector<size_t> inner;                   // neither a leaf nor the root
    std::set<int64_t> all;
};

TablePages tablePages(const std::string& path, int64_t lastId) {
    TablePages t;
    const auto needing = notesNeedingEachPage(path, lastId);
    for (int64_t id = 1; id <= lastId; ++id)
        t.all.insert(id);
    for (const auto& [page, ids] : needing)
        for (const int64_t id : ids)
            if (!t.leafOf.count(id) || needing.at(t.leafOf[id]).size() > ids.size())
                t.leafOf[id] = page;
    for (const auto& [id, page] : t.leafOf)
        t.notesOn[page].insert(id);
    for (const auto& [page, ids] : needing)
        if (!t.notesOn.count(page) && ids != t.all)
            t.inner.push_back(page);
    return t;
}
} // namespace

// A file cut short keeps its first pages intact: every note on them is in the new file, unchanged, and
// the cut file is kept as it was.
TEST(NotesStore, ATruncatedFileGivesUpEveryNoteOnThePagesKept) {
    TempDir dir;
    const std::string path = dir.file("notes.db");
    const auto notes = makeNotes(path, 300);
    const std::string sound = readFile(path);
    const auto lastPage = lastPageOfEachNote(path, 300);
    ASSERT_EQ(lastPage.size(), 300u);

    for (const double share : {0.75, 0.5, 0.37, 0.1}) {
        SCOPED_TRACE("cut to " + std::to_string(int(share * 100)) + " %");
        TempDir cutDir;
        const std::string cutPath = cutDir.file("notes.db");
        const std::string cut = sound.substr(0, size_t(double(sound.size()) * share));
        writeFile(cutPath, cut);
        std::map<int64_t, std::string> expected;
        for (const auto& [id, page] : lastPage)
            if (page <= cut.size() / kDatabasePageSize)
                expected[id] = notes[size_t(id - 1)];
        ASSERT_FALSE(expected.empty());

        auto db = notesDatabase(cutPath);
        const auto opened = NotesStore::open(*db);
        ASSERT_EQ(opened.message, nullptr) << opened.cause;
        ASSERT_TRUE(opened.keptDamaged);
        EXPECT_EQ(notesById(*db, 300), expected);
        EXPECT_TRUE(readFile(opened.keptDamaged->AbsolutePath()) == cut) << "the cut file was changed";
        EXPECT_EQ(namesInFolder(cutDir.path()), (std::vector<std::string>{opened.keptDamaged->Name(), "notes.db"}));
    }
}

// A damaged page above the notes in the table's tree (the file's first page, the table's root, an
// inner page), or pages lost at the end of the file, cost none of the notes on the leaf pages that
// are left: every such note is in the new file, unchanged, and the repair counts them. A damaged leaf
// costs its own notes only. What each page holds is found by the engine on the sound file.
TEST(NotesStore, NotesOnIntactLeavesOutliveTheDamageAboveThem) {
    struct File {
        const char* what;
        int count;
        size_t length;
    };
    const std::vector<File> files = {{"167 notes", 167, 150}, {"a table three pages deep", 400, 400}};
    enum class Damage { FirstPage, Root, Inner, InnerZeroed, RootAndALeaf, CutTo30 };
    const std::vector<std::pair<const char*, Damage>> damages = {{"the first page, past its salt", Damage::FirstPage},
                                                                 {"the table's root page", Damage::Root},
                                                                 {"an inner page", Damage::Inner},
                                                                 {"an inner page zeroed", Damage::InnerZeroed},
                                                                 {"the root and a leaf", Damage::RootAndALeaf},
                                                                 {"cut to 30 %", Damage::CutTo30}};
    for (const File& f : files) {
        SCOPED_TRACE(f.what);
        TempDir soundDir;
        const auto notes = makeNotes(soundDir.file("notes.db"), f.count, f.length);
        const std::string sound = readFile(soundDir.file("notes.db"));
        const TablePages pages = tablePages(soundDir.file("notes.db"), f.count);
        ASSERT_EQ(pages.leafOf.size(), size_t(f.count));
        ASSERT_EQ(pages.notesOn.count(2), 0u) << "page 2 is the table's root";
        const bool deep = f.count == 400;
        ASSERT_EQ(!pages.inner.empty(), deep);

        for (const auto& [what, damage] : damages) {
            if ((damage == Damage::Inner || damage == Damage::InnerZeroed) && !deep)
                continue;
            SCOPED_TRACE(what);
            TempDir dir;
            const std::string path = dir.file("notes.db");
            writeFile(path, sound);
            std::set<int64_t> lost;
            switch (damage) {
            case Damage::FirstPage:
                ASSERT_TRUE(damagePage(path, 1));
                break;
            case Damage::Root:
                ASSERT_TRUE(damagePage(path, 2));
                break;
            case Damage::Inner:
                ASSERT_TRUE(damagePage(path, pages.inner.front()));
                break;
            case Damage::InnerZeroed:
                writeFile(path, withPageZeroed(sound, pages.inner.back()));
                break;
            case Damage::RootAndALeaf: {
                const size_t leaf = pages.leafOf.at(f.count / 2);
                ASSERT_TRUE(damagePage(path, 2));
                ASSERT_TRUE(damagePage(path, leaf));
                lost = pages.notesOn.at(leaf);
                break;
            }
            case Damage::CutTo30: {
                const size_t kept = sound.size() * 3 / 10 / kDatabasePageSize;
                writeFile(path, sound.substr(0, kept * kDatabasePageSize));
                for (const auto& [id, leaf] : pages.leafOf)
                    if (leaf > kept)
                        lost.insert(id);
                break;
            }
            }
            std::map<int64_t, std::string> expected;
            for (int64_t id = 1; id <= f.count; ++id)
                if (!lost.count(id))
                    expected[id] = notes[size_t(id - 1)];
            ASSERT_FALSE(expected.empty());
            const std::string damaged = readFile(path);

            auto db = notesDatabase(path);
            const auto opened = NotesStore::open(*db);
            EXPECT_EQ(opened.message, nullptr) << opened.cause;
            EXPECT_EQ(notesById(*db, f.count), expected);
            EXPECT_EQ(opened.notesKept, int64_t(expected.size()));
            EXPECT_TRUE(opened.keptDamaged && readFile(opened.keptDamaged->AbsolutePath()) == damaged)
                << "the damaged file was not kept as it was";
        }
    }
}

// A note too long for its leaf goes on over pages of its own: found without the table's tree, it
// comes back whole, or not at all when one of those pages is damaged.
TEST(NotesStore, ALongNoteComesBackWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.file("notes.db");
    const auto notes = makeNotes(path, 40, 3000);
    size_t pageOfNote20 = 0; // one that only note 20 needs: a page of its overflow
    for (const auto& [page, ids] : notesNeedingEachPage(path, 40))
        if (ids == std::set<int64_t>{20})
            pageOfNote20 = page;
    ASSERT_NE(pageOfNote20, 0u);
    ASSERT_TRUE(damagePage(path, 2));
    ASSERT_TRUE(damagePage(path, pageOfNote20));

    auto db = notesDatabase(path);
    const auto opened = NotesStore::open(*db);
    EXPECT_EQ(opened.message, nullptr) << opened.cause;
    std::map<int64_t, std::string> expected;
    for (int64_t id = 1; id <= 40; ++id)
        if (id != 20)
            expected[id] = notes[size_t(id - 1)];
    EXPECT_EQ(notesById(*db, 40), expected);
}

namespace {
// How the notes found differ from those expected, by id, in a line a person can read: empty when
// they are the same.
std::string differences(const std::map<int64_t, std::string>& found, const std::map<int64_t, std::string>& expected) {
    std::string said;
    for (const auto& [id, note] : expected)
        if (!found.count(id))
            said += " missing " + std::to_string(id) + ";";
        else if (found.at(id) != note)
            said += " changed " + std::to_string(id) + " (" + std::to_string(found.at(id).size()) + " bytes, " +
                    std::to_string(std::count(found.at(id).begin(), found.at(id).end(), '\0')) + " of them NUL);";
    for (const auto& [id, note] : found)
        if (!expected.count(id))
            said += " unexpected " + std::to_string(id) + ";";
    return said;
}
} // namespace

// A repaired file holds each note exactly as it was stored or not at all: a note any of whose pages
// fails its check (a flipped byte, or zeros, which the engine reads as a page of zeros and reads on)
// stays only in the damaged file, and the count says the whole notes only. A page that fails its check
// where no note is (a page of the free list) is found at the start too. The repair happens once. What
// each page holds is found by the engine on the sound file.
TEST(NotesStore, ARepairedFileHoldsEachNoteAsStoredOrNotAtAll) {
    TempDir soundDir;
    const std::string soundPath = soundDir.file("notes.db");
    makeNotes(soundPath, 300, 150, 25);
    {
        auto db = notesDatabase(soundPath);
        ASSERT_TRUE(db->Connect());
        // Note 20 made long by an edit: its overflow goes at the end of the file. At this length the
        // part kept on its leaf is shorter than before, so no leaf is split after it.
        ASSERT_TRUE(db->Execute("UPDATE notes SET value = ?1 WHERE id = 20", {SQLValue(std::string(2030, 'L'))}));
        ASSERT_TRUE(db->Execute("DELETE FROM notes WHERE id BETWEEN 101 AND 160", {}));
        auto free = db->Select("PRAGMA freelist_count", {});
        ASSERT_TRUE(free && !free->IsEOF());
        ASSERT_GT(free->IdxField(1)->IntegerValue(), 0) << "no page was freed";
    }
    const std::string sound = readFile(soundPath);
    std::map<int64_t, std::string> stored;
    {
        auto db = notesDatabase(soundPath);
        ASSERT_TRUE(db->Connect());
        stored = notesById(*db, 300);
    }
    const auto needing = notesNeedingEachPage(soundPath, 300);

    // The last page of note 20's overflow: the one that, zeroed, leaves the note's start followed by
    // the 972 zeros the engine reads in its place.
    constexpr int64_t kEdited = 20;
    const std::string withZeroEnd = stored.at(kEdited).substr(0, 2030 - 972) + std::string(972, '\0');
    size_t lastOverflow = 0;
    for (const auto& [page, ids] : needing) {
        if (ids != std::set<int64_t>{kEdited})
            continue;
        TempDir probeDir;
        writeFile(probeDir.file("notes.db"), withPageZeroed(sound, page));
        auto probe = notesDatabase(probeDir.file("notes.db"));
        ASSERT_TRUE(probe->Connect());
        if (notesById(*probe, 300)[kEdited] == withZeroEnd)
            lastOverflow = page;
    }
    ASSERT_NE(lastOverflow, 0u) << "note 20 does not end on a full overflow page";
    ASSERT_EQ(lastOverflow, sound.size() / kDatabasePageSize) << "note 20's overflow does not end the file";
    // A page no note needs beyond the first three (the file's first page, the table's root and the
    // table of counters): a page of the free list.
    size_t freePage = 0;
    for (size_t page = 4; page <= sound.size() / kDatabasePageSize; ++page)
        if (!needing.count(page))
            freePage = page;
    ASSERT_NE(freePage, 0u);
    const size_t halfWay = (lastOverflow - 1) * kDatabasePageSize + 512;

    auto flipped = [](std::string bytes, size_t page) {
        bytes[(page - 1) * kDatabasePageSize + 300] ^= 0x01;
        return bytes;
    };
    struct Case {
        std::string what;
        std::string damaged;
        std::set<int64_t> lost;
    };
    std::vector<Case> cases = {
        {"one flipped byte on a long note's last overflow page", flipped(sound, lastOverflow), {kEdited}},
        {"a long note's last overflow page zeroed", withPageZeroed(sound, lastOverflow), {kEdited}},
        {"one flipped byte on a page of the free list", flipped(sound, freePage), {}},
        {"a page of the free list zeroed", withPageZeroed(sound, freePage), {}},
        // A cut short file, half-way through that page (a sector boundary), as it is and padded with zeros.
        {"cut half-way through that page", sound.substr(0, halfWay), {kEdited}},
        {"cut half-way through that page, the rest zeros",
         sound.substr(0, halfWay) + std::string(sound.size() - halfWay, '\0'),
         {kEdited}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int64_t, std::string> expected;
        for (const auto& [id, note] : stored)
            if (!c.lost.count(id))
                expected[id] = note;
        TempDir dir;
        const std::string path = dir.file("notes.db");
        writeFile(path, c.damaged);

        auto db = notesDatabase(path);
        const auto opened = NotesStore::open(*db);
        EXPECT_EQ(opened.message, nullptr) << opened.cause;
        if (!opened.keptDamaged) {
            ADD_FAILURE() << "not found damaged";
            continue;
        }
        EXPECT_EQ(differences(notesById(*db, 300), expected), "");
        EXPECT_EQ(opened.notesKept, int64_t(expected.size()));
        EXPECT_TRUE(readFile(opened.keptDamaged->AbsolutePath()) == c.damaged) << "the damaged file was changed";

        NotesStore::repairTold(*db);
        db->Close();
        const auto again = NotesStore::open(*db);
        EXPECT_EQ(again.message, nullptr) << again.cause;
        EXPECT_FALSE(again.keptDamaged) << "repaired again";
        EXPECT_EQ(namesInFolder(dir.path()), (std::vector<std::string>{opened.keptDamaged->Name(), "notes.db"}));
        EXPECT_EQ(differences(notesById(*db, 300), expected), "");
    }
}

// A page freed from the table may still hold old copies of notes (where deleted content is not wiped):
// the repair takes each note once, as it was last saved, and no deleted note comes back. Where the
// free list is lost too, a freed page looks like any other, and a note that the table still reaches
// is taken from the table, never from such a page.
TEST(NotesStore, ARepairTakesNoOldCopyFromAFreedPage) {
    TempDir soundDir;
    const std::string soundPath = soundDir.file("notes.db");
    auto notes = makeNotes(soundPath, 167);
    {
        auto db = notesDatabase(soundPath);
        ASSERT_TRUE(db->Connect());
        ASSERT_TRUE(db->Execute("PRAGMA secure_delete = OFF", {}));
        ASSERT_TRUE(db->Execute("BEGIN TRANSACTION", {}));
        for (int64_t id = 1; id <= 167; ++id) {
            notes[size_t(id - 1)] = "shortened " + std::to_string(id);
            ASSERT_TRUE(db->Execute("UPDATE notes SET value = ?1 WHERE id = ?2",
                                    {SQLValue(notes[size_t(id - 1)]), SQLValue(id)}));
        }
        ASSERT_TRUE(db->Execute("DELETE FROM notes WHERE id > 150", {}));
        ASSERT_TRUE(db->Execute("COMMIT", {}));
        auto free = db->Select("PRAGMA freelist_count", {});
        ASSERT_TRUE(free && !free->IsEOF());
        ASSERT_GT(free->IdxField(1)->IntegerValue(), 0) << "no page was freed";
    }
    const std::string sound = readFile(soundPath);
    const auto needing = notesNeedingEachPage(soundPath, 150);
    // A leaf of the table: a page that some notes need, not all of them; the first one, whose notes
    // are the first ones, so that the newest notes, whose old copies the freed pages hold, stay.
    size_t leaf = 0;
    for (const auto& [page, ids] : needing)
        if (ids.size() < 150 && !leaf)
            leaf = page;
    ASSERT_NE(leaf, 0u);
    // The free list's first page: the one page that no note needs whose loss the engine's check finds.
    size_t freeListStart = 0;
    for (size_t page = 3; page <= sound.size() / kDatabasePageSize; ++page) {
        if (needing.count(page))
            continue;
        TempDir probeDir;
        writeFile(probeDir.file("notes.db"), withPageZeroed(sound, page));
        auto probe = notesDatabase(probeDir.file("notes.db"));
        ASSERT_TRUE(probe->Connect());
        auto check = probe->Select("PRAGMA integrity_check", {});
        if (check && !check->IsEOF() && check->IdxField(1)->StringValue().find("freelist") != std::string::npos)
            freeListStart = page;
    }
    ASSERT_NE(freeListStart, 0u);

    struct Case {
        const char* what;
        std::vector<size_t> damaged;
        std::set<int64_t> unsure; // notes whose last copy is lost: absent, or an older one from a freed page
    };
    const std::vector<Case> cases = {
        {"the table's root", {2}, {}},
        {"the free list's first page and a leaf of the table", {freeListStart, leaf}, needing.at(leaf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("notes.db");
        writeFile(path, sound);
        for (const size_t page : c.damaged)
            ASSERT_TRUE(damagePage(path, page));
        auto db = notesDatabase(path);
        const auto opened = NotesStore::open(*db);
        ASSERT_EQ(opened.message, nullptr) << opened.cause;
        ASSERT_TRUE(opened.keptDamaged);
        auto found = notesById(*db, 167);
        std::map<int64_t, std::string> expected;
        for (int64_t id = 1; id <= 150; ++id)
            if (!c.unsure.count(id))
                expected[id] = notes[size_t(id - 1)];
        if (c.unsure.empty()) {
            EXPECT_EQ(differences(found, expected), "");
            EXPECT_EQ(opened.notesKept, 150);
        } else {
            for (const int64_t id : c.unsure)
                found.erase(id);
            // Where the free list is lost, a note deleted since may come back from its freed page.
            for (int64_t id = 151; id <= 167; ++id)
                found.erase(id);
            EXPECT_EQ(differences(found, expected), "");
        }
    }
}

// A file that the program's key does not open (another key made it, or the salt that every page's key
// comes from was damaged) is never taken for a damaged one: it stays exactly as it is, nothing
// is made beside it, and the message says that the key does not open it, without the key.
TEST(NotesStore, AFileTheKeyDoesNotOpenIsLeftExactlyAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"made with another key",
         [](const std::string& p) {
             ::unlink(p.c_str());
             auto other = notesDatabase(p);
             other->EncryptionKey = "otherkey";
             ASSERT_TRUE(other->CreateDatabaseFile());
             ASSERT_TRUE(NotesStore::prepare(*other));
             ASSERT_TRUE(NotesStore::write(*other, 12, "Points", "written under another key"));
         }},
        // Every page's key comes from the salt, so no page opens: it cannot be told from another key.
        {"its salt damaged",
         [](const std::string& p) {
             std::string bytes = readFile(p);
             bytes[3] = char(bytes[3] ^ 0x5A);
             writeFile(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("notes.db");
        makeNotes(path, 300);
        c.spoil(path);
        const std::string before = readFile(path);

        auto db = notesDatabase(path);
        const auto opened = NotesStore::open(*db);
        EXPECT_STREQ(opened.message,
                     "SORRY__YOUR_NOTES_COULD_NOT_BE_OPENED_WITH_THIS_PROGRAMS_KEY__NOTHING_WAS_CHANGED");
        EXPECT_FALSE(opened.keptDamaged);
        EXPECT_FALSE(db->IsConnected());
        EXPECT_EQ(opened.cause.rfind(path + ": the program's key does not open it", 0), 0u) << opened.cause;
        EXPECT_EQ(opened.cause.find(kKey), std::string::npos);
        EXPECT_EQ(opened.cause.find("otherkey"), std::string::npos);
        EXPECT_EQ(namesInFolder(dir.path()), std::vector<std::string>{"notes.db"});
        EXPECT_TRUE(readFile(path) == before) << "the notes file changed";
    }
}

namespace {
// A small file system of its own for a test's life (root only): full at `size`, or made read-only.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& at, const std::string& size) : m_at(at) {
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount(m_at.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() const { return ::mount("tmpfs", m_at.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string m_at;
    bool m_mounted = false;
};

// What NotesStore::open says of the notes file at `path`, opened by the user `uid` in a process of its own.
NotesStore::Opened openAs(uid_t uid, const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(1);
        auto db = notesDatabase(path);
        const auto opened = NotesStore::open(*db);
        const std::string said = std::string(opened.message ? opened.message : "") + "\n" + opened.cause;
        const bool written = ::write(fds[1], said.data(), said.size()) == ssize_t(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(got));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    static std::string message;
    message = said.substr(0, said.find('\n'));
    return {message.empty() ? nullptr : message.c_str(), said.substr(said.find('\n') + 1), nullptr};
}
} // namespace

// When the notes cannot be used, the line for standard error says why: a read-only folder or a full
// disk that takes no repaired copy of a damaged file, another user's folder that hides the file. The
// file stays as it was, and nothing is left beside it.
TEST(NotesStore, AFailureNamesItsCauseAndChangesNothing) {
    const bool root = ::geteuid() == 0;
    constexpr const char* kProblem = "SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_";
    enum class Kind { ReadOnlyFolder, FullDisk, OtherUsersFolder };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<std::string> causes; // each in the line, after the file's path
    };
    const std::vector<Case> cases = {
        {"a damaged file in a read-only folder",
         Kind::ReadOnlyFolder,
         {": quick check: ", "no repaired copy could be made: ", root ? "Read-only file system" : "Permission denied"}},
        {"a damaged file on a full disk",
         Kind::FullDisk,
         {": quick check: ", "no repaired copy could be made: ", "full"}},
        {"another user's folder", Kind::OtherUsersFolder, {": cannot be read: Permission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.file("Conchiva PC");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::unique_ptr<SmallFileSystem> fileSystem;
        if (root) {
            fileSystem = std::make_unique<SmallFileSystem>(folder, c.kind == Kind::FullDisk ? "76k" : "1m");
            ASSERT_TRUE(fileSystem->mounted());
        } else if (c.kind == Kind::FullDisk) {
            continue; // only root can make a small file system here
        }
        const std::string path = folder + "/notes.db";
        makeNotes(path, 300);
        ASSERT_TRUE(damagePage(path, 20));
        const std::string before = readFile(path);

        NotesStore::Opened opened;
        switch (c.kind) {
        case Kind::ReadOnlyFolder:
            if (root)
                ASSERT_TRUE(fileSystem->makeReadOnly());
            else
                ::chmod(folder.c_str(), 0500);
            opened = NotesStore::open(*notesDatabase(path));
            break;
        case Kind::OtherUsersFolder:
            opened = root ? openAs(65534, path) : (::chmod(folder.c_str(), 0), NotesStore::open(*notesDatabase(path)));
            break;
        case Kind::FullDisk:
            opened = NotesStore::open(*notesDatabase(path));
            break;
        }
        ::chmod(folder.c_str(), 0700);

        EXPECT_STREQ(opened.message, kProblem);
        EXPECT_EQ(opened.cause.rfind(path, 0), 0u) << opened.cause;
        EXPECT_EQ(opened.cause.find('\n'), std::string::npos) << "one line: " << opened.cause;
        for (const auto& cause : c.causes)
            EXPECT_NE(opened.cause.find(cause), std::string::npos) << cause << " in " << opened.cause;
        EXPECT_TRUE(readFile(path) == before) << "the notes file changed";
        EXPECT_EQ(namesInFolder(folder), std::vector<std::string>{"notes.db"});
    }
}
