// The main window on the bundled content, set up once per test process with private user folders;
// each test starts from the full list with the information page selected.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/Screenshot.h"
#include "common/TestSupport.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "core/myIconCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/HTMLViewer.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Slider.h"
#include "platform/TextField.h"

namespace mainwindow_test {

inline std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
}

// The view each entry starts on, by type and id: an entry keeps the view it was switched to, and
// each test starts from the views of a fresh start.
inline std::map<std::pair<std::string, int32_t>, int32_t>& startingViews() {
    static std::map<std::pair<std::string, int32_t>, int32_t> views;
    return views;
}

inline void rememberStartingViews() {
    for (const auto& item : App::get().ListItems)
        startingViews()[{item->ItemType, item->ID}] = item->CurrPicture;
}

inline void restoreStartingViews() {
    for (const auto& item : App::get().ListItems)
        if (auto it = startingViews().find({item->ItemType, item->ID}); it != startingViews().end())
            item->CurrPicture = it->second;
}

inline Window1& startedWindow() {
    static Window1* window = nullptr;
    if (!window) {
        // Kept for the whole process: the window outlives every test.
        static auto* xdg = new PrivateXdg();
        (void)xdg;
        // Usage statistics go nowhere: a closed loopback port refuses at once.
        setenv("CONCHIVA_WEB_HOST", "127.0.0.1:9", 1);
        setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
        App& app = App::get();
        app.resourcesFolder = App::getResourcesFolder();
        App::prepareScratchFolder();
        app.currLang = Strings::loadLangFilesFromDisk();
        Desktop::setMsgBoxHandler([](const std::string& m) { messages().push_back(m); });
        Window1::registerWithSecondaryWindows();
        window = &Window1::instance();
        window->setup(false);
        rememberStartingViews();
    }
    return *window;
}

// A picture of the window for review, saved under the build folder's "screenshots" as
// "main-<name>.png" once what it was given has been drawn.
inline QImage screenshot(Window1& w, const std::string& name) { return grabAsIs(w, "main-" + name, 300); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &startedWindow();
        App& app = App::get();
        ASSERT_TRUE(app.notesDB);
        app.notesDB->SQLExecute("DELETE FROM notes");
        useLanguage(Strings::kEnglish);
        restoreStartingViews();
        if (w->overlayFreqZones)
            w->freqZoneIcon->Event_MouseDown(5, 5);
        w->currOverlayType = 0;
        if (!app.ShowText)
            w->ShowTextButton->Event_MouseDown(5, 5);
        // The search box as a start leaves it: empty without the clear icon, unfocused, showing the
        // placeholder.
        w->SearchBox->setText("");
        if (w->ClearSearchIcon->Visible())
            w->SearchBox_KeyUp(*w->SearchBox, "");
        w->SearchBox->widget()->clearFocus();
        w->SearchBox_LostFocus(*w->SearchBox);
        w->broadFocusedSlider->setValue(1);
        w->FillNamesListBox("");
        selectRow(0);
        messages().clear();
    }

    // Sets the window up again in `lang` unless it already shows it.
    void useLanguage(const std::string& lang) {
        if (App::get().currLang != lang) {
            App::get().currLang = lang;
            w->setup(true);
        }
    }
    // Stores a note on the entry of this type and id.
    void addNote(const std::string& type, int64_t id, const std::string& value) {
        ASSERT_TRUE(App::get().notesDB->Execute("INSERT INTO notes (item_type, item_id, value) VALUES (?1, ?2, ?3)",
                                                {SQLValue(type), SQLValue(id), SQLValue(value)}));
    }
    // The first of the content's entries of this type, listed or not; null when there is none.
    static std::shared_ptr<ListItem> firstItem(const std::string& type) {
        for (const auto& item : App::get().ListItems)
            if (item->ItemType == type)
                return item;
        return nullptr;
    }

    // Selects a row and waits until the viewer has loaded the page it was given.
    void selectRow(int row) {
        const int before = w->webViewer->loadsFinished();
        w->namesListbox->setListIndex(row);
        if (row >= 0) {
            ASSERT_TRUE(Runtime::processEventsUntil([&] { return w->webViewer->loadsFinished() > before; }, 30000));
        }
    }
    void waitForPage(int before) {
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return w->webViewer->loadsFinished() > before; }, 30000));
    }

    // The row that shows the entry of this type and name (without its two leading blanks).
    int rowOf(const std::string& type, const std::string& name) const {
        for (int r = 0; r < w->namesListbox->ListCount(); ++r) {
            auto item = w->itemOfRow(r);
            if (item && item->ItemType == type && item->Name == "  " + name)
                return r;
        }
        return -1;
    }
    // The first row of an entry of this type that satisfies `pred`.
    template <class Pred>
    int firstRow(const std::string& type, Pred pred) const {
        for (int r = 0; r < w->namesListbox->ListCount(); ++r) {
            auto item = w->itemOfRow(r);
            if (item && item->ItemType == type && pred(*item))
                return r;
        }
        return -1;
    }
    // The first chart or protocol row whose entry satisfies `pred`.
    template <class Pred>
    int firstViewRow(Pred pred) const {
        const int chart = firstRow("Charts", pred);
        return chart >= 0 ? chart : firstRow("Protocols", pred);
    }
    std::vector<std::string> listedNames(const std::string& type) const {
        std::vector<std::string> out;
        for (int r = 0; r < w->namesListbox->ListCount(); ++r) {
            if (auto item = w->itemOfRow(r); item && item->ItemType == type)
                out.push_back(item->Name.substr(2));
        }
        return out;
    }

    Window1* w = nullptr;
};

} // namespace mainwindow_test
