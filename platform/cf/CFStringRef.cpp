#include "platform/cf/CFStringRef.h"

#include <utility>

CFStringRef::CFStringRef(const std::string& text)
    : m_ref(cfhost::CFStringCreateWithUTF8(nullptr, text.data(), cfhost::CFIndex(text.size()))) {}

CFStringRef CFStringRef::Adopt(cfhost::CFTypeRef string) {
    CFStringRef value;
    value.m_ref = string;
    return value;
}

CFStringRef::CFStringRef(const CFStringRef& other) : m_ref(other.m_ref ? cfhost::CFRetain(other.m_ref) : nullptr) {}

CFStringRef::CFStringRef(CFStringRef&& other) noexcept : m_ref(std::exchange(other.m_ref, nullptr)) {}

CFStringRef& CFStringRef::operator=(CFStringRef other) noexcept {
    std::swap(m_ref, other.m_ref);
    return *this;
}

CFStringRef::~CFStringRef() {
    if (m_ref)
        cfhost::CFRelease(m_ref);
}

std::string CFStringRef::ToString() const { return cfhost::CFStringGetUTF8(m_ref); }
