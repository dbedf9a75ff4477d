// Property lists in the XML format.
#include <QDateTime>
#include <QXmlStreamReader>

#include <cmath>

#include "platform/cf/CFHost.h"
#include "platform/cf/CFHostObjects.h"

namespace cfhost {
using namespace detail;

namespace {
// Subtracted from Unix seconds in the <date> branch so that a time counts from the start of 2001,
// which is where CFAbsoluteTime begins.
constexpr double kSeconds1970To2001 = 978307200.0;
// Each level of nesting is a level of the parser's recursion: a file nested deeper than any real
// property list is unreadable instead of exhausting the stack.
constexpr int kMaxDepth = 512;

// Reads one XML property list and builds host objects that the caller owns, with a count of one.
// On failure it answers null and leaves the first failure's message in error.
class Parser {
public:
    Parser(const QByteArray& xml, CFIndex mutability) : m_reader(xml), m_mutability(mutability) {}

    // Only the first top-level start element is examined, because every path through the loop body
    // returns. A value that parsed is released again if a second value follows it inside <plist>.
    CFTypeRef parse() {
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() != u"plist")
                return fail("Encountered unexpected tag " + m_reader.name().toString() + " at the top");
            if (!m_reader.readNextStartElement())
                return fail("Encountered empty plist tag");
            CFTypeRef value = parseValue();
            if (value && m_reader.readNextStartElement()) {
                CFRelease(value);
                return fail("Encountered a second value in the plist");
            }
            return value;
        }
        // This is reached when the text holds no start element at all. That happens on an XML
        // error, or on a document with nothing in it.
        return fail(m_reader.hasError() ? m_reader.errorString() : QString("No plist element found"));
    }

    // Empty after a successful parse. Otherwise it holds the first failure, with the reader's line
    // number.
    QString error;

private:
    // Only the first message is kept, so an outer caller that fails in turn after a nested failure
    // does not overwrite the real cause. It answers null so that callers can write "return
    // fail(...)".
    CFTypeRef fail(const QString& message) {
        if (error.isEmpty())
            error = "XML parser error: " + message + " on line " + QString::number(m_reader.lineNumber());
        return nullptr;
    }

    // The reader stands on a start element; it ends on that element's end.
    CFTypeRef parseValue() {
        // The check comes before the recursion. The call that finds m_depth at 512 is the 513th
        // nested level, so 512 levels are accepted and 513 fail.
        if (m_depth >= kMaxDepth)
            return fail("Nesting deeper than " + QString::number(kMaxDepth) + " levels");
        ++m_depth;
        CFTypeRef value = parseElement();
        --m_depth;
        return value;
    }

    CFTypeRef parseElement() {
        const QString tag = m_reader.name().toString();
        // Strings and data become mutable only with MutableContainersAndLeaves. Arrays and
        // dictionaries become mutable with any option except Immutable.
        bool leavesMutable = m_mutability == kCFPropertyListMutableContainersAndLeaves;
        bool containersMutable = m_mutability != kCFPropertyListImmutable;
        if (tag == "dict") {
            std::vector<std::pair<CFTypeRef, CFTypeRef>> pairs;
            // Releases every key and value collected so far, then answers null for the caller's
            // return.
            auto cleanup = [&] {
                for (auto& [k, v] : pairs) {
                    CFRelease(k);
                    CFRelease(v);
                }
                return nullptr;
            };
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() != u"key") {
                    fail("Found non-key inside <dict>");
                    return cleanup();
                }
                // readElementText leaves the reader on </key>, so the next readNextStartElement
                // moves to the value that belongs to this key.
                CFTypeRef key = newString(m_reader.readElementText(), leavesMutable);
                if (!m_reader.readNextStartElement()) {
                    CFRelease(key);
                    fail("Value missing for key inside <dict>");
                    return cleanup();
                }
                CFTypeRef value = parseValue();
                // The nested failure has already set error, so only this level's objects are
                // released here.
                if (!value) {
                    CFRelease(key);
                    return cleanup();
                }
                pairs.emplace_back(key, value);
            }
            // readNextStartElement answers false both at </dict> and on a malformed document.
            // hasError tells the two apart.
            if (m_reader.hasError()) {
                fail(m_reader.errorString());
                return cleanup();
            }
            // The pairs are not released on success, because the new dictionary takes them over.
            return newDictionary(pairs, containersMutable);
        }
        if (tag == "array") {
            std::vector<CFTypeRef> values;
            while (m_reader.readNextStartElement()) {
                CFTypeRef value = parseValue();
                if (!value) {
                    for (CFTypeRef v : values)
                        CFRelease(v);
                    return nullptr;
                }
                values.push_back(value);
            }
            if (m_reader.hasError()) {
                for (CFTypeRef v : values)
                    CFRelease(v);
                return fail(m_reader.errorString());
            }
            return newArray(values, containersMutable);
        }
        // Booleans are empty elements, and skipCurrentElement moves to their end. The shared
        // constant is retained so that the caller can release every result in the same way.
        if (tag == "true" || tag == "false") {
            m_reader.skipCurrentElement();
            return CFRetain(tag == "true" ? kCFBooleanTrue : kCFBooleanFalse);
        }
        // Each remaining tag holds text only. By default the reader reports an error when a child
        // element is found here.
        QString text = m_reader.readElementText();
        if (m_reader.hasError())
            return fail(m_reader.errorString());
        if (tag == "string")
            return newString(text, leavesMutable);
        if (tag == "integer") {
            bool ok = false;
            // Whitespace around the digits is accepted. A value that does not fit, such as
            // 9223372036854775808, makes toLongLong fail and so fails the parse.
            int64_t v = text.trimmed().toLongLong(&ok);
            if (!ok)
                return fail("Encountered misformatted integer " + text);
            return newNumber(kCFNumberSInt64Type, &v);
        }
        if (tag == "real") {
            bool ok = false;
            double v = text.trimmed().toDouble(&ok);
            QString t = text.trimmed().toLower();
            if (t == "nan")
                v = NAN, ok = true;
            else if (t == "inf" || t == "+inf" || t == "infinity")
                v = INFINITY, ok = true;
            else if (t == "-inf" || t == "-infinity")
                v = -INFINITY, ok = true;
            if (!ok)
                return fail("Encountered misformatted real " + text);
            return newNumber(kCFNumberFloat64Type, &v);
        }
        if (tag == "date") {
            // For example, "2001-01-01T00:00:00Z" gives 978307200 seconds since 1970, which
            // becomes 0 at the return below.
            QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!at.isValid())
                return fail("Could not interpret <date> " + text);
            // The format's dates are in UTC; one without a designator is not the reader's local time.
            if (at.timeSpec() == Qt::LocalTime)
                at.setTimeSpec(Qt::UTC);
            // toSecsSinceEpoch drops any fraction of a second.
            return CFDateCreate(nullptr, double(at.toSecsSinceEpoch()) - kSeconds1970To2001);
        }
        if (tag == "data") {
            // fromBase64 with default options skips characters outside the alphabet, line breaks
            // included. Because of that, <data> never fails.
            QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
            return newData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), leavesMutable);
        }
        // Any other name fails, including a <key> that stands outside a <dict>.
        return fail("Encountered unknown tag " + tag);
    }

    QXmlStreamReader m_reader;
    CFIndex m_mutability;
    int m_depth = 0;
};
} // namespace

// The list and the error string both belong to the caller. *errorString is cleared first, so it is
// non-null only when this call failed.
CFTypeRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFTypeRef xmlData, CFIndex mutabilityOption,
                                          CFTypeRef* errorString) {
    Call call("CFPropertyListCreateFromXMLData");
    call.expect(xmlData, kDataTypeID);
    if (errorString)
        *errorString = nullptr;
    if (CFGetTypeID(xmlData) != kDataTypeID) {
        if (errorString)
            *errorString = newString("No data given");
        return nullptr;
    }
    // The bytes are copied, so the parser does not depend on the data object while it reads.
    QByteArray xml(reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData)), qsizetype(CFDataGetLength(xmlData)));
    Parser parser(xml, mutabilityOption);
    CFTypeRef list = parser.parse();
    if (!list && errorString)
        *errorString = newString(parser.error);
    return list;
}

} // namespace cfhost
