// The main window: the searchable entry list, the selected entry's picture and description, the
// row of icon buttons under the picture, the language chooser, printing and the File menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/myIconCanvasInterface.h"
#include "mainwindow/EntrySearch.h"
#include "platform/Color.h"
#include "platform/SQLDatabase.h"
#include "platform/Timer.h"
#include "platform/Window.h"

class Canvas;
class Graphics;
class HTMLViewer;
class Label;
class ListItem;
class Listbox;
class MenuItem;
class Picture;
class PopupMenu;
class RecordSet;
class Slider;
class TextField;
class myIconCanvas;

class Window1 : public Window, public myIconCanvasInterface {
public:
    // The single instance, made (hidden) on first use.
    static Window1& instance();
    // Whether the instance has been made; nothing else creates it.
    static bool exists();
    // Lets the splash screen and the notes editor reach this window (they live in an earlier library).
    static void registerWithSecondaryWindows();
    // Starts opening the databases of the current language and reading the list on worker threads,
    // while the start-up goes on; the first set-up takes them when they are still the ones it needs.
    static void readContentAhead();
    // Waits for content still being read ahead (a quit before the main window was set up) and lets
    // it go: its threads use libraries that the program's exit tears down.
    static void dropContentReadAhead();

    // Copied into every icon button; nothing assigns it, so it stays black.
    Color bgColor = Color(0, 0, 0);
    // The overlay state that the content items read, held by App (the one the window was made with).
    bool& overlayFreqZones = App::get().overlay.overlayFreqZones;
    int32_t& currOverlayType = App::get().overlay.currOverlayType;
    // The last picture title that the canvas drawing saw.
    std::string prevTitle;

    // Controls, in the order of creation.
    std::shared_ptr<Canvas> Canvas1;
    std::shared_ptr<Listbox> namesListbox;
    std::shared_ptr<HTMLViewer> webViewer;
    Timer Timer1;
    std::shared_ptr<myIconCanvas> PrintButton;
    std::shared_ptr<TextField> SearchBox;
    std::shared_ptr<myIconCanvas> ClearSearchIcon;
    std::shared_ptr<myIconCanvas> FlipButton;
    std::shared_ptr<myIconCanvas> AntPostIcon;
    std::shared_ptr<Label> ListItemsCountText;
    std::shared_ptr<myIconCanvas> ShowTextButton;
    std::shared_ptr<myIconCanvas> PulsendaButton;
    std::shared_ptr<myIconCanvas> NotesIcon;
    std::shared_ptr<myIconCanvas> freqZoneIcon;
    std::shared_ptr<Slider> broadFocusedSlider;
    std::shared_ptr<Label> focusedLabel;
    std::shared_ptr<Label> broadLabel;
    std::shared_ptr<myIconCanvas> freqZoneNextIcon;
    std::shared_ptr<myIconCanvas> freqZonePrevIcon;
    std::shared_ptr<Label> LanguageSelectorLabel;
    std::shared_ptr<PopupMenu> PopupMenu1;

    // Control handlers.
    virtual void Canvas1_Paint(Canvas& me, Graphics& g);
    virtual bool namesListbox_CellTextPaint(Listbox& me, Graphics& g, int32_t row, int32_t column, int32_t x,
                                            int32_t y);
    virtual bool namesListbox_CellBackgroundPaint(Listbox& me, Graphics& g, int32_t row, int32_t column);
    virtual void namesListbox_Change(Listbox& me);
    virtual bool webViewer_KeyDown(HTMLViewer& me, const std::string& key);
    virtual void Timer1_Action(Timer& me);
    virtual void PrintButton_Open(myIconCanvas& me);
    virtual bool PrintButton_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void SearchBox_GotFocus(TextField& me);
    virtual void SearchBox_LostFocus(TextField& me);
    virtual void SearchBox_KeyUp(TextField& me, const std::string& key);
    virtual void ClearSearchIcon_Open(myIconCanvas& me);
    virtual bool ClearSearchIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void FlipButton_Open(myIconCanvas& me);
    virtual bool FlipButton_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void AntPostIcon_Open(myIconCanvas& me);
    virtual bool AntPostIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void ShowTextButton_Open(myIconCanvas& me);
    virtual bool ShowTextButton_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual bool PulsendaButton_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void PulsendaButton_Open(myIconCanvas& me);
    virtual void NotesIcon_Open(myIconCanvas& me);
    virtual bool NotesIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void freqZoneIcon_Open(myIconCanvas& me);
    virtual bool freqZoneIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void broadFocusedSlider_ValueChanged(Slider& me);
    virtual void freqZoneNextIcon_Open(myIconCanvas& me);
    virtual bool freqZoneNextIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void freqZonePrevIcon_Open(myIconCanvas& me);
    virtual bool freqZonePrevIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void PopupMenu1_Change(PopupMenu& me);

    // Menu items of the window's menu bar, found by name.
    std::shared_ptr<MenuItem> FileMenu();
    std::shared_ptr<MenuItem> FileQuit();
    std::shared_ptr<MenuItem> UntitledSeparator();
    std::shared_ptr<MenuItem> FilePrint();
    std::shared_ptr<MenuItem> FileCheckForUpdates();
    std::shared_ptr<MenuItem> FileAboutConchiva();
    virtual void AddMenuHandlers(Window& w);

    // Window events.
    void Event_Activate() override;
    void Event_Close() override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_Paint(Graphics& g) override;
    void Event_Resized() override;
    void Event_Resizing() override;
    void Event_DesktopFontChanged() override;
    void Event_Open() override;
    void Event_EnableMenuItems() override;
    virtual bool _FileAboutConchiva_Action();
    virtual bool _FileCheckForUpdates_Action();
    virtual bool _FilePrint_Action();

    virtual void drawCurrPictureToGraphics(Graphics& g, bool border, bool buffered);
    int32_t getBGHeight() override;
    int32_t getBGTopOffset(int32_t top) override;
    // Appends a group's header and one entry per record (none: the header alone).
    virtual void AddListItems(const std::shared_ptr<RecordSet>& rs, const std::string& type);
    virtual void updateAntPostButtonCaption(int32_t view);
    // Opens the databases, rebuilds and fills the list, selects a row and shows the window. reload:
    // after a language change, keeping the selected entry selected.
    virtual void setup(bool reload);
    virtual void FillNamesListBox(const std::string& s);
    virtual void HandleResize();
    virtual void loadCurrListItem();
    virtual int32_t printSection(const std::string& heading, const std::string& content, Graphics& g, int32_t y,
                                 int32_t left);
    virtual void DoPrinting();
    virtual void drawCurrPictureToGraphicsWithPrintOption(Graphics& g, bool border, bool buffered, bool print);
    virtual void loadCurrListItemDescription();
    virtual void SetCurrMessage(ListItem& item);
    virtual void UpdateFrequencyZonesIcon();
    virtual void UpdateNotesButtonIcon();
    virtual void UpdateFlipButton();
    virtual void UpdatePrintButton();
    virtual void UpdateShowTextButton();
    virtual void TranslateUI();

    // The entry of the selected row; none while no row is selected.
    std::shared_ptr<ListItem> selectedItem() const;
    // The entry that a list row stands for (its index in the hidden column); none out of range.
    std::shared_ptr<ListItem> itemOfRow(int32_t row) const;
    // The statistics identifier that the Close event hands on.
    virtual std::string statisticsIdentifier();

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

private:
    friend class Window;
    Window1() = default;
    // The search box and the language menu take the desktop's font and grow to show it whole: the
    // controls under the search box move down by what it grew, the list giving up its top, and
    // the language menu and its label stay centred on their row above the picture.
    void layOutAroundTextSize();
    // Redraws the picture canvas now.
    void redrawCanvas();
    // The entry count under the search box, from the rows the list holds.
    void updateCountLabel();
    // Notes and Print act on the selected entry: without one they show their grey pictures.
    void updateEntryButtons();
    // The text a key-up in the search box lists: below two characters, none.
    static std::string keyUpSearch(const std::string& boxText);
    // What the list was last filled for, as FillNamesListBox was given it.
    std::string m_listedSearch;
    EntrySearch::SearchCache m_searchCache;
    // A set-up that could not open a database: the message (naming the notes file where it says so),
    // then at start the end of the program, after a language change the previous language back.
    void setupFailed(bool reload, const std::string& key, const std::string& notesFile, const char* notesStanding);
    // Puts the pop-up on a language without it counting as the user's choice.
    void showLanguageInPopup(const std::string& language);
    // The language of the last set-up that succeeded.
    std::string m_builtLanguage;
    bool m_saidPicturesUnwritten = false;
    Timer m_quitTimer;
    // The run's start, stored once the window is up (see Event_Open); 0 once stored.
    double m_pendingUsageStart = 0;
    // Set once content has opened with the database key: only then is the key known to be the
    // program's own, and a statistics file may be made or set aside with it.
    bool m_keyConfirmed = false;
    Timer m_usageStartTimer;
    void storeUsageStart();
    void iconOpen(myIconCanvas& me);

    // The canvas keeps the entry's picture scaled to its last size, and its drawing surface: a
    // paint that changes neither the picture nor the size only copies them.
    struct ScaledPicture {
        std::shared_ptr<Picture> source;
        std::shared_ptr<Picture> scaled;
    };
    ScaledPicture m_scaledPicture;
    std::shared_ptr<Picture> m_paintBuffer;
    const Picture& scaledCurrPicture(const std::shared_ptr<Picture>& picture, int width, int height);
};
