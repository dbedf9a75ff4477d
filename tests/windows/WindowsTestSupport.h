// Shared set-up of the secondary windows' tests: small language tables and the current language.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/Screenshot.h"
#include "common/TestSupport.h"
#include "core/App.h"
#include "core/NotesStore.h"
#include "core/Strings.h"
#include "platform/Application.h"
#include "platform/Color.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "windows/MainWindowLink.h"

namespace windows_test {

inline const std::string kSpanish = "Espa\xC3\xB1ol";

// The keys these windows look up, in both languages; "VERSION" only in English.
inline void loadSmallLangTables() {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Languages>\n"
        " <English>\n"
        "  <VERSION>Version</VERSION>\n"
        "  <CLOSE>Close</CLOSE>\n"
        "  <LICENSE_AGREEMENT>Conchiva PC Licence Agreement</LICENSE_AGREEMENT>\n"
        "  <EULA>English licence text.</EULA>\n"
        "  <CONCHIVA_WEBSITE>Conchiva Website</CONCHIVA_WEBSITE>\n"
        "  <CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>Other "
        "products</CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>\n"
        "  <ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE>Enter "
        "notes</ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE>\n"
        "  <SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_>Notes problem"
        "</SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_>\n"
        "  <SORRY__YOUR_NOTE_COULD_NOT_BE_READ__IT_CANNOT_BE_CHANGED_NOW>Note not read"
        "</SORRY__YOUR_NOTE_COULD_NOT_BE_READ__IT_CANNOT_BE_CHANGED_NOW>\n"
        "  <SORRY__YOUR_NOTE_WAS_NOT_SAVED__YOUR_TEXT_IS_STILL_IN_THE_EDITOR>Note not saved"
        "</SORRY__YOUR_NOTE_WAS_NOT_SAVED__YOUR_TEXT_IS_STILL_IN_THE_EDITOR>\n"
        "  <SORRY__THIS_NOTE_WAS_CHANGED_ELSEWHERE__YOUR_TEXT_IS_STILL_IN_THE_EDITOR>Changed elsewhere"
        "</SORRY__THIS_NOTE_WAS_CHANGED_ELSEWHERE__YOUR_TEXT_IS_STILL_IN_THE_EDITOR>\n"
        " </English>\n"
        " <Espa\xC3\xB1ol>\n"
        "  <CLOSE>Cerrar</CLOSE>\n"
        "  <LICENSE_AGREEMENT>Acuerdo de licencia</LICENSE_AGREEMENT>\n"
        "  <EULA>Texto de la licencia.</EULA>\n"
        "  <CONCHIVA_WEBSITE>Sitio web</CONCHIVA_WEBSITE>\n"
        "  <CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>Otros "
        "productos</CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS>\n"
        "  <ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE>Escriba sus "
        "notas</ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE>\n"
        " </Espa\xC3\xB1ol>\n"
        "</Languages>\n";
    Strings::loadLangTables(EncodeBase64(xml, 76));
}

struct LanguageScope {
    std::string saved = App::get().currLang;
    explicit LanguageScope(const std::string& lang) { App::get().currLang = lang; }
    ~LanguageScope() { App::get().currLang = saved; }
};

// The main window as the secondary windows reach it, for a test's life: its colour, which the notes
// editor's buttons take; what was registered before comes back afterwards.
struct MainWindowColourScope {
    MainWindowLink saved = MainWindowLink::get();
    MainWindowColourScope() {
        MainWindowLink::get().bgColor = [] { return Color(0, 0, 0); };
    }
    ~MainWindowColourScope() { MainWindowLink::get() = saved; }
};

// A new notes database at `path`, made as the main window's set-up makes it; none when that fails.
inline std::shared_ptr<SQLDatabase> newNotesDatabase(const std::string& path) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = "testkey1";
    return db->CreateDatabaseFile() && NotesStore::prepare(*db) ? db : nullptr;
}

// What a notes editor talks to, for a test's life: a new notes database (null when it could not be
// made) in a folder of its own, as App::notesDB; the message box and the discard question, whose
// texts are kept and whose answer is `discardAnswer`.
struct NotesEditorSeams {
    NotesEditorSeams() {
        db = newNotesDatabase(dir.file("notes.db"));
        App::get().notesDB = db;
        Desktop::setMsgBoxHandler([this](const std::string& m) { messages.push_back(m); });
        Desktop::setAskYesNoHandler([this](const std::string& q) {
            questions.push_back(q);
            return discardAnswer;
        });
    }
    ~NotesEditorSeams() {
        Desktop::setMsgBoxHandler(nullptr);
        Desktop::setAskYesNoHandler(nullptr);
        App::get().notesDB.reset();
        if (db)
            db->Close();
    }
    NotesEditorSeams(const NotesEditorSeams&) = delete;
    NotesEditorSeams& operator=(const NotesEditorSeams&) = delete;

    TempDir dir;
    std::shared_ptr<SQLDatabase> db;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool discardAnswer = true;
};

} // namespace windows_test
