// The change number another connection's row changes move, so that a cache
// of the rows can tell whether it is still current.
#include "TestSupport.h"

#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <functional>

using namespace xbtest;

namespace
{
const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0}, {"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
} // namespace

TEST(AChangeNumber, movesWithEveryRowChangeOfAnotherConnectionAndOnlyThen)
{
    const std::string path = ScratchDir() + "/t";
    Engine reader, writer;
    DATA4* mine = d4create(&reader.code, path.c_str(), kFields, kTags);
    ASSERT_NE(mine, nullptr) << error4text(&reader.code);
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_EQ(d4appendStart(mine), r4success);
        d4blank(mine);
        f4assign(d4field(mine, "NAME"), ("row " + std::to_string(i)).c_str());
        ASSERT_EQ(d4append(mine), r4success);
    }
    DATA4* theirs = d4open(&writer.code, path.c_str());
    ASSERT_NE(theirs, nullptr) << error4text(&writer.code);

    // Each change of the other connection, and whether it moves the number.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a read", [&] { ASSERT_EQ(d4go(theirs, 2), r4success); }, false},
        {"a column no tag holds",
         [&] {
             ASSERT_EQ(d4go(theirs, 2), r4success);
             f4assignInt(d4field(theirs, "N"), 7);
             ASSERT_EQ(d4write(theirs, 2), r4success);
         },
         true},
        {"a delete mark",
         [&] {
             ASSERT_EQ(d4go(theirs, 3), r4success);
             d4delete(theirs);
             ASSERT_EQ(d4write(theirs, 3), r4success);
         },
         true},
        {"a recall",
         [&] {
             ASSERT_EQ(d4go(theirs, 3), r4success);
             d4recall(theirs);
             ASSERT_EQ(d4write(theirs, 3), r4success);
         },
         true},
    };
    for (const Case& c : cases)
    {
        const unsigned long before = i4changeNumber(mine);
        c.change();
        if (c.moves)
            EXPECT_NE(i4changeNumber(mine), before) << c.what;
        else
            EXPECT_EQ(i4changeNumber(mine), before) << c.what;
    }
    EXPECT_EQ(i4changeNumber(nullptr), 0ul);
}
