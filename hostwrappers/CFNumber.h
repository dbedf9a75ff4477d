#pragma once

#include <string>

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"

namespace CoreFoundation {

class CFNumber : public CFType, public CFPropertyList {
public:
    CFNumber(CFRef reference, bool owned) { Constructor(reference, owned); }
    // A Variant holding an Int32, Int64, Single or Double; any other kind raises TypeMismatchException.
    explicit CFNumber(const Variant& value);

    static CFTypeID ClassID();
    // The host's shared special numbers, one wrapper each for the run (nothing when the host lacks it).
    static std::shared_ptr<CFNumber> NaN();
    static std::shared_ptr<CFNumber> NegativeInfinity();
    static std::shared_ptr<CFNumber> PositiveInfinity();

    // The host's conversion, also when it is not exact.
    double DoubleValue() const;
    int64_t Int64Value() const;
    int32_t IntegerValue() const;
    bool IsFloat() const;
    int32_t Type() const; // the host's number type code; 0 without reference
    // In the Variant type that suits the number's own type; empty when the conversion is not exact.
    Variant Value() const;
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }

private:
    static std::shared_ptr<CFNumber> SpecialValue(const std::string& symbolName);
};

} // namespace CoreFoundation
