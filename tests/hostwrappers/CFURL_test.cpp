#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "hostwrappers/CFArray.h"
#include "hostwrappers/CFBoolean.h"
#include "hostwrappers/CFBundle.h"
#include "hostwrappers/CFDictionary.h"
#include "hostwrappers/CFString.h"
#include "hostwrappers/CFURL.h"
#include "platform/cf/FunctionLookup.h"

using namespace CoreFoundation;

namespace {
// Writes the file, making its folders first.
void writeFileIn(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
}
} // namespace

TEST(CFURL, PartsOfAUrl) {
    CFURL url("http://user:secret@example.test:8080/a/b?x=%41%20b#frag");
    EXPECT_EQ(url.Scheme(), "http");
    EXPECT_EQ(url.HostName(), "example.test");
    EXPECT_EQ(url.NetLocation(), "user:secret@example.test:8080");
    EXPECT_EQ(url.UserName(), "user");
    EXPECT_EQ(url.Password(), "secret");
    EXPECT_EQ(url.Port(), 8080);
    EXPECT_EQ(url.QueryString(""), "x=A b");
    EXPECT_EQ(url.QueryString(" "), "x=A%20b");
    EXPECT_TRUE(url.IsDecomposable());
    EXPECT_EQ(url.VariantValue().StringValue(), url.StringValue());
    EXPECT_FALSE(CFURL("mailto:someone@example.test").IsDecomposable());
}

TEST(CFURL, TextThatIsNoUrlHoldsNothing) {
    CFURL url("not a url");
    EXPECT_TRUE(url.IsNULL());
    EXPECT_EQ(url.Scheme(), "");
    EXPECT_EQ(url.Port(), -1);
    EXPECT_FALSE(url.IsDecomposable());
    EXPECT_EQ(url.Path(true), "");
    EXPECT_EQ(url.StringValue(), "");
    EXPECT_EQ(url.RelativeURL(), "");
    EXPECT_EQ(url.BaseURL(), nullptr);
    EXPECT_EQ(url.Item(), nullptr);
    auto absolute = url.AbsoluteURL();
    ASSERT_NE(absolute, nullptr);
    EXPECT_TRUE(absolute->IsNULL());
}

TEST(CFURL, RelativeToBase) {
    CFURL base("http://example.test/a/b/c");
    CFURL url(&base, "../d?q");
    EXPECT_EQ(url.RelativeURL(), "../d?q");
    EXPECT_EQ(url.StringValue(), "http://example.test/a/d?q");
    long before = base.RefCount();
    {
        auto b = url.BaseURL();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(base.RefCount(), before + 1);
    }
    EXPECT_EQ(base.RefCount(), before);
    CFURL emptyBase("no url");
    EXPECT_EQ(CFURL(&emptyBase, "x/y").StringValue(), CFURL("x/y").StringValue());
}

TEST(CFURL, PathAndFolderItemRoundTrips) {
    TempDir dir;
    std::string path = dir.file("a folder/ñ file.txt");
    struct Case {
        std::shared_ptr<CFURL> url;
        std::string path;
    };
    auto posix = CFURL::CreateFromPOSIXPath(path, false);
    EXPECT_EQ(posix->Path(true), path);
    EXPECT_EQ(CFURL::CreateFromHFSPath("Disk:tmp:x y", false)->Path(true), "/tmp/x y");
    EXPECT_EQ(CFURL::CreateFromPOSIXPath("/tmp/folder", true)->StringValue(), "file:///tmp/folder/");
    auto none = CFURL::CreateFromPOSIXPath("", false);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsNULL());

    auto item = std::make_shared<FolderItem>(path);
    CFURL fromItem(item);
    EXPECT_EQ(fromItem.StringValue(), CFURL(item->URLPath()).StringValue());
    EXPECT_EQ(fromItem.Path(true), path);
    ASSERT_NE(fromItem.Item(), nullptr);
    EXPECT_EQ(fromItem.Item()->AbsolutePath(), path);
    EXPECT_TRUE(CFURL(FolderItemPtr()).IsNULL());
    EXPECT_EQ(CFURL("http://example.test/x").Item(), nullptr);
}

namespace {
int g_calls = 0;
int g_answerAt = 0;
std::vector<long> g_sizes;
bool fakeRepresentation(cfhost::CFTypeRef, bool, uint8_t* buffer, cfhost::CFIndex size) {
    ++g_calls;
    g_sizes.push_back(size);
    if (g_calls != g_answerAt) {
        memcpy(buffer, "/partial", 9); // what a host may leave behind when it fails
        return false;
    }
    memcpy(buffer, "/p", 3);
    return true;
}
} // namespace

TEST(CFURL, PathDoublesItsBufferUpTo64K) {
    CFURL url("file:///x");
    struct Case {
        int answerAt, calls;
        std::string path;
    };
    for (const Case& c : {Case{3, 3, "/p"}, Case{0, 7, ""}}) {
        g_calls = 0;
        g_answerAt = c.answerAt;
        g_sizes.clear();
        SetLookupFunction("Carbon.framework", "CFURLGetFileSystemRepresentation",
                          reinterpret_cast<void*>(&fakeRepresentation));
        EXPECT_EQ(url.Path(true), c.path);
        ResetLookupFunctions();
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(g_sizes.front(), 1024);
        EXPECT_EQ(g_sizes.back(), 1024L << (c.calls - 1));
    }
}

TEST(CFURL, PathLongerThanTheLargestBufferIsEmptyNotTruncated) {
    std::string longPath = "/" + std::string(70000, 'a');
    auto url = CFURL::CreateFromPOSIXPath(longPath, false);
    auto fits = CFURL::CreateFromPOSIXPath("/" + std::string(60000, 'b'), false);
    cfhost::CFURLSetPartialRepresentationOnFailure(true);
    EXPECT_EQ(url->Path(true), "");
    EXPECT_EQ(fits->Path(true), "/" + std::string(60000, 'b'));
    cfhost::CFURLSetPartialRepresentationOnFailure(false);
    EXPECT_EQ(CFURL("http://example.test/a").Path(true), "");
}

TEST(CFURL, MissingHostFunctionRaises) {
    SetLookupFunction("Carbon.framework", "CFURLCreateWithString", nullptr);
    EXPECT_THROW(CFURL("http://example.test/"), FunctionNotFoundException);
    ResetLookupFunctions();
    auto w = CFType::NewObject(CFURL("http://example.test/").Reference(), false, 0);
    EXPECT_NE(std::dynamic_pointer_cast<CFURL>(w), nullptr);
    EXPECT_EQ(CFURL::ClassID(), w->TypeID());
}

TEST(CFBundle, FolderBundleLocationsAndInfo) {
    TempDir dir;
    std::string folder = dir.file("My.bundle");
    writeFileIn(folder + "/Info.plist",
                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                "<key>CFBundleIdentifier</key><string>example.test.bundle</string>"
                "<key>CFBundleExecutable</key><string>tool</string>"
                "<key>Flag</key><true/><key>List</key><array><string>a</string></array></dict></plist>");
    writeFileIn(folder + "/bin/tool", "#!/bin/sh\n");
    writeFileIn(folder + "/Resources/picture.png", "png");
    auto folderURL = CFURL::CreateFromPOSIXPath(folder, true);
    auto bundle = CFBundle::NewCFBundleFromURL(folderURL.get());
    ASSERT_NE(bundle, nullptr);
    ASSERT_FALSE(bundle->IsNULL());
    EXPECT_EQ(bundle->Identifier(), "example.test.bundle");
    EXPECT_EQ(bundle->ResourcesDirectory()->Path(true), folder + "/Resources");
    EXPECT_NE(bundle->ResourcesDirectory(), bundle->ResourcesDirectory());
    EXPECT_EQ(bundle->URL()->Path(true), folder);
    EXPECT_EQ(bundle->ExecutableFile()->Path(true), folder + "/bin/tool");
    EXPECT_TRUE(bundle->Load());
    EXPECT_EQ(bundle->InfoDictionary()->Count(), 4);
    EXPECT_EQ(std::dynamic_pointer_cast<CFString>(bundle->InfoDictionaryValue("CFBundleExecutable"))->StringValue(),
              "tool");
    EXPECT_EQ(bundle->InfoDictionaryValue("Flag"), CFBoolean::GetTrue());
    EXPECT_EQ(typeid(*bundle->InfoDictionaryValue("List")), typeid(CFArray));
    EXPECT_EQ(bundle->InfoDictionaryValue(""), nullptr);
    EXPECT_EQ(bundle->InfoDictionaryValue("Absent"), nullptr);
    EXPECT_THROW(bundle->Resource("picture", "png", ""), RuntimeException);

    auto all = CFBundle::NewCFBundlesFromFolder(CFURL::CreateFromPOSIXPath(dir.path(), true).get());
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->Count(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<CFBundle>(all->Value(0)), nullptr);
}

TEST(CFBundle, NothingAndMissingBundles) {
    EXPECT_EQ(CFBundle::NewCFBundleFromURL(nullptr), nullptr);
    EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(nullptr), nullptr);
    auto missing = CFBundle::NewCFBundleFromURL(CFURL::CreateFromPOSIXPath("/no/such/folder", true).get());
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsNULL());
    EXPECT_EQ(missing->URL(), nullptr);
    EXPECT_EQ(missing->InfoDictionary(), nullptr);
    EXPECT_EQ(missing->Identifier(), "");
    EXPECT_FALSE(missing->Load());
    EXPECT_TRUE(missing->StringPointerRetained("x").isNull());
    EXPECT_THROW(missing->Resource("a", "b", "c"), RuntimeException);
    EXPECT_TRUE(CFBundle::NewCFBundleFromID("example.test.none")->IsNULL());
}

namespace {
CFRef g_mainBundle = nullptr;
cfhost::CFTypeRef fakeMainBundle() { return g_mainBundle; }
} // namespace

TEST(CFBundle, MainBundleWrapperHoldsItsOwnCount) {
    CFRef main = cfhost::CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    long before = cfhost::CFGetRetainCount(main);
    {
        CFBundle bundle;
        EXPECT_EQ(bundle.Reference(), main);
        EXPECT_EQ(cfhost::CFGetRetainCount(main), before + 1);
    }
    EXPECT_EQ(cfhost::CFGetRetainCount(main), before);

    // A host that answers something other than a bundle: the type check fails and the host's own
    // count of that object is left alone.
    CFString notABundle("not a bundle");
    g_mainBundle = notABundle.Reference();
    SetLookupFunction("Carbon.framework", "CFBundleGetMainBundle", reinterpret_cast<void*>(&fakeMainBundle));
    EXPECT_THROW(CFBundle(), TypeMismatchException);
    EXPECT_EQ(notABundle.RefCount(), 1);
    g_mainBundle = nullptr;
    EXPECT_TRUE(CFBundle().IsNULL()); // no main bundle: a wrapper over nothing, no exception
    ResetLookupFunctions();
}

TEST(CFBundle, SharedInstancesAndExportedSymbols) {
    EXPECT_EQ(CFBundle::Application(), CFBundle::Application());
    EXPECT_EQ(CFBundle::CarbonFramework(), CFBundle::CarbonFramework());
    auto carbon = CFBundle::CarbonFramework();
    ASSERT_FALSE(carbon->IsNULL());
    EXPECT_EQ(*static_cast<CFRef*>(carbon->DataPointerNotRetained("kCFBooleanTrue")), cfhost::kCFBooleanTrue);
    EXPECT_EQ(carbon->DataPointerNotRetained("kNoSuchSymbol"), nullptr);

    CFString exported("exported");
    CFRef stored = exported.Reference();
    cfhost::CFBundleSetDataPointerForName(carbon->Reference(), "kTestString", &stored);
    int32_t before = exported.RefCount();
    {
        CFStringRef value = carbon->StringPointerRetained("kTestString");
        EXPECT_EQ(exported.RefCount(), before + 1);
        EXPECT_EQ(value.ToString(), "exported");
    }
    EXPECT_EQ(exported.RefCount(), before);
    cfhost::CFBundleSetDataPointerForName(carbon->Reference(), "kTestString", nullptr);
    EXPECT_TRUE(carbon->StringPointerRetained("kTestString").isNull());
}
