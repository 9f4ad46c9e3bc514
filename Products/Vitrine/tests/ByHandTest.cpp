// The built LumioVT12 used by hand: started as a child on a folder of
// pictures, driven only by real input (the input harness, through the
// child's test hooks): a right click on its notification icon opens the tray
// menu at the icon; a right click on a frame opens the frame's menu, whose
// Options opens the options dialog on the screen with its title bar; the
// path of a folder whose name has shifted characters, typed into its folder
// field, arrives exactly; its first drop-down (the order of the slides) opens
// and takes a click on its last entry; OK and the tray's Exit keep both as
// the frame's. The slide show renames no file: its one text field is the
// folder's.
#include "VitrineTestSupport.h"

#include "Platform/win32/Registry.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestChildProcess.h"
#include "Products/Vitrine/HideWnd.h"
#include "Products/Vitrine/PanoplyApp.h"

using namespace vitrinetest;
namespace input = win::test::input;

namespace
{
constexpr DWORD kHangGuardMs = 60000;
constexpr int kFolderField = 1005;
constexpr int kFirstDropDown = 1010;
constexpr const char* kTypedFolder = "Renamed_one (2)!";

// A text value of the frame's own section as the program left it.
std::u16string FrameValue(const char16_t* name)
{
    win32::CloseRegistryHives();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\Frame1", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return u"<no section>";
    WCHAR text[1024] = {};
    DWORD size = sizeof text, type = 0;
    const LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return u"<none>";
    if (type == REG_DWORD)
        return W(std::to_string(*reinterpret_cast<const DWORD*>(text)));
    return text;
}

using Info = input::RemoteWindowInfo;

class ByHand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadDecoders();
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
        ASSERT_TRUE(MakeGreyPictures(scratch.path + "/pictures", 1, 3));
        ASSERT_TRUE(MakeGreyPictures(scratch.path + "/" + kTypedFolder, 1, 2));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\" VITRINE_SETTINGS,
                                  0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string folder = W(scratch.path + "/pictures");
        RegSetValueExW(key, u"SourceFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    void TearDown() override
    {
        win::test::EndProgram(pid);
    }
    std::vector<Info> Windows(const std::function<bool(const Info&)>& pick)
    {
        return input::ShownRemoteWindows(controller, pick);
    }
    Info WaitForWindow(const std::function<bool(const Info&)>& pick)
    {
        return input::WaitForRemoteWindow(controller, pick, kHangGuardMs);
    }
    static POINT Middle(const RECT& r) { return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}; }
    Scratch scratch;
    pid_t pid = -1;
    HWND controller = nullptr;
};
} // namespace

TEST_F(ByHand, itsMenusOpenWhereClickedAndItsOptionsTakeTypingAndADropDown)
{
    pid = win::test::SpawnProgram(LUMIO_BINARY_DIR "/bin/LumioVT12", {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(win::test::PumpUntil(
        [&] { return (controller = FindWindowW(VITRINE_NAME, VITRINE_NAME)) != nullptr; }, kHangGuardMs));

    // The tray menu at the icon (the bottom right), on the monitor.
    ASSERT_TRUE(input::ClickNotifyIcon(controller, kTrayIconId, win::NotifyClick::Context));
    const Info trayMenu = WaitForWindow([](const Info& w) { return w.className == u"#32768"; });
    ASSERT_NE(trayMenu.hwnd, nullptr);
    RECT monitor{}, work{};
    ASSERT_TRUE(input::RemoteMonitor(trayMenu.hwnd, &monitor, &work));
    EXPECT_GE(trayMenu.rect.left, monitor.left);
    EXPECT_GE(trayMenu.rect.top, monitor.top);
    EXPECT_LE(trayMenu.rect.right, monitor.right);
    EXPECT_LE(trayMenu.rect.bottom, monitor.bottom);
    EXPECT_GT(trayMenu.rect.bottom, (monitor.top + monitor.bottom) / 2) << "at the icon, not the top left";
    input::KeyClick(trayMenu.hwnd, VK_ESCAPE);
    EXPECT_TRUE(win::test::PumpUntil(
        [&] { return Windows([](const Info& w) { return w.className == u"#32768"; }).empty(); }, kHangGuardMs));

    // A frame's menu by a right click on it; Options by its mnemonic.
    const Info frame = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"Frame1"; });
    ASSERT_NE(frame.hwnd, nullptr);
    input::MouseClick(frame.hwnd, Middle(frame.client), win::test::Button::Right);
    const Info frameMenu = WaitForWindow([](const Info& w) { return w.className == u"#32768"; });
    ASSERT_NE(frameMenu.hwnd, nullptr);
    input::TypeKeys(frameMenu.hwnd, u"o");
    const Info options = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"#32770"; });
    ASSERT_NE(options.hwnd, nullptr);
    EXPECT_TRUE(input::LiesOnWorkArea(options)) << "the dialog and its title bar on the screen";
    EXPECT_TRUE(options.style & WS_CAPTION);

    // Typing a folder's path into the folder field: every character arrives.
    const Info field = WaitForWindow([&](const Info& w) { return w.parent == options.hwnd && w.id == kFolderField; });
    ASSERT_NE(field.hwnd, nullptr);
    input::MouseClick(field.hwnd, POINT{5, 5});
    input::KeyClick(field.hwnd, 'A', input::kControl);
    const std::u16string typed = W(scratch.path + "/" + kTypedFolder);
    input::TypeKeys(field.hwnd, typed);
    WCHAR text[1024] = {};
    EXPECT_TRUE(win::test::PumpUntil([&] {
        GetWindowTextW(field.hwnd, text, 1024);
        return std::u16string(text) == typed;
    }, kHangGuardMs)) << N(text);

    // The first drop-down: its arrow, then a click on its last entry.
    const Info combo = WaitForWindow([&](const Info& w) { return w.parent == options.hwnd && w.id == kFirstDropDown; });
    ASSERT_NE(combo.hwnd, nullptr);
    const int count = static_cast<int>(SendMessageW(combo.hwnd, CB_GETCOUNT, 0, 0));
    ASSERT_GT(count, 1);
    input::MouseClick(combo.hwnd, POINT{combo.client.right - combo.client.left - 6, 8});
    const Info dropped = WaitForWindow([](const Info& w) { return w.className == u"ComboLBox"; });
    ASSERT_NE(dropped.hwnd, nullptr);
    const int rowHeight = static_cast<int>(SendMessageW(combo.hwnd, CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    input::MouseClick(dropped.hwnd, POINT{10, (count - 1) * rowHeight + rowHeight / 2});
    EXPECT_TRUE(win::test::PumpUntil([&] { return SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0) == count - 1; },
                                     kHangGuardMs));

    const Info ok = WaitForWindow([&](const Info& w) { return w.parent == options.hwnd && w.id == IDOK; });
    ASSERT_NE(ok.hwnd, nullptr);
    input::MouseClick(ok.hwnd, Middle(ok.rect));
    EXPECT_TRUE(win::test::PumpUntil(
        [&] { return Windows([&](const Info& w) { return w.hwnd == options.hwnd; }).empty(); }, kHangGuardMs));
    // The tray menu's Exit, by its mnemonic, ends the program.
    ASSERT_TRUE(input::ClickNotifyIcon(controller, kTrayIconId, win::NotifyClick::Context));
    const Info exitMenu = WaitForWindow([](const Info& w) { return w.className == u"#32768"; });
    ASSERT_NE(exitMenu.hwnd, nullptr);
    input::TypeKeys(exitMenu.hwnd, u"x");
    EXPECT_NE(win::test::WaitForProgram(pid, kHangGuardMs), -1);
    pid = -1;
    // What the dialog took is the frame's: its folder and its order of slides.
    EXPECT_EQ(N(FrameValue(u"SourceFolder")), N(typed));
    EXPECT_EQ(N(FrameValue(u"Sequence")), std::to_string(count - 1));
}
