/*
 * Tests XmlDocument in both directions. Documents are built from nodes, written with ToString and
 * read back with LoadXml, including through a Base64 round trip. It checks that special characters
 * are escaped and survive unchanged, and that whitespace between elements is dropped while text
 * inside an element is kept. It checks that malformed input makes LoadXml fail and leaves no
 * nodes. Finally it checks how Value and SetValue behave on elements, text nodes and empty
 * elements.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/Xml.h"

TEST(Xml, BuiltDocumentRoundTripsThroughText) {
    XmlDocument doc;
    auto base = doc.AppendChild(doc.CreateElement("Base"));
    base->AppendChild(doc.CreateTextNode("Español"));
    const std::string text = doc.ToString();
    // rfind from position 0 returning 0 means the text begins with this declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(text.find("<Base>Español</Base>"), std::string::npos);

    XmlDocument loaded;
    ASSERT_TRUE(loaded.LoadXml(text));
    ASSERT_EQ(loaded.ChildCount(), 1);
    auto first = loaded.FirstChild();
    EXPECT_EQ(first->Name(), "Base");
    EXPECT_EQ(first->NodeType(), XmlNode::Type::Element);
    ASSERT_EQ(first->ChildCount(), 1);
    EXPECT_EQ(first->FirstChild()->Name(), "#text");
    EXPECT_EQ(first->FirstChild()->Value(), "Español");
    // An element's Value is the value of its text content.
    EXPECT_EQ(first->Value(), "Español");

    // Through the same Base64 form the language file uses.
    XmlDocument viaBase64;
    // The text is encoded with EncodeBase64 and decoded with DecodeBase64 before it is loaded.
    ASSERT_TRUE(viaBase64.LoadXml(DecodeBase64(EncodeBase64(text, 76))));
    EXPECT_EQ(viaBase64.FirstChild()->FirstChild()->Value(), "Español");
}

TEST(Xml, TextIsEscapedAndComesBackUnchanged) {
    // The string mixes characters that must be escaped, CR LF, both kinds of quote and something
    // that looks like a tag.
    const std::string tricky = "a < b && c > d\r\n\"quoted\" 'single' <br>";
    XmlDocument doc;
    doc.AppendChild(doc.CreateElement("T"))->AppendChild(doc.CreateTextNode(tricky));
    const std::string text = doc.ToString();
    // The literal tag is absent, so its angle brackets were escaped on output.
    EXPECT_EQ(text.find("<br>"), std::string::npos);

    XmlDocument loaded;
    ASSERT_TRUE(loaded.LoadXml(text));
    // The loaded value matches the original exactly, including the CR LF and the quotes.
    EXPECT_EQ(loaded.FirstChild()->FirstChild()->Value(), tricky);
}

TEST(Xml, LayoutWhitespaceBetweenElementsIsDropped) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Languages>\n"
                             "  <English>\n"
                             "    <CLOSE>Close</CLOSE>\n"
                             "    <EMPTY/>\n"
                             "    <BLANK>  </BLANK>\n"
                             "    <MIXED>A &amp; <![CDATA[<B>]]> C</MIXED>\n"
                             "  </English>\n"
                             "  <!-- a comment -->\n"
                             "  <Español><CLOSE>Cerrar</CLOSE></Español>\n"
                             "</Languages>\n";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text));
    auto root = doc.FirstChild();
    EXPECT_EQ(root->Name(), "Languages");
    ASSERT_EQ(root->ChildCount(), 2);
    auto english = root->Child(0);
    EXPECT_EQ(english->Name(), "English");
    // English has exactly four children: the whitespace between elements is dropped, and the
    // comment after English is not counted as a node of Languages.
    ASSERT_EQ(english->ChildCount(), 4);
    EXPECT_EQ(english->Child(0)->FirstChild()->Value(), "Close");
    EXPECT_EQ(english->Child(1)->ChildCount(), 0);
    EXPECT_EQ(english->Child(1)->FirstChild(), nullptr);
    EXPECT_EQ(english->Child(2)->FirstChild()->Value(), "  "); // an element's only text is kept as is
    EXPECT_EQ(english->Child(3)->ChildCount(), 1);             // adjacent text parts make one node
    // The entity and the CDATA section are decoded and joined with the plain text on either side.
    EXPECT_EQ(english->Child(3)->Value(), "A & <B> C");
    EXPECT_EQ(root->Child(1)->Name(), "Español");
    EXPECT_EQ(root->Child(1)->FirstChild()->FirstChild()->Value(), "Cerrar");
    EXPECT_EQ(root->Child(2), nullptr);
    // An index past either end gives a null child rather than failing.
    EXPECT_EQ(root->Child(-1), nullptr);
}

TEST(Xml, MalformedTextLeavesNoNodes) {
    const std::vector<std::string> bad = {
        "", "not xml", "<a><b></a>", "<a>", "<a></a><b></b>", "<a>&undefined;</a>", std::string("\0<a/>", 5),
    };
    for (const auto& text : bad) {
        XmlDocument doc;
        doc.AppendChild(doc.CreateElement("old"));
        EXPECT_FALSE(doc.LoadXml(text)) << text;
        // A failed load also removes the node that was already in the document.
        EXPECT_EQ(doc.ChildCount(), 0) << text;
        EXPECT_EQ(doc.FirstChild(), nullptr);
    }
}

TEST(Xml, NodeValuesAndEmptyElements) {
    XmlDocument doc;
    auto e = doc.CreateElement("Base");
    EXPECT_EQ(e->Value(), "");
    EXPECT_EQ(e->ToString(), "<Base/>");
    e->SetValue("English");
    EXPECT_EQ(e->ChildCount(), 1);
    e->SetValue("Español");
    // SetValue replaces the element's text instead of adding a second text node, so the count
    // stays at 1.
    EXPECT_EQ(e->ChildCount(), 1);
    EXPECT_EQ(e->ToString(), "<Base>Español</Base>");
    auto t = doc.CreateTextNode("x");
    EXPECT_EQ(t->AppendChild(doc.CreateElement("y")), nullptr); // text holds no children
    // Appending a null node is refused with a null result.
    EXPECT_EQ(doc.AppendChild(nullptr), nullptr);
}
