/*
 * Splits a Windows command line into arguments and builds one from a list, using the same quoting
 * rules in both directions. QuoteArgument writes backslashes and quotes in the form that
 * SplitCommandLine undoes. BuildCommandLine uses it to join UTF-8 arguments, leaving known
 * switches as they are and turning the others into absolute paths. A change to the escaping on one
 * side has to be matched on the other.
 */
#include "Platform/win32/CommandLine.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <filesystem>

namespace win32
{
namespace
{
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
} // namespace

// Blanks separate arguments outside quotes. An argument is stored even if it is empty, so ""
// yields one, and an unclosed quote runs to the end of the line. The first argument gets no
// special treatment.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;)
    {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(line[i])))
        {
            if (line[i] == u'\\')
            {
                std::size_t slashes = 0;
                while (i < n && line[i] == u'\\')
                {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special just before a quote. Two of them give one backslash and
                // leave the quote to open or close a run; three give one backslash and a literal
                // quote. Elsewhere they are kept as they are.
                if (i < n && line[i] == u'"')
                {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2)
                    {
                        arg += u'"';
                        ++i;
                    }
                }
                else
                    arg.append(slashes, u'\\');
                continue;
            }
            if (line[i] == u'"')
            {
                if (quoted && i + 1 < n && line[i + 1] == u'"')
                {
                    arg += u'"'; // a pair inside a quoted run
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        out.push_back(std::move(arg));
    }
    return out;
}

// Returns the text unchanged if it has no blank or quote and is not empty, unless always is set.
std::u16string QuoteArgument(std::u16string_view argument, bool always)
{
    bool needs = always || argument.empty();
    for (char16_t c : argument)
        needs = needs || IsBlank(c) || c == u'"';
    if (!needs)
        return std::u16string(argument);
    std::u16string out = u"\"";
    // Backslashes are held back until the next character shows whether they need doubling.
    std::size_t slashes = 0;
    for (char16_t c : argument)
    {
        if (c == u'\\')
        {
            ++slashes;
            continue;
        }
        if (c == u'"')
            out.append(2 * slashes + 1, u'\\'); // each backslash doubled, the quote escaped
        else
            out.append(slashes, u'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, u'\\'); // before the closing quote
    out += u'"';
    return out;
}

std::u16string BuildCommandLine(const std::vector<std::string>& arguments, std::span<const char16_t* const> switches)
{
    std::u16string line;
    for (const std::string& a : arguments)
    {
        const std::u16string wide = Utf8ToUtf16(a);
        bool isSwitch = false;
        for (const char16_t* s : switches)
        {
            const std::u16string name(s);
            if (name.empty())
                continue;
            // A name ending in a colon matches as a prefix, so /out: accepts /out:x; others must
            // match whole. Case is ignored in both.
            if (name.back() == u':' ? wide.size() >= name.size() && _wcsnicmp(wide.c_str(), name.c_str(), name.size()) == 0
                                    : _wcsicmp(wide.c_str(), name.c_str()) == 0)
                isSwitch = true;
        }
        if (!line.empty())
            line += u' ';
        if (isSwitch)
        {
            line += QuoteArgument(wide);
            continue;
        }
        // Keeps an empty argument in its position instead of resolving it as a path.
        if (a.empty())
        {
            line += u"\"\"";
            continue;
        }
        std::error_code error;
        // Relative paths resolve against the current directory: a/../b.txt in /w becomes
        // "/w/b.txt". If that fails, the original text is quoted instead.
        std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(a), error);
        line += QuoteArgument(error ? wide : Utf8ToUtf16(path.lexically_normal().string()), true);
    }
    return line;
}
} // namespace win32
