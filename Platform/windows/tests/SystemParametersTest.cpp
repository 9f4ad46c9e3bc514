#include "Support.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace system_parameters_test {

using support::Count;
using support::WindowTest;

namespace
{
std::string N(const WCHAR* s) { return win32::Utf16ToUtf8(s); }

// The families fontconfig lists, the peer of the installed-font list.
std::set<std::string> FcFamilies()
{
    std::set<std::string> out;
    FILE* pipe = ::popen("fc-list : family", "r");
    if (!pipe)
        return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string families = line;
        families.erase(families.find_last_not_of("\r\n") + 1);
        // "Name,Localised name" lists a family under several names.
        for (std::size_t at = 0; at <= families.size();)
        {
            const std::size_t comma = std::min(families.find(',', at), families.size());
            out.insert(families.substr(at, comma - at));
            at = comma + 1;
        }
    }
    ::pclose(pipe);
    return out;
}
} // namespace

TEST(NonClientMetrics, areGivenForBothRecordSizesAndNothingElse)
{
    struct Case
    {
        UINT size;
        UINT uiParam;
        bool ok;
    } cases[] = {{500, 500, true}, {504, 504, true}, {500, 0, true}, {504, 500, false}, {400, 400, false}};
    for (const auto& c : cases)
    {
        BYTE buffer[600];
        std::memset(buffer, 0xAB, sizeof buffer);
        auto* m = reinterpret_cast<NONCLIENTMETRICSW*>(buffer);
        m->cbSize = c.size;
        EXPECT_EQ(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, c.uiParam, m, 0), c.ok ? TRUE : FALSE) << c.size;
        if (!c.ok)
            continue;
        EXPECT_EQ(N(m->lfMenuFont.lfFaceName), "Segoe UI");
        EXPECT_EQ(m->lfMenuFont.lfHeight, -12);
        EXPECT_EQ(m->lfMenuFont.lfWeight, FW_NORMAL);
        EXPECT_EQ(m->lfMenuFont.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(buffer[c.size], 0xAB) << "nothing written past the record";
    }
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, nullptr, 0));
}

TEST(WheelScrollLines, areTheDesktopsSetting)
{
    win::test::InitGui();
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u) << "the offscreen desktop keeps the usual three lines a notch";
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
}

TEST(FontCharacterSets, followTheSelectedFont)
{
    win::test::InitGui();
    HDC screen = GetDC(nullptr);
    struct Case
    {
        BYTE asked;
        int realised;
    } cases[] = {{DEFAULT_CHARSET, ANSI_CHARSET}, {ANSI_CHARSET, ANSI_CHARSET}, {SYMBOL_CHARSET, SYMBOL_CHARSET},
                 {128 /* SHIFTJIS */, 128}};
    for (const auto& c : cases)
    {
        LOGFONTW lf{};
        lf.lfHeight = -12;
        lf.lfCharSet = c.asked;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(screen, font);
        FONTSIGNATURE sig;
        EXPECT_EQ(GetTextCharsetInfo(screen, &sig, 0), c.realised) << int(c.asked);
        SelectObject(screen, old);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetTextCharsetInfo(reinterpret_cast<HDC>(0x1234), nullptr, 0), DEFAULT_CHARSET);
}

TEST(FontFamilies, areTheInstalledOnesAsFontconfigListsThem)
{
    win::test::InitGui();
    const std::set<std::string> installed = FcFamilies();
    ASSERT_TRUE(installed.count("DejaVu Sans")) << "fonts-dejavu-core and fontconfig are installed";
    std::vector<std::string> seen;
    EnumFontFamiliesW(
        nullptr, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
            EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
            reinterpret_cast<std::vector<std::string>*>(p)->push_back(N(lf->lfFaceName));
            return 1;
        },
        reinterpret_cast<LPARAM>(&seen));
    ASSERT_FALSE(seen.empty());
    for (const auto& family : seen)
        EXPECT_TRUE(installed.count(family)) << family << " is not one of fontconfig's";
    // A named family: found exactly when installed; the search stops where the procedure answers 0.
    for (const char16_t* family : {u"DejaVu Sans", u"dejavu sans", u"Segoe UI", u"Tahoma", u"MS Sans Serif"})
    {
        int calls = 0;
        const int answer = EnumFontFamiliesW(
            nullptr, family,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
                ++*reinterpret_cast<int*>(p);
                return 0;
            },
            reinterpret_cast<LPARAM>(&calls));
        bool expected = false;
        for (const auto& f : installed)
            expected = expected || _wcsicmp(win32::Utf8ToUtf16(f).c_str(), family) == 0;
        EXPECT_EQ(calls, expected ? 1 : 0) << N(family);
        EXPECT_EQ(answer, expected ? 0 : 1) << N(family);
    }
}

class SystemColours : public WindowTest
{
protected:
    void TearDown() override
    {
        const INT elements[] = {COLOR_BTNFACE, COLOR_3DLIGHT};
        SetSysColors(2, elements, saved);
        WindowTest::TearDown();
    }
    COLORREF saved[2] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DLIGHT)};
};

TEST_F(SystemColours, changeForEveryCallerAndTellEveryTopLevelWindow)
{
    HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 20);
    HWND b = Make(WS_OVERLAPPEDWINDOW, 50, 0, 40, 20);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
    const INT elements[] = {COLOR_BTNFACE, COLOR_3DLIGHT};
    const COLORREF values[] = {RGB(0, 0, 0), RGB(255, 255, 255)}; // a high-contrast black scheme
    ASSERT_TRUE(SetSysColors(2, elements, values));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(Count(a, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(Count(b, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(Count(child, WM_SYSCOLORCHANGE), 0);
    // The system brush paints the new colour.
    HDC dc = GetDC(a);
    RECT r{0, 0, 40, 20};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    ReleaseDC(a, dc);
    EXPECT_FALSE(SetSysColors(1, nullptr, values));
}

} // namespace system_parameters_test
