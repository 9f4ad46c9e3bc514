// Acquire naming on real files: the template's counter runs, text 692 for
// no file, the default template, and numbered names of taken paths in short
// and long folders.

#include "Products/Lumio/acquire/AcquireNaming.h"

#include "Products/Lumio/acquire/tests/AcquireFixture.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
class AcquireNaming : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        folder = dir + "/files";
        fs::create_directories(folder);
    }
    std::string folder;
};

TEST_F(AcquireNaming, templatesExpandTheirCounterAndFieldsForAFile)
{
    const std::string file = folder + "/scan.jpg";
    MakeJpeg(file);
    DirEntryRefCountPtr entry = catalog->GetDirEntry(W(file).c_str());
    ASSERT_FALSE(entry.IsNull());
    struct Case
    {
        const char16_t* templ;
        int counter;
        const char16_t* expected;
    } cases[] = {
        {u"#", 1234, u"1234"},
        {u"_####", 7, u"_0007"},
        {u"#", 12, u"12"},
        {u"Scan ###", 5, u"Scan 005"},
        {u"a*b/c:d", 1, u"a-b-c-d"}, // no own name for "*": it is a character a name cannot hold
        {u"##-#", 3, u"03-3"},
    };
    for (const Case& c : cases)
    {
        std::u16string out;
        EXPECT_TRUE(ExpandAcquireName(c.templ, out, entry, c.counter, options.get())) << N(c.templ);
        EXPECT_EQ(out, c.expected) << N(c.templ);
    }
    std::u16string longName;
    EXPECT_TRUE(ExpandAcquireName(std::u16string(300, u'x') + u"#", longName, entry, 1, options.get()));
    EXPECT_EQ(longName, std::u16string(259, u'x'));

    std::u16string none;
    EXPECT_FALSE(ExpandAcquireName(u"#", none, DirEntryRefCountPtr(), 1, options.get()));
    EXPECT_EQ(none, LoadAppString(IDS_ACQUIRE_NO_SAMPLE).GetString());
    EXPECT_FALSE(none.empty());

    // The default template: field 76 of group 8 as a placeholder, then the counter.
    const std::u16string defaults =
        DefaultAcquireTemplate(catalog->GetMetadataHandler(), kAcquireTemplateGroup, kAcquireTemplateField);
    ASSERT_GT(defaults.size(), 7u);
    EXPECT_EQ(defaults.front(), u'<');
    EXPECT_EQ(defaults.substr(defaults.size() - 6), u">_####");
    EXPECT_NE(defaults.find(u':'), std::u16string::npos);
}

TEST_F(AcquireNaming, takenPathsGetTheNextFreeNumberAndLongFoldersFailInTheirFolder)
{
    const std::string x = folder + "/x.jpg";
    WriteFile(x, "1");
    std::u16string path = W(x);
    ASSERT_TRUE(MakeUniquePath(path));
    EXPECT_EQ(path, W(folder + "/x (2).jpg"));
    WriteFile(folder + "/x (2).jpg", "2");
    path = W(x);
    ASSERT_TRUE(MakeUniquePath(path));
    EXPECT_EQ(path, W(folder + "/x (3).jpg"));
    std::u16string free = W(folder + "/free.jpg");
    ASSERT_TRUE(MakeUniquePath(free));
    EXPECT_EQ(free, W(folder + "/free.jpg"));
    std::u16string noExtension = W(folder + "/x (2).jpg.d/readme");
    WriteFile(N(noExtension), "3");
    ASSERT_TRUE(MakeUniquePath(noExtension));
    EXPECT_EQ(noExtension, W(folder + "/x (2).jpg.d/readme (2)"));

    // A folder so long that "x (2).jpg" reaches 260: the short name cannot
    // give up enough, so the path stays and the answer is no (the old code
    // cut into the folder and landed in a parent).
    constexpr size_t kDeep = 252; // "x.jpg" fits below 260, "x (2).jpg" does not
    std::string deep = folder;
    while (deep.size() < kDeep)
        deep += "/" + std::string(std::min<size_t>(40, kDeep - deep.size() - 1), 'd');
    ASSERT_EQ(deep.size(), kDeep);
    const std::string shortName = deep + "/x.jpg";
    WriteFile(shortName, "1");
    std::u16string inLong = W(shortName);
    EXPECT_FALSE(MakeUniquePath(inLong));
    EXPECT_EQ(inLong, W(shortName));

    // A long name is cut from its end to make room, its folder kept.
    deep = folder;
    const std::string longStem(258 - 5 - deep.size(), 'n');
    const std::string longName = deep + "/" + longStem + ".jpg";
    ASSERT_EQ(longName.size(), 258u);
    WriteFile(longName, "1");
    std::u16string cut = W(longName);
    ASSERT_TRUE(MakeUniquePath(cut));
    EXPECT_EQ(cut.size(), 259u);
    EXPECT_EQ(cut.substr(0, deep.size() + 1), W(deep + "/"));
    EXPECT_EQ(cut.substr(cut.size() - 8), u" (2).jpg");
    EXPECT_FALSE(fs::exists(N(cut)));
}
} // namespace
} // namespace acquiretest
