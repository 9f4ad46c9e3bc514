// The tray window: its icon as devices come and go, its menu, clicks on
// modern and older shells, the introduction, the prompts and the options,
// rendered offscreen.

#include "PortwatchTestSupport.h"

#include "Common/ui/AboutBox.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/DeviceManager.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/Prompts.h"

namespace tray_test {

using namespace portwatchtest;

namespace
{
struct HelpCall
{
    std::u16string file;
    UINT command;
    DWORD_PTR data;
};
std::vector<HelpCall> g_help;

HWND RecordHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    g_help.push_back({file ? file : u"", command, data});
    return caller ? caller : reinterpret_cast<HWND>(1);
}

win::test::Image IconImage(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    win::test::Image image = win::test::ReadBitmap(info.hbmColor);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return image;
}

win::test::Image ResourceIcon(UINT id)
{
    HICON icon = LoadIconW(GetWatcherResources(), MAKEINTRESOURCEW(id));
    win::test::Image image = IconImage(icon);
    DestroyIcon(icon);
    return image;
}

// Dark pixels: drawn text and lines on the light dialog face.
int DarkPixels(const win::test::Image& image, RECT area)
{
    int dark = 0;
    for (int y = std::max<long>(0, area.top); y < std::min<long>(image.height, area.bottom); ++y)
    {
        for (int x = std::max<long>(0, area.left); x < std::min<long>(image.width, area.right); ++x)
        {
            const COLORREF c = image.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
                ++dark;
        }
    }
    return dark;
}

std::string SavePicture(HWND window, const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/portwatch";
    fs::create_directories(folder);
    const std::string path = folder + "/" + name + ".png";
    const auto picture = win::test::RenderWindow(window);
    EXPECT_GT(picture.width, 100);
    EXPECT_TRUE(win::test::SavePng(picture, path));
    return path;
}

RECT ControlRect(HWND dialog, int id)
{
    RECT r{};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

std::u16string ControlText(HWND dialog, int id)
{
    WCHAR text[512] = {};
    GetWindowTextW(GetDlgItem(dialog, id), text, 512);
    return text;
}

devices::DeviceRecord Camera(const char* action)
{
    devices::DeviceRecord record;
    record.action = action;
    record.properties = {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"ID_GPHOTO2", "1"},
                         {"BUSNUM", "002"},   {"DEVNUM", "003"},         {"ID_MODEL", "Camera"}};
    return record;
}

class Tray : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        win::SetNotificationAreaModern(true);
        saved = GetWatcherSettings();
        GetWatcherSettings() = WatcherSettings{};
        ResetReactionStamp();
        ClearAppPaths();
        RegisterAppPath(u"Lumio12.exe", FakeMain());
        previousHelp = win::SetHtmlHelpHandler(&RecordHelp);
        g_help.clear();
        camera = machine.root + "/camera";
        fs::create_directories(camera + "/DCIM");
        std::ofstream(camera + "/DCIM/IMG_0001.JPG") << "jpeg";
        boxes = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            shownBoxes.push_back(request);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        CloseAllPrompts();
        if (tray && IsWindow(window))
            tray->DestroyWindow();
        manager.Shutdown();
        win::SetHtmlHelpHandler(previousHelp);
        win::SetPopupMenuAnswerer(nullptr);
        win::SetMessageBoxAnswerer(boxes);
        GetWatcherSettings() = saved;
        ClearAppPaths();
        // PostQuitMessage of the destroyed tray window stays out of the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }
    void Create()
    {
        auto replay = std::make_unique<devices::ReplaySource>(std::vector<devices::DeviceRecord>{},
                                                              std::vector<devices::DeviceRecord>{});
        source = replay.get();
        DeviceManagerOptions options;
        options.source = std::move(replay);
        options.cameraModel = [](const std::string&) { return std::string("Directory Browse"); };
        options.cameraPort = [this](const std::string&) { return "disk:" + camera; };
        tray = new CNotifyWnd(&manager);
        GetWatcherSettings().trayWindow = tray;
        ASSERT_TRUE(manager.Init(tray, std::move(options)));
        ASSERT_TRUE(tray->CreateTrayWindow());
        window = tray->GetSafeHwnd();
    }
    win::test::Image ShownIcon()
    {
        NOTIFYICONDATAW data{};
        EXPECT_TRUE(win::GetNotifyIcon(window, 0, &data));
        return IconImage(data.hIcon);
    }
    void Answer(UINT command)
    {
        menus = 0;
        win::SetPopupMenuAnswerer([this, command](const win::PopupMenuRequest& request) {
            ++menus;
            items.clear();
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                items.push_back(GetMenuItemID(request.menu, i));
            return static_cast<int>(command);
        });
    }

    Machine machine;
    DeviceManager manager;
    CNotifyWnd* tray = nullptr;
    HWND window = nullptr;
    devices::ReplaySource* source = nullptr;
    WatcherSettings saved;
    std::string camera;
    win::HtmlHelpHandler previousHelp = nullptr;
    win::MessageBoxAnswerer boxes;
    std::vector<win::MessageBoxRequest> shownBoxes;
    int boxAnswer = IDOK;
    int menus = 0;
    std::vector<UINT> items;
};
} // namespace

TEST_F(Tray, iconFollowsDevicesAndTheTipIsTheName)
{
    Create();
    EXPECT_EQ(FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr), window);
    const auto active = ResourceIcon(IDI_TRAY_ACTIVE);
    const auto idle = ResourceIcon(IDI_TRAY_IDLE);
    ASSERT_GT(active.width, 0);
    ASSERT_NE(active.argb, idle.argb) << "two different pictures";
    EXPECT_EQ(ShownIcon().argb, idle.argb);
    NOTIFYICONDATAW data{};
    ASSERT_TRUE(win::GetNotifyIcon(window, 0, &data));
    EXPECT_EQ(std::u16string(data.szTip), u"Lumio Portwatch");
    EXPECT_EQ(data.uCallbackMessage, static_cast<UINT>(WM_PORTWATCH_NOTIFYICON));
    EXPECT_EQ(win::GetNotifyIconVersion(window, 0), 3);
    EXPECT_TRUE(tray->IsModernShell());

    GetWatcherSettings().SetAutoAcquire(ActionImport);
    StartedPrograms programs;
    source->Push(Camera("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_EQ(ShownIcon().argb, active.argb);
    source->Push(Camera("remove"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_EQ(ShownIcon().argb, idle.argb);
    // The shell restarted: the icon comes back.
    win::SetNotificationAreaAvailable(false);
    NOTIFYICONDATAW gone{};
    gone.hWnd = window;
    Shell_NotifyIconW(NIM_DELETE, &gone);
    win::SetNotificationAreaAvailable(true);
    ASSERT_TRUE(win::test::PumpUntil([&] { return win::GetNotifyIcon(window, 0, nullptr); }, 5000));
}

TEST_F(Tray, noNotificationAreaMeansNoTrayWindow)
{
    win::SetNotificationAreaAvailable(false);
    tray = new CNotifyWnd(&manager);
    EXPECT_FALSE(tray->CreateTrayWindow());
    win::SetNotificationAreaAvailable(true);
    tray = nullptr;
}

TEST_F(Tray, menuCommandsOnAModernShell)
{
    Create();
    StartedPrograms programs;
    Answer(ID_START_MAIN_PROGRAM);
    ASSERT_TRUE(win::ClickNotifyIcon(window, 0, win::NotifyClick::Left));
    win::test::PumpUntilIdle();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(items, (std::vector<UINT>{ID_START_MAIN_PROGRAM, 0, ID_OPTIONS, ID_HELP_CONTENTS, ID_ABOUT, 0, ID_EXIT}));
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0], std::vector<std::string>{FakeMain()});

    Answer(ID_HELP_CONTENTS);
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Context);
    win::test::PumpUntilIdle();
    EXPECT_EQ(menus, 1);
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_TRUE(g_help[0].file.ends_with(u".chm"));
    EXPECT_EQ(g_help[0].command, 0u);

    // A double click opens nothing on a modern shell.
    Answer(ID_OPTIONS);
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Double);
    win::test::PumpUntilIdle();
    EXPECT_EQ(menus, 0);

    // Exit asks; No keeps it, Yes ends it and removes the autostart entry.
    SetRunAtLogon(true, u"/opt/lumio/Portwatch");
    const std::string entry = shellbridge::AutostartEntryPath(u"Port Watcher");
    ASSERT_TRUE(fs::exists(entry));
    Answer(ID_EXIT);
    boxAnswer = IDNO;
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Left);
    win::test::PumpUntilIdle();
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadWatcherString(IDS_QUESTION_EXIT));
    EXPECT_EQ(shownBoxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(IsWindow(window));
    boxAnswer = IDYES;
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Left);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(fs::exists(entry));
    tray = nullptr;
}

TEST_F(Tray, olderShellsOpenTheMenuOnButtonReleaseAndShowTheDialog)
{
    win::SetNotificationAreaModern(false);
    Create();
    EXPECT_FALSE(tray->IsModernShell());
    Answer(0);
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Left);
    win::test::PumpUntilIdle();
    EXPECT_EQ(menus, 1) << "on the left button's release";
    win::ClickNotifyIcon(window, 0, win::NotifyClick::Context);
    win::test::PumpUntilIdle();
    EXPECT_EQ(menus, 2) << "on the right button's release";

    SendMessageW(window, WM_PORTWATCH_INTRODUCTION, 0, 0);
    win::NotifyBalloon balloon;
    ASSERT_TRUE(win::GetNotifyBalloon(window, 0, &balloon));
    EXPECT_EQ(balloon.shown, 0) << "no balloon on an older shell";
    std::vector<HWND> dialogs = GetWatcherDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    HWND intro = dialogs[0];
    SendMessageW(window, WM_PORTWATCH_INTRODUCTION, 0, 0);
    EXPECT_EQ(GetWatcherDialogs().size(), 1u) << "one at a time";
    EXPECT_EQ(GetWindow(intro, GW_OWNER), window);
    EXPECT_NE(ControlText(intro, 1025).find(u"正在工作"), std::u16string::npos);
    SavePicture(intro, "dialog-138");
    const auto picture = win::test::RenderWindow(intro);
    EXPECT_GT(DarkPixels(picture, ControlText(intro, 1025).empty() ? RECT{} : ControlRect(intro, 1025)), 50)
        << "the Chinese text is drawn";
    // The tray picture (bitmap 139) shows the tray icon on a dark bar.
    EXPECT_GT(DarkPixels(picture, ControlRect(intro, 1026)), 500);
    // Help, then OK.
    SendMessageW(intro, WM_COMMAND, 9, 0);
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].command, 15u);
    EXPECT_EQ(g_help[0].data, 1u);
    SendMessageW(intro, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(GetWatcherDialogs().empty());
    win::SetNotificationAreaModern(true);
}

TEST_F(Tray, theIntroductionIsABalloonWhoseClickOpensTheHelp)
{
    Create();
    SendMessageW(window, WM_PORTWATCH_INTRODUCTION, 0, 0);
    win::NotifyBalloon balloon;
    ASSERT_TRUE(win::GetNotifyBalloon(window, 0, &balloon));
    EXPECT_EQ(balloon.shown, 1);
    EXPECT_EQ(balloon.text, LoadWatcherString(IDS_INTRODUCTION_BALLOON));
    EXPECT_EQ(balloon.title, u"Lumio Portwatch");
    EXPECT_EQ(balloon.infoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(balloon.timeout, 30u);
    EXPECT_TRUE(win::NotifyIconHasFocus(window, 0));
    EXPECT_TRUE(GetWatcherDialogs().empty());
    ASSERT_TRUE(win::ClickNotifyBalloon(window, 0));
    win::test::PumpUntilIdle();
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0].command, 0u);
}

TEST_F(Tray, rememberingDoNothingEndsTheProgramAndRemovesItsEntry)
{
    Create();
    GetWatcherSettings().SetAutoAcquire(ActionAsk);
    StartedPrograms programs;
    SetRunAtLogon(true, u"/opt/lumio/Portwatch");
    const std::string entry = shellbridge::AutostartEntryPath(u"Port Watcher");
    source->Push(Camera("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetOpenPrompts().size(), 1u);
    HWND prompt = GetOpenPrompts()[0];
    EXPECT_EQ(ControlText(prompt, IDC_PROMPT_NAME), u"Directory Browse");
    EXPECT_EQ(SendDlgItemMessageW(prompt, IDC_PROMPT_IMPORT, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(prompt, IDC_PROMPT_BROWSE))) << "browse stays hidden";
    SavePicture(prompt, "dialog-140");
    EXPECT_GT(DarkPixels(win::test::RenderWindow(prompt), ControlRect(prompt, 1028)), 30);

    SendDlgItemMessageW(prompt, IDC_PROMPT_IMPORT, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageW(prompt, IDC_PROMPT_NOTHING, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(prompt, IDC_PROMPT_SAVE, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(prompt, WM_COMMAND, IDOK, 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadWatcherString(116));
    EXPECT_EQ(shownBoxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(GetWatcherSettings().GetAutoAcquire(), static_cast<DWORD>(ActionAsk)) << "the actions stay";
    EXPECT_TRUE(programs.started.empty());
    tray = nullptr;
}

TEST_F(Tray, promptChoicesTable)
{
    Create();
    struct Case
    {
        const char* what;
        bool disc;
        int radio;
        bool save;
        std::string argument; // "" when nothing starts
        DWORD savedAction;    // AutoAcquire or CDROMAction afterwards
    } cases[] = {
        {"import, once", false, IDC_PROMPT_IMPORT, false, "/detect:wia:", ActionAsk},
        {"import, remembered", false, IDC_PROMPT_IMPORT, true, "/detect:wia:", ActionImport},
        {"nothing, once", false, IDC_PROMPT_NOTHING, false, "", ActionAsk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetWatcherSettings().SetAutoAcquire(ActionAsk);
        StartedPrograms programs;
        ResetReactionStamp();
        source->Push(Camera("add"));
        source->Drain();
        win::test::PumpUntilIdle();
        ASSERT_EQ(GetOpenPrompts().size(), 1u);
        HWND prompt = GetOpenPrompts()[0];
        SendDlgItemMessageW(prompt, IDC_PROMPT_IMPORT, BM_SETCHECK, BST_UNCHECKED, 0);
        SendDlgItemMessageW(prompt, c.radio, BM_SETCHECK, BST_CHECKED, 0);
        SendDlgItemMessageW(prompt, IDC_PROMPT_SAVE, BM_SETCHECK, c.save ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageW(prompt, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(GetOpenPrompts().empty());
        if (c.argument.empty())
        {
            EXPECT_TRUE(programs.started.empty());
        }
        else
        {
            ASSERT_EQ(programs.started.size(), 1u);
            EXPECT_EQ(programs.started[0], (std::vector<std::string>{FakeMain(), c.argument + "disk:" + camera}));
        }
        EXPECT_EQ(GetWatcherSettings().GetAutoAcquire(), c.savedAction);
        source->Push(Camera("remove"));
        source->Drain();
        win::test::PumpUntilIdle();
    }
    // The camera going closes its prompt; Cancel does nothing.
    ResetReactionStamp();
    GetWatcherSettings().SetAutoAcquire(ActionAsk);
    source->Push(Camera("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetOpenPrompts().size(), 1u);
    source->Push(Camera("remove"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(GetOpenPrompts().empty());
}

TEST_F(Tray, discPromptOffersTheDiscChoices)
{
    Create();
    auto drive = std::make_unique<MSDInstance>(MSDInstance::Options{u"", "/dev/sr0", false, true, u"DVD", nullptr});
    StartedPrograms programs;
    HWND prompt = OpenPrompt(PromptRecord{drive.get(), ActionNothing, false, true, tray});
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(prompt, IDC_PROMPT_VIEW, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ControlText(prompt, IDC_PROMPT_NAME), u"DVD (/dev/sr0)");
    SavePicture(prompt, "dialog-145");
    EXPECT_GT(DarkPixels(win::test::RenderWindow(prompt), ControlRect(prompt, IDC_PROMPT_SHELF)), 30);
    SendDlgItemMessageW(prompt, IDC_PROMPT_VIEW, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageW(prompt, IDC_PROMPT_SHELF, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(prompt, IDC_PROMPT_SAVE, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(prompt, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(GetWatcherSettings().GetCDROMAction(), static_cast<DWORD>(ActionShelfDisc));
    ASSERT_EQ(programs.started.size(), 1u) << "an empty root is still the launch id";
    EXPECT_EQ(programs.started[0], (std::vector<std::string>{FakeMain(), "/createshelfdisc:"}));
}

TEST_F(Tray, optionsKeepTheDiscActionWhenDiscWatchingIsSwitchedOff)
{
    Create();
    GetWatcherSettings().SetCDROMAction(ActionViewFiles);
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    SendMessageW(window, WM_PORTWATCH_OPTIONS, 0, 0);
    std::vector<HWND> dialogs = GetWatcherDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    HWND options = dialogs[0];
    SendMessageW(window, WM_COMMAND, ID_OPTIONS, 0);
    EXPECT_EQ(GetWatcherDialogs().size(), 1u) << "one at a time";
    EXPECT_EQ(SendDlgItemMessageW(options, 1033, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(options, 1038, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(options, 1018, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(options, 1034)));
    SavePicture(options, "dialog-144");
    EXPECT_GT(DarkPixels(win::test::RenderWindow(options), ControlRect(options, 1018)), 30);

    // Unticking 1018 disables the four disc choices at once.
    SendDlgItemMessageW(options, 1018, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(options, WM_COMMAND, MAKEWPARAM(1018, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(options, 1018)));
    for (int radio : {1034, 1035, 1036, 1038})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(options, radio))) << radio;
    SendDlgItemMessageW(options, 1038, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageW(options, 1035, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(options, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(GetWatcherDialogs().empty());
    EXPECT_FALSE(GetWatcherSettings().GetDetectCDs());
    EXPECT_EQ(GetWatcherSettings().GetCDROMAction(), static_cast<DWORD>(ActionViewFiles));
    WatcherSettings stored;
    stored.Load();
    EXPECT_FALSE(stored.GetDetectCDs());
    EXPECT_EQ(stored.GetCDROMAction(), static_cast<DWORD>(ActionViewFiles));
    EXPECT_EQ(stored.GetAutoAcquire(), static_cast<DWORD>(ActionImport));
}

TEST_F(Tray, aboutBoxOnceWithTheVersionLine)
{
    Create();
    const int before = GetOpenAboutBoxCount();
    SendMessageW(window, WM_COMMAND, ID_ABOUT, 0);
    ASSERT_EQ(GetOpenAboutBoxCount(), before + 1);
    SendMessageW(window, WM_COMMAND, ID_ABOUT, 0);
    EXPECT_EQ(GetOpenAboutBoxCount(), before + 1) << "one at a time";
    std::vector<HWND> dialogs = GetWatcherDialogs();
    ASSERT_FALSE(dialogs.empty());
    HWND about = dialogs[0];
    WCHAR caption[128] = {};
    GetWindowTextW(about, caption, 128);
    EXPECT_EQ(std::u16string(caption), u"关于 Lumio Portwatch");
    const std::u16string version = ControlText(about, 6603);
    EXPECT_TRUE(version.starts_with(u"版本 ")) << N(version);
    EXPECT_NE(version.find(u" (内部版本 "), std::u16string::npos) << N(version);
    EXPECT_TRUE(version.ends_with(u")")) << N(version);
    EXPECT_EQ(ControlText(about, 6602), u"Lumio Portwatch");
    SavePicture(about, "about");
    SendMessageW(about, WM_COMMAND, IDOK, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetOpenAboutBoxCount(), before);
    EXPECT_TRUE(GetWatcherDialogs().empty());
}

TEST(Settings, valuesOfAnotherTypeOrSizeAreIgnored)
{
    SetUpProcess();
    RegDeleteTreeW(HKEY_CURRENT_USER, WatcherSettings::kKey);
    WatcherSettings defaults;
    defaults.Load();
    EXPECT_EQ(defaults.GetAutoAcquire(), 0u);
    EXPECT_EQ(defaults.GetCDROMAction(), 0u);
    EXPECT_TRUE(defaults.GetDetectCDs());

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WatcherSettings::kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD two = 2, seven = 7, zero = 0;
    const uint64_t wide = 4;
    RegSetValueExW(key, u"AutoAcquire", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);
    RegSetValueExW(key, u"DetectCDs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
    RegSetValueExW(key, u"CDROMAction", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), 8);
    RegCloseKey(key);
    WatcherSettings read;
    read.Load();
    EXPECT_EQ(read.GetAutoAcquire(), 2u);
    EXPECT_TRUE(read.GetDetectCDs()) << "reduced to 0 or 1";
    EXPECT_EQ(read.GetCDROMAction(), 0u) << "a QWORD is not taken";
    read.SetDetectCDs(false);
    read.Save();
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WatcherSettings::kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 9, type = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"DetectCDs", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, zero);
}

} // namespace tray_test
