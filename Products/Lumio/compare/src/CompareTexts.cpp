/*
 * Turns the facts about a picture into the strings the compare window shows: plain text, RTF
 * captions and the label-and-value text of the properties panel. The plain text is split into
 * tokens, tokens are compared by position with those of the other pictures, and chosen ones are
 * set in bold. Escaping happens only after the comparison, so RTF marks never count as
 * differences. The functions keep no state and work on their arguments alone.
 */
#include "Products/Lumio/compare/CompareTexts.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace compare
{
namespace
{
constexpr const char16_t* kProductPrefix = u"Lumio ";

// Removes just the first occurrence; later ones stay.
void EraseFirst(std::u16string& text, const std::u16string& what)
{
    if (what.empty())
        return;
    if (const size_t at = text.find(what); at != std::u16string::npos)
        text.erase(at, what.size());
}
} // namespace

std::u16string CleanFileType(std::u16string type, const std::u16string& word)
{
    EraseFirst(type, kProductPrefix);
    if (!word.empty())
    {
        // The word goes together with one neighbouring space, so no double space is left. With the
        // word "Image", "Lumio JPEG Image" first becomes "JPEG Image" and then "JPEG"; "Image
        // JPEG" is caught by the next line.
        EraseFirst(type, u" " + word);
        EraseFirst(type, word + u" ");
    }
    return type;
}

std::u16string PlainText(const ComparePictureFacts& facts, const CComparePropDisplay& display)
{
    std::u16string text;
    for (const auto& [shown, part] : {std::pair{display.showFileName, &facts.name},
                                      std::pair{display.showDims, &facts.dimensions},
                                      std::pair{display.showType, &facts.type},
                                      std::pair{display.showFileSize, &facts.size},
                                      std::pair{display.showDate, &facts.date}})
    {
        if (shown)
            text += *part;
        // Added for hidden parts as well, so every part keeps its place among the separators
        // whatever is shown.
        text += kPartSeparator;
    }
    if (display.showMetaData)
        text += facts.metadata;
    if (text.size() > kMostTextChars)
        text.resize(kMostTextChars);
    return text;
}

std::vector<std::u16string> Tokens(const std::u16string& text, const std::u16string& separators)
{
    std::vector<std::u16string> out;
    // With no separators the whole text is one token, and an empty text gives none.
    if (separators.empty())
    {
        if (!text.empty())
            out.push_back(text);
        return out;
    }
    size_t at = 0;
    while (at < text.size())
    {
        // Runs of separators are skipped, so no token is ever empty: "a,,b" split at commas gives
        // a and b.
        const size_t start = text.find_first_not_of(separators, at);
        if (start == std::u16string::npos)
            break;
        // A search that finds nothing returns the largest size_t, which min turns into the end of
        // the text.
        const size_t end = std::min(text.find_first_of(separators, start), text.size());
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

std::u16string EscapeRtf(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text)
    {
        // These three characters steer RTF, so "a{b" must go out as "a\{b" to be shown as written.
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\';
        out += c;
    }
    return out;
}

std::u16string MarkDifferences(const std::u16string& own, const std::vector<std::u16string>& others,
                               const std::u16string& separators, int markValue)
{
    const std::vector<std::u16string> tokens = Tokens(own, separators);
    std::vector<int> marks(tokens.size(), 0);
    for (const std::u16string& other : others)
    {
        const std::vector<std::u16string> theirs = Tokens(other, separators);
        // Only positions that both texts have are compared. "a b c" against "a x", split at
        // spaces, marks b alone; c has no partner and stays unmarked.
        const size_t common = std::min(tokens.size(), theirs.size());
        for (size_t i = 0; i < common; ++i)
            if (tokens[i] != theirs[i])
                marks[i] = kDifferenceMark;
    }
    std::u16string body;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const std::u16string token = EscapeRtf(tokens[i]);
        // markValue picks what turns bold: kDifferenceMark sets the differing tokens in bold,
        // while 0 would pick the unmarked ones.
        body += marks[i] == markValue ? u" \\b " + token + u" \\b0 " : u" " + token + u" ";
    }
    return body;
}

// The body must already be RTF, because nothing is escaped here.
std::u16string CaptionRtf(const std::u16string& body) { return u"{\\rtf1 " + body + u" }"; }

std::u16string PanelFileSection(const ComparePictureFacts& facts, const CComparePropDisplay& display,
                                const PanelLabels& labels)
{
    std::u16string text;
    // Unlike in PlainText, a hidden fact leaves nothing behind, not even a separator, and the size
    // comes before the dimensions.
    for (const auto& [shown, label, value] :
         {std::tuple{display.showFileName, &labels.name, &facts.name},
          std::tuple{display.showFileSize, &labels.size, &facts.size},
          std::tuple{display.showDims, &labels.dimensions, &facts.dimensions},
          std::tuple{display.showType, &labels.type, &facts.type},
          std::tuple{display.showDate, &labels.date, &facts.date}})
        if (shown)
            text += *label + kPartSeparator + *value + kPartSeparator;
    if (text.size() > kMostTextChars)
        text.resize(kMostTextChars);
    return text;
}
} // namespace compare
