#include "windows/NotesEditWindow.h"

#include "core/App.h"
#include "core/Pictures.h"
#include "core/Strings.h"
#include "core/myIconCanvas.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Fault.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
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
std::string databasePath(const SQLDatabase& db) {
    return db.DatabaseFile ? db.DatabaseFile->AbsolutePath() : std::string("(no file)");
}
} // namespace

namespace Notes {

std::optional<std::string> read(SQLDatabase& db, int32_t itemId, const std::string& itemType) {
    auto rs = db.Select("select value from notes where item_id = ?1 and item_type = ?2",
                        {SQLValue(int64_t(itemId)), SQLValue(itemType)});
    if (!rs) {
        Runtime::reportFailure("a note could not be read from " + databasePath(db) + ": " + db.ErrorMessage());
        return std::nullopt;
    }
    // Of several rows for one entry the first one counts.
    if (rs->IsEOF())
        return std::string();
    auto field = rs->Field("value");
    return field ? field->StringValue() : std::string();
}

namespace {
// The write lock is taken first, so that the stored note cannot change between the comparison and
// the write, and a lock held elsewhere is waited for before anything is read, never half-way
// through with a read lock of our own that the other side waits for.
WriteOutcome writeNote(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                       const std::optional<std::string>& asRead) {
    if (!db.Execute("BEGIN IMMEDIATE TRANSACTION", {})) {
        Runtime::reportFailure("a note could not be saved to " + databasePath(db) + ": " + db.ErrorMessage());
        return WriteOutcome::Failed;
    }
    const std::vector<SQLValue> entry = {SQLValue(int64_t(itemId)), SQLValue(itemType)};
    WriteOutcome outcome = WriteOutcome::Failed;
    if (asRead) {
        const auto stored = read(db, itemId, itemType);
        if (stored && *stored != *asRead) {
            outcome = WriteOutcome::ChangedElsewhere;
            Runtime::reportFailure("a note was not saved to " + databasePath(db) +
                                   ": it was changed elsewhere since the editor read it");
        }
        if (!stored || *stored != *asRead) {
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
    Runtime::reportFailure("a note could not be saved to " + databasePath(db) + ": " + db.ErrorMessage());
    db.Execute("ROLLBACK", {});
    return WriteOutcome::Failed;
}
} // namespace

bool write(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value) {
    return writeNote(db, itemId, itemType, value, std::nullopt) == WriteOutcome::Saved;
}

WriteOutcome writeIfUnchanged(SQLDatabase& db, int32_t itemId, const std::string& itemType, const std::string& value,
                              const std::string& asRead) {
    return writeNote(db, itemId, itemType, value, asRead);
}

} // namespace Notes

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
    if (!m_noteRead || !SaveNoteForItemIDAndType(currItemID, currType)) {
        if (m_noteRead && m_changedElsewhere) {
            if (auto db = App::get().notesDB)
                if (auto stored = Notes::read(*db, currItemID, currType))
                    m_noteAsRead = *stored;
            Desktop::MsgBox(Strings::translate(kNoteChangedElsewhere));
        } else {
            Desktop::MsgBox(Strings::translate(kNoteNotSaved));
        }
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
bool NotesEditWindow::cancelEdit() {
    if (NotesTextArea->Text() != m_shownText &&
        !Desktop::AskYesNo(Strings::translate(kDiscardChanges), Strings::translate("DISCARD"),
                           Strings::translate("KEEP_EDITING")))
        return false;
    discardEdit();
    return true;
}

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
        note = Notes::read(*db, id, type);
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
bool NotesEditWindow::SaveNoteForItemIDAndType(int32_t id, const std::string& type) {
    m_changedElsewhere = false;
    if (NotesTextArea->Text() == m_shownText)
        return true;
    auto db = App::get().notesDB;
    if (!db) {
        Runtime::reportFailure("a note could not be saved: no notes database is open");
        return false;
    }
    const auto outcome = Notes::writeIfUnchanged(*db, id, type, NotesTextArea->Text(), m_noteAsRead);
    m_changedElsewhere = outcome == Notes::WriteOutcome::ChangedElsewhere;
    return outcome == Notes::WriteOutcome::Saved;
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
