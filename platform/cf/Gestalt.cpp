#include "platform/cf/Gestalt.h"


#include <map>
#include <sys/utsname.h>

#include "platform/FolderItem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/cf/CFHost.h"

namespace System {
namespace {
std::optional<std::string>& rootOverride() {
    static std::optional<std::string> root;
    return root;
}

std::map<std::string, std::optional<int32_t>>& fixedAnswers() {
    static std::map<std::string, std::optional<int32_t>> answers;
    return answers;
}

// "ProductVersion" of the system version file, else the kernel release.
std::string hostVersionText() {
    if (auto bytes = FolderItem(HostPath("/System/Library/CoreServices/SystemVersion.plist")).ReadAllText()) {
        using namespace cfhost;
        CFTypeRef data = CFDataCreate(nullptr, reinterpret_cast<const uint8_t*>(bytes->data()), CFIndex(bytes->size()));
        CFTypeRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
        CFTypeRef key = CFStringCreateWithUTF8(nullptr, "ProductVersion", 14);
        bool isDictionary = list && CFGetTypeID(list) == CFDictionaryGetTypeID();
        CFTypeRef value = isDictionary ? CFDictionaryGetValue(list, key) : nullptr;
        std::string text = value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(value) : std::string();
        CFRelease(key);
        if (list)
            CFRelease(list);
        CFRelease(data);
        if (!text.empty())
            return text;
    }
    utsname name{};
    return ::uname(&name) == 0 ? std::string(name.release) : std::string();
}
} // namespace

std::string SystemRoot() {
    if (rootOverride())
        return *rootOverride();
    return Settings::SystemRoot();
}

void SetSystemRoot(const std::string& folder) {
    if (folder.empty())
        rootOverride().reset();
    else
        rootOverride() = folder;
}

std::string HostPath(const std::string& path) {
    std::string root = SystemRoot();
    if (root == "/" || path.rfind("/System/", 0) != 0)
        return path;
    if (root.back() == '/')
        root.pop_back();
    return root + path;
}

bool Gestalt(const std::string& selector, int32_t& value) {
    auto fixed = fixedAnswers().find(selector);
    if (fixed != fixedAnswers().end()) {
        if (fixed->second)
            value = *fixed->second;
        return fixed->second.has_value();
    }
    int part = selector == "sys1" ? 0 : selector == "sys2" ? 1 : selector == "sys3" ? 2 : -1;
    if (part < 0)
        return false;
    // Only the leading digits of each dotted part count ("6.1.0-18-amd64" gives 6, 1, 0).
    std::vector<std::string> parts = Split(hostVersionText(), ".");
    value = size_t(part) < parts.size() ? int32_t(Val(parts[size_t(part)])) : 0;
    return true;
}

void SetGestaltAnswer(const std::string& selector, std::optional<int32_t> value) { fixedAnswers()[selector] = value; }

void ClearGestaltAnswers() { fixedAnswers().clear(); }
} // namespace System
