#include "Common/foundation/XMLParser.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace xml_parser_test {

namespace
{
std::string N(const WCHAR* s) { return s ? win32::Utf16ToUtf8(s) : std::string("<null>"); }
std::string N(const CWideString& s) { return N(s.GetText() ? s.GetText() : u""); }

std::string Xml(CXMLParser& p, CXMLNode* node = nullptr)
{
    CWideString out;
    p.GetXML(out, node);
    return N(out);
}

// Runs xmllint --noout on the document; its exit status and messages.
int Lint(const std::string& document, std::string* messages = nullptr)
{
    std::string path = lumiotest::TempBase() + "/lumio-xml-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return -1;
    const ssize_t w = ::write(fd, document.data(), document.size());
    ::close(fd);
    if (w != static_cast<ssize_t>(document.size()))
        return -1;
    std::string out;
    FILE* p = ::popen(("xmllint --noout '" + path + "' 2>&1").c_str(), "r");
    char buf[512];
    std::size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = p ? ::pclose(p) : -1;
    ::unlink(path.c_str());
    if (messages)
        *messages = out;
    return status;
}

class UpperCaseText : public CXMLParser
{
protected:
    int DecodeText(LPCWSTR decoded, CWideString& out) override
    {
        std::u16string s(decoded);
        for (auto& c : s)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 32);
        out = CWideString(s.c_str());
        return 1;
    }
};
} // namespace

TEST(TheXmlReader, readsElementsTextAndAttributes)
{
    CXMLParser p;
    ASSERT_EQ(p.Parse(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings version=\"2\" name=\"x\">\n"
                      u"  <Item id=\"1\">one &amp; &lt;two&gt;</Item>\n  <Item id=\"2\"/>\n</Settings>"),
              1);
    CXMLNode* root = p.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(N(root->GetName()), "xml");
    EXPECT_TRUE(root->IsDeclaration());
    EXPECT_EQ(N(root->FindAttribute(u"encoding")->GetValue()), "utf-8");
    CXMLNode* doc = root->FindChild(u"Settings");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(N(doc->FindAttribute(u"name")->GetValue()), "x");
    EXPECT_EQ(doc->GetChildCount(), 2);
    EXPECT_EQ(N(doc->FindChild(u"Item")->GetText()), "one & <two>");
    EXPECT_EQ(doc->FindChild(u"item"), nullptr); // names match exactly
}

TEST(TheXmlReader, isForgivingAsItsWriterNeedsIt)
{
    struct Case
    {
        const char16_t* input;
        const char* shape; // the tree written back
    } cases[] = {
        {u"<a>x<b/>y</a>", "<a>y<b /></a>"},
        {u"<a>hello</b>", "<a>hello</a>"},
        {u"  \r\n <a/>", "<a />"},
        {u"<a>\n\t<b/></a>", "<a>\t<b /></a>"},
        {u"<br />", "<br />"},
        {u"<br/>", "<br />"},
        {u"<x a= \"1\"/>", "<x a=\"\" />"},
        {u"<a>&quot;&#65;&apos;</a>", "<a>&amp;quot;&amp;#65;&amp;apos;</a>"},
        {u"<a/><b/>", "<a />"},
        {u"<a><b><c/>", "<a><b><c /></b></a>"},
        {u"<x=\"1\"/>", "<_ x=\"1\" />"},
        {u"<a title=\"a b\" t2=\"x &quot;q&quot; &amp; y\"/>", "<a title=\"a b\" t2=\"x &quot;q&quot; &amp; y\" />"},
    };
    for (const auto& c : cases)
    {
        CXMLParser p;
        ASSERT_EQ(p.Parse(c.input), 1) << N(c.input);
        const std::string written = Xml(p);
        EXPECT_EQ(written, c.shape) << N(c.input);
        std::string messages;
        EXPECT_EQ(Lint(written, &messages), 0) << written << "\n" << messages;
    }
}

TEST(TheXmlReader, readsACommentAsAnOpenElement)
{
    CXMLParser p;
    ASSERT_EQ(p.Parse(u"<a><!-- note --><b/></a>"), 1);
    CXMLNode* a = p.GetRoot();
    ASSERT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(N(a->GetChildAt(0)->GetName()), "!-- note --");
    EXPECT_EQ(a->GetChildAt(0)->GetChildCount(), 1);
}

TEST(TheXmlReader, withoutAnyElementLeavesTheRootNull)
{
    CXMLParser p;
    EXPECT_EQ(p.Parse(u"just words"), 1);
    EXPECT_EQ(p.GetRoot(), nullptr);
    EXPECT_EQ(p.Parse(u""), 1);
    EXPECT_EQ(p.Parse(nullptr), 1);
    EXPECT_EQ(Xml(p), "");
}

TEST(TheXmlReader, refusesMalformedInputAndKeepsItsTree)
{
    const char16_t* bad[] = {
        u"\t<a/>",        // a tab is no white space
        u"\uFEFF<a/>",     // nor is a byte-order mark
        u"text<a/>",      // text outside every element
        u"<a><b",         // no closing '>'
        u"<a><></a>",     // an empty tag
        u"</a>",          // nothing open
        u"<a/></a>",
    };
    for (const char16_t* input : bad)
    {
        CXMLParser p;
        ASSERT_EQ(p.Parse(u"<keep/>"), 1);
        EXPECT_EQ(p.Parse(input), 0) << N(input);
        ASSERT_NE(p.GetRoot(), nullptr);
        EXPECT_EQ(N(p.GetRoot()->GetName()), "keep");
    }
}

TEST(TheXmlReader, offersEveryTextChunkToItsHook)
{
    UpperCaseText p;
    ASSERT_EQ(p.Parse(u"<a><b>one &amp; two</b></a>"), 1);
    EXPECT_EQ(N(p.GetRoot()->FindChild(u"b")->GetText()), "ONE & TWO");
}

TEST(TheXmlWriter, writesTheDeclarationAndOneLine)
{
    CXMLParser p;
    p.CreateDeclaration(1);
    CXMLNode* doc = new CXMLNode(u"Basket");
    doc->AddAttribute(new CXMLAttribute(u"version", u"3"));
    CXMLNode* item = new CXMLNode(u"File");
    item->SetText(u"/photos/a&b <1>.jpg");
    doc->AddChild(item);
    doc->AddChild(new CXMLNode(u"Empty"));
    p.GetRoot()->AddChild(doc);
    const std::string xml = Xml(p);
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Basket version=\"3\"><File>/photos/a&amp;b "
                   "&lt;1&gt;.jpg</File><Empty /></Basket>");
    std::string messages;
    EXPECT_EQ(Lint(xml, &messages), 0) << messages;
    CXMLParser q;
    q.CreateDeclaration(0);
    q.GetRoot()->AddChild(new CXMLNode(u"Doc"));
    const std::string plain = Xml(q);
    EXPECT_EQ(plain, "<?xml version=\"1.0\"?><Doc />");
    EXPECT_EQ(Lint(plain, &messages), 0) << messages;
}

TEST(TheXmlWriter, neverWritesMalformedXml)
{
    CXMLParser p;
    p.CreateDeclaration(1);
    CXMLNode* doc = new CXMLNode(u"2 bad name");
    doc->AddAttribute(new CXMLAttribute(u"title", u"say \"hi\" & <bye> \u00E9\U0001F600"));
    doc->AddAttribute(new CXMLAttribute(u"title", u"second of the same name"));
    doc->AddAttribute(new CXMLAttribute(u"", u"no name"));
    doc->AddAttribute(new CXMLAttribute(u"a b", u"ctrl\x01\xFFFF\xD800x"));
    CXMLNode* child = new CXMLNode(u"");
    child->SetText(u"]]> & \x0B\xDC00 end");
    doc->AddChild(child);
    CXMLNode* comment = new CXMLNode(u"!-- x --");
    comment->AddChild(new CXMLNode(u"inner"));
    doc->AddChild(comment);
    p.GetRoot()->AddChild(doc);
    const std::string xml = Xml(p);
    std::string messages;
    EXPECT_EQ(Lint(xml, &messages), 0) << xml << "\n" << messages;
    // What the names and values carry comes back through the reader.
    CXMLParser q;
    ASSERT_EQ(q.Parse(win32::Utf8ToUtf16(xml).c_str()), 1);
    CXMLNode* back = q.GetRoot()->GetChildAt(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(N(back->GetName()), "__bad_name");
    EXPECT_EQ(N(back->FindAttribute(u"title")->GetValue()), "say \"hi\" & <bye> \xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(back->FindAttributes(u"title").list.GetCount(), 1);
    EXPECT_EQ(N(back->FindAttribute(u"a_b")->GetValue()), "ctrl\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");
    EXPECT_EQ(N(back->GetChildAt(0)->GetText()), "]]> & \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST(TheXmlWriter, roundTripsThroughTheReader)
{
    CXMLParser p;
    CXMLNode* doc = new CXMLNode(u"Project");
    const char16_t* values[] = {u"plain", u"with space", u"/a b/c&d.jpg", u"<>&\"'", u"\u00E9t\u00E9 \u20AC",
                                u"tab\there", u"line\nbreak", u""};
    int n = 0;
    for (const char16_t* v : values)
    {
        std::u16string name = u"v" + win32::Utf8ToUtf16(std::to_string(n++));
        doc->AddAttribute(new CXMLAttribute(name.c_str(), v));
        CXMLNode* t = new CXMLNode(name.c_str());
        t->SetText(v);
        doc->AddChild(t);
    }
    p.SetRoot(doc);
    const std::string xml = Xml(p);
    std::string messages;
    EXPECT_EQ(Lint(xml, &messages), 0) << xml << "\n" << messages;
    CXMLParser q;
    ASSERT_EQ(q.Parse(win32::Utf8ToUtf16(xml).c_str()), 1);
    for (int i = 0; i < n; ++i)
    {
        std::u16string name = u"v" + win32::Utf8ToUtf16(std::to_string(i));
        EXPECT_EQ(N(q.GetRoot()->FindAttribute(name.c_str())->GetValue()), N(values[i])) << i;
        const WCHAR* text = q.GetRoot()->FindChild(name.c_str())->GetText();
        // Text is trimmed of spaces and line breaks at its ends by the reader.
        if (values[i][0])
            EXPECT_EQ(N(text), N(values[i])) << i;
        else
            EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(Xml(q), xml);
}

TEST(AnXmlNode, clonesDeeplyAndEnumeratesInOrder)
{
    CXMLParser p;
    ASSERT_EQ(p.Parse(u"<a k=\"1\" k=\"2\" j=\"3\"><b n=\"1\"/><c/><b n=\"2\">t</b></a>"), 1);
    CXMLNode* a = p.GetRoot();
    CXMLNode* copy = a->Clone();
    CWideString original, cloned;
    p.GetXML(original, a);
    p.GetXML(cloned, copy);
    EXPECT_EQ(N(original), N(cloned));
    std::string messages;
    EXPECT_EQ(Lint(N(cloned), &messages), 0) << N(cloned) << "\n" << messages;
    delete copy;

    auto& bs = a->FindChildren(u"b");
    std::string seen;
    while (CXMLNode* b = bs.Next())
        seen += N(b->FindAttribute(u"n")->GetValue());
    EXPECT_EQ(seen, "12");
    EXPECT_EQ(a->GetChildren().list.GetCount(), 3);
    EXPECT_EQ(bs.list.GetCount(), 3); // the second query replaced the first
    auto& ks = a->FindAttributes(u"k");
    ASSERT_EQ(ks.list.GetCount(), 2);
    EXPECT_EQ(N(ks.list.GetAt(1)->GetValue()), "2");
    EXPECT_EQ(a->GetAttributes().list.GetCount(), 3);
    EXPECT_EQ(a->FindChildren(u"zz").Next(), nullptr);
}

TEST(AnXmlNode, keepsItsEscapedTextUntilRenamed)
{
    CXMLNode node(u"n");
    EXPECT_EQ(node.GetEscapedText(), nullptr);
    node.SetText(u"");
    EXPECT_EQ(node.GetEscapedText(), nullptr);
    node.SetText(u"plain");
    EXPECT_EQ(node.GetEscapedText(), node.GetText());
    node.SetText(u"a<b");
    EXPECT_EQ(N(node.GetEscapedText()), "a&lt;b");
    node.SetName(u"m");
    EXPECT_EQ(N(node.GetName()), "m");
    CXMLAttribute attr(u"x", u"1");
    attr.SetName(u"y");
    attr.SetValue(u"2");
    CXMLAttribute* c = attr.Clone();
    EXPECT_EQ(N(c->GetName()), "y");
    EXPECT_EQ(N(c->GetValue()), "2");
    delete c;
}

} // namespace xml_parser_test
