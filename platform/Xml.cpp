/*
 * Reads XML text into a tree of element and text nodes and writes such a tree back out. LoadXml
 * feeds the Qt stream reader's tokens into a stack of open elements, each gathering its children
 * until its end tag. Only start tags, end tags and character data are kept, so attributes,
 * comments and processing instructions are lost. XmlNode::ToString writes elements as bare tags
 * and escapes text through escapeText, and XmlDocument::ToString puts the declaration in front.
 * Value and SetValue work on an element's first text child only.
 */
#include "platform/Xml.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace {

// Only text is escaped here because nodes carry no attributes, so quotes never need a reference;
// "a<b & c" becomes "a&lt;b &amp; c".
std::string escapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A parser turns a bare carriage return into a line feed; the reference keeps it.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isWhitespaceOnly(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Text between elements that is only layout (a pretty-printed file's indentation) is not kept; the
// text of an element whose only content is text is kept whatever it holds.
void dropLayoutText(std::vector<XmlNodePtr>& children) {
    // For <a>\n  <b/>\n</a> both newline-and-indent texts go and a keeps only b; for <a>  </a>
    // there is no element child, so the spaces stay.
    bool hasElement = false;
    for (const auto& c : children)
        hasElement = hasElement || c->NodeType() == XmlNode::Type::Element;
    if (!hasElement)
        return;
    std::vector<XmlNodePtr> kept;
    for (auto& c : children)
        if (c->NodeType() == XmlNode::Type::Element || !isWhitespaceOnly(c->Value()))
            kept.push_back(std::move(c));
    children = std::move(kept);
}

} // namespace

XmlNode::XmlNode(Type type, std::string name, std::string value)
    : m_type(type), m_name(std::move(name)), m_value(std::move(value)) {}

// An element with several text children, such as text split by a child element, reports only the
// first; with none the result is empty.
std::string XmlNode::Value() const {
    if (m_type == Type::Text)
        return m_value;
    for (const auto& c : m_children)
        if (c->m_type == Type::Text)
            return c->m_value;
    return {};
}

// Only the first text child is replaced, so later text children of a mixed element keep their old
// text; an element without text gets a new text node at the end, after any child elements.
void XmlNode::SetValue(const std::string& value) {
    if (m_type == Type::Text) {
        m_value = value;
        return;
    }
    for (auto& c : m_children)
        if (c->m_type == Type::Text) {
            c->m_value = value;
            return;
        }
    m_children.push_back(std::make_shared<XmlNode>(Type::Text, "#text", value));
}

std::shared_ptr<XmlNode> XmlNode::Child(int index) const {
    if (index < 0 || size_t(index) >= m_children.size())
        return nullptr;
    return m_children[size_t(index)];
}

// A text node holds no children.
std::shared_ptr<XmlNode> XmlNode::AppendChild(std::shared_ptr<XmlNode> child) {
    if (!child || m_type == Type::Text)
        return nullptr;
    m_children.push_back(child);
    return child;
}

// An element with no children is written self-closing, as <a/>, while one holding an empty text
// node is written <a></a>; names are written as they stand.
std::string XmlNode::ToString() const {
    if (m_type == Type::Text)
        return escapeText(m_value);
    if (m_children.empty())
        return "<" + m_name + "/>";
    std::string out = "<" + m_name + ">";
    for (const auto& c : m_children)
        out += c->ToString();
    out += "</" + m_name + ">";
    return out;
}

bool XmlDocument::LoadXml(const std::string& text) {
    // Cleared first so that a failed parse leaves the document empty rather than holding the
    // previous tree.
    m_children.clear();
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    std::vector<XmlNodePtr> roots;
    // The open elements, innermost last, each with the children read so far.
    std::vector<std::pair<XmlNodePtr, std::vector<XmlNodePtr>>> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.emplace_back(
                std::make_shared<XmlNode>(XmlNode::Type::Element, reader.qualifiedName().toString().toStdString()),
                std::vector<XmlNodePtr>());
            break;
        // The children are filtered only now, once all are known, because whether whitespace text
        // counts as layout depends on whether any sibling is an element; the finished element then
        // joins its parent's children, or the roots when it was outermost.
        case QXmlStreamReader::EndElement: {
            auto [node, children] = std::move(open.back());
            open.pop_back();
            dropLayoutText(children);
            node->m_children = std::move(children);
            (open.empty() ? roots : open.back().second).push_back(node);
            break;
        }
        case QXmlStreamReader::Characters: {
            // Character data outside any element, such as whitespace after the declaration, has no
            // node to belong to and is dropped.
            if (open.empty())
                break;
            std::string chunk = reader.text().toString().toStdString();
            auto& siblings = open.back().second;
            // Text, entities and CDATA that follow each other make one text node.
            if (!siblings.empty() && siblings.back()->NodeType() == XmlNode::Type::Text)
                siblings.back()->m_value += chunk;
            else
                siblings.push_back(std::make_shared<XmlNode>(XmlNode::Type::Text, "#text", chunk));
            break;
        }
        default:
            break;
        }
    }
    // Empty input yields no root and counts as a failure even when the reader reports no error.
    if (reader.hasError() || roots.empty())
        return false;
    m_children = std::move(roots);
    return true;
}

XmlNodePtr XmlDocument::CreateElement(const std::string& name) const {
    return std::make_shared<XmlNode>(XmlNode::Type::Element, name);
}

XmlNodePtr XmlDocument::CreateTextNode(const std::string& text) const {
    return std::make_shared<XmlNode>(XmlNode::Type::Text, "#text", text);
}

XmlNodePtr XmlDocument::AppendChild(XmlNodePtr node) {
    if (!node)
        return nullptr;
    m_children.push_back(node);
    return node;
}

XmlNodePtr XmlDocument::Child(int index) const {
    if (index < 0 || size_t(index) >= m_children.size())
        return nullptr;
    return m_children[size_t(index)];
}

std::string XmlDocument::ToString() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (const auto& c : m_children)
        out += c->ToString();
    return out;
}
