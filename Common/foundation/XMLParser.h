// A small in-memory XML tree with a reader and a writer, for the short
// documents the system writes for itself and reads back (filter parameters,
// develop settings, slide-show projects, the burn basket ...).
//
// The reader takes the subset the writer produces and is forgiving: closing
// tags are not matched by name, elements still open at the end are
// accepted, a leading <?...?> declaration becomes the root with the document
// element as its child, and text is decoded from &amp;, &lt; and &gt; only.
// Attribute values are read to their closing double quote (or, unquoted, to
// the next white space) and decoded from &amp;, &lt;, &gt;, &quot; and &apos;.
// White space is space, CR and LF; a tab is not.
//
// The writer puts the whole document on one line. It never writes malformed
// XML: text escapes &, < and >; attribute values escape &, <, > and "; a
// character XML cannot hold becomes U+FFFD; a character that cannot stand in
// a name becomes '_' (an empty name "_"); a second attribute of the same
// name is left out.
//
//     CXMLParser xml;
//     xml.CreateDeclaration(1);
//     CXMLNode* doc = new CXMLNode(u"Settings");
//     doc->AddAttribute(new CXMLAttribute(u"version", u"2"));
//     xml.GetRoot()->AddChild(doc);
//     CWideString text;
//     xml.GetXML(text, nullptr); // <?xml version="1.0" encoding="utf-8"?><Settings version="2" />
//
// No locks: a parser and its tree belong to one thread at a time (the
// enumerations inside nodes make even reading a tree a change of state).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

#include <memory>

class CXMLNode;

// An enumeration kept inside a node: the caller reads list.GetAt(index)
// while index < list.GetCount(), raising index after each element.
template <class T> struct CXMLEnumeration
{
    UINT index = 0;
    Table<T, T*> list; // not owning

    // The element at index, then index moves on; null at the end.
    T* Next() { return index < static_cast<UINT>(list.GetCount()) ? list.GetAt(static_cast<int>(index++)) : nullptr; }
};

class CXMLAttribute
{
public:
    CXMLAttribute(LPCWSTR name, LPCWSTR value);
    ~CXMLAttribute();
    CXMLAttribute(const CXMLAttribute&) = delete;
    CXMLAttribute& operator=(const CXMLAttribute&) = delete;

    CXMLAttribute* Clone() const;
    void SetName(LPCWSTR name);
    void SetValue(LPCWSTR value);
    LPCWSTR GetName() const { return name.get(); }
    LPCWSTR GetValue() const { return value.get(); }

private:
    std::unique_ptr<WCHAR[]> name;
    std::unique_ptr<WCHAR[]> value;
};

class CXMLNode
{
public:
    explicit CXMLNode(LPCWSTR name);
    ~CXMLNode(); // destroys the whole subtree
    CXMLNode(const CXMLNode&) = delete;
    CXMLNode& operator=(const CXMLNode&) = delete;

    void SetText(LPCWSTR text);
    void SetName(LPCWSTR name);
    LPCWSTR GetName() const { return name.get(); }
    LPCWSTR GetText() const { return text.get(); } // null when none
    int IsDeclaration() const { return declaration; }
    void SetDeclaration(int flag) { declaration = flag; }

    // Append; the node takes ownership.
    void AddChild(CXMLNode* node);
    void AddAttribute(CXMLAttribute* attribute);

    // The first child or attribute with exactly that name, or null.
    CXMLNode* FindChild(LPCWSTR name) const;
    CXMLAttribute* FindAttribute(LPCWSTR name) const;
    // Fill the node's enumeration (index 0) and return it; a second query
    // replaces the first one's list.
    CXMLEnumeration<CXMLNode>& FindChildren(LPCWSTR name);
    CXMLEnumeration<CXMLNode>& GetChildren();
    CXMLEnumeration<CXMLAttribute>& FindAttributes(LPCWSTR name);
    CXMLEnumeration<CXMLAttribute>& GetAttributes();
    int GetChildCount() const { return children.GetCount(); }
    int GetAttributeCount() const { return attributes.GetCount(); }
    CXMLNode* GetChildAt(int index) const { return children.GetAt(index); }
    CXMLAttribute* GetAttributeAt(int index) const { return attributes.GetAt(index); }

    // A deep copy: name, text (when not empty), attributes and children in
    // order, and the declaration flag.
    CXMLNode* Clone() const;

    // Null when the text is null or empty; the text itself when nothing in it
    // needs escaping; else the escaped text, kept by the node until it is
    // written again, renamed or destroyed.
    LPCWSTR GetEscapedText();

private:
    Table<CXMLAttribute, CXMLAttribute*> attributes;
    Table<CXMLNode, CXMLNode*> children;
    std::unique_ptr<WCHAR[]> name;
    std::unique_ptr<WCHAR[]> text;        // null when none
    std::unique_ptr<WCHAR[]> escapedText; // made by GetEscapedText when the text needs it
    int declaration;
    CXMLEnumeration<CXMLAttribute> attributeEnumeration;
    CXMLEnumeration<CXMLNode> childEnumeration;
};

class CXMLParser
{
public:
    CXMLParser();
    virtual ~CXMLParser(); // destroys the tree
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    CXMLNode* GetRoot() const { return root; }
    // The parser owns the node from then on (an earlier root is destroyed).
    void SetRoot(CXMLNode* node);

    // A new root named "xml" with the declaration flag and version "1.0",
    // and encoding "utf-8" when withEncoding is non-zero.
    void CreateDeclaration(int withEncoding);

    // 1 on success, 0 on failure: text outside every element, a '<' without
    // its '>', an empty tag, or a closing tag with no open element. On
    // failure the root stays as it was and nothing of the call is kept.
    int Parse(LPCWSTR text);

    // The node (the root when null) with its subtree, replacing out.
    void GetXML(CWideString& out, CXMLNode* node);

protected:
    // Offered every decoded text chunk while parsing; returning non-zero with
    // out filled stores out instead.
    virtual int DecodeText(LPCWSTR decoded, CWideString& out);

private:
    CXMLNode* root;
};
