// Running the Options dialog in tests: a dialog that runs a script once it
// is open, a frame without a window or data manager, and its pictures.
#pragma once

#include "OptionsTestSupport.h"

#include "Platform/mfc/Controls.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/OptionsDlg.h"

#include <algorithm>
#include <functional>

namespace optionstest
{
class NoFrame : public options_frame::IBrowser
{
public:
    CWnd* GetMainWnd() override { return nullptr; }
    IDataManager* GetDataManager() override { return nullptr; }
    static NoFrame& Instance()
    {
        static NoFrame frame;
        return frame;
    }
};

// Runs `script` on the open dialog (posted after its opening); the script
// ends the dialog by OK or Cancel. `extraPages` are offered after the table's.
class ScriptedOptionsDlg : public COptionsDlg
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kRunScript = WM_APP + 77;
    ScriptedOptionsDlg(COptions* options, int fromBrowser, std::function<void(ScriptedOptionsDlg&)> script)
        : COptionsDlg(&NoFrame::Instance(), options, fromBrowser), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        COptionsDlg::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    LRESULT OnRunScript(WPARAM, LPARAM)
    {
        script(*this);
        return 0;
    }
    void Command(int id) { SendMessage(WM_COMMAND, WPARAM(id), 0); }
    // Runs `step` from the thread's loop, which a modal window a page opens
    // keeps turning: the step can answer that window.
    static constexpr UINT kRunStep = WM_APP + 78;
    void PostStep(std::function<void()> next)
    {
        step = std::move(next);
        PostMessage(kRunStep);
    }
    LRESULT OnRunStep(WPARAM, LPARAM)
    {
        if (auto next = std::move(step))
            next();
        return 0;
    }
    CString TitleText() const
    {
        CString text;
        GetDlgItemText(kPageTitle, text);
        return text;
    }
    // The page ids of the tree, depth first, each with its depth.
    std::vector<std::pair<UINT, int>> Tree()
    {
        std::vector<std::pair<UINT, int>> out;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = GetPageTree().GetNextSiblingItem(item))
            {
                out.push_back({reinterpret_cast<COptionsDlgTemplate*>(GetPageTree().GetItemData(item))->GetPageId(),
                               depth});
                walk(GetPageTree().GetChildItem(item), depth + 1);
            }
        };
        walk(GetPageTree().GetRootItem(), 0);
        return out;
    }
    void SavePicture(const std::string& name)
    {
        win::test::PumpUntilIdle();
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
        RunCommand("mkdir -p '" + dir + "'");
        win::test::SavePng(win::test::RenderWindow(m_hWnd), dir + "/" + name + ".png");
    }

    std::vector<PageEntry> extraPages;
    // When not empty, only these pages of the table are offered.
    std::vector<UINT> onlyPages;

protected:
    const std::vector<PageEntry>& Pages() const override
    {
        if (extraPages.empty() && onlyPages.empty())
            return PageTable();
        combined = PageTable();
        if (!onlyPages.empty())
            for (PageEntry& e : combined)
                if (std::find(onlyPages.begin(), onlyPages.end(), e.pageId) == onlyPages.end())
                    e.make = nullptr;
        combined.insert(combined.end(), extraPages.begin(), extraPages.end());
        return combined;
    }

private:
    std::function<void(ScriptedOptionsDlg&)> script;
    std::function<void()> step;
    mutable std::vector<PageEntry> combined;
};

class OptionsDialogTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        win::test::SetScreenBitsPerPixel(16);
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        win::test::SetScreenBitsPerPixel(0);
        OptionsTest::TearDown();
    }
    // The combo's selected item of a page.
    static int Selection(CWnd* page, int combo)
    {
        return int(page->SendDlgItemMessage(combo, CB_GETCURSEL, 0, 0));
    }
    static void Select(CWnd* page, int combo, int item)
    {
        page->SendDlgItemMessage(combo, CB_SETCURSEL, WPARAM(item), 0);
    }

    int answer = IDOK;
    std::vector<win::MessageBoxRequest> asked;
    win::MessageBoxAnswerer previousAnswerer;
};
} // namespace optionstest
