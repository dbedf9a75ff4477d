// The objects behind the host's Core Foundation references (inside the platform only).
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/CFHost.h"

namespace cfhost::detail {

enum TypeIds : CFTypeID {
    kNullTypeID = 1,
    kBooleanTypeID,
    kStringTypeID,
    kNumberTypeID,
    kDateTypeID,
    kDataTypeID,
    kArrayTypeID,
    kDictionaryTypeID,
    kURLTypeID,
    kBundleTypeID,
    kLocaleTypeID
};

class Object {
public:
    explicit Object(CFTypeID typeId) : m_typeId(typeId) {}
    virtual ~Object() = default;
    CFTypeID typeId() const { return m_typeId; }
    virtual bool equal(const Object& other) const { return this == &other; }
    virtual CFHashCode hash() const { return CFHashCode(reinterpret_cast<uintptr_t>(this)); }
    // What the description shows between the braces.
    virtual std::string contents() const { return {}; }

    long count = 1;

private:
    CFTypeID m_typeId;
};

struct String : Object {
    String() : Object(kStringTypeID) {}
    QString text;
    bool isMutable = false;
    bool equal(const Object& o) const override;
    CFHashCode hash() const override;
    std::string contents() const override;
};

struct Number : Object {
    Number() : Object(kNumberTypeID) {}
    CFIndex type = kCFNumberSInt32Type;
    bool isFloat = false;
    int64_t i = 0;
    double d = 0;
    double asDouble() const { return isFloat ? d : double(i); }
    bool equal(const Object& o) const override;
    CFHashCode hash() const override;
    std::string contents() const override;
};

struct Date : Object {
    Date() : Object(kDateTypeID) {}
    CFAbsoluteTime at = 0;
    bool equal(const Object& o) const override;
    CFHashCode hash() const override;
    std::string contents() const override;
};

struct Data : Object {
    Data() : Object(kDataTypeID) {}
    std::vector<uint8_t> bytes;
    bool isMutable = false;
    bool equal(const Object& o) const override;
    CFHashCode hash() const override;
    std::string contents() const override;
};

struct Array : Object {
    Array() : Object(kArrayTypeID) {}
    ~Array() override;
    std::vector<CFTypeRef> values;
    CFArrayCallBacks callBacks{};
    bool isMutable = false;
    CFTypeRef retain(CFTypeRef v) const { return callBacks.retain ? callBacks.retain(nullptr, v) : v; }
    void release(CFTypeRef v) const {
        if (callBacks.release)
            callBacks.release(nullptr, v);
    }
    bool equal(const Object& o) const override;
    CFHashCode hash() const override { return values.size(); }
    std::string contents() const override;
};

struct Dictionary : Object {
    Dictionary() : Object(kDictionaryTypeID) {}
    ~Dictionary() override;
    std::vector<std::pair<CFTypeRef, CFTypeRef>> pairs;
    CFDictionaryKeyCallBacks keyCallBacks{};
    CFDictionaryValueCallBacks valueCallBacks{};
    bool isMutable = false;
    bool keysEqual(CFTypeRef a, CFTypeRef b) const;
    bool valuesEqual(CFTypeRef a, CFTypeRef b) const;
    long find(CFTypeRef key) const;
    void set(CFTypeRef key, CFTypeRef value);
    void removeAt(size_t index);
    bool equal(const Object& o) const override;
    CFHashCode hash() const override { return pairs.size(); }
    std::string contents() const override;
};

struct Locale : Object {
    Locale() : Object(kLocaleTypeID) {}
    std::string identifier;
    std::string contents() const override { return "identifier = " + identifier; }
};

struct Permanent : Object {
    explicit Permanent(CFTypeID id) : Object(id) {}
};

template <class T>
T* as(CFTypeRef ref, CFTypeID id) {
    if (!ref)
        return nullptr;
    auto* o = static_cast<Object*>(const_cast<void*>(ref));
    return o->typeId() == id ? static_cast<T*>(o) : nullptr;
}

// One call of a host function, for strict checking: only the outermost call checks what it was handed.
class Call {
public:
    explicit Call(const char* function);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    // A fault unless the reference is not null and, for a non-zero id, of that type.
    void expect(CFTypeRef r, CFTypeID id = 0);
    void expectMutable(bool isMutable);
    // What a function takes as its typed argument: checked as expect() does, answered as as() does.
    template <class T>
    T* take(CFTypeRef r, CFTypeID id) {
        expect(r, id);
        return as<T>(r, id);
    }

private:
    const char* m_function;
    bool m_outer;
    bool m_faulted = false;
};

inline CFTypeRef ref(const Object* o) { return static_cast<const void*>(o); }
CFTypeRef newString(const QString& text, bool isMutable = false);
QString textOf(CFTypeRef string); // empty for anything that is not a string
CFTypeRef newData(const uint8_t* bytes, size_t length, bool isMutable = false);
CFTypeRef newNumber(CFIndex type, const void* value);
CFTypeRef newArray(const std::vector<CFTypeRef>& owned, bool isMutable); // takes the values' counts over
CFTypeRef newDictionary(const std::vector<std::pair<CFTypeRef, CFTypeRef>>& owned, bool isMutable);
std::string typeName(CFTypeID id);
// The file-system path that a file: URL text names; nothing for other texts.
std::optional<std::string> pathOfFileURL(const std::string& text);

} // namespace cfhost::detail
