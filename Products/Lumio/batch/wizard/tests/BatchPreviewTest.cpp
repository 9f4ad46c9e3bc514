// The main page's preview in the running wizard: the chosen file decoded
// once and fitted to the area, renders on the "RenderThread" one at a time,
// a newer request ending the running render early and the last state shown,
// Cancel and Next waiting for a render.
#include "BatchWizardTestSupport.h"

namespace batch_preview_test
{
using namespace wizardtest;

class APreview : public WizardTest
{
protected:
    // The engine's filters with the holding one as sharpness (type 9).
    // The holding filter as sharpness; the test keeps it.
    HoldingFilter* InstallHoldingFilter()
    {
        kept.push_back(std::make_unique<HoldingFilter>());
        return Install(kBatchSharpness, static_cast<HoldingFilter*>(kept.back().get()));
    }
    template <class Filter> Filter* Install(int type, Filter* filter)
    {
        auto previous = engineOptions.makeFilters;
        engineOptions.makeFilters = [previous, type, filter] {
            std::vector<std::unique_ptr<CBatchBaseFilter>> filters = previous ? previous() : CreateBatchFilters();
            filters[static_cast<size_t>(type)] = std::make_unique<ForwardingFilter>(filter);
            return filters;
        };
        return filter;
    }
    std::vector<std::unique_ptr<CBatchBaseFilter>> kept;
    static bool Rendered(CBatchProcessWizard& wizard, int count)
    {
        CBatchProcessMainPage* page = Main(wizard);
        return page && page->GetRendersEnded() >= count && !page->IsRenderRunning() && !page->GetInputPicture().IsNull();
    }
};

// Two camera JPEGs: the wizard opens on the main page with the first one
// decoded and fitted into the preview; its render saved for a look.
TEST_F(APreview, showsTheFirstFileFittedIntoThePreviewArea)
{
    CDirRefTable files = Entries({Picture("pics/big.jpg", "-size 4000x3000 gradient:red-blue"),
                                  Camera("f1-exif.jpg", "pics/small.jpg")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    SIZE decoded{}, fitted{}, client{};
    int fullWidth = 0;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] { return Until([&] { return Rendered(wizard, 1); }); },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               decoded = page.GetSourcePicture()->GetSize();
                               fitted = page.GetInputPicture()->GetSize();
                               fullWidth = page.GetFullWidth();
                               CRect r;
                               page.GetPreviewTabs()->GetBeforeView()->GetClientRect(&r);
                               client = SIZE{r.Width(), r.Height()};
                               win::test::SavePng(win::test::RenderWindow(wizard.GetSafeHwnd()),
                                                  Artifact("batch-wizard-main.png"));
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(fullWidth, 4000);
    EXPECT_LE(decoded.cx, 2048);
    EXPECT_LE(decoded.cy, 2048);
    EXPECT_EQ(decoded.cx * 3, decoded.cy * 4);
    EXPECT_LE(fitted.cx, client.cx);
    EXPECT_LE(fitted.cy, client.cy);
    // One side takes the area's length, less its margin of 5 pixels and the
    // rounding of the zoom to a whole percent.
    EXPECT_TRUE(fitted.cx >= client.cx - 5 - decoded.cx / 100 || fitted.cy >= client.cy - 5 - decoded.cy / 100)
        << fitted.cx << " " << fitted.cy << " in " << client.cx << " " << client.cy;
}

// Fifty requests while a render holds: one render thread at a time, each
// render ended early by the next request through its progress callback,
// and the state of the last request shown in the result view.
TEST_F(APreview, rendersOneThreadAtATimeEndingEachRenderEarlyAndShowsTheLastState)
{
    HoldingFilter* holding = InstallHoldingFilter();
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    constexpr int kRequests = 50;
    int shownGrey = -1;
    std::vector<WizardScript::Step> steps = {
        [&] { return MainReady(wizard); },
        [&] { return Until([&] { return Rendered(wizard, 1); }); },
        [&] {
            CBatchProcessMainPage& page = *Main(wizard);
            wizard.GetContext()->GetProfile()->m_sharpness.SetActivated(1);
            page.GetOperationList().SelectRow(kBatchSharpness + 1); // a render of sharpness
            return Until([&] { return holding->threadsInside.load() == 1; });
        }};
    for (int i = 1; i <= kRequests; ++i)
        steps.push_back([&, i] {
            CBatchProcessMainPage& page = *Main(wizard);
            wizard.GetContext()->GetProfile()->m_sharpness.SetAmount(i);
            page.RequestPreview(0, 0, 1, -1);
            // The held render ends and the next one, for this state, holds.
            return Until([&] { return holding->calls.load() == i + 1 && holding->threadsInside.load() == 1; });
        });
    steps.push_back([&] {
        holding->Release();
        return Until([&] {
            CBatchProcessMainPage& page = *Main(wizard);
            return holding->finished.load() == 1 && !page.IsRenderRunning() && !page.GetResultPicture().IsNull() &&
                   page.GetResultPicture()->GetScanLine(0)[0] == kRequests;
        });
    });
    steps.push_back([&] {
        shownGrey = Main(wizard)->GetResultPicture()->GetScanLine(0)[0];
        win::test::SavePng(win::test::RenderWindow(wizard.GetSafeHwnd()), Artifact("batch-wizard-operation.png"));
        WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
        return true;
    });
    ASSERT_TRUE(RunWizard(wizard, files, std::move(steps)));
    EXPECT_EQ(holding->maxInside.load(), 1);
    EXPECT_EQ(holding->calls.load(), kRequests + 1);
    EXPECT_EQ(holding->cancels.load(), kRequests);
    EXPECT_EQ(holding->finished.load(), 1);
    EXPECT_EQ(shownGrey, kRequests);
}

// A picture smaller than the area keeps its size: it is not enlarged.
TEST_F(APreview, leavesAPictureSmallerThanTheAreaItsSize)
{
    CDirRefTable files = Entries({Picture("pics/small.png", "-size 100x80 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    SIZE source{}, input{};
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] { return Until([&] { return Rendered(wizard, 1); }); },
                           [&] {
                               source = Main(wizard)->GetSourcePicture()->GetSize();
                               input = Main(wizard)->GetInputPicture()->GetSize();
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(source.cx, 100);
    EXPECT_EQ(source.cy, 80);
    EXPECT_EQ(input.cx, 100);
    EXPECT_EQ(input.cy, 80);
}

// Above 100 % a filter of real pixels (sharpness) renders at 1:1 and sees
// only the part of the picture the view shows.
TEST_F(APreview, rendersOnlyTheVisiblePartAtOneToOneAboveOneHundredPercent)
{
    RecordingFilter own(/*viewDependent=*/1);
    RecordingFilter* recording = Install(kBatchSharpness, &own);
    CDirRefTable files = Entries({Picture("pics/a.png", "-size 1600x1200 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    RecordingFilter::Call last{};
    SIZE input{};
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] { return Until([&] { return Rendered(wizard, 1); }); },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               wizard.GetContext()->GetProfile()->m_sharpness.SetActivated(1);
                               page.GetOperationList().SelectRow(kBatchSharpness + 1);
                               // Every render the selection asked for is shown before the zoom changes.
                               return Until([&] { return !recording->Calls().empty() && page.IsPreviewSettled(); });
                           },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               const size_t before = recording->Calls().size();
                               page.GetPreviewTabs()->ApplyZoom(200, 100, FALSE);
                               page.OnViewChanged();
                               // The zoom's render asked for: settled again means it is shown.
                               EXPECT_FALSE(page.IsPreviewSettled());
                               return Until([&] { return recording->Calls().size() > before && page.IsPreviewSettled(); });
                           },
                           [&] {
                               last = recording->Calls().back();
                               input = Main(wizard)->GetInputPicture()->GetSize();
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(last.num, 1);
    EXPECT_EQ(last.den, 1);
    EXPECT_EQ(input.cx, 1600); // the input at 1:1
    EXPECT_LT(last.width, input.cx);
    EXPECT_LT(last.height, input.cy);
}

// With rotate on, the final result renders the geometric steps into the
// input picture at the preview's scale and the rest of the chain over it
// at 1:1.
TEST_F(APreview, splitsTheFinalResultAfterTheGeometricSteps)
{
    RecordingFilter ownRotate, ownColour;
    RecordingFilter* rotate = Install(kBatchRotate, &ownRotate);
    RecordingFilter* colour = Install(kBatchColor, &ownColour);
    StoreProfile("Both", [](CBatchProfile& p) {
        p.m_rotate.SetActivated(1);
        p.m_color.SetActivated(1);
    });
    CDirRefTable files = Entries({Picture("pics/a.png", "-size 1600x1200 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] {
                               return Until([&] {
                                   return Rendered(wizard, 1) && !Main(wizard)->GetFinalPicture().IsNull() &&
                                          !rotate->Calls().empty() && !colour->Calls().empty();
                               });
                           },
                           [&] {
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    ASSERT_FALSE(rotate->Calls().empty());
    ASSERT_FALSE(colour->Calls().empty());
    const RecordingFilter::Call r = rotate->Calls().back(), c = colour->Calls().back();
    EXPECT_LT(r.num, r.den); // the input part at the preview's scale
    EXPECT_LT(r.width, 1600);
    EXPECT_EQ(c.num, 1); // the rest over the input picture at 1:1
    EXPECT_EQ(c.den, 1);
    EXPECT_EQ(c.width, r.width);
    EXPECT_EQ(c.height, r.height);
}

// The progress window shows after 750 ms of the message clock while a
// render still runs, never for a shorter render; Cancel during a render
// puts text 3541 in it and waits for the render to end. Each stage waits
// for the preview to settle (re-renders a busy machine causes included)
// before the clock moves on, so only the long render is running when the
// 750 ms are counted.
TEST_F(APreview, showsItsProgressWindowAfter750MsAndCancelWaitsForTheRender)
{
    HoldingFilter* holding = InstallHoldingFilter();
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    bool shownEarly = true, shownAt750 = false, shownAfterShort = true;
    int cancelsBeforeLong = -1, longRendersStarted = 0, rendersBeforeLong = 0;
    std::string textAtCancel;
    holding->onCancelled = [&] {
        CBatchProcessPopupProgress* popup = Main(wizard)->GetPopupProgress();
        WCHAR text[256] = {};
        if (popup)
            ::GetWindowTextW(::GetDlgItem(popup->GetSafeHwnd(), CBatchProcessPopupProgress::kText), text, 256);
        textAtCancel = N(text);
    };
    const auto popupShown = [&] {
        CBatchProcessPopupProgress* popup = Main(wizard)->GetPopupProgress();
        return popup && popup->GetSafeHwnd() && popup->IsWindowVisible();
    };
    // Every render asked for has run and been shown; between renders the
    // clock steps by the render timer's period so a render asked for again
    // starts too (never during one, so no popup timer comes due).
    const auto settled = [&] {
        return Until([&] {
            if (Main(wizard)->IsPreviewSettled())
                return true;
            if (!Main(wizard)->IsRenderRunning())
                win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
            return false;
        });
    };
    ASSERT_TRUE(RunWizard(
        wizard, files,
        {[&] { return MainReady(wizard); },
         [&] { return Until([&] { return Rendered(wizard, 1); }); },
         [&] {
             // A short render: it ends before the clock reaches 750 ms.
             win::test::UseTestClock();
             holding->Release();
             wizard.GetContext()->GetProfile()->m_sharpness.SetActivated(1);
             Main(wizard)->GetOperationList().SelectRow(kBatchSharpness + 1);
             win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
             return Until([&] { return holding->finished.load() >= 1; }) && settled();
         },
         [&] {
             win::test::AdvanceClock(800);
             win::test::PumpUntilIdle();
             shownAfterShort = popupShown();
             // Nothing renders now: the long render is the only one.
             if (!settled())
                 return false;
             cancelsBeforeLong = holding->cancels.load();
             rendersBeforeLong = Main(wizard)->GetRendersStarted();
             {
                 std::lock_guard lock(holding->mutex);
                 holding->hold = true;
             }
             Main(wizard)->RequestPreview(0, 0, 1, -1);
             win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
             return Until([&] { return holding->threadsInside.load() == 1; });
         },
         [&] {
             // The popup timer runs from the render's start.
             win::test::AdvanceClock(CBatchProcessMainPage::kPopupDelayMs - 1);
             win::test::PumpUntilIdle();
             shownEarly = popupShown();
             win::test::AdvanceClock(1);
             return Until([&] { return popupShown(); });
         },
         [&] {
             shownAt750 = true;
             longRendersStarted = Main(wizard)->GetRendersStarted() - rendersBeforeLong;
             WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
             return true;
         }}));
    win::test::UseRealClock();
    EXPECT_FALSE(shownAfterShort);
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(shownAt750);
    EXPECT_EQ(longRendersStarted, 1);
    EXPECT_EQ(holding->cancels.load() - cancelsBeforeLong, 1) << "Cancel ends the long render";
    EXPECT_EQ(textAtCancel, TextOf(3541));
    EXPECT_EQ(holding->threadsInside.load(), 0);
}

// Next during a render: the render ends first (the run uses the same
// filters); the next page then finds no render going.
TEST_F(APreview, endsARunningRenderBeforeNextLeavesThePage)
{
    HoldingFilter* holding = InstallHoldingFilter();
    int insideWhenShown = -1;
    bool runningWhenShown = true;
    CBatchProcessWizard* shown = nullptr;
    class CNextPage : public CPropertyPage
    {
    public:
        CNextPage() : CPropertyPage(CBatchProcessFileListDlg::kTemplate) {}
        BOOL OnSetActive() override
        {
            if (onShown)
                onShown();
            return CPropertyPage::OnSetActive();
        }
        std::function<void()> onShown;
    };
    SetBatchWizardLaterPages([&](const BatchWizardPageArgs&) {
        auto page = std::make_unique<CNextPage>();
        page->onShown = [&] {
            insideWhenShown = holding->threadsInside.load();
            runningWhenShown = Main(*shown)->IsRenderRunning();
        };
        std::vector<std::unique_ptr<CPropertyPage>> later;
        later.push_back(std::move(page));
        return later;
    });
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    shown = &wizard;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] { return Until([&] { return Rendered(wizard, 1); }); },
                           [&] {
                               wizard.GetContext()->GetProfile()->m_sharpness.SetActivated(1);
                               Main(wizard)->GetOperationList().SelectRow(kBatchSharpness + 1);
                               return Until([&] { return holding->threadsInside.load() == 1; });
                           },
                           [&] {
                               ::SendMessageW(wizard.GetSafeHwnd(), WM_COMMAND, ID_WIZNEXT, 0);
                               return Until([&] { return wizard.GetActiveIndex() == 1; });
                           },
                           [&] {
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    SetBatchWizardLaterPages(nullptr);
    EXPECT_EQ(insideWhenShown, 0);
    EXPECT_FALSE(runningWhenShown);
    EXPECT_EQ(holding->cancels.load(), 1);
    EXPECT_EQ(files.GetCount(), 1); // Next copied the list into the wizard's table
}
} // namespace batch_preview_test
