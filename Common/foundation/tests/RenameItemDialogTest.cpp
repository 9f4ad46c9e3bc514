// The rename dialog from the shipped template: OK only for a changed name,
// names checked before it closes, Cancel and Help, and control help; and the
// bridge from WinHelp requests to HTML Help.

#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/RenameItemDialog.h"

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rename_item_dialog_test {

namespace
{
struct HelpCall
{
    HWND window;
    std::u16string file;
    UINT command;
    DWORD_PTR data;
};
std::vector<HelpCall> helpCalls;
HWND RecordHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data)
{
    helpCalls.push_back({window, file ? file : u"", command, data});
    return window;
}

// Steps run one by one from the dialog's own message loop, each on the dialog.
std::deque<std::function<void(HWND)>> steps;
const UINT kStep = WM_APP + 7;
LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kStep)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    HWND dialog = FindWindowW(nullptr, u"Rename");
    if (!steps.empty())
    {
        auto step = std::move(steps.front());
        steps.pop_front();
        step(dialog);
        // The next step comes after what this one caused.
        PostMessageW(hwnd, kStep, 0, 0);
    }
    return 0;
}

class RenameDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        module = win::LoadResourceModule(LUMIO_FOUNDATION_RESOURCES);
        ASSERT_NE(module, nullptr);
        owner = CreateWindowExW(0, u"Static", u"Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 600, 400,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        static ATOM driverClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DriverProc;
            wc.lpszClassName = u"RenameTestDriver";
            return RegisterClassW(&wc);
        }();
        (void)driverClass;
        driver = CreateWindowExW(0, u"RenameTestDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        helpCalls.clear();
        win::SetHtmlHelpHandler(RecordHelp);
        HelpFilePath = u"/usr/share/lumio/Lumio.chm";
    }
    void TearDown() override
    {
        steps.clear();
        win::SetMessageBoxAnswerer(nullptr);
        win::SetHtmlHelpHandler(nullptr);
        HelpFilePath.clear();
        DestroyWindow(driver);
        DestroyWindow(owner);
        win::FreeResourceModule(module);
        win::test::PumpUntilIdle();
    }
    INT_PTR Run(WCHAR* name)
    {
        PostMessageW(driver, kStep, 0, 0);
        return RenameItemDialog(module, owner, name);
    }
    static std::u16string String(HINSTANCE m, UINT id)
    {
        WCHAR text[256] = {};
        LoadStringW(m, id, text, 256);
        return text;
    }
    static void Type(HWND dialog, const char16_t* text) { SetDlgItemTextW(dialog, IDC_RENAME_NAME, text); }
    static bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }
    static void Press(HWND dialog, int id)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    HINSTANCE module = nullptr;
    HWND owner = nullptr, driver = nullptr;
    std::vector<win::MessageBoxRequest> boxes;
};
} // namespace

TEST_F(RenameDialog, opensCentredWithTheNameAndOkOnlyForAChangedName)
{
    WCHAR name[MAX_PATH] = u"Beach.jpg";
    std::u16string shown;
    LRESULT limit = 0;
    RECT dialogRect{}, ownerRect{};
    std::vector<bool> ok;
    steps = {
        [&](HWND d) {
            ASSERT_NE(d, nullptr);
            WCHAR text[MAX_PATH];
            GetDlgItemTextW(d, IDC_RENAME_NAME, text, MAX_PATH);
            shown = text;
            limit = SendDlgItemMessageW(d, IDC_RENAME_NAME, EM_GETLIMITTEXT, 0, 0);
            GetWindowRect(d, &dialogRect);
            GetWindowRect(owner, &ownerRect);
            ok.push_back(OkEnabled(d));
            auto image = win::test::RenderWindow(d);
            win::test::SavePng(image, lumiotest::ArtifactPath("rename-dialog.png"));
        },
        [&](HWND d) { Type(d, u"Beach 2.jpg"), ok.push_back(OkEnabled(d)); },
        [&](HWND d) { Type(d, u"beach.jpg"), ok.push_back(OkEnabled(d)); }, // case counts
        [&](HWND d) { Type(d, u"Beach.jpg"), ok.push_back(OkEnabled(d)); }, // the name it started with
        [&](HWND d) { Press(d, IDCANCEL); },
    };
    EXPECT_EQ(Run(name), 0);
    EXPECT_EQ(shown, u"Beach.jpg");
    EXPECT_EQ(limit, 259);
    EXPECT_EQ(ok, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(std::u16string(name), u"Beach.jpg"); // Cancel leaves the buffer
    int dialogMiddle = (dialogRect.left + dialogRect.right) / 2, ownerMiddle = (ownerRect.left + ownerRect.right) / 2;
    EXPECT_LE(std::abs(dialogMiddle - ownerMiddle), 1);
    EXPECT_LE(std::abs((dialogRect.top + dialogRect.bottom) / 2 - (ownerRect.top + ownerRect.bottom) / 2), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RenameDialog, keepsItselfOpenUntilTheNewNameIsAValidName)
{
    WCHAR name[MAX_PATH] = u"Beach.jpg";
    std::vector<bool> openAfter;
    auto tryName = [&](const char16_t* text) {
        steps.push_back([text](HWND d) { Type(d, text); });
        steps.push_back([](HWND d) { Press(d, IDOK); });
        steps.push_back([&](HWND d) { openAfter.push_back(d != nullptr && IsWindow(d)); });
    };
    tryName(u"  ");
    tryName(u"a:b.jpg");
    tryName(u"..");
    steps.push_back([](HWND d) { Press(d, IDHELP); }); // accepted, nothing happens
    steps.push_back([&](HWND d) { openAfter.push_back(d != nullptr && IsWindow(d)); });
    steps.push_back([](HWND d) { Type(d, u" Sunset \u00e9t\u00e9.jpg"); });
    steps.push_back([](HWND d) { Press(d, IDOK); });

    EXPECT_EQ(Run(name), IDOK);
    EXPECT_EQ(openAfter, (std::vector<bool>{true, true, true, true}));
    ASSERT_EQ(boxes.size(), 3u);
    const UINT texts[] = {1118, 1119, 604};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, String(module, texts[i]));
        EXPECT_FALSE(boxes[i].text.empty());
        EXPECT_EQ(boxes[i].caption, String(module, 1109));
        EXPECT_EQ(boxes[i].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(std::u16string(name), u" Sunset \u00e9t\u00e9.jpg");
}

TEST_F(RenameDialog, answersControlHelpWithTheHelpFileAndItsHelpIds)
{
    WCHAR name[MAX_PATH] = u"Beach.jpg";
    HWND edit = nullptr;
    steps = {
        [&](HWND d) {
            edit = GetDlgItem(d, IDC_RENAME_NAME);
            HELPINFO info{sizeof info, HELPINFO_WINDOW, IDC_RENAME_NAME, edit, 0, {0, 0}};
            SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        },
        [&](HWND d) { Press(d, IDCANCEL); },
    };
    EXPECT_EQ(Run(name), 0);
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].window, edit);
    EXPECT_EQ(helpCalls[0].file, u"/usr/share/lumio/Lumio.chm");
    EXPECT_EQ(helpCalls[0].command, static_cast<UINT>(HH_TP_HELP_WM_HELP));
    const auto* ids = reinterpret_cast<const DWORD*>(helpCalls[0].data);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids[0], static_cast<DWORD>(IDC_RENAME_NAME));
    EXPECT_NE(ids[1], 0u);
    EXPECT_EQ(ids[2], 0u);
}

TEST_F(RenameDialog, answersMinusOneWithoutItsTemplate)
{
    WCHAR name[MAX_PATH] = u"Beach.jpg";
    EXPECT_EQ(RenameItemDialog(nullptr, owner, name), -1);
    EXPECT_EQ(RenameItemDialog(module, owner, nullptr), -1);
    EXPECT_EQ(std::u16string(name), u"Beach.jpg");
}

TEST(AHelpBridge, mapsWinHelpCommandsOntoHtmlHelp)
{
    helpCalls.clear();
    win::SetHtmlHelpHandler(RecordHelp);
    HelpFilePath = u"/usr/share/lumio/Lumio.chm";
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x42));
    struct Case
    {
        UINT command;
        DWORD_PTR data;
        UINT mapped;
        DWORD_PTR passed;
    };
    const Case cases[] = {
        {HELP_CONTEXT, 1234, HH_HELP_CONTEXT, 1234},
        {HELP_FINDER, 0, HH_DISPLAY_TOC, 0},
        {HELP_WM_HELP, 0x5000, HH_TP_HELP_WM_HELP, 0x5000},
        {HELP_CONTENTS, 0, HH_DISPLAY_TOPIC, 0},
        {8 /* a context pop-up */, 77, HH_DISPLAY_TOPIC, 0}, // a number, never taken as a topic name
        {0x0101 /* a keyword */, 0x5000, HH_DISPLAY_TOPIC, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        helpCalls.clear();
        HelpBridge(window, c.command, c.data);
        ASSERT_EQ(helpCalls.size(), 1u);
        EXPECT_EQ(helpCalls[0].window, window);
        EXPECT_EQ(helpCalls[0].file, HelpFilePath);
        EXPECT_EQ(helpCalls[0].command, c.mapped);
        EXPECT_EQ(helpCalls[0].data, c.passed);
    }
    helpCalls.clear();
    HelpBridge(window, 0, 99);
    EXPECT_TRUE(helpCalls.empty());
    win::SetHtmlHelpHandler(nullptr);
    HelpFilePath.clear();
}

} // namespace rename_item_dialog_test
