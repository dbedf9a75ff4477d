#include "hostwrappers/CFMutableData.h"

#include "platform/cf/Exceptions.h"

namespace CoreFoundation {

namespace {
cfhost::CFRange hostRange(CFRange r) { return {r.location, r.length}; }
} // namespace

CFTypeID CFData::ClassID() {
    static const CFTypeID id(cfhost::CFDataGetTypeID());
    return id;
}

CFData::CFData(const MemoryBlock* source) {
    if (!source)
        return;
    if (source->Size() < 0)
        throw TypeMismatchException();
    Constructor(CARBON(CFDataCreate)(nullptr, source->Data(), source->Size()), true);
}

MemoryBlockPtr CFData::Data() const {
    if (IsNULL())
        return std::make_shared<MemoryBlock>(0);
    auto length = CARBON(CFDataGetLength)(Reference());
    if (length <= 0)
        return std::make_shared<MemoryBlock>(0);
    auto block = std::make_shared<MemoryBlock>(int(length));
    CARBON(CFDataGetBytes)(Reference(), hostRange(CFRangeMake(0, int32_t(length))), block->Data());
    return block;
}

CFMutableData::CFMutableData() { Constructor(CARBON(CFDataCreateMutable)(nullptr, 0), true); }

CFMutableData::CFMutableData(const CFData* source) {
    if (!source || source->IsNULL()) {
        Constructor(CARBON(CFDataCreateMutable)(nullptr, 0), true);
        return;
    }
    Constructor(CARBON(CFDataCreateMutableCopy)(nullptr, 0, source->Reference()), true);
}

void CFMutableData::Append(const void* bytes, int32_t count) {
    if (!IsNULL() && bytes)
        CARBON(CFDataAppendBytes)(Reference(), static_cast<const uint8_t*>(bytes), count);
}

void CFMutableData::Append(const std::string& bytes) {
    if (IsNULL() || bytes.empty())
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    CARBON(CFDataAppendBytes)(Reference(), data, cfhost::CFIndex(bytes.size()));
}

void CFMutableData::Delete(int32_t start, int32_t length) {
    if (!IsNULL())
        CARBON(CFDataDeleteBytes)(Reference(), hostRange(CFRangeMake(start, length)));
}

void CFMutableData::Replace(int32_t start, int32_t length, const void* bytes, int32_t count) {
    if (IsNULL())
        return;
    if (!bytes) {
        Delete(start, length);
        return;
    }
    const auto range = hostRange(CFRangeMake(start, length));
    CARBON(CFDataReplaceBytes)(Reference(), range, static_cast<const uint8_t*>(bytes), count);
}

} // namespace CoreFoundation
