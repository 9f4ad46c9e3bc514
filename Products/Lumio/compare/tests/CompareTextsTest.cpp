// The comparison's texts as tables: the plain text's parts and tabs, the
// file type cleaned, the tokens, the differences marked in bold (sizes,
// names with spaces, a lone picture, out-of-step parts), braces and
// backslashes in a name and a value escaped once in the caption and kept
// as they are in the plain and the properties texts, the caption of nothing.
#include "Products/Lumio/compare/CompareTexts.h"

#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

namespace compare_texts_test
{
using namespace compare;

// The defaults of the flags show each part, so an empty initialiser is enough here, while kNone
// has to turn every flag off by name.
const CComparePropDisplay kAll{};
const CComparePropDisplay kNone{.showFileName = 0, .showFileSize = 0, .showDims = 0, .showType = 0, .showDate = 0,
                                .showMetaData = 0};

// Dimensions, type and date are fixed, so two pictures made here can differ only in name and size
// unless a test changes a field afterwards.
ComparePictureFacts Facts(std::u16string name, std::u16string size)
{
    return {.name = std::move(name),
            .dimensions = u"640 x 480",
            .type = u"JPEG",
            .size = std::move(size),
            .date = u"31/12/2026 07:12",
            .metadata = u""};
}

TEST(ThePlainText, followsEveryPartWithATabAndCutsAt1024)
{
    EXPECT_EQ(PlainText(Facts(u"a.jpg", u"2,048 bytes"), kAll),
              u"a.jpg\t640 x 480\tJPEG\t2,048 bytes\t31/12/2026 07:12\t");
    // A hidden part still leaves its tab, so five hidden parts give five tabs.
    EXPECT_EQ(PlainText(Facts(u"a.jpg", u"1 bytes"), kNone), u"\t\t\t\t\t");
    CComparePropDisplay onlyName = kNone;
    onlyName.showFileName = 1;
    EXPECT_EQ(PlainText(Facts(u"a.jpg", u"1 bytes"), onlyName), u"a.jpg\t\t\t\t\t");
    // The metadata comes last, only while shown.
    ComparePictureFacts withMetadata = Facts(u"a.jpg", u"1 bytes");
    withMetadata.metadata = u"Canon\tEOS\t";
    onlyName.showMetaData = 1;
    // The metadata starts at 10: five characters of a.jpg and the five tabs of the parts before
    // it.
    EXPECT_EQ(PlainText(withMetadata, onlyName).substr(10), u"Canon\tEOS\t");
    onlyName.showMetaData = 0;
    // Unlike the five parts, hidden metadata leaves no tab behind.
    EXPECT_EQ(PlainText(withMetadata, onlyName), u"a.jpg\t\t\t\t\t");
    ComparePictureFacts longName = Facts(std::u16string(2000, u'x'), u"1 bytes");
    EXPECT_EQ(PlainText(longName, kAll).size(), kMostTextChars);
}

TEST(TheFileType, losesTheProductNameInFrontAndTheWordAtItsEnd)
{
    struct Case
    {
        std::u16string type, cleaned;
    } cases[] = {
        {u"Lumio JPEG Image", u"JPEG"},
        {u"JPEG Image", u"JPEG"},
        {u"Image JPEG", u"JPEG"},
        {u"Portable Network Graphics", u"Portable Network Graphics"},
        {u"Lumio Lumio Image Image", u"Lumio Image"},
        {u"", u""},
    };
    // At most one product name and one "Image" go, so the doubled case keeps one of each; "Image
    // JPEG" shows that the word is also taken from the front.
    for (const Case& c : cases)
        EXPECT_EQ(CleanFileType(c.type, u"Image"), c.cleaned) << win32::Utf16ToUtf8(c.type);
}

TEST(TheTokens, areTheRunsBetweenSeparators)
{
    // Neighbouring separators count as one and give no empty tokens, while the space inside "a b"
    // stays because only the tab separates.
    EXPECT_EQ(Tokens(u"\t\ta b\t\tc\t", u"\t"), (std::vector<std::u16string>{u"a b", u"c"}));
    EXPECT_EQ(Tokens(u"\t\t\t", u"\t"), std::vector<std::u16string>{});
    // With no separators the whole text is one token.
    EXPECT_EQ(Tokens(u"a\tb", u""), std::vector<std::u16string>{u"a\tb"});
}

TEST(TheCaption, marksInBoldWhatDiffersFromTheOtherShownPictures)
{
    const std::u16string a = PlainText(Facts(u"my photo.jpg", u"2,048 bytes"), kAll);
    const std::u16string b = PlainText(Facts(u"my photo.jpg", u"4,096 bytes"), kAll);
    const std::u16string c = PlainText(Facts(u"other photo.jpg", u"2,048 bytes"), kAll);
    struct Case
    {
        const char* what;
        std::u16string own;
        std::vector<std::u16string> others;
        // Each token stands between two spaces, hence the double space between neighbours; the
        // bold marks go inside that pair.
        std::u16string body;
    } cases[] = {
        {"only the size differs (number, space and unit one token)", a, {b},
         u" my photo.jpg  640 x 480  JPEG  \\b 2,048 bytes \\b0  31/12/2026 07:12 "},
        {"alone: nothing bold", a, {}, u" my photo.jpg  640 x 480  JPEG  2,048 bytes  31/12/2026 07:12 "},
        {"against two: each difference marked once", a, {b, c},
         u" \\b my photo.jpg \\b0  640 x 480  JPEG  \\b 2,048 bytes \\b0  31/12/2026 07:12 "},
        {"the same picture twice: nothing bold", a, {a},
         u" my photo.jpg  640 x 480  JPEG  2,048 bytes  31/12/2026 07:12 "},
        {"a part missing in the other moves the tokens out of step", a,
         {u"my photo.jpg\t\tJPEG\t2,048 bytes\t31/12/2026 07:12\t"},
         u" my photo.jpg  \\b 640 x 480 \\b0  \\b JPEG \\b0  \\b 2,048 bytes \\b0  31/12/2026 07:12 "},
    };
    // Tokens are compared by position. In the last case the missing dimensions give no token, so
    // 640 x 480 meets JPEG, JPEG meets the size and the size meets the date: all three turn bold.
    // The date is fifth against only four tokens, has nothing to meet and stays plain.
    for (const Case& k : cases)
        EXPECT_EQ(MarkDifferences(k.own, k.others, kPartSeparator), k.body) << k.what;
}

TEST(TheCaption, ofNothingIsAnEmptyDocument)
{
    const std::u16string plain = PlainText(Facts(u"a.jpg", u"1 bytes"), kNone);
    EXPECT_EQ(plain, u"\t\t\t\t\t");
    // Five tabs hold no token, so there is nothing to write, yet CaptionRtf still returns a
    // complete RTF group.
    const std::u16string body = MarkDifferences(plain, {}, kPartSeparator);
    EXPECT_EQ(body, u"");
    EXPECT_EQ(CaptionRtf(body), u"{\\rtf1  }");
}

TEST(TheCaption, escapesBracesAndBackslashesOfEachTokenOnce)
{
    ComparePictureFacts odd = Facts(u"{draft}\\v2.jpg", u"1 bytes");
    odd.metadata = u"C:\\Photos\t";
    const std::u16string plain = PlainText(odd, kAll);
    // The plain text keeps them as they are (the properties pane shows it).
    EXPECT_NE(plain.find(u"{draft}\\v2.jpg\t"), std::u16string::npos);
    EXPECT_NE(plain.find(u"C:\\Photos\t"), std::u16string::npos);
    // Escaping happens here, token by token, so the body is already RTF when CaptionRtf gets it; a
    // second pass would double the backslashes of the bold marks too.
    const std::u16string body = MarkDifferences(plain, {}, kPartSeparator);
    EXPECT_NE(body.find(u" \\{draft\\}\\\\v2.jpg "), std::u16string::npos) << win32::Utf16ToUtf8(body);
    EXPECT_NE(body.find(u" C:\\\\Photos "), std::u16string::npos);
    // The backslashes put before the braces are not doubled in turn.
    EXPECT_EQ(EscapeRtf(u"a\\b{c}"), u"a\\\\b\\{c\\}");
}

TEST(ThePropertiesText, labelsEachShownPartInItsOrder)
{
    const PanelLabels labels{u"Name:", u"Size:", u"Dimensions:", u"Type:", u"Date:"};
    // The size comes second here but fourth in the plain text, so the two orders must not be mixed
    // up.
    EXPECT_EQ(PanelFileSection(Facts(u"{a}\\b.jpg", u"9 bytes"), kAll, labels),
              u"Name:\t{a}\\b.jpg\tSize:\t9 bytes\tDimensions:\t640 x 480\tType:\tJPEG\tDate:\t31/12/2026 07:12\t");
    CComparePropDisplay some = kNone;
    some.showDims = 1;
    some.showDate = 1;
    // A hidden part drops its label and its tabs together; a label left alone would become a pane
    // row with an empty value.
    EXPECT_EQ(PanelFileSection(Facts(u"a", u"9 bytes"), some, labels),
              u"Dimensions:\t640 x 480\tDate:\t31/12/2026 07:12\t");
}
} // namespace compare_texts_test
