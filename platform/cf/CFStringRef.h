// The framework's string-reference value: it owns one count of a host string and gives it back when
// it goes; it converts to and from the framework's text (UTF-8).
#pragma once

#include <string>

#include "platform/cf/CFHost.h"

class CFStringRef {
public:
    CFStringRef() = default;
    explicit CFStringRef(const std::string& text); // a new host string holding the text
    // Takes over a count that the caller owns (a reference from a creating or copying function).
    static CFStringRef Adopt(cfhost::CFTypeRef string);

    CFStringRef(const CFStringRef& other);
    CFStringRef(CFStringRef&& other) noexcept;
    CFStringRef& operator=(CFStringRef other) noexcept;
    ~CFStringRef();

    cfhost::CFTypeRef get() const { return m_ref; }
    bool isNull() const { return m_ref == nullptr; }
    // The text; the empty string for a null reference.
    std::string ToString() const;

private:
    cfhost::CFTypeRef m_ref = nullptr;
};
