// The runtime of the generated XML binding classes: a UTF-16 input buffer
// with a cursor and a first-error slot, and an output buffer.
//
// A binding class's parser walks the input with the cursor's primitives;
// each answers false on a mismatch and records the first error's text (later
// errors do not replace it), so a parse simply returns false up the chain
// and the caller reads Error() if it wants to know why.
//
//     XMLBoosterInput in;
//     if (!in.ReadFile(path)) return FALSE;
//     in.SkipWhiteSpace();
//     if (!in.ExpectString(u"<Root")) return FALSE;   // "String expected: <Root\n"
//
// White space between elements is any character up to U+0020 and U+FEFF,
// comments and "<!"/"<?" declarations (ending at the '>' that balances their
// '<'). Text runs to the next '<' and decodes &amp; &lt; &gt; &quot; &apos;
// and &nbsp; (a space) and CDATA sections; any other reference is an error.
//
// One thread at a time per buffer; no locks.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>

class XMLBoosterInput
{
public:
    XMLBoosterInput() = default;
    explicit XMLBoosterInput(std::u16string text) : m_text(std::move(text)) {}

    // Reads a UTF-16LE file (a byte-order mark stays in the text, where it
    // is white space); false when the file cannot be read.
    bool ReadFile(const std::u16string& path);
    void SetText(std::u16string text);

    // The character at the cursor (plus ahead), 0 past the end.
    char16_t Peek(std::size_t ahead = 0) const;
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void Advance(std::size_t count = 1);
    std::size_t Position() const { return m_pos; }
    bool LookingAt(std::u16string_view literal) const;

    // Records the error when none is recorded yet; always false.
    bool Fail(std::u16string_view message);
    bool Failed() const { return !m_error.empty(); }
    const std::u16string& Error() const { return m_error; }

    void SkipWhiteSpace();
    // The literal at the cursor, consumed; else "String expected: %s\n".
    bool ExpectString(std::u16string_view literal);
    // The character at the cursor, consumed; else "Char expected: %c\n".
    bool ExpectChar(char16_t c);
    // '<' and the name, followed by a space or control character, '/', '<'
    // or '>': a start tag of exactly that name. Nothing is consumed.
    bool AtStartTag(std::u16string_view name) const;
    // Consumes '<' and the name of a start tag that must be followed
    // directly by '>' (a letter or digit: "White space expected after TAG").
    bool ExpectBareStartTag(std::u16string_view name);
    // After a tag name: a letter or digit gives "White space expected after
    // TAG"; anything else is left for the caller. Nothing is consumed.
    bool ExpectTagNameEnd();
    // "</", the name, optional white space and '>'.
    bool ExpectEndTag(std::u16string_view name);
    // The text up to the next '<' that does not open a CDATA section.
    bool ReadText(std::u16string& out);
    // A quoted decimal number: a double quote or an apostrophe, optional
    // sign, digits, a fraction after '.' or ',', an exponent after 'e' or
    // 'E', the same quote.
    bool ReadQuotedDecimal(double& value);
    // After optional white space, one of the truth words ("1", "TRUE",
    // "yes", "on" ...; "0", "FALSE", "no", "off" ...).
    bool ReadBoolean(BOOL& value);

    static bool IsLetterOrDigit(char16_t c);

private:
    std::u16string m_text;
    std::size_t m_pos = 0;
    std::u16string m_error;
};

class XMLBoosterOutput
{
public:
    void Raw(std::u16string_view text) { m_text += text; }
    // Text between tags: " & ' < > become their references.
    void Escaped(std::u16string_view text);
    // The only line end the writers put out: a lone carriage return.
    void LineEnd() { m_text += u'\r'; }
    // "%20.20f" without leading spaces and without trailing zeros beyond
    // the first decimal: 1 gives "1.0".
    void Decimal(double value);
    const std::u16string& Text() const { return m_text; }

private:
    std::u16string m_text;
};

class XMLBoosterElement
{
public:
    virtual ~XMLBoosterElement() = default;
    // Start tag, content and end tag.
    virtual void Write(XMLBoosterOutput& out) const = 0;
    // What follows the start tag's name: attributes, '>', content, end tag.
    virtual bool ParseRest(XMLBoosterInput& in) = 0;
    virtual bool ParseContent(XMLBoosterInput& in) = 0;
    virtual void WriteContent(XMLBoosterOutput& out) const = 0;
};
