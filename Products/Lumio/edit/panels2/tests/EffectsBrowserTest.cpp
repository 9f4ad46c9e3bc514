// The effects browser through the engine on goexif's camera photograph:
// thumbnail sizes for several sheet sizes (growing while a cell stays
// spare, shrinking with wider spacing, down to width 2); passes on the test
// clock that end with every thumbnail, sorted by name, each equal to its
// filter on the scaled picture; the hover and pressed frames; a released
// thumbnail opening its group at its tab once the open timer fired; list
// commands and hover; nothing to apply; the sheet as a PNG.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels/ConvolutionPage.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"
#include "Products/Lumio/edit/panels2/EffectsBrowser.h"
#include "../../panels/tests/ToneTestSupport.h"

#include "Common/imaging/Negative.h"
#include "Common/imaging/Scale.h"

#include <filesystem>

namespace effects_browser_test
{
namespace
{
using namespace panels2test;

long Cells(int sheetWidth, int sheetHeight, SIZE thumb, int spacing)
{
    return long((sheetWidth - 2 * kSheetMargin) / (thumb.cx + spacing + kSheetGapX)) *
           long((sheetHeight - 2 * kSheetMargin) / (thumb.cy + kSheetGapY));
}

class TheEffectsBrowser : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        RegisterEditPanels();
        photo = FromPpmCommand("djpeg '" + kSamples + "has-lens-info.jpg'");
        ASSERT_FALSE(photo.IsNull());
        // A view the size of a small window: room for the 43 thumbnails.
        ::SetWindowPos(view.m_hWnd, nullptr, 0, 0, 900, 640, SWP_NOZORDER | SWP_NOMOVE);
        Start(photo);
        Open(u"EFFECTS");
        auto* group = dynamic_cast<CEffectsBrowserDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        browser = &group->GetBrowser();
        ASSERT_NE(browser->m_hWnd, nullptr);
        // The test clock: each reading 70 ms on.
        browser->SetClock([this] { return clock += 70; });
    }
    void TearDown() override
    {
        for (const char16_t* section : {u"EXPOSURE", u"LCE", u"USER_DEFINED", u"EFFECTS_COLOR", u"LIGHT",
                                        u"DISTORTCORRECT", u"ARTISTIC", u"EFFECTS"})
            CEditMgr::SetGroupMaker(section, nullptr);
        EnginePanelsTest::TearDown();
    }
    bool Pass()
    {
        CDIBPtr out;
        const RECT whole{0, 0, photo->GetWidth(), photo->GetHeight()};
        RenderOptions options;
        options.isPreview = 1;
        return browser->RenderFilteredImage(photo, &out, whole, 1, 1, nullptr, nullptr, options) && !out.IsNull();
    }
    int Complete()
    {
        int passes = 0;
        while (!browser->IsSheetComplete() && passes < 200)
            Pass(), ++passes;
        return passes;
    }
    const EffectEntry* Entry(int command) const
    {
        for (const auto& e : browser->GetEntries())
            if (e->commandId == command)
                return e.get();
        return nullptr;
    }
    // The report of the point tool at the centre of a sheet rectangle.
    void Report(int code, const RECT& r)
    {
        const CDIBPtr sheet = browser->GetSheet();
        double at[2] = {((r.left + r.right) / 2 + 0.5) / sheet->GetWidth(),
                        1.0 - ((r.top + r.bottom) / 2 + 0.5) / sheet->GetHeight()};
        browser->OnNotify(code, at);
    }
    static bool SameArea(const CDIBPtr& sheet, const RECT& r, const CDIBPtr& picture)
    {
        if (picture.IsNull() || picture->GetWidth() != r.right - r.left || picture->GetHeight() != r.bottom - r.top)
            return false;
        for (int y = 0; y < picture->GetHeight(); ++y)
        {
            const BYTE* a = sheet->GetScanLine(sheet->GetHeight() - 1 - (r.top + y)) + 3 * r.left;
            const BYTE* b = picture->GetScanLine(picture->GetHeight() - 1 - y);
            if (std::memcmp(a, b, size_t(3 * picture->GetWidth())) != 0)
                return false;
        }
        return true;
    }

    CDIBPtr photo;
    CEffectsBrowserDlg* browser = nullptr;
    DWORD clock = 1000;
};
} // namespace

TEST(TheEffectsSheet, sizesItsThumbnailsForTheSheet)
{
    struct Case
    {
        int width, height;
    };
    // A camera picture's 3:2 on sheets from a full screen to a stamp.
    for (const Case c : {Case{1880, 1000}, Case{1400, 900}, Case{1000, 800}, Case{600, 400}, Case{300, 300}, Case{40, 30}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        int spacing = -1;
        const SIZE t = ComputeThumbnailSize(c.width, c.height, 480, 320, kEffectsCount, &spacing);
        EXPECT_EQ(t.cy, LONG(t.cx * (320.0 / 480.0)));
        if (t.cx > kSheetStartWidth)
        {
            // Grown: this width leaves a spare cell, the next would not.
            EXPECT_EQ(spacing, 0);
            EXPECT_GT(Cells(c.width, c.height, t, 0), kEffectsCount);
            EXPECT_LE(Cells(c.width, c.height, SIZE{t.cx + 1, LONG((t.cx + 1) * (320.0 / 480.0))}, 0), kEffectsCount);
        }
        else if (t.cx < kSheetStartWidth)
        {
            // Shrunk in steps of two, the spacing widened with each (then halved).
            // one more step was taken, the one that fitted.
            EXPECT_EQ((kSheetStartWidth - t.cx) % 2, 0);
            const int steps = (kSheetStartWidth - t.cx) / 2 + 1;
            EXPECT_EQ(spacing, steps > 1 ? steps / 2 : steps);
        }
    }
    int spacing = 0;
    EXPECT_EQ(ComputeThumbnailSize(1880, 1000, 480, 320, kEffectsCount, &spacing).cx > kSheetStartWidth, true);
    const SIZE stamp = ComputeThumbnailSize(40, 30, 480, 320, kEffectsCount, &spacing);
    EXPECT_EQ(stamp.cx, 2) << "no width fits: the shrinking ends at 2";
    EXPECT_EQ(spacing, 65 / 2) << "with the widest spacing (65 steps, halved)";
    EXPECT_EQ(FindEffectCommand(27465)->tab, 2);
    EXPECT_EQ(std::u16string(FindEffectCommand(27492)->section), u"USER_DEFINED");
    EXPECT_EQ(FindEffectCommand(0), nullptr);
    EXPECT_EQ(FindEffectCommand(27449), nullptr);
}

TEST_F(TheEffectsBrowser, fillsItsSheetInPassesOnTheClockSortedByName)
{
    ASSERT_EQ(browser->GetEntries().size(), size_t(kEffectsCount));
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(browser->IsSheetComplete()) << "a 200 ms slice holds only a few filters";
    const int passes = Complete();
    EXPECT_TRUE(browser->IsSheetComplete());
    EXPECT_GT(passes, 3);
    // Every thumbnail, in name order, laid out left to right and down.
    const auto& entries = browser->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(entries[i]->name));
        EXPECT_FALSE(entries[i]->thumbnail.IsNull());
        EXPECT_FALSE(entries[i]->name.empty());
        if (i == 0)
            continue;
        EXPECT_LE(entries[i - 1]->name, entries[i]->name);
        const RECT &a = entries[i - 1]->rect, &b = entries[i]->rect;
        EXPECT_TRUE(b.top > a.top || (b.top == a.top && b.left > a.left)) << "after the one before it";
    }
    // Each thumbnail on the sheet is its filter run on the scaled picture.
    const SIZE size = browser->GetThumbnailSize();
    const CDIBPtr scaled = IP_ScaleDIBCopy(photo, size.cx, size.cy, 5, nullptr, nullptr);
    const EffectEntry* negative = Entry(27465);
    ASSERT_NE(negative, nullptr);
    CNegative filter;
    CNegativeParams params;
    EXPECT_TRUE(SameArea(browser->GetSheet(), negative->rect, filter.Run(scaled, params)));
    for (const auto& e : entries)
        EXPECT_TRUE(SameArea(browser->GetSheet(), e->rect, e->thumbnail)) << win32::Utf16ToUtf8(e->name);
    // Once complete, another pass runs no filter: the thumbnails stay the same objects.
    const CDIB* kept = negative->thumbnail.GetSafeDIB();
    Pass();
    EXPECT_EQ(negative->thumbnail.GetSafeDIB(), kept);

    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(tonetest::WritePpm(browser->ComposeHighlight(), folder + "/sheet.ppm"));
    EXPECT_EQ(edittest::Run("/usr/bin/convert '" + folder + "/sheet.ppm' '" + dir + "/panels2-effects-sheet.png'"), 0);
}

TEST_F(TheEffectsBrowser, framesTheThumbnailUnderTheMouseAndOpensTheReleasedOneAtItsTab)
{
    Complete();
    const EffectEntry* negative = Entry(27465);
    ASSERT_NE(negative, nullptr);
    const RECT r = negative->rect;
    // Hovering frames it; pressing draws the pressed frame.
    Report(21, r);
    EXPECT_EQ(negative->highlighted, 1);
    const CDIBPtr hover = browser->ComposeHighlight();
    EXPECT_FALSE(SameArea(hover, r, negative->thumbnail)) << "the hover frame over it";
    Report(4, r);
    EXPECT_EQ(negative->pressed, 1);
    const CDIBPtr pressed = browser->ComposeHighlight();
    EXPECT_FALSE(SameArea(pressed, r, negative->thumbnail));
    {
        std::string why;
        EXPECT_FALSE(SamePixels(pressed, hover, &why)) << "pressed and hover frames differ";
    }
    // A list item pointed at highlights its thumbnail.
    ::SendMessageW(browser->m_hWnd, kGroupContainerHot, 27482, 0);
    EXPECT_EQ(Entry(27482)->highlighted, 1);
    EXPECT_EQ(negative->highlighted, 0);
    // Released over empty sheet: nothing pending.
    Report(22, RECT{0, 0, 2, 2});
    EXPECT_EQ(browser->GetPendingCommand(), 0);
    // Released over the negative: its group at its tab once the timer fired.
    Report(22, r);
    EXPECT_EQ(browser->GetPendingCommand(), 27465);
    EXPECT_NE(dynamic_cast<CEffectsBrowserDlgParent*>(engine.GetActiveFilter()), nullptr) << "not at once";
    CSliderEffectGroup* group = nullptr;
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return (group = dynamic_cast<CSliderEffectGroup*>(engine.GetActiveFilter())) != nullptr;
    })) << "the colour effects group opened";
    ASSERT_NE(group, nullptr);
    WCHAR name[kFilterNameLength] = {};
    ASSERT_NE(group->GetActivePage(), nullptr);
    group->GetActivePage()->GetFilterName(name, 0);
    WCHAR expected[kFilterNameLength] = {};
    group->GetEffectPage(kEffectNegative)->GetFilterName(expected, 0);
    EXPECT_EQ(std::u16string(name), std::u16string(expected)) << "at the negative's tab";
}

TEST_F(TheEffectsBrowser, opensAListItemsGroupAndHasNothingToApply)
{
    CDIBPtr out;
    const RECT whole{0, 0, photo->GetWidth(), photo->GetHeight()};
    RenderOptions apply;
    apply.isPreview = 0;
    EXPECT_FALSE(browser->RenderFilteredImage(photo, &out, whole, 1, 1, nullptr, nullptr, apply));
    EXPECT_TRUE(out.IsNull());
    // Enter and Escape leave it open; an id outside the table does nothing.
    ::SendMessageW(browser->m_hWnd, WM_COMMAND, IDOK, 0);
    ::SendMessageW(browser->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    win::test::PumpUntilIdle();
    EXPECT_NE(dynamic_cast<CEffectsBrowserDlgParent*>(engine.GetActiveFilter()), nullptr);
    // The convolution item: the user-defined group.
    ::SendMessageW(browser->m_hWnd, WM_COMMAND, MAKEWPARAM(27492, 0), 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return dynamic_cast<CUserDefinedGroup*>(engine.GetActiveFilter()) != nullptr; }));
}
} // namespace effects_browser_test
