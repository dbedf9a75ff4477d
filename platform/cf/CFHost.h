// A small reference-counted Core Foundation for this host: opaque references with retain counts and
// type ids, and the functions and exported data symbols that the host-type wrappers use.
//
// Every object starts with one count owned by its creator; CFRelease at zero frees it. The permanent
// objects (the Boolean and null constants, the special numbers) are held by the host for the run.
// Unlike a real host, a null or wrong-typed reference, or an edit of an immutable object, never
// crashes: the function answers 0, false or null and changes nothing. Strict checking (below) lets a
// test see such calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cfhost {

using CFTypeRef = const void*;
using CFAllocatorRef = const void*;
using CFIndex = long;
using CFTypeID = uint32_t;
using CFHashCode = unsigned long;
using CFAbsoluteTime = double;
using CFTimeInterval = double;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

// Collection callback tables: the standard ones (kCFType...) retain, release and compare with
// CFEqual/CFHash; a null table stores references without counting them.
struct CFArrayCallBacks {
    CFIndex version;
    CFTypeRef (*retain)(CFAllocatorRef, CFTypeRef);
    void (*release)(CFAllocatorRef, CFTypeRef);
    CFTypeRef (*copyDescription)(CFTypeRef);
    bool (*equal)(CFTypeRef, CFTypeRef);
};
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFTypeRef (*retain)(CFAllocatorRef, CFTypeRef);
    void (*release)(CFAllocatorRef, CFTypeRef);
    CFTypeRef (*copyDescription)(CFTypeRef);
    bool (*equal)(CFTypeRef, CFTypeRef);
    CFHashCode (*hash)(CFTypeRef);
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFTypeRef (*retain)(CFAllocatorRef, CFTypeRef);
    void (*release)(CFAllocatorRef, CFTypeRef);
    CFTypeRef (*copyDescription)(CFTypeRef);
    bool (*equal)(CFTypeRef, CFTypeRef);
};

// Number types.
enum : CFIndex {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16
};
// Path styles and property-list mutability options.
enum : CFIndex { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };
enum : CFIndex {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2
};

// Exported data symbols; the Carbon framework's bundle also gives their addresses by name.
extern const CFTypeRef& kCFBooleanTrue;
extern const CFTypeRef& kCFBooleanFalse;
extern const CFTypeRef& kCFNull;
extern const CFTypeRef& kCFNumberNaN;
extern const CFTypeRef& kCFNumberNegativeInfinity;
extern const CFTypeRef& kCFNumberPositiveInfinity;
extern const CFArrayCallBacks kCFTypeArrayCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1904; // 3061152000 s

// Test seam: while strict checking is on, every call that a real host would crash on (a null
// reference, a reference of another type than the function takes, an edit of an immutable object) is
// recorded by the function's name. Calls that the host makes inside its own functions are not.
void CFSetStrictChecking(bool on);
std::vector<std::string> CFTakeStrictFaults(); // the recorded names, which are then forgotten

// Base.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
bool CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef cf);
void CFShow(CFTypeRef cf); // to stderr
CFTypeRef CFCopyDescription(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeRef CFCopyTypeIDDescription(CFTypeID id); // null for an unknown id

CFTypeID CFArrayGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFBundleGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDateGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFNullGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFStringGetTypeID();
CFTypeID CFURLGetTypeID();
CFTypeID CFLocaleGetTypeID();

// Property lists in the XML format.
CFTypeRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFTypeRef xmlData, CFIndex mutabilityOption,
                                          CFTypeRef* errorString);

// Booleans.
bool CFBooleanGetValue(CFTypeRef boolean);

// Strings (UTF-16 content).
CFTypeRef CFStringCreateWithUTF8(CFAllocatorRef, const char* bytes, CFIndex length); // invalid UTF-8 is replaced
std::string CFStringGetUTF8(CFTypeRef string);
CFTypeRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength);
void CFStringAppend(CFTypeRef mutableString, CFTypeRef appended);
void CFStringLowercase(CFTypeRef mutableString, CFTypeRef locale);
void CFStringUppercase(CFTypeRef mutableString, CFTypeRef locale);
CFTypeRef CFLocaleGetSystem();

// URLs.
CFTypeRef CFURLCreateWithString(CFAllocatorRef, CFTypeRef string, CFTypeRef baseURL);
CFTypeRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFTypeRef path, CFIndex pathStyle, bool isDirectory);
CFTypeRef CFURLCopyAbsoluteURL(CFTypeRef url);
CFTypeRef CFURLCopyScheme(CFTypeRef url);
CFTypeRef CFURLCopyHostName(CFTypeRef url);
CFTypeRef CFURLCopyNetLocation(CFTypeRef url);
CFTypeRef CFURLCopyUserName(CFTypeRef url);
CFTypeRef CFURLCopyPassword(CFTypeRef url);
CFTypeRef CFURLCopyQueryString(CFTypeRef url, CFTypeRef charactersToLeaveEscaped);
int32_t CFURLGetPortNumber(CFTypeRef url);
bool CFURLCanBeDecomposed(CFTypeRef url);
bool CFURLGetFileSystemRepresentation(CFTypeRef url, bool resolveAgainstBase, uint8_t* buffer, CFIndex maxBufLen);
// Test seam: a real host may leave part of the path in the buffer when it does not fit; while this is
// on, a path that does not fit fills the buffer with its start before the call answers false.
void CFURLSetPartialRepresentationOnFailure(bool on);
CFTypeRef CFURLGetBaseURL(CFTypeRef url);
CFTypeRef CFURLGetString(CFTypeRef url);
bool CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFTypeRef url, CFTypeRef* resourceData,
                                              CFTypeRef* properties, CFTypeRef desiredProperties, int32_t* errorCode);

// Bundles: a folder with "Info.plist", "Resources/", "Frameworks/" and the executable named by
// CFBundleExecutable in "bin/". The main bundle is the executable's folder's parent. The Carbon
// framework ("com.apple.Carbon") is built in: it has no folder and exports the data symbols above.
CFTypeRef CFBundleGetMainBundle();
CFTypeRef CFBundleCreate(CFAllocatorRef, CFTypeRef bundleURL);
CFTypeRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef, CFTypeRef directoryURL, CFTypeRef bundleType);
CFTypeRef CFBundleCopyExecutableURL(CFTypeRef bundle);
CFTypeRef CFBundleCopyPrivateFrameworksURL(CFTypeRef bundle);
CFTypeRef CFBundleCopyResourcesDirectoryURL(CFTypeRef bundle);
CFTypeRef CFBundleCopyBundleURL(CFTypeRef bundle);
CFTypeRef CFBundleGetInfoDictionary(CFTypeRef bundle);
CFTypeRef CFBundleGetIdentifier(CFTypeRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFTypeRef bundle, CFTypeRef key);
bool CFBundleLoadExecutable(CFTypeRef bundle); // true when the executable file exists
void* CFBundleGetDataPointerForName(CFTypeRef bundle, CFTypeRef symbolName);
CFTypeRef CFBundleGetBundleWithIdentifier(CFTypeRef bundleID);
// Test seam: export (or with nullptr withdraw) a data symbol of a bundle.
void CFBundleSetDataPointerForName(CFTypeRef bundle, const std::string& symbolName, void* address);

// Arrays.
CFTypeRef CFArrayCreate(CFAllocatorRef, const CFTypeRef* values, CFIndex count, const CFArrayCallBacks* callBacks);
CFTypeRef CFArrayCreateCopy(CFAllocatorRef, CFTypeRef array);
CFTypeRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFTypeRef array);
CFTypeRef CFArrayGetValueAtIndex(CFTypeRef array, CFIndex index); // null outside the array
void CFArrayAppendValue(CFTypeRef array, CFTypeRef value);
void CFArraySetValueAtIndex(CFTypeRef array, CFIndex index, CFTypeRef value);

// Dictionaries (keys keep the order in which they were added).
CFTypeRef CFDictionaryCreate(CFAllocatorRef, const CFTypeRef* keys, const CFTypeRef* values, CFIndex count,
                             const CFDictionaryKeyCallBacks* keyCallBacks,
                             const CFDictionaryValueCallBacks* valueCallBacks);
CFTypeRef CFDictionaryCreateCopy(CFAllocatorRef, CFTypeRef dictionary);
CFTypeRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
                                    const CFDictionaryValueCallBacks* valueCallBacks);
CFTypeRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFTypeRef dictionary);
CFIndex CFDictionaryGetCount(CFTypeRef dictionary);
bool CFDictionaryContainsKey(CFTypeRef dictionary, CFTypeRef key);
bool CFDictionaryContainsValue(CFTypeRef dictionary, CFTypeRef value);
void CFDictionaryGetKeysAndValues(CFTypeRef dictionary, CFTypeRef* keys, CFTypeRef* values);
bool CFDictionaryGetValueIfPresent(CFTypeRef dictionary, CFTypeRef key, CFTypeRef* value);
CFTypeRef CFDictionaryGetValue(CFTypeRef dictionary, CFTypeRef key);
void CFDictionaryRemoveAllValues(CFTypeRef dictionary);
void CFDictionaryRemoveValue(CFTypeRef dictionary, CFTypeRef key);
void CFDictionarySetValue(CFTypeRef dictionary, CFTypeRef key, CFTypeRef value);

// Data (ranges outside the data are clipped to it).
CFTypeRef CFDataCreate(CFAllocatorRef, const uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFTypeRef data);
const uint8_t* CFDataGetBytePtr(CFTypeRef data);
void CFDataGetBytes(CFTypeRef data, CFRange range, uint8_t* buffer);
CFTypeRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity);
CFTypeRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFTypeRef data);
void CFDataAppendBytes(CFTypeRef data, const uint8_t* bytes, CFIndex length);
void CFDataDeleteBytes(CFTypeRef data, CFRange range);
void CFDataReplaceBytes(CFTypeRef data, CFRange range, const uint8_t* newBytes, CFIndex newLength);

// Dates: seconds since 1 January 2001 00:00:00 GMT.
CFTypeRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFTypeRef date);
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

// Numbers keep the type they were created with.
CFTypeRef CFNumberCreate(CFAllocatorRef, CFIndex numberType, const void* valuePtr);
// False when the value does not convert exactly; the converted value is stored anyway.
bool CFNumberGetValue(CFTypeRef number, CFIndex numberType, void* valuePtr);
bool CFNumberIsFloatType(CFTypeRef number);
CFIndex CFNumberGetType(CFTypeRef number);

} // namespace cfhost
