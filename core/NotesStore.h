// The user's notes database: opening it (made on the first run, checked, repaired when damaged),
// merging an old folder's notes into it, and every statement the program runs on its table `notes`.
// The notes editor, the description page and the search ask it; nothing else reads the table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderItem;
class SQLDatabase;

namespace NotesStore {

// Gives a connected notes database its table `notes` when it has none (a full disk or a kill at the
// first start leaves a file without it) and makes the file private. True only when the table is
// there with the columns of a note.
bool prepare(SQLDatabase& db);
// What a first look at a notes file found. Looking changes nothing on disk: the program's key is
// known to be its own only once the content has opened with it, and a file that another key made
// must stay exactly as it is.
struct Inspection {
    enum class State { Missing, Sound, Damaged, NotOpenedByKey, NotAFile, Unusable };
    State state = State::Missing;
    std::string cause; // for a file that is not sound: the file and what is wrong with it
    // For something other than a file at its name: the key of the text that says what stands there.
    const char* standing = nullptr;
};
// Connects db to db.DatabaseFile when that exists and checks every page of it: the engine's quick
// check, and each page's own code (a page of zeros fails it too). A file whose first page the key
// does not open, while it opens another, is damaged: only another key opens none.
Inspection inspect(SQLDatabase& db);

struct Opened {
    const char* message = nullptr; // the key of the message to give when the notes cannot be used
    std::string cause;             // then: the file and what went wrong, for standard error
    // A repair the user has not been told of yet (see repairTold): the damaged file as it was kept.
    std::shared_ptr<FolderItem> keptDamaged;
    int64_t notesKept = 0; // then: how many notes the new file holds
    // With the message, for something other than a file at the file's name: the key of the text
    // that says what stands there, which the message shows in place of "[ITEM]".
    const char* standing = nullptr;
};
// Finishes opening after inspect: makes the file on the first run, and repairs a damaged one (a new
// database holding every note that can still be read takes its name, the damaged file is kept beside
// it under a dated name). The notes are read through the table where it still leads to them, and
// else from each page that the key opens, so a damaged page costs only the notes on it; a note comes
// over exactly as it was stored or not at all (one of its pages failing its check). A file that the
// key does not open, or that cannot be read, is left as it is.
Opened open(SQLDatabase& db, const Inspection& found);
// Both, for a caller that knows the key to be the program's own.
Opened open(SQLDatabase& db);
// The user has been told of the repair that open gave: later opens say nothing of it.
void repairTold(SQLDatabase& db);
// Copies into the notes database `into` the notes of `from` for every entry that has no row in
// `into`; both files stay. True when every such note was copied (or there was none).
bool merge(const std::shared_ptr<FolderItem>& from, const std::shared_ptr<FolderItem>& into);

// The note of an entry; empty when it has none. None when the database cannot be read.
std::optional<std::string> read(SQLDatabase& db, int32_t itemId, const std::string& itemType);
// Writes the note in one transaction: an update of the entry's rows when it has any, else one new
// row. An empty note is stored as an empty value. False (and nothing changed) when any step fails.
bool write(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value);

enum class WriteOutcome { Saved, ChangedElsewhere, Failed };
// The same, only while the stored note is still `asRead` (as read gives it: empty for an entry
// without a note), compared inside the transaction that writes, so that a note another program or
// connection stored since it was read is never replaced unseen. When it changed elsewhere, `asRead`
// becomes the note as it is stored now.
WriteOutcome writeIfUnchanged(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                              std::string& asRead);

// The note as an entry's page shows it, readable as text and not trimmed; none when the entry has no
// note that is more than blanks, or the database cannot be read. Of several rows the first counts.
std::optional<std::string> noteToShow(const std::shared_ptr<SQLDatabase>& db, const std::string& itemType,
                                      int32_t itemId);

struct NoteEntry {
    std::string itemType;
    int64_t itemId = 0;
};
// The entries whose note matches `likePattern` (LIKE, with a backslash as its escape character);
// none when the database cannot be read.
std::vector<NoteEntry> entriesMatching(const std::shared_ptr<SQLDatabase>& db, const std::string& likePattern);

} // namespace NotesStore
