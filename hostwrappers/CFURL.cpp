#include "hostwrappers/CFURL.h"

#include "hostwrappers/CFString.h"
#include "platform/Thread.h"
#include "platform/cf/Exceptions.h"
#include "platform/cf/GetFolderItem.h"
#include "platform/cf/MemoryBlock.h"

namespace CoreFoundation {

namespace {
CFRef refOf(const CFURL* url) {
    if (!url)
        throw NilObjectException();
    return url->Operator_Convert();
}
} // namespace

CFTypeID CFURL::ClassID() {
    static const CFTypeID id(cfhost::CFURLGetTypeID());
    return id;
}

CFURL::CFURL(const CFURL* base, const std::string& text) { ConstructWithString(base, text); }

CFURL::CFURL(const std::string& text) { ConstructWithString(nullptr, text); }

CFURL::CFURL(const FolderItemPtr& item) {
    if (!item)
        Constructor(nullptr, false);
    else
        ConstructWithString(nullptr, item->URLPath());
}

void CFURL::ConstructWithString(const CFURL* base, const std::string& text) {
    CFStringRef string(text);
    CFRef created = CARBON(CFURLCreateWithString)(nullptr, string.get(), base ? base->Reference() : nullptr);
    Constructor(created, true);
}

CFURLPtr CFURL::CreateFromPOSIXPath(const std::string& path, bool isFolder) {
    return CreateFromFilesystemPath(path, 0, isFolder);
}

CFURLPtr CFURL::CreateFromHFSPath(const std::string& path, bool isFolder) {
    return CreateFromFilesystemPath(path, 1, isFolder);
}

CFURLPtr CFURL::CreateFromFilesystemPath(const std::string& path, int32_t style, bool isFolder) {
    CFStringRef text(path);
    CFRef created = CARBON(CFURLCreateWithFileSystemPath)(nullptr, text.get(), style, isFolder);
    return std::make_shared<CFURL>(created, true);
}

CFURLPtr CFURL::AbsoluteURL() const {
    if (IsNULL())
        return std::make_shared<CFURL>(nullptr, false);
    return std::make_shared<CFURL>(CARBON(CFURLCopyAbsoluteURL)(Reference()), true);
}

std::string CFURL::StringValue(const CopyStringValueDelegate& copier) const {
    if (IsNULL())
        return {};
    return copier(this).ToString();
}

std::string CFURL::Scheme() const { return StringValue(&CFURL::CopyScheme); }
std::string CFURL::HostName() const { return StringValue(&CFURL::CopyHostName); }
std::string CFURL::NetLocation() const { return StringValue(&CFURL::CopyNetLocation); }
std::string CFURL::UserName() const { return StringValue(&CFURL::CopyUserName); }
std::string CFURL::Password() const { return StringValue(&CFURL::CopyPassword); }

std::string CFURL::QueryString(const std::string& charactersLeftEscaped) const {
    return StringValue([&](const CFURL* url) { return CopyQueryString(url, charactersLeftEscaped); });
}

int32_t CFURL::Port() const { return IsNULL() ? -1 : CARBON(CFURLGetPortNumber)(Reference()); }

bool CFURL::IsDecomposable() const { return !IsNULL() && CARBON(CFURLCanBeDecomposed)(Reference()); }

std::string CFURL::Path(bool resolveAgainstBase) const {
    if (IsNULL())
        return {};
    // Buffers of 1 KB doubling up to 64 KB. A failed attempt may leave part of a path in the buffer:
    // only a conversion that succeeded gives text.
    MemoryBlock block(1024);
    for (;;) {
        if (CARBON(CFURLGetFileSystemRepresentation)(Reference(), resolveAgainstBase, block.Data(), block.Size()))
            return block.CString(0);
        block.SetSize(block.Size() * 2);
        if (block.Size() > 65536)
            return {};
        YieldPoint();
    }
}

std::string CFURL::RelativeURL() const {
    if (IsNULL())
        return {};
    return CFString(CARBON(CFURLGetString)(Reference()), false).StringValue();
}

std::string CFURL::StringValue() const {
    if (IsNULL())
        return {};
    return AbsoluteURL()->RelativeURL();
}

CFURLPtr CFURL::BaseURL() const {
    if (IsNULL())
        return nullptr;
    auto base = std::make_shared<CFURL>(CARBON(CFURLGetBaseURL)(Reference()), false);
    return base->IsNULL() ? nullptr : base;
}

FolderItemPtr CFURL::Item() const {
    if (IsNULL())
        return nullptr;
    return GetFolderItem(StringValue(), PathModeURL);
}

CFStringRef CFURL::CopyScheme(const CFURL* url) { return CFStringRef::Adopt(CARBON(CFURLCopyScheme)(refOf(url))); }
CFStringRef CFURL::CopyHostName(const CFURL* url) { return CFStringRef::Adopt(CARBON(CFURLCopyHostName)(refOf(url))); }
CFStringRef CFURL::CopyNetLocation(const CFURL* url) {
    return CFStringRef::Adopt(CARBON(CFURLCopyNetLocation)(refOf(url)));
}
CFStringRef CFURL::CopyUserName(const CFURL* url) { return CFStringRef::Adopt(CARBON(CFURLCopyUserName)(refOf(url))); }
CFStringRef CFURL::CopyPassword(const CFURL* url) { return CFStringRef::Adopt(CARBON(CFURLCopyPassword)(refOf(url))); }
CFStringRef CFURL::CopyQueryString(const CFURL* url, const std::string& charactersLeftEscaped) {
    CFRef r = refOf(url);
    CFStringRef keep(charactersLeftEscaped);
    return CFStringRef::Adopt(CARBON(CFURLCopyQueryString)(r, keep.get()));
}

} // namespace CoreFoundation
