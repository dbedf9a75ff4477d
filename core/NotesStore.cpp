#include "core/NotesStore.h"

#include "core/App.h"
#include "core/Strings.h"
#include "platform/Application.h"
#include "platform/BackgroundTask.h"
#include "platform/DatabasePages.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Thread.h"

namespace NotesStore {
namespace {
// The one statement that makes the notes table, as the first start always has.
constexpr const char* kCreateNotesTable = "CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, item_type "
                                          "text, item_id integer, value text)";

std::shared_ptr<SQLDatabase> openNotes(const std::shared_ptr<FolderItem>& file) {
    if (Settings::DatabaseKey().empty())
        return nullptr;
    auto db = App::keyedDatabase(file);
    return db->Connect() ? db : nullptr;
}
} // namespace

bool merge(const std::shared_ptr<FolderItem>& from, const std::shared_ptr<FolderItem>& into) {
    auto source = from ? openNotes(from) : nullptr;
    auto target = into ? openNotes(into) : nullptr;
    if (!source || !target || !prepare(*target))
        return false;
    auto rows = source->Select("SELECT item_type, item_id, value FROM notes ORDER BY id", {});
    if (!rows)
        return false;
    if (!target->Execute("BEGIN TRANSACTION", {}))
        return false;
    bool ok = true;
    for (; ok && !rows->IsEOF(); rows->MoveNext()) {
        auto type = rows->Field("item_type");
        auto id = rows->Field("item_id");
        auto value = rows->Field("value");
        if (!type || !id || !value || value->StringValue().empty())
            continue;
        // An entry with a row of its own keeps it, even an emptied note: a note cleared by the user
        // does not come back.
        ok = target->Execute(
            "INSERT INTO notes (item_id, item_type, value) SELECT ?1, ?2, ?3 WHERE NOT EXISTS "
            "(SELECT 1 FROM notes WHERE item_id = ?1 AND item_type = ?2)",
            {SQLValue(id->IntegerValue()), SQLValue(type->StringValue()), SQLValue(value->StringValue())});
        YieldPoint();
    }
    if (ok && target->Execute("COMMIT", {}))
        return true;
    target->Execute("ROLLBACK", {});
    return false;
}

namespace {
// Copies into `copy` every note of the damaged file that comes back exactly as it was stored: each
// note whose leaf and overflow pages all pass their check, read page by page, never the whole file at
// once. The notes come through the table's tree from its root; only where a page of the tree fails
// (or the first page, which leads to the root, or the file is cut short) are the other pages searched
// for leaves that the tree no longer reaches. The tree's copy of a note is the one in use: a copy
// found only on a page (a freed page, where the free list is lost too) never takes its place.
bool copyWholeNotes(const SQLDatabase& damaged, SQLDatabase& copy) {
    const DatabasePages pages(*damaged.DatabaseFile, damaged.EncryptionKey);
    bool ok = true;
    auto insert = [&](DatabasePages::Row&& row) {
        // A row of the table notes: four columns, the first the row's own number and so stored as null.
        // No other table of the file has four columns.
        if (!ok || row.values.size() != 4 || !std::holds_alternative<std::nullptr_t>(row.values[0]))
            return;
        ok = copy.Execute(
            "INSERT OR IGNORE INTO notes (id, item_type, item_id, value) VALUES (?1, ?2, ?3, ?4)",
            {SQLValue(row.rowid), std::move(row.values[1]), std::move(row.values[2]), std::move(row.values[3])});
    };
    std::vector<bool> reached;
    const int64_t root = pages.TableRoot("notes");
    if (root == 0 || !pages.TableRows(root, insert, reached))
        pages.LeafRows(insert, reached);
    return ok;
}

constexpr const char* kRecoveringName = "notes-recovering.db";
// A repair the user has not been told of: a row naming the damaged file as it was kept. Written in the
// transaction that fills the new file, so that the message belongs to the repair on disk and a start
// cut short before it tells the user leaves it for the next start.
constexpr const char* kCreateRepairTable = "CREATE TABLE repair (kept text)";

// Why nothing could be made in `folder`: the engine's words (else `fallback`), and the system's
// where it refuses.
std::string whyNotMade(const SQLDatabase& db, const FolderItem* folder,
                       const char* fallback = "the file could not be written") {
    std::string why = db.ErrorMessage().empty() ? std::string(fallback) : db.ErrorMessage();
    if (const std::string refused = folder ? folder->Refused(true) : std::string(); !refused.empty())
        why += " (" + folder->AbsolutePath() + ": " + refused + ")";
    return why;
}

// Writes the notes that can still be read into a new notes database beside `damaged`, which then
// takes the damaged file's name; the damaged file (and a journal of its own) is kept under a dated
// name. Nothing is moved before the new file holds every note. The kept file, or none (and `why`)
// when the new one could not be made.
std::shared_ptr<FolderItem> replaceDamagedNotes(SQLDatabase& damaged, std::string& why) {
    const auto file = damaged.DatabaseFile;
    auto folder = file ? file->Parent() : nullptr;
    if (!folder)
        return nullptr;
    // Left by a start that was cut short: only ever a copy of notes still in the damaged file.
    auto fresh = folder->Child(kRecoveringName);
    for (const auto& leftover : {fresh, folder->Child(std::string(kRecoveringName) + "-journal")})
        if (leftover->Exists() && !leftover->Directory())
            leftover->Delete();
    auto copy = App::keyedDatabase(fresh);
    copy->EncryptionKey = damaged.EncryptionKey;
    bool ok = copy->CreateDatabaseFile() && prepare(*copy) && copy->Execute("BEGIN TRANSACTION", {}) &&
              copy->Execute(kCreateRepairTable, {}) && copy->Execute("INSERT INTO repair (kept) VALUES ('')", {}) &&
              copyWholeNotes(damaged, *copy) && copy->Execute("COMMIT", {});
    if (!ok)
        why = "no repaired copy could be made: " + whyNotMade(*copy, folder.get());
    damaged.Close();
    std::shared_ptr<FolderItem> kept = ok ? SQLDatabase::MoveAsideWithJournal(*file, "damaged") : nullptr;
    if (ok && !kept) {
        const std::string refused = folder->Refused(true);
        why = "the damaged file could not be moved aside" + (refused.empty() ? std::string() : ": " + refused);
    }
    if (kept) {
        copy->Execute("UPDATE repair SET kept = ?1", {SQLValue(kept->Name())});
        copy->Close();
        if (!fresh->Rename(file->Name())) {
            // The damaged file goes back to its name rather than leaving none.
            kept->Rename(file->Name());
            kept = nullptr;
            why = "the repaired copy could not take the file's name";
        }
    }
    copy->Close();
    if (!kept)
        fresh->Delete();
    return kept;
}

// A repair cut short after the damaged file was moved aside: the new file, complete (it holds its
// repair row, written with its notes), takes the notes file's name.
void finishCutShortRepair(const SQLDatabase& db) {
    const FolderItem& file = *db.DatabaseFile;
    auto folder = file.Parent();
    auto fresh = folder ? folder->Child(kRecoveringName) : nullptr;
    if (!fresh || !fresh->Exists() || fresh->Directory())
        return;
    auto copy = App::keyedDatabase(fresh);
    copy->EncryptionKey = db.EncryptionKey;
    const bool complete = copy->Connect() && App::hasTable(*copy, "repair");
    copy->Close();
    if (complete)
        fresh->Rename(file.Name());
}

// The damaged file of a repair not yet told: as the repair row names it, else (a start cut short
// between moving it aside and naming it) the newest one kept.
std::shared_ptr<FolderItem> untoldRepair(SQLDatabase& db) {
    if (!App::hasTable(db, "repair"))
        return nullptr;
    auto rs = db.Select("SELECT kept FROM repair", {});
    if (!rs || rs->IsEOF())
        return nullptr;
    auto folder = db.DatabaseFile ? db.DatabaseFile->Parent() : nullptr;
    if (!folder)
        return nullptr;
    if (auto kept = rs->Field("kept"); kept && !kept->StringValue().empty())
        return folder->Child(kept->StringValue());
    std::shared_ptr<FolderItem> newest;
    for (int i = 1; i <= folder->Count(); ++i)
        if (auto item = folder->Item(i); item && item->Name().rfind("notes-damaged-", 0) == 0)
            newest = item;
    return newest;
}

// The text that tells the user what stands at the notes file's name instead of a file.
const char* whatStandsThere(FolderItem::Kind kind) {
    switch (kind) {
    case FolderItem::Kind::Folder:
        return Strings::key("A_FOLDER");
    case FolderItem::Kind::NamedPipe:
        return Strings::key("A_NAMED_PIPE");
    case FolderItem::Kind::Socket:
        return Strings::key("A_SOCKET");
    case FolderItem::Kind::CharacterDevice:
    case FolderItem::Kind::BlockDevice:
        return Strings::key("A_DEVICE");
    case FolderItem::Kind::LinkToNothing:
        return Strings::key("A_SYMBOLIC_LINK_THAT_LEADS_NOWHERE");
    case FolderItem::Kind::Unknown:
        return Strings::key("AN_ITEM_OF_AN_UNKNOWN_KIND");
    case FolderItem::Kind::Nothing:
    case FolderItem::Kind::RegularFile:
        break;
    }
    return nullptr;
}

} // namespace

Inspection inspect(SQLDatabase& db) {
    using State = Inspection::State;
    const auto file = db.DatabaseFile;
    if (!file)
        return {State::Unusable, "no per-user folder for the notes"};
    if (!file->Exists()) {
        // A folder that belongs to someone else hides whether the file is there.
        if (const std::string refused = file->Refused(false); !refused.empty())
            return {State::Unusable, App::databasePath(db) + ": cannot be read: " + refused};
        return {State::Missing, {}};
    }
    // Never handed to the engine, nor made anew over it: the user is told what stands there.
    if (const auto kind = file->KindAtName(); const char* standing = whatStandsThere(kind))
        return {State::NotAFile,
                App::databasePath(db) + ": " +
                    (kind == FolderItem::Kind::LinkToNothing ? "a symbolic link that leads nowhere"
                                                             : FolderItem::WhyNotARegularFile(kind)),
                standing};
    // The same quick check as the content's: a damaged page would otherwise hide notes from pages and
    // searches, and make every save fail. A busy or unreadable file is no damaged one, and neither is
    // one that the key does not open.
    if (!db.Connect()) {
        const std::string engine = db.ErrorMessage();
        if (db.NotOpenedByKey()) {
            // The key is checked on every page: one that opens shows a damaged first page, not another key.
            if (DatabasePages(*file, db.EncryptionKey).AnyPageOpens())
                return {State::Damaged, App::databasePath(db) + ": its first page is damaged (" + engine +
                                            "); the program's key opens its other pages"};
            return {State::NotOpenedByKey, App::databasePath(db) + ": the program's key does not open it (" + engine +
                                               "); it was left as it is"};
        }
        if (db.IsDamaged())
            return {State::Damaged, App::databasePath(db) + ": " + engine};
        const std::string refused = file->Refused(true);
        return {State::Unusable, App::databasePath(db) + ": " + engine + (refused.empty() ? "" : " (" + refused + ")")};
    }
    // Both checks read the file inside one read transaction, begun before either, so that no other
    // copy writes it meanwhile.
    if (db.Execute("BEGIN TRANSACTION", {}))
        db.Select("SELECT count(*) FROM sqlite_master", {});
    // Each page's own code is checked too, beside the quick check: the engine reads a page that fails
    // it as zeros and reads on, so that a damaged or zeroed page at the end of a note, or on the free
    // list, passes the quick check.
    BackgroundTask<int64_t> pageCheck(
        [file, key = db.EncryptionKey] { return DatabasePages(*file, key).FirstFailingPage(); });
    const App::QuickCheck check = App::quickCheck(db, true);
    const bool engineSaysDamaged = db.IsDamaged(); // before the end of the transaction sets its own outcome
    const int64_t failing = pageCheck.get();
    db.Execute("COMMIT", {});
    if (check.cause.empty() && failing)
        return {State::Damaged, App::databasePath(db) + ": page " + std::to_string(failing) + " fails its check"};
    if (check.cause.empty())
        return {State::Sound, {}};
    // Findings mean damage; a check that could not run only when the engine says the file is damaged.
    const Inspection found{check.ran || engineSaysDamaged ? State::Damaged : State::Unusable, check.cause};
    if (found.state == State::Unusable)
        db.Close();
    return found;
}

Opened open(SQLDatabase& db, const Inspection& found) {
    using State = Inspection::State;
    constexpr const char* kProblem =
        Strings::key("SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_");
    const auto file = db.DatabaseFile;
    switch (found.state) {
    case State::Unusable:
        db.Close();
        return {kProblem, found.cause, nullptr};
    case State::NotOpenedByKey:
        db.Close();
        return {Strings::key("SORRY__YOUR_NOTES_COULD_NOT_BE_OPENED_WITH_THIS_PROGRAMS_KEY__NOTHING_WAS_CHANGED"),
                found.cause, nullptr};
    case State::NotAFile:
        db.Close();
        return {Strings::key("SORRY__YOUR_NOTES_FILE_IS_NO_FILE__NOTHING_WAS_CHANGED"), found.cause, nullptr, 0,
                found.standing};
    case State::Missing:
        finishCutShortRepair(db);
        if (file->Exists())
            return open(db, inspect(db));
        if (!db.CreateDatabaseFile() || !prepare(db)) {
            const std::string why = whyNotMade(db, file->Parent().get(), "no table notes");
            db.Close();
            return {Strings::key("SORRY__IT_APPEARS_THAT_THERE_IS_A_PROBLEM_CREATING_YOUR_NOTES_DATABASE_PLEASE_"),
                    App::databasePath(db) + ": could not be created: " + why, nullptr};
        }
        return {};
    case State::Damaged: {
        std::string why;
        if (!replaceDamagedNotes(db, why))
            return {kProblem, found.cause + "; " + why, nullptr};
        if (!db.Connect())
            return {kProblem, App::databasePath(db) + ": the repaired file cannot be opened: " + db.ErrorMessage(),
                    nullptr};
        break;
    }
    case State::Sound:
        break;
    }
    if (!prepare(db)) {
        const std::string cause = App::databasePath(db) + ": no usable table notes: " + db.ErrorMessage();
        db.Close();
        return {kProblem, cause, nullptr};
    }
    Opened opened{nullptr, {}, untoldRepair(db)};
    // Told before any note can be written: the file holds just what the repair kept.
    if (auto rs = opened.keptDamaged ? db.Select("SELECT count(*) AS n FROM notes", {}) : nullptr; rs && !rs->IsEOF())
        opened.notesKept = rs->Field("n")->IntegerValue();
    return opened;
}

Opened open(SQLDatabase& db) { return open(db, inspect(db)); }

void repairTold(SQLDatabase& db) {
    if (db.IsConnected() && App::hasTable(db, "repair"))
        db.Execute("DELETE FROM repair", {});
}

bool prepare(SQLDatabase& db) {
    if (!db.IsConnected())
        return false;
    if (!App::hasTable(db, "notes") && !db.Execute(kCreateNotesTable, {}))
        return false;
    // A table of that name without the columns of a note cannot hold one.
    if (!db.Select("SELECT id, item_type, item_id, value FROM notes LIMIT 0", {}))
        return false;
    if (db.DatabaseFile)
        db.DatabaseFile->MakePrivate();
    return true;
}

namespace {
// The note of an entry, of several rows the first one; empty when it has none. None when the
// statement fails, its error left on db.
std::optional<std::string> firstNote(SQLDatabase& db, int32_t itemId, const std::string& itemType) {
    auto rs = db.Select("select value from notes where item_id = ?1 and item_type = ?2",
                        {SQLValue(int64_t(itemId)), SQLValue(itemType)});
    if (!rs)
        return std::nullopt;
    if (rs->IsEOF())
        return std::string();
    auto field = rs->Field("value");
    return field ? field->StringValue() : std::string();
}
} // namespace

std::optional<std::string> read(SQLDatabase& db, int32_t itemId, const std::string& itemType) {
    auto note = firstNote(db, itemId, itemType);
    if (!note)
        Runtime::reportFailure("a note could not be read from " + App::databasePath(db) + ": " + db.ErrorMessage());
    return note;
}

namespace {
// The write lock is taken first, so that the stored note cannot change between the comparison and
// the write, and a lock held elsewhere is waited for before anything is read, never half-way
// through with a read lock of our own that the other side waits for.
WriteOutcome writeNote(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                       std::string* asRead) {
    if (!db.Execute("BEGIN IMMEDIATE TRANSACTION", {})) {
        Runtime::reportFailure("a note could not be saved to " + App::databasePath(db) + ": " + db.ErrorMessage());
        return WriteOutcome::Failed;
    }
    const std::vector<SQLValue> entry = {SQLValue(int64_t(itemId)), SQLValue(itemType)};
    WriteOutcome outcome = WriteOutcome::Failed;
    if (asRead) {
        const auto stored = read(db, itemId, itemType);
        if (stored && *stored != *asRead) {
            outcome = WriteOutcome::ChangedElsewhere;
            Runtime::reportFailure("a note was not saved to " + App::databasePath(db) +
                                   ": it was changed elsewhere since the editor read it");
            *asRead = *stored;
        }
        if (!stored || outcome == WriteOutcome::ChangedElsewhere) {
            db.Execute("ROLLBACK", {});
            return outcome;
        }
    }
    bool ok = false;
    // Counted inside the transaction, so an entry never gets a second row.
    if (auto rs = db.Select("select count(*) as count from notes where item_id = ?1 and item_type = ?2", entry)) {
        auto count = rs->Field("count");
        if (count && count->IntegerValue() == 0)
            ok = db.Execute("insert into notes(item_id, item_type, value) values (?1, ?2, ?3)",
                            {entry[0], entry[1], SQLValue(value)});
        else if (count)
            ok = db.Execute("update notes set value = ?3 where item_id = ?1 and item_type = ?2",
                            {entry[0], entry[1], SQLValue(value)});
    }
    if (ok && db.Execute("COMMIT", {}))
        return WriteOutcome::Saved;
    Runtime::reportFailure("a note could not be saved to " + App::databasePath(db) + ": " + db.ErrorMessage());
    db.Execute("ROLLBACK", {});
    return WriteOutcome::Failed;
}
} // namespace

bool write(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value) {
    return writeNote(db, itemId, itemType, value, nullptr) == WriteOutcome::Saved;
}

WriteOutcome writeIfUnchanged(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                              std::string& asRead) {
    return writeNote(db, itemId, itemType, value, &asRead);
}

std::optional<std::string> noteToShow(const std::shared_ptr<SQLDatabase>& db, const std::string& itemType,
                                      int32_t itemId) {
    auto note = db ? firstNote(*db, itemId, itemType) : std::nullopt;
    if (!note || Trim(*note).empty())
        return std::nullopt;
    return ReadableText(*note);
}

std::vector<NoteEntry> entriesMatching(const std::shared_ptr<SQLDatabase>& db, const std::string& likePattern) {
    std::vector<NoteEntry> entries;
    auto rs = db ? db->Select("SELECT item_type, item_id FROM notes WHERE value LIKE ?1 ESCAPE '\\'", {likePattern})
                 : nullptr;
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        auto type = rs->Field("item_type");
        auto id = rs->Field("item_id");
        if (type && id)
            entries.push_back({type->StringValue(), id->IntegerValue()});
        YieldPoint();
    }
    return entries;
}

} // namespace NotesStore
