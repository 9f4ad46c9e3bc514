// The batch wizard's sheet on a screen of 1920 x 1400 (offscreen screen
// file): compact pages below a work area of 650 scaled pixels, its
// placement in "BatchWndPos" (a minimised one reopening normal, or maximised
// when it was maximised before), growing with its buttons, grip and divider
// at the bottom right and its pages grown (also those Next and Back show
// afterwards), and its tracking sizes. On the small screen of the default
// offscreen platform it opens maximised whatever was stored.
#include "BatchWizardTestSupport.h"

#include "Platform/win32/Registry.h"
#include "Platform/windows/Monitor.h"

#include <cstring>
#include <fstream>

namespace batch_wizard_sheet_test
{
using namespace wizardtest;

// A page after the main page: any child template of the program does.
class CSecondPage : public CPropertyPage
{
public:
    CSecondPage() : CPropertyPage(CBatchProcessFileListDlg::kTemplate) {}
};

// The screen this process's GUI is made on: large, unless the suite keeps
// the platform's own.
void MakeGui(bool large)
{
    if (large)
    {
        const std::string screens = std::string(LUMIO_BINARY_DIR) + "/batch-wizard-screens.json";
        std::ofstream out(screens);
        out << R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1400, "logicalDpi": 96,)"
            << R"( "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        out.close();
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    }
    win::test::InitGui();
}

CRect ClientRectOf(HWND window, int id)
{
    HWND control = ::GetDlgItem(window, id);
    CRect r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class ABatchWizardSheet : public WizardTest
{
protected:
    // Before the fixture: its host makes a window, and with it the GUI.
    static void SetUpTestSuite() { MakeGui(/*large=*/true); }
    void SetUp() override
    {
        WizardTest::SetUp();
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY), &info);
        if (info.rcMonitor.right - info.rcMonitor.left != 1920)
            GTEST_SKIP() << "this process's GUI was made on another screen (" << info.rcMonitor.right << " x " << info.rcMonitor.bottom << "); ctest runs the suite in a process of its own";
    }
    void TearDown() override
    {
        win::test::SetMonitorWorkArea(0, nullptr);
        SetBatchWizardLaterPages(nullptr);
        WizardTest::TearDown();
    }
    const std::u16string placementKey = std::u16string(LUMIO_PRODUCT_KEY) + u"\\BatchProcessor";
    void StorePlacement(const WINDOWPLACEMENT& placement)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, placementKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"BatchWndPos", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
        RegCloseKey(key);
    }
    bool StoredPlacement(WINDOWPLACEMENT& placement)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, placementKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = sizeof placement, type = 0;
        const bool read = RegQueryValueExW(key, u"BatchWndPos", nullptr, &type, reinterpret_cast<BYTE*>(&placement),
                                           &size) == ERROR_SUCCESS &&
                          type == REG_BINARY && size == 44;
        RegCloseKey(key);
        return read;
    }
};

// A work area 649 pixels high (at 96 dots an inch) makes compact pages: no
// header strip; 650 keeps it.
TEST_F(ABatchWizardSheet, hidesTheHeaderStripOnAWorkAreaLowerThan650ScaledPixels)
{
    struct Case
    {
        int height;
        bool compact;
    };
    for (const Case c : {Case{649, true}, Case{650, false}})
    {
        SCOPED_TRACE(c.height);
        const RECT work{0, 0, 1920, c.height};
        win::test::SetMonitorWorkArea(0, &work);
        CDirRefTable files;
        CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
        bool titleShown = true, lineShown = true;
        DWORD pageFlags = 0;
        ASSERT_TRUE(RunWizard(wizard, files,
                              {[&] { return MainReady(wizard); },
                               [&] {
                                   titleShown = ::IsWindowVisible(
                                                    ::GetDlgItem(wizard.GetSafeHwnd(), IDC_PROPSHEET_HEADER_TITLE)) != 0;
                                   lineShown =
                                       ::IsWindowVisible(::GetDlgItem(wizard.GetSafeHwnd(), IDC_PROPSHEET_HEADER_LINE)) != 0;
                                   pageFlags = Main(wizard)->m_psp.dwFlags;
                                   WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                                   return true;
                               }}));
        EXPECT_EQ(wizard.IsCompact(), c.compact);
        EXPECT_EQ(wizard.maxTrackHeight, c.height);
        EXPECT_EQ(titleShown, !c.compact);
        EXPECT_EQ(lineShown, !c.compact);
        EXPECT_EQ((pageFlags & PSP_HIDEHEADER) != 0, c.compact);
        EXPECT_NE(pageFlags & PSP_HASHELP, 0u);
    }
}

// Closing stores the window's place; the next wizard opens there. A stored
// minimised placement opens normal, or maximised when it was maximised
// before it was minimised.
TEST_F(ABatchWizardSheet, keepsItsPlacementAndNeverReopensMinimised)
{
    CDirRefTable files;
    CRect moved;
    {
        CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
        ASSERT_TRUE(RunWizard(wizard, files,
                              {[&] { return MainReady(wizard); },
                               [&] {
                                   CRect r;
                                   wizard.GetWindowRect(&r);
                                   moved = CRect(120, 90, 120 + r.Width() + 60, 90 + r.Height() + 40);
                                   wizard.MoveWindow(moved.left, moved.top, moved.Width(), moved.Height());
                                   WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                                   return true;
                               }}));
    }
    WINDOWPLACEMENT stored{};
    ASSERT_TRUE(StoredPlacement(stored));
    EXPECT_EQ(CRect(stored.rcNormalPosition), moved);
    EXPECT_EQ(stored.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    struct Case
    {
        const char* what;
        UINT showCmd;
        UINT flags;
        bool zoomed;
        CRect rect;
    };
    const Case cases[] = {
        {"as stored", SW_SHOWNORMAL, 0, false, moved},
        {"minimised", SW_SHOWMINIMIZED, 0, false, moved},
        {"minimised from maximised", SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, true, CRect()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WINDOWPLACEMENT placement = stored;
        placement.showCmd = c.showCmd;
        placement.flags = c.flags;
        StorePlacement(placement);
        CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
        bool iconic = true, zoomed = !c.zoomed;
        CRect shown;
        ASSERT_TRUE(RunWizard(wizard, files,
                              {[&] { return MainReady(wizard); },
                               [&] {
                                   iconic = ::IsIconic(wizard.GetSafeHwnd()) != FALSE;
                                   zoomed = ::IsZoomed(wizard.GetSafeHwnd()) != FALSE;
                                   wizard.GetWindowRect(&shown);
                                   WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                                   return true;
                               }}));
        EXPECT_FALSE(iconic);
        EXPECT_EQ(zoomed, c.zoomed);
        if (!c.zoomed)
            EXPECT_EQ(shown, c.rect);
    }
}

// Grown by the user, the sheet keeps Next, the grip and the divider at the
// bottom right, stretches the divider and grows the page by as much; the
// page after it, made by Next, and the main page again after Back take the
// grown size. It cannot be made smaller than its first size nor larger than
// the work area.
TEST_F(ABatchWizardSheet, growsItsPagesAndKeepsItsControlsAtTheBottomRight)
{
    SetBatchWizardLaterPages([](const BatchWizardPageArgs&) {
        std::vector<std::unique_ptr<CPropertyPage>> later;
        later.push_back(std::make_unique<CSecondPage>());
        return later;
    });
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    constexpr int kWider = 100, kHigher = 80;
    CRect client0, next0, grip0, divider0, page0, client1, next1, grip1, divider1, page1, second, back;
    MINMAXINFO tracking{};
    CRect firstWindow;
    ASSERT_TRUE(RunWizard(
        wizard, files,
        {[&] { return MainReady(wizard); },
         [&] {
             HWND sheet = wizard.GetSafeHwnd();
             wizard.GetClientRect(&client0);
             next0 = ClientRectOf(sheet, ID_WIZNEXT);
             grip0 = ClientRectOf(sheet, CBatchProcessWizard::kSizeGrip);
             divider0 = ClientRectOf(sheet, IDC_PROPSHEET_DIVIDER);
             page0 = ClientRectOf(sheet, IDC_PROPSHEET_FIRST_PAGE);
             wizard.GetWindowRect(&firstWindow);
             ::SendMessageW(sheet, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&tracking));
             return win::test::SizeAsUser(sheet, firstWindow.Width() + kWider, firstWindow.Height() + kHigher);
         },
         [&] {
             return Until([&] {
                 CRect c;
                 wizard.GetClientRect(&c);
                 return c.Width() == client0.Width() + kWider;
             });
         },
         [&] {
             HWND sheet = wizard.GetSafeHwnd();
             wizard.GetClientRect(&client1);
             next1 = ClientRectOf(sheet, ID_WIZNEXT);
             grip1 = ClientRectOf(sheet, CBatchProcessWizard::kSizeGrip);
             divider1 = ClientRectOf(sheet, IDC_PROPSHEET_DIVIDER);
             page1 = ClientRectOf(sheet, IDC_PROPSHEET_FIRST_PAGE);
             ::SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0);
             return true;
         },
         [&] { return Until([&] { return wizard.GetActiveIndex() == 1; }); },
         [&] {
             second = ClientRectOf(wizard.GetSafeHwnd(), IDC_PROPSHEET_FIRST_PAGE + 1);
             ::SendMessageW(wizard.GetSafeHwnd(), WM_COMMAND, ID_WIZBACK, 0);
             return true;
         },
         [&] { return Until([&] { return wizard.GetActiveIndex() == 0; }); },
         [&] {
             back = ClientRectOf(wizard.GetSafeHwnd(), IDC_PROPSHEET_FIRST_PAGE);
             WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
             return true;
         }}));
    ASSERT_EQ(client1.Height(), client0.Height() + kHigher);
    EXPECT_EQ(next1, next0 + CPoint(kWider, kHigher));
    EXPECT_EQ(grip1, grip0 + CPoint(kWider, kHigher));
    EXPECT_EQ(grip1.right, client1.right);
    EXPECT_EQ(grip1.bottom, client1.bottom);
    EXPECT_EQ(divider1.Width(), divider0.Width() + kWider);
    EXPECT_EQ(divider1.top, divider0.top + kHigher);
    EXPECT_EQ(page1.TopLeft(), page0.TopLeft());
    EXPECT_EQ(page1.Width(), page0.Width() + kWider);
    EXPECT_EQ(page1.Height(), page0.Height() + kHigher);
    EXPECT_EQ(second, page1);
    EXPECT_EQ(back, page1);
    // The tracking sizes: the first size at least, the work area at most.
    EXPECT_EQ(tracking.ptMinTrackSize.x, firstWindow.Width());
    EXPECT_EQ(tracking.ptMinTrackSize.y, firstWindow.Height());
    EXPECT_EQ(tracking.ptMaxTrackSize.x, wizard.maxTrackWidth);
    EXPECT_EQ(tracking.ptMaxTrackSize.y, wizard.maxTrackHeight);
    EXPECT_GT(wizard.maxTrackHeight, 0);
}

// On the default offscreen screen, smaller than the sheet's first client
// area, the wizard opens maximised and leaves the stored placement alone.
class ABatchWizardOnASmallScreen : public WizardTest
{
protected:
    static void SetUpTestSuite() { MakeGui(/*large=*/false); }
};

TEST_F(ABatchWizardOnASmallScreen, opensMaximisedWhateverWasStored)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{10, 10, 300, 200};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(LUMIO_PRODUCT_KEY) + u"\\BatchProcessor").c_str(), 0,
                              nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"BatchWndPos", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
    RegCloseKey(key);
    CDirRefTable files;
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    bool zoomed = false;
    CRect client, monitor;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               zoomed = ::IsZoomed(wizard.GetSafeHwnd()) != FALSE;
                               client = wizard.GetInitialClientRect();
                               MONITORINFO info{};
                               info.cbSize = sizeof info;
                               GetMonitorInfoW(MonitorFromWindow(wizard.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info);
                               monitor = info.rcMonitor;
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    ASSERT_TRUE(monitor.Width() < client.Width() || monitor.Height() < client.Height())
        << "the default screen is " << monitor.Width() << " x " << monitor.Height();
    EXPECT_TRUE(zoomed);
}
} // namespace batch_wizard_sheet_test
