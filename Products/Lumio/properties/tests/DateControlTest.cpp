// The catalog page's date picker copying and pasting a date by real keys
// (Ctrl+C in one picker, Ctrl+V in another), in this process's regional
// settings and, run again as a program of its own, in en_US and de_DE: the
// clipboard's text is the date as that locale writes it, and text that
// reads as no date changes nothing.
#include "Common/foundation/DateClipboard.h"
#include "Common/foundation/LocaleFormat.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/StartProgram.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/properties/DBDateTimeCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace date_control_test
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

std::u16string ClipboardText()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(block)))
        {
            text = chars;
            GlobalUnlock(block);
        }
    CloseClipboard();
    return text;
}

class ADatePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"dates", WS_OVERLAPPEDWINDOW, 0, 0, 300, 120, nullptr,
                                    nullptr));
        for (int i = 0; i < 2; ++i)
        {
            HWND picker = CreateWindowExW(0, DATETIMEPICK_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHOWNONE,
                                          10, 10 + 30 * i, 200, 22, parent.GetSafeHwnd(),
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(3324 + i)), nullptr, nullptr);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(pickers[i].SubclassWindow(picker));
        }
        parent.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override { parent.DestroyWindow(); }
    SYSTEMTIME DateOf(int i)
    {
        SYSTEMTIME t{};
        pickers[i].SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(&t));
        return t;
    }
    CWnd parent;
    CDBDateTimeCtrl pickers[2];
};

TEST_F(ADatePicker, copiesItsDateByCtrlCAndTakesOneByCtrlV)
{
    const SYSTEMTIME given{2009, 3, 2, 17, 15, 7, 9, 0};
    pickers[0].SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&given));
    pickers[1].SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    ::SetFocus(pickers[0].GetSafeHwnd());
    ASSERT_TRUE(win::test::input::KeyClick(pickers[0].GetSafeHwnd(), 'C', win::test::input::kControl));
    win::test::PumpUntilIdle();
    // The text as the user's regional settings write the date and time.
    WCHAR expected[128] = {};
    FormatDateTimeLocal(given, expected, 128, TRUE, TRUE);
    EXPECT_EQ(ClipboardText(), std::u16string(expected));
    if (const char* want = std::getenv("LUMIO_TEST_DATE_TEXT"))
        EXPECT_NE(N(ClipboardText()).find(want), std::string::npos) << N(ClipboardText());
    // Pasted into the other picker, by the keys.
    ::SetFocus(pickers[1].GetSafeHwnd());
    ASSERT_TRUE(win::test::input::KeyClick(pickers[1].GetSafeHwnd(), 'V', win::test::input::kControl));
    win::test::PumpUntilIdle();
    const SYSTEMTIME pasted = DateOf(1);
    EXPECT_EQ(pasted.wYear, 2009);
    EXPECT_EQ(pasted.wMonth, 3);
    EXPECT_EQ(pasted.wDay, 17);
    // Only the text: it is read by the user's pictures.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string text = expected;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<WCHAR*>(GlobalLock(block)));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    pickers[1].SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    EXPECT_TRUE(pickers[1].PasteDate());
    EXPECT_EQ(DateOf(1).wDay, 17);
    // Text that is no date changes nothing; a picker without a date copies nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL word = GlobalAlloc(GMEM_MOVEABLE, 8 * sizeof(WCHAR));
    std::copy_n(u"beach", 6, static_cast<WCHAR*>(GlobalLock(word)));
    GlobalUnlock(word);
    SetClipboardData(CF_UNICODETEXT, word);
    CloseClipboard();
    pickers[1].SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    EXPECT_FALSE(pickers[1].PasteDate());
    SYSTEMTIME none{};
    EXPECT_EQ(pickers[1].SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(&none)), GDT_NONE);
    EXPECT_FALSE(pickers[1].CopyDate());
    EXPECT_EQ(ClipboardText(), u"beach");
}

// The same, in a program of its own per locale (regional settings are read
// once per process).
TEST(ADatePickerInALocale, copiesAndPastesInEnglishAndGerman)
{
    struct Case
    {
        const char* locale;
        const char* text; // how the locale writes 17 March 2009
    } cases[] = {{"en_US.UTF-8", "03/17/2009"}, {"de_DE.UTF-8", "17.03.2009"}};
    for (const Case& c : cases)
    {
        const std::string output = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/date-" + c.locale + ".txt";
        ::setenv("LC_ALL", c.locale, 1);
        ::setenv("LUMIO_TEST_DATE_TEXT", c.text, 1);
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        const pid_t pid = lumiotest::StartProgram(
            {.program = self, .args = {"--gtest_filter=ADatePicker.copiesItsDateByCtrlCAndTakesOneByCtrlV"}, .output = output});
        ::unsetenv("LUMIO_TEST_DATE_TEXT");
        ::unsetenv("LC_ALL");
        ASSERT_GT(pid, 0);
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.locale << "\n" << text.str();
        EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << c.locale << "\n" << text.str();
    }
}
} // namespace date_control_test
