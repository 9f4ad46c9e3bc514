// The online-service library's windows in the program's process. The shared
// library carries its own copy of the window system; a program window it is
// handed as owner, and the messages it sends that window, cross between the
// two copies, and each copy's handles name one window in the whole process.
#include "ShellTestSupport.h"

#include "LoopbackServer.h"

#include "Common/VorBeacon/Beacon.h"
#include "Products/Lumio/app/LumioBeacon.h"

#include <algorithm>
#include <set>

namespace beacon_windows_test {

using namespace shelltest;

namespace
{
constexpr const WCHAR* kPopupCaption = u"VorBeacon 查看器"; // template 106 of the library
constexpr UINT kPopupConnectCommand = 32774;               // the pop-up's Connect button
constexpr const WCHAR* kQuestionCaption = u"连接 VorBeacon";  // the connect question, template 701
constexpr UINT kNotNow = 3001;                              // its "not now" button
constexpr UINT kProbe = WM_APP + 1;                         // the owner looks for a modal window of the library
constexpr int kMostProbes = 1000000;                        // reposts before the probe gives up
constexpr int kToolBarHeight = 31;                          // the pop-up's tool bar, above the banner strip
constexpr COLORREF kBannerGrey = RGB(0xE5, 0xE5, 0xE5);     // the banner page's background ("banner.css")
constexpr DWORD kEngineLimitMs = 120000;                    // a hang guard: Chromium starts slowly under load

// What the owner window saw.
struct OwnerLog
{
    std::vector<UINT> messages;
    int probes = 0;
    HWND popup = nullptr;
    BOOL enabledWhileModal = TRUE;
    BOOL popupVisible = FALSE;
    RECT popupRect{};
    // What the probe looks for, and the message it then sends that window.
    const WCHAR* probeCaption = kPopupCaption;
    UINT probeMessage = WM_CLOSE;
    WPARAM probeWParam = 0;
};
OwnerLog* ownerLog = nullptr;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_BEACON_POPUP_CLOSING || msg == WM_BEACON_POPUP_CONNECT)
    {
        ownerLog->messages.push_back(msg);
        return 0;
    }
    if (msg == kProbe)
    {
        // The modal pop-up runs the library's own message loop; this message
        // reaches the program's window meanwhile.
        HWND popup = FindWindowW(nullptr, ownerLog->probeCaption);
        if (!popup || !IsWindowVisible(popup))
        {
            if (++ownerLog->probes < kMostProbes)
                PostMessageW(hwnd, kProbe, 0, 0);
            return 0;
        }
        ownerLog->popup = popup;
        ownerLog->enabledWhileModal = IsWindowEnabled(hwnd);
        ownerLog->popupVisible = IsWindowVisible(popup);
        GetWindowRect(popup, &ownerLog->popupRect);
        SendMessageW(popup, ownerLog->probeMessage, ownerLog->probeWParam, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class BeaconWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ownerLog = &log;
        WNDCLASSW cls{};
        cls.lpfnWndProc = OwnerProc;
        cls.lpszClassName = u"BeaconOwnerTest";
        RegisterClassW(&cls);
        owner = CreateWindowExW(0, u"BeaconOwnerTest", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 640,
                                480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        beacon = App().GetBeacon(TRUE);
        ASSERT_NE(beacon, nullptr);
        page = "file://" + root + "/files/page.html";
        Put("page.html", "<html><body>offers</body></html>");
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        ownerLog = nullptr;
        ShellTest::TearDown();
    }

    OwnerLog log;
    HWND owner = nullptr;
    CBeaconBase* beacon = nullptr;
    std::string page;
};

TEST_F(BeaconWindows, aModelessPopUpTellsTheProgramWindowThatOwnsItOfConnectAndClose)
{
    beacon->ShowPopupBrowser2(W(page).c_str(), owner, /*modal=*/0, nullptr, nullptr);
    ASSERT_NE(beacon->GetPopupBrowser2(), nullptr);

    // The program finds the library's window and may call on it.
    HWND popup = FindWindowW(nullptr, kPopupCaption);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, owner);
    EXPECT_TRUE(IsWindow(popup));
    EXPECT_TRUE(IsWindowVisible(popup));
    WCHAR name[64] = {};
    EXPECT_GT(GetClassNameW(popup, name, 64), 0);
    EXPECT_EQ(N(name), "#32770");
    DWORD process = 0;
    GetWindowThreadProcessId(popup, &process);
    EXPECT_EQ(process, static_cast<DWORD>(::getpid()));
    EXPECT_TRUE(IsWindowEnabled(owner)) << "a modeless pop-up leaves its owner enabled";

    // Connect, then the close box: each message once, to the owner.
    SendMessageW(popup, WM_COMMAND, MAKEWPARAM(kPopupConnectCommand, 0), 0);
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_BEACON_POPUP_CONNECT}));
    SendMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_BEACON_POPUP_CONNECT, WM_BEACON_POPUP_CLOSING}));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(beacon->GetPopupBrowser2(), nullptr);
    EXPECT_TRUE(IsWindow(owner));
}

TEST_F(BeaconWindows, aModalPopUpDisablesTheProgramWindowThatOwnsItUntilItCloses)
{
    PostMessageW(owner, kProbe, 0, 0);
    beacon->ShowPopupBrowser2(W(page).c_str(), owner, /*modal=*/1, nullptr, nullptr);
    ASSERT_NE(log.popup, nullptr) << "the pop-up was never seen, after " << log.probes << " looks";
    EXPECT_TRUE(log.popupVisible);
    EXPECT_FALSE(log.enabledWhileModal) << "the owner is disabled while the pop-up is up";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "and enabled again after";
    EXPECT_FALSE(IsWindow(log.popup));
    EXPECT_EQ(beacon->GetPopupBrowser2(), nullptr);
    // A modal pop-up ends its loop instead of telling its owner.
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(BeaconWindows, theUserIsAskedBeforeTheFirstExchangeAndMayDecline)
{
    // A service that would take the profile; the user never said to connect without asking.
    http::testing::LoopbackServer service{{}};
    service.SetHandler([](const http::testing::ReceivedRequest&) { return http::testing::Reply{.body = "<x/>"}; });
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerName", W(service.Url("/beacon")));
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerNameHTTP", W(service.Url("/beacon")));
    auto* client = static_cast<CLumioBeacon*>(beacon);
    client->SetSuppressErrorDisplay(1);

    // The library's question comes up over the program's window: "not now".
    log.probeCaption = kQuestionCaption;
    log.probeMessage = WM_COMMAND;
    log.probeWParam = MAKEWPARAM(kNotNow, BN_CLICKED);
    PostMessageW(owner, kProbe, 0, 0);
    CStdStrW page;
    EXPECT_TRUE(client->RunExchange(owner, kBeaconStatusDefault, /*operation=*/7, nullptr, &page));
    ASSERT_NE(log.popup, nullptr) << "the question was never seen, after " << log.probes << " looks";
    EXPECT_EQ(service.Connections(), 0) << "nothing reaches the service without the user's yes";
    EXPECT_EQ(fs::path(N(page)).filename().string(), "chose_not_to_connect.htm");
    EXPECT_EQ(client->GetHasConnected(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(BeaconWindows, thePopUpShowsTheLibrarysBannerPageServedFromItsResources)
{
    // The banner strip loads "res://<library>/banner.html", which links its
    // style sheet and picture by relative addresses: the grey of the style
    // sheet across the strip and the picture at its left show all three
    // arrived through the library's scheme in the program's process.
    const RECT placement{20, 20, 820, 620};
    beacon->ShowPopupBrowser2(W(page).c_str(), owner, /*modal=*/0, &placement, nullptr);
    HWND popup = FindWindowW(nullptr, kPopupCaption);
    ASSERT_NE(popup, nullptr);
    RECT area{};
    ASSERT_TRUE(GetClientRect(popup, &area));
    const int stripMiddle = kToolBarHeight + 20;
    auto bannerIn = [&]
    {
        const win::test::Image shot = win::test::RenderWindow(popup);
        return shot.At(area.right - 20, stripMiddle) == kBannerGrey && shot.At(5, kToolBarHeight + 5) != kBannerGrey;
    };
    const bool arrived = win::test::PumpUntil(bannerIn, kEngineLimitMs);
    const win::test::Image shot = win::test::RenderWindow(popup);
    ASSERT_EQ(shot.width, area.right - area.left) << "the library's copy renders its own window";
    const std::string path = (fs::path(root) / "popup-in-program.png").string();
    EXPECT_TRUE(win::test::SavePng(shot, path));
    EXPECT_TRUE(arrived) << "banner strip " << std::hex << shot.At(area.right - 20, stripMiddle) << ", picture "
                         << shot.At(5, kToolBarHeight + 5) << "; see " << path;
    SendMessageW(popup, WM_CLOSE, 0, 0);
}

TEST_F(BeaconWindows, theProgramsAndTheLibrarysWindowsNeverShareAHandle)
{
    std::set<HWND> programs{owner};
    for (int i = 0; i < 20; ++i)
    {
        HWND window = CreateWindowExW(0, u"BeaconOwnerTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        programs.insert(window);
    }
    beacon->ShowPopupBrowser2(W(page).c_str(), owner, /*modal=*/0, nullptr, nullptr);
    HWND popup = FindWindowW(nullptr, kPopupCaption);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(programs.count(popup), 0u) << popup;
    for (HWND window : programs)
    {
        WCHAR text[16] = {};
        GetWindowTextW(window, text, 16);
        EXPECT_NE(N(text), N(kPopupCaption));
        if (window != owner)
            DestroyWindow(window);
    }
    EXPECT_EQ(GetParent(popup), nullptr);
    SendMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_BEACON_POPUP_CLOSING}));
}
} // namespace

} // namespace beacon_windows_test
