/*
 * Holds a heap copy of a UTF-16 string that is overwritten with zeros before it is freed, compares
 * two such copies and writes one out as UTF-8.
 */
#include "Common/foundation/SecretText.h"

#include <cstring>
#include <string.h>

// explicit_bzero is used because a compiler may drop a plain memset on memory that is freed right
// after.
void SecureWipe(void* memory, std::size_t size)
{
    if (memory && size)
        explicit_bzero(memory, size);
}

void CSecretText::Assign(const WCHAR* text)
{
    Clear();
    std::size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    if (n == 0)
        return;
    chars = new WCHAR[n + 1];
    std::memcpy(chars, text, n * sizeof(WCHAR));
    chars[n] = u'\0';
    length = n;
}

void CSecretText::Clear()
{
    if (chars)
    {
        SecureWipe(chars, (length + 1) * sizeof(WCHAR));
        delete[] chars;
    }
    chars = nullptr;
    length = 0;
}

bool CSecretText::Equals(const CSecretText& other) const
{
    // Two empty texts are equal without memcmp, since their chars are null.
    return length == other.length && (length == 0 || std::memcmp(chars, other.chars, length * sizeof(WCHAR)) == 0);
}

bool CSecretText::CopyUtf8(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return false;
    std::memset(buffer, 0, size);
    std::size_t out = 0;
    auto put = [&](unsigned value) {
        // One byte stays free for the terminator: a size of 4 takes three bytes of text.
        if (out + 1 >= size)
            return false;
        buffer[out++] = static_cast<char>(value);
        return true;
    };
    for (std::size_t i = 0; i < length; ++i)
    {
        unsigned c = chars[i];
        // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, four bytes in UTF-8. A lone half becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00u);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        bool ok;
        if (c < 0x80)
            ok = put(c);
        else if (c < 0x800)
            ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        else
            ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) && put(0x80 | ((c >> 6) & 0x3F)) &&
                 put(0x80 | (c & 0x3F));
        if (!ok)
        {
            // Text that does not fit leaves no partial copy behind.
            SecureWipe(buffer, size);
            return false;
        }
    }
    return true;
}
