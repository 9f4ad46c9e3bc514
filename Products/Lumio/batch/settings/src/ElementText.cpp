// The lines of operation elements (ElementText.h).
#include "ElementText.h"

#include "Common/foundation/TextConvert.h"

#include "Products/Lumio/batch/profiles/ValueText.h"

CString ElementLine(int indent, const WCHAR* name, std::initializer_list<ElementAttribute> attributes,
                    const WCHAR* end)
{
    CString line = Indent(indent) + u"<" + name;
    // Values go between the quotes as they come, so free text has to pass EscapeAttributeText or
    // QuotedAttributeText first; a raw quote would end the attribute early.
    for (const ElementAttribute& a : attributes)
        line += CString(u" ") + a.name + u"=\"" + a.value + u"\"";
    return line + end + u"\n";
}

CString ClosingLine(int indent, const WCHAR* name) { return Indent(indent) + u"</" + name + u">\n"; }

CString EscapeAttributeText(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        switch (const WCHAR c = text[i])
        {
        // The loop walks the source and not the output, so the & of a reference just added is not
        // escaped a second time.
        case u'&': out += u"&amp;"; break;
        case u'"': out += u"&#34;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\r': out += u"&#13;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\t': out += u"&#9;"; break;
        default: out += c; break;
        }
    }
    return out;
}

CString QuotedAttributeText(const CString& text)
{
    // The references from the inner call are ASCII without "=", so the outer call leaves them
    // whole for the parser.
    const CWideString quoted = EscapeNonAscii(EscapeAttributeText(text).GetString());
    return quoted.GetText() ? CString(quoted.GetText()) : CString();
}

CString DecodedAttributeText(const CString& text)
{
    const CWideString plain = UnescapeNonAscii(text.GetString());
    return plain.GetText() ? CString(plain.GetText()) : CString();
}
