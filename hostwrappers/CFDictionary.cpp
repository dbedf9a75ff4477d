#include "hostwrappers/CFMutableDictionary.h"

#include "hostwrappers/CFBundle.h"
#include "platform/Thread.h"
#include "platform/cf/Exceptions.h"
#include "platform/cf/MemoryBlock.h"

namespace CoreFoundation {

namespace {
constexpr int kRefWidth = int(sizeof(CFRef));

const cfhost::CFDictionaryKeyCallBacks* keyTable(const void* table) {
    return static_cast<const cfhost::CFDictionaryKeyCallBacks*>(table);
}
const cfhost::CFDictionaryValueCallBacks* valueTable(const void* table) {
    return static_cast<const cfhost::CFDictionaryValueCallBacks*>(table);
}
} // namespace

CFTypeID CFDictionary::ClassID() {
    static const CFTypeID id(cfhost::CFDictionaryGetTypeID());
    return id;
}

const void* CFDictionary::DefaultCallbacks(const std::string& tableName) {
    void* table = CFBundle::CarbonFramework()->DataPointerNotRetained(tableName);
    if (table)
        return table;
    // Without the exported tables the dictionary would hold uncounted references: use the standard ones.
    if (tableName == "kCFTypeDictionaryKeyCallBacks")
        return &cfhost::kCFTypeDictionaryKeyCallBacks;
    return &cfhost::kCFTypeDictionaryValueCallBacks;
}

CFDictionary::CFDictionary(const CFDictionary* source) {
    if (!source || source->IsNULL())
        return;
    Constructor(CARBON(CFDictionaryCreateCopy)(nullptr, source->Reference()), true);
}

CFDictionary::CFDictionary(const std::vector<CFTypePtr>* keys, const std::vector<CFTypePtr>* values) {
    auto create = CARBON(CFDictionaryCreate);
    if (!keys || !values)
        throw NilObjectException();
    if (keys->size() != values->size())
        throw OutOfBoundsException();
    auto keyCallbacks = keyTable(DefaultCallbacks("kCFTypeDictionaryKeyCallBacks"));
    auto valueCallbacks = valueTable(DefaultCallbacks("kCFTypeDictionaryValueCallBacks"));
    if (keys->empty()) {
        Constructor(create(nullptr, nullptr, nullptr, 0, keyCallbacks, valueCallbacks), true);
        return;
    }
    int size = int(keys->size()) * kRefWidth;
    MemoryBlock keyBlock(size), valueBlock(size);
    for (size_t k = 0; k < keys->size(); ++k) {
        if (!(*keys)[k])
            throw NilObjectException();
        keyBlock.Write(int(k) * kRefWidth, (*keys)[k]->Reference());
        if (!(*values)[k])
            throw NilObjectException();
        valueBlock.Write(int(k) * kRefWidth, (*values)[k]->Reference());
        YieldPoint();
    }
    Constructor(create(nullptr, reinterpret_cast<const CFRef*>(keyBlock.Data()),
                       reinterpret_cast<const CFRef*>(valueBlock.Data()), cfhost::CFIndex(keys->size()), keyCallbacks,
                       valueCallbacks),
                true);
}

bool CFDictionary::HasKey(const CFType* key) const {
    if (IsNULL() || !key)
        return false;
    return CARBON(CFDictionaryContainsKey)(Reference(), key->Reference());
}

bool CFDictionary::HasValue(const CFType* value) const {
    if (IsNULL() || !value)
        return false;
    return CARBON(CFDictionaryContainsValue)(Reference(), value->Reference());
}

std::vector<CFTypePtr> CFDictionary::Keys() const {
    std::vector<CFTypePtr> keys;
    int32_t count = Count();
    if (IsNULL() || count <= 0)
        return keys;
    MemoryBlock block(count * kRefWidth);
    CARBON(CFDictionaryGetKeysAndValues)(Reference(), reinterpret_cast<CFRef*>(block.Data()), nullptr);
    for (int32_t k = 0; k < count; ++k) {
        keys.push_back(NewObject(block.Read<CFRef>(k * kRefWidth), false, 0));
        YieldPoint();
    }
    return keys;
}

CFTypePtr CFDictionary::Value(const CFType* key) const {
    if (IsNULL() || !key)
        return nullptr;
    CFRef value = nullptr;
    if (!CARBON(CFDictionaryGetValueIfPresent)(Reference(), key->Reference(), &value))
        return nullptr;
    return NewObject(value, false, 0);
}

int32_t CFDictionary::Count() const { return IsNULL() ? 0 : int32_t(CARBON(CFDictionaryGetCount)(Reference())); }

CFMutableDictionary::CFMutableDictionary() {
    auto create = CARBON(CFDictionaryCreateMutable);
    Constructor(create(nullptr, 0, keyTable(DefaultCallbacks("kCFTypeDictionaryKeyCallBacks")),
                       valueTable(DefaultCallbacks("kCFTypeDictionaryValueCallBacks"))),
                true);
}

CFMutableDictionary::CFMutableDictionary(const CFDictionary* source) {
    if (!source || source->IsNULL())
        return;
    Constructor(CARBON(CFDictionaryCreateMutableCopy)(nullptr, 0, source->Reference()), true);
}

void CFMutableDictionary::Clear() {
    if (!IsNULL())
        CARBON(CFDictionaryRemoveAllValues)(Reference());
}

void CFMutableDictionary::Remove(const CFType* key) {
    if (!IsNULL() && key)
        CARBON(CFDictionaryRemoveValue)(Reference(), key->Reference());
}

void CFMutableDictionary::Value(const CFType* key, const CFType* value) {
    if (!IsNULL() && key && value)
        CARBON(CFDictionarySetValue)(Reference(), key->Reference(), value->Reference());
}

} // namespace CoreFoundation
