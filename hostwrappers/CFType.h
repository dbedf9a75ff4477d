// The root of the Core Foundation wrappers: one reference, one count owned for the wrapper's life.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hostwrappers/CoreFoundation.h"
#include "platform/cf/Variant.h"

namespace CoreFoundation {

// The framework's Operator_Convert of a subclass is a C++ conversion operator (to bool, CFStringRef,
// Date); the root's conversion to the raw reference keeps its name.
class CFType {
public:
    // Takes the reference over (owned) or retains it once, then checks its type: a reference of another
    // type than the class stands for raises TypeMismatchException (a plain CFType accepts only null).
    CFType(CFRef reference, bool owned);
    virtual ~CFType();
    CFType(const CFType&) = delete;
    CFType& operator=(const CFType&) = delete;

    // Core Foundation equality; nothing equals a wrapper that holds no reference.
    virtual bool Equals(const CFType* other) const;
    virtual uint32_t Hash() const;
    // Deprecated: compare the wrapper with nothing (Operator_Compare(nullptr) == 0) instead.
    virtual bool IsNULL() const;
    // Identity of the references: 0 for the same reference, and for a wrapper without reference
    // compared with nothing.
    virtual int32_t Operator_Compare(const CFType* other) const;
    virtual CFRef Operator_Convert() const;
    virtual int32_t RefCount() const;
    virtual CFRef Reference() const;
    // Each Release must follow an earlier Retain: the destructor gives the wrapper's own count back.
    virtual void Release();
    virtual void Retain();
    virtual void Show() const;
    virtual CFTypeID TypeID() const;
    virtual Variant VariantValue() const;
    std::string Description() const;

    static std::shared_ptr<CFType> FromHandle(intptr_t handle);
    // The factory: the wrapper class that stands for the reference's type (mutability 0 immutable,
    // 1 mutable containers, 2 mutable containers and leaves); never nothing.
    static std::shared_ptr<CFType> NewObject(CFRef reference, bool owned, int32_t mutability);
    static int32_t RefCount(CFRef reference);
    static void Release(CFRef reference);
    static void Retain(CFRef reference);
    static std::string TypeDescription(CFTypeID id);
    static uint32_t TypeValue(CFTypeID id) { return id.value; }

protected:
    CFType() = default; // holds nothing
    // The public constructor's work, for subclass constructors (whose type check must see the subclass).
    void Constructor(CFRef reference, bool owned);
    // Events: the class's type id, and the value as a Variant; unanswered by default.
    virtual std::optional<CFTypeID> Event_ClassID() const { return std::nullopt; }
    virtual std::optional<Variant> Event_VariantValue() const { return std::nullopt; }

private:
    void AdoptNoVerify(CFRef reference, bool owned);
    void VerifyType() const;

    CFRef mRef = nullptr;
};

using CFTypePtr = std::shared_ptr<CFType>;

} // namespace CoreFoundation
