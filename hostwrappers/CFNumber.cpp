#include "hostwrappers/CFNumber.h"

#include "hostwrappers/CFBundle.h"
#include "platform/cf/Exceptions.h"
#include "platform/cf/MemoryBlock.h"

namespace CoreFoundation {

namespace {
template <class T>
T typedValue(CFRef number, int32_t code) {
    T value = 0;
    if (number)
        CARBON(CFNumberGetValue)(number, code, &value);
    return value;
}
} // namespace

CFTypeID CFNumber::ClassID() {
    static const CFTypeID id(cfhost::CFNumberGetTypeID());
    return id;
}

CFNumber::CFNumber(const Variant& value) {
    MemoryBlock buffer(8);
    int32_t code;
    switch (value.VarType()) {
    case Variant::TypeDouble:
        buffer.Write<double>(0, value.DoubleValue());
        code = 6;
        break;
    case Variant::TypeSingle:
        buffer.Write<float>(0, float(value.DoubleValue()));
        code = 5;
        break;
    case Variant::TypeInt32:
        buffer.Write<int32_t>(0, value.Int32Value());
        code = 3;
        break;
    case Variant::TypeInt64:
        buffer.Write<int64_t>(0, value.Int64Value());
        code = 4;
        break;
    default:
        throw TypeMismatchException();
    }
    Constructor(CARBON(CFNumberCreate)(nullptr, code, buffer.Data()), true);
}

std::shared_ptr<CFNumber> CFNumber::SpecialValue(const std::string& symbolName) {
    void* address = CFBundle::CarbonFramework()->DataPointerNotRetained(symbolName);
    if (!address)
        return nullptr;
    return std::make_shared<CFNumber>(*static_cast<CFRef*>(address), false);
}

std::shared_ptr<CFNumber> CFNumber::NaN() {
    static const auto instance = SpecialValue("kCFNumberNaN");
    return instance;
}

std::shared_ptr<CFNumber> CFNumber::NegativeInfinity() {
    static const auto instance = SpecialValue("kCFNumberNegativeInfinity");
    return instance;
}

std::shared_ptr<CFNumber> CFNumber::PositiveInfinity() {
    static const auto instance = SpecialValue("kCFNumberPositiveInfinity");
    return instance;
}

double CFNumber::DoubleValue() const { return typedValue<double>(Reference(), 13); }
int64_t CFNumber::Int64Value() const { return typedValue<int64_t>(Reference(), 4); }
int32_t CFNumber::IntegerValue() const { return typedValue<int32_t>(Reference(), 3); }

bool CFNumber::IsFloat() const { return Reference() && CARBON(CFNumberIsFloatType)(Reference()); }

int32_t CFNumber::Type() const { return Reference() ? int32_t(CARBON(CFNumberGetType)(Reference())) : 0; }

Variant CFNumber::Value() const {
    if (!Reference())
        return Variant();
    int32_t t = Type();
    int32_t code;
    switch (t) {
    case 6:
    case 13:
    case 16:
        code = 6;
        break;
    case 5:
    case 12:
        code = 5;
        break;
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
        code = 3;
        break;
    case 4:
    case 11:
        code = 4;
        break;
    default:
        code = 6;
        break;
    }
    MemoryBlock buffer(8);
    if (!CARBON(CFNumberGetValue)(Reference(), code, buffer.Data()))
        return Variant();
    switch (code) {
    case 5:
        return Variant(double(buffer.Read<float>(0)));
    case 3:
        return Variant(buffer.Read<int32_t>(0));
    case 4:
        return Variant(buffer.Read<int64_t>(0));
    default:
        return Variant(buffer.Read<double>(0));
    }
}

} // namespace CoreFoundation
