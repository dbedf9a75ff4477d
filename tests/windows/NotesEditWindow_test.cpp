#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "common/TestSupport.h"
#include "core/App.h"
#include "core/NotesStore.h"
#include "core/Pictures.h"
#include "core/myIconCanvas.h"
#include "platform/Desktop.h"
#include "platform/Fault.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/TextArea.h"
#include "windows/MainWindowLink.h"
#include "mainwindow/MainWindowMenuBar.h"
#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "windows/DefaultMenuBar.h"
#include "windows/LicenseAgreement.h"
#include "windows/NotesEditWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QWidget>

using namespace windows_test;

namespace {
struct Row {
    int64_t itemId;
    std::string itemType;
    std::string value;
    bool operator==(const Row&) const = default;
};

// A notes database as the main window's set-up makes it, an editor of its own, and the seams the
// editor talks to: the message box, the discard question and the main window's reload.
class NotesEditorTest : public ::testing::Test, protected NotesEditorSeams {
protected:
    void SetUp() override {
        loadSmallLangTables();
        ASSERT_TRUE(db);
        MainWindowLink::get().loadCurrListItem = [this] { ++reloads; };
        editor = &Window::create(slot);
    }

    std::vector<Row> rows() {
        std::vector<Row> out;
        auto rs = db->Select("SELECT item_id, item_type, value FROM notes ORDER BY id", {});
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            out.push_back({rs->Field("item_id")->IntegerValue(), rs->Field("item_type")->StringValue(),
                           rs->Field("value")->StringValue()});
        return out;
    }
    void open(int32_t id, const std::string& type) {
        editor->loadNoteFromItemIDAndType(id, type);
        editor->Show();
    }
    void type(const std::string& text) { editor->NotesTextArea->setText(text); }
    // A second connection to the notes file, as another program would hold it.
    bool connectOther(SQLDatabase& other) {
        other.DatabaseFile = db->DatabaseFile;
        other.EncryptionKey = db->EncryptionKey;
        return other.Connect();
    }
    bool pressSave() { return editor->SaveIcon->Event_MouseDown(10, 10); }
    bool pressCancel() { return editor->CancelIcon->Event_MouseDown(10, 10); }

    MainWindowColourScope link; // the main window as the editor reaches it, restored afterwards
    std::unique_ptr<NotesEditWindow> slot;
    NotesEditWindow* editor = nullptr;
    int reloads = 0;
};
} // namespace

TEST_F(NotesEditorTest, LoadsTheNoteOfTheEntryAndNothingElse) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (12, 'Points', 'Shen Men first'), "
                            "(12, 'Charts', 'a chart note'), (13, 'Points', '')",
                            {}));
    struct Case {
        int32_t id;
        const char* type;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {12, "Points", "Shen Men first"},
        {12, "Charts", "a chart note"},
        {12, "Protocols", ""},
        {13, "Points", ""},
        {99, "Points", ""},
    };
    for (const auto& c : cases) {
        type("left over from before");
        editor->loadNoteFromItemIDAndType(c.id, c.type);
        EXPECT_EQ(editor->NotesTextArea->Text(), c.expected) << c.id << " " << c.type;
        EXPECT_EQ(editor->currItemID, c.id);
        EXPECT_EQ(editor->currType, c.type);
    }
}

TEST_F(NotesEditorTest, SaveInsertsOneRowThenUpdatesIt) {
    open(12, "Points");
    EXPECT_EQ(editor->NotesTextArea->Text(), "");
    type("first text");
    EXPECT_FALSE(pressSave());
    EXPECT_EQ(rows(), (std::vector<Row>{{12, "Points", "first text"}}));
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(editor->NotesTextArea->Text(), "");
    EXPECT_EQ(editor->currItemID, -1);
    EXPECT_EQ(editor->currType, "");
    EXPECT_EQ(reloads, 1);

    open(12, "Points");
    EXPECT_EQ(editor->NotesTextArea->Text(), "first text");
    type("second text");
    pressSave();
    EXPECT_EQ(rows(), (std::vector<Row>{{12, "Points", "second text"}}));
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(messages.empty());
}

// A main window that never registered its reload would leave the old note on screen without a sign:
// the save still stores the note, and the forgotten registration is a fault.
TEST_F(NotesEditorTest, ASaveWithoutTheMainWindowsReloadRegisteredIsAFault) {
    MainWindowLink::get().loadCurrListItem = nullptr;
    open(12, "Points");
    type("kept");
    std::vector<std::string> faults;
    const Fault::Handler tests = Fault::setHandler([&](const std::string& what) { faults.push_back(what); });
    pressSave();
    Fault::setHandler(tests);
    EXPECT_EQ(faults, std::vector<std::string>{"nothing is registered for MainWindowLink::loadCurrListItem"});
    EXPECT_EQ(rows(), (std::vector<Row>{{12, "Points", "kept"}}));
}

// A note emptied by the user is stored empty; a Save that changed nothing stores nothing, so an entry
// without a note gets no row from it.
TEST_F(NotesEditorTest, AnEmptiedNoteIsStoredAsAnEmptyValue) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (5, 'Charts', 'old')", {}));
    open(5, "Charts");
    type("");
    pressSave();
    open(7, "Protocols");
    pressSave();
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Charts", ""}}));
    EXPECT_EQ(reloads, 2);
}

// A stored value that is no UTF-8 text is shown as well as it reads (bytes outside UTF-8 as the
// older versions' Windows-1252), and stays byte for byte as it was after a Save that changed
// nothing; a changed one is stored as typed.
TEST_F(NotesEditorTest, ANoteThatIsNoTextIsShownReadablyAndKeptByAnUnchangedSave) {
    struct Case {
        const char* what;
        SQLValue stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Windows-1252 text", std::string("caf\xe9 \x93ok\x94 \x81"),
         "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D \xEF\xBF\xBD"},
        {"UTF-8 and a stray byte",
         std::string("\xC3\xB1"
                     "and\xFF"),
         "\xC3\xB1"
         "and\xC3\xBF"},
        {"a blob of text", SQLBlob{"plain words"}, "plain words"},
        {"a blob of bytes", SQLBlob{std::string("\x00\x01\xC0", 3)}, std::string("\x00\x01\xC3\x80", 4)},
    };
    int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (?1, 'Points', ?2)",
                                {SQLValue(id), c.stored}));
        auto stored = [&] {
            auto rs = db->Select("SELECT value, typeof(value) AS kind FROM notes WHERE item_id = ?1", {SQLValue(id)});
            return rs && !rs->IsEOF() ? rs->Field("kind")->StringValue() + ":" + rs->Field("value")->StringValue()
                                      : std::string();
        };
        const std::string before = stored();
        open(int32_t(id), "Points");
        EXPECT_EQ(editor->NotesTextArea->Text(), c.shown);
        pressSave();
        EXPECT_EQ(stored(), before);

        open(int32_t(id), "Points");
        type(editor->NotesTextArea->Text() + " more");
        pressSave();
        EXPECT_EQ(stored(), "text:" + c.shown + " more");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(NotesEditorTest, CancelWritesNothingAndDoesNotReload) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (5, 'Charts', 'kept')", {}));
    for (auto [id, kind] : {std::pair{5, "Charts"}, std::pair{6, "Points"}}) {
        open(id, kind);
        type("typed but cancelled");
        EXPECT_FALSE(pressCancel());
        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(editor->NotesTextArea->Text(), "");
    }
    // Each time the typed text was about to go, the user was asked first.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Charts", "kept"}}));
    EXPECT_EQ(reloads, 0);
}

// Changed text goes only when the user says so; a note as loaded goes without a question.
TEST_F(NotesEditorTest, CancelAsksOnlyWhenTheTextChanged) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (5, 'Charts', 'kept')", {}));
    open(5, "Charts");
    EXPECT_FALSE(pressCancel());
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(editor->Visible());

    open(5, "Charts");
    type("kept, and more");
    discardAnswer = false;
    pressCancel();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->NotesTextArea->Text(), "kept, and more");

    // Typed back to what was loaded: nothing to lose.
    type("kept");
    pressCancel();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Charts", "kept"}}));
}

// The user's quit (the Quit item of either menu bar, which Ctrl+Q chooses) asks the question that
// Cancel asks while the text differs from the note as shown; "keep editing" keeps the program and the
// text. A note as loaded asks nothing, nor does an editor that Cancel has hidden.
TEST_F(NotesEditorTest, TheUsersQuitAsksBeforeChangedTextGoes) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (5, 'Charts', 'kept')", {}));
    open(5, "Charts");
    type("kept, and more");
    discardAnswer = false;
    pressCancel();
    ASSERT_EQ(questions.size(), 1u);
    const std::string cancelsQuestion = questions.front();
    questions.clear();

    const std::vector<std::pair<const char*, std::shared_ptr<MenuBar>>> bars = {
        {"the default menu bar", DefaultMenuBar::instance()}, {"the main window's", MainWindowMenuBar::instance()}};
    for (const auto& [what, bar] : bars) {
        SCOPED_TRACE(what);
        auto quit = bar->find("FileQuit");
        ASSERT_TRUE(quit && quit->Action);
        EXPECT_TRUE(quit->Action());
        EXPECT_EQ(questions, std::vector<std::string>{cancelsQuestion});
        EXPECT_FALSE(Application::quitRequested());
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->NotesTextArea->Text(), "kept, and more");
        questions.clear();
    }

    type("kept");
    EXPECT_FALSE(editor->Event_CancelQuit());
    pressCancel();
    ASSERT_FALSE(editor->Visible());
    EXPECT_FALSE(editor->Event_CancelQuit());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Charts", "kept"}}));
}

// A note untouched since it was shown closes without a question, whatever its stored line ends or
// bytes, and a Save of it leaves those bytes as they were.
TEST_F(NotesEditorTest, AnUntouchedNoteClosesWithoutAQuestionWhateverItsLineEndsOrBytes) {
    const std::vector<std::pair<const char*, SQLValue>> cases = {
        {"CR line ends", std::string("first\rsecond\r")}, {"CR LF line ends", std::string("first\r\nsecond\r\n")},
        {"mixed line ends", std::string("a\r\nb\rc\nd")}, {"Windows-1252 bytes", std::string("caf\xe9\r\n\x93ok\x94")},
        {"a blob", SQLBlob{std::string("x\ry\xff", 4)}},
    };
    int64_t id = 0;
    for (const auto& [what, value] : cases) {
        SCOPED_TRACE(what);
        ++id;
        ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (?1, 'Points', ?2)",
                                {SQLValue(id), value}));
        auto stored = [&] {
            auto rs = db->Select("SELECT quote(value) AS q FROM notes WHERE item_id = ?1", {SQLValue(id)});
            return rs && !rs->IsEOF() ? rs->Field("q")->StringValue() : std::string();
        };
        const std::string before = stored();
        open(int32_t(id), "Points");
        pressCancel();
        EXPECT_TRUE(questions.empty());
        EXPECT_FALSE(editor->Visible());

        open(int32_t(id), "Points");
        pressSave();
        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(stored(), before);

        // A typed letter is a change all the same.
        open(int32_t(id), "Points");
        type(editor->NotesTextArea->Text() + "!");
        discardAnswer = true;
        pressCancel();
        EXPECT_EQ(questions.size(), 1u);
        questions.clear();
        EXPECT_EQ(stored(), before);
    }
}

// Note text is outside input: it goes to the database as typed and comes back unchanged.
TEST_F(NotesEditorTest, NotesAreStoredVerbatim) {
    const std::vector<std::string> notes = {
        "O'Brien's",          "<b>bold</b> & \"quoted\"",       "'); DROP TABLE notes; --",
        "line one\nline two", "Espa\xC3\xB1ol: coraz\xC3\xB3n", "100% _sure_ \\ ?1",
    };
    int32_t id = 1;
    for (const auto& note : notes) {
        open(id, "Points");
        type(note);
        pressSave();
        open(id, "Points");
        EXPECT_EQ(editor->NotesTextArea->Text(), note);
        pressCancel();
        ++id;
    }
    const auto stored = rows();
    ASSERT_EQ(stored.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(stored[i].value, notes[i]);
}

// A save that fails keeps the editor open with what was typed and says so; nothing half-written stays.
TEST_F(NotesEditorTest, AFailingSaveKeepsTheTextAndTellsTheUser) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (3, 'Points', 'before')", {}));
    ASSERT_TRUE(
        db->Execute("CREATE TRIGGER full BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'disk full'); END", {}));
    ASSERT_TRUE(
        db->Execute("CREATE TRIGGER full2 BEFORE INSERT ON notes BEGIN SELECT RAISE(ABORT, 'disk full'); END", {}));
    for (auto [id, kind] : {std::pair{3, "Points"}, std::pair{4, "Charts"}}) {
        messages.clear();
        open(id, kind);
        type("precious words");
        testing::internal::CaptureStderr();
        pressSave();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages, std::vector<std::string>{"Note not saved"});
        // The cause goes to standard error in one line, for a report; the key never does.
        EXPECT_EQ(said, "conchiva: a note could not be saved to " + db->DatabaseFile->AbsolutePath() + ": disk full\n");
        EXPECT_EQ(said.find("testkey1"), std::string::npos);
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->NotesTextArea->Text(), "precious words");
        EXPECT_EQ(editor->currItemID, id);
        EXPECT_EQ(editor->currType, kind);
    }
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(rows(), (std::vector<Row>{{3, "Points", "before"}}));

    // No transaction was left open: once the database works again the same press saves.
    ASSERT_TRUE(db->Execute("DROP TRIGGER full2", {}));
    pressSave();
    EXPECT_EQ(rows(), (std::vector<Row>{{3, "Points", "before"}, {4, "Charts", "precious words"}}));
    EXPECT_EQ(reloads, 1);
}

TEST_F(NotesEditorTest, AMissingOrClosedDatabaseKeepsTheText) {
    open(8, "Points");
    type("typed while the database is gone");
    App::get().notesDB.reset();
    pressSave();
    db->Close();
    App::get().notesDB = db;
    pressSave();
    EXPECT_EQ(messages, (std::vector<std::string>{"Note not saved", "Note not saved"}));
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->NotesTextArea->Text(), "typed while the database is gone");
    EXPECT_EQ(reloads, 0);
}

// Another program (a second copy, a backup tool) holds the notes database while the editor opens:
// the user is told, and Save never replaces the stored note that nobody has seen.
TEST_F(NotesEditorTest, ANoteThatCouldNotBeReadIsNeverReplaced) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (9, 'Points', 'stored words')", {}));
    SQLDatabase other;
    ASSERT_TRUE(connectOther(other));
    ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE", {}));
    testing::internal::CaptureStderr();
    open(9, "Points");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, std::vector<std::string>{"Note not read"});
    EXPECT_EQ(said.rfind("conchiva: a note could not be read from " + db->DatabaseFile->AbsolutePath() + ": ", 0), 0u)
        << said;
    EXPECT_NE(said.find("locked"), std::string::npos) << said;
    EXPECT_EQ(editor->NotesTextArea->Text(), "");

    // Saved while still locked, and again once the lock is gone: neither replaces the note.
    type("typed over an unread note");
    pressSave();
    ASSERT_TRUE(other.Execute("ROLLBACK", {}));
    pressSave();
    EXPECT_EQ(messages, (std::vector<std::string>{"Note not read", "Note not saved", "Note not saved"}));
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->NotesTextArea->Text(), "typed over an unread note");
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(rows(), (std::vector<Row>{{9, "Points", "stored words"}}));
    other.Close();

    // Opened again with the database free, the note shows and saves as usual.
    pressCancel();
    messages.clear();
    open(9, "Points");
    EXPECT_EQ(editor->NotesTextArea->Text(), "stored words");
    type("stored words, seen and changed");
    pressSave();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(rows(), (std::vector<Row>{{9, "Points", "stored words, seen and changed"}}));
}

// Another copy, or another program, stored the note while the editor had it open: Save replaces
// nothing unseen. The editor stays with the user's text and says so; a second Save then replaces
// the note as it now is, knowingly.
TEST_F(NotesEditorTest, ANoteChangedElsewhereSinceItWasReadIsNotReplacedUnseen) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (5, 'Charts', 'first words')", {}));
    struct Case {
        int32_t id;
        std::string type, storedElsewhere; // the entry of 5 has a note, the entry of 6 none
    };
    for (const Case& c :
         {Case{5, "Charts", "changed by the other copy"}, Case{6, "Points", "made by the other copy"}}) {
        SCOPED_TRACE(c.type);
        messages.clear();
        reloads = 0;
        open(c.id, c.type);
        type("typed here");
        SQLDatabase other;
        ASSERT_TRUE(connectOther(other));
        ASSERT_TRUE(NotesStore::write(other, c.id, c.type, c.storedElsewhere));

        pressSave();
        EXPECT_EQ(messages, std::vector<std::string>{"Changed elsewhere"});
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->NotesTextArea->Text(), "typed here");
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(NotesStore::read(*db, c.id, c.type), c.storedElsewhere);

        pressSave();
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(NotesStore::read(other, c.id, c.type), "typed here");
        other.Close();
    }
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Charts", "typed here"}, {6, "Points", "typed here"}}));
}

// Another connection holds the notes database for a moment: opening and saving wait for it where
// the user can see it (the wait cursor, the windows still painting) and go on once it is free. The
// lock is let go by the first event the wait lets through; a wait that slept would never run it.
TEST_F(NotesEditorTest, AShortLockIsWaitedForVisiblyThenTheNoteOpensAndSaves) {
    ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (9, 'Points', 'stored words')", {}));
    SQLDatabase other;
    ASSERT_TRUE(connectOther(other));
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "saving" : "opening");
        ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE", {}));
        int cursorDuringWait = -1;
        QTimer release;
        release.setSingleShot(true);
        QObject::connect(&release, &QTimer::timeout, [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            cursorDuringWait = c ? int(c->shape()) : -2;
            other.Execute("ROLLBACK", {});
        });
        release.start(0);
        if (saving) {
            type("seen and changed");
            pressSave();
        } else {
            open(9, "Points");
            EXPECT_EQ(editor->NotesTextArea->Text(), "stored words");
        }
        EXPECT_EQ(cursorDuringWait, int(Qt::WaitCursor));
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(rows(), (std::vector<Row>{{9, "Points", "seen and changed"}}));
}

// Tab moves on to the next control instead of typing a tab into the note.
TEST_F(NotesEditorTest, TabMovesTheFocusOutOfTheText) {
    open(1, "Points");
    type("no tabs");
    EXPECT_FALSE(editor->NotesTextArea->AcceptTabs());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(editor->NotesTextArea->widget(), &tab);
    EXPECT_EQ(editor->NotesTextArea->Text(), "no tabs");
    EXPECT_FALSE(LicenseAgreement::instance().TextArea1->AcceptTabs());
    LicenseAgreement::instance().Hide();
}

TEST_F(NotesEditorTest, ButtonsFollowTheLanguageAtEachActivation) {
    ASSERT_TRUE(Pictures::save_icon() && Pictures::save_icon_es()) << "no button pictures in the bundle";
    {
        LanguageScope spanish(kSpanish);
        editor->SaveIcon->showIcon(2);
        editor->Event_Activate();
        EXPECT_EQ(editor->StaticText1->Text(), "Escriba sus notas");
        EXPECT_EQ(editor->SaveIcon->icon, Pictures::save_icon_es());
        EXPECT_EQ(editor->SaveIcon->overIcon, Pictures::save_over_es());
        EXPECT_EQ(editor->CancelIcon->icon, Pictures::cancel_icon_es());
        EXPECT_EQ(editor->CancelIcon->overIcon, Pictures::cancel_over_es());
        EXPECT_EQ(editor->SaveIcon->currImage, Pictures::save_icon_es()) << "activation resets the hover picture";
    }
    LanguageScope english("English");
    editor->Event_Activate();
    EXPECT_EQ(editor->StaticText1->Text(), "Enter notes");
    EXPECT_EQ(editor->SaveIcon->currImage, Pictures::save_icon());
    EXPECT_EQ(editor->CancelIcon->currImage, Pictures::cancel_icon());
    EXPECT_EQ(editor->SaveIcon->bgImage, Pictures::BkgFade());
    EXPECT_EQ(editor->SaveIcon->parentWindowInterface, editor);
}

TEST_F(NotesEditorTest, ButtonsKeepToTheLowerRightWhenTheWindowGrows) {
    EXPECT_EQ(editor->getBGHeight(), 351);
    EXPECT_EQ(editor->getBGTopOffset(288), -288);
    editor->setWidth(700);
    editor->setHeight(451);
    EXPECT_EQ(editor->getBGHeight(), 451);
    EXPECT_EQ(editor->SaveIcon->Left(), 585);
    EXPECT_EQ(editor->SaveIcon->Top(), 388);
    EXPECT_EQ(editor->CancelIcon->Left(), 478);
    EXPECT_EQ(editor->NotesTextArea->Width(), 660);
    EXPECT_EQ(editor->NotesTextArea->Height(), 338);
    EXPECT_EQ(editor->StaticText1->Width(), 660);
    EXPECT_EQ(editor->StaticText1->Top(), 13);
}
