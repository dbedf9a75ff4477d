// The application object: the state that windows and content items share, the start-up and the
// picture look-up in the image databases.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OverlayState.h"
#include "platform/Application.h"
#include "platform/BackgroundTask.h"

class CriticalSection;
class FolderItem;
class ListItem;
class MenuBar;
class MyMutex;
class Picture;
class SQLDatabase;
class Timer;
class Window;

// Name of the per-user folder and of the old per-user folder in the preferences.
inline constexpr const char* kAppFolderName = "Conchiva PC";

class App : public Application {
public:
    App();
    ~App() override;

    // The one application object. The start-up registers it; code that runs without a started
    // program (tests of other folders) gets a detached default object made on first use.
    static App& get();

    int32_t chartsRowIndex = 0;
    std::shared_ptr<Picture> currImage;
    std::vector<std::string> imageTypes;
    std::shared_ptr<SQLDatabase> imgDB;
    int32_t protocolsRowIndex = 0;
    std::shared_ptr<FolderItem> resourcesFolder;
    std::shared_ptr<SQLDatabase> txtDB;
    bool updateRequested = false;
    std::vector<std::shared_ptr<ListItem>> ListItems;
    int32_t pointsRowIndex = 0;
    std::string searchText;
    bool ShowText = true;
    std::shared_ptr<SQLDatabase> notesDB;
    std::shared_ptr<CriticalSection> connectionCheckCriticalSection;
    std::shared_ptr<MyMutex> mMutex;
    std::string currMessage;
    std::shared_ptr<Picture> AnteriorBGImage;
    std::shared_ptr<Picture> PosteriorBGImage;
    std::shared_ptr<Picture> overlayImage;
    std::string currLang = "English";
    std::shared_ptr<SQLDatabase> imgDBLocalized;
    std::string fontToUse;
    // The frequency-zone overlay that the main window shows and the content items draw.
    OverlayState overlay;

    void Event_Open() override;
    // A quit once the start-up has passed its checks and before the main window is made (during the
    // splash screen, say) makes the main window, hidden, so that the quit runs its Close as every
    // other quit does: the run is stored and the scratch folder removed.
    void quitting() override;
    virtual void openSplashScreen();
    // The folder "Resources" beside the folder that holds the executable; computed at every call.
    static std::shared_ptr<FolderItem> getResourcesFolder();
    virtual void debugLog(const std::string& message);
    virtual std::shared_ptr<Picture> getImageByName(const std::string& name);
    virtual std::shared_ptr<Picture> getImageByID(const std::string& id);
    virtual std::shared_ptr<Picture> getImage(const std::string& key);
    // Keeps `picture`, the picture of that name from these image databases being decoded
    // (decodeImageAsync): the next getImageByName of that name while they are the program's image
    // databases takes it instead of decoding it again.
    void prefetchImage(const std::string& name, const std::shared_ptr<SQLDatabase>& common,
                       const std::shared_ptr<SQLDatabase>& localized, BackgroundTask<std::shared_ptr<Picture>> picture);
    // The picture of that name from these image databases, its bytes read here and decoded away
    // from the GUI thread; a null picture when there is none.
    static BackgroundTask<std::shared_ptr<Picture>> decodeImageAsync(const std::string& name,
                                                                     const std::shared_ptr<SQLDatabase>& common,
                                                                     const std::shared_ptr<SQLDatabase>& localized);
    virtual void migratePrefsForMAS();

    // The windows that the start-up refers to live in later libraries; app/main.cpp fills these
    // hooks before the event loop starts. An empty hook is a fault (see Fault): the start-up reports
    // it and goes on without that step.
    struct WindowHooks {
        std::function<Window&()> splashScreen;                    // SplashScreen.SplashScreen
        std::function<Timer&()> splashTimer;                      // SplashScreen.mainWindowTimer
        std::function<Window&()> updateWindow;                    // UpdateCheck.UpdateCheck
        std::function<std::shared_ptr<MenuBar>()> defaultMenuBar; // DefaultMenuBar.DefaultMenuBar
        std::function<void()> readContentAhead;                   // Window1.readContentAhead
        std::function<Window&()> mainWindow;                      // Window1.Window1, for a quit before it is made
    };
    static WindowHooks& hooks();

    // The scratch folder, where the pictures that pages and printouts refer to are written: child
    // "Conchiva PC" of the private temporary folder (none without one).
    static std::shared_ptr<FolderItem> scratchFolder();
    // The scratch folder's URL, against which the relative addresses of a page resolve; empty
    // without a scratch folder, so that pages go without their pictures, never to a shared folder.
    static std::string pageBaseURL();
    // The per-user folder: child "Conchiva PC" of the application-data folder.
    static std::shared_ptr<FolderItem> perUserFolder();
    // The text of the message `key` in the current language, with the item's name for "[NAME]" and
    // its folder's path for "[FOLDER]".
    static std::string messageNaming(const std::string& key, const FolderItem& item);
    // The per-user folder when its path leaves the files the program keeps there no room below the
    // system's limit on a path's length; none when they fit.
    static std::shared_ptr<FolderItem> perUserFolderTooDeep();
    // Makes sure the scratch folder exists: a file or link of that name is deleted first, an
    // existing folder keeps its contents. False when there is no private place for it.
    static bool prepareScratchFolder();
    // Keeps the per-user folder private: made 0700 when missing, and the program's own folder of
    // that name (not a folder that a link in its place leads to) tightened to 0700; the program's
    // files in it ("notes.db", "currlang.dat", "stat.dat" and their journals) lose every permission
    // of group and others. Nothing else in the folder is touched. A folder that cannot be made, or
    // something else at its name, is said in one line with the cause.
    static void preparePerUserFolder();
    // True when the settings give a database key. Otherwise the user is told plainly (in the stored
    // language when the texts can be read) and no user file is made or changed.
    bool checkDatabaseKey();
    // A "notes.db" or "stat.dat" left unencrypted (by a run without its key) is encrypted in place
    // with the key, its content kept; only with a key that opens the program's content.
    static void takeOverPlainUserFiles();
    // Moves the contents of `oldFolder` into `newFolder` (see migratePrefsForMAS). A link to a
    // folder in either place counts as that folder; a link in the old place goes with the folder it
    // led to once that is empty. A "notes.db" that cannot move because the new folder has one stays
    // where it is, and its notes are merged into the new one (NotesStore::merge). Anything else at the new
    // folder's name is moved aside, never deleted: the item under its new name, which the start-up
    // tells the user of; none when nothing was in the way.
    static std::shared_ptr<FolderItem> migrateFolder(const std::shared_ptr<FolderItem>& oldFolder,
                                                     const std::shared_ptr<FolderItem>& newFolder);
    // Whether the connected database has a table of that name, in any letter case.
    static bool hasTable(SQLDatabase& db, const std::string& name);
    // A connection to `file` with the program's key, not yet connected.
    static std::shared_ptr<SQLDatabase> keyedDatabase(const std::shared_ptr<FolderItem>& file);
    // The database's file as a report names it: its path, or "(no file)".
    static std::string databasePath(const SQLDatabase& db);
    // The engine's quick check of a connected database, which reads every page: what finds a damaged one.
    struct QuickCheck {
        bool ran = false;  // false: the statement failed, and the engine's error stays on the database
        std::string cause; // the file and the check's findings or the engine's error; empty when sound
    };
    // The findings go on one line when `oneLineReport`: the first ones only, for a line on standard error.
    static QuickCheck quickCheck(SQLDatabase& db, bool oneLineReport);

private:
    struct Prefetched {
        std::string name;
        std::weak_ptr<SQLDatabase> common, localized;
        BackgroundTask<std::shared_ptr<Picture>> picture;
    };
    std::vector<Prefetched> m_prefetched;
    std::shared_ptr<FolderItem> m_movedAside; // by the migration, until the start-up has said so
    // From the start-up's checks on, this copy's run ends through the main window's Close.
    bool m_runEndsThroughMainWindow = false;
};

// Creates the application object and gives it the default menu bar; the start-up then registers it
// and the framework delivers its Open event.
std::unique_ptr<App> NewAppInstance();

// Where the splash screen's top left corner goes to centre it on a screen: each half-difference is
// computed in double precision and truncated toward zero, so a splash wider than the screen by one
// pixel lands at 0 and by three pixels at -1.
std::pair<int, int> splashOrigin(int screenWidth, int screenHeight, int splashWidth, int splashHeight);

// Switches for the whole-program tests, each set to 1 in the environment (README lists them too):
// quit right after the Open event; close the main window (and so quit, through the usual Close
// event) half a second after the first set-up has shown it.
inline constexpr const char* kQuitAfterOpenVariable = "CONCHIVA_QUIT_AFTER_OPEN";
inline constexpr const char* kQuitAfterMainWindowVariable = "CONCHIVA_QUIT_AFTER_MAIN_WINDOW";
