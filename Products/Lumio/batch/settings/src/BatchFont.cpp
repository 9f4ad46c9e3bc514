// The text overlay's font (BatchFont.h).
#include "Products/Lumio/batch/settings/BatchFont.h"

#include "ElementText.h"
#include "Common/foundation/LocaleFormat.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// The user's default language as four hexadecimal digits ("0409").
CString DefaultLanguage()
{
    WCHAR text[20] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 20);
    return CString(text);
}

constexpr BYTE kShiftJisCharset = 128;
constexpr BYTE kGb2312Charset = 134;
constexpr BYTE kChineseBig5Charset = 136;
constexpr BYTE kDefaultCharset = 1;

// DrawText's flags of the alignments.
constexpr int kDtTop = 0, kDtCenter = 1, kDtRight = 2, kDtVCenter = 4, kDtBottom = 8;
} // namespace

CString GetDefaultFontFaceName() { return DefaultLanguage() == u"0411" ? CString(u"MS Gothic") : CString(u"Arial"); }

BYTE GetDefaultFontCharSet()
{
    const CString language = DefaultLanguage();
    if (language == u"0411")
        return kShiftJisCharset;
    if (language == u"0804")
        return kGb2312Charset;
    for (const WCHAR* big5 : {u"0404", u"0c04", u"1004", u"1404"})
        if (language == big5)
            return kChineseBig5Charset;
    return kDefaultCharset;
}

CBatchFont::CBatchFont()
{
    SetDefaults();
    const WCHAR* words[] = {u"normal", u"top-left", u"top", u"top-right", u"left", u"center",
                            u"right",  u"bottomleft", u"bottom", u"bottomright", u"relative", u"pixels"};
    for (int i = 0; i < static_cast<int>(std::size(words)); ++i)
        AddWord(words[i], kNormal + i);
}

CBatchFont::CBatchFont(const CBatchFont& other) : CBatchPlusOperation(other) { CopyFields(other); }

CBatchFont& CBatchFont::operator=(const CBatchFont& other)
{
    if (this != &other)
    {
        CBatchPlusOperation::Copy(&other);
        CopyFields(other);
    }
    return *this;
}

void CBatchFont::CopyFields(const CBatchFont& other)
{
    m_size = other.m_size;
    m_sizeType = other.m_sizeType;
    m_opacity = other.m_opacity;
    m_bold = other.m_bold;
    m_italic = other.m_italic;
    m_underline = other.m_underline;
    m_alignment = other.m_alignment;
    m_red = other.m_red;
    m_green = other.m_green;
    m_blue = other.m_blue;
    m_faceName = other.m_faceName;
    m_charSet = other.m_charSet;
}

void CBatchFont::SetDefaults()
{
    m_size = kDefaultSize;
    m_sizeType = kDefaultSizeType;
    m_opacity = kDefaultOpacity;
    m_bold = 0;
    m_italic = 0;
    m_underline = 0;
    m_alignment = kDefaultAlignment;
    m_red = kDefaultColor;
    m_green = kDefaultColor;
    m_blue = kDefaultColor;
    m_faceName = GetDefaultFontFaceName();
    m_charSet = GetDefaultFontCharSet();
}

COLORREF CBatchFont::GetColor() const
{
    return RGB(static_cast<BYTE>(m_red), static_cast<BYTE>(m_green), static_cast<BYTE>(m_blue));
}

int CBatchFont::GetDrawTextFormat() const
{
    const struct
    {
        int alignment;
        int flags;
    } table[] = {
        {kTopLeft, kDtTop},
        {kTop, kDtCenter},
        {kTopRight, kDtRight},
        {kLeft, kDtVCenter},
        {kCenter, kDtVCenter | kDtCenter},
        {kRight, kDtVCenter | kDtRight},
        {kBottomLeft, kDtBottom},
        {kBottom, kDtBottom | kDtCenter},
        {kBottomRight, kDtBottom | kDtRight},
    };
    for (const auto& row : table)
        if (row.alignment == m_alignment)
            return row.flags;
    return -1;
}

bool CBatchFont::SetFaceName(const CString& name)
{
    m_faceName = name;
    return true;
}

bool CBatchFont::SetAlignmentByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_alignment = number > 0 ? number : kFallbackAlignment;
    return number > 0;
}

bool CBatchFont::SetSizeTypeByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_sizeType = number > 0 ? number : kFallbackSizeType;
    return number > 0;
}

CString CBatchFont::GetXMLString(int indent) const
{
    // The face name with the text overlay's XML references and no quoted
    // bytes: its reader takes the name as the parser gives it.
    return ElementLine(indent, u"Font",
                       {{u"size", IntToText(m_size)},
                        {u"size-type", GetWordOfNumber(m_sizeType)},
                        {u"opacity", IntToText(m_opacity)},
                        {u"bold", BoolToText(m_bold)},
                        {u"italic", BoolToText(m_italic)},
                        {u"underline", BoolToText(m_underline)},
                        {u"facename", EscapeAttributeText(m_faceName)},
                        {u"alignment", GetWordOfNumber(m_alignment)}},
                       kOpenEnd) +
           ElementLine(indent + 4, u"Foreground",
                       {{u"red", IntToText(m_red)}, {u"green", IntToText(m_green)}, {u"blue", IntToText(m_blue)}},
                       kEmptyEnd) +
           ClosingLine(indent, u"Font");
}

void CBatchFont::Dump() const
{
    DebugLine(CString(u"[BatchFont 77] ") + kDumpRule);
    DebugLine(u"Batch Font :");
    DebugValue(u"    size              = ", IntToText(m_size));
    DebugValue(u"    size type         = ", GetWordOfNumber(m_sizeType));
    DebugValue(u"    opacity           = ", IntToText(m_opacity));
    DebugValue(u"    bold              = ", BoolToText(m_bold));
    DebugValue(u"    italic            = ", BoolToText(m_italic));
    DebugValue(u"    underline         = ", BoolToText(m_underline));
    DebugValue(u"    facename          = ", m_faceName);
    DebugValue(u"    alignment         = ", GetWordOfNumber(m_alignment));
    DebugValue(u"    foreground red    = ", IntToText(m_red));
    DebugValue(u"    foreground green  = ", IntToText(m_green));
    DebugValue(u"    foreground blue   = ", IntToText(m_blue));
    DebugValue(u"    debug info        = ", m_strDebugInfo);
}
