#include "Common/foundation/XMLBooster.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kLastBlank = 0x20;
constexpr std::u16string_view kCommentOpen = u"<!--";
constexpr std::u16string_view kCommentClose = u"-->";
constexpr std::u16string_view kCDataOpen = u"<![CDATA[";
constexpr std::u16string_view kCDataClose = u"]]>";

struct TruthWord
{
    std::u16string_view word;
    BOOL value;
};
// Longer words first, so "YES" is not read as "Y".
constexpr std::array<TruthWord, 24> kTruthWords{{
    {u"FALSE", FALSE}, {u"False", FALSE}, {u"false", FALSE}, {u"TRUE", TRUE}, {u"True", TRUE},   {u"true", TRUE},
    {u"YES", TRUE},    {u"yes", TRUE},    {u"OFF", FALSE},   {u"Off", FALSE}, {u"off", FALSE},  {u"YE", TRUE},
    {u"ye", TRUE},     {u"ON", TRUE},     {u"On", TRUE},     {u"on", TRUE},   {u"NO", FALSE},   {u"no", FALSE},
    {u"Y", TRUE},      {u"y", TRUE},      {u"N", FALSE},     {u"n", FALSE},   {u"1", TRUE},     {u"0", FALSE},
}};

struct Reference
{
    std::u16string_view name; // between '&' and ';'
    char16_t character;
};
constexpr std::array<Reference, 6> kReferences{{
    {u"amp", u'&'},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"nbsp", u' '},
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
} // namespace

bool XMLBoosterInput::ReadFile(const std::u16string& path)
{
    std::ifstream in(win32::Utf16ToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    SetText(std::move(text));
    return true;
}

void XMLBoosterInput::SetText(std::u16string text)
{
    m_text = std::move(text);
    m_pos = 0;
    m_error.clear();
}

char16_t XMLBoosterInput::Peek(std::size_t ahead) const
{
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : 0;
}

void XMLBoosterInput::Advance(std::size_t count) { m_pos = std::min(m_text.size(), m_pos + count); }

bool XMLBoosterInput::LookingAt(std::u16string_view literal) const
{
    return m_text.size() - m_pos >= literal.size() && std::u16string_view(m_text).substr(m_pos, literal.size()) == literal;
}

bool XMLBoosterInput::Fail(std::u16string_view message)
{
    if (m_error.empty())
        m_error = message;
    return false;
}

bool XMLBoosterInput::IsLetterOrDigit(char16_t c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 0x7F;
}

void XMLBoosterInput::SkipWhiteSpace()
{
    while (!AtEnd())
    {
        const char16_t c = Peek();
        if (c <= kLastBlank || c == kByteOrderMark)
        {
            Advance();
            continue;
        }
        if (LookingAt(kCommentOpen))
        {
            const std::size_t end = m_text.find(kCommentClose, m_pos + kCommentOpen.size());
            m_pos = end == std::u16string::npos ? m_text.size() : end + kCommentClose.size();
            continue;
        }
        if (c == u'<' && (Peek(1) == u'!' || Peek(1) == u'?'))
        {
            // A declaration or processing instruction: up to the '>' that
            // balances its '<'.
            int depth = 0;
            while (!AtEnd())
            {
                const char16_t d = Peek();
                Advance();
                if (d == u'<')
                    ++depth;
                else if (d == u'>' && --depth == 0)
                    break;
            }
            continue;
        }
        break;
    }
}

bool XMLBoosterInput::ExpectString(std::u16string_view literal)
{
    if (LookingAt(literal))
    {
        Advance(literal.size());
        return true;
    }
    return Fail(u"String expected: " + std::u16string(literal) + u"\n");
}

bool XMLBoosterInput::ExpectChar(char16_t c)
{
    if (!AtEnd() && Peek() == c)
    {
        Advance();
        return true;
    }
    return Fail(u"Char expected: " + std::u16string(1, c) + u"\n");
}

bool XMLBoosterInput::AtStartTag(std::u16string_view name) const
{
    if (Peek() != u'<' || m_text.size() - m_pos < name.size() + 2 ||
        std::u16string_view(m_text).substr(m_pos + 1, name.size()) != name)
        return false;
    const char16_t after = Peek(name.size() + 1);
    return after <= kLastBlank || after == u'/' || after == u'<' || after == u'>';
}

bool XMLBoosterInput::ExpectTagNameEnd()
{
    return IsLetterOrDigit(Peek()) ? Fail(u"White space expected after TAG") : true;
}

bool XMLBoosterInput::ExpectBareStartTag(std::u16string_view name)
{
    return ExpectString(u"<" + std::u16string(name)) && ExpectTagNameEnd() && ExpectChar(u'>');
}

bool XMLBoosterInput::ExpectEndTag(std::u16string_view name)
{
    if (!ExpectString(u"</" + std::u16string(name)))
        return false;
    SkipWhiteSpace();
    return ExpectChar(u'>');
}

bool XMLBoosterInput::ReadText(std::u16string& out)
{
    out.clear();
    while (!AtEnd())
    {
        const char16_t c = Peek();
        if (c == u'<')
        {
            if (!LookingAt(kCDataOpen))
                return true;
            const std::size_t start = m_pos + kCDataOpen.size();
            const std::size_t end = m_text.find(kCDataClose, start);
            if (end == std::u16string::npos)
            {
                m_pos = m_text.size();
                return Fail(u"String expected: ]]>\n");
            }
            out.append(m_text, start, end - start);
            m_pos = end + kCDataClose.size();
            continue;
        }
        if (c == u'&')
        {
            const std::size_t semicolon = m_text.find(u';', m_pos + 1);
            const std::u16string_view name = semicolon == std::u16string::npos
                                                 ? std::u16string_view()
                                                 : std::u16string_view(m_text).substr(m_pos + 1, semicolon - m_pos - 1);
            bool known = false;
            for (const Reference& r : kReferences)
                if (r.name == name)
                {
                    out += r.character;
                    known = true;
                    break;
                }
            if (!known)
                return Fail(u"Unknown entity reference");
            m_pos = semicolon + 1;
            continue;
        }
        out += c;
        Advance();
    }
    return true;
}

bool XMLBoosterInput::ReadQuotedDecimal(double& value)
{
    const char16_t quote = Peek();
    if (quote != u'"' && quote != u'\'')
        return Fail(u"Quote expected");
    Advance();
    std::string number;
    if (Peek() == u'+' || Peek() == u'-')
    {
        number += static_cast<char>(Peek());
        Advance();
    }
    bool digits = false;
    while (IsDigit(Peek()))
    {
        number += static_cast<char>(Peek());
        Advance();
        digits = true;
    }
    if (Peek() == u'.' || Peek() == u',')
    {
        number += '.';
        Advance();
        while (IsDigit(Peek()))
        {
            number += static_cast<char>(Peek());
            Advance();
            digits = true;
        }
    }
    if (!digits)
        return Fail(u"Decimal number expected");
    if (Peek() == u'e' || Peek() == u'E')
    {
        number += 'e';
        Advance();
        if (Peek() == u'+' || Peek() == u'-')
        {
            number += static_cast<char>(Peek());
            Advance();
        }
        if (!IsDigit(Peek()))
            return Fail(u"Decimal number expected");
        while (IsDigit(Peek()))
        {
            number += static_cast<char>(Peek());
            Advance();
        }
    }
    if (!ExpectChar(quote))
        return false;
    value = std::strtod(number.c_str(), nullptr);
    return true;
}

bool XMLBoosterInput::ReadBoolean(BOOL& value)
{
    SkipWhiteSpace();
    for (const TruthWord& w : kTruthWords)
        if (LookingAt(w.word))
        {
            Advance(w.word.size());
            value = w.value;
            return true;
        }
    return Fail(u"Other character expected (137)");
}

void XMLBoosterOutput::Escaped(std::u16string_view text)
{
    for (char16_t c : text)
        switch (c)
        {
        case u'"': m_text += u"&quot;"; break;
        case u'&': m_text += u"&amp;"; break;
        case u'\'': m_text += u"&apos;"; break;
        case u'<': m_text += u"&lt;"; break;
        case u'>': m_text += u"&gt;"; break;
        default: m_text += c;
        }
}

void XMLBoosterOutput::Decimal(double value)
{
    char buffer[64] = {};
    std::snprintf(buffer, sizeof buffer, "%20.20f", value);
    std::string text(buffer);
    text.erase(0, text.find_first_not_of(' '));
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        while (text.size() > point + 2 && text.back() == '0')
            text.pop_back();
    for (char c : text)
        m_text += static_cast<char16_t>(c);
}
