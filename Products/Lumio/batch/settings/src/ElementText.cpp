// The lines of operation elements (ElementText.h).
#include "ElementText.h"

#include "Products/Lumio/batch/profiles/ValueText.h"

CString ElementLine(int indent, const WCHAR* name, std::initializer_list<ElementAttribute> attributes,
                    const WCHAR* end)
{
    CString line = Indent(indent) + u"<" + name;
    for (const ElementAttribute& a : attributes)
        line += CString(u" ") + a.name + u"=\"" + a.value + u"\"";
    return line + end + u"\n";
}

CString ClosingLine(int indent, const WCHAR* name) { return Indent(indent) + u"</" + name + u">\n"; }
