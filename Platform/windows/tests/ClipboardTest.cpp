// The clipboard: round trips of text, packed bitmaps and registered formats,
// one opener at a time, and the refusals.

#include "Platform/windows/Clipboard.h"

#include "Support.h"

#include <cstring>
#include <vector>

namespace clipboard_test {

namespace
{
HGLOBAL Block(const void* data, size_t bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), data, bytes);
    GlobalUnlock(block);
    return block;
}

std::vector<BYTE> Bytes(HANDLE block)
{
    std::vector<BYTE> out(GlobalSize(block));
    if (!out.empty())
    {
        std::memcpy(out.data(), GlobalLock(block), out.size());
        GlobalUnlock(block);
    }
    return out;
}

class Clipboard : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        a = Make(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
        b = Make(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    }
    void TearDown() override
    {
        CloseClipboard(); // when a failed check left it open
        WindowTest::TearDown();
    }
    HWND a = nullptr, b = nullptr;
};
} // namespace

TEST_F(Clipboard, carriesTextAPackedBitmapAndARegisteredFormatTogether)
{
    const char16_t text[] = u"Sunset at Bru\u00e8ges";
    // A 2x1 24-bit packed bitmap: header, then one row padded to 8 bytes.
    std::vector<BYTE> dib(40 + 8, 0);
    DWORD header[] = {40, 2, 1};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1;  // planes
    dib[14] = 24; // bits
    const BYTE pixels[] = {0, 0, 255, 0, 255, 0};
    std::memcpy(dib.data() + 40, pixels, sizeof pixels);
    UINT mine = RegisterClipboardFormatW(u"LumioTestRecord");
    const BYTE record[] = {1, 2, 3, 4, 5};

    ASSERT_TRUE(OpenClipboard(a));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, Block(text, sizeof text)), nullptr);
    EXPECT_NE(SetClipboardData(CF_DIB, Block(dib.data(), dib.size())), nullptr);
    EXPECT_NE(SetClipboardData(mine, Block(record, sizeof record)), nullptr);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(mine));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(CountClipboardFormats(), 3);

    ASSERT_TRUE(OpenClipboard(b));
    HANDLE gotText = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(gotText, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(gotText))), text);
    GlobalUnlock(gotText);
    EXPECT_EQ(Bytes(GetClipboardData(CF_DIB)), dib);
    EXPECT_EQ(Bytes(GetClipboardData(mine)), std::vector<BYTE>(record, record + sizeof record));
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);

    // Emptying frees what the clipboard held and passes ownership.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), b);
    EXPECT_EQ(GlobalSize(gotText), 0u); // freed
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
}

TEST_F(Clipboard, letsOneWindowOpenItAtATime)
{
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_TRUE(OpenClipboard(a)); // the same window again
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    CloseClipboard();
}

TEST_F(Clipboard, refusesWorkWhileClosedAndBlocksThatAreNotThere)
{
    const char16_t text[] = u"x";
    HGLOBAL block = Block(text, sizeof text);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    ASSERT_TRUE(OpenClipboard(a));
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalFree(freed);
    EXPECT_EQ(SetClipboardData(CF_DIB, freed), nullptr);
    EXPECT_EQ(SetClipboardData(0, block), nullptr);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    // A second block for a format replaces (and frees) the first.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    HGLOBAL second = Block(text, sizeof text);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, second), second);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), second);
    CloseClipboard();
}

TEST(ClipboardFormats, areNumberedByNameIgnoringCase)
{
    UINT first = RegisterClipboardFormatW(u"LumioTestFormatA");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"lumiotestformata"), first);
    UINT other = RegisterClipboardFormatW(u"LumioTestFormatB");
    EXPECT_NE(other, first);
    EXPECT_GE(other, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
}

} // namespace clipboard_test
