// Rename templates: "#" runs as numbers and letters, "*" with the source's
// extension held back, backslash escapes, the characters that cannot stand
// in a file name, and the extension rules at the end.
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"

#include <gtest/gtest.h>

#include <string>

namespace batch_rename_test
{
std::string Expand(const char* source, const char* templateText, int counter, int numbering)
{
    BatchPlusFileRename rename;
    CString out(u"left over");
    rename.ExpandTemplate(CString(source), CString(templateText), counter, numbering, out, DirEntryRefCountPtr(),
                          /*metadata=*/1);
    return out.ToUtf8();
}

TEST(ARenameTemplate, expandsNumbersLettersNamesEscapesAndExtensions)
{
    struct Case
    {
        const char* source;
        const char* templateText;
        int counter;
        int numbering;
        const char* name;
    };
    const Case cases[] = {
        {"pic", "##", 7, 1, "07"},
        {"pic", "##", 123, 1, "123"},
        {"pic", "img_###", 27, 0, "img_ABB"},
        {"holiday.2009", "*", 0, 1, "holiday.2009"},
        {"pic", "a_*.x", 0, 1, "a_pic.x"},
        {"holiday.2009", "a_*.x", 0, 1, "a_holiday.x"},
        {"holiday.2009", "new_*.", 0, 1, "new_holiday"}, // a final ".": no extension
        {"pic", "\\#_#", 4, 1, "#_4"},
        {"pic", "a\\\\b", 0, 1, "a-b"}, // the escaped backslash is no name character
        {"pic", "x:y/z", 0, 1, "x-y-z"},
        {"pic", "a*b?c\"d<e>f|g", 0, 1, "apicb-c-d-e-f-g"},
        {"pic", "tab\there", 0, 1, "tab-here"},
        // The name goes in as it is: nothing formats it afterwards.
        {"50%", "*", 0, 1, "50%"},
        {"50%.off", "*_##", 3, 1, "50%_03.off"},
        {"pic", "100%_#", 1, 1, "100%_1"},
        // A single backslash at the end has nothing to take.
        {"pic", "name\\", 0, 1, "name"},
        {"pic.jpeg", "name\\", 0, 1, "name.jpeg"},
        // A "." of the template before "*" stays with a source without one.
        {"pic", "v1.0_*", 0, 1, "v1.0_pic"},
        {"pic", "##", -5, 1, "-5"},
        {"pic", "####", -5, 1, "-005"},
        {"pic", "###", -5, 0, "AAA"}, // a negative counter in letters counts as 0
        {"", "", 0, 1, ""},
        {"pic.", "*", 0, 1, "pic"}, // a final "." of the name goes
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.source, c.templateText, c.counter, c.numbering), c.name)
            << c.source << " by " << c.templateText << " with " << c.counter;

    // A "#" run longer than the letter buffer is cut to it.
    const std::string many(400, '#');
    EXPECT_EQ(Expand("pic", many.c_str(), 1, 0).size(), size_t(BatchPlusFileRename::kLetterBufferSize - 1));
    EXPECT_EQ(Expand("pic", many.c_str(), 1, 1), std::string(260, '0') + "1");
}

TEST(ARenameTemplate, writesLettersInBaseTwentySixPaddedWithA)
{
    struct Case
    {
        int width, counter;
        const char* letters;
    };
    const Case cases[] = {
        {1, 0, "A"},   {1, 25, "Z"},    {1, 26, "BA"},  {4, 27, "AABB"},
        {1, 675, "ZZ"}, {1, 676, "BAA"}, {3, -1, "AAA"}, {0, 0, "A"},
        {1, 2147483647, "GYTISYX"},
    };
    for (const Case& c : cases)
    {
        WCHAR buffer[BatchPlusFileRename::kLetterBufferSize];
        BatchPlusFileRename::FormatLetters(buffer, c.width, c.counter);
        EXPECT_EQ(CString(buffer).ToUtf8(), c.letters) << c.counter << " at width " << c.width;
    }
    WCHAR buffer[BatchPlusFileRename::kLetterBufferSize];
    BatchPlusFileRename::FormatLetters(buffer, 100000, 3);
    EXPECT_EQ(CString(buffer).GetLength(), BatchPlusFileRename::kLetterBufferSize - 1) << "held to the buffer";
    EXPECT_EQ(buffer[BatchPlusFileRename::kLetterBufferSize - 2], u'D');

    for (const auto& [value, digits] : {std::pair{0, 0}, {-3, 0}, {1, 1}, {25, 1}, {26, 2}, {675, 2}, {676, 3}})
        EXPECT_EQ(GetLetterDigitCount(value), digits) << value;
}
} // namespace batch_rename_test
