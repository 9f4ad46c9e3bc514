// The connect question and the update-check reminder, answered by a hook
// that acts once the dialog is shown, and looked at in PNGs.
#include "BeaconTestSupport.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <functional>

namespace beacontest::dialogs_test
{
namespace
{
constexpr ULONGLONG kDay = 864000000000ull;

void Click(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

FILETIME FromTicks(ULONGLONG ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }
ULONGLONG Ticks(const FILETIME& time) { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
ULONGLONG NowTicks()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

class DialogsTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        BeaconTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        parentKey = u"Software\\Vor Systems\\Suite";
    }
    DWORD Bypass()
    {
        HKEY key = nullptr;
        DWORD value = 0xDEAD, size = sizeof value, type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, parentKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            RegQueryValueExW(key, u"BypassBeaconConnect", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }
    void SaveShot(HWND window, const char* name)
    {
        const std::string path = (root / name).string();
        const win::test::Image image = win::test::RenderWindow(window);
        EXPECT_GT(image.width, 300);
        ASSERT_TRUE(win::test::SavePng(image, path)) << path;
        const char* keep = std::getenv("LUMIO_BEACON_SHOTS");
        if (keep && *keep)
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    std::u16string parentKey;
};

TEST_F(DialogsTest, theConnectQuestionStoresTheTickOnlyWhenConnecting)
{
    struct Case
    {
        bool tick;
        int button;
        int answer;
        DWORD stored;
    };
    const Case cases[] = {
        {true, 3001, 0, 0xDEAD}, // not now: nothing stored
        {false, 3000, 1, 0},     // connect without the tick stores 0
        {true, 3000, 1, 1},      // connect with the tick stores 1
    };
    for (const Case& c : cases)
    {
        std::u16string caption;
        DialogAnswer answer([&](HWND dialog) {
            WCHAR text[128] = {};
            GetWindowTextW(dialog, text, 128);
            caption = text;
            if (c.tick)
                SendDlgItemMessageW(dialog, 3010, BM_SETCHECK, BST_CHECKED, 0);
            Click(dialog, c.button);
        });
        EXPECT_EQ(Client().AskToConnect(), c.answer);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(caption, u"连接 VorBeacon");
        EXPECT_EQ(Bypass(), c.stored);
    }
    // Once stored, nothing is shown.
    DialogAnswer never([](HWND dialog) { Click(dialog, 3001); });
    EXPECT_EQ(Client().AskToConnect(), 1);
    EXPECT_EQ(never.shown, 0);
    // The plain client asks every time and stores nothing.
    EXPECT_EQ(Client().CBeacon::GetBypassBeaconDialog(), 0);
}

TEST_F(DialogsTest, theConnectQuestionLooksRight)
{
    DialogAnswer answer([this](HWND dialog) {
        SendDlgItemMessageW(dialog, 3010, BM_SETCHECK, BST_CHECKED, 0);
        SaveShot(dialog, "connect-question.png");
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, 3000, text, 64);
        EXPECT_EQ(std::u16string(text), u"立即连接");
        GetDlgItemTextW(dialog, 3009, text, 64);
        EXPECT_EQ(std::u16string(text), u"查看隐私政策");
        Click(dialog, 3001);
    });
    EXPECT_EQ(Client().AskToConnect(), 0);
    EXPECT_TRUE(std::filesystem::file_size(root / "connect-question.png") > 0);
}

TEST_F(DialogsTest, theConnectQuestionShowsItsPictureLinkCursorAndHelp)
{
    constexpr COLORREF kPictureTop = RGB(0x2B, 0x5D, 0x9E); // the top row of bitmap 3001
    constexpr int kCursorHotspotX = 7;                       // cursor 710's hotspot
    helpCalls.clear();
    helpTable.clear();
    Client().SetHelpCallback(&RecordHelp);
    COLORREF pictureTop = CLR_INVALID;
    ICONINFO cursor{};
    BOOL cursorRead = FALSE;
    HWND helpWindow = nullptr;
    DialogAnswer answer([&](HWND dialog) {
        const win::test::Image picture = win::test::RenderWindow(GetDlgItem(dialog, 3004));
        pictureTop = picture.At(picture.width / 2, 0);
        // The pointer over the privacy link.
        HWND link = GetDlgItem(dialog, 3009);
        SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        cursorRead = GetIconInfo(GetCursor(), &cursor);
        // F1 on the check box, then help that is not about a window.
        HELPINFO help{};
        help.cbSize = sizeof help;
        help.iContextType = HELPINFO_WINDOW;
        help.hItemHandle = helpWindow = GetDlgItem(dialog, 3010);
        SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        help.iContextType = HELPINFO_MENUITEM;
        SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        Click(dialog, 3001);
    });
    EXPECT_EQ(Client().AskToConnect(), 0);
    Client().SetHelpCallback(nullptr);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(pictureTop, kPictureTop);
    ASSERT_TRUE(cursorRead);
    EXPECT_FALSE(cursor.fIcon);
    EXPECT_EQ(cursor.xHotspot, DWORD(kCursorHotspotX));
    EXPECT_EQ(cursor.yHotspot, 0u);
    if (cursor.hbmColor)
        DeleteObject(cursor.hbmColor);
    if (cursor.hbmMask)
        DeleteObject(cursor.hbmMask);
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].first, helpWindow);
    EXPECT_EQ(helpCalls[0].second, UINT(HELP_WM_HELP));
    EXPECT_EQ(helpTable, (std::vector<DWORD>{701, 770}));
}

TEST_F(DialogsTest, theReminderIsDueAfterItsInterval)
{
    CCheckForUpdates check(&info);
    EXPECT_EQ(check.GetCheckInterval(), 60u);
    // The first look stores the current time: nothing is due.
    const ULONGLONG before = NowTicks();
    EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    const ULONGLONG stored = Ticks(check.GetLastCheckedDate());
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, NowTicks());

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, parentKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto setLast = [&](ULONGLONG ticks) {
        const FILETIME time = FromTicks(ticks);
        RegSetValueExW(key, u"BeaconCFULastChecked", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&time), sizeof time);
    };
    // Read back per user first, so the per-user values below decide.
    setLast(NowTicks() - 59 * kDay);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    setLast(NowTicks() - 61 * kDay);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 1);
    setLast(NowTicks() + 10 * kDay); // a time in the future
    EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    const DWORD zero = 0;
    RegSetValueExW(key, u"BeaconCFUInterval", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    setLast(NowTicks() - 1);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 1);
    RegCloseKey(key);
}

TEST_F(DialogsTest, remindingLaterStillRestartsTheInterval)
{
    CCheckForUpdates check(&info);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, parentKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const int button : {IDCANCEL, IDOK})
    {
        const FILETIME old = FromTicks(NowTicks() - 90 * kDay);
        RegSetValueExW(key, u"BeaconCFULastChecked", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&old), sizeof old);
        std::u16string caption;
        DialogAnswer answer([&](HWND dialog) {
            WCHAR text[128] = {};
            GetWindowTextW(dialog, text, 128);
            caption = text;
            if (button == IDOK)
                SaveShot(dialog, "update-reminder.png");
            Click(dialog, button);
        });
        EXPECT_EQ(check.ShowReminder(nullptr), button == IDOK ? 1 : 0);
        EXPECT_EQ(caption, u"是否要立即检查在线软件更新？");
        EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    }
    RegCloseKey(key);
}

TEST_F(DialogsTest, anUpdateCheckRestartsTheIntervalOnlyWhenItWorked)
{
    std::filesystem::create_directories(root / "beacon" / "en");
    Client().SetSuppressErrorDisplay(1);
    CCheckForUpdates check(&info);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, parentKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const FILETIME old = FromTicks(NowTicks() - 90 * kDay);
    RegSetValueExW(key, u"BeaconCFULastChecked", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&old), sizeof old);
    AnswerBoth({.body = ServiceReply({"-3"})});
    std::u16string url;
    EXPECT_EQ(check.CheckForUpdates(nullptr, &Client(), &url, 12), 0);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 1);
    AnswerSecure({.body = ServiceReply({"0", "0"})});
    EXPECT_EQ(check.CheckForUpdates(nullptr, &Client(), &url, 12), 1);
    EXPECT_EQ(check.CheckIfTimeToRemind(), 0);
    EXPECT_EQ(SentValue(secure.Requests().front().body, "nStatus"), "3");
    RegCloseKey(key);
}
} // namespace
} // namespace beacontest::dialogs_test
