/*
 * Tests the main window class through the shared fixture and, for start-up and shutdown, in forked
 * child processes. The fixture tests drive the window the way a user would: they select rows, call
 * the icon buttons' mouse-down handlers, change the language pop-up and resize the window. They
 * then read back the listbox, the web viewer's last HTML and load counter, the App singleton's
 * state and the buttons' icons. A step that loads a page first records loadsFinished() and then
 * calls waitForPage(before), so the checks run after that new load and not after an earlier one.
 * The MainWindowStart tests each run a whole start in a process of their own through
 * startInOwnProcess, and report what went wrong through stderr and the exit code that EXPECT_EXIT
 * checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "MainWindowFixture.h"
#include "core/Pictures.h"
#include "core/myIconCanvas.h"
#include "online/UpdateCheck.h"
#include "platform/Canvas.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/PopupMenu.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/TextArea.h"
#include "platform/Timer.h"
#include "windows/NotesEditWindow.h"

#include <csignal>

using namespace mainwindow_test;

// Checks the state that the fixture's set-up leaves: four connected databases, content that is
// only read, a first-run notes file, the grouped and sorted list, row 0 selected, the view buttons
// hidden, the pictures written to the scratch folder, and no message box.
TEST_F(MainWindowTest, SetUpOpensTheDatabasesAndListsEveryEntryWithTheInformationPageSelected) {
    App& app = App::get();
    // The ASSERT stops the test before a null database is dereferenced by IsConnected().
    for (const auto& db : {app.imgDB, app.imgDBLocalized, app.txtDB, app.notesDB}) {
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->IsConnected());
    }
    // These are the English session's file names; the language-change test expects the "-es"
    // variants after switching to Spanish.
    EXPECT_EQ(app.txtDB->DatabaseFile->Name(), "tu.dat");
    EXPECT_EQ(app.imgDBLocalized->DatabaseFile->Name(), "hinh-en.dat");
    // The content is only read: its databases refuse any change.
    for (const auto& db : {app.imgDB, app.imgDBLocalized, app.txtDB}) {
        // A write is the probe for read-only access: a database that accepted the CREATE would
        // leave Error() false. notesDB is left out of this loop because notes are written to it.
        db->SQLExecute("CREATE TABLE scribble (x)");
        EXPECT_TRUE(db->Error()) << db->DatabaseFile->Name();
    }
    // First run: the notes file and its table were made in the per-user folder.
    EXPECT_TRUE(App::perUserFolder()->Child("notes.db")->Exists());
    // The SELECT succeeds only if the notes table exists with these three columns, so it shows the
    // first run created the table as well as the file.
    EXPECT_TRUE(app.notesDB->Select("SELECT item_type, item_id, value FROM notes", {}));

    // Four headers, each group sorted by name, and one row per entry in list order.
    std::vector<std::string> headers;
    // Headers are collected in list order, so the comparison below checks their order as well as
    // their names.
    for (const auto& item : app.ListItems)
        if (item->ItemType == "Header")
            headers.push_back(item->Name);
    EXPECT_EQ(headers, (std::vector<std::string>{"Information", "Charts", "Protocols", "Points"}));
    EXPECT_EQ(app.ListItems[0]->Name, "Information");
    for (const char* group : {"Charts", "Protocols", "Points"}) {
        // is_sorted on std::string compares byte by byte, so "sorted by name" here means plain
        // byte order.
        const auto names = listedNames(group);
        EXPECT_FALSE(names.empty()) << group;
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << group;
    }
    // The listbox has exactly one row per ListItems entry, and the stored header row indexes point
    // at cells that show the header names.
    ASSERT_EQ(w->namesListbox->ListCount(), int(app.ListItems.size()));
    EXPECT_EQ(w->namesListbox->Cell(app.chartsRowIndex, 0), "Charts");
    EXPECT_EQ(w->namesListbox->Cell(app.protocolsRowIndex, 0), "Protocols");
    EXPECT_EQ(w->namesListbox->Cell(app.pointsRowIndex, 0), "Points");

    // Row 0 is the Information entry: it has a picture (currImage is set) and no hint message.
    EXPECT_EQ(w->namesListbox->ListIndex(), 0);
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(app.currImage);
    EXPECT_EQ(app.currMessage, "");
    // None of the view buttons applies to the information page, so all six start hidden.
    for (auto* b : {w->FlipButton.get(), w->AntPostIcon.get(), w->NotesIcon.get(), w->freqZoneIcon.get(),
                    w->freqZoneNextIcon.get(), w->freqZonePrevIcon.get()})
        EXPECT_FALSE(b->Visible()) << b->Name();
    EXPECT_FALSE(w->ClearSearchIcon->Visible());
    // The unfocused search box shows its prompt text at its starting width.
    EXPECT_EQ(w->SearchBox->Width(), 258);
    EXPECT_EQ(w->SearchBox->Text(), "Search...");
    EXPECT_EQ(app.fontToUse, "Helvetica");

    // The set-up writes these four pictures into the scratch folder, and the pages refer to them
    // by file name.
    auto scratch = App::scratchFolder();
    for (const char* f : {"pulsendaProSmall.jpg", "ElectricalFrequencyLegend.jpg", "LaserFrequencyLegend.jpg",
                          "ChromaticFrequencyLegend.jpg"})
        EXPECT_TRUE(scratch->Child(f)->Exists()) << f;
    EXPECT_TRUE(messages().empty());
}

// The Information page loaded, refers to the stimulator picture by its scratch file name, and has
// no bracketed placeholder left unreplaced.
TEST_F(MainWindowTest, TheInformationPageShowsTheStimulatorPictureFromTheScratchFolder) {
    EXPECT_TRUE(w->webViewer->lastLoadOK());
    const std::string html = w->webViewer->lastHTML();
    EXPECT_NE(html.find("pulsendaProSmall.jpg"), std::string::npos);
    EXPECT_EQ(html.find("[PULSENDAURL]"), std::string::npos);
}

// A chart with both anterior views: the test expects it to open on view 1. CurrPicture indexes
// PictureIDs, where 0 and 1 are the two anterior views and 2 and 3 the posterior ones.
TEST_F(MainWindowTest, SelectingAChartShowsItsPictureButtonsHintAndPage) {
    const int row = firstRow("Charts", [](ListItem& i) { return i.HasAntRight() && i.HasAntLeft(); });
    ASSERT_GE(row, 0);
    auto item = w->itemOfRow(row);
    selectRow(row);
    EXPECT_TRUE(App::get().currImage);
    EXPECT_EQ(item->CurrPicture, 1);
    EXPECT_TRUE(w->FlipButton->Visible());
    EXPECT_TRUE(w->NotesIcon->Visible());
    EXPECT_TRUE(w->freqZoneIcon->Visible());
    // The side button shows only when one ear has both an anterior and a posterior picture.
    EXPECT_EQ(w->AntPostIcon->Visible(),
              (item->HasAntLeft() && item->HasPostLeft()) || (item->HasAntRight() && item->HasPostRight()));
    EXPECT_TRUE(w->webViewer->lastLoadOK());
    // The page is the entry's GetText() exactly, and the viewer renders some visible text from it.
    EXPECT_EQ(w->webViewer->lastHTML(), item->GetText());
    EXPECT_FALSE(w->webViewer->pageText().empty());

    // A header row: no picture, every view button hidden, the previous page stays.
    w->namesListbox->setListIndex(App::get().chartsRowIndex);
    EXPECT_FALSE(App::get().currImage);
    EXPECT_FALSE(w->NotesIcon->Visible());
    EXPECT_FALSE(w->FlipButton->Visible());
}

// Point entries show the flip and notes buttons; the side button stays hidden even after a point
// is selected.
TEST_F(MainWindowTest, PointsShowTheFlipButtonButNeverTheSideButton) {
    const int row = firstRow("Points", [](ListItem&) { return true; });
    ASSERT_GE(row, 0);
    selectRow(row);
    EXPECT_TRUE(w->FlipButton->Visible());
    EXPECT_FALSE(w->AntPostIcon->Visible());
    EXPECT_TRUE(w->NotesIcon->Visible());
}

// A chart with both right-ear views opens on view 1, and the hint names the posterior view. The
// button's icon shows the view that a click switches to, so the icon flips between the posterior
// and the anterior picture.
TEST_F(MainWindowTest, SideButtonSwitchesViewHintAndPicturesAndBackAgain) {
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0) << "the bundle has no chart with both sides";
    auto item = w->itemOfRow(row);
    selectRow(row);
    ASSERT_EQ(item->CurrPicture, 1);
    EXPECT_EQ(App::get().currMessage, Strings::translate("SEE_ALSO_POSTERIOR_VIEW"));
    EXPECT_EQ(w->AntPostIcon->icon, Pictures::posterior_icon());

    // The counter is taken before the click, so waitForPage waits for the load that the click
    // starts.
    int before = w->webViewer->loadsFinished();
    w->AntPostIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    // Switching sides from view 1 gives view 3: the same ear's posterior view. A second click
    // brings it back to 1.
    EXPECT_EQ(item->CurrPicture, 3);
    EXPECT_EQ(App::get().currMessage, Strings::translate("SEE_ALSO_ANTERIOR_VIEW"));
    EXPECT_EQ(w->AntPostIcon->icon, Pictures::anterior_icon());

    before = w->webViewer->loadsFinished();
    w->AntPostIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    EXPECT_EQ(item->CurrPicture, 1);
}

// Flip applies to every entry, not only the selected one. The test saves every entry's view, flips
// once, checks that each entry changed exactly when it has the mirrored view, and then flips again
// to check that all views are restored.
TEST_F(MainWindowTest, FlipMirrorsEveryEntryThatHasTheOtherEarAndTwiceRestoresAll) {
    auto& items = App::get().ListItems;
    std::vector<int32_t> views;
    for (auto& i : items)
        views.push_back(i->CurrPicture);
    // A point on view 1, so one flip must give view 0.
    const int row = firstRow("Points", [](ListItem& i) { return i.CurrPicture == 1; });
    ASSERT_GE(row, 0);
    selectRow(row);
    auto before = App::get().currImage;
    w->FlipButton->Event_MouseDown(5, 5);
    EXPECT_EQ(w->itemOfRow(row)->CurrPicture, 0);
    EXPECT_NE(App::get().currImage, before);
    for (size_t k = 0; k < items.size(); ++k) {
        const auto& i = *items[k];
        const int32_t v = views[k];
        // The mirror pairs are 0↔1 and 2↔3. For example, an entry on view 2 whose PictureIDs[3] is
        // 0 has no other ear, so it must keep view 2.
        const bool hasOther = (v == 0 && i.PictureIDs[1]) || (v == 1 && i.PictureIDs[0]) ||
                              (v == 2 && i.PictureIDs[3]) || (v == 3 && i.PictureIDs[2]);
        EXPECT_EQ(i.CurrPicture != v, hasOther) << i.Name;
    }
    w->FlipButton->Event_MouseDown(5, 5);
    for (size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ(items[k]->CurrPicture, views[k]) << items[k]->Name;
}

// Turning the overlay on shows the arrows, sets the overlay flag in both the window and App, and
// loads a page with the electrical legend. The arrows step the overlay type both ways, and turning
// the overlay off leaves the arrows in place but blank and disabled.
TEST_F(MainWindowTest, OverlayButtonShowsAndBlanksTheArrowsWhichStepTheType) {
    // A chart drawn over the plain anterior ear: one with zone pictures of its own shows no overlay.
    const int row = firstRow("Charts", [](ListItem& item) { return item.PictureIDs[0] == 1; });
    selectRow(row);
    int before = w->webViewer->loadsFinished();
    w->freqZoneIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    EXPECT_TRUE(w->overlayFreqZones);
    EXPECT_TRUE(App::get().overlay.overlayFreqZones);
    for (auto* arrow : {w->freqZoneNextIcon.get(), w->freqZonePrevIcon.get()}) {
        EXPECT_TRUE(arrow->Visible());
        EXPECT_TRUE(arrow->Enabled());
        EXPECT_TRUE(arrow->icon);
    }
    EXPECT_EQ(w->freqZoneIcon->icon, Pictures::zones_hide());
    // The arrows are placed around the overlay button's centre. In the layout table at 1024 px
    // with the pane shown, overlay 404 and next 453 put the centre at 451, so prev is at 451 − 30
    // − 2 = 419.
    const int centre = w->freqZoneIcon->Left() + w->freqZoneIcon->Width() / 2;
    EXPECT_EQ(w->freqZoneNextIcon->Left(), centre + 2);
    EXPECT_EQ(w->freqZonePrevIcon->Left(), centre - 30 - 2);
    EXPECT_NE(w->webViewer->lastHTML().find("ElectricalFrequencyLegend.jpg"), std::string::npos);

    // The overlay type starts at 0 after the overlay is turned on. Next steps 0→1→2→0 and prev
    // steps back 0→2→1→0. Neither loop waits for a page.
    const std::vector<int> nextSteps = {1, 2, 0}, prevSteps = {2, 1, 0};
    for (int expected : nextSteps) {
        w->freqZoneNextIcon->Event_MouseDown(5, 5);
        EXPECT_EQ(w->currOverlayType, expected);
    }
    for (int expected : prevSteps) {
        w->freqZonePrevIcon->Event_MouseDown(5, 5);
        EXPECT_EQ(w->currOverlayType, expected);
    }
    // One more prev goes from 0 to type 2; the test waits for that page, which refers to the laser
    // legend.
    before = w->webViewer->loadsFinished();
    w->freqZonePrevIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    EXPECT_NE(w->webViewer->lastHTML().find("LaserFrequencyLegend.jpg"), std::string::npos);

    before = w->webViewer->loadsFinished();
    w->freqZoneIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    // When the overlay is off, the arrows keep their place but are disabled and carry no icon, so
    // they show nothing.
    EXPECT_FALSE(w->overlayFreqZones);
    for (auto* arrow : {w->freqZoneNextIcon.get(), w->freqZonePrevIcon.get()}) {
        EXPECT_TRUE(arrow->Visible());
        EXPECT_FALSE(arrow->Enabled());
        EXPECT_FALSE(arrow->icon);
    }
    EXPECT_EQ(w->freqZoneIcon->icon, Pictures::zones_show());
}

// A chart with only posterior pictures opens on view 2, offers the flip button but not the side
// button, and has no hint. Its points change the picture. The second half sets PictureIDs by hand
// to check which view the side button goes to from each starting view.
TEST_F(MainWindowTest, APosteriorOnlyChartStartsOnItsPosteriorViewAndSwitchesOnlyToViewsItHas) {
    const int row = firstViewRow(
        [](ListItem& i) { return !i.HasAntLeft() && !i.HasAntRight() && i.HasPostLeft() && i.HasPostRight(); });
    ASSERT_GE(row, 0) << "the bundle has a chart of the back of the ear";
    auto item = w->itemOfRow(row);
    selectRow(row);
    EXPECT_EQ(item->CurrPicture, 2);
    EXPECT_TRUE(w->FlipButton->Visible());
    EXPECT_FALSE(w->AntPostIcon->Visible());
    EXPECT_EQ(App::get().currMessage, ""); // no anterior view to point to
    // Its points are drawn: the picture differs from the same view of a chart without points (an id
    // that the text database lacks gives the bare ear).
    auto shown = App::get().currImage;
    ASSERT_TRUE(shown);
    // The ID is restored before the ASSERTs below, so a failed check cannot leave the entry with
    // the borrowed ID.
    const int32_t id = item->ID;
    item->ID = 987654;
    auto bare = item->GetPicture(true);
    item->ID = id;
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->Width(), shown->Width());
    int differing = 0;
    // Every second pixel in each direction is compared, a quarter of the picture. The 0xFFFFFF
    // mask drops alpha, so only colour differences count.
    for (int y = 0; y < shown->Height(); y += 2)
        for (int x = 0; x < shown->Width(); x += 2)
            differing += (shown->pixel(x, y) & 0xFFFFFF) != (bare->pixel(x, y) & 0xFFFFFF);
    EXPECT_GT(differing, 100);

    // Flip from view 2 goes to its mirror, view 3.
    w->FlipButton->Event_MouseDown(5, 5);
    EXPECT_EQ(item->CurrPicture, 3);
    // The side button switches only to a view the entry has, the same ear's first.
    struct Case {
        std::vector<int32_t> ids;
        int32_t from, to;
    };
    // Each case gives the pictures an entry has, the view it starts on and the view the side
    // button should give. {1,1,0,1} from 0: view 2 is missing, so the button goes to 3. {1,1,0,0}
    // from 1: there is no posterior view, so it stays on 1.
    const std::vector<Case> cases = {
        {{1, 1, 1, 1}, 1, 3}, {{1, 1, 1, 1}, 2, 0}, {{1, 1, 0, 1}, 0, 3},
        {{0, 1, 1, 1}, 2, 1}, {{1, 1, 0, 0}, 1, 1}, {{0, 0, 1, 1}, 3, 3},
    };
    // The real pictures and the start view 2 are put back after the cases, so the entry is left as
    // it was loaded.
    const auto savedIDs = item->PictureIDs;
    for (const auto& c : cases) {
        item->PictureIDs = c.ids;
        item->CurrPicture = c.from;
        w->AntPostIcon->Event_MouseDown(5, 5);
        EXPECT_EQ(item->CurrPicture, c.to) << c.from;
    }
    item->PictureIDs = savedIDs;
    item->CurrPicture = 2;
}

// With the overlay on, the arrows hide on the Information page and come back, still enabled, when
// a chart is selected again.
TEST_F(MainWindowTest, OverlayArrowsComeBackWithAnEntryAfterTheInformationPage) {
    const int chart = firstRow("Charts", [](ListItem&) { return true; });
    selectRow(chart);
    int before = w->webViewer->loadsFinished();
    w->freqZoneIcon->Event_MouseDown(5, 5);
    waitForPage(before);
    ASSERT_TRUE(w->freqZoneNextIcon->Visible());
    selectRow(0);
    EXPECT_FALSE(w->freqZoneNextIcon->Visible());
    EXPECT_FALSE(w->freqZonePrevIcon->Visible());
    selectRow(chart);
    EXPECT_TRUE(w->freqZoneNextIcon->Visible());
    EXPECT_TRUE(w->freqZonePrevIcon->Visible());
    EXPECT_TRUE(w->freqZoneNextIcon->Enabled());
}

// A search leaves no row selected. Flip, side, notes and print must then change no view and no
// picture, and print no file.
TEST_F(MainWindowTest, WithNoRowSelectedTheViewNotesAndPrintButtonsDoNothing) {
    auto& items = App::get().ListItems;
    std::vector<int32_t> views;
    for (auto& i : items)
        views.push_back(i->CurrPicture);
    w->FillNamesListBox("pain"); // a search leaves no row selected
    ASSERT_EQ(w->namesListbox->ListIndex(), -1);
    const auto image = App::get().currImage;
    w->FlipButton->Event_MouseDown(5, 5);
    w->AntPostIcon->Event_MouseDown(5, 5);
    w->NotesIcon->Event_MouseDown(5, 5);
    TempDir dir;
    // Printing is sent to a PDF in a temporary folder, so an absent file shows nothing was
    // printed. The redirection is cleared before any check can stop the test.
    Printing::setPrintToPDF(dir.file("none.pdf"));
    w->PrintButton->Event_MouseDown(5, 5);
    Printing::clearRedirection();
    for (size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ(items[k]->CurrPicture, views[k]) << items[k]->Name;
    EXPECT_EQ(App::get().currImage, image);
    EXPECT_FALSE(FolderItem(dir.file("none.pdf")).Exists());
}

// Switching to Spanish rebuilds the entries, swaps the text and image databases, resets the search
// box, and keeps the selected entry by its type and ID rather than by its row object.
TEST_F(MainWindowTest, LanguageChangeRebuildsInSpanishAndKeepsTheSelectedEntry) {
    // firstRow plus 2 gives the third protocol; the ASSERT confirms that row is still in the
    // Protocols group.
    const int row = firstRow("Protocols", [](ListItem&) { return true; }) + 2;
    auto item = w->itemOfRow(row);
    ASSERT_EQ(item->ItemType, "Protocols");
    const int32_t id = item->ID;
    selectRow(row);
    w->SearchBox->setText("xyz");

    const int before = w->webViewer->loadsFinished();
    // Pop-up row 1 is Spanish and row 0 English, as the other language tests use them.
    w->PopupMenu1->setListIndex(1);
    waitForPage(before);
    App& app = App::get();
    EXPECT_EQ(app.currLang, Strings::kSpanish);
    EXPECT_EQ(app.txtDB->DatabaseFile->Name(), "tu-es.dat");
    EXPECT_EQ(app.imgDBLocalized->DatabaseFile->Name(), "hinh-es.dat");
    auto selected = w->selectedItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->ItemType, "Protocols");
    EXPECT_EQ(selected->ID, id);
    EXPECT_NE(selected.get(), item.get()); // the entries were built afresh
    EXPECT_EQ(w->SearchBox->Text(), Strings::translate("SEARCH_DOT_DOT_DOT"));
    // The count is there at once, in the new language.
    EXPECT_EQ(w->ListItemsCountText->Text(), Str(int64_t(app.ListItems.size() - 4)) + Strings::translate("ITEMS"));
    EXPECT_EQ(w->PopupMenu1->Text(), Strings::kSpanish);
    EXPECT_EQ(w->PrintButton->icon, Pictures::print_icon_es());
    EXPECT_EQ(w->ShowTextButton->icon, Pictures::show_text_icon_es());
    EXPECT_EQ(w->FlipButton->icon, Pictures::flip_image_icon_es());
}

// With no row selected, a language change selects row 0 and loads the new language's Information
// page and picture. The print button is enabled again.
TEST_F(MainWindowTest, LanguageChangeWithoutASelectedRowShowsTheNewLanguagesInformationPage) {
    w->FillNamesListBox("pain");
    ASSERT_EQ(w->namesListbox->ListIndex(), -1);
    const std::string englishPage = w->webViewer->lastHTML();
    const auto englishPicture = App::get().currImage;
    const int before = w->webViewer->loadsFinished();
    w->PopupMenu1->setListIndex(1);
    waitForPage(before);
    ASSERT_EQ(App::get().currLang, Strings::kSpanish);
    EXPECT_EQ(w->namesListbox->ListIndex(), 0);
    EXPECT_EQ(w->webViewer->lastHTML(), App::get().ListItems[0]->GetText());
    EXPECT_NE(w->webViewer->lastHTML(), englishPage);
    EXPECT_NE(App::get().currImage, englishPicture);
    EXPECT_TRUE(w->PrintButton->Enabled());
}

// Each header row stays selected across a language change. ++k % 2 gives pop-up rows 1, 0, 1, so
// every step really changes the language; the final change, with k = 4, goes back to English.
TEST_F(MainWindowTest, LanguageChangeKeepsTheSelectedHeaderAndAnEntryTheNewListLacksGivesRowZero) {
    App& app = App::get();
    int k = 0;
    for (const std::string header : {"Charts", "Protocols", "Points"}) {
        const int row = header == "Charts"      ? app.chartsRowIndex
                        : header == "Protocols" ? app.protocolsRowIndex
                                                : app.pointsRowIndex;
        w->namesListbox->setListIndex(row);
        w->PopupMenu1->setListIndex(++k % 2);
        auto selected = w->selectedItem();
        ASSERT_TRUE(selected) << header;
        EXPECT_EQ(selected->Name, header);
        EXPECT_EQ(selected->ItemType, "Header");
    }
    // An entry that the rebuilt list does not have: the information page, not whatever entry now
    // stands at the old row number.
    const int row = firstRow("Points", [](ListItem&) { return true; }) + 3;
    selectRow(row);
    // The selected entry's ID is changed to one that is absent from the rebuilt list, so the
    // window cannot find it and falls back to row 0.
    w->itemOfRow(row)->ID = 987654;
    w->PopupMenu1->setListIndex(++k % 2);
    EXPECT_EQ(w->namesListbox->ListIndex(), 0);
}

// A language change whose Spanish files are missing shows one message and changes nothing:
// language, pop-up, entries, databases, selection, page, load count and the stored language file
// all stay as they were. The window still searches and loads pages afterwards.
TEST_F(MainWindowTest, AFailedLanguageChangeLeavesListLanguagePopupAndPageAsTheyWere) {
    auto& app = App::get();
    const auto saved = app.resourcesFolder;
    struct Case {
        std::string missing; // "*": every file
        std::string key;
    };
    // With every file missing, the images message appears, so the image database is found missing
    // before the text database is tried.
    const std::vector<Case> cases = {
        {"tu-es.dat", "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE"},
        {"hinh-es.dat", "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE"},
        {"*", "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE"},
    };
    const std::string langFile = App::perUserFolder()->Child("currlang.dat")->AbsolutePath();
    const std::string langBefore = readFile(langFile);
    const int row = firstRow("Protocols", [](ListItem&) { return true; }) + 1;
    selectRow(row);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // The resources folder without the file.
        TempDir resources;
        // The temporary resources folder holds a symlink to each bundled file except the missing
        // one; "*" leaves it empty.
        if (c.missing != "*") {
            for (const auto& entry : std::filesystem::directory_iterator(saved->AbsolutePath())) {
                const std::string name = entry.path().filename().string();
                if (name != c.missing) {
                    ASSERT_EQ(symlink(entry.path().c_str(), resources.file(name).c_str()), 0);
                }
            }
        }
        // The folder is swapped only for the change itself and restored at once, so the checks and
        // the search afterwards use the real files.
        app.resourcesFolder = std::make_shared<FolderItem>(resources.path());
        // These are copies of shared pointers, so equality afterwards means the very same objects
        // are kept, not rebuilt ones.
        const auto items = app.ListItems;
        const auto txtDB = app.txtDB, imgDB = app.imgDB, imgDBLocalized = app.imgDBLocalized, notesDB = app.notesDB;
        const std::string page = w->webViewer->lastHTML();
        const int loads = w->webViewer->loadsFinished();
        messages().clear();

        w->PopupMenu1->setListIndex(1);
        app.resourcesFolder = saved;

        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], Strings::translate(c.key));
        EXPECT_EQ(app.currLang, Strings::kEnglish);
        EXPECT_EQ(w->PopupMenu1->Text(), Strings::kEnglish);
        EXPECT_EQ(app.ListItems, items);
        EXPECT_EQ(app.txtDB, txtDB);
        EXPECT_EQ(app.imgDB, imgDB);
        EXPECT_EQ(app.imgDBLocalized, imgDBLocalized);
        EXPECT_EQ(app.notesDB, notesDB);
        EXPECT_EQ(w->namesListbox->ListIndex(), row);
        EXPECT_EQ(w->namesListbox->ListCount(), int(items.size()));
        EXPECT_EQ(w->webViewer->loadsFinished(), loads);
        EXPECT_EQ(w->webViewer->lastHTML(), page);
        // The per-user language file is unchanged, so a failed choice is not remembered for the
        // next start.
        EXPECT_EQ(readFile(langFile), langBefore);
        EXPECT_TRUE(w->Visible());
        // The window still works in its language: a search finds entries, a selection loads a page.
        w->FillNamesListBox("pain");
        EXPECT_GT(w->namesListbox->ListCount(), 4);
        w->FillNamesListBox("");
        selectRow(row);
        EXPECT_EQ(w->webViewer->lastHTML(), w->itemOfRow(row)->GetText());
    }
}

// Each case sets a width and the text pane's state, lays the window out, and checks the positions.
// The picture buttons are 95 px apart in every case. The viewer's left edge is 288 px to the right
// of the canvas width whenever the pane is shown.
TEST_F(MainWindowTest, LayoutFollowsTheWidthAndTheTextPane) {
    struct Case {
        int width;
        bool pane;
        int canvas, viewerLeft, flip, notes, antPost, overlay, next, prev;
    };
    const std::vector<Case> cases = {
        {1024, true, 481, 769, 689, 594, 499, 404, 453, 419},
        {1024, false, 731, 1019, 736, 641, 546, 451, 500, 466},
        {800, true, 336, 624, 512, 417, 322, 227, 276, 242},
        {1280, true, 648, 936, 856, 761, 666, 571, 620, 586},
    };
    for (const auto& c : cases) {
        // The pane is toggled only when its state differs, so each case starts from the state it
        // names. The last case leaves the pane shown, which is why the icon afterwards is the
        // show-text picture.
        if (App::get().ShowText != c.pane)
            w->ShowTextButton->Event_MouseDown(5, 5);
        w->setWidth(c.width);
        // The test waits up to 2000 ms for the new width to arrive, then lays the window out
        // itself.
        Runtime::processEventsUntil([&] { return w->Width() == c.width; }, 2000);
        ASSERT_EQ(w->Width(), c.width);
        w->HandleResize();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(w->Canvas1->Width(), c.canvas);
        EXPECT_EQ(w->webViewer->Left(), c.viewerLeft);
        EXPECT_EQ(w->webViewer->Visible(), c.pane);
        EXPECT_EQ(w->FlipButton->Left(), c.flip);
        EXPECT_EQ(w->NotesIcon->Left(), c.notes);
        EXPECT_EQ(w->AntPostIcon->Left(), c.antPost);
        EXPECT_EQ(w->freqZoneIcon->Left(), c.overlay);
        EXPECT_EQ(w->freqZoneNextIcon->Left(), c.next);
        EXPECT_EQ(w->freqZonePrevIcon->Left(), c.prev);
        // Locked to the right edge.
        EXPECT_EQ(w->PrintButton->Left(), c.width - 190);
        EXPECT_EQ(w->ShowTextButton->Left(), c.width - 95);
        EXPECT_EQ(w->PopupMenu1->Left(), c.width - 158);
    }
    EXPECT_EQ(w->ShowTextButton->icon, Pictures::show_text_icon());
    // Asking for 500 px leaves the window at 800 px, its minimum width.
    w->setWidth(1024);
    w->setWidth(500);
    EXPECT_EQ(w->Width(), 800); // the minimum
}

TEST_F(MainWindowTest, ArrowKeysMoveTheSelectionAndStopAtTheEnds) {
    const int last = w->namesListbox->ListCount() - 1;
    // The keys are passed as one-character strings: char(31) is down and char(30) is up. Up on row
    // 0 and down on the last row leave the selection where it is.
    const std::string down(1, char(31)), up(1, char(30));
    w->Event_KeyDown(up);
    EXPECT_EQ(w->namesListbox->ListIndex(), 0);
    w->Event_KeyDown(down);
    EXPECT_EQ(w->namesListbox->ListIndex(), 1);
    w->namesListbox->setListIndex(last);
    w->Event_KeyDown(down);
    EXPECT_EQ(w->namesListbox->ListIndex(), last);
}

// The handler collects the URL instead of opening it, and is removed again before the checks. The
// expected host is the local test address.
TEST_F(MainWindowTest, ProductButtonOpensTheStimulatorPage) {
    std::vector<std::string> urls;
    Desktop::setShowURLHandler([&](const std::string& u) { urls.push_back(u); });
    w->PulsendaButton->Event_MouseDown(5, 5);
    Desktop::setShowURLHandler(nullptr);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "https://127.0.0.1:9/desktop-redirects/conchiva-desktop.php?product=Pulsenda");
}

// The File menu holds its items in this order, with one separator. Print has its shortcut and
// every item has an action; Quit is a QuitMenuItem.
TEST_F(MainWindowTest, MenuBarHoldsTheFileItemsBoundToTheWindow) {
    ASSERT_TRUE(w->FileMenu());
    std::vector<std::string> names;
    for (const auto& item : w->FileMenu()->Items)
        names.push_back(item->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"FileAboutConchiva", "FileCheckForUpdates", "FilePrint",
                                               "UntitledSeparator", "FileQuit"}));
    EXPECT_EQ(w->FilePrint()->Shortcut, "Cmd+P");
    EXPECT_TRUE(w->FilePrint()->Action);
    EXPECT_TRUE(w->FileAboutConchiva()->Action);
    EXPECT_TRUE(w->FileCheckForUpdates()->Action);
    EXPECT_TRUE(dynamic_cast<QuitMenuItem*>(w->FileQuit().get()));
}

// The first activation sets updateRequested and arms a single-shot 5000 ms timer. A second
// activation, with the flag already set, leaves the disabled timer off.
TEST_F(MainWindowTest, FirstActivationArmsTheUpdateTimerOnce) {
    App::get().updateRequested = false;
    w->Timer1.setEnabled(false);
    w->Event_Activate();
    EXPECT_TRUE(App::get().updateRequested);
    EXPECT_EQ(w->Timer1.Mode(), Timer::ModeSingle);
    EXPECT_TRUE(w->Timer1.Enabled());
    EXPECT_EQ(w->Timer1.Period(), 5000);
    w->Timer1.setEnabled(false);
    w->Event_Activate();
    EXPECT_FALSE(w->Timer1.Enabled());
}

namespace {
// The application object of a start: it sets up the main window as the splash screen's timer does.
class StartingApp : public App {
public:
    // Event_Open runs the start code given here, so a test's start runs when Runtime::run opens
    // the application.
    explicit StartingApp(std::function<void()> start) : m_start(std::move(start)) {}
    void Event_Open() override { m_start(); }

private:
    std::function<void()> m_start;
};

// A start runs once per process, so each start below runs in a process of its own, with private
// user folders; what it finds wrong goes to stderr and into its exit code.
void startInOwnProcess(const std::function<int()>& start) {
    // After 120 s SIGALRM ends the process by its default action, so EXPECT_EXIT sees a signal
    // instead of exit code 0.
    alarm(120); // a start that never ends is killed, and the test fails
    int code = 1;
    {
        // The inner scope ends PrivateXdg before _exit, because _exit runs no destructors and no
        // atexit handlers. For the same reason stderr is flushed by hand.
        PrivateXdg xdg;
        // Both site hosts point at port 9 on the local machine, so no start reaches an outside
        // site.
        setenv("CONCHIVA_WEB_HOST", "127.0.0.1:9", 1);
        setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
        // Message boxes go to stderr with a "message: " prefix, which the EXPECT_EXIT patterns
        // match.
        Desktop::setMsgBoxHandler([](const std::string& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); });
        // The window is registered with the secondary windows before the start runs.
        Window1::registerWithSecondaryWindows();
        code = start();
    }
    std::fflush(stderr);
    _exit(code);
}

// What the program does before its main window, on the bundled content: its resources, the scratch
// folder and the language texts.
void prepareBundledStart() {
    App::get().resourcesFolder = App::getResourcesFolder();
    App::prepareScratchFolder();
    Strings::loadLangFilesFromDisk();
}

// Notes, when the first row is selected, whether the pictures its page refers to are in place.
void notePicturesAtFirstPage(Window1& w, bool& there) {
    // The existing Change handler is captured by value and run after the check, so the pictures
    // are checked before the page for the new row loads. Each change overwrites the flag, so it
    // holds the result for the latest selection.
    auto change = w.namesListbox->Change;
    w.namesListbox->Change = [change, &there] {
        auto scratch = App::scratchFolder();
        there = scratch->Child("pulsendaProSmall.jpg")->Exists();
        for (const char* legend : {"ElectricalFrequencyLegend", "LaserFrequencyLegend", "ChromaticFrequencyLegend"})
            there = there && scratch->Child(std::string(legend) + ".jpg")->Exists();
        change();
    };
}

// What a start in its own process finds wrong goes to stderr, and makes its exit code 3.
struct StartChecks {
    int code = 0;
    // A failed check prints its reason and sets code 3 without stopping, so one run reports every
    // failure.
    void expect(bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "wrong: %s\n", what.c_str());
            code = 3;
        }
    }
};
// One of the user's own files as a database with the program's key, not yet connected.
std::shared_ptr<SQLDatabase> perUserDatabase(const std::string& name) {
    // This opens the user's own file with the program's key, to read what the program stored.
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = App::perUserFolder()->Child(name);
    db->EncryptionKey = Settings::DatabaseKey();
    return db;
}
} // namespace

// An empty resources folder makes the images database unopenable during the read-ahead. The run
// must end with exit code 0 after printing the cause and then the user's message. The child
// returns 2 if the scratch folder was left behind.
TEST(MainWindowStart, AContentDatabaseThatCannotBeOpenedEndsTheProgramAfterItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startInOwnProcess([] {
                    TempDir empty;
                    Runtime::run(std::make_unique<StartingApp>([&] {
                        App& app = App::get();
                        // The language that loadLangFilesFromDisk returns becomes the session
                        // language.
                        app.currLang = Strings::loadLangFilesFromDisk();
                        app.resourcesFolder = std::make_shared<FolderItem>(empty.path());
                        App::prepareScratchFolder();
                        // As the program starts: the failure is found while reading ahead.
                        Window1::readContentAhead();
                        Window1::instance().setup(false);
                    }));
                    // The run ended; the main window's Close event removed the scratch folder.
                    const bool scratchLeft = App::scratchFolder()->Exists();
                    if (scratchLeft)
                        std::fprintf(stderr, "the scratch folder is left\n");
                    return scratchLeft ? 2 : 0;
                }),
                ::testing::ExitedWithCode(0),
                // The cause first, in one line, for a report; then the user's message.
                "conchiva: [^\n]*/hinh.dat: the database file does not exist\n.*"
                "message: Sorry, there was an error connecting to the images database");
}

// The start-up reads the content ahead while the windows are made, and the set-up takes it only when
// it was read for the language and files the set-up needs: read ahead in English and started in
// Spanish, the set-up opens the Spanish texts. Either way the pictures the first page refers to are
// written before it loads.
TEST(MainWindowStart, ContentReadAheadIsTakenOnlyForTheFilesItWasReadFor) {
    // Runs two starts, each in its own process. Both read the content ahead in English; the second
    // then switches to Spanish before the set-up, which must open tu-es.dat instead of using what
    // was read ahead. In both starts the list must fill and the pictures must exist before the
    // first page.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool switchLanguage : {false, true}) {
        SCOPED_TRACE(switchLanguage ? "language switched after the read-ahead" : "same language");
        EXPECT_EXIT(startInOwnProcess([switchLanguage] {
                        App& app = App::get();
                        prepareBundledStart();
                        app.currLang = Strings::kEnglish;
                        Window1::readContentAhead();
                        if (switchLanguage)
                            app.currLang = Strings::kSpanish;
                        Window1& w = Window1::instance();
                        bool picturesThere = false;
                        notePicturesAtFirstPage(w, picturesThere);
                        w.setup(false);
                        StartChecks checks;
                        const std::string texts = switchLanguage ? "tu-es.dat" : "tu.dat";
                        checks.expect(app.txtDB && app.txtDB->IsConnected() && app.txtDB->DatabaseFile->Name() == texts,
                                      "not the texts of " + texts);
                        checks.expect(app.ListItems.size() > 100 &&
                                          w.namesListbox->ListCount() == int(app.ListItems.size()),
                                      "the list is not there");
                        checks.expect(picturesThere, "the first page came before its pictures");
                        // The read-ahead content is dropped once the checks are done.
                        Window1::dropContentReadAhead();
                        return checks.code;
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A Spanish start: the pop-up must show Spanish without its Change handler running, which would
// rebuild the window. The count label must be in Spanish, the Spanish texts open, and the pictures
// in place before the first page.
TEST(MainWindowStart, StartingInSpanishShowsTheLanguageTheCountAndThePicturesBeforeTheFirstPage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startInOwnProcess([] {
                    App& app = App::get();
                    prepareBundledStart();
                    app.currLang = Strings::kSpanish;
                    Window1& w = Window1::instance();
                    int languageChoices = 0;
                    auto choose = w.PopupMenu1->Change;
                    // This wrapper counts pop-up changes during the set-up; showing the saved
                    // language must not count as one.
                    w.PopupMenu1->Change = [&] {
                        ++languageChoices;
                        choose();
                    };
                    // When the first page loads, the pictures it refers to are there.
                    bool picturesThere = false;
                    notePicturesAtFirstPage(w, picturesThere);
                    w.setup(false);
                    StartChecks checks;
                    checks.expect(w.PopupMenu1->Text() == Strings::kSpanish,
                                  "the pop-up shows " + w.PopupMenu1->Text());
                    checks.expect(languageChoices == 0, "showing the language rebuilt the window");
                    checks.expect(w.ListItemsCountText->Text() ==
                                      Str(int64_t(app.ListItems.size() - 4)) + Strings::translate("ITEMS"),
                                  "the count label reads '" + w.ListItemsCountText->Text() + "'");
                    checks.expect(picturesThere, "the first page came before its pictures");
                    checks.expect(app.txtDB && app.txtDB->DatabaseFile->Name() == "tu-es.dat", "not the Spanish texts");
                    return checks.code;
                }),
                ::testing::ExitedWithCode(0), "");
}

// Quitting: every window disappears at once and the notes are put away; the last statistics send
// comes after, unseen, and no window comes back while it waits.
TEST(MainWindowStart, QuittingHidesEveryWindowBeforeTheStatisticsAreSent) {
    // A local server on a free port (port 0 asks the system to choose one) stands in for the
    // secure site. It accepts the statistics probe, checks that every window is hidden and the
    // notes closed, asks the update window to show, and aborts the socket so the probe fails at
    // once. Close must have let the probe happen before it returns.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startInOwnProcess([] {
                    prepareBundledStart();
                    Window1& w = Window1::instance();
                    w.setup(false);
                    UpdateCheck& update = UpdateCheck::instance();
                    update.Show();
                    // The secure site takes the probe's connection, then drops it: the probe fails at once.
                    QTcpServer site;
                    // Exit code 2 tells a server that could not listen apart from a failed check.
                    if (!site.listen(QHostAddress::LocalHost, 0))
                        return 2;
                    // The secure host is set after the set-up, so only the send made while
                    // quitting reaches this server.
                    setenv("CONCHIVA_SECURE_HOST", ("127.0.0.1:" + std::to_string(site.serverPort())).c_str(), 1);
                    StartChecks checks;
                    bool probed = false;
                    QObject::connect(&site, &QTcpServer::newConnection, [&] {
                        probed = true;
                        checks.expect(!w.Visible() && !update.Visible(), "a window was on screen during the send");
                        checks.expect(!App::get().notesDB->IsConnected(), "the notes were open during the send");
                        // An offer that a check brings now shows nothing.
                        update.Show();
                        while (QTcpSocket* s = site.nextPendingConnection())
                            s->abort();
                    });
                    w.Close();
                    checks.expect(probed, "the statistics send did not probe the site");
                    checks.expect(!w.Visible() && !update.Visible(), "a window came back");
                    return checks.code;
                }),
                ::testing::ExitedWithCode(0), "");
}

// The window's Close ends the program's state: the scratch folder goes and the notes close. The run's
// start is stored after the window is up; a window closed before then still leaves one finished run,
// its start no later than its stop.
TEST(MainWindowStart, CloseRemovesTheScratchFolderClosesTheNotesAndRecordsTheWholeRun) {
    // Close with no event in between must remove the scratch folder and close the notes. stat.dat
    // must then hold one run with a stop time and a start no later than its stop. Each failure has
    // its own exit code: 4, 5, 2 or 3.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startInOwnProcess([] {
                    prepareBundledStart();
                    Window1& w = Window1::instance();
                    w.setup(false);
                    auto scratch = App::scratchFolder();
                    if (!scratch->Exists())
                        return 4;
                    w.Close(); // no event ran in between
                    if (scratch->Exists() || App::get().notesDB->IsConnected()) {
                        std::fprintf(stderr, "scratch folder left %d, notes open %d\n", int(scratch->Exists()),
                                     int(App::get().notesDB->IsConnected()));
                        return 5;
                    }
                    auto db = perUserDatabase("stat.dat");
                    if (!db->Connect())
                        return 2;
                    auto rs = db->SQLSelect("SELECT start, stop FROM stats");
                    int runs = 0;
                    bool ordered = true;
                    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
                        ++runs;
                        ordered = ordered && !rs->Field("stop")->IsNull() &&
                                  rs->Field("start")->IntegerValue() <= rs->Field("stop")->IntegerValue();
                    }
                    if (runs != 1 || !ordered)
                        std::fprintf(stderr, "runs %d, ordered %d\n", runs, int(ordered));
                    return runs == 1 && ordered ? 0 : 3;
                }),
                ::testing::ExitedWithCode(0), "");
}

// Log-out or kill while the user types a note: the editor closes as Cancel closes it (nothing
// stored, its text gone), and the program quits through the main window's Close, which stores the
// run and removes the scratch folder.
TEST(MainWindowStart, AQuitSignalWithTheNotesEditorOpenClosesItAsCancelAndQuitsThroughTheClose) {
    // A session end while a note is being typed. The notes icon is clicked from the event loop,
    // and a 10 ms timer waits for the editor, types text and raises SIGTERM. After the run the
    // editor must be closed and empty, no note stored, the scratch folder gone, and one finished
    // run recorded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        startInOwnProcess([] {
            prepareBundledStart();
            Runtime::quitOnTerminationSignals();
            StartChecks checks;
            Timer openEditor, typeAndSignal;
            std::shared_ptr<ListItem> entry;
            Runtime::run(std::make_unique<StartingApp>([&] {
                Window1& w = Window1::instance();
                w.setup(false);
                w.namesListbox->setListIndex(App::get().chartsRowIndex + 1);
                entry = w.selectedItem();
                // From the event loop, as a click would: the editor's own loop runs meanwhile.
                openEditor.setPeriod(0);
                openEditor.Action = [&w] { w.NotesIcon->Event_MouseDown(10, 10); };
                openEditor.setMode(Timer::ModeSingle);
                openEditor.setEnabled(true);
                typeAndSignal.setPeriod(10);
                typeAndSignal.Action = [&typeAndSignal] {
                    NotesEditWindow& editor = NotesEditWindow::instance();
                    if (!editor.Visible())
                        return;
                    // The timer turns itself off before it types and signals, so it fires only
                    // once while the quit goes on.
                    typeAndSignal.setEnabled(false);
                    editor.NotesTextArea->setText("typed when the session ended");
                    ::raise(SIGTERM);
                };
                typeAndSignal.setMode(Timer::ModeMultiple);
                typeAndSignal.setEnabled(true);
            }));
            checks.expect(entry != nullptr, "an entry was selected");
            NotesEditWindow& editor = NotesEditWindow::instance();
            checks.expect(!editor.Visible() && editor.NotesTextArea->Text().empty(), "the editor closed as Cancel");
            checks.expect(!App::scratchFolder()->Exists(), "the scratch folder is removed");
            auto notes = perUserDatabase("notes.db");
            checks.expect(notes->Connect(), "the notes open");
            auto rs = notes->SQLSelect("SELECT count(*) AS n FROM notes");
            checks.expect(rs && rs->Field("n")->IntegerValue() == 0, "no note was stored");
            auto stats = perUserDatabase("stat.dat");
            // This counts the finished runs. A failed connect leaves runs null, so the check below
            // fails instead of dereferencing it.
            auto runs =
                stats->Connect() ? stats->SQLSelect("SELECT count(*) AS n FROM stats WHERE stop IS NOT NULL") : nullptr;
            checks.expect(runs && runs->Field("n")->IntegerValue() == 1, "the run is stored");
            return checks.code;
        }),
        ::testing::ExitedWithCode(0), "");
}
