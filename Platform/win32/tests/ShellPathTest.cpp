// The path character classes: Windows' forbidden characters, wildcards and
// separators, the characters only long names take, and everything else.
#include "Platform/win32/ShellPath.h"

#include <gtest/gtest.h>

namespace shell_path_test
{
TEST(APathCharType, classifiesWindowsForbiddenCharactersWildcardsAndSeparators)
{
    struct Case
    {
        WCHAR ch;
        UINT type;
    };
    const Case cases[] = {
        {u'\\', GCT_SEPARATOR}, {u'/', GCT_SEPARATOR}, {u':', GCT_SEPARATOR},
        {u'*', GCT_WILD},       {u'?', GCT_WILD},      {u'"', GCT_INVALID},
        {u'<', GCT_INVALID},    {u'>', GCT_INVALID},   {u'|', GCT_INVALID},
        {0x00, GCT_INVALID},    {u'\t', GCT_INVALID},  {u'\n', GCT_INVALID},
        {0x1F, GCT_INVALID},    {u' ', GCT_LFNCHAR},   {u'+', GCT_LFNCHAR},
        {u',', GCT_LFNCHAR},    {u';', GCT_LFNCHAR},   {u'=', GCT_LFNCHAR},
        {u'[', GCT_LFNCHAR},    {u']', GCT_LFNCHAR},   {u'a', GCT_LFNCHAR | GCT_SHORTCHAR},
        {u'Z', GCT_LFNCHAR | GCT_SHORTCHAR}, {u'0', GCT_LFNCHAR | GCT_SHORTCHAR},
        {u'.', GCT_LFNCHAR | GCT_SHORTCHAR}, {u'#', GCT_LFNCHAR | GCT_SHORTCHAR},
        {u'%', GCT_LFNCHAR | GCT_SHORTCHAR}, {u'-', GCT_LFNCHAR | GCT_SHORTCHAR},
        {0x00E9, GCT_LFNCHAR | GCT_SHORTCHAR}, {0x4E2D, GCT_LFNCHAR | GCT_SHORTCHAR},
        {0xD83D, GCT_LFNCHAR | GCT_SHORTCHAR}, // each half of a pair on its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathGetCharTypeW(c.ch), c.type) << "U+" << std::hex << static_cast<unsigned>(c.ch);
}
} // namespace shell_path_test
