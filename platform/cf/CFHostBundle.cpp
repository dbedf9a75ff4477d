// Bundles of the host: folders with an information property list, and the built-in Carbon framework.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <unistd.h>

#include "platform/cf/CFHost.h"
#include "platform/cf/CFHostObjects.h"

namespace cfhost {
using namespace detail;

namespace {
struct Bundle;
// Function-local static, so the registry exists before any Bundle is built, including the ones
// made inside other statics. Each Bundle adds itself in its constructor and removes itself in its
// destructor. CFBundleGetBundleWithIdentifier therefore only searches bundles not yet freed.
std::vector<Bundle*>& liveBundles() {
    static std::vector<Bundle*> bundles;
    return bundles;
}

struct Bundle : Object {
    Bundle() : Object(kBundleTypeID) { liveBundles().push_back(this); }
    ~Bundle() override {
        // The information dictionary belongs to the bundle and is released with it.
        CFRelease(info);
        auto& all = liveBundles();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // CFBundleCopyExecutableURL, CFBundleCopyPrivateFrameworksURL,
    // CFBundleCopyResourcesDirectoryURL and CFBundleCopyBundleURL all answer null while this is
    // empty.
    QString folder; // empty for a bundle without folder
    // Never null once newBundle or carbonFramework has filled it, because readInfo always falls
    // back to a dictionary.
    CFTypeRef info = nullptr;
    // Maps symbol names to addresses. CFBundleGetDataPointerForName reads it, and only
    // CFBundleSetDataPointerForName or the Carbon setup write it.
    std::map<std::string, void*> exports;
    std::string contents() const override { return "path = " + folder.toStdString(); }
};

// Used by the test seam, which builds no Call.
Bundle* bundle(CFTypeRef r) { return as<Bundle>(r, kBundleTypeID); }

// The temporary key string is released right after the lookup. The value comes back uncounted and
// stays owned by the bundle's dictionary.
CFTypeRef infoValue(const Bundle* b, const char* key) {
    CFTypeRef k = newString(QString::fromLatin1(key));
    CFTypeRef v = CFDictionaryGetValue(b->info, k);
    CFRelease(k);
    return v;
}

// A top-level value that is not a dictionary is released. For example, an Info.plist holding an
// array gets the empty fallback, as does a missing, unreadable or unparsable file.
CFTypeRef readInfo(const QString& folder) {
    QFile file(folder + "/Info.plist");
    CFTypeRef dict = nullptr;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        CFTypeRef data = newData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        CFTypeRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
        CFRelease(data);
        if (list && CFGetTypeID(list) == kDictionaryTypeID)
            dict = list;
        else if (list)
            CFRelease(list);
    }
    return dict ? dict : newDictionary({}, false);
}

Bundle* newBundle(const QString& folder) {
    auto* b = new Bundle();
    b->folder = folder;
    b->info = readInfo(folder);
    return b;
}

// The caller owns the returned URL; the path string is only needed for the call.
CFTypeRef pathURL(const QString& path, bool isDirectory) {
    CFTypeRef p = newString(path);
    CFTypeRef u = CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, isDirectory);
    CFRelease(p);
    return u;
}

// Resolves the URL against its base into a 4096-byte buffer. A path that does not fit, or that
// names a file or nothing, gives nullopt.
std::optional<QString> folderOf(CFTypeRef url) {
    uint8_t buffer[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return std::nullopt;
    // Reads up to the terminating zero byte.
    QString path = QString::fromUtf8(reinterpret_cast<const char*>(buffer));
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

QString runningExecutable() {
    char path[4096];
    // readlink writes no terminating zero, so only n bytes are used. On failure n is -1 and the
    // empty result means the executable is unknown.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? QString::fromUtf8(path, n) : QString();
}

// Built once on first use and never released. It has no folder, so every URL copy on it answers
// null. Its info holds only the identifier, and its exports are the header's data symbols.
Bundle* carbonFramework() {
    static Bundle* carbon = [] {
        auto* b = new Bundle();
        CFTypeRef key = newString("CFBundleIdentifier"), id = newString("com.apple.Carbon");
        b->info = newDictionary({{key, id}}, false);
        b->exports = {
            {"kCFBooleanTrue", const_cast<CFTypeRef*>(&kCFBooleanTrue)},
            {"kCFBooleanFalse", const_cast<CFTypeRef*>(&kCFBooleanFalse)},
            {"kCFNull", const_cast<CFTypeRef*>(&kCFNull)},
            {"kCFNumberNaN", const_cast<CFTypeRef*>(&kCFNumberNaN)},
            {"kCFNumberNegativeInfinity", const_cast<CFTypeRef*>(&kCFNumberNegativeInfinity)},
            {"kCFNumberPositiveInfinity", const_cast<CFTypeRef*>(&kCFNumberPositiveInfinity)},
            {"kCFTypeArrayCallBacks", const_cast<CFArrayCallBacks*>(&kCFTypeArrayCallBacks)},
            {"kCFTypeDictionaryKeyCallBacks", const_cast<CFDictionaryKeyCallBacks*>(&kCFTypeDictionaryKeyCallBacks)},
            {"kCFTypeDictionaryValueCallBacks",
             const_cast<CFDictionaryValueCallBacks*>(&kCFTypeDictionaryValueCallBacks)},
            {"kCFAbsoluteTimeIntervalSince1904", const_cast<CFTimeInterval*>(&kCFAbsoluteTimeIntervalSince1904)},
        };
        return b;
    }();
    return carbon;
}
} // namespace

CFTypeRef CFBundleGetMainBundle() {
    // The program's bundle folder holds bin/ (the executable) and Resources/.
    static Bundle* main = [] {
        QString exe = runningExecutable();
        // Takes the parent of the executable's folder: /app/bin/prog gives /app. If readlink
        // failed, the main bundle stays null for the whole run.
        return exe.isEmpty() ? nullptr : newBundle(QFileInfo(QFileInfo(exe).absolutePath()).absolutePath());
    }();
    return main ? ref(main) : nullptr;
}

// Each call builds a new Bundle, even for a folder already open. The folder must exist, but an
// Info.plist need not.
CFTypeRef CFBundleCreate(CFAllocatorRef, CFTypeRef bundleURL) {
    Call call("CFBundleCreate");
    call.expect(bundleURL, kURLTypeID);
    auto folder = folderOf(bundleURL);
    return folder ? ref(newBundle(*folder)) : nullptr;
}

// The bundle type is ignored. Only direct subfolders holding an Info.plist file are taken, in name
// order.
CFTypeRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef, CFTypeRef directoryURL, CFTypeRef) {
    Call call("CFBundleCreateBundlesFromDirectory");
    call.expect(directoryURL, kURLTypeID);
    auto folder = folderOf(directoryURL);
    if (!folder)
        return nullptr;
    std::vector<CFTypeRef> bundles;
    QDir dir(*folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QString path = dir.filePath(name);
        if (QFileInfo(path + "/Info.plist").isFile())
            bundles.push_back(ref(newBundle(path)));
    }
    return newArray(bundles, false);
}

// For example, folder /app with CFBundleExecutable "prog" gives /app/bin/prog, and only if that
// file exists.
CFTypeRef CFBundleCopyExecutableURL(CFTypeRef b) {
    Call call("CFBundleCopyExecutableURL");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    if (!x || x->folder.isEmpty())
        return nullptr;
    QString name = textOf(infoValue(x, "CFBundleExecutable"));
    // Without a CFBundleExecutable name, only the main bundle falls back to the running
    // executable; any other bundle gets no path.
    QString path =
        name.isEmpty() ? (b == CFBundleGetMainBundle() ? runningExecutable() : QString()) : x->folder + "/bin/" + name;
    return !path.isEmpty() && QFileInfo(path).isFile() ? pathURL(path, false) : nullptr;
}

CFTypeRef CFBundleCopyPrivateFrameworksURL(CFTypeRef b) {
    Call call("CFBundleCopyPrivateFrameworksURL");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    return x && !x->folder.isEmpty() ? pathURL(x->folder + "/Frameworks", true) : nullptr;
}

CFTypeRef CFBundleCopyResourcesDirectoryURL(CFTypeRef b) {
    Call call("CFBundleCopyResourcesDirectoryURL");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    return x && !x->folder.isEmpty() ? pathURL(x->folder + "/Resources", true) : nullptr;
}

CFTypeRef CFBundleCopyBundleURL(CFTypeRef b) {
    Call call("CFBundleCopyBundleURL");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    return x && !x->folder.isEmpty() ? pathURL(x->folder, true) : nullptr;
}

// Returned without a new count; it lives as long as the bundle.
CFTypeRef CFBundleGetInfoDictionary(CFTypeRef b) {
    Call call("CFBundleGetInfoDictionary");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    return x ? x->info : nullptr;
}

CFTypeRef CFBundleGetIdentifier(CFTypeRef b) {
    Call call("CFBundleGetIdentifier");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    CFTypeRef id = x ? infoValue(x, "CFBundleIdentifier") : nullptr;
    // An identifier that is not a string is answered as null.
    return CFGetTypeID(id) == kStringTypeID ? id : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFTypeRef b, CFTypeRef key) {
    Call call("CFBundleGetValueForInfoDictionaryKey");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    call.expect(key, kStringTypeID);
    return x ? CFDictionaryGetValue(x->info, key) : nullptr;
}

// The URL is released before the test because only its pointer value is compared. Releasing null
// changes nothing.
bool CFBundleLoadExecutable(CFTypeRef b) {
    Call call("CFBundleLoadExecutable");
    call.expect(b, kBundleTypeID);
    CFTypeRef exe = CFBundleCopyExecutableURL(b);
    CFRelease(exe);
    return exe != nullptr;
}

void* CFBundleGetDataPointerForName(CFTypeRef b, CFTypeRef symbolName) {
    Call call("CFBundleGetDataPointerForName");
    Bundle* x = call.take<Bundle>(b, kBundleTypeID);
    call.expect(symbolName, kStringTypeID);
    if (!x)
        return nullptr;
    auto it = x->exports.find(CFStringGetUTF8(symbolName));
    return it == x->exports.end() ? nullptr : it->second;
}

// A reference that is not a bundle is ignored. A null address withdraws the symbol.
void CFBundleSetDataPointerForName(CFTypeRef b, const std::string& symbolName, void* address) {
    Bundle* x = bundle(b);
    if (!x)
        return;
    if (address)
        x->exports[symbolName] = address;
    else
        x->exports.erase(symbolName);
}

CFTypeRef CFBundleGetBundleWithIdentifier(CFTypeRef bundleID) {
    Call call("CFBundleGetBundleWithIdentifier");
    call.expect(bundleID, kStringTypeID);
    // Forces the Carbon framework and the main bundle into the registry, so they can be found
    // before anyone else asked for them.
    carbonFramework();
    CFBundleGetMainBundle();
    // Searches in creation order, so when several live bundles share an identifier, the earliest
    // one wins.
    for (Bundle* b : liveBundles()) {
        CFTypeRef id = CFBundleGetIdentifier(ref(b));
        if (id && CFEqual(id, bundleID))
            return ref(b);
    }
    return nullptr;
}

} // namespace cfhost
