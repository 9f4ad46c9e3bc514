// The lines of an operation's profile element, shared by the writers of
// this folder: indent blanks, "<" and the name, each attribute as
// name="value" after one blank, then the end and a line feed.
//
//     ElementLine(16, u"BarColor", {{u"red", IntToText(255)}}, u"/>"); // "                <BarColor red=\"255\"/>\n"
#pragma once

#include "Platform/mfc/String.h"

#include <initializer_list>

struct ElementAttribute
{
    const WCHAR* name;
    CString value;
};

// The ends of an element line.
inline constexpr const WCHAR* kOpenEnd = u">";
inline constexpr const WCHAR* kEmptyEnd = u"/>";

CString ElementLine(int indent, const WCHAR* name, std::initializer_list<ElementAttribute> attributes,
                    const WCHAR* end);
// indent blanks, "</", the name, ">" and a line feed.
CString ClosingLine(int indent, const WCHAR* name);

// A free text made safe inside an attribute: "&", '"', "<", ">", CR, LF
// and tab as XML character references (a parser would turn the last three
// into blanks otherwise), every other character as it is.
CString EscapeAttributeText(const CString& text);
// A free text as a profile attribute holds it: EscapeAttributeText, then
// the quoted UTF-8 form ("=" as =3D, every character from 128 up as its
// UTF-8 bytes, EscapeNonAscii); a reader undoes the second step after the
// parser has undone the first.
CString QuotedAttributeText(const CString& text);
// The quoted UTF-8 form undone (UnescapeNonAscii).
CString DecodedAttributeText(const CString& text);
