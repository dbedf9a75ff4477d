#include "hostwrappers/CFType.h"

#include "hostwrappers/CFArray.h"
#include "hostwrappers/CFBoolean.h"
#include "hostwrappers/CFBundle.h"
#include "hostwrappers/CFDate.h"
#include "hostwrappers/CFMutableArray.h"
#include "hostwrappers/CFMutableData.h"
#include "hostwrappers/CFMutableDictionary.h"
#include "hostwrappers/CFMutableString.h"
#include "hostwrappers/CFNull.h"
#include "hostwrappers/CFNumber.h"
#include "hostwrappers/CFURL.h"
#include "platform/cf/Exceptions.h"

#include <utility>

namespace CoreFoundation {

CFType::CFType(CFRef reference, bool owned) { Constructor(reference, owned); }

CFType::~CFType() {
    try {
        Release(mRef);
    } catch (const FunctionNotFoundException&) {
        // A host without CFRelease cannot take the count back; the reference stays alive.
    }
}

void CFType::Constructor(CFRef reference, bool owned) {
    AdoptNoVerify(reference, owned);
    try {
        VerifyType();
    } catch (const TypeMismatchException&) {
        // The half-made wrapper gives its count back here: a throwing constructor runs no destructor
        // of its own class.
        Release(std::exchange(mRef, nullptr));
        throw;
    }
}

void CFType::AdoptNoVerify(CFRef reference, bool owned) {
    if (!owned && reference)
        Retain(reference);
    mRef = reference;
}

void CFType::VerifyType() const {
    if (IsNULL())
        return;
    CFTypeID expected = Event_ClassID().value_or(CFTypeID());
    if (TypeValue(expected) != TypeValue(TypeID()))
        throw TypeMismatchException();
}

bool CFType::Equals(const CFType* other) const {
    if (!other)
        return mRef == nullptr;
    CFRef theirs = other->Reference();
    // One side without reference: equal only when neither holds one.
    if (!mRef || !theirs)
        return mRef == theirs;
    return CARBON(CFEqual)(mRef, theirs);
}

uint32_t CFType::Hash() const { return mRef ? uint32_t(CARBON(CFHash)(mRef)) : 0; }

bool CFType::IsNULL() const { return Operator_Compare(nullptr) == 0; }

int32_t CFType::Operator_Compare(const CFType* other) const {
    CFRef mine = Reference();
    if (!other)
        return mine ? 1 : 0;
    CFRef theirs = other->Reference();
    if (mine == theirs)
        return 0;
    return mine < theirs ? -1 : 1;
}

CFRef CFType::Operator_Convert() const { return Reference(); }

int32_t CFType::RefCount() const { return RefCount(mRef); }

CFRef CFType::Reference() const { return mRef; }

void CFType::Release() { Release(mRef); }

void CFType::Retain() { Retain(mRef); }

void CFType::Show() const {
    if (mRef)
        CARBON(CFShow)(mRef);
}

CFTypeID CFType::TypeID() const { return CFTypeID(mRef ? cfhost::CFGetTypeID(mRef) : 0); }

Variant CFType::VariantValue() const { return Event_VariantValue().value_or(Variant()); }

std::string CFType::Description() const {
    if (IsNULL())
        return {};
    return CFString(CFStringRef::Adopt(CARBON(CFCopyDescription)(mRef))).StringValue();
}

int32_t CFType::RefCount(CFRef reference) { return reference ? int32_t(CARBON(CFGetRetainCount)(reference)) : 0; }

void CFType::Release(CFRef reference) {
    if (reference)
        CARBON(CFRelease)(reference);
}

void CFType::Retain(CFRef reference) {
    if (reference)
        CARBON(CFRetain)(reference);
}

std::string CFType::TypeDescription(CFTypeID id) {
    if (id.value == 0)
        return {};
    return CFString(CFStringRef::Adopt(cfhost::CFCopyTypeIDDescription(id.value))).StringValue();
}

CFTypePtr CFType::FromHandle(intptr_t handle) { return NewObject(reinterpret_cast<CFRef>(handle), false, 0); }

CFTypePtr CFType::NewObject(CFRef reference, bool owned, int32_t mutability) {
    if (!reference)
        return CFTypePtr(new CFType());
    if (!owned)
        Retain(reference);
    uint32_t id = cfhost::CFGetTypeID(reference);
    if (id == TypeValue(CFArray::ClassID())) {
        if (mutability != 0)
            return std::make_shared<CFMutableArray>(reference, true);
        return std::make_shared<CFArray>(reference, true);
    }
    if (id == TypeValue(CFBoolean::ClassID())) {
        // No new wrapper takes the count owned from here on: the shared instances hold their own, so
        // give it back rather than leak one count of the constant per call.
        CFTypePtr shared = reference == CFBoolean::GetTrue()->Reference() ? CFTypePtr(CFBoolean::GetTrue())
                                                                          : CFTypePtr(CFBoolean::GetFalse());
        Release(reference);
        return shared;
    }
    if (id == TypeValue(CFBundle::ClassID()))
        return std::make_shared<CFBundle>(reference, true);
    if (id == TypeValue(CFData::ClassID())) {
        if (mutability == 2)
            return std::make_shared<CFMutableData>(reference, true);
        return std::make_shared<CFData>(reference, true);
    }
    if (id == TypeValue(CFDate::ClassID()))
        return std::make_shared<CFDate>(reference, true);
    if (id == TypeValue(CFDictionary::ClassID())) {
        if (mutability != 0)
            return std::make_shared<CFMutableDictionary>(reference, true);
        return std::make_shared<CFDictionary>(reference, true);
    }
    if (id == TypeValue(CFNumber::ClassID()))
        return std::make_shared<CFNumber>(reference, true);
    if (id == TypeValue(CFString::ClassID())) {
        if (mutability == 2)
            return std::make_shared<CFMutableString>(reference, true);
        return std::make_shared<CFString>(reference, true);
    }
    if (id == TypeValue(CFURL::ClassID()))
        return std::make_shared<CFURL>(reference, true);
    if (id == TypeValue(CFNull::ClassID()))
        return std::make_shared<CFNull>(reference, true);
    CFTypePtr plain(new CFType());
    plain->AdoptNoVerify(reference, true);
    return plain;
}

} // namespace CoreFoundation
