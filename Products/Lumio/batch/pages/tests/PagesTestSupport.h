// What the operation pages' tests share: the real wizard with the pages of
// this folder installed, run over pictures under a WizardScript; a page is
// reached by choosing its operation's row, as the user does. Whether a page
// asked for a preview is read from the main page at once: a request leaves
// the preview unsettled until its render was shown.
#pragma once

#include "BatchWizardTestSupport.h"

#include "Products/Lumio/batch/pages/BatchOperationPages.h"

namespace pagestest
{
using namespace wizardtest;

class PagesTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        batchpages::InstallBatchOperationPages();
    }
    // The wizard on the files with the steps, from its main page with a shown preview.
    bool Run(CDirRefTable& files, std::vector<WizardScript::Step> steps)
    {
        CBatchProcessWizard& w = *(wizard = std::make_unique<CBatchProcessWizard>(CBatchProcessWizard::kCaption, nullptr, 0));
        std::vector<WizardScript::Step> all{[&w] { return MainReady(w); }, [this] { return Settled(); }};
        for (auto& s : steps)
            all.push_back(std::move(s));
        all.push_back([this] {
            WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
            return true;
        });
        return RunWizard(w, files, std::move(all));
    }
    CBatchProcessMainPage& Page() { return *Main(*wizard); }
    CBatchProfile& Profile() { return *wizard->GetContext()->GetProfile(); }
    // Chooses the operation's row: its page shows.
    void Choose(int type) { Page().GetOperationList().SelectRow(type + 1); }
    template <class P>
    P& PageOf(int type)
    {
        P* page = dynamic_cast<P*>(Page().GetPage(type));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Waits until the newest preview is shown. On the test clock the clock
    // steps by the render timer's period while no render runs, so the
    // timers of the main page and of its operation pages come due.
    bool Settled()
    {
        return Until([&] {
            const bool done = !Page().GetSourcePicture().IsNull() && Page().IsPreviewSettled();
            if (!done && onTestClock && !Page().IsRenderRunning())
                win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
            return done;
        });
    }
    // Whether the action asked for a preview (the main page's state at once).
    bool AsksPreview(const std::function<void()>& action)
    {
        EXPECT_TRUE(Page().IsPreviewSettled());
        action();
        return !Page().IsPreviewSettled();
    }
    bool Checked(int type) { return Page().GetOperationList().GetCellCheck(type + 1, 0) == 1; }
    static bool ButtonChecked(CWnd& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Shown(CWnd& page, int id)
    {
        CWnd* item = page.GetDlgItem(id);
        return item && item->IsWindowVisible();
    }
    static bool Enabled(CWnd& page, int id)
    {
        CWnd* item = page.GetDlgItem(id);
        return item && ::IsWindowEnabled(item->GetSafeHwnd());
    }
    static std::string ItemText(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text.ToUtf8();
    }
    // Posts a slider's change as the slider does (the page reads its position).
    static void SliderMoved(CWnd& page, CFancySlider& slider, int position)
    {
        slider.SetPos(position);
        page.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(slider.GetSafeHwnd()), 0);
    }
    // An edit's whole text typed over, as the user does: unlike text set by
    // the program, it tells its parent of the change (a multi-line box never
    // does for a set text).
    static void TypeOver(CEdit& edit, const char16_t* text)
    {
        edit.SetSel(0, -1);
        edit.ReplaceSel(text, /*bCanUndo=*/TRUE);
    }
    static void Clicked(CWnd& page, int id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(id) ? page.GetDlgItem(id)->GetSafeHwnd() : nullptr));
    }
    // The wizard as it looks, into build/test-artifacts.
    void SaveLook(const std::string& name)
    {
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(wizard->GetSafeHwnd()), Artifact(name)));
    }
    // A camera JPEG of the test data (205 x 102, EXIF orientation 6).
    std::string CameraJpeg() { return Camera("has-lens-info.jpg", "pics/camera.jpg"); }

    std::unique_ptr<CBatchProcessWizard> wizard;
    bool onTestClock = false; // set with win::test::UseTestClock()
};
} // namespace pagestest
