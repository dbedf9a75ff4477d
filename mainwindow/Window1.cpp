/*
 * Builds and drives the program's main window: a list of entries under four group headers, a
 * canvas that draws the selected entry's picture with its title and footer lines, an HTML pane
 * with the entry's text, and a row of icon buttons beneath. setup opens the content databases for
 * the current language, taking the start-up's read-ahead when it has them, and publishes them on
 * App only after every open succeeded. It then fills the list through FillNamesListBox and
 * reselects the entry that was shown. Selecting a row runs loadCurrListItem, which sets App's
 * current image and message, shows the buttons that apply and loads the text page, and the canvas
 * repaints from that state. Each row's hidden second column holds its index into App::ListItems,
 * which itemOfRow reads back; searching marks items visible and lists only those.
 */
#include "mainwindow/Window1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "content/ContentStore.h"
#include "content/EntryList.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/MyMutex.h"
#include "core/NotesStore.h"
#include "core/Pictures.h"
#include "core/Strings.h"
#include "core/Utilities.h"
#include "core/myIconCanvas.h"
#include "mainwindow/EntrySearch.h"
#include "mainwindow/MainWindowMenuBar.h"
#include "online/UpdateCheck.h"
#include "online/UpdateCheckThread.h"
#include "online/UsageStats.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/HTMLViewer.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/Picture.h"
#include "platform/PopupMenu.h"
#include "platform/ProgressWheel.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/TextField.h"
#include "platform/Thread.h"
#include "windows/AboutBox.h"
#include "windows/MainWindowLink.h"
#include "windows/NotesEditWindow.h"

namespace {
// The search box switches between this grey, for the placeholder text, and black while the user
// types; GotFocus and LostFocus do the switching.
constexpr Color kPlaceholderGrey = Color(102, 102, 102);
constexpr Color kBlack = Color(0, 0, 0);
// Characters are counted after NFC composition in keyUpSearch; a shorter text lists every entry
// instead of searching.
constexpr int32_t kMinimumSearchLength = 2;

// A heap slot holding the window's owner; instance() and exists() both go through it, so the
// window is made at most once through this slot.
std::unique_ptr<Window1>*& windowSlot() {
    // Never destroyed: the window lives until the program ends, past the toolkit's shutdown.
    static auto* slot = new std::unique_ptr<Window1>();
    return slot;
}

// The name a row of the list shows: a group header in the current language, an entry as it is.
std::string listName(const ListItem& item) {
    if (item.ItemType != "Header")
        return item.Name;
    // Built once, on the first header shown; the translation itself runs on every call, so after a
    // language change the next fill shows the new words. A header name missing from the map is
    // shown as stored.
    static const std::unordered_map<std::string, const char*> keys = {{"Information", Strings::key("INFORMATION")},
                                                                      {"Charts", Strings::key("CHARTS")},
                                                                      {"Protocols", Strings::key("PROTOCOLS")},
                                                                      {"Points", Strings::key("POINTS")}};
    const auto key = keys.find(item.Name);
    return key == keys.end() ? item.Name : Strings::translate(key->second);
}

// Picks between the plain and the "_es" pictures for every language-dependent button.
bool isSpanish() { return App::get().currLang == Strings::kSpanish; }

void quitProgram() {
    // With no application object there is nothing to quit, and the call is a no-op.
    if (Application* app = Application::instance())
        app->Quit();
}

// The program's content, opened for the window; the start-up reads it ahead.
ContentStore& contentStore() {
    // A function-local static: made on first use and shared by readContentAhead,
    // dropContentReadAhead, setup and Event_Close.
    static ContentStore store;
    return store;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Instance and construction

Window1& Window1::instance() { return Window::create(*windowSlot()); }

// Only tests the slot; unlike instance() it never makes the window.
bool Window1::exists() { return bool(*windowSlot()); }

// Other windows reach this one only through these callbacks. Each calls instance() when invoked,
// so none keeps a pointer to the window that could outlive it.
void Window1::registerWithSecondaryWindows() {
    MainWindowLink& link = MainWindowLink::get();
    link.window = []() -> Window& { return Window1::instance(); };
    link.setup = [](bool reload) { Window1::instance().setup(reload); };
    link.loadCurrListItem = [] { Window1::instance().loadCurrListItem(); };
    link.bgColor = [] { return Window1::instance().bgColor; };
}

// Starts opening the current language's content early; at the first setup, takeReadAhead hands it
// over instead of opening the files again.
void Window1::readContentAhead() { contentStore().readAhead(App::get().currLang); }

// Event_Close also drops the read-ahead before it removes the scratch folder that the read-ahead
// writes into.
void Window1::dropContentReadAhead() { contentStore().dropReadAhead(); }

void Window1::Layout() {
    // The start size is 1024 by 689; the fixed positions given in _CreateControls0 are laid out
    // for it, and the edge locks keep them placed as the window grows from there.
    setMainWindow(this);
    MenuBar_ = MainWindowMenuBar::instance();
    setWidth(1024);
    setHeight(689);
    MinWidth = 800;
    MinHeight = 600;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(Document);
    Resizeable = true;
    HasBackColor = false;
    setTitle("Conchiva PC");
}

void Window1::CreateControls() {
    // The menu handlers are bound after the controls; they find their items through MenuBar_,
    // which Layout sets, and an item not found gets no handler.
    _CreateControls0();
    AddMenuHandlers(*this);
}

void Window1::_CreateControls0() {
    // Sets which window edges a control keeps its distance to; a control locked both left and
    // right stretches with the window.
    auto lock = [](Control& c, bool l, bool t, bool r, bool b) {
        c.LockLeft = l;
        c.LockTop = t;
        c.LockRight = r;
        c.LockBottom = b;
    };
    // Every icon button keeps to the bottom edge and to either the left or, when lockLeft is
    // false, the right edge.
    auto iconButton = [&](const char* name, int left, int top, int width, int height, bool lockLeft,
                          std::shared_ptr<Picture> backdrop) {
        auto b = add<myIconCanvas>(name, left, top, width, height);
        lock(*b, lockLeft, false, !lockLeft, true);
        b->Backdrop = std::move(backdrop);
        return b;
    };

    // Locked on all four sides, so its height follows the window; HandleResize sets its width.
    Canvas1 = add<Canvas>("Canvas1", 282, 34, 493, 566);
    lock(*Canvas1, true, true, true, true);
    Canvas1->Paint = [this](Graphics& g) { Canvas1_Paint(*Canvas1, g); };

    namesListbox = add<Listbox>("namesListbox", 20, 84, 258, 516);
    lock(*namesListbox, true, true, false, true);
    namesListbox->setTextFont("Helvetica");
    namesListbox->setTextSize(14);
    // The rows' tints are the program's, so their text colour is too.
    namesListbox->setTextColor(kBlack);
    // The second column, of width zero, holds the row's index into App::ListItems as text;
    // itemOfRow reads it back, so rows can be filtered without losing their items.
    namesListbox->setColumnCount(2);
    namesListbox->setColumnWidths("*,0");
    namesListbox->setRowHeight(20);
    // Both paint callbacks go to this window's handlers, which draw bold names and the group
    // tints.
    namesListbox->CellTextPaint = [this](Graphics& g, int row, int column, int x, int y) {
        return namesListbox_CellTextPaint(*namesListbox, g, row, column, x, y);
    };
    namesListbox->CellBackgroundPaint = [this](Graphics& g, int row, int column) {
        return namesListbox_CellBackgroundPaint(*namesListbox, g, row, column);
    };
    namesListbox->Change = [this] { namesListbox_Change(*namesListbox); };

    webViewer = add<HTMLViewer>("webViewer", 781, 34, 223, 566);
    lock(*webViewer, false, true, true, true);
    webViewer->KeyDown = [this](const std::string& key) { return webViewer_KeyDown(*webViewer, key); };

    // Off until Event_Activate starts it once as a single shot; its action starts the update check
    // thread.
    Timer1.setMode(Timer::ModeOff);
    Timer1.setPeriod(5000);
    Timer1.Action = [this] { Timer1_Action(Timer1); };

    PrintButton = iconButton("PrintButton", 834, 607, 95, 55, false, Pictures::print_icon());
    PrintButton->Open = [this] { PrintButton_Open(*PrintButton); };
    PrintButton->MouseDown = [this](int x, int y) { return PrintButton_MouseDown(*PrintButton, x, y); };

    // The box starts showing the translated placeholder in grey; the first focus clears it.
    SearchBox = add<TextField>("SearchBox", 21, 34, 236, 22);
    lock(*SearchBox, true, true, false, false);
    SearchBox->setTextColor(kPlaceholderGrey);
    SearchBox->setBackColor(Color(255, 255, 255));
    SearchBox->setText(Strings::translate("SEARCH_DOT_DOT_DOT"));
    SearchBox->GotFocus = [this] { SearchBox_GotFocus(*SearchBox); };
    SearchBox->LostFocus = [this] { SearchBox_LostFocus(*SearchBox); };
    SearchBox->KeyUp = [this](const std::string& key) { SearchBox_KeyUp(*SearchBox, key); };

    // Sits just right of the search box; setup hides it at start and widens the box over its
    // place.
    ClearSearchIcon = add<myIconCanvas>("ClearSearchIcon", 256, 34, 22, 22);
    lock(*ClearSearchIcon, true, true, false, false);
    ClearSearchIcon->Open = [this] { ClearSearchIcon_Open(*ClearSearchIcon); };
    ClearSearchIcon->MouseDown = [this](int x, int y) { return ClearSearchIcon_MouseDown(*ClearSearchIcon, x, y); };

    FlipButton = iconButton("FlipButton", 680, 607, 95, 55, false, Pictures::flip_image_icon());
    FlipButton->Open = [this] { FlipButton_Open(*FlipButton); };
    FlipButton->MouseDown = [this](int x, int y) { return FlipButton_MouseDown(*FlipButton, x, y); };

    AntPostIcon = iconButton("AntPostIcon", 490, 607, 95, 55, false, Pictures::anterior_icon());
    AntPostIcon->Open = [this] { AntPostIcon_Open(*AntPostIcon); };
    AntPostIcon->MouseDown = [this](int x, int y) { return AntPostIcon_MouseDown(*AntPostIcon, x, y); };

    ListItemsCountText = add<Label>("ListItemsCountText", 216, 60, 62, 18);
    lock(*ListItemsCountText, true, true, false, false);
    ListItemsCountText->setTextFont("Arial");
    ListItemsCountText->setTextSize(11);
    ListItemsCountText->setTextColor(kBlack);
    ListItemsCountText->setTextAlign(Label::Align::Right);
    ListItemsCountText->setText("Untitled");

    ShowTextButton = iconButton("ShowTextButton", 929, 607, 95, 55, false, Pictures::show_text_icon());
    ShowTextButton->Open = [this] { ShowTextButton_Open(*ShowTextButton); };
    ShowTextButton->MouseDown = [this](int x, int y) { return ShowTextButton_MouseDown(*ShowTextButton, x, y); };

    // The only icon button kept to the left edge; all the others follow the right edge.
    PulsendaButton = iconButton("PulsendaButton", 20, 607, 95, 55, true, Pictures::pulsenda_icon());
    PulsendaButton->MouseDown = [this](int x, int y) { return PulsendaButton_MouseDown(*PulsendaButton, x, y); };
    PulsendaButton->Open = [this] { PulsendaButton_Open(*PulsendaButton); };

    NotesIcon = iconButton("NotesIcon", 585, 607, 95, 55, false, Pictures::notes_icon());
    NotesIcon->Open = [this] { NotesIcon_Open(*NotesIcon); };
    NotesIcon->MouseDown = [this](int x, int y) { return NotesIcon_MouseDown(*NotesIcon, x, y); };

    freqZoneIcon = iconButton("freqZoneIcon", 395, 607, 95, 55, false, Pictures::zones_show());
    freqZoneIcon->Open = [this] { freqZoneIcon_Open(*freqZoneIcon); };
    freqZoneIcon->MouseDown = [this](int x, int y) { return freqZoneIcon_MouseDown(*freqZoneIcon, x, y); };

    // Four steps, 0 to 3, starting at 1; its value goes to every EntrySearch query, and changing
    // it refills the list.
    broadFocusedSlider = add<Slider>("broadFocusedSlider", 98, 59, 58, 20);
    lock(*broadFocusedSlider, true, true, false, false);
    broadFocusedSlider->setMinimum(0);
    broadFocusedSlider->setMaximum(3);
    broadFocusedSlider->setValue(1);
    broadFocusedSlider->setLineStep(1);
    broadFocusedSlider->setPageStep(1);
    broadFocusedSlider->ValueChanged = [this] { broadFocusedSlider_ValueChanged(*broadFocusedSlider); };

    focusedLabel = add<Label>("focusedLabel", 12, 57, 82, 20);
    lock(*focusedLabel, true, true, false, false);
    focusedLabel->setTextFont("Arial");
    focusedLabel->setTextSize(11);
    focusedLabel->setTextColor(kBlack);
    focusedLabel->setTextAlign(Label::Align::Right);
    focusedLabel->setText("Focused");

    broadLabel = add<Label>("broadLabel", 162, 57, 50, 20);
    lock(*broadLabel, true, true, false, false);
    broadLabel->setTextFont("Arial");
    broadLabel->setTextSize(11);
    broadLabel->setTextColor(kBlack);
    broadLabel->setTextAlign(Label::Align::Left);
    broadLabel->setText("Broad");

    // The two arrows sit under the zones button; HandleResize and freqZoneIcon_MouseDown centre
    // them on it.
    freqZoneNextIcon = iconButton("freqZoneNextIcon", 446, 663, 30, 16, false, Pictures::FrequencyModeSelectorNext());
    freqZoneNextIcon->Open = [this] { freqZoneNextIcon_Open(*freqZoneNextIcon); };
    freqZoneNextIcon->MouseDown = [this](int x, int y) { return freqZoneNextIcon_MouseDown(*freqZoneNextIcon, x, y); };

    freqZonePrevIcon = iconButton("freqZonePrevIcon", 404, 663, 30, 16, false, Pictures::FrequencyModeSelectorPrev());
    freqZonePrevIcon->Open = [this] { freqZonePrevIcon_Open(*freqZonePrevIcon); };
    freqZonePrevIcon->MouseDown = [this](int x, int y) { return freqZonePrevIcon_MouseDown(*freqZonePrevIcon, x, y); };

    LanguageSelectorLabel = add<Label>("LanguageSelectorLabel", 737, 6, 124, 20);
    lock(*LanguageSelectorLabel, false, true, true, false);
    LanguageSelectorLabel->setTextColor(kBlack);
    LanguageSelectorLabel->setTextAlign(Label::Align::Right);
    LanguageSelectorLabel->setText("Select Language:");

    PopupMenu1 = add<PopupMenu>("PopupMenu1", 866, 7, 138, 20);
    lock(*PopupMenu1, false, true, true, false);
    // The row order matters: showLanguageInPopup selects row 1 for Spanish and row 0 for anything
    // else.
    PopupMenu1->AddRow(Strings::kEnglish);
    PopupMenu1->AddRow(Strings::kSpanish);
    PopupMenu1->setListIndex(0);
    // Bound after the first item is chosen: choosing it at creation is no language change.
    PopupMenu1->Change = [this] { PopupMenu1_Change(*PopupMenu1); };
    // Runs last, because it reads the heights of controls made above.
    layOutAroundTextSize();
}

// Shifts the controls below the search box down by as much as the box grew past 22. Example: a box
// 26 high gives grown 4, so the clear icon's top is 36, the labels' 61, the slider's 63, the
// count's 64, and the list's top 88.
void Window1::layOutAroundTextSize() {
    // The laid-out places, for the search box's height of 22 and the menu's of 20.
    const int grown = std::max(0, SearchBox->Height() - 22);
    ClearSearchIcon->setTop(34 + grown / 2);
    for (const auto& [control, top] : {std::pair<Control*, int>{focusedLabel.get(), 57},
                                       {broadFocusedSlider.get(), 59},
                                       {broadLabel.get(), 57},
                                       {ListItemsCountText.get(), 60}})
        control->setTop(top + grown);
    // The list's bottom is read before its top moves, so the bottom stays where it was and only
    // the height shrinks by the growth.
    const int listBottom = namesListbox->Top() + namesListbox->Height();
    namesListbox->setTop(84 + grown);
    namesListbox->setHeight(std::max(0, listBottom - namesListbox->Top()));
    // Centred on the row's middle (y 17), never above the window's top.
    PopupMenu1->setTop(std::max(0, 17 - PopupMenu1->Height() / 2));
    // Centred on y 16, one above the pop-up's middle, never above the window's top.
    LanguageSelectorLabel->setTop(std::max(0, 16 - LanguageSelectorLabel->Height() / 2));
}

// A new desktop font can change the controls' heights, so the places are worked out again.
void Window1::Event_DesktopFontChanged() { layOutAroundTextSize(); }

// ---------------------------------------------------------------------------------------------------
// Menus

std::shared_ptr<MenuItem> Window1::FileMenu() { return MenuBar_ ? MenuBar_->find("FileMenu") : nullptr; }
// Each lookup returns null while there is no menu bar or the item is not in it; every caller
// checks before use.
std::shared_ptr<MenuItem> Window1::FileQuit() { return MenuBar_ ? MenuBar_->find("FileQuit") : nullptr; }
std::shared_ptr<MenuItem> Window1::UntitledSeparator() {
    return MenuBar_ ? MenuBar_->find("UntitledSeparator") : nullptr;
}
std::shared_ptr<MenuItem> Window1::FilePrint() { return MenuBar_ ? MenuBar_->find("FilePrint") : nullptr; }
std::shared_ptr<MenuItem> Window1::FileCheckForUpdates() {
    return MenuBar_ ? MenuBar_->find("FileCheckForUpdates") : nullptr;
}
std::shared_ptr<MenuItem> Window1::FileAboutConchiva() {
    return MenuBar_ ? MenuBar_->find("FileAboutConchiva") : nullptr;
}

void Window1::AddMenuHandlers(Window& w) {
    // The cast holds because CreateControls passes this window itself; items the bar lacks stay
    // without an action.
    auto* self = static_cast<Window1*>(&w);
    if (auto item = FileAboutConchiva())
        item->Action = [self] { return self->_FileAboutConchiva_Action(); };
    if (auto item = FileCheckForUpdates())
        item->Action = [self] { return self->_FileCheckForUpdates_Action(); };
    if (auto item = FilePrint())
        item->Action = [self] { return self->_FilePrint_Action(); };
}

bool Window1::_FileAboutConchiva_Action() {
    // Each menu action returns true, which reports the menu choice as handled to the toolkit.
    AboutBox::instance().Show();
    return true;
}

bool Window1::_FileCheckForUpdates_Action() {
    UpdateCheck::instance().startManualCheck();
    return true;
}

bool Window1::_FilePrint_Action() {
    DoPrinting();
    return true;
}

// Empty: the menu items keep the enabled state they have.
void Window1::Event_EnableMenuItems() {}

void Window1::TranslateUI() {
    // Puts the placeholder text back in the box in the new language.
    SearchBox->setText(Strings::translate("SEARCH_DOT_DOT_DOT"));
    focusedLabel->setText(Strings::translate("FOCUSED"));
    broadLabel->setText(Strings::translate("BROAD"));
    // The count is worded in the new language too.
    updateCountLabel();
    LanguageSelectorLabel->setText(Strings::translate("SELECT_LANGUAGE"));
    // Menu items the bar lacks are skipped; RefreshMenuTexts then shows the new texts.
    for (const auto& [item, key] :
         {std::pair{FileMenu(), Strings::key("FILE")},
          std::pair{FileAboutConchiva(), Strings::key("ABOUT_CONCHIVA_PC")},
          std::pair{FileCheckForUpdates(), Strings::key("CHECK_FOR_UPDATES")},
          std::pair{FilePrint(), Strings::key("PRINT")}, std::pair{FileQuit(), Strings::key("QUIT")}})
        if (item)
            item->Text = Strings::translate(key);
    RefreshMenuTexts();
    // The pane's own context menu is given its texts in the current language.
    webViewer->setMenuTexts(Strings::translate("COPY"), Strings::translate("SELECT_ALL"));
    // The label's new text may have grown it.
    layOutAroundTextSize();
    // The toolkit's own texts (the print dialog, the search box's menu) follow the program's language.
    Desktop::setToolkitLanguage(Strings::codeOf(App::get().currLang));
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void Window1::Event_Open() {
    // Taken now and stored after the window is painted: the statistics file's opening derives its
    // key and syncs the write, which the start-up need not wait for.
    m_pendingUsageStart = UsageStats::ToPOSIX();
    // A period of 0 in single mode runs storeUsageStart once, as soon as the event loop is free
    // after opening. If the key is not yet confirmed it stores nothing, and setup enables the
    // timer again once content confirms the key.
    m_usageStartTimer.setPeriod(0);
    m_usageStartTimer.Action = [this] { storeUsageStart(); };
    m_usageStartTimer.setMode(Timer::ModeSingle);
    m_usageStartTimer.setEnabled(true);
}

void Window1::storeUsageStart() {
    // Zero means no start is pending. Clearing it before the save makes the start stored at most
    // once, whether the timer or Event_Close gets here first.
    if (m_pendingUsageStart == 0 || !m_keyConfirmed)
        return;
    const double start = m_pendingUsageStart;
    m_pendingUsageStart = 0;
    UsageStats::saveTime("start", start);
}

void Window1::Event_Activate() {
    App& app = App::get();
    // App::updateRequested stays true for the run, so only the first activation schedules the
    // update check.
    if (app.updateRequested)
        return;
    app.updateRequested = true;
    Timer1.setMode(Timer::ModeSingle);
    Timer1.setEnabled(true);
}

void Window1::Timer1_Action(Timer&) {
    // A fresh check thread each time the timer fires; the timer is single-shot, so that is once
    // per run unless started again.
    auto check = std::make_shared<UpdateCheckThread>();
    App::get().debugLog("checking for new updates...");
    check->Run();
}

void Window1::Event_Close() {
    // The user is done: the windows go at once, whatever the network does next.
    Timer1.setEnabled(false);
    Application::HideAllWindows();
    // The user's own data is put away before the last statistics send, which may wait for the
    // network (within its own time-outs) unseen.
    // A set-up that failed at start never opened the notes database.
    if (App::get().notesDB)
        App::get().notesDB->Close();
    // A quit during the splash screen finds the content still being read ahead, its pictures being
    // written into the scratch folder: they are done before the folder goes. Content it opened shows
    // that the key is the program's own.
    contentStore().dropReadAhead();
    // Content opened by the dropped read-ahead also confirms the key, so a quit during start-up
    // still counts its run.
    if (contentStore().droppedContentOpened())
        m_keyConfirmed = true;
    // A run that ends before its start was stored still counts, in order, stored while this copy
    // still holds the lock that keeps a next start's from coming between.
    storeUsageStart();
    // Deleted only after the read-ahead was dropped, so no picture writes are still going into the
    // folder.
    Utilities::recursiveDelete(App::scratchFolder());
    // What is left is the unseen send: a start from now on is a new session's program with a window
    // of its own, not a call to bring this hidden one to the front.
    if (const auto& lock = App::get().mMutex)
        lock->Release();
    // A run whose content the key did not open stores nothing: the key may be another one.
    if (m_keyConfirmed)
        UsageStats::finishUsageStats(statisticsIdentifier());
    // Quitting comes last, after the statistics send has returned.
    quitProgram();
}

// The statistics are sent under the installation's ID.
std::string Window1::statisticsIdentifier() { return UsageStats::installationID(); }

void Window1::PopupMenu1_Change(PopupMenu& me) {
    // The language is set before setup runs; if setup fails, setupFailed puts back
    // m_builtLanguage.
    App::get().currLang = me.Text();
    setup(true);
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void Window1::setup(bool reload) {
    // At start the window is hidden while built. On a reload the selected row's type, ID and name
    // are kept so the same entry can be found in the new list, whose rows may stand elsewhere.
    App& app = App::get();
    int32_t selectedRow = 0;
    int32_t rememberedID = 0;
    std::string rememberedType;
    std::string rememberedName;
    if (!reload) {
        setVisible(false);
    } else {
        selectedRow = namesListbox->ListIndex();
        // Row 0, the information page, and -1, no selection, need nothing remembered: both end on
        // the information page below.
        if (selectedRow > 0) {
            if (auto item = itemOfRow(selectedRow)) {
                rememberedID = item->ID;
                rememberedType = item->ItemType;
                rememberedName = item->Name;
            }
        }
    }

    // Every database is opened before any of the window's is replaced, so that a failure leaves the
    // window with its list, pages and language as they were. At start the content was mostly read
    // while the window was being made.
    ContentStore& store = contentStore();
    // The files that the current language needs, not yet opened.
    OpenedContent content = ContentStore::contentFor(app.currLang);
    bool opened = false;
    if (!reload) {
        // Only the first setup takes the read-ahead; a reload always opens its own content.
        if (auto early = store.takeReadAhead(content.files)) {
            // Its scratch pictures are written: the set-up finds nothing left to write.
            content = std::move(*early);
            opened = true;
        }
    }
    if (!opened)
        ContentStore::openContent(content, selectedRow <= 0);
    // Content that the key opened shows that the key is the program's own (the notes may still fail).
    if (content.contentOpened && !m_keyConfirmed) {
        m_keyConfirmed = true;
        // A start taken while the content was still being opened is stored now.
        if (m_pendingUsageStart != 0)
            m_usageStartTimer.setEnabled(true);
    }
    // The error path returns before any App database field or the list is changed, so the window
    // keeps showing the old content.
    if (content.error) {
        Runtime::reportFailure(content.cause);
        const auto notesFile = content.notesDB ? content.notesDB->DatabaseFile : nullptr;
        setupFailed(reload, content.error, notesFile ? notesFile->DisplayPath() : std::string(), content.notesStanding);
        return;
    }
    // The information page, selected at start, shows the legend, decoded meanwhile.
    if (selectedRow <= 0 && content.legend.valid())
        app.prefetchImage("Legend", content.imgDB, content.imgDBLocalized, std::move(content.legend));
    // Published only now, after the error check; pages and pictures from here on read these
    // fields.
    app.imgDB = content.imgDB;
    app.imgDBLocalized = content.imgDBLocalized;
    app.txtDB = content.txtDB;
    app.notesDB = content.notesDB;

    // Starts writing the new language's pictures into the scratch folder, one pending result for
    // each write.
    auto scratchWrites = store.startScratchPictures(app.currLang, app.imgDB, app.imgDBLocalized);
    app.ListItems = std::move(content.items);

    // The pages refer to these files, so they are in place before a row is selected.
    bool scratchUnwritten = content.scratchUnwritten;
    for (auto& write : scratchWrites)
        scratchUnwritten = !write.get() || scratchUnwritten;

    // A new list is always the full one; the search box's text is put back to the placeholder by
    // TranslateUI below.
    FillNamesListBox("");

    if (!reload) {
        // Only the first setup hides the clear icon and gives its width to the search box;
        // SearchBox_KeyUp trades that width back and forth afterwards.
        ClearSearchIcon->setVisible(false);
        SearchBox->setWidth(SearchBox->Width() + ClearSearchIcon->Width());
        app.fontToUse = "Helvetica";
    }

    // Without a selected row the new language's information page is shown, not the old page.
    if (selectedRow < 0)
        selectedRow = 0;
    // Headers share ID 0, so they are matched by name; entries by type and ID. The last match
    // wins. Example: the point with ID 12 at row 300 in English, found at index 298 in the Spanish
    // list, gives row 298.
    if (selectedRow > 0) {
        // The entry that was selected, by its type and ID, or a group header by its name (the headers
        // share ID 0). An entry the new list lacks gives the information page, never whatever entry
        // now stands at the old row number.
        int32_t found = 0;
        for (size_t i = 0; i < app.ListItems.size(); ++i) {
            const auto& item = app.ListItems[i];
            const bool same = rememberedType == "Header" ? item->ItemType == "Header" && item->Name == rememberedName
                                                         : item->ItemType == rememberedType && item->ID == rememberedID;
            if (same)
                found = int32_t(i);
            YieldPoint();
        }
        selectedRow = found;
    }
    // The search is over by now, so the row index is the list index of the full list.
    namesListbox->setListIndex(selectedRow);

    // The buttons' pictures, texts and widths follow the language now set.
    UpdateFrequencyZonesIcon();
    UpdateNotesButtonIcon();
    UpdateFlipButton();
    UpdatePrintButton();
    UpdateShowTextButton();
    TranslateUI();
    HandleResize();
    // Recorded only after a successful set-up, so setupFailed can restore the language the window
    // really shows.
    m_builtLanguage = app.currLang;
    showLanguageInPopup(app.currLang);
    setVisible(true);
    // Said once a run: the pages go on without the pictures that a full or read-only folder refused.
    if (scratchUnwritten && !m_saidPicturesUnwritten) {
        m_saidPicturesUnwritten = true;
        auto scratch = App::scratchFolder();
        MsgBox(ReplaceAll(Strings::translate("SORRY__THE_PICTURES_OF_PAGES_AND_PRINTOUTS_COULD_NOT_BE_WRITTEN"),
                          "[FOLDER]", scratch ? scratch->DisplayPath() : std::string()));
    }
    // The message names the kept notes and their count; repairTold then records that the user was
    // told.
    if (content.keptDamagedNotes) {
        MsgBox(ReplaceAll(
            App::messageNaming(Strings::key("YOUR_NOTES_DATABASE_WAS_DAMAGED__A_NEW_ONE_HOLDS_WHAT_COULD_BE_READ"),
                               *content.keptDamagedNotes),
            "[COUNT]", std::to_string(content.notesKept)));
        NotesStore::repairTold(*app.notesDB);
    }

    // Only the first setup, and only when the variable holds exactly "1", closes the window
    // through the quit timer with a period of 500.
    if (const char* quit = std::getenv(kQuitAfterMainWindowVariable); !reload && quit && std::string(quit) == "1") {
        m_quitTimer.setPeriod(500);
        m_quitTimer.Action = [this] { Close(); };
        m_quitTimer.setMode(Timer::ModeSingle);
        m_quitTimer.setEnabled(true);
    }
}

void Window1::setupFailed(bool reload, const std::string& key, const std::string& notesFile,
                          const char* notesStanding) {
    App& app = App::get();
    if (reload) {
        // The window still shows the language it was built in, and so do its language and pop-up.
        app.currLang = m_builtLanguage;
        showLanguageInPopup(app.currLang);
    }
    // A notes file that cannot be used is named, with what stands at its name when that is no file,
    // so that the user can move it away and start again.
    MsgBox(ReplaceAll(ReplaceAll(Strings::translate(key), "[FILE]", notesFile), "[ITEM]",
                      notesStanding ? Strings::translate(notesStanding) : std::string()));
    // At start there is no window to use: the program ends, and quitting closes this window, whose
    // Close event removes the scratch folder.
    if (!reload)
        quitProgram();
}

// Only Spanish selects row 1; any other language shows row 0.
void Window1::showLanguageInPopup(const std::string& language) {
    // Showing the language is no choice of one: the pop-up's Change stays silent meanwhile.
    auto change = std::move(PopupMenu1->Change);
    PopupMenu1->Change = nullptr;
    PopupMenu1->setListIndex(language == Strings::kSpanish ? 1 : 0);
    PopupMenu1->Change = std::move(change);
}

void Window1::AddListItems(const std::shared_ptr<RecordSet>& rs, const std::string& type) {
    // Appends the record set's rows as entries of the given type onto App::ListItems.
    EntryList::addListItems(App::get().ListItems, rs, type);
}

// ---------------------------------------------------------------------------------------------------
// Search and list filling

void Window1::FillNamesListBox(const std::string& s) {
    // m_listedSearch keeps the raw text, which SearchBox_KeyUp compares to skip needless refills;
    // searches run on the normalised text.
    App& app = App::get();
    auto& items = app.ListItems;
    const std::string t = EntrySearch::normalise(s);
    m_listedSearch = s;
    // Blanks alone are no search: the list is the full one and must look it.
    app.searchText = t.empty() ? std::string() : s;
    namesListbox->DeleteAllRows();

    // The new row's index is returned so the group header rows can be recorded for the background
    // tints.
    auto addRow = [&](size_t i) {
        namesListbox->AddRow({listName(*items[i]), Str(int64_t(i))});
        return namesListbox->ListCount() - 1;
    };

    // The full list: every item shown and its match flag cleared. Any item named "Charts",
    // "Protocols" or "Points" records its row, and a later one of the same name overwrites it.
    if (t.empty()) {
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->IsVisible = true;
            items[i]->IsNameMatch = false;
            const int row = addRow(i);
            if (items[i]->Name == "Charts")
                app.chartsRowIndex = row;
            if (items[i]->Name == "Protocols")
                app.protocolsRowIndex = row;
            if (items[i]->Name == "Points")
                app.pointsRowIndex = row;
            YieldPoint();
        }
    } else {
        // Headers always stay listed; entries stay hidden until a query or a note marks them.
        for (auto& item : items) {
            if (item->ItemType == "Header") {
                item->IsVisible = true;
            } else {
                item->IsVisible = false;
                item->IsNameMatch = false;
            }
            YieldPoint();
        }
        // Without a text database a query returns null instead of running.
        auto select = [](const std::shared_ptr<SQLDatabase>& db, const EntrySearch::Query& q) {
            return db ? db->Select(q.sql, q.params) : nullptr;
        };
        const EntrySearch::EntryIndex& index = m_searchCache.index(items);
        // Each query gets the normalised text and the slider's value. The points query also
        // returns the matched points' IDs, and the protocols m_searchCache links to them are shown
        // too.
        EntrySearch::showMatches(select(app.txtDB, EntrySearch::charts(t, broadFocusedSlider->Value())), index,
                                 "Charts");
        EntrySearch::showMatches(select(app.txtDB, EntrySearch::protocols(t, broadFocusedSlider->Value())), index,
                                 "Protocols");
        const std::vector<int64_t> linking = EntrySearch::showMatches(
            select(app.txtDB, EntrySearch::points(t, broadFocusedSlider->Value())), index, "Points");
        for (int64_t protocol : m_searchCache.protocolsOf(app.txtDB, linking))
            EntrySearch::markVisible(index, "Protocols", protocol);

        // Entries whose notes contain the text are shown even when no query matched them.
        for (const auto& entry : NotesStore::entriesMatching(app.notesDB, EntrySearch::containsPattern(t)))
            EntrySearch::markVisible(index, entry.itemType, entry.itemId);

        // Rows follow ListItems' order, so each match stays under its own group header.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->IsVisible)
                addRow(i);
            YieldPoint();
        }
    }

    updateCountLabel();
}

// Example: four headers and 120 matching entries give 124 rows, shown as 120 followed by the
// translated word.
void Window1::updateCountLabel() {
    // The four header rows are always listed and are no entries.
    ListItemsCountText->setText(Str(int64_t(namesListbox->ListCount() - 4)) + Strings::translate("ITEMS"));
}

void Window1::SearchBox_GotFocus(TextField& me) {
    // Only the placeholder is cleared; text the user typed stays in the box.
    if (me.Text() == Strings::translate("SEARCH_DOT_DOT_DOT")) {
        me.setTextColor(kBlack);
        me.setText("");
    }
}

void Window1::SearchBox_LostFocus(TextField& me) {
    // An empty box gets the grey placeholder back when it loses focus.
    if (me.Text().empty()) {
        me.setTextColor(kPlaceholderGrey);
        me.setText(Strings::translate("SEARCH_DOT_DOT_DOT"));
    }
}

// Characters count as the user sees them: a letter typed with a combining accent is one.
std::string Window1::keyUpSearch(const std::string& boxText) {
    // Example: one letter gives an empty search, so the full list; two letters search.
    return Len(ComposeNFC(boxText)) >= kMinimumSearchLength ? boxText : std::string();
}

// The box gives up the icon's width while it holds text and takes it back when empty, so box and
// icon always fill the same span.
void Window1::SearchBox_KeyUp(TextField& me, const std::string&) {
    const std::string text = me.Text();
    if (!text.empty() && !ClearSearchIcon->Visible()) {
        ClearSearchIcon->setVisible(true);
        me.setWidth(me.Width() - ClearSearchIcon->Width());
    } else if (text.empty() && ClearSearchIcon->Visible()) {
        ClearSearchIcon->setVisible(false);
        me.setWidth(me.Width() + ClearSearchIcon->Width());
    }
    // A key that leaves the search as it was (Tab, an arrow, a letter typed and taken back) keeps
    // the list and the entry selected in it.
    const std::string search = keyUpSearch(text);
    // Example: after an empty list, typing "a" gives the empty search again, so the list and its
    // selection stay.
    if (search != m_listedSearch)
        FillNamesListBox(search);
}

bool Window1::ClearSearchIcon_MouseDown(myIconCanvas& me, int32_t, int32_t) {
    // Clearing puts the full list back and selects the information page in row 0.
    SearchBox->setText("");
    FillNamesListBox("");
    namesListbox->setListIndex(0);
    me.setVisible(false);
    SearchBox->setWidth(SearchBox->Width() + me.Width());
    return false;
}

// The slider changes only the breadth of a search. With too short a text, or the placeholder in
// the box, the full list is shown.
void Window1::broadFocusedSlider_ValueChanged(Slider&) {
    const std::string text = SearchBox->Text();
    if (!keyUpSearch(text).empty() && text != Strings::translate("SEARCH_DOT_DOT_DOT"))
        FillNamesListBox(text);
    else
        FillNamesListBox("");
}

// ---------------------------------------------------------------------------------------------------
// List painting and keys

std::shared_ptr<ListItem> Window1::itemOfRow(int32_t row) const {
    // Rows outside the list, -1 included, and stored indexes outside App::ListItems both give
    // null, so every caller must check.
    if (row < 0 || row >= namesListbox->ListCount())
        return nullptr;
    const auto index = int64_t(Val(namesListbox->Cell(row, 1)));
    const auto& items = App::get().ListItems;
    if (index < 0 || index >= int64_t(items.size()))
        return nullptr;
    return items[size_t(index)];
}

// With no row selected, ListIndex is -1 and this returns null.
std::shared_ptr<ListItem> Window1::selectedItem() const { return itemOfRow(namesListbox->ListIndex()); }

bool Window1::namesListbox_CellTextPaint(Listbox& me, Graphics& g, int32_t row, int32_t column, int32_t, int32_t) {
    // Bold is reset first, because the graphics carry over from the previous cell.
    g.Bold = false;
    if (auto item = itemOfRow(row); item && item->IsBold)
        g.Bold = true;
    // The text is drawn on a baseline 5 above the cell's bottom.
    g.DrawString(me.Cell(row, column), 0, g.Height() - 5, 0, true);
    return true;
}

// Without a search, row 0 gets its own tint and the groups tint alternate rows. Example: charts at
// row 1 and protocols at 40 tint even rows 2 to 38; protocols rows are tinted when odd, and so are
// points rows. With a search every even row gets one tint.
bool Window1::namesListbox_CellBackgroundPaint(Listbox&, Graphics& g, int32_t row, int32_t) {
    const App& app = App::get();
    g.ForeColor = Color(255, 255, 255);
    const bool even = row % 2 == 0;
    if (app.searchText.empty()) {
        if (row == 0)
            g.ForeColor = Color(255, 240, 240);
        else if (row >= 2 && even && app.chartsRowIndex <= row && row < app.protocolsRowIndex)
            g.ForeColor = Color(240, 240, 255);
        else if (row >= 2 && !even && app.protocolsRowIndex <= row && row < app.pointsRowIndex)
            g.ForeColor = Color(240, 255, 240);
        else if (row >= 2 && !even && row >= app.pointsRowIndex)
            g.ForeColor = Color(240, 240, 255);
    } else if (even) {
        g.ForeColor = Color(255, 255, 224);
    }
    g.FillRect(0, 0, g.Width(), g.Height());
    return false;
}

void Window1::namesListbox_Change(Listbox&) {
    // The buttons are updated first, so loadCurrListItem sees them in the state for the new row.
    updateEntryButtons();
    loadCurrListItem();
}

void Window1::updateEntryButtons() {
    // Notes and print are enabled only while a row is selected. A button already in that state is
    // skipped, so it is not redrawn. 1 is the picture for enabled, 4 for disabled.
    const bool selected = namesListbox->ListIndex() >= 0;
    for (myIconCanvas* button : {NotesIcon.get(), PrintButton.get()}) {
        if (button->Enabled() == selected)
            continue;
        button->setEnabled(selected);
        button->showIcon(selected ? 1 : 4);
    }
}

bool Window1::Event_KeyDown(const std::string& key) {
    // Only one-character keys are looked at. The key coded 31 moves the selection one row down and
    // 30 one row up, never past the first or last row.
    if (key.size() != 1)
        return false;
    const int index = namesListbox->ListIndex();
    if (key[0] == char(31) && index < namesListbox->ListCount() - 1)
        namesListbox->setListIndex(index + 1);
    else if (key[0] == char(30) && index > 0)
        namesListbox->setListIndex(index - 1);
    // Returns false for every key, whether or not the selection moved.
    return false;
}

// Returns false for every key.
bool Window1::webViewer_KeyDown(HTMLViewer&, const std::string&) { return false; }

// ---------------------------------------------------------------------------------------------------
// Selection and views

void Window1::loadCurrListItem() {
    // Headers and an empty selection alike end here when the row has no item.
    auto item = selectedItem();
    if (!item)
        return;
    // -1 means the entry's view was never chosen; firstView picks it from PictureIDs once, and
    // later visits keep the chosen view.
    if (item->CurrPicture == -1)
        item->CurrPicture = EntryList::firstView(item->PictureIDs);
    App::get().currImage = item->GetPicture(true);
    updateAntPostButtonCaption(item->CurrPicture);

    // Points always show flip and never the side button. Other entries show flip when one view has
    // both sides, and the side button when one side has both views.
    if (item->ItemType == "Points") {
        FlipButton->setVisible(true);
        AntPostIcon->setVisible(false);
    } else {
        FlipButton->setVisible((item->HasAntLeft() && item->HasAntRight()) ||
                               (item->HasPostLeft() && item->HasPostRight()));
        AntPostIcon->setVisible((item->HasAntLeft() && item->HasPostLeft()) ||
                                (item->HasAntRight() && item->HasPostRight()));
    }

    // Only entries of the three groups have notes and zones. Anything else hides both buttons and
    // the arrows.
    if (item->ItemType == "Charts" || item->ItemType == "Protocols" || item->ItemType == "Points") {
        NotesIcon->setVisible(true);
        freqZoneIcon->setVisible(true);
        // The arrows hidden on a header come back with the entry while the overlay is on.
        if (overlayFreqZones) {
            freqZoneNextIcon->setVisible(true);
            freqZonePrevIcon->setVisible(true);
        }
    } else {
        NotesIcon->setVisible(false);
        freqZoneIcon->setVisible(false);
        freqZoneNextIcon->setVisible(false);
        freqZonePrevIcon->setVisible(false);
    }

    // The canvas is redrawn last, because it reads the image and message set above.
    loadCurrListItemDescription();
    SetCurrMessage(*item);
    redrawCanvas();
}

// Views 0 and 1 show the posterior pictures on the button, and 2 and 3 the anterior ones; any
// other view keeps the button's pictures.
void Window1::updateAntPostButtonCaption(int32_t view) {
    const bool spanish = isSpanish();
    if (view == 0 || view == 1) {
        AntPostIcon->icon = spanish ? Pictures::posterior_icon_es() : Pictures::posterior_icon();
        AntPostIcon->overIcon = spanish ? Pictures::posterior_over_es() : Pictures::posterior_over();
    } else if (view == 2 || view == 3) {
        AntPostIcon->icon = spanish ? Pictures::anterior_icon_es() : Pictures::anterior_icon();
        AntPostIcon->overIcon = spanish ? Pictures::anterior_over_es() : Pictures::anterior_over();
    }
    AntPostIcon->showIcon(1);
}

void Window1::SetCurrMessage(ListItem& item) {
    // PictureIDs is read at indexes 0 to 3. A view from one pair gets a message only when the
    // other pair has a picture; any other case gives an empty message, which the canvas does not
    // draw.
    const auto& ids = item.PictureIDs;
    std::string message;
    if ((item.CurrPicture == 0 || item.CurrPicture == 1) && (ids[2] != 0 || ids[3] != 0))
        message = Strings::translate("SEE_ALSO_POSTERIOR_VIEW");
    else if ((item.CurrPicture == 2 || item.CurrPicture == 3) && (ids[0] != 0 || ids[1] != 0))
        message = Strings::translate("SEE_ALSO_ANTERIOR_VIEW");
    App::get().currMessage = message;
}

void Window1::loadCurrListItemDescription() {
    auto item = selectedItem();
    if (!item)
        return;
    // HandleResize runs before the page loads, so the pane has its width for the new page.
    const std::string page = item->GetText();
    HandleResize();
    webViewer->LoadPage(page, App::pageBaseURL());
}

// Refresh(false) asks for a repaint of the canvas; Canvas1_Paint then draws from App's state.
void Window1::redrawCanvas() { Canvas1->Refresh(false); }

// ---------------------------------------------------------------------------------------------------
// Layout

void Window1::HandleResize() {
    // Example: a window 1024 wide with the list at 20 and 258 wide gives 741 free. With text, the
    // canvas is 481 and the text 245, at left 769. Without, the canvas is 731, and the text's
    // width of -5 places the pane at 1019 with width 0.
    const int32_t w = Width();
    const int32_t freeWidth = w - namesListbox->Width() - namesListbox->Left() - 5;
    const int32_t canvasWidth = App::get().ShowText ? int32_t(freeWidth * 0.65) : freeWidth - 10;
    const int32_t textWidth = freeWidth - canvasWidth - 10 - 5;
    Canvas1->setWidth(canvasWidth);
    webViewer->setLeft((w - 10) - textWidth);
    // The pane is hidden while its width would be negative; the toolkit takes no negative width.
    webViewer->setWidth(std::max(0, w - webViewer->Left() - 10));

    // The flip button's right edge is placed 21 past the canvas's, then pushed left of the print
    // and show-text buttons with a gap of 3 when it would overlap them.
    FlipButton->setLeft(Canvas1->Left() + Canvas1->Width() + 21 - FlipButton->Width());
    if (PrintButton->Left() < FlipButton->Left() + FlipButton->Width())
        FlipButton->setLeft(PrintButton->Left() - FlipButton->Width() - 3);
    if (ShowTextButton->Left() < FlipButton->Left() + FlipButton->Width())
        FlipButton->setLeft(ShowTextButton->Left() - FlipButton->Width() - 3);
    // Right to left from flip: notes, then the side button, then zones, each touching the next;
    // the arrows go 2 to either side of the zones button's centre.
    AntPostIcon->setLeft(FlipButton->Left() - NotesIcon->Width() - AntPostIcon->Width());
    NotesIcon->setLeft(FlipButton->Left() - NotesIcon->Width());
    freqZoneIcon->setLeft(FlipButton->Left() - NotesIcon->Width() - AntPostIcon->Width() - freqZoneIcon->Width());
    freqZoneNextIcon->setLeft(int32_t(freqZoneIcon->Left() + freqZoneIcon->Width() / 2.0 + 2));
    freqZonePrevIcon->setLeft(
        int32_t(freqZoneIcon->Left() + freqZoneIcon->Width() / 2.0 - freqZonePrevIcon->Width() - 2));
}

// Both events relay out, so the panes follow the window while it is being dragged too.
void Window1::Event_Resized() { HandleResize(); }
void Window1::Event_Resizing() { HandleResize(); }

// The background spans the window's height; an offset of -top lines it up for a control whose top
// is top.
int32_t Window1::getBGHeight() { return Height(); }
int32_t Window1::getBGTopOffset(int32_t top) { return 0 - top; }

// ---------------------------------------------------------------------------------------------------
// Drawing

void Window1::Event_Paint(Graphics& g) {
    // The fade picture is stretched over the whole window; without it the window draws nothing.
    if (auto bkg = Pictures::BkgFade())
        g.DrawPicture(*bkg, 0, 0, g.Width(), g.Height(), 0, 0, bkg->Width(), bkg->Height());
}

// On screen the canvas always draws with a border, through the buffer.
void Window1::Canvas1_Paint(Canvas&, Graphics& g) { drawCurrPictureToGraphics(g, true, true); }

void Window1::drawCurrPictureToGraphics(Graphics& g, bool border, bool buffered) {
    drawCurrPictureToGraphicsWithPrintOption(g, border, buffered, false);
}

void Window1::drawCurrPictureToGraphicsWithPrintOption(Graphics& target, bool border, bool buffered, bool print) {
    // The buffer is reused while its size matches, and is at least 1 by 1, so the picture can
    // always be made.
    std::shared_ptr<Picture> buffer;
    Graphics* g = &target;
    if (buffered) {
        const int bw = std::max(1, target.Width());
        const int bh = std::max(1, target.Height());
        if (!m_paintBuffer || m_paintBuffer->Width() != bw || m_paintBuffer->Height() != bh)
            m_paintBuffer = Picture::New(bw, bh, 32);
        buffer = m_paintBuffer;
        g = &buffer->graphics();
    }
    // The page is cleared to white; the picture's area leaves 8% of the height above and 2.5%
    // below.
    const double W = g->Width();
    const double H = g->Height();
    g->ForeColor = Color(255, 255, 255);
    g->FillRect(0, 0, int(W), int(H));
    g->ForeColor = Color(0, 0, 0);
    const double top = 0.08 * H;
    const double bottom = 0.025 * H;

    // Headers get no drawn title, but the shrinking loop below still measures their name.
    const int32_t row = namesListbox->ListIndex();
    const std::string title = row >= 0 ? Trim(namesListbox->Cell(row, 0)) : std::string();
    const auto titled = itemOfRow(row);
    const bool groupHeader = titled && titled->ItemType == "Header";
    // A new title is recorded and drawn at once: every caller expects the selected entry on screen.
    prevTitle = title;

    const App& app = App::get();
    // a is the height available, r the picture's width over height, and q the area's. Example: W
    // 500 and H 600 give a 537; an 800 by 600 picture has r 1.33 over q 0.93, so it is 500 wide
    // and 375 high, at x 0 and y 128.5.
    if (const auto picture = app.currImage; picture && picture->Width() > 0 && picture->Height() > 0) {
        // Printing keeps an extra twentieth of the height below and of the width at the sides for
        // the footer.
        const double a = print ? H - H / 20 - top - bottom : H - top - bottom;
        const double r = double(picture->Width()) / picture->Height();
        const double q = W / a;
        double w, h;
        if (r <= q) {
            h = a;
            w = a * r;
        } else {
            w = print ? W - W / 20 : W;
            h = w / r;
        }
        const double x = W / 2 - w / 2;
        const double y = a / 2 - h / 2 + top;
        // The cached scaled copy is used only for on-screen buffered drawing; printing scales the
        // original each time.
        if (buffered && !print && int(w) > 0 && int(h) > 0)
            g->DrawPicture(scaledCurrPicture(picture, int(w), int(h)), int(x), int(y));
        else
            g->DrawPicture(*picture, int(x), int(y), int(w), int(h), 0, 0, picture->Width(), picture->Height());

        if (row != -1) {
            g->TextFont = "Helvetica";
            g->TextSize = 35;
            g->Bold = false;
            // The title starts at size 35 and loses one point at a time while wider than the
            // picture less 20, and while over 100 wide.
            double s = g->StringWidth(title);
            // The size floor only keeps a long title on a tiny surface from shrinking forever.
            while (s > w - 20 && s > 100 && g->TextSize > 1) {
                g->TextSize -= 1;
                s = g->StringWidth(title);
            }
            if (!groupHeader) {
                g->ForeColor = Color(0, 0, 0);
                g->DrawString(title, W / 2 - s / 2, top - 5);
            }
        }

        g->ForeColor = Color::fromHex(0x4B4B4B);
        g->TextFont = "Helvetica";
        g->TextSize = 9;
        g->Bold = false;
        const std::string line1 = Strings::translate("COPYRIGHT_CONCHIVA_ALL_RIGHTS_RESERVED");
        const std::string line2 = Strings::translate("ANY_REPRODUCTION_OR_DUPLICATION_IS_A_VIOLATION_OF_LAW");
        // The first footer line sits 6% of the height above the bottom, moved down by the ascent
        // and truncated to a whole value; the second sits one line height below it.
        const double f1 = std::trunc(H - 0.06 * H + g->TextAscent());
        const double f2 = f1 + g->StringHeight(line1, W);
        double s1 = g->StringWidth(line1);
        // Only the first line is shrunk to fit; the second is measured and drawn at the size the
        // first ended at.
        while (s1 > w - 20 && g->TextSize > 1) {
            g->TextSize -= 1;
            s1 = g->StringWidth(line1);
        }
        const double s2 = g->StringWidth(line2);
        // Printed pages move both lines up by a twentieth of the height and never show the current
        // message.
        if (print) {
            g->DrawString(line1, W / 2 - s1 / 2, f1 - H / 20);
            g->DrawString(line2, W / 2 - s2 / 2, f2 - H / 20);
        } else {
            g->DrawString(line1, W / 2 - s1 / 2, f1);
            g->DrawString(line2, W / 2 - s2 / 2, f2);
            // The message is drawn 5 points larger and bold, one line above the first footer line,
            // and the size is put back afterwards.
            if (!Trim(app.currMessage).empty()) {
                g->ForeColor = Color::fromHex(0x2222BB);
                g->TextSize += 5;
                g->Bold = true;
                const double m = g->StringWidth(app.currMessage);
                const double k = g->StringHeight(app.currMessage, W);
                g->DrawString(app.currMessage, W / 2 - m / 2, f1 - k);
                g->Bold = false;
                g->TextSize -= 5;
            }
        }
        g->ForeColor = Color(0, 0, 0);
    }

    if (border) {
        g->ForeColor = Color(0, 0, 0);
        g->DrawRect(0, 0, int(W), int(H));
    }
    // The finished buffer is copied in one piece, so the canvas never shows a half-drawn page.
    if (buffered)
        target.DrawPicture(*buffer, 0, 0);
}

const Picture& Window1::scaledCurrPicture(const std::shared_ptr<Picture>& picture, int width, int height) {
    // Rebuilt when the picture object or the size changes. The source is compared by pointer, so
    // another object with the same pixels is scaled again.
    ScaledPicture& c = m_scaledPicture;
    if (c.source != picture || !c.scaled || c.scaled->Width() != width || c.scaled->Height() != height) {
        c.scaled = Picture::New(width, height, 32);
        c.scaled->graphics().DrawPicture(*picture, 0, 0, width, height, 0, 0, picture->Width(), picture->Height());
        c.source = picture;
    }
    return *c.scaled;
}

// ---------------------------------------------------------------------------------------------------
// Icon buttons: actions

bool Window1::FlipButton_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // Flipping acts on what is shown: with no entry on screen it does nothing.
    auto selected = selectedItem();
    if (!selected)
        return false;
    // Every entry's view is flipped, not only the selected one's, so entries keep the same side as
    // the user moves through the list. Each flips only to a side it has; views outside 0 to 3
    // stay.
    for (auto& item : App::get().ListItems) {
        switch (item->CurrPicture) {
        case 0:
            if (item->HasAntRight())
                item->CurrPicture = 1;
            break;
        case 1:
            if (item->HasAntLeft())
                item->CurrPicture = 0;
            break;
        case 2:
            if (item->HasPostRight())
                item->CurrPicture = 3;
            break;
        case 3:
            if (item->HasPostLeft())
                item->CurrPicture = 2;
            break;
        default:
            break;
        }
        YieldPoint();
    }
    // The image is taken again after the loop, from the selected entry's new view.
    App::get().currImage = selected->GetPicture(true);
    redrawCanvas();
    return false;
}

bool Window1::AntPostIcon_MouseDown(myIconCanvas&, int32_t, int32_t) {
    auto item = selectedItem();
    if (!item)
        return false;
    // The other side of the same ear, else the other side of the other ear; never a view the entry
    // lacks.
    static const int32_t kOtherSide[4][2] = {{2, 3}, {3, 2}, {0, 1}, {1, 0}};
    // Example: view 1 tries view 3, then 2; the first with a nonzero picture ID is taken, and with
    // neither the view stays.
    if (item->CurrPicture >= 0 && item->CurrPicture <= 3) {
        for (int32_t view : kOtherSide[item->CurrPicture]) {
            if (item->PictureIDs[size_t(view)] != 0) {
                item->CurrPicture = view;
                break;
            }
        }
    }
    // The caption, image, message and text page all follow the view chosen.
    updateAntPostButtonCaption(item->CurrPicture);
    App::get().currImage = item->GetPicture(true);
    SetCurrMessage(*item);
    redrawCanvas();
    loadCurrListItemDescription();
    return false;
}

bool Window1::ShowTextButton_MouseDown(myIconCanvas&, int32_t, int32_t) {
    App& app = App::get();
    // The pane's visibility and App::ShowText always change together; HandleResize then gives the
    // canvas the room the pane takes or leaves.
    if (app.ShowText) {
        webViewer->setVisible(false);
        app.ShowText = false;
    } else {
        webViewer->setVisible(true);
        app.ShowText = true;
    }
    UpdateShowTextButton();
    HandleResize();
    return false;
}

bool Window1::freqZoneIcon_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // Turning the overlay off clears the arrows' pictures and disables them; turning it on shows
    // them with their pictures, enabled.
    overlayFreqZones = !overlayFreqZones;
    for (auto* arrow : {freqZoneNextIcon.get(), freqZonePrevIcon.get()}) {
        if (!overlayFreqZones) {
            arrow->icon = nullptr;
            arrow->overIcon = nullptr;
            arrow->showIcon(1);
            arrow->setEnabled(false);
        } else {
            arrow->setVisible(true);
            const bool next = arrow == freqZoneNextIcon.get();
            arrow->icon = next ? Pictures::FrequencyModeSelectorNext() : Pictures::FrequencyModeSelectorPrev();
            arrow->overIcon =
                next ? Pictures::FrequencyModeSelectorNext_over() : Pictures::FrequencyModeSelectorPrev_over();
            arrow->showIcon(1);
            arrow->setEnabled(true);
        }
    }
    freqZoneNextIcon->setLeft(int32_t(freqZoneIcon->Left() + freqZoneIcon->Width() / 2.0 + 2));
    freqZonePrevIcon->setLeft(
        int32_t(freqZoneIcon->Left() + freqZoneIcon->Width() / 2.0 - freqZonePrevIcon->Width() - 2));
    UpdateFrequencyZonesIcon();
    // Reloading the entry hides the arrows again when the selected row has no zones.
    loadCurrListItem();
    return false;
}

bool Window1::freqZoneNextIcon_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // Cycles 0, 1, 2 and back to 0; any other value goes to 0. Only the text page is reloaded, not
    // the canvas.
    switch (currOverlayType) {
    case 0:
        currOverlayType = 1;
        break;
    case 1:
        currOverlayType = 2;
        break;
    default:
        currOverlayType = 0;
        break;
    }
    loadCurrListItemDescription();
    return false;
}

bool Window1::freqZonePrevIcon_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // The same cycle backwards: 0 to 2, 2 to 1, 1 to 0, any other value to 0.
    switch (currOverlayType) {
    case 0:
        currOverlayType = 2;
        break;
    case 1:
        currOverlayType = 0;
        break;
    case 2:
        currOverlayType = 1;
        break;
    default:
        currOverlayType = 0;
        break;
    }
    loadCurrListItemDescription();
    return false;
}

bool Window1::NotesIcon_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // The editor is loaded with the selected entry's ID and type, and shown modal within this
    // window.
    auto item = selectedItem();
    if (!item)
        return false;
    NotesEditWindow& editor = NotesEditWindow::instance();
    editor.loadNoteFromItemIDAndType(item->ID, item->ItemType);
    editor.ShowModalWithin(this);
    return false;
}

bool Window1::PulsendaButton_MouseDown(myIconCanvas&, int32_t, int32_t) {
    // Opens a page on the host Settings names, asking for the product by its parameter.
    ShowURL("https://" + Settings::WebHost() + "/desktop-redirects/conchiva-desktop.php?product=Pulsenda");
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Icon buttons: pictures

void Window1::iconOpen(myIconCanvas& me) {
    // Every icon button's Open ends here: the window's background colour and fade picture, this
    // window as parent, picture 1 shown and the icon unlocked.
    me.bgColor = bgColor;
    me.bgImage = Pictures::BkgFade();
    me.parentWindowInterface = this;
    me.showIcon(1);
    me.lockIcon = false;
}

// Each Open sets the button's own pictures before iconOpen shows picture 1 of them.
void Window1::PrintButton_Open(myIconCanvas& me) {
    me.icon = Pictures::print_icon();
    me.overIcon = Pictures::print_over();
    me.disabledIcon = Pictures::print_icon_grey();
    iconOpen(me);
}

void Window1::ClearSearchIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::clear_search_light();
    me.overIcon = Pictures::clear_search_dark();
    me.disabledIcon = Pictures::clear_search_light();
    iconOpen(me);
}

void Window1::FlipButton_Open(myIconCanvas& me) {
    me.icon = Pictures::flip_image_icon();
    me.overIcon = Pictures::flip_image_over();
    me.disabledIcon = Pictures::flip_image_icon();
    iconOpen(me);
}

void Window1::AntPostIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::anterior_icon();
    me.overIcon = Pictures::anterior_over();
    me.disabledIcon = Pictures::anterior_icon();
    iconOpen(me);
}

// No disabled picture is set for this button or for the Pulsenda, zones and arrow buttons.
void Window1::ShowTextButton_Open(myIconCanvas& me) {
    me.icon = Pictures::hide_text_icon();
    me.overIcon = Pictures::hide_text_over();
    iconOpen(me);
}

void Window1::PulsendaButton_Open(myIconCanvas& me) {
    me.icon = Pictures::pulsenda_icon();
    me.overIcon = Pictures::pulsenda_over();
    iconOpen(me);
}

void Window1::NotesIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::notes_icon();
    me.overIcon = Pictures::notes_icon_over();
    me.disabledIcon = Pictures::notes_icon_grey();
    iconOpen(me);
}

void Window1::freqZoneIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::zones_show();
    me.overIcon = Pictures::zones_show_over();
    iconOpen(me);
}

void Window1::freqZoneNextIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::FrequencyModeSelectorNext();
    me.overIcon = Pictures::FrequencyModeSelectorNext_over();
    iconOpen(me);
}

void Window1::freqZonePrevIcon_Open(myIconCanvas& me) {
    me.icon = Pictures::FrequencyModeSelectorPrev();
    me.overIcon = Pictures::FrequencyModeSelectorPrev_over();
    iconOpen(me);
}

// While the overlay is on the button shows its "hide" pictures, otherwise its "show" ones, in the
// current language.
void Window1::UpdateFrequencyZonesIcon() {
    const bool es = isSpanish();
    if (overlayFreqZones) {
        freqZoneIcon->icon = es ? Pictures::zones_hide_es() : Pictures::zones_hide();
        freqZoneIcon->overIcon = es ? Pictures::zones_hide_over_es() : Pictures::zones_hide_over();
    } else {
        freqZoneIcon->icon = es ? Pictures::zones_show_es() : Pictures::zones_show();
        freqZoneIcon->overIcon = es ? Pictures::zones_show_over_es() : Pictures::zones_show_over();
    }
    freqZoneIcon->showIcon(1);
}

// The picture shown follows the enabled state set by updateEntryButtons: 1 enabled, 4 disabled.
void Window1::UpdateNotesButtonIcon() {
    const bool es = isSpanish();
    NotesIcon->icon = es ? Pictures::notes_icon_es() : Pictures::notes_icon();
    NotesIcon->overIcon = es ? Pictures::notes_icon_over_es() : Pictures::notes_icon_over();
    NotesIcon->disabledIcon = es ? Pictures::notes_icon_grey_es() : Pictures::notes_icon_grey();
    NotesIcon->showIcon(NotesIcon->Enabled() ? 1 : 4);
}

void Window1::UpdateFlipButton() {
    const bool es = isSpanish();
    FlipButton->icon = es ? Pictures::flip_image_icon_es() : Pictures::flip_image_icon();
    FlipButton->overIcon = es ? Pictures::flip_image_over_es() : Pictures::flip_image_over();
    // The flip button's disabled picture is the same as its normal one.
    FlipButton->disabledIcon = FlipButton->icon;
    FlipButton->showIcon(1);
}

// Like the notes button, the picture shown follows the enabled state.
void Window1::UpdatePrintButton() {
    const bool es = isSpanish();
    PrintButton->icon = es ? Pictures::print_icon_es() : Pictures::print_icon();
    PrintButton->overIcon = es ? Pictures::print_over_es() : Pictures::print_over();
    PrintButton->disabledIcon = es ? Pictures::print_icon_grey_es() : Pictures::print_icon_grey();
    PrintButton->showIcon(PrintButton->Enabled() ? 1 : 4);
}

void Window1::UpdateShowTextButton() {
    const bool es = isSpanish();
    // The pictures follow App::ShowText, which ShowTextButton_MouseDown toggles, and the current
    // language.
    if (App::get().ShowText) {
        ShowTextButton->icon = es ? Pictures::show_text_icon_es() : Pictures::show_text_icon();
        ShowTextButton->overIcon = es ? Pictures::show_text_over_es() : Pictures::show_text_over();
    } else {
        ShowTextButton->icon = es ? Pictures::hide_text_icon_es() : Pictures::hide_text_icon();
        ShowTextButton->overIcon = es ? Pictures::hide_text_over_es() : Pictures::hide_text_over();
    }
    ShowTextButton->showIcon(1);
}
