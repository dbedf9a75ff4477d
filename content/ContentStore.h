// Opening a language's content: the four databases side by side, their checks, the entry list read
// from them and the scratch pictures that the pages refer to. The main window asks it for what it shows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BackgroundTask.h"

class FolderItem;
class ListItem;
class Picture;
class SQLDatabase;

// The pictures that the pages and the printout refer to, in the scratch folder: the stimulator's
// picture, written when missing, and the legends, written again when the language or the localized
// image database changed (encoding them costs more than the rest of a language switch's pictures).
struct ScratchPictures {
    std::shared_ptr<FolderItem> folder;
    bool stimulator = false; // when missing
    std::vector<std::string> legends;
};

// One language's databases and the list made from them, opened together by ContentStore::openContent.
struct OpenedContent {
    std::string files; // the language and the four files, to tell what the content was opened for
    std::shared_ptr<SQLDatabase> imgDB, imgDBLocalized, txtDB, notesDB;
    bool contentOpened = false;          // the three content databases opened: the key is the program's own
    const char* error = nullptr;         // the message of the first database that failed, in file order
    std::string cause;                   // why it failed: the file and the SQL error, table or check result
    const char* notesStanding = nullptr; // with the notes' message: what stands at their file's name
    // A damaged notes file, kept under this name; a new one holds the notes that could be read. Set
    // until the user has been told (NotesStore::repairTold).
    std::shared_ptr<FolderItem> keptDamagedNotes;
    int64_t notesKept = 0; // then: the notes that the new one holds
    std::vector<std::shared_ptr<ListItem>> items;
    BackgroundTask<std::shared_ptr<Picture>> legend; // when asked for
    // Scratch pictures to write once the databases are open, and for which language they were.
    ScratchPictures scratch;
    std::string scratchLanguage;
    bool scratchUnwritten = false; // one of them could not be written
};

class ContentStore {
public:
    ContentStore() = default;
    // Waits for content still being read ahead.
    ~ContentStore();
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    // The (still closed) databases of a language, in the program's resources folder and per-user
    // folder. Made on the GUI thread: it reads the settings and may make the per-user folder.
    static OpenedContent contentFor(const std::string& language);
    // Opens the four databases side by side and reads the list, and starts decoding the legend when
    // asked. Touches no widget and no fiber, so it may run on a worker.
    static void openContent(OpenedContent& c, bool withLegend);

    // What the scratch folder lacks: the legends too when `newLanguage`.
    static ScratchPictures scratchPicturesToWrite(bool newLanguage);
    // Decodes and encodes the pictures side by side, away from the calling thread; each is written
    // once its task is done, whose result is false when the folder did not take the file (full,
    // read-only). A picture the databases lack is no failure to write.
    static std::vector<BackgroundTask<bool>> startWriting(const ScratchPictures& todo,
                                                          const std::shared_ptr<SQLDatabase>& common,
                                                          const std::shared_ptr<SQLDatabase>& localized);

    // Starts opening the databases of `language` and reading the list on workers, with the window's
    // pictures of that language and the scratch pictures, while the start-up goes on.
    void readAhead(const std::string& language);
    // The content read ahead, when it was read for these files (OpenedContent::files); either way the
    // read-ahead is over afterwards. Its scratch pictures are written and count as written.
    std::optional<OpenedContent> takeReadAhead(const std::string& files);
    // Waits for content still being read ahead and lets it go.
    void dropReadAhead();
    // Whether content read ahead and then let go had its databases opened: the key is the program's
    // own.
    bool droppedContentOpened() const { return m_droppedContentOpened; }

    // Starts writing what the scratch folder lacks for the content now shown; the legends again only
    // when the language or the localized image database changed since they were last written.
    std::vector<BackgroundTask<bool>> startScratchPictures(const std::string& language,
                                                           const std::shared_ptr<SQLDatabase>& common,
                                                           const std::shared_ptr<SQLDatabase>& localized);

private:
    BackgroundTask<OpenedContent> m_ahead;
    bool m_droppedContentOpened = false;
    // The language and database the scratch legends were last written from.
    std::string m_scratchLegendsLanguage;
};
