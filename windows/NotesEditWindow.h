// The notes editor: one private note per chart, protocol or point, kept in App.notesDB's table
// `notes`. The main window loads it for the selected entry and shows it modally within itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/NotesStore.h"
#include "core/myIconCanvasInterface.h"
#include "platform/Window.h"

class Label;
class TextArea;
class myIconCanvas;

class NotesEditWindow : public Window, public myIconCanvasInterface {
public:
    // The single instance, made (visible) on first use; the program uses only this one.
    static NotesEditWindow& instance();

    // The entry being edited: 0 and "" before the first load, -1 and "" after a save.
    int32_t currItemID = 0;
    std::string currType;

    std::shared_ptr<TextArea> NotesTextArea;
    std::shared_ptr<myIconCanvas> SaveIcon;
    std::shared_ptr<myIconCanvas> CancelIcon;
    std::shared_ptr<Label> StaticText1;

    virtual void SaveIcon_Open(myIconCanvas& me);
    virtual bool SaveIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    virtual void CancelIcon_Open(myIconCanvas& me);
    virtual bool CancelIcon_MouseDown(myIconCanvas& me, int32_t x, int32_t y);
    void Event_Paint(Graphics& g) override;
    void Event_Activate() override;
    // Every showing starts in the text, the caret after its last character.
    void Event_Shown() override;
    // Escape cancels, as the Cancel button does.
    bool Event_KeyDown(const std::string& key) override;
    // Closing from the window manager cancels too; the editor is hidden, never closed.
    bool Event_CancelClose() override;

    // Cancel: when the text differs from the note as it was shown, asks first whether to throw the
    // changes away.
    void cancelEdit();
    // Throws the text away and hides the editor without asking.
    void discardEdit();

    // The user's quit (Ctrl+Q, the Quit item) asks as Cancel does when the text differs from the
    // note as it was shown; "keep editing" keeps the program running with the text.
    bool Event_CancelQuit() override;
    // Closed by the program's quit (a log-out, say) as Cancel closes it: nothing is stored.
    void Event_Close() override;

    // Fills the text area with the entry's note (empty when it has none). When the database cannot
    // be read the user is told, the text area stays empty and Save stores nothing for this opening.
    virtual void loadNoteFromItemIDAndType(int32_t id, const std::string& type);
    // Stores the text area's text as the entry's note, as typed: Saved when it is committed (or
    // unchanged). ChangedElsewhere stores nothing and takes the stored note as the one read, so
    // that a second save replaces it knowingly.
    virtual NotesStore::WriteOutcome SaveNoteForItemIDAndType(int32_t id, const std::string& type);
    int32_t getBGHeight() override;
    int32_t getBGTopOffset(int32_t top) override;
    virtual void TranslateUI();

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

private:
    // True when closing loses nothing typed, or the user chose to throw the changes away.
    bool mayDiscard();

    // Whether the last load read the stored note; false before the first load.
    bool m_noteRead = false;
    std::string m_shownText; // the loaded note as the text area showed it
    // The stored note as the editor last read it: a save stores only over that very note.
    std::string m_noteAsRead;
};
