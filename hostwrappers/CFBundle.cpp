#include "hostwrappers/CFBundle.h"

#include "hostwrappers/CFArray.h"
#include "hostwrappers/CFDictionary.h"
#include "hostwrappers/CFString.h"
#include "hostwrappers/CFURL.h"
#include "platform/cf/Exceptions.h"

namespace CoreFoundation {

CFTypeID CFBundle::ClassID() {
    static const CFTypeID id(cfhost::CFBundleGetTypeID());
    return id;
}

CFBundle::CFBundle() {
    CFRef main = CARBON(CFBundleGetMainBundle)();
    // The host does not give us a count of its main bundle: the wrapper retains its own before the
    // type check, so a failed check gives back only that count, never the host's.
    if (main)
        Constructor(main, false);
}

CFBundlePtr CFBundle::Application() {
    static const CFBundlePtr instance = std::make_shared<CFBundle>();
    return instance;
}

CFBundlePtr CFBundle::CarbonFramework() {
    static const CFBundlePtr instance = NewCFBundleFromID("com.apple.Carbon");
    return instance;
}

CFBundlePtr CFBundle::NewCFBundleFromID(const std::string& identifier) {
    CFStringRef id(identifier);
    return std::make_shared<CFBundle>(CARBON(CFBundleGetBundleWithIdentifier)(id.get()), false);
}

CFBundlePtr CFBundle::NewCFBundleFromURL(const CFURL* folder) {
    if (!folder || folder->IsNULL())
        return nullptr;
    return std::make_shared<CFBundle>(CARBON(CFBundleCreate)(nullptr, folder->Reference()), true);
}

std::shared_ptr<CFArray> CFBundle::NewCFBundlesFromFolder(const CFURL* folder) {
    if (!folder || folder->IsNULL())
        return nullptr;
    CFRef bundles = CARBON(CFBundleCreateBundlesFromDirectory)(nullptr, folder->Reference(), nullptr);
    return bundles ? std::make_shared<CFArray>(bundles, true) : nullptr;
}

void* CFBundle::DataPointerNotRetained(const std::string& symbolName) const {
    if (IsNULL())
        return nullptr;
    CFStringRef name(symbolName);
    return cfhost::CFBundleGetDataPointerForName(Reference(), name.get());
}

std::shared_ptr<CFURL> CFBundle::Location(CFRef (*copy)(CFRef)) const {
    if (IsNULL())
        return nullptr;
    auto url = std::make_shared<CFURL>(copy(Reference()), true);
    return url->IsNULL() ? nullptr : url;
}

std::shared_ptr<CFURL> CFBundle::ExecutableFile() const {
    return IsNULL() ? nullptr : Location(CARBON(CFBundleCopyExecutableURL));
}

std::shared_ptr<CFURL> CFBundle::FrameworksDirectory() const {
    return IsNULL() ? nullptr : Location(CARBON(CFBundleCopyPrivateFrameworksURL));
}

std::shared_ptr<CFURL> CFBundle::ResourcesDirectory() const {
    return IsNULL() ? nullptr : Location(CARBON(CFBundleCopyResourcesDirectoryURL));
}

std::shared_ptr<CFURL> CFBundle::URL() const { return IsNULL() ? nullptr : Location(CARBON(CFBundleCopyBundleURL)); }

std::string CFBundle::Identifier() const {
    if (IsNULL())
        return {};
    return CFString(CARBON(CFBundleGetIdentifier)(Reference()), false).StringValue();
}

std::shared_ptr<CFDictionary> CFBundle::InfoDictionary() const {
    if (IsNULL())
        return nullptr;
    return std::make_shared<CFDictionary>(CARBON(CFBundleGetInfoDictionary)(Reference()), false);
}

CFTypePtr CFBundle::InfoDictionaryValue(const std::string& key) const {
    if (IsNULL() || key.empty())
        return nullptr;
    CFStringRef k(key);
    CFRef value = cfhost::CFBundleGetValueForInfoDictionaryKey(Reference(), k.get());
    return value ? NewObject(value, false, 0) : nullptr;
}

bool CFBundle::Load() const { return !IsNULL() && cfhost::CFBundleLoadExecutable(Reference()); }

CFStringRef CFBundle::StringPointerRetained(const std::string& symbolName) const {
    if (IsNULL())
        return {};
    CFStringRef name(symbolName);
    void* address = CARBON(CFBundleGetDataPointerForName)(Reference(), name.get());
    CFRef stored = address ? *static_cast<CFRef*>(address) : nullptr;
    if (!stored)
        return {};
    return CFStringRef::Adopt(cfhost::CFRetain(stored));
}

std::shared_ptr<CFURL> CFBundle::Resource(const std::string&, const std::string&, const std::string&) const {
    throw RuntimeException();
}

} // namespace CoreFoundation
