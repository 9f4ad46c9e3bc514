// The thumbnail painters: cell geometry as a table, and the pixels of cells
// painted off screen from real JPEG pictures decoded by the codec plug-in.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/Thumbnail.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace painter_test {

using namespace browsetest;

namespace
{
// Settings of the painters' geometry, switched by the test.
class FixedSettings : public IThumbnailInterface
{
public:
    int AreTextLinesShown() override { return 1; }
    int AreOverlaysShown() override { return overlays; }
    int IsOverlayIconShown() override { return 1; }
    int GetThumbItemLines(int) override { return 1; }
    int GetThumbItemCount() override { return textLines; }
    int GetTextLineTotal() override { return textLines; }
    int GetTileItemLines(int) override { return 1; }
    int GetTileItemCount() override { return 0; }
    int GetIconIndex(int) override { return icon; }
    CDIBPtr GetThumbnailPicture(int) override { return picture; }
    CDIBPtr GetThumbnailInfo(int) override { return picture; }
    int AreLabelsShown() override { return labels; }
    int IsDropShadowShown() override { return shadow; }
    int IsThumbBorderShown() override { return border; }
    int IsThumbBackgroundShown() override { return 1; }
    int IsOuterBorderShown() override { return 0; }
    int GetListKind() override { return 0; }
    void GetPictureSize(int, int& w, int& h) override { w = fullW, h = fullH; }
    int GetHighQualityScaling() override { return 0; }
    int IsTagged(int) override { return 0; }

    int overlays = 0, textLines = 0, labels = 0, shadow = 1, border = 0;
    int fullW = 0, fullH = 0;
    int icon = -1;
    CDIBPtr picture;
};

// A memory DC over a top-down 32-bit DIB section.
class Canvas
{
public:
    Canvas(int width, int height) : width(width), height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* memory = nullptr;
        section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        pixels = static_cast<BYTE*>(memory);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, section);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
    COLORREF At(int x, int y) const
    {
        const BYTE* p = pixels + 4 * (size_t(y) * width + x);
        return RGB(p[2], p[1], p[0]);
    }
    // Saves the canvas as a PNG to look at.
    void Save(const std::string& path) const
    {
        win::test::Image image;
        image.width = width;
        image.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const COLORREF c = At(x, y);
                image.argb.push_back(0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 |
                                     GetBValue(c));
            }
        win::test::SavePng(image, path);
    }

    HDC dc = nullptr;
    int width, height;

private:
    HBITMAP section = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* pixels = nullptr;
};

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// Exposes the gamma step.
class GammaProbe : public CThumbnail
{
public:
    using CThumbnail::WithGamma;
};
} // namespace

TEST(ThumbnailPainter, cellGeometryFollowsMarginBorderShadowOverlaysTextAndLabels)
{
    struct Case
    {
        const char* what;
        int w, h, mode, overlays, textLines, labels, shadow, border;
        SIZE cell;
    };
    const Case cases[] = {
        {"100 x 75, shadow only", 100, 75, CThumbnail::kModeThumbnails, 0, 0, 0, 1, 0, {114, 89}},
        {"labels add one and a half label lines", 100, 75, CThumbnail::kModeThumbnails, 0, 0, 1, 1, 0, {114, 109}},
        {"border of min(w, h) / 35, at least 2", 100, 75, CThumbnail::kModeThumbnails, 0, 0, 0, 1, 1, {118, 93}},
        {"border grows with the picture", 320, 240, CThumbnail::kModeThumbnails, 0, 0, 0, 1, 1, {320 + 12 + 14 + 4, 240 + 12 + 14 + 4}},
        {"overlay strip of 10", 100, 75, CThumbnail::kModeThumbnails, 1, 0, 0, 1, 0, {114, 99}},
        {"two text lines of 14 and 2", 100, 75, CThumbnail::kModeThumbnails, 0, 2, 0, 1, 0, {114, 119}},
        {"no shadow", 100, 75, CThumbnail::kModeThumbnails, 0, 0, 0, 0, 0, {110, 85}},
        {"tiles: 200 for the text", 100, 75, CThumbnail::kModeTiles, 0, 0, 0, 1, 0, {314, 89}},
        {"tiles of a wide picture: its width for the text", 300, 225, CThumbnail::kModeTiles, 0, 0, 0, 1, 0, {618, 243}},
        {"tiles keep their least height", 100, 20, CThumbnail::kModeTiles, 0, 0, 0, 1, 0, {314, 7 + 28 + 5}},
        {"details row: the strip, no text", 100, 75, CThumbnail::kModeDetailsRow, 1, 2, 1, 1, 0, {114, 99}},
    };
    FixedSettings settings;
    CThumbnail painter;
    for (const Case& c : cases)
    {
        settings.overlays = c.overlays;
        settings.textLines = c.textLines;
        settings.labels = c.labels;
        settings.shadow = c.shadow;
        settings.border = c.border;
        painter.SetLayout(ThumbnailLayout{.settings = &settings, .lineHeight = 14, .labelFontHeight = 13});
        const SIZE cell = painter.GetCellSize(c.w, c.h, c.mode);
        EXPECT_EQ(cell.cx, c.cell.cx) << c.what;
        EXPECT_EQ(cell.cy, c.cell.cy) << c.what;
    }
}

TEST(ThumbnailPainter, theAdvancedListsCellsCarryNoLabelAllowance)
{
    FixedSettings settings;
    settings.labels = 1;
    CAFLThumbnail advanced;
    CThumbnail plain;
    advanced.SetLayout(ThumbnailLayout{.settings = &settings, .lineHeight = 14, .labelFontHeight = 13});
    plain.SetLayout(ThumbnailLayout{.settings = &settings, .lineHeight = 14, .labelFontHeight = 13});
    const SIZE a = advanced.GetCellSize(100, 75, CThumbnail::kModeThumbnails);
    EXPECT_EQ(a.cx, 114);
    EXPECT_EQ(a.cy, 89);
    EXPECT_EQ(plain.GetCellSize(100, 75, CThumbnail::kModeThumbnails).cy, 109);
    // The label sits right below the advanced cell.
    EXPECT_EQ(advanced.GetLabelRect(100, 75, CThumbnail::kModeThumbnails).top, 89);
    EXPECT_EQ(advanced.GetCellWithLabel(100, 75, CThumbnail::kModeThumbnails).bottom, 89 + 19);
    // Tiles are the same for both.
    EXPECT_EQ(advanced.GetCellSize(100, 75, CThumbnail::kModeTiles).cx,
              plain.GetCellSize(100, 75, CThumbnail::kModeTiles).cx);
}

TEST(ThumbnailPainter, labelTextAndPictureRectanglesAndHitTests)
{
    FixedSettings settings;
    settings.labels = 1;
    settings.textLines = 1;
    CThumbnail painter;
    painter.SetLayout(ThumbnailLayout{.settings = &settings, .lineHeight = 14, .labelFontHeight = 13});
    // 100 x 75: m = 5; cell 114 x (75 + 16 + 10 + 4 + 20) = 125.
    const SIZE cell = painter.GetCellSize(100, 75, CThumbnail::kModeThumbnails);
    EXPECT_EQ(cell.cy, 125);
    const RECT label = painter.GetLabelRect(100, 75, CThumbnail::kModeThumbnails);
    EXPECT_EQ(label.top, 125);
    EXPECT_EQ(label.bottom, 125 + 19); // trunc(1.5 x 13)
    EXPECT_EQ(label.right, 114);
    EXPECT_EQ(painter.GetCellWithLabel(100, 75, CThumbnail::kModeThumbnails).bottom, 144);
    const RECT frame = painter.GetFrameRect(100, 75, CThumbnail::kModeThumbnails);
    EXPECT_EQ(frame.left, 5);
    EXPECT_EQ(frame.top, 5);
    EXPECT_EQ(frame.right, 105);
    EXPECT_EQ(frame.bottom, 80);
    const RECT text = painter.GetTextArea(100, 75, CThumbnail::kModeThumbnails);
    EXPECT_EQ(text.top, 80 + 5 + 4);

    // Tiles: the label right of the picture; with labels off it is empty.
    const RECT tileLabel = painter.GetLabelRect(100, 75, CThumbnail::kModeTiles);
    EXPECT_EQ(tileLabel.left, 105 + 4 + 5);
    EXPECT_EQ(tileLabel.top, 5 + 5);
    EXPECT_EQ(tileLabel.bottom, 5 + 1 + 20); // trunc(1.6 x 13)

    struct Hit
    {
        POINT at;
        int part;
    };
    const POINT origin{200, 300};
    const Hit hits[] = {
        {{200 + 50, 300 + 130}, CThumbnail::kHitLabel},
        {{200 + 50, 300 + 95}, CThumbnail::kHitText},
        {{200 + 50, 300 + 40}, CThumbnail::kHitPicture},
        {{200 + 2, 300 + 40}, CThumbnail::kHitNothing},
    };
    for (const Hit& h : hits)
    {
        RECT part{};
        EXPECT_EQ(painter.HitTest(h.at, origin, 100, 75, CThumbnail::kModeThumbnails, &part), h.part)
            << h.at.x << "," << h.at.y;
        if (h.part == CThumbnail::kHitPicture)
        {
            EXPECT_EQ(part.left, 205);
        }
    }
}

TEST(ThumbnailPainter, picturesAreFittedCentredAndNeverEnlargedBeyondTheirFullSize)
{
    const RECT area{5, 5, 105, 80};
    struct Case
    {
        const char* what;
        int w, h, fullW, fullH;
        RECT placed;
    };
    const Case cases[] = {
        {"small picture, small original: 1:1, centred", 64, 48, 64, 48, {24, 19, 88, 67}},
        {"small thumbnail of a large original: enlarged to fit", 80, 60, 4000, 3000, {6, 6, 106, 81}},
        {"large picture: reduced to fit the height", 400, 400, 400, 400, {19, 6, 94, 81}},
        {"full size unknown: never enlarged", 50, 50, 0, 0, {31, 18, 81, 68}},
    };
    for (const Case& c : cases)
    {
        const RECT r = CThumbnail::PlacePicture(area, c.w, c.h, c.fullW, c.fullH);
        EXPECT_EQ(r.left, c.placed.left) << c.what;
        EXPECT_EQ(r.top, c.placed.top) << c.what;
        EXPECT_EQ(r.right, c.placed.right) << c.what;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.what;
    }
}

TEST(ThumbnailPainter, standardPicturesApplyAGammaBeyondOneThousandthFoldersAlways)
{
    InitProcess();
    EXPECT_FALSE(CThumbnail::AppliesGamma(1.0005));
    EXPECT_TRUE(CThumbnail::AppliesGamma(1.002));
    EXPECT_TRUE(CThumbnail::AppliesGamma(0.998));
    CDIBPtr grey;
    {
        CDIBFactoryLock factory;
        grey = factory->GetDIB(8, 8, 24, 0, nullptr, nullptr, FALSE);
    }
    ASSERT_FALSE(grey.IsNull());
    for (int y = 0; y < 8; ++y)
        std::fill_n(grey->GetScanLine(y), 24, BYTE(100));
    FixedSettings settings;
    GammaProbe painter;
    painter.SetLayout(ThumbnailLayout{.settings = &settings, .gamma = 1.0005});
    EXPECT_EQ(painter.WithGamma(grey, /*always=*/false), grey);
    EXPECT_NE(painter.WithGamma(grey, /*always=*/true), grey);
    painter.SetLayout(ThumbnailLayout{.settings = &settings, .gamma = 1.002});
    EXPECT_NE(painter.WithGamma(grey, /*always=*/false), grey);
    painter.SetLayout(ThumbnailLayout{.settings = &settings, .gamma = 2.2});
    CDIBPtr brighter = painter.WithGamma(grey, /*always=*/false);
    ASSERT_FALSE(brighter.IsNull());
    EXPECT_GT(brighter->GetScanLine(4)[4], 140); // 255 x (100 / 255)^(1 / 2.2) = 166
    EXPECT_EQ(grey->GetScanLine(4)[4], 100);     // the cached picture is left alone
}

TEST(ThumbnailPainter, ghostedPicturesWhitenEveryOtherPixelOfEightAndTwentyFourBits)
{
    InitProcess();
    CDIBPtr picture;
    {
        CDIBFactoryLock factory;
        picture = factory->GetDIB(4, 4, 24, 0, nullptr, nullptr, FALSE);
    }
    for (int y = 0; y < 4; ++y)
        std::fill_n(picture->GetScanLine(y), 12, BYTE(10));
    CDIBPtr ghost = GhostPicture(picture);
    ASSERT_NE(ghost, picture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ghost->GetScanLine(y)[3 * x], (x % 2 == y % 2) ? 255 : 10) << x << "," << y;
    EXPECT_EQ(picture->GetScanLine(0)[0], 10);
}

TEST(ThumbnailPainter, dropShadowDarkensBelowAndRightFadingOutward)
{
    InitProcess();
    win::test::InitGui();
    Canvas canvas(60, 60);
    RECT all{0, 0, 60, 60};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(canvas.dc, &all, white);
    DeleteObject(white);
    CDropShadow shadow;
    shadow.DrawShadow(canvas.dc, 10, 10, 40, 40, 4);
    EXPECT_EQ(canvas.At(25, 25), RGB(255, 255, 255)); // inside: untouched
    EXPECT_EQ(canvas.At(9, 41), RGB(255, 255, 255));  // left of the bottom-left corner
    EXPECT_EQ(canvas.At(25, 45), RGB(255, 255, 255)); // below the band
    EXPECT_LT(Brightness(canvas.At(25, 40)), Brightness(canvas.At(25, 42)));  // fades downward
    EXPECT_LT(Brightness(canvas.At(25, 42)), 3 * 255);
    EXPECT_LT(Brightness(canvas.At(40, 25)), Brightness(canvas.At(42, 25)));  // fades rightward
    EXPECT_NEAR(GetRValue(canvas.At(25, 40)), 127, 3);                        // alpha 128 at the edge
    EXPECT_LT(Brightness(canvas.At(40, 13)), 3 * 255);                        // top-right corner, inner point
    EXPECT_EQ(canvas.At(43, 10), RGB(255, 255, 255));                         // and its far point
    EXPECT_LT(Brightness(canvas.At(40, 40)), Brightness(canvas.At(43, 43)));  // the corner fades too
    EXPECT_EQ(CDropShadow::CornerAlpha(0, 4), 128);
    EXPECT_EQ(CDropShadow::CornerAlpha(4, 4), 0);
}

namespace
{
class PaintedCells : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        dm.Initialize();
        ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(200,40,30)' -quality 95", folder.Path("a-small.jpg")));
        ASSERT_TRUE(MakePicture("-size 400x300 gradient:'rgb(20,60,220)'-'rgb(20,60,220)' -quality 95",
                                folder.Path("b-large.jpg")));
        entries = ListPictures(dm, folder.path);
        ASSERT_EQ(entries.GetCount(), 2);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        {
            auto thumbs = store->GetThumbnailOptions();
            auto held = thumbs.Lock();
            for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
                held->SetOverlay(i, 0);
            held->showLabels = 0;
        }
        controller = std::make_unique<CFileListControllerBase>(
            FileListControllerOptions{.options = store.get(), .thumbnailCache = &cache});
        controller->SetEntries(entries);
        // The walk the fetch thread would run, here on the test's thread.
        ASSERT_EQ(controller->FetchVisible(ThumbnailRequest(0, 1, 2, 1), kDirectionTowardsEnd, 100, 75),
                  CFileListControllerBase::kWalkCompleted);
        ASSERT_EQ(cache.GetCount(), 2);
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    CDirRefTable entries;
    std::unique_ptr<COptions> store;
    CFileThumbnailCache cache;
    std::unique_ptr<CFileListControllerBase> controller;
};
} // namespace

TEST_F(PaintedCells, showTheDecodedPictureCentredOnTheBackgroundWithItsShadow)
{
    Canvas canvas(240, 100);
    CThumbnail painter;
    painter.SetLayout(ThumbnailLayout{.settings = controller.get(), .gamma = controller->GetDisplayGamma()});
    const SIZE cell = painter.GetCellSize(100, 75, CThumbnail::kModeThumbnails);
    ASSERT_EQ(cell.cx, 114);
    ASSERT_EQ(cell.cy, 89);
    painter.DrawItem(canvas.dc, CThumbnail::kModeThumbnails, 0, 0, 100, 75, RECT{0, 0, 114, 89}, 0, -1, nullptr);
    painter.DrawItem(canvas.dc, CThumbnail::kModeThumbnails, 1, 0, 100, 75, RECT{120, 0, 234, 89},
                     CThumbnail::kSelected | CThumbnail::kListHasFocus, -1, nullptr);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        canvas.Save(std::string(keep) + "/thumbnail-cells.png");

    const COLORREF background = GetSchemeColor<6>();
    const COLORREF selected = GetSchemeColor<10>();
    // The 64 x 48 picture is not enlarged: 1:1 at (24, 19) - (88, 67).
    EXPECT_TRUE(Near(canvas.At(56, 43), RGB(200, 40, 30), 12));
    EXPECT_TRUE(Near(canvas.At(26, 21), RGB(200, 40, 30), 16));
    EXPECT_EQ(canvas.At(22, 43), background);
    EXPECT_EQ(canvas.At(56, 17), background);
    EXPECT_LT(Brightness(canvas.At(89, 43)), Brightness(background)); // the shadow at its right
    EXPECT_EQ(canvas.At(100, 43), background);
    // The 400 x 300 picture fills the 100 x 75 area on the selected colour.
    EXPECT_TRUE(Near(canvas.At(120 + 56, 43), RGB(20, 60, 220), 12));
    EXPECT_TRUE(Near(canvas.At(120 + 8, 8), RGB(20, 60, 220), 16));
    EXPECT_EQ(canvas.At(120 + 3, 43), selected);
    EXPECT_EQ(canvas.At(120 + 112, 43), selected);
}

TEST_F(PaintedCells, theCacheKnowsTheFullSizeSoSmallThumbnailsOfLargePicturesFillTheCell)
{
    int w = 0, h = 0;
    controller->GetPictureSize(1, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    controller->GetPictureSize(0, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    controller->GetPictureSize(7, w, h);
    EXPECT_EQ(w, 0);
}

TEST(ThumbnailPainter, anItemWithoutAPictureShowsItsTypeIconCentred)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    FixedSettings settings;
    CThumbnail painter;
    painter.SetLayout(ThumbnailLayout{.settings = &settings});
    auto paint = [&](int icon, UINT state) {
        settings.icon = icon;
        auto canvas = std::make_unique<Canvas>(114, 89);
        painter.DrawItem(canvas->dc, CThumbnail::kModeThumbnails, 0, 0, 100, 75, RECT{0, 0, 114, 89}, state, -1,
                         nullptr);
        return canvas;
    };
    const int folder = win::SystemIconIndex(u"folder");
    ASSERT_GE(folder, 0);
    const auto without = paint(-1, 0), with = paint(folder, 0), selected = paint(folder, CThumbnail::kSelected);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        with->Save(std::string(keep) + "/thumbnail-icon.png");
    // The 32 x 32 icon sits in the middle of the picture area; nothing outside it changes.
    const RECT area = painter.GetPictureRect(100, 75, CThumbnail::kModeThumbnails);
    RECT changed{1000, 1000, -1, -1};
    int count = 0;
    for (int y = 0; y < 89; ++y)
        for (int x = 0; x < 114; ++x)
            if (with->At(x, y) != without->At(x, y))
            {
                ++count;
                changed = RECT{std::min<LONG>(changed.left, x), std::min<LONG>(changed.top, y),
                               std::max<LONG>(changed.right, x + 1), std::max<LONG>(changed.bottom, y + 1)};
            }
    EXPECT_GT(count, 50);
    EXPECT_LE(changed.right - changed.left, 32);
    EXPECT_LE(changed.bottom - changed.top, 32);
    EXPECT_GE(changed.left, area.left + (area.right - area.left - 32) / 2);
    EXPECT_GE(changed.top, area.top + (area.bottom - area.top - 32) / 2);
    // Selected, the icon still shows on the selected background.
    const auto selectedWithout = paint(-1, CThumbnail::kSelected);
    int shown = 0;
    for (int y = changed.top; y < changed.bottom; ++y)
        for (int x = changed.left; x < changed.right; ++x)
            shown += selected->At(x, y) != selectedWithout->At(x, y) ? 1 : 0;
    EXPECT_GT(shown, 50);
}

} // namespace painter_test
