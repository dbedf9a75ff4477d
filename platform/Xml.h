// A small XML document model: elements and text nodes.
#pragma once

#include <memory>
#include <string>
#include <vector>

class XmlNode {
public:
    enum class Type { Element, Text };

    Type NodeType() const { return m_type; }
    std::string Name() const { return m_name; } // an element's name; "#text" for a text node
    std::string Value() const;                  // a text node's text; an element's own first text
    void SetValue(const std::string& value);
    int ChildCount() const { return int(m_children.size()); }
    std::shared_ptr<XmlNode> Child(int index) const; // 0-based; none outside the range
    std::shared_ptr<XmlNode> FirstChild() const { return Child(0); }
    std::shared_ptr<XmlNode> AppendChild(std::shared_ptr<XmlNode> child);
    std::string ToString() const;

    XmlNode(Type type, std::string name, std::string value = {});

private:
    friend class XmlDocument;
    Type m_type;
    std::string m_name;
    std::string m_value;
    std::vector<std::shared_ptr<XmlNode>> m_children;
};

using XmlNodePtr = std::shared_ptr<XmlNode>;

class XmlDocument {
public:
    XmlDocument() = default;
    // Parses the text; LoadXml() tells whether it was well-formed. A malformed text leaves no nodes.
    bool LoadXml(const std::string& text);

    XmlNodePtr CreateElement(const std::string& name) const;
    XmlNodePtr CreateTextNode(const std::string& text) const;
    XmlNodePtr AppendChild(XmlNodePtr node);
    int ChildCount() const { return int(m_children.size()); }
    XmlNodePtr Child(int index) const;
    XmlNodePtr FirstChild() const { return Child(0); }
    // The document's XML text, with an XML declaration.
    std::string ToString() const;

private:
    std::vector<XmlNodePtr> m_children;
};
