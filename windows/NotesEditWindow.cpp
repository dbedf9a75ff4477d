#include "windows/NotesEditWindow.h"

#include "core/App.h"
#include "core/NotesStore.h"
#include "core/Pictures.h"
#include "core/Strings.h"
#include "core/myIconCanvas.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Fault.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"
#include "platform/TextArea.h"
#include "windows/MainWindowLink.h"

namespace {
const char* const kNoteNotRead = Strings::key("SORRY__YOUR_NOTE_COULD_NOT_BE_READ__IT_CANNOT_BE_CHANGED_NOW");
const char* const kNoteNotSaved = Strings::key("SORRY__YOUR_NOTE_WAS_NOT_SAVED__YOUR_TEXT_IS_STILL_IN_THE_EDITOR");
const char* const kDiscardChanges = Strings::key("DISCARD_THE_CHANGES_TO_THIS_NOTE");
const char* const kNoteChangedElsewhere =
    Strings::key("SORRY__THIS_NOTE_WAS_CHANGED_ELSEWHERE__YOUR_TEXT_IS_STILL_IN_THE_EDITOR");
} // namespace


NotesEditWindow& NotesEditWindow::instance() { return Window::single<NotesEditWindow>(); }

void NotesEditWindow::Layout() {
    setWidth(600);
    setHeight(351);
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(PlainBox);
    setTitle("Untitled");
    HasBackColor = false;
    Resizeable = true;
    setVisible(true);
}

void NotesEditWindow::CreateControls() { _CreateControls0(); }

void NotesEditWindow::_CreateControls0() {
    NotesTextArea = add<TextArea>("NotesTextArea", 20, 45, 560, 238);
    NotesTextArea->LockLeft = NotesTextArea->LockTop = NotesTextArea->LockRight = NotesTextArea->LockBottom = true;
    NotesTextArea->setTextFont("Arial");
    NotesTextArea->setTextSize(14);
    NotesTextArea->setTextColor(Color::fromHex(0x000000));
    NotesTextArea->setBackColor(Color::fromHex(0xFFFFFF));
    NotesTextArea->setScrollBarVertical(true);
    NotesTextArea->setMultiline(true);
    NotesTextArea->setReadOnly(false);
    NotesTextArea->setAcceptTabs(false);
    NotesTextArea->setText("");

    auto makeIcon = [this](const char* name, int left, std::shared_ptr<Picture> backdrop) {
        auto icon = add<myIconCanvas>(name, left, 288, 95, 55);
        icon->LockLeft = icon->LockTop = false;
        icon->LockRight = icon->LockBottom = true;
        icon->Backdrop = std::move(backdrop);
        icon->bgColor = Color::fromHex(0x000000);
        // Tab leaves the text for the buttons, so the editor can be used without a mouse.
        icon->setAcceptFocus(true);
        return icon;
    };
    SaveIcon = makeIcon("SaveIcon", 485, Pictures::save_icon());
    myIconCanvas* save = SaveIcon.get();
    SaveIcon->Open = [this, save] { SaveIcon_Open(*save); };
    SaveIcon->MouseDown = [this, save](int x, int y) { return SaveIcon_MouseDown(*save, x, y); };

    CancelIcon = makeIcon("CancelIcon", 378, Pictures::cancel_icon());
    myIconCanvas* cancel = CancelIcon.get();
    CancelIcon->Open = [this, cancel] { CancelIcon_Open(*cancel); };
    CancelIcon->MouseDown = [this, cancel](int x, int y) { return CancelIcon_MouseDown(*cancel, x, y); };

    StaticText1 = add<Label>("StaticText1", 20, 13, 560, 20);
    StaticText1->LockLeft = StaticText1->LockTop = StaticText1->LockRight = true;
    StaticText1->setText(Strings::ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE());
    StaticText1->setTextAlign(Label::Align::Center);
    StaticText1->setTextFont("Arial");
    StaticText1->setTextSize(16);
    StaticText1->setTextColor(Color::fromHex(0x000000));
    StaticText1->setMultiline(false);
}

namespace {
void setUpIcon(myIconCanvas& me, NotesEditWindow& host, std::shared_ptr<Picture> icon, std::shared_ptr<Picture> over) {
    me.icon = std::move(icon);
    me.overIcon = std::move(over);
    const MainWindowLink& link = MainWindowLink::get();
    me.bgColor = Fault::registered(link.bgColor, "MainWindowLink::bgColor") ? link.bgColor() : Color::fromHex(0x000000);
    me.bgImage = Pictures::BkgFade();
    me.parentWindowInterface = &host;
    me.showIcon(1);
    me.lockIcon = false;
}
} // namespace

void NotesEditWindow::SaveIcon_Open(myIconCanvas& me) {
    setUpIcon(me, *this, Pictures::save_icon(), Pictures::save_over());
}

void NotesEditWindow::CancelIcon_Open(myIconCanvas& me) {
    setUpIcon(me, *this, Pictures::cancel_icon(), Pictures::cancel_over());
}

// A save that does not reach the database keeps the editor open with the text, so nothing typed is
// lost; the user is told and can try again or cancel. A note that could not be read is never
// replaced: the stored one may hold text the user has not seen. Neither is one that changed since it
// was read; once the user has been told, a second Save replaces the note as it is now.
bool NotesEditWindow::SaveIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y) {
    (void)me;
    (void)x;
    (void)y;
    const auto outcome = m_noteRead ? SaveNoteForItemIDAndType(currItemID, currType) : NotesStore::WriteOutcome::Failed;
    if (outcome != NotesStore::WriteOutcome::Saved) {
        Desktop::MsgBox(Strings::translate(outcome == NotesStore::WriteOutcome::ChangedElsewhere ? kNoteChangedElsewhere
                                                                                                 : kNoteNotSaved));
        return false;
    }
    NotesTextArea->setText("");
    currItemID = -1;
    currType = "";
    Hide();
    if (const MainWindowLink& link = MainWindowLink::get();
        Fault::registered(link.loadCurrListItem, "MainWindowLink::loadCurrListItem"))
        link.loadCurrListItem();
    return false;
}

bool NotesEditWindow::CancelIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y) {
    (void)me;
    (void)x;
    (void)y;
    cancelEdit();
    return false;
}

// Compared with the note as the text area gave it back, not with the stored bytes: a note stored
// with CR line ends or in an older encoding reads back changed although nobody typed.
bool NotesEditWindow::mayDiscard() {
    return NotesTextArea->Text() == m_shownText ||
           Desktop::AskYesNo(Strings::translate(kDiscardChanges), Strings::translate("DISCARD"),
                             Strings::translate("KEEP_EDITING"));
}

void NotesEditWindow::cancelEdit() {
    if (mayDiscard())
        discardEdit();
}

// A hidden editor holds nothing: its text was stored or thrown away when it was hidden.
bool NotesEditWindow::Event_CancelQuit() { return Visible() && !mayDiscard(); }

void NotesEditWindow::discardEdit() {
    NotesTextArea->setText("");
    Hide();
}

bool NotesEditWindow::Event_KeyDown(const std::string& key) {
    if (key != std::string(1, char(27)))
        return false;
    cancelEdit();
    return true;
}

bool NotesEditWindow::Event_CancelClose() {
    cancelEdit();
    return true;
}

void NotesEditWindow::Event_Close() { NotesTextArea->setText(""); }

void NotesEditWindow::Event_Paint(Graphics& g) {
    auto background = Pictures::BkgFade();
    if (!background)
        return;
    g.DrawPicture(*background, 0, 0, g.Width(), g.Height(), 0, 0, background->Width(), background->Height());
}

void NotesEditWindow::Event_Activate() { TranslateUI(); }

// Set while the window is not yet active: the focus goes there when it activates, even after the
// last showing was closed from one of the buttons.
void NotesEditWindow::Event_Shown() {
    NotesTextArea->SetFocus();
    NotesTextArea->setSelStart(Len(NotesTextArea->Text()));
}

void NotesEditWindow::loadNoteFromItemIDAndType(int32_t id, const std::string& type) {
    currItemID = id;
    currType = type;
    std::optional<std::string> note;
    if (auto db = App::get().notesDB)
        note = NotesStore::read(*db, id, type);
    else
        Runtime::reportFailure("a note could not be read: no notes database is open");
    m_noteRead = note.has_value();
    m_noteAsRead = note.value_or(std::string());
    NotesTextArea->setText(ReadableText(m_noteAsRead));
    // As the text area gives it back, so that a save can tell whether the user changed anything.
    m_shownText = NotesTextArea->Text();
    if (!m_noteRead)
        Desktop::MsgBox(Strings::translate(kNoteNotRead));
}

// The note is stored as typed; the description page escapes it when it shows it. A text the user did
// not change is not stored again: a stored note that is no UTF-8 text (an older version's encoding,
// a blob) stays as it was instead of becoming what the editor showed of it.
NotesStore::WriteOutcome NotesEditWindow::SaveNoteForItemIDAndType(int32_t id, const std::string& type) {
    if (NotesTextArea->Text() == m_shownText)
        return NotesStore::WriteOutcome::Saved;
    auto db = App::get().notesDB;
    if (!db) {
        Runtime::reportFailure("a note could not be saved: no notes database is open");
        return NotesStore::WriteOutcome::Failed;
    }
    return NotesStore::writeIfUnchanged(*db, id, type, NotesTextArea->Text(), m_noteAsRead);
}

int32_t NotesEditWindow::getBGHeight() { return Height(); }

int32_t NotesEditWindow::getBGTopOffset(int32_t top) { return 0 - top; }

void NotesEditWindow::TranslateUI() {
    setTitle(Strings::translate("UNTITLED"));
    StaticText1->setText(Strings::translate("ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE"));
    if (App::get().currLang == Strings::kSpanish) {
        CancelIcon->icon = Pictures::cancel_icon_es();
        CancelIcon->overIcon = Pictures::cancel_over_es();
        SaveIcon->icon = Pictures::save_icon_es();
        SaveIcon->overIcon = Pictures::save_over_es();
    } else {
        CancelIcon->icon = Pictures::cancel_icon();
        CancelIcon->overIcon = Pictures::cancel_over();
        SaveIcon->icon = Pictures::save_icon();
        SaveIcon->overIcon = Pictures::save_over();
    }
    CancelIcon->showIcon(1);
    SaveIcon->showIcon(1);
}
