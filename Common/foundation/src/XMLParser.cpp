#include "Common/foundation/XMLParser.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/WideString.h"

#include <string>
#include <string_view>
#include <vector>

namespace
{
using Str = std::u16string;
using View = std::u16string_view;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

View Trim(View s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

WCHAR* Dup(LPCWSTR s) { return s ? DupStringW(s) : nullptr; }

// Replaces the named entities, left to right; any other '&' stays.
Str Decode(View s, bool quotes)
{
    struct Entity
    {
        View name;
        char16_t c;
    };
    static const Entity text[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
    static const Entity attr[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    Str out;
    for (std::size_t i = 0; i < s.size();)
    {
        bool done = false;
        if (s[i] == u'&')
        {
            const Entity* begin = quotes ? attr : text;
            const Entity* end = quotes ? attr + 5 : text + 3;
            for (const Entity* e = begin; e != end; ++e)
                if (s.substr(i, e->name.size()) == e->name)
                {
                    out += e->c;
                    i += e->name.size();
                    done = true;
                    break;
                }
        }
        if (!done)
            out += s[i++];
    }
    return out;
}

// A character XML 1.0 can hold (units of a valid surrogate pair included).
bool IsXmlChar(const WCHAR* s, std::size_t i, std::size_t n)
{
    const char16_t c = s[i];
    if (c == 0x9 || c == 0xA || c == 0xD)
        return true;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        return false;
    if (c >= 0xD800 && c <= 0xDBFF)
        return i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c >= 0xDC00 && c <= 0xDFFF)
        return i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF;
    return true;
}

// Escapes the markup characters (and, in attribute values, the double
// quote); characters XML cannot hold become U+FFFD.
Str Escape(View s, bool quotes)
{
    Str out;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const char16_t c = s[i];
        if (!IsXmlChar(s.data(), i, s.size()))
            out += u'\uFFFD';
        else if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (quotes && c == u'"')
            out += u"&quot;";
        else
            out += c;
    }
    return out;
}

bool IsNameStart(char32_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':')
        return true;
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name as XML allows it: every other character becomes '_'.
Str SafeName(LPCWSTR name)
{
    Str in = name ? name : u"";
    Str out;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        char32_t c = in[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            units = 2;
        }
        const bool ok = out.empty() ? IsNameStart(c) : IsNameChar(c);
        if (ok)
            out.append(in, i, units);
        else
            out += u'_';
        i += units - 1;
    }
    return out.empty() ? Str(u"_") : out;
}

void FreeNode(CXMLNode* node) { delete node; }
void FreeAttribute(CXMLAttribute* attribute) { delete attribute; }

void Write(Str& out, CXMLNode* node)
{
    const bool decl = node->IsDeclaration() != 0;
    const Str name = SafeName(node->GetName());
    out += u'<';
    if (decl)
        out += u'?';
    out += name;
    std::vector<Str> written;
    for (int i = 0; i < node->GetAttributeCount(); ++i)
    {
        const CXMLAttribute* a = node->GetAttributeAt(i);
        Str attrName = SafeName(a->GetName());
        bool seen = false;
        for (const Str& w : written)
            seen = seen || w == attrName;
        if (seen)
            continue;
        written.push_back(attrName);
        out += u' ';
        out += attrName;
        out += u"=\"";
        out += Escape(a->GetValue() ? a->GetValue() : u"", true);
        out += u'"';
    }
    const bool hasText = !decl && node->GetText() && node->GetText()[0];
    const bool hasChildren = node->GetChildCount() > 0;
    if (decl)
        out += u"?>";
    else if (!hasChildren && !hasText)
        out += u" />";
    else
        out += u'>';
    if (hasText)
        out += node->GetEscapedText();
    for (int i = 0; i < node->GetChildCount(); ++i)
        Write(out, node->GetChildAt(i));
    if (!decl && (hasChildren || hasText))
    {
        out += u"</";
        out += name;
        out += u'>';
    }
}
} // namespace

// ---- CXMLAttribute ----------------------------------------------------------

CXMLAttribute::CXMLAttribute(LPCWSTR n, LPCWSTR v) : name(DupStringW(n)), value(DupStringW(v)) {}

CXMLAttribute::~CXMLAttribute() = default;

CXMLAttribute* CXMLAttribute::Clone() const { return new CXMLAttribute(name.get(), value.get()); }

void CXMLAttribute::SetName(LPCWSTR n) { name.reset(DupStringW(n)); }

void CXMLAttribute::SetValue(LPCWSTR v) { value.reset(DupStringW(v)); }

// ---- CXMLNode ---------------------------------------------------------------

CXMLNode::CXMLNode(LPCWSTR n)
    : attributes(&FreeAttribute), children(&FreeNode), name(DupStringW(n)), declaration(0)
{
    attributes.SetOwnsItems(1);
    children.SetOwnsItems(1);
}

// The tables free the attributes and, recursively, the children.
CXMLNode::~CXMLNode() = default;

void CXMLNode::SetText(LPCWSTR t) { text.reset(Dup(t)); }

void CXMLNode::SetName(LPCWSTR n)
{
    name.reset(DupStringW(n));
    escapedText.reset();
}

void CXMLNode::AddChild(CXMLNode* node)
{
    if (node && node != this)
        children.Add(node);
}

void CXMLNode::AddAttribute(CXMLAttribute* attribute)
{
    if (attribute)
        attributes.Add(attribute);
}

CXMLNode* CXMLNode::FindChild(LPCWSTR n) const
{
    for (int i = 0; n && i < children.GetCount(); ++i)
        if (wcscmp(children.GetAt(i)->GetName(), n) == 0)
            return children.GetAt(i);
    return nullptr;
}

CXMLAttribute* CXMLNode::FindAttribute(LPCWSTR n) const
{
    for (int i = 0; n && i < attributes.GetCount(); ++i)
        if (wcscmp(attributes.GetAt(i)->GetName(), n) == 0)
            return attributes.GetAt(i);
    return nullptr;
}

CXMLEnumeration<CXMLNode>& CXMLNode::FindChildren(LPCWSTR n)
{
    childEnumeration.list.RemoveAll();
    childEnumeration.index = 0;
    for (int i = 0; i < children.GetCount(); ++i)
        if (!n || wcscmp(children.GetAt(i)->GetName(), n) == 0)
            childEnumeration.list.Add(children.GetAt(i));
    return childEnumeration;
}

CXMLEnumeration<CXMLNode>& CXMLNode::GetChildren() { return FindChildren(nullptr); }

CXMLEnumeration<CXMLAttribute>& CXMLNode::FindAttributes(LPCWSTR n)
{
    attributeEnumeration.list.RemoveAll();
    attributeEnumeration.index = 0;
    for (int i = 0; i < attributes.GetCount(); ++i)
        if (!n || wcscmp(attributes.GetAt(i)->GetName(), n) == 0)
            attributeEnumeration.list.Add(attributes.GetAt(i));
    return attributeEnumeration;
}

CXMLEnumeration<CXMLAttribute>& CXMLNode::GetAttributes() { return FindAttributes(nullptr); }

CXMLNode* CXMLNode::Clone() const
{
    CXMLNode* copy = new CXMLNode(name.get());
    if (text && text[0])
        copy->SetText(text.get());
    for (int i = 0; i < children.GetCount(); ++i)
        copy->AddChild(children.GetAt(i)->Clone());
    for (int i = 0; i < attributes.GetCount(); ++i)
        copy->AddAttribute(attributes.GetAt(i)->Clone());
    copy->declaration = declaration;
    return copy;
}

LPCWSTR CXMLNode::GetEscapedText()
{
    if (!text || !text[0])
        return nullptr;
    const Str escaped = Escape(text.get(), false);
    if (escaped == text.get())
        return text.get();
    escapedText.reset(DupStringW(escaped.c_str()));
    return escapedText.get();
}

// ---- CXMLParser -------------------------------------------------------------

CXMLParser::CXMLParser() : root(nullptr) {}

CXMLParser::~CXMLParser() { delete root; }

void CXMLParser::SetRoot(CXMLNode* node)
{
    if (node == root)
        return;
    delete root;
    root = node;
}

void CXMLParser::CreateDeclaration(int withEncoding)
{
    CXMLNode* decl = new CXMLNode(u"xml");
    decl->SetDeclaration(1);
    decl->AddAttribute(new CXMLAttribute(u"version", u"1.0"));
    if (withEncoding)
        decl->AddAttribute(new CXMLAttribute(u"encoding", u"utf-8"));
    SetRoot(decl);
}

int CXMLParser::DecodeText(LPCWSTR, CWideString&) { return 0; }

int CXMLParser::Parse(LPCWSTR input)
{
    const Str doc = input ? input : u"";
    std::vector<CXMLNode*> stack;
    CXMLNode* first = nullptr;
    std::vector<CXMLNode*> orphans; // elements outside the tree, kept until the end
    auto fail = [&] {
        delete first;
        for (CXMLNode* o : orphans)
            delete o;
        return 0;
    };
    std::size_t cursor = 0;
    for (;;)
    {
        CXMLNode* parent = stack.empty() ? nullptr : stack.back();
        const std::size_t lt = doc.find(u'<', cursor);
        if (lt == Str::npos)
            break;
        const View chunk = Trim(View(doc).substr(cursor, lt - cursor));
        if (!chunk.empty())
        {
            if (!parent)
                return fail();
            const Str decoded = Decode(chunk, false);
            CWideString hooked;
            if (DecodeText(decoded.c_str(), hooked))
                parent->SetText(hooked.GetText() ? hooked.GetText() : u"");
            else
                parent->SetText(decoded.c_str());
        }
        const std::size_t gt = doc.find(u'>', lt + 1);
        if (gt == Str::npos || gt == lt + 1)
            return fail();
        cursor = gt + 1;
        View tag = View(doc).substr(lt + 1, gt - lt - 1);
        int declaration = 0;
        if (tag.front() == u'?')
        {
            declaration = 1;
            while (!tag.empty() && tag.front() == u'?')
                tag.remove_prefix(1);
            while (!tag.empty() && tag.back() == u'?')
                tag.remove_suffix(1);
        }
        if (!tag.empty() && tag.front() == u'/')
        {
            if (stack.empty())
                return fail();
            stack.pop_back();
            continue;
        }
        bool empty = false;
        if (!tag.empty() && tag.back() == u'/')
        {
            empty = true;
            tag.remove_suffix(1);
        }
        CXMLNode* node;
        if (tag.find(u'=') == View::npos)
        {
            View name = tag;
            while (!name.empty() && IsSpace(name.back()))
                name.remove_suffix(1);
            node = new CXMLNode(Str(name).c_str());
        }
        else
        {
            std::size_t space = 0;
            while (space < tag.size() && !IsSpace(tag[space]))
                ++space;
            View attrs;
            if (space == tag.size())
            {
                node = new CXMLNode(u"");
                attrs = tag;
            }
            else
            {
                node = new CXMLNode(Str(tag.substr(0, space)).c_str());
                attrs = tag.substr(space + 1);
            }
            for (;;)
            {
                const std::size_t eq = attrs.find(u'=');
                if (eq == View::npos)
                    break;
                const View attrName = Trim(attrs.substr(0, eq));
                View rest = attrs.substr(eq + 1);
                View value;
                if (!rest.empty() && rest.front() == u'"' && rest.find(u'"', 1) != View::npos)
                {
                    const std::size_t close = rest.find(u'"', 1);
                    value = rest.substr(1, close - 1);
                    attrs = rest.substr(close + 1);
                }
                else
                {
                    std::size_t end = 0;
                    while (end < rest.size() && !IsSpace(rest[end]))
                        ++end;
                    value = rest.substr(0, end);
                    while (!value.empty() && value.front() == u'"')
                        value.remove_prefix(1);
                    while (!value.empty() && value.back() == u'"')
                        value.remove_suffix(1);
                    attrs = rest.substr(end);
                }
                node->AddAttribute(new CXMLAttribute(Str(attrName).c_str(), Decode(value, true).c_str()));
            }
        }
        node->SetDeclaration(declaration);
        if (!first)
            first = node;
        else if (parent)
            parent->AddChild(node);
        else
            orphans.push_back(node);
        if (!empty)
            stack.push_back(node);
    }
    for (CXMLNode* o : orphans)
        delete o;
    SetRoot(first);
    return 1;
}

void CXMLParser::GetXML(CWideString& out, CXMLNode* node)
{
    if (!node)
        node = root;
    Str text;
    text.reserve(1024);
    if (node)
        Write(text, node);
    out = CWideString(text.c_str());
}
