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
// Opens the notes database of db.DatabaseFile, making it on the first run, and checks every page of
// it. A damaged one is replaced by a new database holding every note that can still be read, and kept
// beside it under a dated name (`keptDamaged`, for the user to be told). The key of the message to
// give when the notes cannot be used, else none.
const char* open(SQLDatabase& db, std::shared_ptr<FolderItem>& keptDamaged);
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
// connection stored since it was read is never replaced unseen.
WriteOutcome writeIfUnchanged(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                              const std::string& asRead);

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
