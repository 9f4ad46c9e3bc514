// A password kept in memory only: copies are its own, the UTF-8 copy handed
// to a plug-in's record fits or leaves the record all zero.
#include "Common/foundation/SecretText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace secret_text_test {

namespace
{
TEST(ASecretText, isCopiedComparedAndClearedAsItsOwnText)
{
    CSecretText secret(u"s3cret");
    CSecretText copy = secret;
    EXPECT_TRUE(copy.Equals(secret));
    EXPECT_NE(copy.GetText(), secret.GetText()); // a copy of its own
    secret.Assign(u"other");
    EXPECT_FALSE(copy.Equals(secret));
    EXPECT_EQ(std::u16string(copy.GetText()), u"s3cret");
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(std::u16string(copy.GetText()), u"");
    CSecretText none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.Equals(copy));
}

TEST(ASecretText, givesItsUtf8IntoARecordOnlyWhenItFitsWhole)
{
    struct Case
    {
        const char16_t* text;
        std::size_t size;
        bool fits;
        const char* utf8;
    };
    const Case cases[] = {
        {u"abc", 4, true, "abc"},
        {u"abcd", 4, false, ""},               // no room for the terminator
        {u"\u00e9t\u00e9", 6, true, "\xc3\xa9t\xc3\xa9"},
        {u"\u00e9t\u00e9", 5, false, ""},      // cut inside a character: nothing
        {u"\U0001F600", 5, true, "\xf0\x9f\x98\x80"},
        {u"a\xd800" u"b", 8, true, "a\xef\xbf\xbd" "b"}, // a lone surrogate
        {u"", 4, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size));
        char record[16];
        std::memset(record, 'x', sizeof record);
        CSecretText secret(c.text);
        EXPECT_EQ(secret.CopyUtf8(record, c.size), c.fits);
        EXPECT_STREQ(record, c.utf8);
        for (std::size_t i = std::strlen(c.utf8); i < c.size; ++i)
            EXPECT_EQ(record[i], '\0') << i;
        EXPECT_EQ(record[c.size], 'x'); // nothing beyond the record
    }
}
} // namespace

} // namespace secret_text_test
