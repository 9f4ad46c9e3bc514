// The pane plug-ins' host: two copies of the probe pane plug-in
// (tests/plugins/pane_probe.cpp, two panes each, its windows made through
// this program's window layer) give the commands 2601-2604 in plug-in
// order; a pane starts in its parent filling it, refuses to close once
// (codes 1 and 2), then closes with its plug-in unloaded; only visible
// panes hear the browser change folder and see its messages first.
#include "ShellTestSupport.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/PaneExtensions.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <fstream>

namespace pane_host_test {

using namespace shelltest;

namespace
{
class PaneHost : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool scanned = [] {
            CreateDIBFactory();
            CPlugInManager& plugIns = GetPlugInManager();
            plugIns.SetProgramFolder(W(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            info.resourceModule = LibraryTexts("PlugIns");
            plugIns.Initialize(info);
            plugIns.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS);
            return true;
        }();
        (void)scanned;
        Set("LUMIO_TEST_PANE_LOG", Path("panes.txt"));
        Set("LUMIO_TEST_PANE_REFUSALS", "1");
        for (const char* name : {"pane_a.lpx", "pane_b.lpx"})
            plugIns.push_back(AddProbe(name));
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"PaneHostParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        for (HWND& parent : parents)
        {
            parent = CreateWindowExW(0, u"PaneHostParent", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                     nullptr, nullptr);
            ASSERT_NE(parent, nullptr);
        }
    }
    void TearDown() override
    {
        for (HWND parent : parents)
            if (parent)
                DestroyWindow(parent);
        for (const std::u16string& path : added)
            GetPlugInManager().RetirePlugInFile(PLUGIN_PANES, path.c_str());
        ShellTest::TearDown();
    }
    PX_PlugIn* AddProbe(const std::string& name)
    {
        const std::string file = Path("plugins/" + name);
        fs::create_directories(Path("plugins"));
        fs::copy_file(std::string(LUMIO_APP_TEST_PLUGIN_DIR) + "/pane_probe.lpx", file);
        auto* plugIn = new PX_PlugIn;
        const std::u16string path = W(file);
        std::copy(path.begin(), path.end(), plugIn->path);
        EXPECT_EQ(plugIn->Load(), PLUGIN_LOADED) << name;
        plugIn->Unload();
        GetPlugInManager().AddPanePlugIn(plugIn);
        added.push_back(path);
        return plugIn;
    }
    // The log's lines since the last call.
    std::vector<std::string> Heard()
    {
        std::vector<std::string> lines;
        std::ifstream in(Path("panes.txt"));
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            if (n++ >= read)
                lines.push_back(line);
        read = n;
        return lines;
    }
    std::vector<std::string> HeardCodes()
    {
        std::vector<std::string> codes;
        for (const std::string& line : Heard())
            if (line.find(" code ") != std::string::npos || line.find(" destroyed") != std::string::npos ||
                line.find(" consumed") != std::string::npos)
                codes.push_back(line);
        return codes;
    }

    std::vector<PX_PlugIn*> plugIns;
    std::vector<std::u16string> added;
    HWND parents[3] = {};
    int read = 0;
};
} // namespace

TEST_F(PaneHost, numbersThePanesOfTwoPlugInsInPlugInOrderWithTheirPlacements)
{
    CPaneExtensions panes;
    panes.Init(nullptr);
    ASSERT_EQ(panes.GetCount(), 4);
    const UINT ids[] = {2601, 2602, 2603, 2604};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(panes.GetAt(i)->GetCommandId(), ids[i]);
        EXPECT_EQ(panes.GetAt(i)->plugIn, plugIns[size_t(i / 2)]) << "pane_a first, then pane_b";
        EXPECT_EQ(panes.GetAt(i)->paneIndex, i % 2);
        EXPECT_EQ(panes.GetAt(i)->iconIndex, 20 + i % 2);
        EXPECT_EQ(panes.GetAt(i)->GetPlacement(), i % 2 == 0 ? 1 : 2) << "0x10 and 0x5";
    }
    EXPECT_EQ(N(panes.GetAt(1)->GetName().GetString()), "Probe Pane &Two");
    EXPECT_EQ(N(panes.GetAt(2)->GetDescription().GetString()), "The probe's pane 0");
    EXPECT_NE(panes.GetMessageId(), 0u);
    EXPECT_EQ(panes.GetMessageId(), RegisterWindowMessageW(u"Vor Pane Extension Plug-in Notification Message"));
    const std::vector<PlugInMenuCommand> items = panes.GetMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].command, 2603u);
    EXPECT_EQ(items[2].kind, 1);
    EXPECT_EQ(items[3].plugInFile, u"pane_b.lpx");
    EXPECT_EQ(panes.StartPaneByCommand(parents[0], 2605), 0) << "no such pane";

    const std::pair<uint32_t, int> placements[] = {
        {0x5, 2}, {0x9, 1}, {0x40, 0}, {0, 1}, {0x10, 1}, {0x20, 1}, {0x4, 2}, {0x3, 1}, {0x1, 1}, {0xC, 1},
    };
    for (const auto& [flags, code] : placements)
        EXPECT_EQ(PanePlacement(flags), code) << std::hex << flags;
}

TEST_F(PaneHost, aPaneRefusingToCloseOnceStaysThenClosesAndItsPlugInGoes)
{
    CPaneExtensions panes;
    panes.Init(nullptr);
    ASSERT_EQ(panes.StartPaneByCommand(parents[0], 2601), 1);
    const HWND window = panes.GetPaneWindow(2601);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parents[0]);
    RECT client{}, pane{};
    GetClientRect(parents[0], &client);
    GetWindowRect(window, &pane);
    EXPECT_EQ(pane.right - pane.left, client.right);
    EXPECT_EQ(pane.bottom - pane.top, client.bottom);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(plugIns[0]->module, nullptr);
    EXPECT_EQ(plugIns[0]->useCount, 1);
    const std::vector<std::string> started = Heard();
    EXPECT_NE(std::find(started.begin(), started.end(), "0 unsupported -4"), started.end());
    EXPECT_NE(std::find(started.begin(), started.end(), "0 noHost -3"), started.end());
    EXPECT_NE(std::find(started.begin(), started.end(), "0 missingImage -10"), started.end()) << "the pane table's code";
    EXPECT_NE(std::find(started.begin(), started.end(), "0 started 0"), started.end()) << "no host given";

    // The second pane of the same plug-in.
    ASSERT_EQ(panes.StartPaneByCommand(parents[1], 2602), 1);
    EXPECT_EQ(plugIns[0]->useCount, 2);
    Heard();

    EXPECT_EQ(panes.ClosePaneWindow(window), 0) << "asked: 1 (ask again), then 0 (stays)";
    EXPECT_EQ(HeardCodes(), (std::vector<std::string>{"0 code 1", "0 code 2"}));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(panes.GetPaneWindow(2601), window);

    EXPECT_EQ(panes.ClosePaneWindow(window), 1);
    EXPECT_EQ(HeardCodes(), (std::vector<std::string>{"0 code 1", "0 code 2", "0 destroyed 0"}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(panes.GetPaneWindow(2601), nullptr);
    EXPECT_NE(plugIns[0]->module, nullptr) << "its other pane is open";
    EXPECT_EQ(plugIns[0]->useCount, 1);

    EXPECT_EQ(panes.ClosePaneWindow(panes.GetPaneWindow(2602)), 1);
    EXPECT_EQ(plugIns[0]->module, nullptr) << "the last pane closed: unloaded";
    EXPECT_EQ(plugIns[0]->useCount, 0);
    EXPECT_EQ(panes.ClosePaneWindow(parents[2]), 1) << "no pane owns it";

    // Started again after the unload: the class is the new module's.
    ASSERT_EQ(panes.StartPaneByCommand(parents[0], 2601), 1);
    UpdateWindow(panes.GetPaneWindow(2601));
    EXPECT_EQ(panes.GetAt(0)->Close(), 0) << "a fresh load refuses once again";
    EXPECT_EQ(panes.GetAt(0)->Close(), 1);
    EXPECT_EQ(plugIns[0]->module, nullptr);
}

TEST_F(PaneHost, onlyVisiblePanesHearTheBrowserChangeFolderAndSeeItsMessagesFirst)
{
    ASSERT_NE(App().OpenDataManager(App().GetCatalogFolder(), 0), nullptr);
    fs::create_directories(Path("one"));
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    win::test::PumpUntilIdle();
    {
        CPaneExtensions panes; // let go before the browser
        panes.Init(browser);
        ASSERT_EQ(panes.StartPaneByCommand(parents[0], 2601), 1);
        ASSERT_EQ(panes.StartPaneByCommand(parents[1], 2602), 1);
        ShowWindow(panes.GetPaneWindow(2602), SW_HIDE);
        Heard();

        // The browser's notice that it shows another folder (as Navigate sends it
        // once its folder view listed the folder), and the list's selection
        // notice, which is no change of folder.
        FolderChangedUT shown;
        shown.kind = kUpdateCurrentEntrySet;
        static_cast<IBrowser*>(browser)->Notify(&shown);
        FolderChangedUT selection;
        selection.kind = kUpdateFolderChanged;
        static_cast<IBrowser*>(browser)->Notify(&selection);
        EXPECT_EQ(HeardCodes(), (std::vector<std::string>{"0 code 3"})) << "the hidden pane 1 hears nothing";

        MSG msg{};
        msg.hwnd = panes.GetPaneWindow(2601);
        msg.message = WM_USER + 77;
        EXPECT_EQ(panes.PreTranslateMessage(&msg), 1);
        msg.message = WM_USER + 78;
        EXPECT_EQ(panes.PreTranslateMessage(&msg), 0);
        ShowWindow(panes.GetPaneWindow(2601), SW_HIDE);
        msg.message = WM_USER + 77;
        EXPECT_EQ(panes.PreTranslateMessage(&msg), 0) << "hidden panes see nothing";
        EXPECT_EQ(HeardCodes(), (std::vector<std::string>{"0 consumed 0"}));
    }
    SendMessageW(browser->GetSafeHwnd(), WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
}
} // namespace pane_host_test
