// File lists on the clipboard: CF_HDROP blocks read with DragQueryFileW, and
// their crossing to and from the desktop's clipboard as "text/uri-list".

#include "Platform/windows/Clipboard.h"

#include "Support.h"

#include <cstring>
#include <string>
#include <vector>

namespace clipboard_files_test {

namespace
{
std::vector<std::u16string> Names(HDROP drop)
{
    std::vector<std::u16string> out;
    UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::u16string name(length + 1, u'?');
        EXPECT_EQ(DragQueryFileW(drop, i, name.data(), length + 1), length);
        EXPECT_EQ(name[length], u'\0');
        name.resize(length);
        out.push_back(name);
    }
    return out;
}

// A block laid out by hand: header with the given offset and wide flag, then `tail` as it is.
HGLOBAL RawBlock(DWORD offset, BOOL wide, const std::string& tail, size_t headerBytes = sizeof(DROPFILES))
{
    HGLOBAL block = GlobalAlloc(GHND, headerBytes + tail.size());
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header{offset, {3, 4}, FALSE, wide};
    std::memcpy(p, &header, std::min(headerBytes, sizeof header));
    std::memcpy(p + headerBytes, tail.data(), tail.size());
    GlobalUnlock(block);
    return block;
}

class ClipboardFiles : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        a = Make(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    }
    void TearDown() override
    {
        CloseClipboard();
        WindowTest::TearDown();
    }
    void PutFiles(const std::vector<std::u16string>& paths)
    {
        ASSERT_TRUE(OpenClipboard(a));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(CF_HDROP, win::MakeFileListBlock(paths)), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
    std::vector<std::u16string> TakeFiles()
    {
        EXPECT_TRUE(OpenClipboard(a));
        auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
        std::vector<std::u16string> names = drop ? Names(drop) : std::vector<std::u16string>{};
        CloseClipboard();
        return names;
    }
    HWND a = nullptr;
};
} // namespace

TEST(AFileList, answersItsCountLengthsAndCopiesCutToTheBuffer)
{
    HGLOBAL block = win::MakeFileListBlock({u"/pictures/one.jpg", u"/pictures/two words.png"}, POINT{7, 9});
    ASSERT_NE(block, nullptr);
    auto drop = static_cast<HDROP>(block);

    // The layout: header, wide paths each NUL-ended, a second NUL at the end.
    auto* header = static_cast<const DROPFILES*>(GlobalLock(block));
    EXPECT_EQ(header->pFiles, sizeof(DROPFILES));
    EXPECT_TRUE(header->fWide);
    const auto* chars = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(header) + header->pFiles);
    std::u16string expected = u"/pictures/one.jpg";
    expected.push_back(0);
    expected += u"/pictures/two words.png";
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(GlobalSize(block), sizeof(DROPFILES) + expected.size() * sizeof(WCHAR));
    EXPECT_EQ(std::u16string(chars, expected.size()), expected);
    GlobalUnlock(block);

    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 23u);
    WCHAR small[5];
    EXPECT_EQ(DragQueryFileW(drop, 1, small, 5), 4u);
    EXPECT_EQ(std::u16string(small), u"/pic");
    WCHAR untouched[2] = {u'x', u'y'};
    EXPECT_EQ(DragQueryFileW(drop, 0, untouched, 0), 0u);
    EXPECT_EQ(untouched[0], u'x');
    EXPECT_EQ(DragQueryFileW(drop, 2, small, 5), 0u); // past the last file
    POINT where{};
    EXPECT_TRUE(DragQueryPoint(drop, &where));
    EXPECT_EQ(where.x, 7);
    EXPECT_EQ(where.y, 9);

    DragFinish(drop);
    EXPECT_EQ(GlobalSize(block), 0u); // freed
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST(AFileList, readsNarrowNamesAndNeverReadsPastItsBlock)
{
    struct Case
    {
        const char* what;
        HGLOBAL block;
        std::vector<std::u16string> names;
    };
    std::string narrow = "/a/\xC3\xA9t\xC3\xA9.jpg";
    narrow.push_back('\0');
    narrow += "/b.png";
    narrow.push_back('\0');
    narrow.push_back('\0');
    std::string unended = std::string("/c.jpg") + '\0' + "/d";
    std::string wideUnended(4, '\0');
    std::memcpy(wideUnended.data(), u"/e", 4);
    Case cases[] = {
        {"narrow UTF-8 names", RawBlock(sizeof(DROPFILES), FALSE, narrow), {u"/a/\u00e9t\u00e9.jpg", u"/b.png"}},
        {"a list without its final NULs", RawBlock(sizeof(DROPFILES), FALSE, unended), {u"/c.jpg", u"/d"}},
        {"wide, without a NUL", RawBlock(sizeof(DROPFILES), TRUE, wideUnended), {u"/e"}},
        {"an offset past the block", RawBlock(4096, TRUE, wideUnended), {}},
        {"an offset inside the header", RawBlock(2, TRUE, wideUnended), {}},
        {"a block shorter than its header", RawBlock(20, TRUE, "", 8), {}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Names(static_cast<HDROP>(c.block)), c.names);
        DragFinish(static_cast<HDROP>(c.block));
    }
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST_F(ClipboardFiles, crossToTheDesktopAsAUriListThatKeepsEveryName)
{
    struct Case
    {
        std::u16string path;
        std::string uri; // as RFC 3986 spells it: UTF-8, percent-encoded
    };
    const Case cases[] = {
        {u"/home/ann/Holiday pictures/beach 1.jpg", "file:///home/ann/Holiday%20pictures/beach%201.jpg"},
        {u"/tmp/\u00e9t\u00e9/\u65e5\u672c.png", "file:///tmp/%C3%A9t%C3%A9/%E6%97%A5%E6%9C%AC.png"},
        {u"/tmp/100% sure %41.tif", "file:///tmp/100%25%20sure%20%2541.tif"},
        {u"/tmp/\U0001F600.gif", "file:///tmp/%F0%9F%98%80.gif"},
    };
    std::vector<std::u16string> paths;
    std::string expectedList;
    for (auto& c : cases)
    {
        paths.push_back(c.path);
        expectedList += c.uri + "\r\n";
    }
    PutFiles(paths);

    std::string list = win::test::DesktopClipboardData("text/uri-list");
    EXPECT_EQ(list, expectedList);
    // Read back in this process: the same names, still ours (not taken for
    // another program's copy).
    EXPECT_EQ(TakeFiles(), paths);
    EXPECT_EQ(GetClipboardOwner(), a);
}

TEST_F(ClipboardFiles, areTakenFromAUriListAnotherProgramCopied)
{
    PutFiles({u"/old.jpg"});
    // Another program copies files; only local files make the list.
    win::test::PutDesktopClipboardData("text/uri-list",
                                       "file:///tmp/x%20y/%C3%A9t%C3%A9%2550.jpg\r\n"
                                       "https://example.org/a.jpg\r\n"
                                       "file:///home/a.png\r\n");
    EXPECT_EQ(TakeFiles(), (std::vector<std::u16string>{u"/tmp/x y/\u00e9t\u00e9%50.jpg", u"/home/a.png"}));
    EXPECT_EQ(GetClipboardOwner(), nullptr); // no window of ours owns it

    // Text only from the other program: no file list.
    win::test::PutDesktopClipboardData("text/plain", "just words");
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
    EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
}

TEST_F(ClipboardFiles, travelWithTextSetBesideThem)
{
    const char16_t text[] = u"two files";
    HGLOBAL textBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(textBlock), text, sizeof text);
    GlobalUnlock(textBlock);
    ASSERT_TRUE(OpenClipboard(a));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, textBlock), nullptr);
    ASSERT_NE(SetClipboardData(CF_HDROP, win::MakeFileListBlock({u"/p/a.jpg", u"/p/b.jpg"})), nullptr);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list"), "file:///p/a.jpg\r\nfile:///p/b.jpg\r\n");
    EXPECT_EQ(win::test::DesktopClipboardData("text/plain"), "two files");
    // Our own publication is not mistaken for another program's copy.
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardOwner(), a);
    CloseClipboard();
}

} // namespace clipboard_files_test
