// Runs conchiva-render on the bundle's content: every view of every entry gives a picture and every
// entry a page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "tests/content/ContentFixture.h"

namespace fs = std::filesystem;

namespace {
// The bundle directory is supplied by the build as a macro.
const std::string kBundle = CONCHIVA_BUNDLE_DIR;


// The files the tool must write, from the text database itself.
std::vector<std::string> expectedFiles(SQLDatabase& db) {
    // The header's page and picture and the contact sheet are expected whatever the content.
    std::vector<std::string> files = {"Header-0.html", "Header-0.png", "contact-sheet.png"};
    const std::pair<const char*, const char*> groups[] = {{"Charts", "ChartInfo"}, {"Protocols", "ProtocolInfo"}};
    for (const auto& [type, table] : groups) {
        auto rs = db.SQLSelect(std::string("SELECT id, ant_left_image_id, ant_right_image_id, post_left_image_id,"
                                           " post_right_image_id FROM ") +
                               table);
        // Each chart or protocol gives its page and one picture per nonzero view id.
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            const std::string base = std::string(type) + "-" + rs->Field("id")->StringValue();
            files.push_back(base + ".html");
            const char* columns[] = {"ant_left_image_id", "ant_right_image_id", "post_left_image_id",
                                     "post_right_image_id"};
            for (int view = 0; view < 4; ++view)
                if (rs->Field(columns[view])->IntegerValue() != 0)
                    files.push_back(base + "-view" + std::to_string(view) + ".png");
        }
    }
    auto rs = db.SQLSelect("SELECT id, image_id, background_id FROM PointInfo");
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        const std::string base = "Points-" + rs->Field("id")->StringValue();
        files.push_back(base + ".html");
        const int64_t side = rs->Field("background_id")->IntegerValue();
        // A point gets pictures only with an image id and background 1 (views 0 and 1) or 2 (views
        // 2 and 3); otherwise it gets only its page.
        if (rs->Field("image_id")->IntegerValue() == 0 || (side != 1 && side != 2))
            continue;
        for (int view : side == 1 ? std::vector<int>{0, 1} : std::vector<int>{2, 3})
            files.push_back(base + "-view" + std::to_string(view) + ".png");
    }
    return files;
}
} // namespace

// Every file is written but one whose name a folder takes: that one is named, and the run fails.
TEST(Render, EveryViewAndPageOfTheBundleContent) {
    ASSERT_TRUE(fs::exists(kBundle + "/Resources/tu.dat")) << "the bundle has no content";
    TempDir out, logs;
    // A directory named like the header page makes writing that one file fail, while the tool goes
    // on with the rest.
    fs::create_directory(out.file("Header-0.html"));
    const std::string command = "'" + kBundle + "/bin/conchiva-render' --out '" + out.path() +
                                "' --overlay 0 --search ear 2> '" + logs.file("errors") + "'";
    // std::system returns a wait status, so the exit code is read through WIFEXITED and
    // WEXITSTATUS; stderr goes to the log file.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(logs.file("errors")).find("cannot write Header-0.html"), std::string::npos)
        << readFile(logs.file("errors"));

    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(kBundle + "/Resources/tu.dat");
    db.EncryptionKey = bundleKey();
    ASSERT_TRUE(db.Connect());

    const auto files = expectedFiles(db);
    EXPECT_GT(files.size(), 10u);
    for (const auto& name : files) {
        if (name == "Header-0.html")
            continue;
        const std::string path = out.file(name);
        EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 0) << name;
        // Each picture file must also decode as PNG.
        if (name.ends_with(".png")) {
            EXPECT_TRUE(Picture::FromPNGData(readFile(path))) << name;
        }
    }
    // Nothing written that is not an entry's.
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(out.path()))
        written += entry.is_regular_file() ? 1 : 0;
    // The blocking directory is not a regular file, so the count must be one less than the
    // expected list.
    EXPECT_EQ(written, files.size() - 1);
}

// A damaged content database is named and nothing is rendered from it.
TEST(Render, ADamagedDatabaseIsNamedAndTheRunFails) {
    ASSERT_TRUE(fs::exists(kBundle + "/Resources/tu.dat")) << "the bundle has no content";
    TempDir bundle, out, logs;
    fs::copy(kBundle, bundle.path(), fs::copy_options::recursive);
    // The file must be larger than 40 KiB before page 40 is damaged.
    ASSERT_GT(fs::file_size(bundle.file("Resources/tu.dat")), 40u * 1024);
    ASSERT_TRUE(damagePage(bundle.file("Resources/tu.dat"), 40));

    const std::string command =
        "'" + bundle.file("bin/conchiva-render") + "' --out '" + out.path() + "' 2> '" + logs.file("errors") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(logs.file("errors")).find("cannot open " + bundle.file("Resources/tu.dat")), std::string::npos)
        << readFile(logs.file("errors"));
    // No contact sheet is written, so rendering did not go ahead.
    EXPECT_FALSE(fs::exists(out.file("contact-sheet.png")));
}
