/*
 * Gives a CF-style API of reference-counted strings, numbers, dates, data, arrays, dictionaries,
 * booleans, null and locales, built on Qt and the standard library, each handed out as an opaque
 * CFTypeRef that points at an Object. Objects are made by the new… helpers and deleted when
 * CFRelease brings their count to zero or below; arrays and dictionaries retain and release their
 * contents through callback tables, and the kCFType tables route these back to CFRetain and
 * CFRelease. Each public function opens a Call guard which, under strict checking, records the
 * function's name when it gets a null, mistyped or immutable object; only the outermost of nested
 * calls records, and CFTakeStrictFaults hands the list over. Numbers keep a 64-bit integer or a
 * double with their type code, and CFNumberGetValue converts between them, reporting whether the
 * value survived exactly.
 */
#include "platform/cf/CFHost.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/cf/CFHostObjects.h"

namespace cfhost {
using namespace detail;

namespace {
// Every CFTypeRef handed out here addresses an Object, so the cast recovers it; const is cast away
// because counts change through const references.
Object* obj(CFTypeRef r) { return static_cast<Object*>(const_cast<void*>(r)); }

// Adapters with the callback signature, ignoring the allocator, so that the kCFType callback
// tables below retain and release through the public functions.
CFTypeRef standardRetain(CFAllocatorRef, CFTypeRef v) { return CFRetain(v); }
void standardRelease(CFAllocatorRef, CFTypeRef v) { CFRelease(v); }

struct Constants {
    CFTypeRef trueValue, falseValue, null, nan, negativeInfinity, positiveInfinity;
};

CFTypeRef specialNumber(double d) { return newNumber(kCFNumberFloat64Type, &d); }

// Built once, on the first call, so the shared objects exist whenever the kCF references below are
// bound to them. The two booleans are distinct objects, and CFBooleanGetValue and
// CFCopyDescription tell them apart by identity alone.
Constants& constants() {
    static Constants c{ref(new Permanent(kBooleanTypeID)),
                       ref(new Permanent(kBooleanTypeID)),
                       ref(new Permanent(kNullTypeID)),
                       specialNumber(std::numeric_limits<double>::quiet_NaN()),
                       specialNumber(-std::numeric_limits<double>::infinity()),
                       specialNumber(std::numeric_limits<double>::infinity())};
    return c;
}

// The %p text of the reference, used only to tell objects apart in descriptions; its exact form
// depends on the C library.
std::string hexAddress(CFTypeRef r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", r);
    return buf;
}

// The codes listed here are stored as a double; every other code from 1 to 16 has a width in
// intWidth.
bool isFloatType(CFIndex t) { return t == 5 || t == 6 || t == 12 || t == 13 || t == 16; }

// Byte width of the integer number types on this host.
int intWidth(CFIndex t) {
    // Zero marks a code outside the integer set, which CFNumberGetValue turns into a failed
    // conversion.
    switch (t) {
    case 1:
    case 7:
        return 1;
    case 2:
    case 8:
        return 2;
    case 3:
    case 9:
        return 4;
    case 4:
    case 10:
    case 11:
    case 14:
    case 15:
        return 8;
    default:
        return 0;
    }
}

// Writes n converted to T into out and reports whether the value was kept exactly. For an integer
// target a double is clamped or truncated: into int8_t, 200.0 gives 127 (inexact), -128.0 gives
// -128 (exact), -129.5 gives -128 (inexact), 3.7 gives 3 (inexact) and NaN gives 0 (inexact). An
// integer source is narrowed by a cast and judged by comparing back, so 300 into int8_t is
// inexact. For a float target NaN counts as exact, and 16777217 stored into a float becomes
// 16777216, inexact.
template <class T>
bool convert(const Number& n, void* out) {
    T v;
    bool exact;
    if constexpr (std::is_integral_v<T>) {
        if (n.isFloat) {
            double d = n.d;
            if (std::isnan(d)) {
                v = 0;
                exact = false;
            } else if (d >= -double(std::numeric_limits<T>::min())) {
                // 2^(bits-1) and above do not fit; the largest value (2147483647 for 32 bits) does, exactly.
                v = std::numeric_limits<T>::max();
                exact = false;
            } else if (d <= double(std::numeric_limits<T>::min())) {
                v = std::numeric_limits<T>::min();
                exact = d == double(v);
            } else {
                v = T(d);
                exact = double(v) == d;
            }
        } else {
            v = T(n.i);
            exact = int64_t(v) == n.i;
        }
    } else {
        if (n.isFloat) {
            v = T(n.d);
            exact = std::isnan(n.d) || double(v) == n.d;
        } else {
            v = T(n.i);
            exact = static_cast<long double>(v) == static_cast<long double>(n.i);
        }
    }
    // memcpy writes through the untyped pointer without needing out to be aligned for T.
    std::memcpy(out, &v, sizeof v);
    return exact;
}
} // namespace

// References to the shared objects, so every use sees the same pointer, which the identity tests
// against kCFBooleanTrue depend on.
const CFTypeRef& kCFBooleanTrue = constants().trueValue;
const CFTypeRef& kCFBooleanFalse = constants().falseValue;
const CFTypeRef& kCFNull = constants().null;
const CFTypeRef& kCFNumberNaN = constants().nan;
const CFTypeRef& kCFNumberNegativeInfinity = constants().negativeInfinity;
const CFTypeRef& kCFNumberPositiveInfinity = constants().positiveInfinity;
const CFArrayCallBacks kCFTypeArrayCallBacks{0, standardRetain, standardRelease, CFCopyDescription, CFEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{
    0, standardRetain, standardRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{0, standardRetain, standardRelease, CFCopyDescription,
                                                                 CFEqual};
// 35430 days from 1 January 1904 to 1 January 2001.
const CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

namespace {
// Strict-checking state shared by all calls: whether checking is on, how deeply Call guards are
// nested, and the names of the functions that faulted, in order.
struct Strict {
    bool on = false;
    int depth = 0;
    std::vector<std::string> faults;
};
Strict& strict() {
    static Strict s;
    return s;
}
} // namespace

void CFSetStrictChecking(bool on) { strict().on = on; }

std::vector<std::string> CFTakeStrictFaults() { return std::exchange(strict().faults, {}); }

namespace detail {
// The depth counter lets only the outermost Call of a nested sequence report, so a function that
// calls another, as CFDictionaryGetValue does, records a fault under its own name only; the
// destructor's decrement keeps the count balanced on every return path.
Call::Call(const char* function) : m_function(function), m_outer(strict().depth++ == 0) {}

Call::~Call() { --strict().depth; }

// An id of 0 accepts any type, but a null reference is always a fault; m_faulted limits each call
// to one recorded fault however many checks fail.
void Call::expect(CFTypeRef r, CFTypeID id) {
    bool fine = r && (id == 0 || static_cast<const Object*>(r)->typeId() == id);
    if (!fine && m_outer && strict().on && !m_faulted) {
        m_faulted = true;
        strict().faults.push_back(m_function);
    }
}

void Call::expectMutable(bool isMutable) {
    if (!isMutable && m_outer && strict().on && !m_faulted) {
        m_faulted = true;
        strict().faults.push_back(m_function);
    }
}

bool String::equal(const Object& o) const { return text == static_cast<const String&>(o).text; }
CFHashCode String::hash() const { return qHash(text); }
std::string String::contents() const { return text.toStdString(); }

// When either side is a float both compare as doubles, so integer 3 equals float 3.0, and two NaNs
// count as equal here although NaN never equals itself as a double.
bool Number::equal(const Object& o) const {
    const auto& n = static_cast<const Number&>(o);
    if (isFloat || n.isFloat) {
        double a = asDouble(), b = n.asDouble();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return i == n.i;
}
// The hash must agree with equal: a whole float that fits a 64-bit integer hashes as that integer,
// so 3 and 3.0 both hash to 3. The 9e18 bound keeps the cast below the int64_t limit of about
// 9.22e18, and every NaN hashes alike because each is mapped to 0.0 first.
CFHashCode Number::hash() const {
    double v = asDouble();
    if (!isFloat || (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e18))
        return CFHashCode(isFloat ? int64_t(v) : i);
    return qHash(std::isnan(v) ? 0.0 : v) ^ 0x5bd1e995u;
}
std::string Number::contents() const {
    return "value = " + (isFloat ? std::to_string(d) : std::to_string(i)) + ", type = " + std::to_string(type);
}

bool Date::equal(const Object& o) const { return at == static_cast<const Date&>(o).at; }
CFHashCode Date::hash() const { return qHash(at); }
std::string Date::contents() const { return "absolute time = " + std::to_string(at); }

bool Data::equal(const Object& o) const { return bytes == static_cast<const Data&>(o).bytes; }
CFHashCode Data::hash() const {
    return qHash(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}
std::string Data::contents() const { return "length = " + std::to_string(bytes.size()); }

Array::~Array() {
    for (CFTypeRef v : values)
        release(v);
}
// Compared element by element in order, so arrays holding the same values in different orders
// differ.
bool Array::equal(const Object& o) const {
    const auto& a = static_cast<const Array&>(o);
    if (a.values.size() != values.size())
        return false;
    for (size_t k = 0; k < values.size(); ++k)
        if (!CFEqual(values[k], a.values[k]))
            return false;
    return true;
}
std::string Array::contents() const {
    std::string s = "count = " + std::to_string(values.size()) + ", values = (";
    for (size_t k = 0; k < values.size(); ++k) {
        CFTypeRef d = CFCopyDescription(values[k]);
        s += (k ? ", " : "") + CFStringGetUTF8(d);
        CFRelease(d);
    }
    return s + ")";
}

// The pairs' references are given up through the dictionary's own callbacks; with no release
// callback set nothing is released for that side.
Dictionary::~Dictionary() {
    for (auto& [k, v] : pairs) {
        if (keyCallBacks.release)
            keyCallBacks.release(nullptr, k);
        if (valueCallBacks.release)
            valueCallBacks.release(nullptr, v);
    }
}
bool Dictionary::keysEqual(CFTypeRef a, CFTypeRef b) const {
    return keyCallBacks.equal ? keyCallBacks.equal(a, b) : a == b;
}
bool Dictionary::valuesEqual(CFTypeRef a, CFTypeRef b) const {
    return valueCallBacks.equal ? valueCallBacks.equal(a, b) : a == b;
}
// A linear search by the key callbacks' equality, or by identity when there is none, so lookups
// grow with the dictionary's size; -1 means absent.
long Dictionary::find(CFTypeRef key) const {
    for (size_t k = 0; k < pairs.size(); ++k)
        if (keysEqual(pairs[k].first, key))
            return long(k);
    return -1;
}
// The new value is retained before the old one is released, so setting a key to the value it
// already holds cannot free that value in between. An existing key keeps its first stored key
// object and only its value changes; a new key is retained and appended, so pairs keep insertion
// order.
void Dictionary::set(CFTypeRef key, CFTypeRef value) {
    CFTypeRef v = valueCallBacks.retain ? valueCallBacks.retain(nullptr, value) : value;
    long at = find(key);
    if (at >= 0) {
        if (valueCallBacks.release)
            valueCallBacks.release(nullptr, pairs[size_t(at)].second);
        pairs[size_t(at)].second = v;
        return;
    }
    pairs.emplace_back(keyCallBacks.retain ? keyCallBacks.retain(nullptr, key) : key, v);
}
// The pair is copied out and erased before its release callbacks run, so they run on a dictionary
// that no longer holds it.
void Dictionary::removeAt(size_t index) {
    auto [k, v] = pairs[index];
    pairs.erase(pairs.begin() + long(index));
    if (keyCallBacks.release)
        keyCallBacks.release(nullptr, k);
    if (valueCallBacks.release)
        valueCallBacks.release(nullptr, v);
}
// Each key is looked up in the other dictionary, so the order of insertion does not matter.
bool Dictionary::equal(const Object& o) const {
    const auto& d = static_cast<const Dictionary&>(o);
    if (d.pairs.size() != pairs.size())
        return false;
    for (auto& [k, v] : pairs) {
        long at = d.find(k);
        if (at < 0 || !CFEqual(v, d.pairs[size_t(at)].second))
            return false;
    }
    return true;
}
std::string Dictionary::contents() const {
    std::string s = "count = " + std::to_string(pairs.size()) + ", entries = (";
    for (size_t k = 0; k < pairs.size(); ++k) {
        CFTypeRef kd = CFCopyDescription(pairs[k].first), vd = CFCopyDescription(pairs[k].second);
        s += (k ? ", " : "") + CFStringGetUTF8(kd) + " : " + CFStringGetUTF8(vd);
        CFRelease(kd);
        CFRelease(vd);
    }
    return s + ")";
}

CFTypeRef newString(const QString& text, bool isMutable) {
    auto* s = new String();
    s->text = text;
    s->isMutable = isMutable;
    return ref(s);
}

QString textOf(CFTypeRef string) {
    auto* s = as<String>(string, kStringTypeID);
    return s ? s->text : QString();
}

// A zero length leaves the vector empty without reading bytes, which may then be null.
CFTypeRef newData(const uint8_t* bytes, size_t length, bool isMutable) {
    auto* d = new Data();
    if (length)
        d->bytes.assign(bytes, bytes + length);
    d->isMutable = isMutable;
    return ref(d);
}

// Codes outside 1 to 16, or a null value, make no number. The value is read at the width its code
// implies: codes 5 and 12 as a float widened to double, the other float codes as a double, and
// integers at the width from intWidth, sign-extended into the 64-bit field.
CFTypeRef newNumber(CFIndex type, const void* value) {
    if (type < 1 || type > 16 || !value)
        return nullptr;
    auto* n = new Number();
    n->type = type;
    n->isFloat = isFloatType(type);
    if (n->isFloat) {
        if (type == 5 || type == 12) {
            float f;
            std::memcpy(&f, value, sizeof f);
            n->d = f;
        } else {
            std::memcpy(&n->d, value, sizeof n->d);
        }
    } else {
        switch (intWidth(type)) {
        case 1: {
            int8_t v;
            std::memcpy(&v, value, 1);
            n->i = v;
            break;
        }
        case 2: {
            int16_t v;
            std::memcpy(&v, value, 2);
            n->i = v;
            break;
        }
        case 4: {
            int32_t v;
            std::memcpy(&v, value, 4);
            n->i = v;
            break;
        }
        default:
            std::memcpy(&n->i, value, 8);
            break;
        }
    }
    return ref(n);
}

// The references in owned are handed to the array rather than retained, so the caller gives up its
// own.
CFTypeRef newArray(const std::vector<CFTypeRef>& owned, bool isMutable) {
    auto* a = new Array();
    a->callBacks = kCFTypeArrayCallBacks;
    a->values = owned;
    a->isMutable = isMutable;
    return ref(a);
}

// As with newArray, the references passed in are taken over, not retained; on a duplicate key the
// earlier value and the later key are released, so each reference given is used or released
// exactly once.
CFTypeRef newDictionary(const std::vector<std::pair<CFTypeRef, CFTypeRef>>& owned, bool isMutable) {
    auto* d = new Dictionary();
    d->keyCallBacks = kCFTypeDictionaryKeyCallBacks;
    d->valueCallBacks = kCFTypeDictionaryValueCallBacks;
    d->isMutable = isMutable;
    for (auto& [k, v] : owned) {
        long at = d->find(k);
        if (at >= 0) { // a later equal key wins, as in a parsed list
            CFRelease(d->pairs[size_t(at)].second);
            d->pairs[size_t(at)].second = v;
            CFRelease(k);
        } else {
            d->pairs.emplace_back(k, v);
        }
    }
    return ref(d);
}

// An unknown id gives an empty name, which CFCopyTypeIDDescription turns into null.
std::string typeName(CFTypeID id) {
    switch (id) {
    case kNullTypeID:
        return "CFNull";
    case kBooleanTypeID:
        return "CFBoolean";
    case kStringTypeID:
        return "CFString";
    case kNumberTypeID:
        return "CFNumber";
    case kDateTypeID:
        return "CFDate";
    case kDataTypeID:
        return "CFData";
    case kArrayTypeID:
        return "CFArray";
    case kDictionaryTypeID:
        return "CFDictionary";
    case kURLTypeID:
        return "CFURL";
    case kBundleTypeID:
        return "CFBundle";
    case kLocaleTypeID:
        return "CFLocale";
    default:
        return {};
    }
}
} // namespace detail

// Base.

CFTypeRef CFRetain(CFTypeRef cf) {
    Call call("CFRetain");
    call.expect(cf);
    if (cf)
        ++obj(cf)->count;
    return cf;
}

// Releasing null is recorded under strict checking and otherwise ignored.
void CFRelease(CFTypeRef cf) {
    Call call("CFRelease");
    call.expect(cf);
    if (!cf)
        return;
    Object* o = obj(cf);
    if (--o->count <= 0)
        delete o;
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    Call call("CFGetRetainCount");
    call.expect(cf);
    return cf ? obj(cf)->count : 0;
}

// Identity, including both null, is equality; objects of different types are never equal, and this
// test must come first because each type's equal casts its argument to its own type.
bool CFEqual(CFTypeRef a, CFTypeRef b) {
    Call call("CFEqual");
    call.expect(a);
    call.expect(b);
    if (a == b)
        return true;
    if (!a || !b || obj(a)->typeId() != obj(b)->typeId())
        return false;
    return obj(a)->equal(*obj(b));
}

CFHashCode CFHash(CFTypeRef cf) {
    Call call("CFHash");
    call.expect(cf);
    return cf ? obj(cf)->hash() : 0;
}

void CFShow(CFTypeRef cf) {
    Call call("CFShow");
    call.expect(cf);
    CFTypeRef d = CFCopyDescription(cf);
    std::fprintf(stderr, "%s\n", CFStringGetUTF8(d).c_str());
    CFRelease(d);
}

// A string's description is a new copy of its text; anything else reads "<type
// address>{contents}", with the booleans described by their value. The caller owns the returned
// string and must release it, as CFShow does.
CFTypeRef CFCopyDescription(CFTypeRef cf) {
    Call call("CFCopyDescription");
    call.expect(cf);
    if (!cf)
        return nullptr;
    Object* o = obj(cf);
    if (o->typeId() == kStringTypeID)
        return newString(textOf(cf));
    std::string text = "<" + typeName(o->typeId()) + " " + hexAddress(cf) + ">";
    if (cf == kCFBooleanTrue)
        text += "{value = true}";
    else if (cf == kCFBooleanFalse)
        text += "{value = false}";
    else
        text += "{" + o->contents() + "}";
    return newString(QString::fromStdString(text));
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    Call call("CFGetTypeID");
    call.expect(cf);
    return cf ? obj(cf)->typeId() : 0;
}

CFTypeRef CFCopyTypeIDDescription(CFTypeID id) {
    std::string name = typeName(id);
    return name.empty() ? nullptr : newString(QString::fromStdString(name));
}

CFTypeID CFArrayGetTypeID() { return kArrayTypeID; }
CFTypeID CFBooleanGetTypeID() { return kBooleanTypeID; }
CFTypeID CFBundleGetTypeID() { return kBundleTypeID; }
CFTypeID CFDataGetTypeID() { return kDataTypeID; }
CFTypeID CFDateGetTypeID() { return kDateTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kDictionaryTypeID; }
CFTypeID CFNullGetTypeID() { return kNullTypeID; }
CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }
CFTypeID CFStringGetTypeID() { return kStringTypeID; }
CFTypeID CFURLGetTypeID() { return kURLTypeID; }
CFTypeID CFLocaleGetTypeID() { return kLocaleTypeID; }

// Booleans.

bool CFBooleanGetValue(CFTypeRef boolean) {
    // Identity with the shared true object decides, so any other object, the false one included,
    // gives false.
    Call call("CFBooleanGetValue");
    call.expect(boolean, kBooleanTypeID);
    return boolean && boolean == kCFBooleanTrue;
}

// Strings.

CFTypeRef CFStringCreateWithUTF8(CFAllocatorRef, const char* bytes, CFIndex length) {
    // The length counts UTF-8 bytes, not characters.
    return newString(QString::fromUtf8(bytes, qsizetype(length)));
}

std::string CFStringGetUTF8(CFTypeRef string) { return textOf(string).toStdString(); }


CFTypeRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return newString(QString(), true); }

void CFStringAppend(CFTypeRef mutableString, CFTypeRef appended) {
    Call call("CFStringAppend");
    auto* s = call.take<String>(mutableString, kStringTypeID);
    call.expect(appended, kStringTypeID);
    call.expectMutable(!s || s->isMutable);
    if (s && s->isMutable)
        s->text += textOf(appended);
}

// With a locale its identifier's case rules apply, such as the system locale's "C"; without one
// Qt's locale-independent conversion is used. An immutable or mistyped string is left unchanged.
void CFStringLowercase(CFTypeRef mutableString, CFTypeRef locale) {
    Call call("CFStringLowercase");
    auto* s = call.take<String>(mutableString, kStringTypeID);
    call.expectMutable(!s || s->isMutable);
    auto* l = as<Locale>(locale, kLocaleTypeID);
    if (s && s->isMutable)
        s->text = l ? QLocale(QString::fromStdString(l->identifier)).toLower(s->text) : s->text.toLower();
}

void CFStringUppercase(CFTypeRef mutableString, CFTypeRef locale) {
    Call call("CFStringUppercase");
    auto* s = call.take<String>(mutableString, kStringTypeID);
    call.expectMutable(!s || s->isMutable);
    auto* l = as<Locale>(locale, kLocaleTypeID);
    if (s && s->isMutable)
        s->text = l ? QLocale(QString::fromStdString(l->identifier)).toUpper(s->text) : s->text.toUpper();
}

CFTypeRef CFLocaleGetSystem() {
    // The system locale: the C locale's rules, whatever the user's settings.
    static CFTypeRef system = [] {
        // The lambda runs once; the locale is never released and lives until the program ends.
        auto* l = new Locale();
        l->identifier = "C";
        return ref(l);
    }();
    return system;
}

// Arrays.

CFTypeRef CFArrayCreate(CFAllocatorRef, const CFTypeRef* values, CFIndex count, const CFArrayCallBacks* callBacks) {
    // The callbacks are copied before any value is added, so the values added below are retained
    // through the table given.
    auto* a = new Array();
    if (callBacks)
        a->callBacks = *callBacks;
    for (CFIndex k = 0; values && k < count; ++k)
        a->values.push_back(a->retain(values[k]));
    return ref(a);
}

// The copy uses the source's callbacks, so its values are retained again and the two arrays
// release them independently.
CFTypeRef CFArrayCreateCopy(CFAllocatorRef, CFTypeRef array) {
    Call call("CFArrayCreateCopy");
    auto* source = call.take<Array>(array, kArrayTypeID);
    if (!source)
        return nullptr;
    return CFArrayCreate(nullptr, source->values.data(), CFIndex(source->values.size()), &source->callBacks);
}

// The capacity is a hint only: a mutable array grows as values are appended.
CFTypeRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    auto* a = new Array();
    if (callBacks)
        a->callBacks = *callBacks;
    a->isMutable = true;
    return ref(a);
}

CFIndex CFArrayGetCount(CFTypeRef array) {
    Call call("CFArrayGetCount");
    auto* a = call.take<Array>(array, kArrayTypeID);
    return a ? CFIndex(a->values.size()) : 0;
}

CFTypeRef CFArrayGetValueAtIndex(CFTypeRef array, CFIndex index) {
    Call call("CFArrayGetValueAtIndex");
    auto* a = call.take<Array>(array, kArrayTypeID);
    if (!a || index < 0 || size_t(index) >= a->values.size())
        return nullptr;
    return a->values[size_t(index)];
}

// A value appended to an immutable array is dropped after the fault is noted.
void CFArrayAppendValue(CFTypeRef array, CFTypeRef value) {
    Call call("CFArrayAppendValue");
    auto* a = call.take<Array>(array, kArrayTypeID);
    call.expectMutable(!a || a->isMutable);
    if (a && a->callBacks.retain)
        call.expect(value); // the standard retain does not take null
    if (a && a->isMutable)
        a->values.push_back(a->retain(value));
}

// An index equal to the count appends; a negative one or one beyond the count changes nothing.
// When replacing, the new value is retained before the old one is released.
void CFArraySetValueAtIndex(CFTypeRef array, CFIndex index, CFTypeRef value) {
    Call call("CFArraySetValueAtIndex");
    auto* a = call.take<Array>(array, kArrayTypeID);
    call.expectMutable(!a || a->isMutable);
    if (a && a->callBacks.retain)
        call.expect(value); // the standard retain does not take null
    if (!a || !a->isMutable || index < 0 || size_t(index) > a->values.size())
        return;
    CFTypeRef v = a->retain(value);
    if (size_t(index) == a->values.size()) {
        a->values.push_back(v);
    } else {
        a->release(a->values[size_t(index)]);
        a->values[size_t(index)] = v;
    }
}

// Dictionaries.

CFTypeRef CFDictionaryCreate(CFAllocatorRef, const CFTypeRef* keys, const CFTypeRef* values, CFIndex count,
                             const CFDictionaryKeyCallBacks* keyCallBacks,
                             const CFDictionaryValueCallBacks* valueCallBacks) {
    // Values go in through set, so a key repeated in keys keeps its first key object and takes the
    // later value.
    auto* d = new Dictionary();
    if (keyCallBacks)
        d->keyCallBacks = *keyCallBacks;
    if (valueCallBacks)
        d->valueCallBacks = *valueCallBacks;
    for (CFIndex k = 0; keys && values && k < count; ++k)
        d->set(keys[k], values[k]);
    return ref(d);
}

CFTypeRef CFDictionaryCreateCopy(CFAllocatorRef, CFTypeRef dictionary) {
    Call call("CFDictionaryCreateCopy");
    auto* source = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    if (!source)
        return nullptr;
    // set retains each key and value again through the copied callbacks, so the copy owns its
    // references.
    auto* d = new Dictionary();
    d->keyCallBacks = source->keyCallBacks;
    d->valueCallBacks = source->valueCallBacks;
    for (auto& [k, v] : source->pairs)
        d->set(k, v);
    return ref(d);
}

CFTypeRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                    const CFDictionaryValueCallBacks* valueCallBacks) {
    CFTypeRef r = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, keyCallBacks, valueCallBacks);
    as<Dictionary>(r, kDictionaryTypeID)->isMutable = true;
    return r;
}

CFTypeRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFTypeRef dictionary) {
    Call call("CFDictionaryCreateMutableCopy");
    // The check is made here because the copy below runs nested and so records no fault of its
    // own.
    call.expect(dictionary, kDictionaryTypeID);
    CFTypeRef r = CFDictionaryCreateCopy(nullptr, dictionary);
    if (r)
        as<Dictionary>(r, kDictionaryTypeID)->isMutable = true;
    return r;
}

CFIndex CFDictionaryGetCount(CFTypeRef dictionary) {
    Call call("CFDictionaryGetCount");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    return d ? CFIndex(d->pairs.size()) : 0;
}

bool CFDictionaryContainsKey(CFTypeRef dictionary, CFTypeRef key) {
    Call call("CFDictionaryContainsKey");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expect(key);
    return d && d->find(key) >= 0;
}

bool CFDictionaryContainsValue(CFTypeRef dictionary, CFTypeRef value) {
    Call call("CFDictionaryContainsValue");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expect(value);
    if (!d)
        return false;
    for (auto& p : d->pairs)
        if (d->valuesEqual(p.second, value))
            return true;
    return false;
}

// Each buffer, when given, must hold CFDictionaryGetCount entries; the references come in
// insertion order and are not retained.
void CFDictionaryGetKeysAndValues(CFTypeRef dictionary, CFTypeRef* keys, CFTypeRef* values) {
    Call call("CFDictionaryGetKeysAndValues");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    if (!d)
        return;
    for (size_t k = 0; k < d->pairs.size(); ++k) {
        if (keys)
            keys[k] = d->pairs[k].first;
        if (values)
            values[k] = d->pairs[k].second;
    }
}

// value is written only when the key is found, so a caller's default survives a miss.
bool CFDictionaryGetValueIfPresent(CFTypeRef dictionary, CFTypeRef key, CFTypeRef* value) {
    Call call("CFDictionaryGetValueIfPresent");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expect(key);
    long at = d ? d->find(key) : -1;
    if (at < 0)
        return false;
    if (value)
        *value = d->pairs[size_t(at)].second;
    return true;
}

CFTypeRef CFDictionaryGetValue(CFTypeRef dictionary, CFTypeRef key) {
    Call call("CFDictionaryGetValue");
    // The lookup below runs as a nested call, so these checks are the ones strict checking
    // records.
    call.expect(dictionary, kDictionaryTypeID);
    call.expect(key);
    CFTypeRef v = nullptr;
    CFDictionaryGetValueIfPresent(dictionary, key, &v);
    return v;
}

void CFDictionaryRemoveAllValues(CFTypeRef dictionary) {
    Call call("CFDictionaryRemoveAllValues");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expectMutable(!d || d->isMutable);
    // Removing from the back avoids shifting the remaining pairs on each erase.
    while (d && d->isMutable && !d->pairs.empty())
        d->removeAt(d->pairs.size() - 1);
}

void CFDictionaryRemoveValue(CFTypeRef dictionary, CFTypeRef key) {
    Call call("CFDictionaryRemoveValue");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expect(key);
    call.expectMutable(!d || d->isMutable);
    long at = d && d->isMutable ? d->find(key) : -1;
    if (at >= 0)
        d->removeAt(size_t(at));
}

void CFDictionarySetValue(CFTypeRef dictionary, CFTypeRef key, CFTypeRef value) {
    Call call("CFDictionarySetValue");
    auto* d = call.take<Dictionary>(dictionary, kDictionaryTypeID);
    call.expect(key);
    call.expect(value);
    call.expectMutable(!d || d->isMutable);
    if (d && d->isMutable)
        d->set(key, value);
}

// Data.

namespace {
// Confines a range to the data: for 10 bytes, {8, 5} becomes {8, 2} and {-3, 4} becomes {0, 4}; a
// start past the end gives an empty range at the end.
CFRange clip(const Data& d, CFRange r) {
    CFIndex size = CFIndex(d.bytes.size());
    CFIndex start = std::clamp<CFIndex>(r.location, 0, size);
    CFIndex length = std::clamp<CFIndex>(r.length, 0, size - start);
    return {start, length};
}
} // namespace

// Null bytes are accepted only with zero length; a negative length makes nothing.
CFTypeRef CFDataCreate(CFAllocatorRef, const uint8_t* bytes, CFIndex length) {
    if (length < 0 || (length > 0 && !bytes))
        return nullptr;
    return newData(bytes, size_t(length));
}

CFIndex CFDataGetLength(CFTypeRef data) {
    Call call("CFDataGetLength");
    auto* d = call.take<Data>(data, kDataTypeID);
    return d ? CFIndex(d->bytes.size()) : 0;
}

const uint8_t* CFDataGetBytePtr(CFTypeRef data) {
    Call call("CFDataGetBytePtr");
    auto* d = call.take<Data>(data, kDataTypeID);
    return d ? d->bytes.data() : nullptr;
}

// Only the clipped range is copied, so a range reaching past the end fills just the part that
// exists and leaves the rest of buffer untouched.
void CFDataGetBytes(CFTypeRef data, CFRange range, uint8_t* buffer) {
    Call call("CFDataGetBytes");
    auto* d = call.take<Data>(data, kDataTypeID);
    if (!d || !buffer)
        return;
    CFRange r = clip(*d, range);
    if (r.length > 0)
        std::memcpy(buffer, d->bytes.data() + r.location, size_t(r.length));
}

CFTypeRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return newData(nullptr, 0, true); }

CFTypeRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFTypeRef data) {
    Call call("CFDataCreateMutableCopy");
    auto* d = call.take<Data>(data, kDataTypeID);
    if (!d)
        return nullptr;
    return newData(d->bytes.data(), d->bytes.size(), true);
}

void CFDataAppendBytes(CFTypeRef data, const uint8_t* bytes, CFIndex length) {
    Call call("CFDataAppendBytes");
    auto* d = call.take<Data>(data, kDataTypeID);
    call.expectMutable(!d || d->isMutable);
    if (d && d->isMutable && bytes && length > 0)
        d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

void CFDataDeleteBytes(CFTypeRef data, CFRange range) {
    Call call("CFDataDeleteBytes");
    auto* d = call.take<Data>(data, kDataTypeID);
    // This mutability check is the one recorded, since the replace below runs nested.
    call.expectMutable(!d || d->isMutable);
    CFDataReplaceBytes(data, range, nullptr, 0);
}

// Replacing range {1, 2} of "abcdef" with "XYZ" gives "aXYZdef"; a null newBytes or a length of
// zero makes this a deletion.
void CFDataReplaceBytes(CFTypeRef data, CFRange range, const uint8_t* newBytes, CFIndex newLength) {
    Call call("CFDataReplaceBytes");
    auto* d = call.take<Data>(data, kDataTypeID);
    call.expectMutable(!d || d->isMutable);
    if (!d || !d->isMutable)
        return;
    CFRange r = clip(*d, range);
    std::vector<uint8_t> inserted;
    if (newBytes && newLength > 0)
        inserted.assign(newBytes, newBytes + newLength); // the new bytes may lie inside the data itself
    auto at = d->bytes.begin() + r.location;
    at = d->bytes.erase(at, at + r.length);
    d->bytes.insert(at, inserted.begin(), inserted.end());
}

// Dates.

CFTypeRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    auto* d = new Date();
    d->at = at;
    return ref(d);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFTypeRef date) {
    Call call("CFDateGetAbsoluteTime");
    auto* d = call.take<Date>(date, kDateTypeID);
    return d ? d->at : 0;
}

// Seconds since the start of 2001, as a double with a fraction.
CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    using namespace std::chrono;
    // 978307200 s from 1970 to 2001.
    return duration<double>(system_clock::now().time_since_epoch()).count() - 978307200.0;
}

// Numbers.

CFTypeRef CFNumberCreate(CFAllocatorRef, CFIndex numberType, const void* valuePtr) {
    return newNumber(numberType, valuePtr);
}

// The requested type picks the conversion and the result tells whether the value fit exactly; an
// unknown type, a null output or a non-number writes nothing and returns false.
bool CFNumberGetValue(CFTypeRef number, CFIndex numberType, void* valuePtr) {
    Call call("CFNumberGetValue");
    auto* n = call.take<Number>(number, kNumberTypeID);
    if (!n || !valuePtr)
        return false;
    switch (numberType) {
    case 5:
    case 12:
        return convert<float>(*n, valuePtr);
    case 6:
    case 13:
    case 16:
        return convert<double>(*n, valuePtr);
    default:
        switch (intWidth(numberType)) {
        case 1:
            return convert<int8_t>(*n, valuePtr);
        case 2:
            return convert<int16_t>(*n, valuePtr);
        case 4:
            return convert<int32_t>(*n, valuePtr);
        case 8:
            return convert<int64_t>(*n, valuePtr);
        default:
            return false;
        }
    }
}

bool CFNumberIsFloatType(CFTypeRef number) {
    Call call("CFNumberIsFloatType");
    auto* n = call.take<Number>(number, kNumberTypeID);
    return n && n->isFloat;
}

CFIndex CFNumberGetType(CFTypeRef number) {
    Call call("CFNumberGetType");
    auto* n = call.take<Number>(number, kNumberTypeID);
    return n ? n->type : 0;
}

} // namespace cfhost
