/*
 * Exercises FolderItem and SpecialFolder against real folders made for each test. It covers path
 * normalising, numbered listings and URL encoding, then creating, deleting, copying, replacing and
 * moving items aside, then the permission rules for private files and folders. Environment
 * settings are held in EnvVar and PrivateXdg locals, so XDG_* and TMPDIR point where each test
 * needs. Expectations are checked with readFile, fileMode, readlink and stat-level helpers, not
 * through FolderItem, so a wrong answer cannot confirm itself. Where a link sits at a name, its
 * target lies outside the test folder and is checked for being left unchanged.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(FolderItem, PathsNamesAndParents) {
    // The doubled slash collapses, "." drops and the trailing slash goes, which gives "/a/b/c".
    FolderItem item("/a//b/./c/");
    EXPECT_EQ(item.AbsolutePath(), "/a/b/c");
    EXPECT_EQ(item.Name(), "c");
    EXPECT_EQ(item.Parent()->AbsolutePath(), "/a/b");
    EXPECT_EQ(item.Child("d")->AbsolutePath(), "/a/b/c/d");
    EXPECT_EQ(FolderItem("/a").Parent()->AbsolutePath(), "/");
    // The root has no parent.
    EXPECT_EQ(FolderItem("/").Parent(), nullptr);
    EXPECT_EQ(FolderItem("/").Child("etc")->AbsolutePath(), "/etc");
    // ".." never climbs above the root: "/a/../.." is "/", and then "b/.." is "/" again.
    EXPECT_EQ(FolderItem("/a/../../b/..").AbsolutePath(), "/");
    EXPECT_EQ(FolderItem("/x/\xff\xfe").Name(), "\xff\xfe"); // not UTF-8: kept byte for byte
    // A child is one name inside this folder, never a path leading elsewhere.
    for (const std::string bad : {"", ".", "..", "x/y", "../etc"})
        EXPECT_EQ(item.Child(bad), nullptr) << bad;
}

TEST(FolderItem, ItemsAreNumberedFromOneInByteOrder) {
    TempDir dir;
    for (const std::string name : {"b.txt", "a.txt", ".hidden", "B.txt", "ñ.txt"})
        writeFile(dir.file(name), "x");
    FolderItem folder(dir.path());
    ASSERT_TRUE(folder.Child("sub")->CreateAsFolder());

    // The five files plus "sub" make six; ".hidden" counts, so dot names are listed.
    ASSERT_EQ(folder.Count(), 6);
    std::vector<std::string> names;
    for (int i = 1; i <= folder.Count(); ++i)
        names.push_back(folder.Item(i)->Name());
    // This is byte order, not locale order: '.' (0x2E) comes before 'B' (0x42), uppercase before
    // lowercase, and "ñ" starts with byte 0xC3, above every ASCII letter, so it comes last.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.txt", "a.txt", "b.txt", "sub", "ñ.txt"}));
    // Valid indices run from 1 to Count, so 0 and Count+1 both give nullptr.
    EXPECT_EQ(folder.Item(0), nullptr);
    EXPECT_EQ(folder.Item(7), nullptr);
    EXPECT_TRUE(folder.Item(5)->Directory());
    EXPECT_FALSE(folder.Item(1)->Directory());
    // A plain file and a missing path both count as 0 items rather than failing.
    EXPECT_EQ(FolderItem(dir.file("a.txt")).Count(), 0);
    EXPECT_EQ(FolderItem(dir.file("missing")).Count(), 0);
}

TEST(FolderItem, URLPathPercentEncodesEverythingButUnreservedAndSlash) {
    TempDir dir;
    FolderItem folder(dir.path());
    auto spaced = folder.Child("Conchiva PC");
    ASSERT_TRUE(spaced->CreateAsFolder());
    EXPECT_EQ(spaced->URLPath(), "file://" + dir.path() + "/Conchiva%20PC/"); // a folder ends with "/"
    // '~', '_', '-' and '.' are unreserved and pass through unchanged, while the space above
    // became %20.
    EXPECT_EQ(spaced->Child("a~b_c-d.png")->URLPath(), "file://" + dir.path() + "/Conchiva%20PC/a~b_c-d.png");
    // "ñ" is the two UTF-8 bytes C3 B1, each encoded; '#', '?', '%', '&' and '\'' are all encoded
    // too.
    EXPECT_EQ(FolderItem("/x/ñ#?%&'.png").URLPath(), "file:///x/%C3%B1%23%3F%25%26%27.png");
}

TEST(FolderItem, CreateAndDeleteFilesFoldersAndLinks) {
    TempDir dir;
    FolderItem folder(dir.path());
    auto sub = folder.Child("sub");
    EXPECT_FALSE(sub->Exists());
    EXPECT_TRUE(sub->CreateAsFolder());
    EXPECT_FALSE(sub->CreateAsFolder()); // already there
    EXPECT_TRUE(sub->Exists());
    EXPECT_TRUE(sub->Directory());

    writeFile(dir.file("sub/f"), "data");
    EXPECT_FALSE(sub->Delete()); // not empty
    // Removing the file empties the folder, so the next Delete succeeds.
    EXPECT_TRUE(sub->Child("f")->Delete());
    EXPECT_TRUE(sub->Delete());
    EXPECT_FALSE(sub->Exists());
    EXPECT_FALSE(sub->Delete()); // nothing left to delete
}

TEST(FolderItem, NewFoldersArePrivateAndMakePrivateTightensOnlyWhatIsLooser) {
    TempDir dir;
    ASSERT_TRUE(FolderItem(dir.file("made")).CreateAsFolder());
    // A folder made by CreateAsFolder gets mode 0700.
    EXPECT_EQ(fileMode(dir.file("made")), 0700u);

    writeFile(dir.file("outside"), "x");
    ::chmod(dir.file("outside").c_str(), 0644);
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), dir.file("link").c_str()), 0);
    struct Case {
        const char* name;
        bool folder;
        mode_t before;
        bool result;
        mode_t after;
    };
    // MakePrivate clears the group and other bits and keeps the owner's: 0644 becomes 0600, 0755
    // becomes 0700, and 0444 becomes 0400, so no write bit is added. Modes that are already
    // private are left alone and still return true.
    const std::vector<Case> cases = {
        {"loose file", false, 0644, true, 0600},   {"executable file", false, 0755, true, 0700},
        {"private file", false, 0600, true, 0600}, {"read-only file", false, 0444, true, 0400},
        {"loose folder", true, 0755, true, 0700},  {"private folder", true, 0700, true, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.folder)
            ::mkdir(path.c_str(), 0700);
        else
            writeFile(path, "data");
        ::chmod(path.c_str(), c.before);
        EXPECT_EQ(FolderItem(path).MakePrivate(), c.result);
        EXPECT_EQ(fileMode(path), c.after);
    }
    // A link is never followed, and a missing item is not made.
    EXPECT_FALSE(FolderItem(dir.file("link")).MakePrivate());
    // The target keeps 0644, so no chmod went through the link.
    EXPECT_EQ(fileMode(dir.file("outside")), 0644u);
    // A missing path fails, and the following check shows MakePrivate did not create it.
    EXPECT_FALSE(FolderItem(dir.file("missing")).MakePrivate());
    EXPECT_FALSE(FolderItem(dir.file("missing")).Exists());
}

TEST(FolderItem, ResolvedFollowsEveryLinkOnThePath) {
    TempDir dir;
    ASSERT_TRUE(FolderItem(dir.file("real")).CreateAsFolder());
    ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("link").c_str()), 0);
    // Child and then Parent lead back to ".../link" itself, so Resolved has to follow the link
    // there.
    auto resolved = FolderItem(dir.file("link")).Child("sub")->Parent()->Resolved();
    ASSERT_NE(resolved, nullptr);
    // The expected side is resolved too, so any link above the temporary folder counts on both
    // sides.
    EXPECT_EQ(resolved->AbsolutePath(), FolderItem(dir.file("real")).Resolved()->AbsolutePath());
    EXPECT_TRUE(resolved->Directory());
    // A path that does not exist resolves to nullptr.
    EXPECT_EQ(FolderItem(dir.file("gone")).Resolved(), nullptr);
}

TEST(FolderItem, DeletingALinkRemovesTheLinkNotItsTarget) {
    TempDir dir;
    ASSERT_TRUE(FolderItem(dir.file("target")).CreateAsFolder());
    writeFile(dir.file("target/keep"), "precious");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);

    FolderItem link(dir.file("link"));
    // Exists reports the link itself, which is why the dangling link at 446 also exists.
    EXPECT_TRUE(link.Exists());
    EXPECT_TRUE(link.IsSymbolicLink());
    EXPECT_FALSE(link.Directory()); // a link to a folder is not followed
    // The link is not treated as a folder, so it lists nothing.
    EXPECT_EQ(link.Count(), 0);
    EXPECT_TRUE(link.Delete());
    EXPECT_FALSE(link.Exists());
    EXPECT_EQ(readFile(dir.file("target/keep")), "precious");

    FolderItem dangling(dir.file("dangling"));
    EXPECT_TRUE(dangling.Exists());
    EXPECT_TRUE(dangling.Delete());
    EXPECT_FALSE(dangling.Exists());
}

TEST(FolderItem, CopyFileToKeepsTheNameAndNeverReplaces) {
    TempDir dir;
    FolderItem root(dir.path());
    auto dest = root.Child("dest");
    ASSERT_TRUE(dest->CreateAsFolder());
    // The bytes include a NUL and 0xFF, so a copy that stopped at a NUL or changed bytes would
    // fail the comparison.
    std::string bytes("PNG\0\x01\xFF", 6);
    writeFile(dir.file("pic.png"), bytes);

    EXPECT_TRUE(root.Child("pic.png")->CopyFileTo(*dest));
    EXPECT_EQ(readFile(dir.file("dest/pic.png")), bytes);
    EXPECT_EQ(readFile(dir.file("pic.png")), bytes);

    writeFile(dir.file("dest/other"), "old");
    writeFile(dir.file("other"), "new");
    // An existing file of the same name makes the copy fail and keeps "old".
    EXPECT_FALSE(root.Child("other")->CopyFileTo(*dest));
    EXPECT_EQ(readFile(dir.file("dest/other")), "old");

    EXPECT_FALSE(root.Child("missing")->CopyFileTo(*dest));
    // The destination folder must already exist; it is not created.
    EXPECT_FALSE(root.Child("other")->CopyFileTo(*root.Child("nofolder")));
    EXPECT_FALSE(dest->CopyFileTo(root)); // folders are not copied as files
    EXPECT_EQ(dest->Count(), 2);          // no temporary file left behind
}

TEST(FolderItem, WholeFileTextReadAndReplace) {
    TempDir dir;
    FolderItem file(dir.file("currlang.dat"));
    // A missing file reads as nullopt, not as empty text.
    EXPECT_EQ(file.ReadAllText(), std::nullopt);
    EXPECT_TRUE(file.WriteAllText("first"));
    EXPECT_EQ(file.ReadAllText(), "first");
    ::chmod(dir.file("currlang.dat").c_str(), 0640);

    // A NUL and a CRLF survive a write and a read unchanged; no line ends are converted.
    const std::string binary("a\0b\r\n", 5);
    EXPECT_TRUE(file.WriteAllText(binary));
    EXPECT_EQ(file.ReadAllText(), binary);
    EXPECT_EQ(FolderItem(dir.path()).Count(), 1); // replaced in place, nothing left beside it

    EXPECT_EQ(fileMode(dir.file("currlang.dat")), 0640u); // a replaced file keeps its mode

    // A folder's path can be neither written nor read as text.
    EXPECT_FALSE(FolderItem(dir.path()).WriteAllText("x"));
    EXPECT_EQ(FolderItem(dir.path()).ReadAllText(), std::nullopt);
    // Missing parent folders are not created.
    EXPECT_FALSE(FolderItem(dir.file("no/such/file")).WriteAllText("x"));

    TempDir fresh;
    EXPECT_TRUE(FolderItem(fresh.file("new.dat")).WriteAllText("x"));
    // A file that WriteAllText creates gets mode 0600.
    EXPECT_EQ(fileMode(fresh.file("new.dat")), 0600u);
}

// Names are the file system's bytes: text, pictures and XDG folders under a name that is not UTF-8
// are read and written like any other, and shown with a replacement character.
TEST(FolderItem, FoldersNamedInAnotherEncodingWork) {
    TempDir dir;
    // The name's 0xE9 bytes do not form valid UTF-8, so every path below passes through a name
    // that is not UTF-8.
    const std::string odd = dir.file("\xe9t\xe9");
    const std::string picture = Picture::New(3, 2, 32)->toPNGData();
    const EnvVar dataHome("XDG_DATA_HOME", odd + "/data");
    auto data = SpecialFolder::ApplicationData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->AbsolutePath(), odd + "/data");
    // Nothing made this folder beforehand, so ApplicationData creates it.
    EXPECT_TRUE(data->Directory());

    auto text = data->Child("currlang.dat");
    EXPECT_TRUE(text->WriteAllText("Espa\xc3\xb1ol"));
    EXPECT_EQ(text->ReadAllText(), "Espa\xc3\xb1ol");
    EXPECT_EQ(readFile(odd + "/data/currlang.dat"), "Espa\xc3\xb1ol");
    auto png = data->Child("p.png");
    // WriteAllText stores the PNG bytes unchanged, so Picture::Open can read them back through the
    // same odd path.
    ASSERT_TRUE(png->WriteAllText(picture));
    auto opened = Picture::Open(*png);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Width(), 3);
    // Each invalid byte is shown as U+FFFD (EF BF BD in UTF-8), and the valid parts of the path
    // stay as they are.
    EXPECT_EQ(data->DisplayPath(), dir.path() + "/\xEF\xBF\xBDt\xEF\xBF\xBD/data");
}

// Moving aside renames within the folder, keeps the extension last, never replaces and never goes
// through a link.
TEST(FolderItem, MoveAsideKeepsTheItemUnderADatedFreeName) {
    TempDir dir, outside;
    writeFile(dir.file("notes.db"), "notes");
    writeFile(dir.file("again.db"), "again");
    writeFile(dir.file(".hidden"), "h");
    fs::create_directory(dir.file("Conchiva PC"));
    writeFile(outside.file("target"), "t");
    fs::create_symlink(outside.file("target"), dir.file("link"));

    auto notes = FolderItem(dir.file("notes.db")).MoveAside("damaged");
    ASSERT_TRUE(notes);
    const std::string name = notes->Name();
    // The new name is the stem, then "-", the given word, "-" and a stamp.
    EXPECT_EQ(name.rfind("notes-damaged-", 0), 0u) << name;
    // The stamp has a fixed width, so the length matches a sample name of the same shape.
    EXPECT_EQ(name.size(), std::string("notes-damaged-20261212-231500.db").size()) << name;
    EXPECT_EQ(readFile(notes->AbsolutePath()), "notes");
    EXPECT_FALSE(fs::exists(dir.file("notes.db")));

    // The same second again: the name is taken, so a number follows.
    writeFile(dir.file("notes.db"), "second");
    auto second = FolderItem(dir.file("notes.db")).MoveAside("damaged");
    ASSERT_TRUE(second);
    // A number is added only when the second move falls in the same second; otherwise the names
    // differ and this check is skipped.
    if (second->Name().substr(0, name.size() - 3) == name.substr(0, name.size() - 3)) {
        // The "-2" goes before the extension: dropping the last three characters removes ".db".
        EXPECT_EQ(second->Name(), name.substr(0, name.size() - 3) + "-2.db");
    }
    EXPECT_EQ(readFile(notes->AbsolutePath()), "notes");
    EXPECT_EQ(readFile(second->AbsolutePath()), "second");

    auto folder = FolderItem(dir.file("Conchiva PC")).MoveAside("moved-aside");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Name().rfind("Conchiva PC-moved-aside-", 0), 0u);
    EXPECT_TRUE(folder->Directory());
    auto hidden = FolderItem(dir.file(".hidden")).MoveAside("x");
    ASSERT_TRUE(hidden);
    // ".hidden" is treated as a name without an extension, so the suffix follows the whole name.
    EXPECT_EQ(hidden->Name().rfind(".hidden-x-", 0), 0u);
    auto link = FolderItem(dir.file("link")).MoveAside("x");
    ASSERT_TRUE(link);
    // The link itself is renamed and is still a link; its target is untouched.
    EXPECT_TRUE(link->IsSymbolicLink());
    EXPECT_EQ(readFile(outside.file("target")), "t");
    // A missing item cannot be moved aside.
    EXPECT_FALSE(FolderItem(dir.file("missing")).MoveAside("x"));
}

TEST(FolderItem, WritingNeverGoesThroughALinkAtTheName) {
    TempDir dir, outside;
    writeFile(outside.file("target"), "untouched");
    ::chmod(outside.file("target").c_str(), 0644);
    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        const std::string target = std::string(name) == "link" ? outside.file("target") : outside.file("gone");
        ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);

        // A link at the name, live or dangling, makes the write fail.
        EXPECT_FALSE(FolderItem(dir.file(name)).WriteAllText("planted"));

        char buf[4096];
        // readlink shows the link still points where it did, so it was neither replaced nor
        // rewritten.
        const ssize_t n = ::readlink(dir.file(name).c_str(), buf, sizeof buf);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(buf, size_t(n)), target);
    }
    EXPECT_EQ(readFile(outside.file("target")), "untouched");
    EXPECT_EQ(fileMode(outside.file("target")), 0644u);
    // Nothing was created at the dangling link's target.
    EXPECT_FALSE(FolderItem(outside.file("gone")).Exists());
    EXPECT_EQ(FolderItem(dir.path()).Count(), 2); // no temporary file left behind
}

TEST(SpecialFolder, XdgFoldersFollowTheEnvironment) {
    PrivateXdg xdg;
    // With PrivateXdg in place, each SpecialFolder is the matching XDG folder.
    EXPECT_EQ(SpecialFolder::ApplicationData()->AbsolutePath(), xdg.dataHome());
    EXPECT_EQ(SpecialFolder::Preferences()->AbsolutePath(), xdg.configHome());
    EXPECT_EQ(SpecialFolder::Temporary()->AbsolutePath(), xdg.runtimeDir());

    TempDir home;
    EnvVar h("HOME", home.path());
    // An empty XDG_DATA_HOME and a relative XDG_CONFIG_HOME both fall back to folders under HOME.
    EnvVar d("XDG_DATA_HOME", "");
    EnvVar c("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(SpecialFolder::ApplicationData()->AbsolutePath(), home.file(".local/share"));
    // The fallback data folder is created.
    EXPECT_TRUE(SpecialFolder::ApplicationData()->Directory());
    EXPECT_EQ(SpecialFolder::Preferences()->AbsolutePath(), home.file(".config"));
}

TEST(SpecialFolder, TemporaryIsAPrivateFolderOfTheUser) {
    PrivateXdg xdg;
    TempDir tmp;
    EnvVar t("TMPDIR", tmp.path());
    // The user's own folder under TMPDIR: a fixed prefix followed by the numeric user id.
    const std::string own = tmp.file("conchiva-" + std::to_string(::getuid()));

    // A runtime folder that others can read is not used; the fallback is made 0700.
    ::chmod(xdg.runtimeDir().c_str(), 0755);
    // The runtime folder is now 0755, so Temporary passes over it and makes the folder under
    // TMPDIR.
    auto folder = SpecialFolder::Temporary();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->AbsolutePath(), own);
    EXPECT_EQ(fileMode(own), 0700u);

    // Our own folder with loose permissions is tightened.
    ::chmod(own.c_str(), 0755);
    ASSERT_NE(SpecialFolder::Temporary(), nullptr);
    EXPECT_EQ(fileMode(own), 0700u);

    // A link in its place is refused, and its target left alone: a private folder of our own with a
    // unique name beside it stands in, the same one for the rest of the run.
    ASSERT_EQ(::rmdir(own.c_str()), 0);
    ASSERT_TRUE(FolderItem(tmp.file("elsewhere")).CreateAsFolder());
    ::chmod(tmp.file("elsewhere").c_str(), 0755);
    ASSERT_EQ(::symlink(tmp.file("elsewhere").c_str(), own.c_str()), 0);
    // The link at the expected name is refused.
    auto fallback = SpecialFolder::Temporary();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Parent()->AbsolutePath(), tmp.path());
    EXPECT_EQ(fallback->Name().rfind("conchiva-" + std::to_string(::getuid()) + "-", 0), 0u) << fallback->Name();
    EXPECT_FALSE(fallback->IsSymbolicLink());
    EXPECT_EQ(fileMode(fallback->AbsolutePath()), 0700u);
    // A later call returns the same fallback, not yet another new folder.
    EXPECT_EQ(SpecialFolder::Temporary()->AbsolutePath(), fallback->AbsolutePath());
    // The link's target keeps its mode and stays empty.
    EXPECT_EQ(fileMode(tmp.file("elsewhere")), 0755u);
    EXPECT_EQ(FolderItem(tmp.file("elsewhere")).Count(), 0);

    // So is a plain file.
    ASSERT_EQ(::unlink(own.c_str()), 0);
    // A plain file at the name is refused too; the earlier fallback is returned and the file keeps
    // its content.
    writeFile(own, "x");
    ASSERT_NE(SpecialFolder::Temporary(), nullptr);
    EXPECT_EQ(SpecialFolder::Temporary()->AbsolutePath(), fallback->AbsolutePath());
    EXPECT_EQ(readFile(own), "x");

    // With nowhere to make a private folder there is none, never a shared one.
    EnvVar gone("TMPDIR", tmp.file("no-such-folder"));
    // TMPDIR now names a folder that does not exist, so no private folder can be made.
    EXPECT_EQ(SpecialFolder::Temporary(), nullptr);
}

TEST(SpecialFolder, TemporaryRefusesAFolderOfAnotherUser) {
    // chown to another uid needs root, so the test is skipped otherwise.
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    PrivateXdg xdg;
    TempDir tmp;
    EnvVar t("TMPDIR", tmp.path());
    // An empty XDG_RUNTIME_DIR sends Temporary straight to TMPDIR.
    EnvVar r("XDG_RUNTIME_DIR", "");
    const std::string own = tmp.file("conchiva-0");
    ASSERT_TRUE(FolderItem(own).CreateAsFolder());
    ::chmod(own.c_str(), 0700);
    // The folder now belongs to another uid, so mode 0700 alone does not make it acceptable.
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    auto fallback = SpecialFolder::Temporary();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->AbsolutePath(), own);
    EXPECT_EQ(fileMode(fallback->AbsolutePath()), 0700u);

    // And a runtime folder of another user is passed over.
    ASSERT_EQ(::chown(xdg.runtimeDir().c_str(), 65534, 65534), 0);
    // The runtime folder now belongs to another uid; once own is given back to uid 0, Temporary
    // uses own.
    EnvVar r2("XDG_RUNTIME_DIR", xdg.runtimeDir());
    ASSERT_EQ(::chown(own.c_str(), 0, 0), 0);
    auto folder = SpecialFolder::Temporary();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->AbsolutePath(), own);
}

TEST(FolderItem, ExecutableAndItsNeighbours) {
    auto exe = ExecutableFile();
    ASSERT_NE(exe, nullptr);
    EXPECT_TRUE(exe->Exists());
    // The name of the test program itself.
    EXPECT_EQ(exe->Name(), "platform_tests");
    // GetFolderItemBesideApp names an item in the executable's own folder.
    EXPECT_EQ(GetFolderItemBesideApp("currlang.dat")->AbsolutePath(), exe->Parent()->AbsolutePath() + "/currlang.dat");
    // Resources sits beside the executable's parent folder, one level up.
    EXPECT_EQ(ResourcesFolder()->AbsolutePath(), exe->Parent()->Parent()->AbsolutePath() + "/Resources");
    Application app;
    // Application::ExecutableFile gives the same path as the free function.
    EXPECT_EQ(app.ExecutableFile()->AbsolutePath(), exe->AbsolutePath());
}
