// The words the comparison window shows about each compared picture: the
// plain text of its facts (parts separated by tabs, used to compare), the
// caption under its pane (the parts joined by spaces, those that differ from
// the other shown pictures in bold, as an RTF document) and the two sections
// of the properties pane (labelled values).
//
// The facts are plain texts: a name, type or value holding "\", "{" or "}"
// stays as it is here, and each token is escaped only where the caption's
// RTF is made, so the rich edit shows it once and the properties pane (plain
// text) shows it unchanged.
//
//     ComparePictureFacts a{.name = u"a.jpg", .size = u"1,024 bytes"}, b{.name = u"b.jpg", ...};
//     std::u16string body = MarkDifferences(PlainText(a, display), {PlainText(b, display)}, u"\t", 1);
//     std::u16string rtf = CaptionRtf(body);   // "{\rtf1  \b a.jpg \b0 ... }"
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One text setting of the comparison window: which facts to show and a
// template of metadata placeholders ("<Group:Field>").
struct CComparePropDisplay
{
    std::u16string metaDataFields;
    int32_t showFileName = 1;
    int32_t showFileSize = 1;
    int32_t showDims = 1;
    int32_t showType = 1;
    int32_t showDate = 1;
    int32_t fieldNames = 0; // each template value preceded by its field label, ":" and the separator
    int32_t showMetaData = 1;

    bool operator==(const CComparePropDisplay&) const = default;
};

// The facts of one picture, each already formatted (empty: not known or not shown).
struct ComparePictureFacts
{
    std::u16string name;
    std::u16string dimensions;
    std::u16string type;     // cleaned (CleanFileType)
    std::u16string size;     // grouped bytes, a space and the unit
    std::u16string date;     // the user's short date and time
    std::u16string metadata; // the template expanded, fields separated by tabs
};

namespace compare
{
// A plain text is cut to this many characters; a text has at most this many tokens.
constexpr size_t kMostTextChars = 1024;
constexpr const char16_t* kPartSeparator = u"\t";
// The mark MarkDifferences sets where the tokens differ.
constexpr int kDifferenceMark = 1;

// The file-type description without the product name in front ("Lumio ")
// and without the word (text 12084) at its end or start: the first
// " word" goes, then the first "word ".
std::u16string CleanFileType(std::u16string type, const std::u16string& word);

// Name, dimensions, type, size and date, each followed by a tab (empty parts
// too, those the setting does not show are empty), then the metadata when
// the setting shows it; cut to kMostTextChars.
std::u16string PlainText(const ComparePictureFacts& facts, const CComparePropDisplay& display);

// The non-empty runs of `text` between characters of `separators` (the
// whole text as one token when `separators` is empty).
std::vector<std::u16string> Tokens(const std::u16string& text, const std::u16string& separators);

// "\", "{" and "}" escaped for RTF.
std::u16string EscapeRtf(const std::u16string& text);

// The caption body of `own` against the plain texts of the other shown
// pictures: token by token, a token that differs from the one at the same
// place in any other text is marked; every token comes as " token " (RTF
// escaped), a marked one as " \b token \b0 ". Empty when `own` has no token.
std::u16string MarkDifferences(const std::u16string& own, const std::vector<std::u16string>& others,
                               const std::u16string& separators, int markValue = kDifferenceMark);

// "{\rtf1 " + body + " }".
std::u16string CaptionRtf(const std::u16string& body);

// The labels of the properties pane's file section (texts 12079-12083).
struct PanelLabels
{
    std::u16string name, size, dimensions, type, date;
};
// For each shown part among name, size, dimensions, type and date (in this
// order): its label, a tab, the value and a tab; cut to kMostTextChars.
std::u16string PanelFileSection(const ComparePictureFacts& facts, const CComparePropDisplay& display,
                                const PanelLabels& labels);
} // namespace compare
