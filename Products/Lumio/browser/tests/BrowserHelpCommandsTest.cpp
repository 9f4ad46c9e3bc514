// The browser's Help menu in this process, offscreen: Help > Contents opens
// the help file at the topic of the pane in use (the file list's by the
// view filter's selective bit), and a service page's address comes from a
// loopback service standing in for the maker's: an http page goes to the
// desktop, a file address is refused with message 21077. Signing out
// without an online frame keeps the next start signed out.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/VorBeacon/Beacon.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioBeacon.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserHelpCommands.h"

#include "LoopbackServer.h"

#include <mutex>

namespace browser_help_commands_test
{
using namespace shelltest;

// What HTML Help was asked: its command and data, by call.
std::vector<std::pair<UINT, DWORD_PTR>> helpAsked;
// Takes the place of HTML Help, so no help window opens. It is a plain function handed over by
// address and cannot reach the fixture, which is why it writes to a namespace variable that SetUp
// must clear before each test.
HWND RecordHelp(HWND, LPCWSTR, UINT command, DWORD_PTR data)
{
    helpAsked.emplace_back(command, data);
    return nullptr;
}

// Wraps the values in a SOAP answer, naming the elements by position: {"0", page} becomes
// <v0>0</v0><v1>page</v1>. Values go in unescaped, so one holding & or < would make the XML
// malformed.
std::string ServiceReply(const std::vector<std::string>& values)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<m:OpResponse xmlns:m=\"http://beacon.vorsystems.com/message/\">";
    for (std::size_t i = 0; i < values.size(); ++i)
        body += "<v" + std::to_string(i) + ">" + values[i] + "</v" + std::to_string(i) + ">";
    return body + "</m:OpResponse></soap:Body></soap:Envelope>";
}

std::string OperationOf(const std::string& envelope)
{
    // The operation is the first element with the prefix m. In "<m:GetBeaconURLEx xmlns:m=..." the
    // name starts 3 characters after the match and runs to the next space, giving
    // "GetBeaconURLEx". An envelope without "<m:" gives an empty string, which matches no
    // operation.
    const std::size_t open = envelope.find("<m:");
    return open == std::string::npos ? std::string() : envelope.substr(open + 3, envelope.find(' ', open) - open - 3);
}

class BrowserHelpCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        App();
        fs::create_directories(Path("pics"));
        helpAsked.clear();
        previousHelp = win::SetHtmlHelpHandler(&RecordHelp);
        server.SetHandler([this](const http::testing::ReceivedRequest& request) {
            // The handler shares page and asked with the test body, so both sides take this lock
            // around them.
            std::lock_guard guard(lock);
            const std::string operation = OperationOf(request.body);
            if (operation == "GetBeaconURLEx")
            {
                asked.push_back(request.body);
                return http::testing::Reply{.body = ServiceReply({"0", page})};
            }
            // Any other operation gets two zeros and is not recorded, so the size of asked counts
            // only the requests for a page's address.
            return http::testing::Reply{.body = ServiceReply({"0", "0"})};
        });
        // The address is taken from the running server and written to the settings before a test
        // opens its frame.
        const std::u16string url = W(server.Url("/beacon/service"));
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerName", url);
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BeaconServerNameHTTP", url);
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BypassBeaconConnect", 1);
        // Returning true reports the address as opened, though it is only noted and never reaches
        // the desktop.
        previousOpener = win::SetDesktopOpener([this](const std::u16string& address) {
            opened.push_back(N(address));
            return true;
        });
        // Answering IDOK at once keeps a message box from waiting for a user in an unattended run.
        previousBoxes = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The opener and the box answerer hold this fixture's address, so the previous handlers
        // must be back before the fixture is destroyed.
        win::SetHtmlHelpHandler(previousHelp);
        win::SetDesktopOpener(std::move(previousOpener));
        win::SetMessageBoxAnswerer(std::move(previousBoxes));
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    std::unique_ptr<CBrowserFrame> OpenFrame()
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        EXPECT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 900, 640, TRUE);
        frame->Navigate(W(Path("pics")));
        // The folder view may not exist yet when Navigate returns. Pumping messages until it does
        // lets a test use GetFolderView() on the returned frame.
        win::test::PumpUntil([&] { return frame->GetFolderView() != nullptr; });
        return frame;
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    http::testing::LoopbackServer server{{}};
    std::mutex lock;
    std::string page;
    std::vector<std::string> asked;
    std::vector<std::string> opened, boxes;
    win::HtmlHelpHandler previousHelp = nullptr;
    win::DesktopOpener previousOpener;
    win::MessageBoxAnswerer previousBoxes;
};

// Each row: the focus area and the view filter's mode; the topic.
TEST_F(BrowserHelpCommands, contentsOpensTheTopicOfThePaneInUse)
{
    struct Case
    {
        int area;
        DWORD mode;
        DWORD topic;
    };
    // The two file list rows differ only in bit 0x10 of the mode: 0x01 gives topic 20, 0x11 gives
    // 28. The favourites and no area at all have no topic, shown by 0.
    const Case cases[] = {
        {CBrowserFrame::kFocusFolders, 0, 21},    {CBrowserFrame::kFocusCategories, 0, 22},
        {CBrowserFrame::kFocusCalendar, 0, 23},   {CBrowserFrame::kFocusImageBasket, 0, 27},
        {CBrowserFrame::kFocusBurnBasket, 0, 70}, {CBrowserFrame::kFocusList, 0x01, 20},
        {CBrowserFrame::kFocusList, 0x11, 28},    {CBrowserFrame::kFocusSearch, 0, 24},
        {CBrowserFrame::kFocusProperties, 0, 26}, {CBrowserFrame::kFocusFavourites, 0, 0},
        {CBrowserFrame::kNoFocusArea, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBrowserHelpCommands::TopicOfArea(c.area, c.mode), c.topic) << c.area << " " << c.mode;

    // Through the frame: the list has the focus.
    std::unique_ptr<CBrowserFrame> frame = OpenFrame();
    ::SetFocus(frame->GetFolderView()->GetListWindow());
    // SendMessageW returns only after the frame has handled the command, so the record can be
    // checked right away.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserHelpCommands::kContents, 0);
    // An assertion rather than an expectation, because the next line indexes the vector and must
    // not run when it is empty.
    ASSERT_EQ(helpAsked.size(), 1u);
    EXPECT_EQ(helpAsked[0], (std::pair<UINT, DWORD_PTR>{HH_HELP_CONTEXT, 20}));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserHelpCommands::kWhatsNew, 0);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserHelpCommands::kTableOfContents, 0);
    ASSERT_EQ(helpAsked.size(), 3u);
    EXPECT_EQ(helpAsked[1], (std::pair<UINT, DWORD_PTR>{HH_HELP_CONTEXT, 13}));
    EXPECT_EQ(helpAsked[2], (std::pair<UINT, DWORD_PTR>{HH_DISPLAY_TOC, 0}));
    DestroyWindow(frame->GetSafeHwnd());
}

// The service's answer for support (page 2): an http page is opened; a file
// address is not, message 21077 says so.
TEST_F(BrowserHelpCommands, aServicePagesAddressIsOpenedOnlyWhenItIsAWebPage)
{
    std::unique_ptr<CBrowserFrame> frame = OpenFrame();
    if (auto* beacon = dynamic_cast<CLumioBeacon*>(App().GetBeacon(TRUE)))
        beacon->SetSuppressErrorDisplay(1);
    const std::string web = "http://127.0.0.1:" + std::to_string(server.Port()) + "/support";
    {
        // The inner block releases the lock before the command is sent. The handler needs the same
        // lock to answer, so holding it across SendMessageW could leave the command waiting for a
        // reply that cannot come.
        std::lock_guard guard(lock);
        page = web;
    }
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 2023, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{web}));
    EXPECT_TRUE(boxes.empty());
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(Sent(asked[0], "nSource"), "2") << "the page's number";
        page = "file:///etc/passwd";
    }
    // The same command again, now answered with the file address. The count of opened must stay at
    // 1, left from the first round.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 2023, 0);
    EXPECT_EQ(opened.size(), 1u) << "nothing more opened";
    EXPECT_EQ(boxes, (std::vector<std::string>{N(LoadAppString(CBrowserHelpCommands::kTextCannotOpen).GetString())}));
    DestroyWindow(frame->GetSafeHwnd());
}

// Without an online frame: the next start is not signed in; OnlineFlags
// absent stays -1 (every bit, the sign-out's among them).
TEST_F(BrowserHelpCommands, signingOutWithoutAnOnlineFrameKeepsTheNextStartSignedOut)
{
    std::unique_ptr<CBrowserFrame> frame = OpenFrame();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserHelpCommands::kSignOut, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\VorOnline", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The starting values differ from the expected ones (0 against 0xFFFFFFFF, 7 against 0), so a
    // value that was never read cannot pass.
    DWORD flags = 0, state = 7, size = sizeof flags;
    EXPECT_EQ(RegQueryValueExW(key, u"OnlineFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size),
              ERROR_SUCCESS);
    // RegQueryValueExW overwrites size with the number of bytes it returned, so it is set anew
    // before each read.
    size = sizeof state;
    EXPECT_EQ(RegQueryValueExW(key, u"OnlineLoggedInStateAtLaunch", nullptr, nullptr, reinterpret_cast<BYTE*>(&state),
                               &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The missing value counts as 0xFFFFFFFF, and adding a bit to that changes nothing.
    EXPECT_EQ(flags, 0xFFFFFFFFu);
    EXPECT_EQ(state, 0u);
    // A value there keeps its bits and gains the sign-out's.
    SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\VorOnline", u"OnlineFlags", 0x10);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserHelpCommands::kSignOut, 0);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\VorOnline", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    size = sizeof flags;
    // The result needs no check: after a failed read flags would still hold 0xFFFFFFFF from above
    // and fail the comparison.
    RegQueryValueExW(key, u"OnlineFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size);
    RegCloseKey(key);
    // 0x10 was there before and the sign-out adds 0x04, which makes 0x14.
    EXPECT_EQ(flags, 0x14u);
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace browser_help_commands_test
