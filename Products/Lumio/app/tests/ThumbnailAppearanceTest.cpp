// The thumbnail appearance page: the ratio text, the style rules, the
// preview cell and what reaches the thumbnail group.
#include "OptionsDialogSupport.h"

#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsThumbnailAppearance.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <cmath>

namespace thumbnail_appearance_test {

namespace
{
using namespace optionstest;
using A = COptionsThumbnailAppearance;

TEST(ThumbnailRatio, approximatesEverySliderPositionWithinTheTextsPrecision)
{
    for (int position = A::kAspectMin; position <= A::kAspectMax; ++position)
    {
        const float aspect = float(position) / float(A::kAspectScale);
        const float fraction = aspect > 1.0f ? 2.0f - aspect : aspect;
        const auto [p, q] = A::ApproximateRatio(fraction);
        ASSERT_GT(q, 0) << position;
        EXPECT_LE(std::fabs(double(p) / double(q) - double(fraction)), 0.005 + 1e-6) << position;
    }
    struct Case
    {
        float aspect;
        const char16_t* text;
    };
    for (const Case& c : {Case{0.75f, u"4:3"}, Case{1.25f, u"3:4"}, Case{1.0f, u"1:1"}, Case{0.67f, u"3:2"},
                          Case{0.5f, u"2:1"}, Case{1.5f, u"1:2"}})
        EXPECT_EQ(A::RatioText(c.aspect), CString(c.text)) << c.aspect;
    EXPECT_EQ(A::ApproximateRatio(0.75f), (std::pair<int, int>{3, 4}));
    EXPECT_EQ(A::ApproximateRatio(1.0f), (std::pair<int, int>{1, 1})) << "a whole number keeps its part";
}

TEST(ThumbnailRatio, thePreviewCellIsCentredInItsFrameWithTheAspect)
{
    const RECT frame{100, 50, 200, 150};
    RECT cell = A::PreviewCell(frame, 0.75f);
    EXPECT_EQ(cell.right - cell.left, 100);
    EXPECT_EQ(cell.bottom - cell.top, 75);
    EXPECT_EQ(cell.left, 150 - 50 + 1);
    EXPECT_EQ(cell.top, 100 - 37 + 1);
    cell = A::PreviewCell(frame, 1.25f);
    EXPECT_EQ(cell.right - cell.left, 75);
    EXPECT_EQ(cell.bottom - cell.top, 100);
}

class AppearancePage : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
    }
    INT_PTR Run(const std::function<void(ScriptedOptionsDlg&, A*)>& script)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, 1, [&](ScriptedOptionsDlg& d) { script(d, static_cast<A*>(d.FindPage(A::IDD))); });
        dialog.onlyPages = {A::IDD};
        dialog.SetStartPage(int(A::IDD));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        store.SaveAll();
        return result;
    }
    void Store(float aspect, int style, int highQuality)
    {
        COptions writer(kProductKeyPath);
        auto* t = writer.GetThumbnailOptions().Get();
        t->aspect = aspect;
        t->showThumbStyle = style;
        t->highQualityScaling = highQuality;
        writer.SaveAll();
    }
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)); }
    static void Slide(CWnd* page, int slider, int position)
    {
        page->SendDlgItemMessage(slider, TBM_SETPOS, TRUE, position);
        page->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                          LPARAM(::GetDlgItem(page->m_hWnd, slider)));
    }
    static CString Text(CWnd* page, int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    std::string Value(const char* name) const { return Find(kProductKeyPath, name).hex; }
    DWORD changeFlags = 0;
};

TEST_F(AppearancePage, theStandardStyleOnAPresetDisablesFreeRatioAndScaling)
{
    Store(0.75f, 1, 1);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_EQ(page->IsDlgButtonChecked(A::kLandscapePreset), UINT(BST_CHECKED));
                  EXPECT_EQ(page->IsDlgButtonChecked(A::kStandardStyle), UINT(BST_CHECKED));
                  EXPECT_FALSE(Enabled(page, A::kFreeRatio));
                  EXPECT_FALSE(Enabled(page, A::kHighQuality));
                  EXPECT_EQ(Text(page, A::kRatioText), CString(u"4:3"));
                  d.SavePicture("options-thumbnail-appearance");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_THUMBNAILS));
    EXPECT_EQ(Value("ThumbHighQualityScaling"), DwordHex(0));
    EXPECT_EQ(Value("ShowThumbStyle"), DwordHex(1));

    // A free aspect in the standard style opens in the free style.
    Store(0.9f, 1, 0);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A* page) {
                  EXPECT_EQ(page->GetStyle(), 0);
                  EXPECT_FALSE(Enabled(page, A::kStandardStyle));
                  EXPECT_EQ(page->IsDlgButtonChecked(A::kFreeRatio), UINT(BST_CHECKED));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("ShowThumbStyle"), DwordHex(0));
}

TEST_F(AppearancePage, theSliderChoosesPresetsAndTheStandardStyleAppliesTheLandscapePreset)
{
    Store(0.9f, 0, 1);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A* page) {
                  Slide(page, A::kAspectSlider, 125);
                  EXPECT_EQ(page->GetPreset(), int(A::kPresetPortrait));
                  EXPECT_TRUE(Enabled(page, A::kStandardStyle));
                  EXPECT_EQ(Text(page, A::kRatioText), CString(u"3:4"));
                  Slide(page, A::kAspectSlider, 124);
                  EXPECT_EQ(page->GetPreset(), int(A::kPresetFree));
                  EXPECT_FALSE(Enabled(page, A::kStandardStyle));
                  // The standard style with no preset chosen: 4:3 and spacing 2.
                  page->SendDlgItemMessage(A::kSpacingSlider, TBM_SETPOS, TRUE, 9);
                  page->CheckDlgButton(A::kFreeRatio, BST_UNCHECKED);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(A::kStandardStyle, BN_CLICKED), 0);
                  EXPECT_FLOAT_EQ(page->GetAspect(), 0.75f);
                  EXPECT_EQ(int(page->SendDlgItemMessage(A::kAspectSlider, TBM_GETPOS)), 75);
                  EXPECT_EQ(int(page->SendDlgItemMessage(A::kSpacingSlider, TBM_GETPOS)), 2);
                  EXPECT_EQ(page->IsDlgButtonChecked(A::kHighQuality), UINT(BST_UNCHECKED));
                  EXPECT_FALSE(Enabled(page, A::kHighQuality));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("ThumbAspect"), DwordHex(750));
    EXPECT_EQ(Value("ShowThumbStyle"), DwordHex(1));
    EXPECT_EQ(Value("ThumbHighQualityScaling"), DwordHex(0));
}

TEST_F(AppearancePage, theSpacingSliderAloneWritesBothSpacingsAndThePreviewShowsTheCell)
{
    Store(0.75f, 0, 0);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A*) { d.Command(IDOK); }), IDCANCEL);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A* page) {
                  page->SendDlgItemMessage(A::kSpacingSlider, TBM_SETPOS, TRUE, 7);
                  // The preview: a window-coloured cell in the frame, on the face colour.
                  win::test::PumpUntilIdle();
                  const auto picture = win::test::RenderWindow(page->m_hWnd);
                  RECT frame;
                  ::GetWindowRect(::GetDlgItem(page->m_hWnd, A::kPreviewFrame), &frame);
                  page->ScreenToClient(&frame);
                  const RECT cell = A::PreviewCell(frame, 0.75f);
                  EXPECT_EQ(picture.At((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2),
                            ::GetSysColor(COLOR_WINDOW));
                  EXPECT_EQ(picture.At(cell.left - 2, (cell.top + cell.bottom) / 2), ::GetSysColor(COLOR_WINDOWFRAME));
                  EXPECT_EQ(picture.At(frame.left - 9, frame.top - 9), ::GetSysColor(COLOR_BTNFACE));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("ThumbSpacingX"), DwordHex(7));
    EXPECT_EQ(Value("ThumbSpacingY"), DwordHex(7));

    // Defaults: 4:3, shadow and background on, spacing 2, free style.
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, A* page) {
                  page->CheckDlgButton(A::kBorder, BST_CHECKED);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(A::kBorder, BN_CLICKED), 0);
                  d.Command(COptionsDlg::kDefaultsCommand);
                  EXPECT_EQ(Text(page, A::kRatioText), CString(u"4:3"));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("ThumbSpacingY"), DwordHex(2));
    EXPECT_EQ(Value("ShowThumbBorder"), DwordHex(0));
}
} // namespace

} // namespace thumbnail_appearance_test
