#include "Common/foundation/PathUtil.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WideString.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace path_util_test {

namespace
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
std::string N(const WCHAR* s) { return win32::Utf16ToUtf8(s); }

// A mount table with the root, a card and a network share, so that roots
// are known whatever this machine has mounted.
class PathRoots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("paths");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir + "/mountinfo") << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "30 21 8:17 / /media/card rw - vfat /dev/sdb1 rw\n"
                                             "31 21 0:40 / /mnt/share rw - cifs //fileserver/Pictures rw\n";
        win32::SetMountTableFileForTests(dir + "/mountinfo");
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
};
} // namespace

TEST(HasExtensionOfAPath, comparesTheLastComponentsExtensionWithoutCase)
{
    struct Case
    {
        const WCHAR* path;
        const WCHAR* ext;
        bool expected;
    } cases[] = {
        {u"photo.JPG", u".jpg", true},   {u"photo.JPG", u"jpg", true}, {u"README", u"", true},
        {u"README", nullptr, true},      {u"README", u"txt", false},   {u"a.b/c", u"b", false},
        {u"/x/a.tar.gz", u"gz", true},   {u"/x/a.tar.gz", u"tar", false}, {u"photo.jpg", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasExtension(c.path, c.ext), c.expected) << N(c.path) << " / " << (c.ext ? N(c.ext) : "null");
}

TEST(ReplaceExtensionOfAPath, replacesOnlyAnExtensionOfTheLastComponent)
{
    struct Case
    {
        const WCHAR* path;
        const WCHAR* ext;
        const char* expected;
    } cases[] = {
        {u"/dir.x/file", u"jpg", "/dir.x/file.jpg"},
        {u"a.tif", u"", "a"},
        {u"a.tif", nullptr, "a"},
        {u"/p/a.tif", u"jpg", "/p/a.jpg"},
        {u"/p/a.tif", u".png", "/p/a.png"},
    };
    for (const auto& c : cases)
    {
        WCHAR out[64];
        ASSERT_TRUE(ReplaceExtension(c.path, c.ext, out, 64));
        EXPECT_EQ(N(out), c.expected);
    }
    WCHAR inPlace[32] = u"/p/photo.tif";
    ASSERT_TRUE(ReplaceExtension(inPlace, u"jpeg", inPlace, 32));
    EXPECT_EQ(N(inPlace), "/p/photo.jpeg");
    char narrow[32];
    ASSERT_TRUE(ReplaceExtension("/é.x/ü.tif", "jpg", narrow, 32));
    EXPECT_STREQ(narrow, "/é.x/ü.jpg");
}

TEST(ReplaceExtensionOfAPath, refusesAResultThatDoesNotFitAndLeavesTheBuffer)
{
    WCHAR out[8] = u"keep";
    EXPECT_FALSE(ReplaceExtension(u"abc.t", u"jpeg", out, 8)); // "abc.jpeg" needs 9
    EXPECT_EQ(N(out), "keep");
}

TEST(AppendExtensionToAPath, addsOneDotAndRefusesWhatDoesNotFit)
{
    WCHAR out[16] = u"";
    AppendExtension(u"name.", u".raw", out, 16);
    EXPECT_EQ(N(out), "name.raw");
    AppendExtension(u"name", u"raw", out, 16);
    EXPECT_EQ(N(out), "name.raw");
    WCHAR small[8] = u"keep";
    AppendExtension(u"name", u"raw", small, 8); // needs 9
    EXPECT_EQ(N(small), "keep");
    AppendExtension(u"", u"raw", small, 8);
    EXPECT_EQ(N(small), "keep");
    char narrow[16] = "";
    AppendExtension("name.", "raw", narrow, 16);
    EXPECT_STREQ(narrow, "name.raw");
}

TEST(TrailingSeparatorOfAPath, isAddedOnceAndRemovedOnce)
{
    WCHAR p[8] = u"/a";
    ASSERT_TRUE(SetTrailingBackslash(p, 8, TRUE));
    ASSERT_TRUE(SetTrailingBackslash(p, 8, TRUE));
    EXPECT_EQ(N(p), "/a/");
    ASSERT_TRUE(SetTrailingBackslash(p, 8, FALSE));
    EXPECT_EQ(N(p), "/a");
    WCHAR full[3] = u"ab";
    EXPECT_FALSE(SetTrailingBackslash(full, 3, TRUE));
    EXPECT_EQ(N(full), "ab");
    char narrow[8] = "/é";
    ASSERT_TRUE(SetTrailingBackslash(narrow, 8, TRUE));
    EXPECT_STREQ(narrow, "/é/");
}

TEST(SmallStringRoutines, stripQuotesRemoveSpacesAndCopyUpper)
{
    WCHAR out[16];
    EXPECT_TRUE(StripQuotes(16, out, u"\"\"/a b/c\" tail"));
    EXPECT_EQ(N(out), "/a b/c");
    EXPECT_FALSE(StripQuotes(4, out, u"\"abcdef\""));
    EXPECT_EQ(N(out), "abc");
    WCHAR text[] = u" a b  c ";
    RemoveSpaces(text);
    EXPECT_EQ(N(text), "abc");
    CopyUpper(5, out, u"abcdef"); // at most size - 2 characters
    EXPECT_EQ(N(out), "ABC");
    CopyUpper(16, out, u"straße é");
    EXPECT_EQ(N(out), "STRAßE É");
}

TEST_F(PathRoots, areTheFileSystemRootMountPointsAndShareRoots)
{
    struct Case
    {
        const WCHAR* path;
        bool expected;
    } cases[] = {
        {u"/", true},
        {u"/media/card/", true},
        {u"/media/card", false},
        {u"/media/card/a", false},
        {u"/media/", false},
        {u"//server/share/", true},
        {u"//server/share", false},
        {u"//server/share/x/", false},
        {u"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRootPath(c.path), c.expected) << (c.path ? N(c.path) : "null");
}

TEST_F(PathRoots, reduceAPathToItsVolumeOrShareRoot)
{
    struct Case
    {
        const WCHAR* path;
        const char* expected;
    } cases[] = {
        {u"/media/card/DCIM/100/img.jpg", "/media/card/"},
        {u"/home/me/a.jpg", "/"},
        {u"/media/card", "/media/card/"},
        {u"//server/share/a/b", "//server/share/"},
    };
    for (const auto& c : cases)
    {
        WCHAR p[64];
        wcscpy_s(p, c.path);
        ASSERT_TRUE(GetRootOfPath(p, 64));
        EXPECT_EQ(N(p), c.expected);
    }
    WCHAR empty[4] = u"";
    EXPECT_FALSE(GetRootOfPath(empty, 4));
    char narrow[64] = "/media/card/é";
    ASSERT_TRUE(GetRootOfPath(narrow, 64));
    EXPECT_STREQ(narrow, "/media/card/");
}

TEST_F(PathRoots, parentFolderKeepsItsSeparatorOnlyAtARoot)
{
    struct Case
    {
        const WCHAR* path;
        bool ok;
        const char* expected;
    } cases[] = {
        {u"/a/b.txt", true, "/a"},
        {u"/a", true, "/"},
        {u"/", false, "/"},
        {u"/media/card/x", true, "/media/card/"},
        {u"/media/card/", false, "/media/card/"},
        {u"//server/share/x", true, "//server/share/"},
        {u"/a/b/", true, "/a"},
    };
    for (const auto& c : cases)
    {
        WCHAR p[64];
        wcscpy_s(p, c.path);
        EXPECT_EQ(GetParentFolder(p, 64), c.ok) << N(c.path);
        EXPECT_EQ(N(p), c.expected);
    }
}

TEST_F(PathRoots, pathBelowRootStartsAtTheVolumesRoot)
{
    WCHAR out[64];
    ASSERT_TRUE(GetPathBelowRoot(u"/media/card/a/b", out, 64));
    EXPECT_EQ(N(out), "/a/b/");
    ASSERT_TRUE(GetPathBelowRoot(u"/home/me", out, 64));
    EXPECT_EQ(N(out), "/home/me/");
    ASSERT_TRUE(GetPathBelowRoot(u"//server/share/x", out, 64));
    EXPECT_EQ(N(out), "share/x/");
    EXPECT_FALSE(GetPathBelowRoot(u"//server", out, 64));
    EXPECT_FALSE(GetPathBelowRoot(u"", out, 64));
    EXPECT_FALSE(GetPathBelowRoot(u"/home/me", out, 4));
}

TEST(FolderOfAPath, dropsTheFileName)
{
    struct Case
    {
        const WCHAR* path;
        const char* expected;
    } cases[] = {{u"/a/b.jpg", "/a"}, {u"/a", "/"}, {u"/", "/"}, {u"b.jpg", ""}, {u"/a/b/", "/a/b"}};
    for (const auto& c : cases)
    {
        WCHAR out[32];
        ASSERT_TRUE(GetFolderOfPath(c.path, out, 32));
        EXPECT_EQ(N(out), c.expected) << N(c.path);
    }
    char narrow[32];
    ASSERT_TRUE(GetFolderOfPath("/ä/ö.jpg", narrow, 32));
    EXPECT_STREQ(narrow, "/ä");
}

TEST(BuildingAPath, putsExactlyOneSeparatorBetweenTheParts)
{
    struct Case
    {
        const WCHAR* base;
        const WCHAR* more;
        const char* expected;
    } cases[] = {
        {u"/a", u"b.jpg", "/a/b.jpg"}, {u"/a/", u"b.jpg", "/a/b.jpg"}, {u"/a", u"/b.jpg", "/a/b.jpg"},
        {u"/", u"b", "/b"},            {u"", u"b", "b"},               {u"/a", u"", "/a"},
    };
    for (const auto& c : cases)
    {
        WCHAR out[32];
        ASSERT_TRUE(BuildPath(out, 32, c.base, c.more));
        EXPECT_EQ(N(out), c.expected);
    }
    WCHAR out[4];
    EXPECT_FALSE(BuildPath(out, 4, u"/abc", u"d"));
    EXPECT_FALSE(BuildPath(out, 4, nullptr, u"d"));
    char narrow[32];
    ASSERT_TRUE(BuildPath(narrow, 32, "/a", "é"));
    EXPECT_STREQ(narrow, "/a/é");
}

TEST(SplittingAPath, atTheLastOrTheFirstSeparator)
{
    struct Case
    {
        const WCHAR* path;
        int mode;
        const char* folder;
        const char* name;
    } cases[] = {
        {u"/a/b.jpg", 0, "/a", "b.jpg"},
        {u"/a/b.jpg", -1, "", "a/b.jpg"},
        {u"//server/share/x", -1, "//server", "share/x"},
        {u"b.jpg", 0, "", "b.jpg"},
        {u"b.jpg", -1, "b.jpg", ""},
    };
    for (const auto& c : cases)
    {
        WCHAR folder[32], name[32];
        WCHAR* end = SplitFolderAndName(c.path, folder, name, c.mode);
        EXPECT_EQ(N(folder), c.folder) << N(c.path) << " " << c.mode;
        EXPECT_EQ(N(name), c.name);
        EXPECT_EQ(end, name + wcslen(name));
    }
    char folder[32], name[32];
    SplitFolderAndName("/ü/ä.jpg", folder, name, 0);
    EXPECT_STREQ(folder, "/ü");
    EXPECT_STREQ(name, "ä.jpg");
}

TEST(ANameFromAFile, isPlainOnlyWhenItStaysInItsFolder)
{
    EXPECT_TRUE(IsPlainFileName(u"pic.jpg"));
    EXPECT_TRUE(IsPlainFileName(u"..pic"));
    for (const WCHAR* bad : {u"", u".", u"..", u"../pic.jpg", u"a/b", u"/etc/passwd"})
        EXPECT_FALSE(IsPlainFileName(bad)) << N(bad);
    EXPECT_FALSE(IsPlainFileName("a\0b", 3));
    EXPECT_TRUE(IsPlainFileName("ab", 2));
}

TEST(ARelativePathFromAFile, isResolvedOnlyInsideItsFolder)
{
    WCHAR out[64];
    ASSERT_TRUE(ResolveInsideFolder(u"/data/album", u"pics/./a.jpg", out, 64));
    EXPECT_EQ(N(out), "/data/album/pics/a.jpg");
    ASSERT_TRUE(ResolveInsideFolder(u"/data/album/", u"pics/../b.jpg", out, 64));
    EXPECT_EQ(N(out), "/data/album/b.jpg");
    for (const WCHAR* bad : {u"../secret", u"pics/../../secret", u"/etc/passwd", u"a/../../.."})
        EXPECT_FALSE(ResolveInsideFolder(u"/data/album", bad, out, 64)) << N(bad);
    EXPECT_FALSE(ResolveInsideFolder(u"/data/album", u"a.jpg", out, 8));
}

TEST(LogicalOrder, comparesDigitRunsByValueAndTextWithoutCase)
{
    EXPECT_LT(CompareLogical(u"img2", u"img10"), 0);
    EXPECT_GT(CompareLogical(u"img10", u"img2"), 0);
    EXPECT_EQ(CompareLogical(u"IMG5.jpg", u"img5.JPG"), 0);
    EXPECT_LT(CompareLogical(u"a", u"B"), 0);
    EXPECT_LT(CompareLogical(u"img", u"img1"), 0);
    EXPECT_EQ(CompareLogical(u"img007", u"img7"), 0);
    EXPECT_LT(CompareLogical(u"x99999999999999999999", u"x100000000000000000000"), 0);

    std::vector<std::u16string> names = {u"img10.jpg", u"IMG2.jpg", u"img1.jpg", u"img100.jpg", u"img9.jpg"};
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return CompareLogical(a.c_str(), b.c_str()) < 0; });
    std::vector<std::string> got;
    for (auto& n : names)
        got.push_back(N(n));
    EXPECT_EQ(got, (std::vector<std::string>{"img1.jpg", "IMG2.jpg", "img9.jpg", "img10.jpg", "img100.jpg"}));
}

TEST(WildcardMatching, withStarsQuestionMarksSetsAndEscapes)
{
    struct Case
    {
        const WCHAR* name;
        const WCHAR* pattern;
        bool plain;
        bool withSets;
    } cases[] = {
        {u"img7.jpg", u"img?.jpg", true, true},
        {u"img7.jpg", u"*.jpg", true, true},
        {u"img7.jpg", u"img*", true, true},
        {u"img7.jpg", u"*", true, true},
        {u"", u"*", true, true},
        {u"", u"", true, true},
        {u"a", u"", false, false},
        {u"img7.jpg", u"IMG*", false, false},
        {u"img7.jpg", u"img[0-9].jpg", false, true},
        {u"img7.jpg", u"img[!0-9].jpg", false, false},
        {u"imgx.jpg", u"img[!0-9].jpg", false, true},
        {u"imgb.jpg", u"img[abc].jpg", false, true},
        {u"img7.jpg", u"img[0-9.jpg", false, false},
        {u"a*b", u"a\\*b", false, true},
        {u"axb", u"a\\*b", false, false},
        {u"abc", u"abc*x", false, false},
        {u"abc", u"abc**", true, true},
        {u"abcabcx", u"*abc*x", true, true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*c", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.plain) << N(c.name) << " ~ " << N(c.pattern);
        EXPECT_EQ(MatchWildcardSet(c.name, c.pattern), c.withSets) << N(c.name) << " ~ " << N(c.pattern);
    }
}

TEST(WildcardMatching, negatedSetsDoNotLeakIntoTheNextMatch)
{
    // A negated set followed by a plain one: each set has its own flag.
    EXPECT_TRUE(MatchWildcardSet(u"x7", u"[!0-9][0-9]"));
    EXPECT_FALSE(MatchWildcardSet(u"77", u"[!0-9][0-9]"));
    EXPECT_TRUE(MatchWildcardSet(u"5", u"[0-9]"));
}

TEST(NarrowComparisons, ignoreCaseForTableCallbacks)
{
    EXPECT_TRUE(CompareNarrowGreater("apple", "Banana"));
    EXPECT_FALSE(CompareNarrowGreater("Banana", "apple"));
    EXPECT_TRUE(CompareNarrowEqual("Holiday.JPG", "holiday.jpg"));
    EXPECT_TRUE(CompareNarrowEqual("ÉTÉ", "été"));
    EXPECT_FALSE(CompareNarrowEqual("a", "b"));
}

TEST(StringHash, followsItsMultiplicativeRule)
{
    // Recomputed independently: h = c * (h + 1) over signed bytes.
    auto reference = [](const std::string& s, unsigned mod, bool upper) {
        std::uint32_t h = 0;
        for (char ch : s)
        {
            int c = static_cast<signed char>(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch);
            h = static_cast<std::uint32_t>(c) * (h + 1);
        }
        return h % mod;
    };
    for (const char* s : {"a", "Photo.jpg", "\xC3\xA9t\xC3\xA9", "zzzzzzzzzzzzzzzzzzzzzz"})
    {
        EXPECT_EQ(HashString(s, 97, FALSE), reference(s, 97, false)) << s;
        EXPECT_EQ(HashString(s, 97, TRUE), reference(s, 97, true)) << s;
    }
    EXPECT_EQ(HashString("AbC", 1000003, TRUE), HashString("aBc", 1000003, TRUE));
    EXPECT_EQ(HashString("A", 1000, FALSE), 65u);
    EXPECT_EQ(HashString("AB", 1000, FALSE), (66u * 66u) % 1000u);
    EXPECT_EQ(HashString(nullptr, 97, FALSE), 0u);
    EXPECT_EQ(HashString("x", 0, FALSE), 0u);
}

TEST(StringCopies, allocateAndMoveOverlappingText)
{
    WCHAR* w = DupStringW(nullptr);
    EXPECT_EQ(N(w), "");
    delete[] w;
    w = DupStringW(u"abc");
    EXPECT_EQ(N(w), "abc");
    delete[] w;
    char* a = DupStringA("xyz");
    EXPECT_STREQ(a, "xyz");
    delete[] a;
    WCHAR buf[16] = u"0123456789";
    MoveString(buf + 2, buf);
    EXPECT_EQ(N(buf), "010123456789");
    MoveString(buf, buf + 4);
    EXPECT_EQ(N(buf), "23456789");
}

TEST(StandardStringPaths, loseAndGainTheirTrailingSeparatorAsTheBufferRoutinesDo)
{
    struct Case
    {
        std::u16string path, without, with;
    };
    const Case cases[] = {
        {u"/photos/", u"/photos", u"/photos/"},  {u"/photos", u"/photos", u"/photos/"},
        {u"/photos//", u"/photos", u"/photos//"}, {u"/", u"/", u"/"},
        {u"", u"", u"/"},                         {u"//server/share/", u"//server/share", u"//server/share/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(pathutil::WithoutTrailingSlash(c.path), c.without) << N(c.path.c_str());
        EXPECT_EQ(pathutil::WithTrailingSlash(c.path), c.with) << N(c.path.c_str());
    }
    EXPECT_EQ(pathutil::WithoutTrailingSlash(std::string("/a/b/")), "/a/b");
    EXPECT_EQ(pathutil::JoinPath<char16_t>(u"/a", u"b.jpg"), u"/a/b.jpg");
    EXPECT_EQ(pathutil::JoinPath<char16_t>(u"/a/", u"b.jpg"), u"/a/b.jpg");
    EXPECT_EQ(pathutil::JoinPath<char16_t>(u"", u"b.jpg"), u"/b.jpg");
}

TEST(StandardStringPaths, giveTheExtensionOfTheLastComponentOnly)
{
    struct Case
    {
        std::u16string path;
        bool has;
        std::u16string extension;
    };
    const Case cases[] = {
        {u"/a/b.JPG", true, u"JPG"},  {u"/a.d/b", false, u""},     {u"/a/b.", true, u""},
        {u"b.tar.gz", true, u"gz"},   {u"/a/.hidden", true, u"hidden"}, {u"", false, u""},
    };
    for (const Case& c : cases)
    {
        std::u16string extension = u"kept";
        EXPECT_EQ(pathutil::ExtensionOf(c.path, extension), c.has) << N(c.path.c_str());
        EXPECT_EQ(extension, c.has ? c.extension : u"kept") << N(c.path.c_str());
        EXPECT_EQ(pathutil::ExtensionOf<char16_t>(c.path), c.extension) << N(c.path.c_str());
    }
    std::string narrow;
    EXPECT_TRUE(pathutil::ExtensionOf("/x/y.png", narrow));
    EXPECT_EQ(narrow, "png");
}

TEST(StandardStringPaths, lowerCaseByTheSimpleMappingInBothWidths)
{
    EXPECT_EQ(pathutil::LowerCase(u"IMG_0001.JPG \u00C9T\u00C9"), u"img_0001.jpg \u00E9t\u00E9");
    EXPECT_EQ(pathutil::LowerCase("IMG.JPG \xC3\x89"), "img.jpg \xC3\xA9");
}

TEST(AppendPathString, appendsWhileTheResultFitsItsFixedBuffer)
{
    WCHAR buffer[kAppendPathBufferLength] = u"/home/user/.config";
    EXPECT_EQ(AppendPathString(buffer, u"/PlusTaskPaneStates.xml"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"/home/user/.config/PlusTaskPaneStates.xml");

    // 250 + 10 = 260 characters and the NUL fill the buffer exactly.
    std::u16string base(250, u'a');
    wcscpy_s(buffer, base.c_str());
    EXPECT_EQ(AppendPathString(buffer, u"/123456789"), buffer);
    EXPECT_EQ(wcslen(buffer), 260u);

    // One more character does not fit: null, and the buffer is emptied.
    wcscpy_s(buffer, base.c_str());
    EXPECT_EQ(AppendPathString(buffer, u"/1234567890"), nullptr);
    EXPECT_EQ(buffer[0], 0);
}

} // namespace path_util_test
