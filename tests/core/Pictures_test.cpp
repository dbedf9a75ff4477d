/*
 * Tests the picture cache and the list of picture names. PictureResources is built from a function
 * that gives the folder to read from. The tests count that function's calls to show when the
 * folder is looked at again, and compare shared pointers to show that a picture once read is
 * handed out as the same object. The Pictures tests check the fixed name list against the bundle's
 * files and against its split into English and Spanish sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "core/PictureResources.h"
#include "core/Pictures.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

namespace fs = std::filesystem;

namespace {
// Writes a picture `width` pixels wide and 3 high as a PNG at `path`; the width tells afterwards
// which of two writes a loaded picture came from.
void savePng(const std::string& path, int width) { Picture::New(width, 3)->SaveAsPNG(FolderItem(path)); }
} // namespace

TEST(PictureResources, ReadsOnceAndKeepsThePicture) {
    TempDir dir;
    PictureResources resources([&] { return std::make_shared<FolderItem>(dir.path()); });
    savePng(dir.file("BkgFade.png"), 4);

    auto first = resources.picture("BkgFade.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 4);

    // The same pointer comes back although the file then holds a 9-wide picture, and again once
    // the file is gone: after the first read, the disk is not looked at for this name.
    savePng(dir.file("BkgFade.png"), 9); // replaced on disk after it loaded
    EXPECT_EQ(resources.picture("BkgFade.png"), first);
    fs::remove(dir.file("BkgFade.png"));
    EXPECT_EQ(resources.picture("BkgFade.png"), first);
}

TEST(PictureResources, AMissingFileIsLookedForAgain) {
    TempDir dir;
    int folderAsked = 0;
    PictureResources resources([&] {
        ++folderAsked;
        return std::make_shared<FolderItem>(dir.path());
    });
    savePng(dir.file("print_icon.png"), 5);

    // Both calls come back empty, yet once the file is written the next call reads it, so a failed
    // load is not remembered.
    EXPECT_FALSE(resources.picture("print_icon_es.png"));
    EXPECT_FALSE(resources.picture("print_icon_es.png"));
    ASSERT_TRUE(resources.picture("print_icon.png")); // the English file still loads

    savePng(dir.file("print_icon_es.png"), 6);
    auto es = resources.picture("print_icon_es.png");
    ASSERT_TRUE(es);
    EXPECT_EQ(es->Width(), 6);
    // Once a picture is held, asking for it again does not call the folder function.
    const int asked = folderAsked;
    resources.picture("print_icon_es.png");
    EXPECT_EQ(folderAsked, asked);
}

// The start-up reads the window's pictures on a worker thread while the GUI thread asks for some of
// them: each is read once, and every thread gets the same picture.
TEST(PictureResources, ThreadsAskingAtOnceShareOneReading) {
    TempDir dir;
    std::atomic<int> folderAsked = 0;
    PictureResources resources([&] {
        ++folderAsked;
        return std::make_shared<FolderItem>(dir.path());
    });
    savePng(dir.file("BkgFade.png"), 400);
    // `got` is sized before the threads start and never resized, so each thread's reference to its
    // own slot stays valid and no two threads write the same element.
    std::vector<std::shared_ptr<Picture>> got(8);
    std::vector<std::thread> threads;
    for (auto& picture : got)
        threads.emplace_back([&] { picture = resources.picture("BkgFade.png"); });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(got[0]);
    for (const auto& picture : got)
        EXPECT_EQ(picture, got[0]);
    // One call of the folder function for eight concurrent requests shows that a single reading
    // served them all.
    EXPECT_EQ(folderAsked, 1);
}

TEST(PictureResources, ReadsJpegAndGivesNoneWithoutAFolder) {
    TempDir dir;
    ASSERT_TRUE(Picture::New(7, 3, 24)->SaveAsJPEG(FolderItem(dir.file("pulsendaProSmall.jpg"))));
    PictureResources resources([&] { return std::make_shared<FolderItem>(dir.path()); });
    auto jpeg = resources.picture("pulsendaProSmall.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Width(), 7);

    // A folder function that gives a null folder makes the request come back empty rather than
    // fail.
    PictureResources nowhere([] { return FolderItemPtr(); });
    EXPECT_FALSE(nowhere.picture("BkgFade.png"));
}

TEST(Pictures, EveryAccessorHasItsFile) {
    const auto& names = Pictures::names();
    // 59 distinct names, 24 of them ending in `_es`.
    EXPECT_EQ(names.size(), 59u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("_es"); }), 24);
    EXPECT_EQ(Pictures::fileName("pulsendaProSmall"), "pulsendaProSmall.jpg");
    EXPECT_EQ(Pictures::fileName("notes_icon_over_es"), "notes_icon_over_es.png");

    // The bundle that the content builder makes must hold each of them.
    const std::string resources = std::string(CONCHIVA_BUNDLE_DIR) + "/Resources";
    // Checking one known file first turns an empty bundle into one clear failure instead of one
    // failure per name.
    ASSERT_TRUE(fs::exists(resources + "/BkgFade.png")) << "no pictures in the bundle";
    for (const auto& n : names)
        EXPECT_TRUE(fs::exists(resources + "/" + Pictures::fileName(n))) << n;
}

// Each language's pictures: its own buttons and every picture without a twin, never the other's.
TEST(Pictures, EachLanguageShowsItsOwnButtons) {
    const auto english = Pictures::ofLanguage(false), spanish = Pictures::ofLanguage(true);
    const auto has = [](const std::vector<std::string>& v, const std::string& n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    // 59 names less the 24 `_es` ones leaves 35 for English; Spanish has as many, because each of
    // its 24 `_es` names takes the place of one English twin.
    EXPECT_EQ(english.size(), Pictures::names().size() - 24);
    EXPECT_EQ(spanish.size(), english.size());
    for (const char* neutral : {"BkgFade", "Default", "pulsendaProSmall", "clear_search_light", "pulsenda_icon",
                                "FrequencyModeSelectorNext_over"}) {
        EXPECT_TRUE(has(english, neutral)) << neutral;
        EXPECT_TRUE(has(spanish, neutral)) << neutral;
    }
    for (const char* twin : {"print_icon", "notes_icon_over", "zones_hide", "cancel_over"}) {
        EXPECT_TRUE(has(english, twin)) << twin;
        EXPECT_FALSE(has(english, std::string(twin) + "_es")) << twin;
        EXPECT_TRUE(has(spanish, std::string(twin) + "_es")) << twin;
        EXPECT_FALSE(has(spanish, twin)) << twin;
    }
}
