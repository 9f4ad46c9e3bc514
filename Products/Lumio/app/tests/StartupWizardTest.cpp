// The start-up wizard: its pages and panels, Back, Next and jumps, the
// "startup://" links of its two web views, the preferences it writes (into
// the option groups at once, into the registry only on OK), and the wizard
// over the real pages in the web engine, rendered.
#include "ShellTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/WebApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/StartupWizard.h"

#include <map>

namespace startup_wizard_test {

using namespace shelltest;

namespace
{
// A browser control that notes the addresses it is sent to and fires the
// events a test gives it.
class CPageBrowser : public IWebBrowserControl
{
public:
    bool IsNewer() const override { return true; }
    // Nothing is loaded: the address is only appended, so a test can compare the last one or count
    // how many were sent.
    void Navigate(const std::u16string& url) override { addresses.push_back(url); }
    void Navigate2(const std::vector<BYTE>&) override {}
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void GoSearch() override {}
    void Refresh() override {}
    void Stop() override {}
    // Kept so that the layout test can compare the browser's size with the rectangle the wizard
    // gives its menu.
    void SetRect(const RECT& r) override { rect = r; }
    void Show(bool) override {}
    void ActivateUI() override {}
    bool TranslateAccelerator(const MSG&) override { return false; }
    // The host's event handler is held until Unadvise clears it; Leave fires through it, and
    // without one a navigation counts as not refused.
    void Advise(std::function<void(DISPID, std::vector<WebEventArg>&)> s) override { sink = std::move(s); }
    void Unadvise() override { sink = nullptr; }

    // The engine is about to leave the page for `url`: true when the host refused.
    bool Leave(const std::u16string& url)
    {
        // The seven arguments follow the parameter order of BeforeNavigate2: dispatch object, URL,
        // flags, target frame, post data, headers, cancel. The handler answers by writing through
        // the pointer to the local `cancel`, which works because the call below is synchronous.
        VARIANT_BOOL cancel = VARIANT_FALSE;
        std::vector<WebEventArg> args{std::monostate{}, url,    0L, std::u16string(), std::monostate{},
                                      std::u16string(), &cancel};
        if (sink)
            sink(DISPID_BEFORENAVIGATE2, args);
        // VARIANT_TRUE is -1, not 1, so a handler has to store exactly that value to count as a
        // refusal.
        return cancel == VARIANT_TRUE;
    }
    // Empty when nothing was navigated, so a comparison with an expected address fails instead of
    // reading past an empty vector.
    std::u16string Last() const { return addresses.empty() ? std::u16string() : addresses.back(); }

    std::vector<std::u16string> addresses;
    RECT rect{};
    std::function<void(DISPID, std::vector<WebEventArg>&)> sink;
};

// The wizard, running `script` once it is open; the script ends it.
class ScriptedWizard : public CStartupWizardDlg
{
    DECLARE_MESSAGE_MAP()
public:
    // Posted by OnInitDialog to the wizard itself and routed to OnRunScript by the message map.
    static constexpr UINT kRunScript = WM_APP + 91;
    // The order of the AddPanel calls fixes the panel indices: the page panel is 0 and the three
    // preference panels are 1 to 3. The tests cast GetPanel(index) to these classes with
    // static_cast, so a changed order would make those casts wrong.
    ScriptedWizard(CWnd* parent, int viewer, int catalogFound, COptions* options,
                   std::function<void(ScriptedWizard&)> script)
        : CStartupWizardDlg(parent, viewer, catalogFound, options), script(std::move(script))
    {
        AddPanel(std::make_unique<CStartupHTMLDlg>(this), CStartupHTMLDlg::IDD);
        AddPanel(std::make_unique<CStartupPrefs1Dlg>(this), CStartupPrefs1Dlg::IDD);
        AddPanel(std::make_unique<CStartupPrefs2Dlg>(this), CStartupPrefs2Dlg::IDD);
        AddPanel(std::make_unique<CStartupPrefs3Dlg>(this), CStartupPrefs3Dlg::IDD);
    }
    BOOL OnInitDialog() override
    {
        CStartupWizardDlg::OnInitDialog();
        // Posted rather than called, so the script runs from the modal loop after initialisation
        // has returned, with the first page already chosen and both browsers created.
        PostMessage(kRunScript);
        return TRUE;
    }
    LRESULT OnRunScript(WPARAM, LPARAM)
    {
        script(*this);
        return 0;
    }
    // Sends the command a button would send, then pumps so that posted follow-up work is done
    // before the caller looks. It goes straight to the dialog, so it neither checks whether the
    // button is enabled nor toggles a check box; a test of a check box sets the state itself
    // first.
    void Click(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
        win::test::PumpUntilIdle();
    }
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }
    std::string Text(int id) const
    {
        CString text;
        GetDlgItemText(id, text);
        return N(text.GetString());
    }
    // The host window is the key under which the fixture's factory filed the browser; pass it to
    // Browser() to reach the menu's one, and HtmlHost() for the page panel's.
    HWND MenuHost() { return GetMenu().GetHostWindow(); }
    HWND HtmlHost() { return static_cast<CStartupHTMLDlg*>(GetPanel(kHtmlPanel))->GetHtml().GetHostWindow(); }
    // IsWindowVisible also looks at the parents, so a panel counts as shown only while the wizard
    // itself is visible.
    bool PanelShown(int index) { return ::IsWindowVisible(GetPanel(index)->GetSafeHwnd()) != FALSE; }

private:
    std::function<void(ScriptedWizard&)> script;
};

// Messages without an entry here go on to the map of CStartupWizardDlg, so the real handlers for
// buttons and panels stay in force.
BEGIN_MESSAGE_MAP(ScriptedWizard, CStartupWizardDlg)
ON_MESSAGE(ScriptedWizard::kRunScript, OnRunScript)
END_MESSAGE_MAP()

// A frame that notes the commands it runs and whether the wizard showed then.
struct CommandLog
{
    // Runs parallel to wizardVisible: FrameProc appends one entry to each for every command it
    // logs.
    std::vector<UINT> commands;
    std::vector<bool> wizardVisible;
    // Filled in by the script, since the handle exists only once the wizard is open. While it is
    // null, commands are logged as "not visible".
    HWND wizard = nullptr;
};
// A global because the window procedure has no other way to the fixture. It points at the
// fixture's own log between SetUp and TearDown and is null otherwise, which turns logging off.
CommandLog* commandLog = nullptr;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && commandLog)
    {
        commandLog->commands.push_back(LOWORD(wParam));
        // Visibility is sampled while the command is being handled; the wizard may show again
        // right after, so a later look would miss the hiding.
        commandLog->wizardVisible.push_back(commandLog->wizard && IsWindowVisible(commandLog->wizard));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives each test a hidden frame as the wizard's parent, an option store, a program folder under
// the test root and recording browsers in place of the web engine. Run() opens a wizard over these
// and blocks until its script has ended it.
class StartupWizard : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The factory captures this fixture, so TearDown has to take it out again before the
        // fixture dies.
        CContainer::RegisterControlFactory(u"Shell.Explorer",
                                           [this](HWND host)
                                           {
                                               auto browser = std::make_unique<CPageBrowser>();
                                               // Only a raw pointer is kept; ownership goes to the
                                               // caller. The entry is not removed when the browser
                                               // dies, so Browser() may be used only while the
                                               // wizard is open, that is inside a script.
                                               browsers[host] = browser.get();
                                               return browser;
                                           });
        // Ends in a slash because the folder and page names are appended to it directly.
        program = root + "/program/";
        ASSERT_TRUE(EnsureWindowClass(u"WizardTestFrame", FrameProc));
        frame = CreateWindowExW(0, u"WizardTestFrame", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        commandLog = &log;
        // Uses the same registry key that StoredDword reads, so a test can tell what sits in the
        // store from what has been saved.
        store = std::make_unique<COptions>(CString(LUMIO_PRODUCT_KEY));
    }
    void TearDown() override
    {
        // Cleared first, so that a command arriving while the frame is destroyed is not logged.
        commandLog = nullptr;
        store.reset();
        // Null when an assertion in SetUp stopped it before the frame was made.
        if (frame)
            DestroyWindow(frame);
        CContainer::RegisterControlFactory(u"Shell.Explorer", nullptr);
        ShellTest::TearDown();
    }
    // A window class stays registered after the test that made it, and registering the same name
    // again fails. The lookup therefore comes first and makes repeated calls succeed. When the
    // class exists, `proc` is not applied, so one name must go with one procedure.
    static bool EnsureWindowClass(const WCHAR* name, WNDPROC proc)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (GetClassInfoExW(nullptr, name, &wc))
            return true;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        return RegisterClassExW(&wc) != 0;
    }
    // Pages 0 .. count - 1 in the program's "startup" folder.
    void WritePages(int count)
    {
        fs::create_directories(program + "startup");
        for (int page = 0; page < count; ++page)
            std::ofstream(program + "startup/" + std::to_string(page) + ".html")
                << "<p>page " << page << "</p>";
        // Has no number for a name and so does not count as a page: WritePages(12) gives a last
        // page of 11 with or without it.
        std::ofstream(program + "startup/menu.html") << "<p>menu</p>";
    }
    // Returns the code the wizard ended with. DoModal does not return before the wizard has ended,
    // which is why scripts can capture the test's locals by reference. The options may be null.
    INT_PTR Run(int viewer, int catalogFound, std::function<void(ScriptedWizard&)> script, COptions* options)
    {
        ScriptedWizard wizard(CWnd::FromHandle(frame), viewer, catalogFound, options, std::move(script));
        // Has to come before DoModal: by the time the script runs, the wizard has already counted
        // its pages and sent both browsers to their addresses.
        wizard.SetProgramFolder(U(program));
        return wizard.DoModal();
    }
    INT_PTR Run(int viewer, int catalogFound, std::function<void(ScriptedWizard&)> script)
    {
        return Run(viewer, catalogFound, std::move(script), store.get());
    }
    std::u16string PageAddress(int page) const
    {
        return U("file://" + program + "startup/" + std::to_string(page) + ".html");
    }
    // The query tells the menu which entry is current. MenuAddress(9, 1, 0) ends in
    // "menu.html?founddb=1&pagenum=9&viewer=0"; note that the page comes first in the parameters
    // but second in the query.
    std::u16string MenuAddress(int page, int found, int viewer) const
    {
        return U("file://" + program + "startup/menu.html?founddb=" + std::to_string(found) +
                 "&pagenum=" + std::to_string(page) + "&viewer=" + std::to_string(viewer));
    }
    // Widens byte by byte without decoding, so the text has to be ASCII; the test paths and
    // addresses go through here.
    static std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    CPageBrowser& Browser(HWND host)
    {
        // Stands in for a host without a browser. Its address list is empty, so an expectation on
        // Last() fails rather than the test crashing on a missing entry.
        static CPageBrowser none;
        auto it = browsers.find(host);
        return it == browsers.end() ? none : *it->second;
    }
    // The tests take 0xFFFFFFFF as "no such value stored".
    DWORD StoredDword(const WCHAR* name) { return GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, name); }

    std::string program;
    HWND frame = nullptr;
    CommandLog log;
    std::unique_ptr<COptions> store;
    // Does not own the browsers; see the factory in SetUp.
    std::map<HWND, CPageBrowser*> browsers;
};
} // namespace

TEST_F(StartupWizard, startsAtItsFirstPageAndCountsThePagesOfItsFolder)
{
    // `first` is 0 with a catalog found and 1 without. `last` is normally pages - 1, so 12 gives
    // 11, and one less from a viewer, so 12 gives 10 and 2 gives 0.
    struct Case
    {
        int pages;
        int viewer;
        int found;
        int first;
        int last;
    };
    // A missing folder counts no page; one page is the last; from a viewer
    // the last page is not reached.
    const Case cases[] = {
        {12, 0, 1, 0, 11}, {12, 0, 0, 1, 11}, {12, 1, 0, 1, 10},
        {1, 0, 0, 1, 1},   {0, 0, 0, 1, 0},   {2, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.pages << " pages, viewer " << c.viewer << ", catalog " << c.found);
        // Pages left from the case before would be counted too: after the 12-page cases, the
        // one-page case would still find pages 1 to 11.
        fs::remove_all(program);
        if (c.pages > 0)
            WritePages(c.pages);
        // These start at values the expectations reject, so a script that did not run cannot pass.
        int current = -1, last = -1;
        bool backEnabled = true, htmlShown = false, prefsHidden = false;
        std::u16string menuAddress, pageAddress;
        const INT_PTR result = Run(c.viewer, c.found,
                                   [&](ScriptedWizard& w)
                                   {
                                       current = w.GetCurrentPage();
                                       last = w.GetLastPage();
                                       backEnabled = w.Enabled(CStartupWizardDlg::kBack);
                                       htmlShown = w.PanelShown(CStartupWizardDlg::kHtmlPanel);
                                       prefsHidden = !w.PanelShown(1) && !w.PanelShown(2) && !w.PanelShown(3);
                                       menuAddress = Browser(w.MenuHost()).Last();
                                       pageAddress = Browser(w.HtmlHost()).Last();
                                       w.EndDialog(IDCANCEL);
                                   });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(current, c.first);
        EXPECT_EQ(last, c.last);
        // Back is off on the first page whichever number that is: 0 with a catalog, 1 without.
        EXPECT_FALSE(backEnabled);
        EXPECT_TRUE(htmlShown);
        EXPECT_TRUE(prefsHidden);
        EXPECT_EQ(N(menuAddress), N(MenuAddress(c.first, c.found, c.viewer)));
        // Holds even where the file is missing: in the one-page case only 0.html exists, yet the
        // wizard asks for page 1.
        EXPECT_EQ(N(pageAddress), N(PageAddress(c.first)));
    }
}

TEST_F(StartupWizard, theLayoutSplitsMenuPanelAndButtonStrip)
{
    WritePages(3);
    RECT client{}, menuRect{}, panelRect{}, buttons{}, panelWindow{};
    RECT menuBrowser{};
    Run(0, 0,
        [&](ScriptedWizard& w)
        {
            ::GetClientRect(w.m_hWnd, &client);
            menuRect = w.GetMenuRect();
            panelRect = w.GetPanelRect();
            buttons = w.GetButtonRect();
            ::GetWindowRect(w.GetPanel(CStartupWizardDlg::kHtmlPanel)->GetSafeHwnd(), &panelWindow);
            // A null source window means screen coordinates. The two points are the rectangle's
            // corners, so afterwards it can be compared with GetPanelRect, which is in the
            // wizard's client coordinates.
            MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&panelWindow), 2);
            menuBrowser = Browser(w.MenuHost()).rect;
            w.EndDialog(IDCANCEL);
        });
    // The menu is as wide as text 21533 says.
    EXPECT_EQ(menuRect.right - menuRect.left, 180);
    // The strip for the buttons takes the lowest 45 pixels over the client area; the menu and the
    // panel end where it begins.
    EXPECT_EQ(menuRect.bottom, client.bottom - 45);
    EXPECT_EQ(panelRect.left, 180);
    EXPECT_EQ(panelRect.right, client.right);
    EXPECT_EQ(buttons.top, client.bottom - 45);
    EXPECT_EQ(buttons.bottom, client.bottom);
    // The panel window has to cover the panel rectangle exactly on all four sides, not merely lie
    // inside it.
    EXPECT_EQ(panelWindow.left, panelRect.left);
    EXPECT_EQ(panelWindow.top, panelRect.top);
    EXPECT_EQ(panelWindow.right, panelRect.right);
    EXPECT_EQ(panelWindow.bottom, panelRect.bottom);
    EXPECT_EQ(menuBrowser.right, 180) << "the menu's browser fills its rectangle";
    EXPECT_EQ(menuBrowser.bottom, client.bottom - 45);
}

TEST_F(StartupWizard, backAndNextWalkThePagesAndTheLastPageFinishes)
{
    WritePages(12);
    std::vector<std::string> steps;
    const INT_PTR result =
        Run(0, 0,
            [&](ScriptedWizard& w)
            {
                // Puts page, panel and button states into one line of text, so the whole walk is
                // compared in order at the end and a failure shows the step that went astray.
                auto note = [&](const char* what)
                {
                    steps.push_back(std::string(what) + " page " + std::to_string(w.GetCurrentPage()) +
                                    " panel " + std::to_string(w.GetVisiblePanel()) + " back " +
                                    (w.Enabled(CStartupWizardDlg::kBack) ? "on" : "off") + " next '" +
                                    w.Text(CStartupWizardDlg::kNext) + "' close " +
                                    (w.Enabled(IDOK) ? "on" : "off"));
                };
                w.Click(CStartupWizardDlg::kNext);
                note("next");
                // The walk began on page 1 and one Next led to page 2; six more lead to page 8,
                // the first of the three preference pages. Pages 8, 9 and 10 show panels 1, 2 and
                // 3 instead of a web page.
                for (int i = 0; i < 6; ++i)
                    w.Click(CStartupWizardDlg::kNext);
                note("next");
                EXPECT_TRUE(w.PanelShown(CStartupWizardDlg::kFolderPanel));
                EXPECT_FALSE(w.PanelShown(CStartupWizardDlg::kHtmlPanel));
                w.Click(CStartupWizardDlg::kNext);
                note("next");
                w.Click(CStartupWizardDlg::kNext);
                note("next");
                // Page 11 is the last of 12: it returns to the page panel, Next turns into Finish,
                // and the Close button goes off since Finish now does its work.
                w.Click(CStartupWizardDlg::kNext);
                note("next");
                w.Click(CStartupWizardDlg::kBack);
                note("back");
                w.Click(CStartupWizardDlg::kBack);
                note("back");
                // From page 9 through 8 to 7, which leaves the preference pages, so the page panel
                // has to come back with its own page loaded.
                w.Click(CStartupWizardDlg::kBack);
                w.Click(CStartupWizardDlg::kBack);
                EXPECT_EQ(N(Browser(w.HtmlHost()).Last()), N(PageAddress(7)))
                    << "the page panel shows its page again";
                EXPECT_TRUE(w.PanelShown(CStartupWizardDlg::kHtmlPanel));
                // 7 - 6 = 1, the first page without a catalog, where Back goes off again.
                for (int i = 0; i < 6; ++i)
                    w.Click(CStartupWizardDlg::kBack);
                note("back");
                EXPECT_EQ(N(Browser(w.MenuHost()).Last()), N(MenuAddress(1, 0, 0)));
                // 1 + 10 = 11, the last page once more; the click after the note ends the wizard.
                for (int i = 0; i < 10; ++i)
                    w.Click(CStartupWizardDlg::kNext);
                note("next");
                // Next on the last page acts as OK.
                w.Click(CStartupWizardDlg::kNext);
            });
    // No script line ends the dialog here, so this result comes from the Finish click alone.
    EXPECT_EQ(result, IDOK);
    const std::vector<std::string> expected = {
        "next page 2 panel 0 back on next '&Next >' close on",
        "next page 8 panel 1 back on next '&Next >' close on",
        "next page 9 panel 2 back on next '&Next >' close on",
        "next page 10 panel 3 back on next '&Next >' close on",
        "next page 11 panel 0 back on next '&Finish' close off",
        "back page 10 panel 3 back on next '&Next >' close on",
        "back page 9 panel 2 back on next '&Next >' close on",
        "back page 1 panel 0 back off next '&Next >' close on",
        "next page 11 panel 0 back on next '&Finish' close off",
    };
    EXPECT_EQ(steps, expected);
}

TEST_F(StartupWizard, menuLinksJumpToTheirPageAndPanelAndNeverLoad)
{
    // `page` and `panel` are compared only when `parsed` is true; for refused links they are just
    // fillers.
    struct Link
    {
        const char16_t* url;
        bool parsed;
        int page;
        int panel;
    };
    // The cases fix the grammar: the scheme in any letter case, a page number, optionally ":pref"
    // with a digit that names the panel, then an optional "@" and slash with anything after it
    // ignored. Without ":pref" the panel is 0. A word for the number, "pref" without its digit,
    // another scheme or an empty rest is refused.
    const Link links[] = {
        {u"startup://3/", true, 3, 0},
        {u"STARTUP://9:pref2/", true, 9, 2},
        {u"startup://8:pref1", true, 8, 1},
        {u"startup://10:pref3/more", true, 10, 3},
        {u"startup://help/", false, 0, 0},
        {u"startup://8:pref/", false, 0, 0},
        // As the shipped menu writes them, kept whole by the engine.
        {u"startup://4@/", true, 4, 0},
        {u"startup://10:pref3@/", true, 10, 3},
        {u"file:///startup/3/", false, 0, 0},
        {u"startup://", false, 0, 0},
    };
    for (const Link& link : links)
    {
        SCOPED_TRACE(N(link.url));
        int page = -1, panel = -1;
        EXPECT_EQ(CStartupMenuBarCtrl::ParseMenuLink(link.url, &page, &panel), link.parsed);
        if (link.parsed)
        {
            EXPECT_EQ(page, link.page);
            EXPECT_EQ(panel, link.panel);
        }
    }

    WritePages(12);
    std::vector<std::string> seen;
    // Opened with a catalog found, so the first page is 0 and the jump back to page 0 further down
    // is expected to turn Back off.
    Run(0, 1,
        [&](ScriptedWizard& w)
        {
            CPageBrowser& menu = Browser(w.MenuHost());
            CPageBrowser& content = Browser(w.HtmlHost());
            auto note = [&]
            {
                seen.push_back("page " + std::to_string(w.GetCurrentPage()) + " panel " +
                               std::to_string(w.GetVisiblePanel()) + " back " +
                               (w.Enabled(CStartupWizardDlg::kBack) ? "on" : "off") + " close " +
                               (w.Enabled(IDOK) ? "on" : "off"));
            };
            // A true result means the host cancelled the navigation, so the engine stays on the
            // menu while the wizard does the jump itself.
            EXPECT_TRUE(menu.Leave(u"startup://9:pref2/"));
            win::test::PumpUntilIdle();
            note();
            EXPECT_TRUE(w.PanelShown(CStartupWizardDlg::kSchemePanel));
            // The menu is sent to its own page again with the new number, which lets it mark the
            // entry of the page now shown.
            EXPECT_EQ(N(menu.Last()), N(MenuAddress(9, 1, 0)));
            EXPECT_TRUE(menu.Leave(u"StartUp://11/"));
            win::test::PumpUntilIdle();
            note();
            EXPECT_EQ(N(content.Last()), N(PageAddress(11)));
            // Counted before the repeated jump, because Last() alone could not tell a second load
            // of the same address from no load.
            const std::size_t loads = content.addresses.size();
            EXPECT_TRUE(menu.Leave(u"startup://11/"));
            win::test::PumpUntilIdle();
            EXPECT_EQ(content.addresses.size(), loads) << "a jump to the current page does nothing";
            EXPECT_TRUE(menu.Leave(u"startup://0/"));
            win::test::PumpUntilIdle();
            note();
            // Other addresses load as usual, in both views.
            EXPECT_FALSE(menu.Leave(u"file:///elsewhere.html"));
            EXPECT_FALSE(content.Leave(u"https://example.org/"));
            w.EndDialog(IDCANCEL);
        });
    const std::vector<std::string> expected = {
        "page 9 panel 2 back on close on",
        "page 11 panel 0 back on close off",
        "page 0 panel 0 back off close on",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(StartupWizard, contentLinksRunTheBrowsersCatalogCommandsWhileTheWizardHides)
{
    WritePages(4);
    // The same links are followed both ways: with viewer 0 they reach the frame as commands, with
    // viewer 1 they are still refused to the engine but run nothing.
    for (int viewer : {0, 1})
    {
        SCOPED_TRACE(viewer ? "from a viewer" : "from a browser");
        // Assigned in place, so `commandLog` still points at it; the commands and the old wizard
        // handle from the first round are gone.
        log = CommandLog{};
        bool visibleAfter = false;
        Run(viewer, 1,
            [&](ScriptedWizard& w)
            {
                log.wizard = w.m_hWnd;
                CPageBrowser& content = Browser(w.HtmlHost());
                EXPECT_TRUE(content.Leave(u"startup://tools/database_conversion/"));
                EXPECT_TRUE(content.Leave(u"startup://tools/catalog_files/"));
                // An unknown tool is cancelled like the known ones but adds no command, so the log
                // holds two entries for three links.
                EXPECT_TRUE(content.Leave(u"startup://tools/unknown/"));
                win::test::PumpUntilIdle();
                // Read before EndDialog, which would hide the wizard anyway.
                visibleAfter = ::IsWindowVisible(w.m_hWnd) != FALSE;
                w.EndDialog(IDCANCEL);
            });
        EXPECT_TRUE(visibleAfter) << "the wizard shows again";
        if (viewer)
            EXPECT_TRUE(log.commands.empty());
        else
        {
            // In the order of the links: database_conversion sends 2059 and catalog_files sends
            // 2053.
            EXPECT_EQ(log.commands, (std::vector<UINT>{2059, 2053}));
            EXPECT_EQ(log.wizardVisible, (std::vector<bool>{false, false}));
        }
    }
}

TEST_F(StartupWizard, escapeInThePageClosesTheWizardAndReturnIsSwallowed)
{
    WritePages(3);
    bool returnTaken = false, escapeTaken = false;
    const INT_PTR result =
        Run(0, 0,
            [&](ScriptedWizard& w)
            {
                // The keys are handed straight to the panel's PreTranslateMessage, the place where
                // a message loop offers them before dispatch; TRUE means the key was used up
                // there.
                auto* page = static_cast<CStartupHTMLDlg*>(w.GetPanel(CStartupWizardDlg::kHtmlPanel));
                MSG key{};
                key.hwnd = page->GetSafeHwnd();
                key.message = WM_KEYDOWN;
                key.wParam = VK_RETURN;
                returnTaken = page->PreTranslateMessage(&key) != FALSE;
                // Lets a posted close take effect, if Return had caused one, before the window is
                // checked.
                win::test::PumpUntilIdle();
                EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "Return does not end the wizard";
                key.wParam = VK_ESCAPE;
                // Nothing else in this script ends the wizard, so DoModal returns only because the
                // panel acts on Escape.
                escapeTaken = page->PreTranslateMessage(&key) != FALSE;
            });
    EXPECT_TRUE(returnTaken);
    EXPECT_TRUE(escapeTaken);
    EXPECT_EQ(result, IDCANCEL);
}

namespace
{
// Sets every preference panel, then ends the wizard with OK or Cancel.
class StartupWizardPreferences : public StartupWizard
{
protected:
    // Changes one setting on each preference panel through the messages its controls would send,
    // then checks three places: the option groups and the current colour scheme, which change
    // either way, and the registry, which changes only when `ok` is true.
    void SetAllAndEnd(bool ok)
    {
        WritePages(12);
        const std::string folder = root + "/files";
        int reminderItem = -1, scheme = -1, startInLast = -1;
        std::string shownFolder;
        bool changedBefore = true, changedAfter = false;
        const INT_PTR result = Run(
            0, 0,
            [&](ScriptedWizard& w)
            {
                // Read before the first change, so it shows that merely opening the wizard does
                // not mark the options as changed.
                changedBefore = w.IsChanged();
                // The backup reminder: item n is the reminder every interval n - 1.
                CWnd* reminder = w.GetPanel(CStartupWizardDlg::kReminderPanel);
                reminderItem = int(reminder->SendDlgItemMessage(CStartupPrefs3Dlg::kReminder, CB_GETCURSEL));
                // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE that a user's choice
                // would cause is sent by hand next. Item 2 stands for interval 2 - 1 = 1, the
                // value expected in the group below.
                reminder->SendDlgItemMessage(CStartupPrefs3Dlg::kReminder, CB_SETCURSEL, 2);
                reminder->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs3Dlg::kReminder, CBN_SELCHANGE), 0);
                // The colour scheme: the dark one chosen.
                auto* schemes = static_cast<CStartupPrefs2Dlg*>(w.GetPanel(CStartupWizardDlg::kSchemePanel));
                // Taken before the click, to see the scheme the panel opened with.
                scheme = schemes->GetScheme();
                schemes->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs2Dlg::kDarkScheme, BN_CLICKED), 0);
                // The start folder and the last folder.
                auto* start = static_cast<CStartupPrefs1Dlg*>(w.GetPanel(CStartupWizardDlg::kFolderPanel));
                startInLast = start->IsDlgButtonChecked(CStartupPrefs1Dlg::kStartInLast);
                // BN_CLICKED sent by hand does not toggle the box, so it is checked first and the
                // handler finds the new state.
                start->CheckDlgButton(CStartupPrefs1Dlg::kStartInLast, BST_CHECKED);
                start->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs1Dlg::kStartInLast, BN_CLICKED), 0);
                LPITEMIDLIST chosen = PathToPidl(U(folder).c_str(), nullptr);
                start->TakeFolder(chosen);
                // The caller still owns the list after TakeFolder and frees it here; the text and
                // the group are read only afterwards, so the panel must not depend on this
                // pointer.
                ShellFree(chosen);
                CString text;
                start->GetDlgItemText(CStartupPrefs1Dlg::kFolderText, text);
                shownFolder = N(text.GetString());
                changedAfter = w.IsChanged();
                // Nothing reaches the registry before the wizard ends.
                EXPECT_EQ(StoredDword(u"BackupTimeInterval"), 0xFFFFFFFFu);
                EXPECT_EQ(StoredDword(u"ColorScheme"), 0xFFFFFFFFu);
                // OK goes through the button's command so that the wizard's own handler saves;
                // Cancel ends the dialog directly.
                if (ok)
                    w.Click(IDOK);
                else
                    w.EndDialog(IDCANCEL);
            });
        EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
        EXPECT_FALSE(changedBefore);
        EXPECT_TRUE(changedAfter);
        EXPECT_EQ(reminderItem, 4) << "the reminder on with interval 3 is item 4";
        EXPECT_EQ(scheme, kColorSchemeLight) << "a store without a scheme value holds the light scheme";
        EXPECT_EQ(startInLast, BST_UNCHECKED);
        EXPECT_EQ(shownFolder, folder);
        {
            // The block releases the lock on the display options before the next groups are
            // locked.
            auto display = store->GetDisplayOptions();
            auto guard = display.Lock();
            EXPECT_EQ(guard->showBackupReminder, 1);
            EXPECT_EQ(guard->backupTimeInterval, 1);
        }
        EXPECT_EQ(store->GetBrowserOptions().Lock()->startInLastDir, 1);
        EXPECT_EQ(store->GetGenericOptions().Lock()->colorScheme, kColorSchemeDark);
        // The scheme in use has switched too, also after Cancel: nothing is rolled back.
        EXPECT_EQ(GetCurrentColorScheme(), kColorSchemeDark);
        EXPECT_EQ(StoredDword(u"BackupTimeInterval"), ok ? 1u : 0xFFFFFFFFu);
        EXPECT_EQ(StoredDword(u"StartInLastDir"), ok ? 1u : 0xFFFFFFFFu);
        EXPECT_EQ(StoredDword(u"ColorScheme"), ok ? DWORD(kColorSchemeDark) : 0xFFFFFFFFu);
        // After Cancel there is no stored folder to read back.
        if (!ok)
            return;
        // Closes the hives first, so the fresh store below reads back what was saved instead of
        // sharing anything with the store under test.
        win32::CloseRegistryHives();
        COptions reread{CString(LUMIO_PRODUCT_KEY)};
        // Allocated by GetDefaultFolder and freed here once its path has been taken.
        LPITEMIDLIST stored = nullptr;
        ASSERT_TRUE(reread.GetBrowserOptions().Lock()->GetDefaultFolder(&stored));
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetPathFromIDListW(stored, path));
        ShellFree(stored);
        EXPECT_EQ(N(path), folder);
    }
};
} // namespace

TEST_F(StartupWizardPreferences, goIntoTheGroupsAtOnceAndToTheRegistryOnOk)
{
    SetAllAndEnd(/*ok=*/true);
}

TEST_F(StartupWizardPreferences, stayInTheGroupsWithoutReachingTheRegistryOnCancel)
{
    SetAllAndEnd(/*ok=*/false);
}

TEST_F(StartupWizard, theSchemeButtonsSwitchTheSchemeAndRepaintTheFrames)
{
    WritePages(12);
    // Both the scheme in use and the stored one start as light, so the first click chooses what is
    // already shown and has to count as no change.
    SelectColorScheme(kColorSchemeLight);
    store->GetGenericOptions().Lock()->colorScheme = kColorSchemeLight;
    int shownScheme = -1, afterDark = -1, afterLight = -1;
    bool changedBySame = true;
    Run(0, 0,
        [&](ScriptedWizard& w)
        {
            auto* schemes = static_cast<CStartupPrefs2Dlg*>(w.GetPanel(CStartupWizardDlg::kSchemePanel));
            shownScheme = schemes->GetScheme();
            schemes->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs2Dlg::kLightScheme, BN_CLICKED), 0);
            changedBySame = w.IsChanged();
            schemes->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs2Dlg::kDarkScheme, BN_CLICKED), 0);
            // Read right after SendMessage without pumping: the switch happens within the click
            // handler.
            afterDark = GetCurrentColorScheme();
            // The test only sent a command and touched no button, so the panel itself must have
            // moved the mark from one to the other.
            EXPECT_EQ(schemes->IsDlgButtonChecked(CStartupPrefs2Dlg::kDarkScheme), BST_CHECKED);
            EXPECT_EQ(schemes->IsDlgButtonChecked(CStartupPrefs2Dlg::kLightScheme), BST_UNCHECKED);
            EXPECT_EQ(store->GetGenericOptions().Lock()->colorScheme, kColorSchemeDark);
            schemes->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs2Dlg::kLightScheme, BN_CLICKED), 0);
            afterLight = GetCurrentColorScheme();
            w.Click(IDOK);
        });
    EXPECT_EQ(shownScheme, kColorSchemeLight);
    EXPECT_FALSE(changedBySame) << "choosing the scheme shown changes nothing";
    EXPECT_EQ(afterDark, kColorSchemeDark);
    EXPECT_EQ(afterLight, kColorSchemeLight);
    // The scheme ends where it began, yet the value is expected in the registry, because the
    // clicks on the way changed the store.
    EXPECT_EQ(StoredDword(u"ColorScheme"), DWORD(kColorSchemeLight)) << "OK saved the changed store";
}

TEST_F(StartupWizard, withoutAStoreThePanelsShowTheirDefaultsAndOkSavesNothing)
{
    WritePages(12);
    int reminderItem = -1, scheme = -1;
    bool changed = true;
    const INT_PTR result = Run(
        0, 0,
        [&](ScriptedWizard& w)
        {
            CWnd* reminder = w.GetPanel(CStartupWizardDlg::kReminderPanel);
            reminderItem = int(reminder->SendDlgItemMessage(CStartupPrefs3Dlg::kReminder, CB_GETCURSEL));
            // Item 0 is chosen with no option group behind the panel; the handler has to cope with
            // that and leave IsChanged false.
            reminder->SendDlgItemMessage(CStartupPrefs3Dlg::kReminder, CB_SETCURSEL, 0);
            reminder->SendMessage(WM_COMMAND, MAKEWPARAM(CStartupPrefs3Dlg::kReminder, CBN_SELCHANGE), 0);
            scheme =
                static_cast<CStartupPrefs2Dlg*>(w.GetPanel(CStartupWizardDlg::kSchemePanel))->GetScheme();
            changed = w.IsChanged();
            w.Click(IDOK);
        },
        nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(reminderItem, 4);
    // Differs from a store without a scheme value, which holds the light scheme: with no store at
    // all the panel shows the dark one.
    EXPECT_EQ(scheme, kColorSchemeDark);
    EXPECT_FALSE(changed);
    EXPECT_EQ(StoredDword(u"ShowBackupReminder"), 0xFFFFFFFFu);
}

TEST_F(StartupWizard, theShowAtStartBoxWritesTheGlobalValueAtOnce)
{
    WritePages(3);
    // Set before the wizard opens, since the box takes its first state from this value.
    App().GetGlobalOptions().showStartupWizard = 1;
    int initial = -1;
    DWORD storedWhileOpen = 0;
    Run(0, 0,
        [&](ScriptedWizard& w)
        {
            initial = w.IsDlgButtonChecked(CStartupWizardDlg::kShowAtStart);
            // Click sends only the command and does not toggle the box, so the new state is set
            // here for the handler to read.
            w.CheckDlgButton(CStartupWizardDlg::kShowAtStart, BST_UNCHECKED);
            w.Click(CStartupWizardDlg::kShowAtStart);
            storedWhileOpen = StoredDword(u"ShowStartupWizard");
            // Ends with Cancel to show that this value, unlike the preferences, does not wait for
            // OK.
            w.EndDialog(IDCANCEL);
        });
    EXPECT_EQ(initial, BST_CHECKED);
    EXPECT_EQ(storedWhileOpen, 0u);
    EXPECT_EQ(App().GetGlobalOptions().showStartupWizard, 0);
}

namespace
{
// Finds the open wizard of this thread from a posted message and closes it.
constexpr UINT kLookForWizard = WM_APP + 92;
// Counts across wizards and tests, so each test that reads it sets it to 0 first.
int wizardsSeen = 0;
// Has to be cleared after use: it may hold references to a test's locals, and it would run again
// for the next wizard found.
std::function<void()> onWizardFound; // runs inside the wizard's loop before it closes
BOOL FindWizard(HWND hwnd, LPARAM out)
{
    // The wizard is recognised by its "show at start" box, being a visible window of this thread
    // that has a control with that id.
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, CStartupWizardDlg::kShowAtStart))
    {
        *reinterpret_cast<HWND*>(out) = hwnd;
        // FALSE stops the enumeration, so the first match is the one kept in `out`.
        return FALSE;
    }
    return TRUE;
}
// Works from inside the wizard's own modal loop: that loop dispatches messages for every window of
// the thread, so the closer gets its turn while the code that opened the wizard is still blocked.
LRESULT CloserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kLookForWizard)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    HWND wizard = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindWizard, reinterpret_cast<LPARAM>(&wizard));
    if (!wizard)
    {
        // Tries again on the next turn of the loop. With no wizard coming this would go on for
        // ever, so the message is posted only when a wizard is expected.
        PostMessageW(hwnd, kLookForWizard, 0, 0);
        return 0;
    }
    // Counted before the callback runs, so the callback already sees the wizard that is open; the
    // close is posted after it, so the wizard stays open throughout.
    ++wizardsSeen;
    if (onWizardFound)
        onWizardFound();
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    return 0;
}
} // namespace

TEST_F(StartupWizard, aNewBrowserShowsTheWizardWhileTheValueAndTheFeatureAreOn)
{
    ASSERT_TRUE(EnsureWindowClass(u"WizardCloser", CloserProc));
    HWND closer = CreateWindowExW(0, u"WizardCloser", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(closer, nullptr);
    struct Case
    {
        bool feature;
        DWORD value;
        int shown;
    };
    // The wizard shows only when both are on; each of the other two cases turns off just one, so
    // neither switch can stand in for the other.
    for (const Case c : {Case{true, 1, 1}, Case{true, 0, 0}, Case{false, 1, 0}})
    {
        SCOPED_TRACE(testing::Message() << "feature " << c.feature << ", value " << c.value);
        App().GetGlobalOptions().showStartupWizard = int(c.value);
        // Clears what an earlier case or test set, so a feature turned off does not stay off.
        ResetFeatures();
        if (!c.feature)
            SetFeatureAvailable(CGlobalOptions::kStartupWizardFeature, 0);
        wizardsSeen = 0;
        CBrowser* browser = App().CreateBrowser(u"", TRUE);
        ASSERT_NE(browser, nullptr);
        // Not posted when no wizard is due, because the closer would repost itself and the pump
        // below would not become idle.
        if (c.shown)
            PostMessageW(closer, kLookForWizard, 0, 0);
        // The browser's creation message runs the wizard modally; the closer
        // ends it from inside that loop.
        win::test::PumpUntilIdle();
        EXPECT_EQ(wizardsSeen, c.shown);
        // Leaves no browser open for the next case.
        App().CloseAllFrames();
        win::test::PumpUntilIdle();
    }
    DestroyWindow(closer);
}

// ---- over the web engine, with the pages the program ships
// ----------------------------------------------------

namespace
{
constexpr DWORD kEngineLimitMs = 120000; // a hang guard: the engine starts slowly under load
} // namespace

TEST_F(StartupWizard, showsTheShippedPagesInTheEngineAndAMenuLinkOpensAPanel)
{
    // The engine's own view, not the test's browser.
    CContainer::RegisterControlFactory(u"Shell.Explorer", nullptr);
    // Used only to check that the pages are there; the wizard below is built without
    // SetProgramFolder and finds them from its own default folder.
    const std::string shipped = std::string(LUMIO_BINARY_DIR) + "/bin/";
    ASSERT_TRUE(fs::exists(shipped + "startup/menu.html"));
    ASSERT_TRUE(fs::exists(shipped + "startup/1.html"));
    const std::string pictures = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    fs::create_directories(pictures);
    int last = -1, page = -1, panel = -1;
    bool loaded = false, menuFollowed = false;
    // Where the menu's entries of pages 1 and 9 lie.
    constexpr int kEntryX = 165, kWelcomeEntryY = 62, kSchemeEntryY = 356;
    ScriptedWizard wizard(
        CWnd::FromHandle(frame), 0, 0, store.get(),
        [&](ScriptedWizard& w)
        {
            last = w.GetLastPage();
            // Both views draw their pages: the page panel's grey inside the
            // content, and the menu's current entry (page 1, then 9) in the same grey.
            auto greyAt = [&](int x, int y)
            {
                // Drawn afresh on every call, since the views fill in while the loop is pumped.
                // The size is checked before the pixel is read.
                const win::test::Image image = win::test::RenderWindow(w.m_hWnd);
                return image.width > x && image.height > y && image.At(x, y) == RGB(0x95, 0x95, 0x95);
            };
            // Both points must be grey at once, because the two views load independently and one
            // may be ready long before the other.
            loaded = win::test::PumpUntil([&] { return greyAt(400, 200) && greyAt(kEntryX, kWelcomeEntryY); },
                                          kEngineLimitMs);
            // Saved whether or not the pages came up, so a failed run leaves a picture to look at.
            win::test::SavePng(win::test::RenderWindow(w.m_hWnd), pictures + "/startup-wizard-page1.png");
            EXPECT_FALSE(greyAt(kEntryX, kSchemeEntryY)) << "one current entry";
            // A menu link followed by the engine: the colour-scheme panel.
            w.GetMenu().Navigate(u"startup://9:pref2@/");
            // The result is not kept: if the wait runs out, the page number read next fails its
            // own expectation.
            win::test::PumpUntil([&] { return w.GetCurrentPage() == 9; }, kEngineLimitMs);
            page = w.GetCurrentPage();
            panel = w.GetVisiblePanel();
            // The page changes before the menu has been drawn again, so this waits separately for
            // the grey to move from the entry of page 1 to that of page 9.
            menuFollowed = win::test::PumpUntil(
                [&] { return greyAt(kEntryX, kSchemeEntryY) && !greyAt(kEntryX, kWelcomeEntryY); },
                kEngineLimitMs);
            win::test::SavePng(win::test::RenderWindow(w.m_hWnd), pictures + "/startup-wizard-scheme.png");
            w.EndDialog(IDCANCEL);
        });
    wizard.DoModal();
    EXPECT_EQ(last, 11) << "the program ships pages 0 to 11";
    EXPECT_TRUE(loaded) << "the page's grey came up";
    EXPECT_TRUE(menuFollowed) << "the menu names the page shown";
    EXPECT_EQ(page, 9);
    EXPECT_EQ(panel, CStartupWizardDlg::kSchemePanel);
}

TEST_F(StartupWizard, helpGettingStartedOpensTheWizardWhileTheFeatureIsOn)
{
    ASSERT_TRUE(EnsureWindowClass(u"WizardCloser", CloserProc));
    HWND closer = CreateWindowExW(0, u"WizardCloser", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(closer, nullptr);
    constexpr UINT kGettingStarted = 21513;
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    win::test::PumpUntilIdle();
    // The Help menu: the bar's popup that holds Contents.
    constexpr UINT kContents = 2211;
    int helpMenu = -1;
    const HMENU bar = browser->GetMenuBar()->GetMenu();
    // Looks for the popup by a command it contains, not by position or title. An item without a
    // popup gives a null handle and is passed over, and the search stops at the first match.
    for (int i = 0; i < GetMenuItemCount(bar) && helpMenu < 0; ++i)
        if (HMENU sub = GetSubMenu(bar, i); sub && GetMenuState(sub, kContents, MF_BYCOMMAND) != MENU_ITEM_NONE)
            helpMenu = i;
    ASSERT_GE(helpMenu, 0);
    std::vector<int> shownItems;
    // Answers in place of a user: whatever popup opens, its item count is noted and Getting
    // Started is returned as the choice, also while the feature is off.
    win::SetPopupMenuAnswerer(
        [&](const win::PopupMenuRequest& request)
        {
            shownItems.push_back(GetMenuItemCount(request.menu));
            return int(kGettingStarted);
        });
    for (bool feature : {true, false})
    {
        SCOPED_TRACE(feature ? "feature on" : "feature off");
        ResetFeatures();
        if (!feature)
            SetFeatureAvailable(CGlobalOptions::kStartupWizardFeature, 0);
        wizardsSeen = 0;
        // Posted before the popup opens, because the chosen command may run the wizard modally
        // before OpenPopup returns.
        if (feature)
            PostMessageW(closer, kLookForWizard, 0, 0);
        browser->GetMenuBar()->OpenPopup(helpMenu);
        win::test::PumpUntilIdle();
        EXPECT_EQ(wizardsSeen, feature ? 1 : 0);
    }
    // The answerer refers to the local `shownItems`, so it is removed before the test ends.
    win::SetPopupMenuAnswerer(nullptr);
    // The count is the same with the feature off: the item stays in the menu, and choosing it
    // opens no wizard.
    EXPECT_EQ(shownItems, (std::vector<int>{4, 4}))
        << "the place of the plug-in lists (the browse frame fills it), a separator, Contents and Getting Started";
    DestroyWindow(closer);
}

TEST_F(StartupWizard, aSecondWizardDoesNotOpenWhileOneRuns)
{
    ASSERT_TRUE(EnsureWindowClass(u"WizardCloser", CloserProc));
    HWND closer = CreateWindowExW(0, u"WizardCloser", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(closer, nullptr);
    int wizardsDuringInner = -1;
    // Runs inside the first wizard's loop. If the inner call did open a wizard, the test would
    // hang in it, as the closer's one message has already been used up.
    onWizardFound = [&] {
        // Returns at once: no wizard of its own to find.
        App().RunStartupWizard(frame, 0, 0);
        wizardsDuringInner = wizardsSeen;
    };
    wizardsSeen = 0;
    // Posted before the call that blocks, so the wizard's loop finds it waiting.
    PostMessageW(closer, kLookForWizard, 0, 0);
    App().RunStartupWizard(frame, 0, 0);
    // Cleared so that the last wizard below closes without trying to open another, and because the
    // lambda refers to a local.
    onWizardFound = nullptr;
    EXPECT_EQ(wizardsSeen, 1);
    // The first wizard was already counted when the callback ran; a 2 here would mean that the
    // inner call opened one.
    EXPECT_EQ(wizardsDuringInner, 1);
    // Once it ended, the next one opens again.
    PostMessageW(closer, kLookForWizard, 0, 0);
    App().RunStartupWizard(frame, 0, 0);
    EXPECT_EQ(wizardsSeen, 2);
    DestroyWindow(closer);
}

} // namespace startup_wizard_test
