// A parameter document: a command with a name and typed items found by id,
// the text in which filter panels, presets, batch operations and develop
// settings carry their values.
//
//     <?xml version="1.0"?><command><name>ChannelMixer</name><parameters>
//       <int id="Red">30</int><float-array id="Curve">2 0.5 1 </float-array>
//     </parameters></command>                         (written on one line)
//
//     CEITCCXMLParser doc;
//     doc.CreateCommandDocument(u"ChannelMixer");
//     doc.SetInt(u"Red", 30);
//     CWideString text;
//     doc.GetXML(text, nullptr);
//
// An item is found only under the type it was written with. Getters never
// create items; they answer 0 when the item (or the document's "command" or
// "parameters") is missing and leave their out values alone. Array getters
// read at most the caller's capacity; setters answer 0 on a tree without
// "parameters".
//
// No locks: a document belongs to one thread at a time.
#pragma once

#include "Common/foundation/XMLParser.h"

#include <string>

class CEITCCXMLParser : public CXMLParser
{
public:
    // The item element tags.
    static constexpr const WCHAR* kInt = u"int";
    static constexpr const WCHAR* kFloat = u"float";
    static constexpr const WCHAR* kFloatArray = u"float-array";
    static constexpr const WCHAR* kIntArray = u"int-array";
    static constexpr const WCHAR* kString = u"string";

    CEITCCXMLParser();
    ~CEITCCXMLParser() override;

    // Replaces the tree with <?xml version="1.0"?><command><name>name</name>
    // <parameters/></command>.
    void CreateCommandDocument(LPCWSTR name);
    // The command's name, or null when the tree is no command document.
    LPCWSTR GetCommandName() const;
    // The "parameters" element whose children are the items, or null when
    // the tree is no command document.
    CXMLNode* GetParameters() const { return Parameters(); }

    // The item of that id under the type's tag (the first in document
    // order); with create set, a new last item when there is none. Null when
    // not found, or when the tree has no "parameters".
    CXMLNode* FindParameter(LPCWSTR id, LPCWSTR type, int create) const;

    // Each sets the item's text to the formatted value: 1, or 0 on a tree
    // without "parameters".
    int SetInt(LPCWSTR id, int value);
    int SetFloat(LPCWSTR id, double value);
    int SetFloatArray(LPCWSTR id, const double* values, int count);
    int SetIntArray(LPCWSTR id, const int* values, int count);
    int SetString(LPCWSTR id, LPCWSTR text);

    // 1 when the item was found, else 0 with the out values unchanged.
    int GetInt(LPCWSTR id, int* value) const;
    int GetFloat(LPCWSTR id, double* value) const;
    // The item's count into *count, then its values: 0 when a value is
    // missing before the count is reached (the values read so far stay
    // stored). A count above `capacity` (the caller's array) reads the first
    // `capacity` values and answers that count.
    int GetFloatArray(LPCWSTR id, double* values, int* count, int capacity) const;
    int GetIntArray(LPCWSTR id, int* values, int* count, int capacity) const;
    // The text cut to length - 1 characters and always terminated; an item
    // without text leaves the buffer as it is.
    int GetString(LPCWSTR id, WCHAR* buffer, int length) const;

private:
    // The item of that id and type (made when missing) given the text: 1, or 0 without "parameters".
    int SetItemText(LPCWSTR id, LPCWSTR type, const std::u16string& text);
    CXMLNode* Parameters() const;
    CXMLNode* Command() const;
};
