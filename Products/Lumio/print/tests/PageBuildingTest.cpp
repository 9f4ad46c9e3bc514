/*
 * Tests how a print dialog lays pictures out on pages and carries them to their destination: full
 * pages, contact sheets, cell layouts, image maps, JPEG sheets on disk and print jobs read back
 * from PDF. The shared fixture creates two small pictures once per suite and gives each test a
 * fresh dialog aimed at a simulated printer of 300 dots per inch. A test normally changes the
 * settings through a reference, adds pictures, calls BuildPages and reads the resulting items,
 * whose positions are in target pixels. Settings take effect only at the next BuildPages, and a
 * finished job or file run empties the pages, so they have to be built again before another one.
 * Derived fixtures add their own output folders, scripted answers and tools that read the results
 * back.
 */
#include "Products/Lumio/print/PrintDlg.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <iterator>

#include <fstream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace page_building_test
{
std::u16string W(const std::string& text) { return win32::Utf8ToUtf16(text); }

// The library is loaded at the first call and the handle is kept in a local static, so later calls
// return the same module. The fixtures and the string lookups in the tests share it, and nothing
// here frees it.
HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(std::string(LUMIO_PROGRAM_DIR) + "/1033/Lumio12.lrs");
    return module;
}

constexpr int kDpi = 300;                        // the test printer's
constexpr int kPaperWidth = 2550, kPaperHeight = 3300; // 8.5 x 11 inches

// Base fixture. The static folder belongs to the running suite, while the printer context and the
// dialog belong to one test, so page settings and added pictures do not carry over from test to
// test.
class PageBuilding : public ::testing::Test
{
protected:
    // GoogleTest calls this once for each suite, and the derived fixtures inherit it, so it runs
    // several times in one process. The folder and its pictures are made anew each time, to match
    // the removal in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        // The initialiser of a function-local static runs once per process, which keeps the thread
        // library, image factory and plug-ins from being set up again when the next suite starts.
        static bool plugIns = [] {
            ThreadLib::Init(0);
            CreateDIBFactory();
            CPlugInManager& pm = GetPlugInManager();
            pm.SetProgramFolder(W(LUMIO_PROGRAM_DIR).c_str());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            pm.Initialize(info);
            pm.ScanPlugIns(PLUGIN_ALL_KINDS);
            return true;
        }();
        (void)plugIns;
        // The records' default font comes from the language library.
        win::SetDefaultResourceModule(ProgramTexts());
        UseLanguageLibraryStrings();
        folder = lumiotest::MakeTempFolder("page-building");
        // A fatal assertion only returns from this function. It comes before Make because Make
        // builds its paths from folder.
        ASSERT_FALSE(folder.empty());
        // A wide and a tall camera-sized picture; the wide one says it has
        // 118 dots per centimetre (299.72 per inch).
        Make("wide.jpg", "300x200", "-XResolution=118 -YResolution=118 -ResolutionUnit=cm");
        // Without an exif string Make skips exiftool, so this picture carries no resolution of the
        // test's choosing.
        Make("tall.jpg", "200x300", "");
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
    // Creates a single-coloured JPEG with ImageMagick and, if asked, tags it with exiftool. The
    // colour #3366cc is what later tests look for when they check that a picture was drawn. The
    // path is wrapped in single quotes for the shell, so names given here must not contain one. It
    // returns void because the ASSERT macros need that.
    static void Make(const std::string& name, const std::string& size, const std::string& exif)
    {
        const std::string path = folder + "/" + name;
        ASSERT_EQ(std::system(("/usr/bin/convert -size " + size + " xc:'#3366cc' -quality 90 '" + path + "'").c_str()),
                  0);
        // exiftool keeps a backup beside the file by default; -overwrite_original leaves only the
        // tagged picture in the folder.
        if (!exif.empty())
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + exif + " '" + path + "'").c_str()), 0);
    }
    void SetUp() override
    {
        // The simulated printer has to be registered under this name before CreateDCW below can
        // open it.
        win::test::SetPrinters({{u"Office", u""}}, u"Office");
        printer = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
        ASSERT_NE(printer, nullptr);
        ASSERT_EQ(GetDeviceCaps(printer, LOGPIXELSX), kDpi);
        // The target is read from the device context first and then gets a fixed Letter size, so
        // the expected positions in the tests do not depend on the paper the printer reports.
        PrintTarget target = PrintTarget::OfPrinter(printer);
        target.paperWidth = kPaperWidth;
        target.paperHeight = kPaperHeight;
        dialog.SetTarget(target);
    }
    void TearDown() override
    {
        DeleteDC(printer);
        // Undoes SetPrinters, which changes state outside the fixture object and would otherwise
        // reach into later tests.
        win::test::UseSystemPrinters();
    }
    // Adds the same file as many times as asked. Each round makes its own CPrintImage and Image,
    // so five rounds count as five pictures with indexes of their own. The test hands the objects
    // over to the dialog and does not delete them.
    void Add(const std::string& name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            auto* picture = new CPrintImage;
            const std::u16string path = W(folder + "/" + name);
            // The name is the full path. The image map links and the captions of named cells show
            // just its last part, as in "wide.jpg".
            picture->SetName(path);
            picture->SetPicture(new Image(path.c_str(), u"Print"));
            dialog.AddPicture(picture);
        }
    }
    // Pages count from 1, items on a page from 0. A missing page gives null instead of a crash, so
    // tests can assert on the result. The pointer refers to the pages of the latest build, so
    // fetch it again after each BuildPages.
    const CPrintDlg::PrintItemStruct* Item(int page, int index = 0)
    {
        const CPrintDlg::PrintPageStruct* p = dialog.GetPageAt(page);
        return p ? p->GetAt(index) : nullptr;
    }

    static std::string folder;
    HDC printer = nullptr;
    CPrintDlg dialog;
};
std::string PageBuilding::folder;

TEST(PrintGeometry, fitsSizesIntoBoxesAndSizesShadowsByTheCell)
{
    const struct
    {
        int width, height, boxWidth, boxHeight, fitWidth, fitHeight;
    } fits[] = {
        {300, 200, 150, 150, 150, 100}, {200, 300, 150, 150, 100, 150}, {300, 200, 900, 900, 900, 600},
        {100, 100, 50, 80, 50, 50},     {3, 2, 100, 1, 2, 1},           {1000, 1, 10, 10, 10, 0},
    };
    for (const auto& f : fits)
    {
        // FitSize takes the size by reference and overwrites it with the fitted one, so it works
        // on copies and the table row stays intact for the messages.
        int w = f.width, h = f.height;
        CPrintDlg::FitSize(w, h, f.boxWidth, f.boxHeight);
        EXPECT_EQ(w, f.fitWidth) << f.width << "x" << f.height << " in " << f.boxWidth << "x" << f.boxHeight;
        EXPECT_EQ(h, f.fitHeight) << f.width << "x" << f.height << " in " << f.boxWidth << "x" << f.boxHeight;
    }
    // The rows agree with 2/35 of the side, held between 6 and 114: 140 gives 8 and 700 gives 40,
    // while 100 would give less than 6 and 5000 more than 114.
    const struct
    {
        int side, shadow;
    } shadows[] = {{0, 6}, {100, 6}, {140, 8}, {700, 40}, {2000, 114}, {5000, 114}};
    for (const auto& s : shadows)
        EXPECT_EQ(CPrintDlg::GetShadowSize(s.side), s.shadow) << s.side;
}

// A full page's picture is decoded at about its printed size: once the
// source exceeds twice the target, into the full size divided by the ratio
// plus one; exactly twice, or less, without reduction. "netDPI" sizes the
// target at that resolution; a turned item exchanges the sides.
TEST(PrintRendering, decodesAFullPageAtAboutThePrintedSize)
{
    // A box of 0 x 0 stands for decoding without reduction. The width and height are those of the
    // printed item in printer pixels.
    struct Case
    {
        const char* what;
        int fullWidth, fullHeight, width, height, netDPI;
        bool turned;
        LONG boxWidth, boxHeight;
    };
    // First row: 2500 / 1000 is a ratio of 2.5, so the box is 2500 / 2.5 + 1 = 1001 by 1000 / 2.5
    // + 1 = 401. With 150 dpi on a printer of 300 the target halves to 500 x 200, the ratio
    // becomes 4, and the box is 501 x 201.
    const Case cases[] = {
        {"2.5 times", 2500, 1000, 1000, 400, 0, false, 1001, 401},
        {"exactly twice", 2000, 800, 1000, 400, 0, false, 0, 0},
        {"smaller", 800, 600, 1000, 750, 0, false, 0, 0},
        {"300 dpi on a 300-dpi printer", 2000, 800, 1000, 400, 300, false, 0, 0},
        {"150 dpi: four times", 2000, 800, 1000, 400, 150, false, 501, 201},
        {"turned", 1000, 2500, 400, 1000, 0, true, 1001, 401},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For a turned item the source rectangle has the sides exchanged, 2500 x 1000 for a full
        // size of 1000 x 2500. The box comes back in the rectangle's orientation, hence 1001 x 401
        // and not 401 x 1001.
        const RECT source = c.turned ? RECT{0, 0, c.fullHeight, c.fullWidth} : RECT{0, 0, c.fullWidth, c.fullHeight};
        const SIZE box = CPrintDlg::FullPageDecodeBox(c.fullWidth, c.fullHeight, source, c.width, c.height, c.netDPI,
                                                      300, 300, c.turned);
        EXPECT_EQ(box.cx, c.boxWidth);
        EXPECT_EQ(box.cy, c.boxHeight);
    }
}

// Runs one wide picture of 3:2 through the size kinds, with and without keeping proportions and
// cropping. Without keep the item takes the exact size asked for, with keep it shrinks inside it,
// and with keep and crop it fills it and cuts the overflow.
TEST_F(PageBuilding, sizesAFullPageByItsKindAndKeepsTheProportionsOrCropsToFit)
{
    Add("wide.jpg");
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    // Position 0 is the top left corner of the printable area, so x and y stay at 300 whatever the
    // size.
    s.nPosition = 0;
    // Inches: at 300 dots per inch this makes the 900 x 1500 of the custom rows.
    dialog.SetCustomSize(3.0, 5.0);
    const struct
    {
        int kind;
        bool keep, crop;
        int width, height;
        // Half of the share that is cut away. Filling 2400 x 3000 scales 300 x 200 by 15 to 4500 x
        // 3000, so 2100 / 4500 is lost and cropX is 0.2333. For the custom size the scale is 7.5,
        // the width 2250, the loss 1350 and cropX 0.3.
        double cropX, cropY;
    } cases[] = {
        // The picture's own size at its EXIF resolution: about 1 x 0.67 inches.
        {kSizeOwn, true, false, 300, 200, 0, 0},
        {kSize5x3_5, false, false, 1500, 1050, 0, 0},
        {kSize6x4, true, false, 1800, 1200, 0, 0},
        {kSize7x5, true, false, 2100, 1400, 0, 0}, // 7 x 5 shrinks in height to 3:2
        {kSize8x10, false, false, 2400, 3000, 0, 0},
        {kSize8x10, true, false, 2400, 1600, 0, 0},
        // Filled: 4500 x 3000 scaled, 2100 of its width cut away.
        {kSize8x10, true, true, 2400, 3000, 2100.0 / 4500 / 2, 0},
        {kSizeFillPage, false, false, kPaperWidth - 600, kPaperHeight - 600, 0, 0},
        {kSizeCustom, false, false, 900, 1500, 0, 0},
        {kSizeCustom, true, true, 900, 1500, (2250.0 - 900) / 2250 / 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.keep ? " keep" : "") + (c.crop ? " crop" : ""));
        s.nSize = BYTE(c.kind);
        s.fMaintainAspect = c.keep;
        s.fIsCropToFit = c.crop;
        // A build replaces the pages of the one before, which is why the count stays at 1 through
        // the whole table.
        dialog.BuildPages();
        ASSERT_EQ(dialog.GetPageCount(), 1);
        const CPrintDlg::PrintItemStruct* item = Item(1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->width, c.width);
        EXPECT_EQ(item->height, c.height);
        EXPECT_NEAR(item->cropX, c.cropX, 1e-9);
        EXPECT_NEAR(item->cropY, c.cropY, 1e-9);
        EXPECT_EQ(item->x, 300) << "the left margin of one inch";
        EXPECT_EQ(item->y, 300);
        EXPECT_EQ(item->rotated, 0);
    }
}

// The nine positions form a 3 x 3 grid, with position % 3 as the column and position / 3 as the
// row. The free space of 150 x 1500 is split in halves, so position 5 lies at 300 + 2 * 75 = 450
// and 300 + 750 = 1050.
TEST_F(PageBuilding, placesAFullPageByItsPositionAndTurnsItToThePagesOrientation)
{
    Add("wide.jpg");
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    s.nSize = kSize6x4; // 1800 x 1200 in an area of 1950 x 2700 from (300, 300)
    const struct
    {
        int position, x, y;
    } positions[] = {
        {0, 300, 300},   {1, 375, 300},   {2, 450, 300},   {3, 300, 1050}, {4, 375, 1050},
        {5, 450, 1050},  {6, 300, 1800},  {7, 375, 1800},  {8, 450, 1800},
    };
    for (const auto& p : positions)
    {
        s.nPosition = BYTE(p.position);
        dialog.BuildPages();
        const CPrintDlg::PrintItemStruct* item = Item(1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->x, p.x) << "position " << p.position;
        EXPECT_EQ(item->y, p.y) << "position " << p.position;
    }

    // Auto-rotate: 8 x 10 is upright, so the wide picture turns; the tall one stays.
    s.nPosition = 0;
    s.nSize = kSize8x10;
    // fMaintainAspect is not set in this test, so the fitted sizes below also rest on the dialog's
    // default of keeping proportions.
    s.fIsAutoRotate = 1;
    Add("tall.jpg");
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 2);
    // A turned item reports the size it takes on the paper. The wide picture counts as 200 x 300,
    // and the smaller scale of 2400 / 200 = 12 and 3000 / 300 = 10 gives 2000 x 3000.
    EXPECT_EQ(Item(1)->rotated, 1);
    EXPECT_EQ(Item(1)->width, 2000) << "200 x 300 turned, fitted into 2400 x 3000";
    EXPECT_EQ(Item(1)->height, 3000);
    EXPECT_EQ(Item(2)->rotated, 0);
    // 6 x 4 is never upright: now the tall one turns.
    s.nSize = kSize6x4;
    // Only the size kind changed, yet both items swap their state: the turn is decided anew in
    // each build by comparing the picture's orientation with that of the size.
    dialog.BuildPages();
    EXPECT_EQ(Item(1)->rotated, 0);
    EXPECT_EQ(Item(2)->rotated, 1);
    EXPECT_EQ(Item(2)->width, 1800);
    EXPECT_EQ(Item(2)->height, 1200);

    // Copies make a page each; the request's rectangle is cut to the picture.
    dialog.SetCopies(/*fullPageCopies=*/3, /*layoutCopies=*/1);
    // Turning is off again, so the sizes below follow from the cut rectangle alone.
    s.fIsAutoRotate = 0;
    s.nSize = kSizeOwn;
    // The rectangle reaches outside the 300 x 200 picture on the left and at the bottom. Cut to
    // the picture it runs from 0 to 150 and from 100 to 200, which leaves 150 x 100 pixels.
    dialog.SetPictureRect(RECT{-50, 100, 150, 900});
    std::vector<std::pair<int, int>> ranges;
    // The callback writes into a local vector by reference, so it is meant for the one build that
    // follows. It is expected once per build, with the first and last page number.
    dialog.onPageRange = [&](int first, int last) { ranges.emplace_back(first, last); };
    dialog.BuildPages();
    // Two pictures with three copies each. The copies of one picture stay together: pages 1 to 3
    // show the wide one, pages 4 to 6 the tall one.
    EXPECT_EQ(dialog.GetPageCount(), 6);
    EXPECT_EQ(Item(1)->width, 150) << "150 x 100 pixels of the wide picture at 299.72 dots per inch";
    EXPECT_EQ(Item(1)->height, 100);
    EXPECT_EQ(Item(4)->path, W(folder + "/tall.jpg"));
    EXPECT_EQ(Item(4)->pictureIndex, 1);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(1, 6));
}

// Checks the vertical order on a page: header band, picture, then the caption straight below it.
// The header takes its space from the area, so it pushes the picture down.
TEST_F(PageBuilding, putsTheCaptionUnderAFullPageAndTheHeaderAndFooterBandsAroundTheArea)
{
    Add("wide.jpg");
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    s.nSize = kSize6x4;
    s.nPosition = 0;
    s.fUseCaption = 1;
    s.strCaptionText = u"<File:Name>";
    // The flag and the line count below are both set; the header does the same with three lines.
    // The bands are compared with each other further down.
    s.bCaptionNumLines = 1;
    s.CaptionNumLines = 2;
    s.fUseHeader = 1;
    s.strHdrText = u"Holiday";
    s.bHeaderNumLines = 1;
    s.HeaderNumLines = 3;
    // The expander receives the picture's index, counted from 0, and the raw template. The digit
    // is made by adding to '0', which works for indexes up to 9.
    dialog.SetCaptionExpander([](int index, const std::u16string& text) {
        return text + u" of " + std::u16string(1, char16_t(u'0' + index));
    });
    dialog.BuildPages();
    const CPrintDlg::PrintItemStruct* item = Item(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->captionText, u"<File:Name> of 0");
    const int captionBand = item->captionRect.bottom - item->captionRect.top;
    // At position 0 the picture starts where the header ends, so the distance from the top margin
    // of 300 is the height of the header band.
    const int headerBand = item->y - 300;
    ASSERT_GT(captionBand, 0);
    // 12 points at 300 dots per inch: a line is 50 pixels and a little.
    EXPECT_GE(captionBand, 2 * 50);
    // The upper bound leaves room for the line spacing of whichever font is in use; the exact
    // height is not fixed.
    EXPECT_LE(captionBand, 2 * 80);
    // Multiplied crosswise to stay in whole numbers: it demands equal line heights, header / 3 =
    // caption / 2.
    EXPECT_EQ(headerBand * 2, captionBand * 3) << "three header lines against two caption lines of one font";
    EXPECT_EQ(item->captionRect.top, item->y + item->height);
    // The caption spans the printable width from 300 to 2250, wider than the 1800 of the picture,
    // and DT_CENTER centres the text in that span, not under the picture.
    EXPECT_EQ(item->captionRect.left, 300);
    EXPECT_EQ(item->captionRect.right, kPaperWidth - 300);
    EXPECT_EQ(item->captionFormat, UINT(DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_EXTERNALLEADING));
}

// Contact sheets written to files: lengths are pixels of the output image.
TEST_F(PageBuilding, fitsAsManyContactSheetColumnsAsTheAreaHoldsAndPlacesThumbnailsInReadingOrder)
{
    dialog.SetFormat(kFormatContactSheetFiles);
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    ReadContactSheetSettings(CSettingsKey(), s, /*writtenToFiles=*/true); // the file fallbacks, nothing stored
    s.siOutputPage = SIZE{1000, 800};
    // Spacings for sheets written to files are pixels; for printed sheets the same fields hold
    // inches.
    s.xThumbSpacing = s.yThumbSpacing = 10;
    s.iThumbColumns = 30;
    s.iThumbRows = 2;
    std::vector<std::pair<int, int>> grids;
    // The callback may come more than once in a build, so the test looks at the last pair it
    // received.
    dialog.onGridRange = [&](int columns, int rows) { grids.emplace_back(columns, rows); };
    Add("wide.jpg");
    dialog.BuildPages();
    EXPECT_FALSE(dialog.HasPageError());
    EXPECT_EQ(s.iMaxColumns, 24) << "cells of 42: 23 fit, and 24 x 42 - 10 = 998 still does";
    EXPECT_EQ(s.iThumbColumns, 24) << "lowered to what fits";
    // By the same rule as the columns: 800 / 42 is 19, and a twentieth row would need 20 * 42 - 10
    // = 830 pixels, more than the sheet has.
    EXPECT_EQ(s.iMaxRows, 19);
    ASSERT_FALSE(grids.empty());
    EXPECT_EQ(grids.back(), std::make_pair(24, 19));
    EXPECT_EQ(dialog.GetTarget().paperWidth, 1000) << "the paper is the output page";

    // A 2 x 2 grid: five pictures make two pages, the second with one.
    s.iThumbColumns = 2;
    // The columns were lowered to 24 by the build above, which writes into these settings, so both
    // counts are set again here.
    s.iThumbRows = 2;
    Add("tall.jpg", 4);
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 2);
    EXPECT_EQ(dialog.GetPageAt(1)->GetCount(), 4);
    EXPECT_EQ(dialog.GetPageAt(2)->GetCount(), 1);
    EXPECT_EQ(s.siThumbFrame.cx, 495) << "(1000 - 10) / 2";
    EXPECT_EQ(s.siThumbFrame.cy, 395) << "(800 - 10) / 2";
    // Cells are 495 x 395 and repeat every 505 and 405 pixels. The wide picture becomes 495 x 330
    // and sits (395 - 330) / 2 = 32 down; the tall one becomes 263 x 395 and sits (495 - 263) / 2
    // = 116 in. The indexes run along a row first, then down.
    const struct
    {
        int index, cellX, cellY, x, y, width, height;
    } cells[] = {
        {0, 0, 0, 0, 32, 495, 330},       // wide: fitted to the width, centred in the height
        {1, 505, 0, 505 + 116, 0, 263, 395}, // tall: fitted to the height, centred in the width
        {2, 0, 405, 116, 405, 263, 395},
        {3, 505, 405, 505 + 116, 405, 263, 395},
    };
    for (const auto& c : cells)
    {
        SCOPED_TRACE(c.index);
        const CPrintDlg::PrintItemStruct* item = Item(1, c.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->cellX, c.cellX);
        EXPECT_EQ(item->cellY, c.cellY);
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_EQ(item->width, c.width);
        EXPECT_EQ(item->height, c.height);
    }
    // The picture index counts through the whole job, not per page: the only item of page 2 is the
    // fifth picture.
    EXPECT_EQ(Item(2)->pictureIndex, 4);

    // A sheet too small for one cell is a page error.
    s.siOutputPage = SIZE{30, 30}; // 30 / 42 is none, and 42 - 10 is still over 30
    // The failed build also drops the two pages of the one before, so no stale page can be fetched
    // afterwards.
    dialog.BuildPages();
    EXPECT_TRUE(dialog.HasPageError());
    EXPECT_EQ(dialog.GetPageCount(), 0);
    EXPECT_EQ(dialog.GetPageAt(1), nullptr);
}

// Covers where the caption goes in a cell and how captions, frames and shadows take space from the
// thumbnail. The settings object is shared through the test, so each part builds on what the
// previous one left.
TEST_F(PageBuilding, placesContactSheetCaptionsAboveOrBelowByTheirAlignmentAndGrowsCellsByFramesAndShadows)
{
    dialog.SetFormat(kFormatContactSheet); // printed: inches at 300 dots per inch
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    s.iThumbColumns = 3;
    s.iThumbRows = 4;
    s.fUseCaption = 1;
    s.strCaptionText = u"name";
    // Inches here, because the sheet is printed: 0.1 * 300 = 30 pixels.
    s.xThumbSpacing = s.yThumbSpacing = 0.1f; // 30 pixels
    Add("wide.jpg", 2);
    // capAlign % 3 chooses left, centre or right, and capAlign / 3 chooses above, unchanged or
    // below. The order of the rows matters: 3 is expected above because 1 came before it, and 4
    // below because 8 did.
    const struct
    {
        int align;
        bool above;
        UINT flags;
    } cases[] = {
        {7, false, DT_CENTER}, // 7 % 3 = 1 centred, 7 / 3 = 2 below
        {1, true, DT_CENTER},  // place 0: above
        {3, true, DT_LEFT},    // place 1 keeps the place it had
        {8, false, DT_RIGHT},
        {4, false, DT_CENTER},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.align);
        s.capAlign = BYTE(c.align);
        dialog.BuildPages();
        const CPrintDlg::PrintItemStruct* item = Item(1);
        ASSERT_NE(item, nullptr);
        // DT_LEFT has the value 0, so the left row is recognised by neither of the two other bits
        // being set.
        EXPECT_EQ(item->captionFormat & (DT_CENTER | DT_RIGHT), c.flags);
        EXPECT_TRUE(item->captionFormat & DT_EDITCONTROL) << "printed sheets";
        EXPECT_EQ(item->captionText, u"name");
        // The caption is above exactly when its top is the top of the cell.
        EXPECT_EQ(item->captionRect.top == item->cellY, c.above);
    }
    // capAlign 1 (place 0): above, the thumbnail starting a pixel below it.
    s.capAlign = 1;
    dialog.BuildPages();
    const CPrintDlg::PrintItemStruct* above = Item(1);
    EXPECT_EQ(above->captionRect.top, above->cellY);
    EXPECT_EQ(above->thumbnailBox.top, above->captionRect.bottom + 1);
    // capAlign 7: below the frame, a pixel down.
    s.capAlign = 7;
    dialog.BuildPages();
    const CPrintDlg::PrintItemStruct* below = Item(1);
    EXPECT_EQ(below->thumbnailBox.top, below->cellY);
    // siThumbFrame is the part of the cell left to the framed thumbnail, so the caption starts
    // below it and not below the picture itself.
    EXPECT_EQ(below->captionRect.top, below->cellY + s.siThumbFrame.cy + 1);
    EXPECT_GT(below->captionRect.bottom, below->captionRect.top);

    // Frames inset the thumbnail box; a drop shadow takes its size off it.
    s.fUseCaption = 0;
    s.fUseFrame = 1;
    s.xFrameThickness = s.yFrameThickness = 0.1f; // 30 pixels
    dialog.BuildPages();
    const SIZE framed = s.siThumbnail;
    // The frame lies on both sides of the box and costs 2 * 30 pixels.
    EXPECT_EQ(framed.cx, s.siThumbFrame.cx - 60);
    EXPECT_EQ(Item(1)->thumbnailBox.left, Item(1)->cellX + 30);
    s.fUseDropShadow = 1;
    dialog.BuildPages();
    // The cell's smaller side is 32 + 30 + 60 = 122 pixels: a shadow of 6.
    EXPECT_EQ(s.siThumbnail.cx, s.siThumbFrame.cx - 60 - 6);
}

// Takes one dialog through the layout kinds: cells with names, plain cells filled by cropping,
// turned cells and a whole page per print. Every change to the local layout object is followed by
// SetLayout and a new build.
TEST_F(PageBuilding, fillsTheCellsOfALayoutAndLeavesTheLastPageShort)
{
    dialog.SetFormat(kFormatLayouts);
    dialog.BuildPages();
    EXPECT_EQ(dialog.GetPageCount(), 0) << "no layout chosen: no pages";
    EXPECT_FALSE(dialog.HasPageError());

    // Four 3 x 2 inch cells (762 x 508 tenths of a millimetre) on a 6.5 x 4.5 inch layout.
    PrintLayout layout;
    layout.identifier = 7;
    // In tenths of a millimetre: 1651 is 6.5 inches or 1950 pixels, 1143 is 4.5 inches or 1350
    // pixels.
    layout.size = SIZE{1651, 1143};
    layout.kind = PrintLayout::kNamedCells;
    layout.fit = true;
    // Cells are left, top, right, bottom. The second column starts at 889 and the second row at
    // 635, which are 3.5 and 2.5 inches or 1050 and 750 pixels from the layout's corner.
    layout.uprightCells = {{0, 0, 762, 508}, {889, 0, 1651, 508}, {0, 635, 762, 1143}, {889, 635, 1651, 1143}};
    // Both lists hold the same cells, so the expectations do not depend on which of them the build
    // picks.
    layout.wideCells = layout.uprightCells;
    dialog.SetLayout(layout);
    // The order decides the cells: the two wide pictures fill the upper row, the first two tall
    // ones the lower row, and the last tall one goes to page 2.
    Add("wide.jpg", 2);
    Add("tall.jpg", 3);
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 2);
    EXPECT_EQ(dialog.GetPageAt(1)->GetCount(), 4);
    EXPECT_EQ(dialog.GetPageAt(2)->GetCount(), 1);
    // The layout is centred: 1950 x 1350 pixels on 2550 x 3300.
    const CPrintDlg::PrintItemStruct* wide = Item(1, 0);
    // (2550 - 1950) / 2 = 300, and (3300 - 1350) / 2 = 975 below.
    EXPECT_EQ(wide->x, 300);
    EXPECT_EQ(wide->y, 975);
    EXPECT_EQ(wide->width, 900);
    EXPECT_EQ(wide->height, 600);
    const CPrintDlg::PrintItemStruct* tall = Item(1, 2); // fitted into 900 x 600: 400 x 600, centred
    EXPECT_EQ(tall->width, 400);
    EXPECT_EQ(tall->height, 600);
    EXPECT_EQ(tall->x, 300 + 250);
    EXPECT_EQ(tall->captionText, u"tall.jpg");
    // The name goes below the cell: 10 pixels down from its lower edge at 975 + 750 + 600, in a
    // band of 100 pixels.
    EXPECT_EQ(tall->captionRect.top, 975 + 750 + 600 + 10);
    EXPECT_EQ(tall->captionRect.bottom, 975 + 750 + 600 + 110);

    // Filling instead: the tall picture fills its cell, the overflow cut from its height.
    layout.fit = false;
    layout.kind = PrintLayout::kCells;
    dialog.SetLayout(layout);
    dialog.BuildPages();
    const CPrintDlg::PrintItemStruct* filled = Item(1, 2);
    EXPECT_EQ(filled->width, 900);
    EXPECT_EQ(filled->height, 600);
    EXPECT_DOUBLE_EQ(filled->cropX, 0.0);
    // Filling the width of 900 scales the 200 x 300 picture by 4.5 to a height of 1350. Of that
    // 750 are cut, half at each end, so cropY is 750 / 1350 / 2 = 0.2778.
    EXPECT_NEAR(filled->cropY, (1350.0 - 600) / 1350 / 2, 1e-9);
    // Only the named kind of cells fills in the file name; plain cells leave the caption empty.
    EXPECT_TRUE(filled->captionText.empty());
    // With auto-rotate the tall picture turns into the wide cell instead.
    layout.autoRotate = true;
    dialog.SetLayout(layout);
    dialog.BuildPages();
    EXPECT_EQ(Item(1, 2)->rotated, 1);
    // Turned, the picture is 3:2 like the 900 x 600 cell, so nothing is left to cut.
    EXPECT_NEAR(Item(1, 2)->cropY, 0.0, 1e-9);
    EXPECT_EQ(Item(1, 0)->rotated, 0);

    // A whole-page layout: each print fills the paper.
    layout.kind = PrintLayout::kWholePage;
    // The small cell is there to show that this kind does not use its size: the items below still
    // measure the whole paper.
    layout.uprightCells = {{0, 0, 100, 100}};
    dialog.SetLayout(layout);
    dialog.SetCopies(/*fullPageCopies=*/1, /*layoutCopies=*/2);
    dialog.BuildPages();
    // Five pictures, one to a page, two copies each.
    EXPECT_EQ(dialog.GetPageCount(), 10);
    EXPECT_EQ(Item(10)->width, kPaperWidth);
    EXPECT_EQ(Item(10)->height, kPaperHeight);
}

// A stop request made during a build takes effect at the next picture. The half-finished pages
// must not be counted, and the request must not linger into the next build.
TEST_F(PageBuilding, stopsAtTheNextPictureWhenAskedAndEmptiesItsPagesTwiceWithoutHarm)
{
    Add("wide.jpg", 5);
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    s.fUseCaption = 1;
    s.strCaptionText = u"x";
    int expanded = 0;
    dialog.SetCaptionExpander([&](int, const std::u16string& text) {
        // The counter runs on through the second build, from 3 to 7, so the request is made once
        // and only the first build is stopped.
        if (++expanded == 2)
            dialog.RequestQuit();
        return text;
    });
    dialog.BuildPages();
    EXPECT_EQ(expanded, 2) << "the builder stops before the third picture";
    EXPECT_EQ(dialog.GetPageCount(), 0) << "a stopped build counts no pages";
    dialog.BuildPages();
    EXPECT_EQ(dialog.GetPageCount(), 5) << "the next build starts afresh";
    // Valid pages are 1 to 5 here; the three values are just below, far below and just above that
    // range.
    for (int n : {0, -1, 6})
        EXPECT_EQ(dialog.GetPageAt(n), nullptr) << n;
    dialog.RemoveAllPages();
    // The second call works on an already empty table, which has to be allowed.
    dialog.RemoveAllPages();
    EXPECT_EQ(dialog.GetPageAt(1), nullptr);
}
} // namespace page_building_test

namespace page_building_test
{
// Page 1 keeps the given name. Later pages put their number before the last dot of the file name,
// so "a.b.png" becomes "a.b2.png". A name without an extension stays as it is for each page, and a
// dot in a folder name, as in "/out.d/sheet", does not count as one.
TEST(ContactSheetFiles, nameEachPagesImageFileAfterTheFirst)
{
    const struct
    {
        const char16_t* path;
        int page;
        const char16_t* named;
    } cases[] = {
        {u"/out/sheet.jpg", 1, u"/out/sheet.jpg"},   {u"/out/sheet.jpg", 2, u"/out/sheet2.jpg"},
        {u"/out/sheet.jpg", 3, u"/out/sheet3.jpg"},  {u"/out/map.htm", 12, u"/out/map12.htm"},
        {u"/out/a.b.png", 2, u"/out/a.b2.png"},      {u"/out/sheet", 2, u"/out/sheet"},
        {u"/out.d/sheet", 2, u"/out.d/sheet"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::Utf16ToUtf8(CPrintDlg::PageFileName(c.path, c.page)), win32::Utf16ToUtf8(c.named))
            << win32::Utf16ToUtf8(c.path) << " page " << c.page;
}

// The image map of a sheet: byte for byte, and with awkward file names
// still leading to their files when a browser's parser reads it.
TEST_F(PageBuilding, writesTheImageMapOfAPageWithLinksThatLeadToEachPicturesFile)
{
    dialog.SetFormat(kFormatContactSheetFiles);
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    ReadContactSheetSettings(CSettingsKey(), s, /*writtenToFiles=*/true);
    // The same sheet as in the grid test above, where the first cell holds the wide picture at 0,
    // 32 with a size of 495 x 330. The coordinates in the map follow from that.
    s.siOutputPage = SIZE{1000, 800};
    s.xThumbSpacing = s.yThumbSpacing = 10;
    s.iThumbColumns = 2;
    s.iThumbRows = 2;
    Add("wide.jpg");
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 1);
    const std::string map = folder + "/map.htm";
    // The sheet's path is given in full, but only its file name goes into the map, so map and
    // sheet are expected side by side.
    ASSERT_TRUE(dialog.WriteImageMap(W(map), W("/out/sheet.jpg"), 1));
    std::string bytes;
    {
        // Binary mode keeps the carriage returns, which are part of the byte-for-byte comparison.
        FILE* f = std::fopen(map.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[4096];
        bytes.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    // An area gives left, top, right and bottom: 0 + 495 = 495 and 32 + 330 = 362.
    EXPECT_EQ(bytes, "<img src=\"sheet.jpg\" border=\"0\" usemap=\"#LumioImageMap\">\r\n\r\n"
                     "<map name=\"LumioImageMap\">\r\n\r\n"
                     "<area shape=\"rect\" href=\"wide.jpg\" coords=\"0,32,495,362\">\r\n"
                     "\r\n</map>");
    // A page outside the table: the map without areas.
    EXPECT_EQ(dialog.ImageMapText(u"sheet2.jpg", 2),
              "<img src=\"sheet2.jpg\" border=\"0\" usemap=\"#LumioImageMap\">\r\n\r\n"
              "<map name=\"LumioImageMap\">\r\n\r\n\r\n</map>");
    // A map that cannot be created is reported by the return value; here the folder does not
    // exist.
    EXPECT_FALSE(dialog.WriteImageMap(W(folder + "/no such folder/map.htm"), u"sheet.jpg", 1));

    // Names with a blank, "#", "%", a quote and letters outside ASCII.
    const std::vector<std::string> names = {"two words.jpg", "no#1.jpg", "100%.jpg", "it's \"ours\".jpg",
                                            "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.jpg"};
    const std::string linked = folder + "/linked";
    std::filesystem::create_directories(linked);
    CPrintDlg named;
    named.SetTarget(dialog.GetTarget());
    named.SetFormat(kFormatContactSheetFiles);
    // Assigning the structure gives the second dialog the same 2 x 2 grid, so the five names
    // spread over two pages, four and one.
    named.GetContactSheetSettings() = s;
    for (const std::string& name : names)
    {
        std::filesystem::copy_file(folder + "/wide.jpg", linked + "/" + name);
        auto* picture = new CPrintImage;
        picture->SetName(W(linked + "/" + name));
        picture->SetPicture(new Image(W(linked + "/" + name).c_str(), u"Print"));
        named.AddPicture(picture);
    }
    named.BuildPages();
    ASSERT_EQ(named.GetPageCount(), 2);
    // The sheet names carry a blank and a "#" too, so the image reference is put to the same test
    // as the links.
    ASSERT_TRUE(named.WriteImageMap(W(linked + "/map.htm"), W(linked + "/sheet #1.jpg"), 1));
    ASSERT_TRUE(named.WriteImageMap(W(linked + "/map2.htm"), W(linked + "/sheet #2.jpg"), 2));
    // Python's HTML parser reads the references; each resolves against the
    // map's folder to an existing file.
    const std::string script = linked + "/resolve.py";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The script fails on its own if a map holds a byte outside ASCII. The parser resolves
        // character references, urlsplit then cuts off anything after an unescaped "#", and only
        // the remaining path is unquoted. A name that was not escaped properly therefore prints as
        // something else.
        std::fputs("import html.parser, os, sys, urllib.parse\n"
                   "class P(html.parser.HTMLParser):\n"
                   "    def handle_starttag(self, tag, attrs):\n"
                   "        a = dict(attrs)\n"
                   "        ref = a.get('href') or a.get('src')\n"
                   "        if ref: print(urllib.parse.unquote(urllib.parse.urlsplit(ref).path))\n"
                   "for m in sys.argv[1:]:\n"
                   "    P().feed(open(m, encoding='ascii').read())\n",
                   f);
        std::fclose(f);
    }
    const std::string out = linked + "/resolved.txt";
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + linked + "/map.htm' '" + linked + "/map2.htm' > '" + out +
                           "'")
                              .c_str()),
              0);
    std::vector<std::string> resolved;
    {
        FILE* f = std::fopen(out.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char line[1024];
        // fgets keeps the line end, which is stripped so that the lines compare equal to the plain
        // names.
        while (std::fgets(line, sizeof line, f))
        {
            std::string l = line;
            if (!l.empty() && l.back() == '\n')
                l.pop_back();
            resolved.push_back(l);
        }
        std::fclose(f);
    }
    // Within a map the image comes first and the areas follow in reading order; map2.htm comes
    // second and has one area.
    const std::vector<std::string> expected = {"sheet #1.jpg", names[0], names[1], names[2], names[3],
                                               "sheet #2.jpg", names[4]};
    EXPECT_EQ(resolved, expected);
    // The sheets themselves are not written in this test, so the first entry and any other "sheet
    // #" line are left out of the check on existing files.
    for (std::size_t i = 1; i < resolved.size(); ++i)
        if (resolved[i].rfind("sheet #", 0) != 0)
            EXPECT_TRUE(std::filesystem::exists(linked + "/" + resolved[i])) << resolved[i];
}
} // namespace page_building_test

namespace page_building_test
{
// A white 24-bit bitmap to draw on.
struct Canvas
{
    // Owns a memory device context and a bitmap selected into it. The object holds raw handles
    // that its destructor frees, so it must not be copied. The fill colour can differ from white
    // where a test needs a known ground to lighten, darken or mix with.
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
    {
        // The screen context only serves as the model for the memory one and is given back at
        // once.
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        // CreateDIBSection needs somewhere to put the address of the pixels, though this struct
        // reads them through GetPixel.
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap that was selected before is kept, because the destructor has to put it back.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int R(int x, int y) const { return GetRValue(GetPixel(dc, x, y)); }
    int G(int x, int y) const { return GetGValue(GetPixel(dc, x, y)); }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// The pen colours shift each channel by 20 and stop at the ends of the range: 240 + 20 becomes 255
// and 10 - 20 becomes 0. The bevel multiplies what is already on the page instead.
TEST(ContactSheetDecorations, lightenAndDarkenTheFramePensAndTheBevelBands)
{
    win::test::InitGui();
    EXPECT_EQ(CPrintDlg::LightPenColour(RGB(240, 10, 128)), RGB(255, 30, 148));
    EXPECT_EQ(CPrintDlg::DarkPenColour(RGB(240, 10, 128)), RGB(220, 0, 108));

    // A printed 100 x 60 picture hands (0, 0, 99, 59) over: a band of 2.
    Canvas c(100, 60, RGB(100, 100, 100));
    CPrintDlg::DrawBevelEdges(c.dc, 0, 0, 99, 59);
    // From a ground of 100 the light bands give 100 * 1.25 = 125 and the dark ones 75. Corners are
    // covered twice: light on light 156, dark on dark 56, light and dark 93. Pixels just inside
    // the band of 2, such as (50, 2) and (97, 30), keep 100.
    const struct
    {
        int x, y, value;
    } bevel[] = {
        {0, 0, 156},  {50, 0, 125}, {50, 1, 125}, {99, 0, 93}, {50, 2, 100}, // top: lighter, its corners apart
        {0, 30, 125}, {1, 30, 125}, {2, 30, 100},                            // left: lighter
        {50, 59, 75}, {99, 59, 56}, {0, 59, 93},  {99, 30, 75}, {97, 30, 100}, // bottom and right: darker
        {50, 30, 100},
    };
    for (const auto& b : bevel)
        EXPECT_EQ(c.R(b.x, b.y), b.value) << b.x << "," << b.y;
}

// Covers both ways of drawing the two decorations: faded step by step with FALSE as the last
// argument, and as a flat band at 0.6 of the colour with TRUE.
TEST(ContactSheetDecorations, fadeTheColourEdgeFrameInwardsAndTheShadowIntoThePage)
{
    win::test::InitGui();
    Canvas frame(100, 60, RGB(100, 100, 100));
    CPrintDlg::DrawColorEdgeFrame(frame.dc, 0, 0, 99, 59, RGB(255, 0, 0), FALSE);
    // A band of 4 (59 x 0.08 = 4.72): m = 0.75, 0.5, 0.25, 0 from the border in.
    const struct
    {
        // Each value mixes the red with the ground by m. At the border, 255 * 0.75 + 100 * 0.25 =
        // 216 for red and 100 * 0.25 = 25 for green; in the fourth row m is 0 and the ground
        // remains.
        int x, y, red, green;
    } faded[] = {
        {50, 0, 216, 25}, {50, 1, 177, 50}, {50, 2, 138, 75}, {50, 3, 100, 100}, {50, 4, 100, 100},
        {0, 30, 216, 25}, {99, 30, 216, 25}, {50, 59, 216, 25}, {0, 0, 219, 23},
    };
    for (const auto& f : faded)
    {
        // A tolerance of 1 lets the mixing round either way.
        EXPECT_NEAR(frame.R(f.x, f.y), f.red, 1) << f.x << "," << f.y;
        EXPECT_NEAR(frame.G(f.x, f.y), f.green, 1) << f.x << "," << f.y;
    }
    Canvas preview(100, 60, RGB(100, 100, 100));
    CPrintDlg::DrawColorEdgeFrame(preview.dc, 0, 0, 99, 59, RGB(255, 0, 0), TRUE);
    EXPECT_EQ(preview.R(50, 0), 153) << "a thick rectangle at 0.6 of the colour";
    EXPECT_EQ(preview.G(50, 0), 0);
    EXPECT_EQ(preview.R(50, 30), 100);

    // The shadow of a 100 x 60 picture: d 6, e 0; the page shows through by
    // 0.16 more each column (and row) away.
    Canvas page(140, 100);
    CPrintDlg::DrawDropShadow(page.dc, 10, 10, 110, 70, RGB(187, 187, 187), FALSE);
    const struct
    {
        // The shadow colour 187 approaches the white page by 0.16 of the difference of 68 per
        // step: column 111 gives 187 + 10.9, read as 197, and column 115 gives 187 + 54.4, read as
        // 241. Column 116 is past the shadow and stays 255.
        int x, y, value;
    } shadow[] = {
        {111, 40, 197}, {112, 40, 208}, {115, 40, 241}, {116, 40, 255}, // the right fade
        {50, 71, 197},  {50, 75, 241},  {50, 76, 255},                  // the bottom fade
        {111, 12, 255}, {105, 40, 255},                                 // above the fade, the picture's own place
    };
    for (const auto& s : shadow)
        EXPECT_EQ(page.R(s.x, s.y), s.value) << s.x << "," << s.y;
    Canvas flat(140, 100);
    CPrintDlg::DrawDropShadow(flat.dc, 10, 10, 110, 70, RGB(187, 187, 187), TRUE);
    // 187 * 0.6 = 112.2.
    EXPECT_EQ(flat.R(113, 40), 112) << "the preview's flat band at 0.6";
    EXPECT_EQ(flat.R(113, 12), 255) << "it starts d / 2 below the top";
    EXPECT_EQ(flat.R(113, 13), 112);
}

// A contact sheet written to a file, drawn on its page bitmap: background,
// framed cells with bevel lines, matte, outline, pictures and captions.
TEST_F(PageBuilding, drawsAContactSheetPageWithItsFramesMatteOutlineAndPictures)
{
    dialog.SetFormat(kFormatContactSheetFiles);
    // The target is changed as a whole: copied out, given its new resolution and set again before
    // the pages are built.
    PrintTarget target = dialog.GetTarget();
    target.dpiX = target.dpiY = 100; // an output page counts as paper at 100 dots per inch
    dialog.SetTarget(target);
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    ReadContactSheetSettings(CSettingsKey(), s, /*writtenToFiles=*/true);
    s.siOutputPage = SIZE{600, 400};
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = 20;
    s.xThumbSpacing = s.yThumbSpacing = 20;
    s.iThumbColumns = 2;
    s.iThumbRows = 1;
    s.fUseFrame = 1;
    s.xFrameThickness = s.yFrameThickness = 30;
    s.fUseColorMatte = 1;
    s.clrBKGND = RGB(250, 240, 200);
    s.fUseCaption = 1;
    s.strCaptionText = u"name";
    s.clrCaption = RGB(0, 0, 0);
    s.capAlign = 7;
    Add("wide.jpg");
    Add("tall.jpg");
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 1);
    // The canvas starts green, a colour the sheet does not use, so an area left undrawn would not
    // pass for background.
    Canvas page(600, 400, RGB(0, 255, 0));
    EXPECT_EQ(dialog.DrawContactSheetPage(page.dc, 1, FALSE), 1);
    // The saved picture is for looking at; the checks below read the bitmap directly.
    EXPECT_TRUE(win::test::SavePng(win::test::ReadBitmap(page.bitmap),
                                   lumiotest::ArtifactPath("print-contact-sheet-file.png")));

    const CPrintDlg::PrintItemStruct* wide = Item(1, 0);
    const CPrintDlg::PrintItemStruct* tall = Item(1, 1);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    const auto at = [&](int x, int y) { return GetPixel(page.dc, x, y); };
    EXPECT_EQ(at(5, 5), RGB(250, 240, 200)) << "the background in the margin";
    // The frame is 30 pixels thick, so 15 in from the corner is the middle of it. A COLORREF holds
    // blue in its highest byte and red in its lowest, which is why 0xFFD7D7 is a light blue.
    EXPECT_EQ(at(wide->cellX + 15, wide->cellY + 15), COLORREF(0xFFD7D7)) << "the frame colour: red 215, green 215, blue 255";
    EXPECT_EQ(at(wide->cellX + 5, wide->cellY), CPrintDlg::LightPenColour(0xFFD7D7)) << "top bevel line";
    // The right line lies at the cell's left edge plus its full width, one column past the cell's
    // last pixel.
    EXPECT_EQ(at(wide->cellX + s.siThumbFrame.cx, wide->cellY + 5), CPrintDlg::DarkPenColour(0xFFD7D7))
        << "right bevel line";
    EXPECT_EQ(at(wide->thumbnailBox.left - 10, wide->thumbnailBox.top + 50), RGB(0, 0, 0)) << "the outline 10 out";
    // The tall picture is narrower than its box: the matte shows beside it.
    EXPECT_EQ(at(tall->thumbnailBox.left + 2, tall->thumbnailBox.top + 20), COLORREF(0xFFAEAE)) << "the matte: red 174, green 174, blue 255";
    for (const CPrintDlg::PrintItemStruct* item : {wide, tall})
    {
        // The pictures went through JPEG and scaling, so their colour #3366cc is matched within 4
        // per channel.
        const COLORREF centre = at(item->x + item->width / 2, item->y + item->height / 2);
        EXPECT_NEAR(GetRValue(centre), 0x33, 4);
        EXPECT_NEAR(GetGValue(centre), 0x66, 4);
        EXPECT_NEAR(GetBValue(centre), 0xCC, 4);
    }
    // The caption below the frame holds dark text.
    int dark = 0;
    // Counting dark pixels proves that text was drawn without tying the test to the glyph shapes
    // of one font.
    for (int y = wide->captionRect.top; y < wide->captionRect.bottom; ++y)
        for (int x = wide->captionRect.left; x < wide->captionRect.right; ++x)
            dark += GetRValue(at(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

TEST_F(PageBuilding, fillsThePageNumberPlaceholdersOfHeadersAndFooters)
{
    dialog.SetResources(ProgramTexts());
    Add("wide.jpg", 3);
    dialog.BuildPages();
    EXPECT_EQ(dialog.FillPageNumbers(u"Page <Page> of <Pages>", 2), u"Page 2 of 3");
    // A placeholder counts only when it is complete: two in a row are both replaced, while
    // "<Pagesx" lacks its closing bracket and stays as typed.
    EXPECT_EQ(dialog.FillPageNumbers(u"<Page><Page> <Pagesx", 1), u"11 <Pagesx");
}
} // namespace page_building_test

namespace page_building_test
{
// Contact sheets written as JPEG files with their image maps: the names of
// later pages, the questions about files already there, and no empty file
// left when a page is not written.
class ContactSheetWriting : public PageBuilding
{
protected:
    // Builds on the base fixture, then sets up a sheet of two cells per page for five pictures,
    // which makes three pages. Both kinds of questions the dialog can ask are replaced by scripted
    // answers, so no window waits for a user.
    void SetUp() override
    {
        PageBuilding::SetUp();
        HDC screen = GetDC(nullptr);
        measure = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        PrintTarget t = dialog.GetTarget();
        t.measureDC = measure; // a file's sheet is measured as the dialog window measures
        dialog.SetTarget(t);
        dialog.SetFormat(kFormatContactSheetFiles);
        dialog.SetLaunchKind(kLaunchContactSheetFiles);
        dialog.SetResources(ProgramTexts());
        dialog.SetSettingsKey(u"Software\\Vor Systems\\Lumio\\120\\PrintOptions");
        // Presets saved by these tests go to a registry folder of their own. The variable is set
        // before the open hives are closed, so that the next access starts from the new folder.
        // TearDown closes them again before it removes the folder.
        registry = lumiotest::MakeTempFolder("contact-sheet-registry");
        ::setenv("LUMIO_REGISTRY_DIR", registry.c_str(), 1);
        win32::CloseRegistryHives();
        out = lumiotest::MakeTempFolder("contact-sheet-out");
        ContactSheetSettings& s = dialog.GetContactSheetSettings();
        ReadContactSheetSettings(CSettingsKey(), s, /*writtenToFiles=*/true);
        s.siOutputPage = SIZE{600, 400};
        s.xThumbSpacing = s.yThumbSpacing = 10;
        s.iThumbColumns = 2;
        s.iThumbRows = 1;
        s.fImageMap = 1;
        // The image and the map get their own full paths; the later pages derive their names from
        // these two.
        s.strLastOutputFilePath = W(out + "/sheet.jpg").c_str();
        s.strLastOutputImageMap = W(out + "/map.htm").c_str();
        Add("wide.jpg", 3);
        Add("tall.jpg", 2);
        // Records each overwrite question and answers from the front of the list. Once the list is
        // empty the answer is Cancel, so an unexpected question ends the writing and shows up in
        // the checks.
        dialog.SetOverwriteQuestion([this](const std::u16string& text) {
            asked.push_back(win32::Utf16ToUtf8(text));
            return answers.empty() ? IDCANCEL : Next();
        });
        // The answerer is global and the lambda holds a pointer to this fixture, so the previous
        // one is kept and has to be put back in TearDown.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(win32::Utf16ToUtf8(box.text));
            return boxAnswer;
        });
    }
    // Goes in reverse order: the global answerer first, then this fixture's context and folders,
    // and the base fixture's parts last.
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        DeleteDC(measure);
        lumiotest::RemoveFolder(out);
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        lumiotest::RemoveFolder(registry);
        PageBuilding::TearDown();
    }
    // The list must not be empty here; the overwrite question checks that before it calls.
    int Next()
    {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Builds the pages anew for each run, because a completed run empties them. The return value
    // is IDOK when the dialog would close and 0 when writing failed and it stays open.
    int Write()
    {
        dialog.BuildPages();
        EXPECT_EQ(dialog.GetPageCount(), 3);
        return dialog.WriteContactSheetFiles();
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out))
            names.push_back(e.path().filename().string());
        // directory_iterator gives the entries in no fixed order, so they are sorted to compare
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns format and size as ImageMagick reads them, such as "JPEG 600x400", or "unreadable"
    // when the command fails. After a successful run the temporary text file is removed, since
    // Files lists the same folder.
    std::string Identify(const std::string& name) const
    {
        const std::string result = out + "/identify.txt";
        if (std::system(("identify -format '%m %wx%h' '" + out + "/" + name + "' > '" + result + "'").c_str()) != 0)
            return "unreadable";
        FILE* f = std::fopen(result.c_str(), "r");
        char line[128] = {};
        if (f)
        {
            if (!std::fgets(line, sizeof line, f))
                line[0] = 0;
            std::fclose(f);
        }
        std::filesystem::remove(result);
        return line;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Read(const std::string& name) const
    {
        std::string bytes;
        if (FILE* f = std::fopen((out + "/" + name).c_str(), "rb"))
        {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.append(buffer, n);
            std::fclose(f);
        }
        return bytes;
    }

    HDC measure = nullptr;
    std::string registry, out;
    // Answers to the overwrite questions, used up from the front. Message boxes work differently:
    // boxAnswer serves each of them until a test changes it.
    std::vector<int> answers;
    std::vector<std::string> asked, boxes;
    int boxAnswer = IDNO;
    win::MessageBoxAnswerer previousAnswerer;
};

TEST_F(ContactSheetWriting, writesEveryPageAsAJpegWithItsMapAndSavesThePresetInUse)
{
    EXPECT_EQ(Write(), IDOK);
    EXPECT_EQ(Files(), (std::vector<std::string>{"map.htm", "map2.htm", "map3.htm", "sheet.jpg", "sheet2.jpg",
                                                 "sheet3.jpg"}));
    // Pages 2 and 3 are written at the full sheet size too, although the last one holds a single
    // picture.
    for (const char* sheet : {"sheet.jpg", "sheet2.jpg", "sheet3.jpg"})
        EXPECT_EQ(Identify(sheet), "JPEG 600x400") << sheet;
    EXPECT_NE(Read("map2.htm").find("<img src=\"sheet2.jpg\""), std::string::npos) << Read("map2.htm");
    // Two pictures per page put the second tall one, the fifth picture, on page 3.
    EXPECT_NE(Read("map3.htm").find("href=\"tall.jpg\""), std::string::npos);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.GetPageCount(), 0) << "the pages go once written";
    // The settings stay as the preset in use: the Default preset of sheets written to files.
    ContactSheetSettings stored;
    ReadContactSheetSettings(
        CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\PrintOptions\\Presets\\OutputContactSheet\\Default"),
        stored, /*writtenToFiles=*/true);
    EXPECT_EQ(stored.siOutputPage.cx, 600);
    EXPECT_EQ(win32::Utf16ToUtf8(std::u16string_view(stored.strLastOutputFilePath.GetString())), out + "/sheet.jpg");

    // Again: yes to all for the images still asks once for the first map.
    answers = {COverwriteWarning::kYesToAll, COverwriteWarning::kYesToAll};
    const auto before = std::filesystem::last_write_time(out + "/sheet3.jpg");
    EXPECT_EQ(Write(), IDOK);
    // Six files exist by now, yet two questions are enough: "yes to all" holds for the remaining
    // files of its own kind, and images and maps count as separate kinds.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("sheet.jpg"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("map.htm"), std::string::npos) << asked[1];
    // Not strictly later, because a file system may store times too coarsely to tell two quick
    // writes apart.
    EXPECT_GE(std::filesystem::last_write_time(out + "/sheet3.jpg"), before);

    // No to everything keeps every file as it was, asking for each.
    asked.clear();
    answers = {IDNO, IDNO, IDNO, IDNO, IDNO, IDNO};
    // Cutting the file to 10 bytes marks it: a sheet written again would be larger, so the size
    // shows that No left it alone.
    std::filesystem::resize_file(out + "/sheet2.jpg", 10);
    // Refusing every file is not a failure, so the run still ends with IDOK.
    EXPECT_EQ(Write(), IDOK);
    EXPECT_EQ(asked.size(), 6u);
    EXPECT_EQ(std::filesystem::file_size(out + "/sheet2.jpg"), 10u) << "not written again";
}

TEST_F(ContactSheetWriting, asksAboutTheExtensionAndNamesEveryPageAlikeWithoutOne)
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // Without maps the file list and the question counts concern the images alone.
    s.fImageMap = 0;
    // Yes: the format's extension replaces the name's.
    s.strLastOutputFilePath = W(out + "/sheet.png").c_str();
    boxAnswer = IDYES;
    EXPECT_EQ(Write(), IDOK);
    // The question about the extension comes once for the run, not once per page.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"sheet.jpg", "sheet2.jpg", "sheet3.jpg"}));
    // The corrected name is written back into the settings as well, so they name the file that was
    // really made.
    EXPECT_EQ(win32::Utf16ToUtf8(std::u16string_view(s.strLastOutputFilePath.GetString())), out + "/sheet.jpg");
    // Files returns a list of its own, so removing entries while looping over it is fine. An empty
    // folder keeps the next part free of overwrite questions at page 1.
    for (const auto& name : Files())
        std::filesystem::remove(out + "/" + name);

    // No: a name without a dot names every page alike; from page 2 on the
    // question comes, and No keeps the first page.
    boxes.clear();
    boxAnswer = IDNO;
    s.strLastOutputFilePath = W(out + "/sheet").c_str();
    // Pages 2 and 3 both come out as "sheet" again, which page 1 has just created, hence two
    // questions.
    answers = {IDNO, IDNO};
    EXPECT_EQ(Write(), IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Files(), std::vector<std::string>{"sheet"});
    EXPECT_EQ(Identify("sheet"), "JPEG 600x400");

    // Cancel at the extension question writes nothing and still closes.
    for (const auto& name : Files())
        std::filesystem::remove(out + "/" + name);
    boxAnswer = IDCANCEL;
    s.strLastOutputFilePath = W(out + "/sheet.png").c_str();
    // Cancel here ends with the same IDOK as a full run; only the empty folder tells them apart.
    EXPECT_EQ(Write(), IDOK);
    EXPECT_TRUE(Files().empty());
}

TEST_F(ContactSheetWriting, leavesNoEmptyFileWhenAPageEndsUnwritten)
{
    // The map is there already, the image not: Cancel at the map's question
    // ends the writing; the image file its test made goes again.
    {
        // The text "kept" lets the test prove afterwards that the old map was not touched.
        FILE* f = std::fopen((out + "/map.htm").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    answers = {IDCANCEL};
    EXPECT_EQ(Write(), IDOK);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Files(), std::vector<std::string>{"map.htm"}) << "no empty sheet.jpg";
    EXPECT_EQ(Read("map.htm"), "kept");

    // A format no encoder writes: the failure is shown, the dialog keeps its
    // pages, and the file made for it goes.
    std::filesystem::remove(out + "/map.htm");
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    // The name below carries a matching extension, so the question about the extension does not
    // come and the one box recorded is the error message.
    s.dwFormatID = 0x585858; // "XXX"
    s.strLastOutputFilePath = W(out + "/sheet.xxx").c_str();
    boxAnswer = IDOK;
    EXPECT_EQ(Write(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be written"), std::string::npos) << boxes[0];
    // With the pages still there and a result of 0 the user could change the format and try again.
    EXPECT_EQ(dialog.GetPageCount(), 3);
    EXPECT_TRUE(Files().empty()) << "neither the image nor the map is left";
}
} // namespace page_building_test

namespace page_building_test
{
// The overwrite question, answered by a script once it is open.
class ScriptedWarning : public COverwriteWarning
{
public:
    // WM_APP starts the range Windows leaves to applications, so this number does not meet a
    // system message.
    static constexpr UINT kRunScript = WM_APP + 34;
    ScriptedWarning(std::function<void(ScriptedWarning&)> run) : COverwriteWarning(nullptr), script(std::move(run)) {}
    // The script is posted, not called: a posted message is handled only when the dialog's message
    // loop runs. Calling it here could end the dialog before its initialisation is finished.
    BOOL OnInitDialog() override
    {
        const BOOL r = COverwriteWarning::OnInitDialog();
        PostMessage(kRunScript);
        return r;
    }
    // Sends what a button sends its parent when it is clicked: the id with BN_CLICKED in wParam
    // and the button's window in lParam.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, id))); }

protected:
    // Takes the script's message for itself and leaves the others to the base class, which the
    // buttons depend on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return COverwriteWarning::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedWarning&)> script;
};

// Each round opens a new dialog, because a press ends it. The script reads the text and checks the
// four buttons while the window exists; the result is compared after Ask has returned.
TEST_F(PageBuilding, theOverwriteQuestionAnswersByItsFourButtons)
{
    for (const int button : {IDYES, COverwriteWarning::kYesToAll, IDNO, IDCANCEL})
    {
        std::string shown;
        ScriptedWarning question([&](ScriptedWarning& w) {
            WCHAR text[256] = {};
            ::GetDlgItemTextW(w.GetSafeHwnd(), COverwriteWarning::kTextId, text, 256);
            shown = win32::Utf16ToUtf8(std::u16string_view(text));
            for (const int id : {IDYES, COverwriteWarning::kYesToAll, IDNO, IDCANCEL})
                EXPECT_NE(::GetDlgItem(w.GetSafeHwnd(), id), nullptr) << id;
            // One image of the window is enough, so only the first round saves it.
            if (button == IDYES)
                win::test::SavePng(win::test::RenderWindow(w.GetSafeHwnd()),
                                   lumiotest::ArtifactPath("print-overwrite-question.png"));
            // Has to come last in the script, since it closes the dialog the lines above read
            // from.
            w.Press(button);
        });
        EXPECT_EQ(question.Ask(u"sheet2.jpg is there already. Replace it?"), button);
        EXPECT_EQ(shown, "sheet2.jpg is there already. Replace it?");
    }
}
} // namespace page_building_test

namespace page_building_test
{
// Print jobs on the test printer, written as PDF files and read back with
// poppler's tools.
class PrintJobs : public PageBuilding
{
protected:
    // Replaces the base target with one on a new device context. The context opened by the base
    // fixture stays apart, because the base TearDown deletes that one. The paper size is now the
    // printer's own, so tests read it from the target and do not assume 2550 x 3300.
    void SetUp() override
    {
        PageBuilding::SetUp();
        out = lumiotest::MakeTempFolder("print-jobs");
        ASSERT_FALSE(out.empty());
        // The job ends the printer's device context: it gets one of its own.
        PrintTarget t = PrintTarget::OfPrinter(CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr));
        ASSERT_NE(t.measureDC, nullptr);
        dialog.SetTarget(t);
        dialog.SetResources(ProgramTexts());
        dialog.SetDocumentName(u"Lumio");
        dialog.SetOutputFile(W(out + "/job.pdf"));
    }
    void TearDown() override
    {
        lumiotest::RemoveFolder(out);
        PageBuilding::TearDown();
    }
    // Runs a shell command and returns its output, with error text mixed in, or "failed" for a
    // non-zero exit. In a pipeline the redirection and the exit status belong to the last command
    // only.
    std::string Run(const std::string& command) const
    {
        const std::string result = out + "/result.txt";
        if (std::system((command + " > '" + result + "' 2>&1").c_str()) != 0)
            return "failed";
        std::string text;
        if (FILE* f = std::fopen(result.c_str(), "r"))
        {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }
    // Picks one value out of pdfinfo's lines: from "Pages:" it skips the blanks after the colon
    // and takes the rest of that line. A key that is not there gives an empty string.
    std::string Info(const std::string& key) const
    {
        const std::string info = Run("pdfinfo '" + out + "/job.pdf'");
        const std::size_t at = info.find(key + ":");
        if (at == std::string::npos)
            return "";
        std::size_t from = info.find_first_not_of(' ', at + key.size() + 1);
        return info.substr(from, info.find('\n', from) - from);
    }
    // A job of its own on a printer into job.pdf, printing a 6 x 4 in full
    // page centred.
    void PrepareJob(CPrintDlg& job, const char16_t* printerName) const
    {
        // Each job gets a context of its own, since running the job ends it.
        job.SetTarget(PrintTarget::OfPrinter(CreateDCW(u"WINSPOOL", printerName, nullptr, nullptr)));
        job.SetResources(ProgramTexts());
        job.SetDocumentName(u"Lumio");
        job.SetOutputFile(W(out + "/job.pdf"));
        job.GetFullPageSettings().nSize = kSize6x4;
        job.GetFullPageSettings().nPosition = 4;
    }
    static void AddTo(CPrintDlg& job, const std::string& path)
    {
        auto* picture = new CPrintImage;
        picture->SetName(W(path));
        picture->SetPicture(new Image(W(path).c_str(), u"Print"));
        job.AddPicture(picture);
    }
    // Page n of the PDF at 30 dots per inch.
    win::test::Image Page(int n) const
    {
        // pdftoppm appends the page number and pads it with zeros for longer documents, so the
        // file is found by its prefix. It is removed after loading, or the next call might pick up
        // the old page. If nothing was rendered an empty image is returned, so callers check the
        // width first.
        Run("pdftoppm -r 30 -png -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + out +
            "/job.pdf' '" + out + "/page'");
        for (const auto& e : std::filesystem::directory_iterator(out))
            if (e.path().filename().string().rfind("page-", 0) == 0)
            {
                win::test::Image image = win::test::LoadPng(e.path().string());
                std::filesystem::remove(e.path());
                return image;
            }
        return {};
    }
    std::string out;
};

TEST_F(PrintJobs, printsEachFullPageWithItsPictureHeaderAndFooterIntoTheDocument)
{
    FullPagePrintSettings& s = dialog.GetFullPageSettings();
    s.nSize = kSize6x4;
    s.nPosition = 4; // centred
    s.fUseHeader = 1;
    s.strHdrText = u"Page <Page> of <Pages>";
    s.fUseFooter = 1;
    s.strFtrText = u"";  // an empty template prints no footer
    Add("wide.jpg", 2);
    Add("tall.jpg");
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 3);
    // The return value 1 means the job ran to its end.
    EXPECT_EQ(dialog.RunPrintJob(), 1);
    EXPECT_EQ(Info("Pages"), "3");
    const int paperWidth = dialog.GetTarget().paperWidth, paperHeight = dialog.GetTarget().paperHeight;
    const win::test::Image page = Page(1);
    ASSERT_GT(page.width, 0);
    // 30 of the printer's 300 dots per inch.
    EXPECT_NEAR(page.width, paperWidth / 10, 2);
    EXPECT_NEAR(page.height, paperHeight / 10, 2);
    const COLORREF centre = page.At(page.width / 2, page.height / 2);
    // The tolerance is wider than for a direct drawing, because the picture passes through JPEG,
    // the PDF and the renderer's scaling.
    EXPECT_NEAR(GetRValue(centre), 0x33, 12);
    EXPECT_NEAR(GetGValue(centre), 0x66, 12);
    EXPECT_NEAR(GetBValue(centre), 0xCC, 12);
    const COLORREF margin = page.At(5, page.height - 5);
    EXPECT_GE(GetRValue(margin) + GetGValue(margin) + GetBValue(margin), 3 * 250) << "the margin stays white";
    win::test::SavePng(page, lumiotest::ArtifactPath("print-full-page-job.png"));
    // The header's text lies in the band at the top of the printable area.
    int dark = 0;
    // Row 30 of the image is one inch from the top, where the printable area begins. Some dark
    // pixels are enough, since the text is tiny at this scale.
    for (int y = 30; y < 30 + 10; ++y)
        for (int x = 30; x < page.width - 30; ++x)
            dark += GetRValue(page.At(x, y)) < 128;
    EXPECT_GT(dark, 5) << "the header";
    EXPECT_EQ(dialog.GetPageCount(), 0) << "a finished job empties the pages";
    EXPECT_EQ(dialog.GetTarget().measureDC, nullptr) << "and ends the printer's device context";
}

// JPEG files go to a printer that takes them as the files' very bytes, only
// when every condition holds: EXIF printing on, no resampling, not turned,
// no picture rectangle of the viewer, no colour management, a JPEG, and a
// printer that says it takes it. Any one unmet sends decoded pixels. The
// picture stands on the page either way.
TEST_F(PrintJobs, handsAJpegToAPrinterThatTakesItAsTheFileOnlyWhenEveryConditionHolds)
{
    // The same picture as a PNG, so that the row using it differs from the first one by the file
    // format alone.
    const std::string png = folder + "/wide-copy.png";
    ASSERT_EQ(std::system(("/usr/bin/convert '" + folder + "/wide.jpg' '" + png + "'").c_str()), 0);
    // Read before any job runs, as the reference for the bytes the printer receives.
    std::ifstream in(folder + "/wide.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case
    {
        const char* what;
        const char* printer;
        const char* picture;
        int useExif, netDPI, autoRotate;
        bool colour, ownRect, passed;
    };
    // The first row meets every condition and each later row breaks one, so a failing row names
    // the condition that was ignored. The turned row needs auto-rotate and the tall picture
    // together, because a wide picture would not turn for a 6 x 4.
    const Case cases[] = {
        {"every condition", "Photo", "wide.jpg", 1, 0, 0, false, false, true},
        {"EXIF printing off", "Photo", "wide.jpg", 0, 0, 0, false, false, false},
        {"resampled to 300 dpi", "Photo", "wide.jpg", 1, 300, 0, false, false, false},
        {"turned into its box", "Photo", "tall.jpg", 1, 0, 1, false, false, false},
        {"colour management on", "Photo", "wide.jpg", 1, 0, 0, true, false, false},
        {"the viewer's selection", "Photo", "wide.jpg", 1, 0, 0, false, true, false},
        {"a PNG", "Photo", "wide-copy.png", 1, 0, 0, false, false, false},
        {"a printer of pixels", "Office", "wide.jpg", 1, 0, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the Photo printer says it takes JPEG data. The base TearDown restores the system's
        // printers.
        win::test::SetPrinters({{u"Office", u""}, {u"Photo", u"Photo JPEG", 0, {}, 0, /*takesJpeg=*/true}}, u"Office");
        CPrintDlg job;
        CPrintJobSettings request;
        request.color.enabled = c.colour ? 1 : 0;
        // The profiles are filled in for every row, so the enabled flag alone decides whether
        // colours are managed.
        request.color.inputProfile = u"/usr/share/color/icc/sRGB.icc";
        request.color.printerProfile = u"/usr/share/color/icc/sRGB.icc";
        request.color.useEmbeddedProfile = 0;
        job.SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
        PrepareJob(job, W(c.printer).c_str());
        FullPagePrintSettings& s = job.GetFullPageSettings();
        s.bUseExifPrinting = c.useExif;
        s.netDPI = short(c.netDPI);
        s.fIsAutoRotate = BYTE(c.autoRotate);
        if (c.ownRect)
            job.SetPictureRect(RECT{0, 0, 150, 100});
        AddTo(job, folder + "/" + c.picture);
        job.BuildPages();
        ASSERT_EQ(job.GetPageCount(), 1);
        ASSERT_NE(job.GetPageAt(1), nullptr);
        // Makes sure the turned row really turns its item and the others do not; otherwise the row
        // would prove nothing.
        ASSERT_EQ(job.GetPageAt(1)->GetAt(0)->rotated != 0, c.autoRotate != 0);
        (void)win::test::TakePrintedJpegs();
        EXPECT_EQ(job.RunPrintJob(), 1);
        // Fetched after the job has ended. The call just before the job discards whatever was
        // recorded earlier, so the list holds this row's pictures alone.
        const std::vector<std::string> passed = win::test::TakePrintedJpegs();
        EXPECT_EQ(passed.size(), c.passed ? 1u : 0u);
        if (c.passed && passed.size() == 1)
            EXPECT_TRUE(passed[0] == bytes) << "the file's very bytes";
        const win::test::Image page = Page(1);
        ASSERT_GT(page.width, 0);
        const COLORREF centre = page.At(page.width / 2, page.height / 2);
        // Checked in both outcomes: handing the file over must not lose the picture, and neither
        // must sending pixels.
        EXPECT_NEAR(GetBValue(centre), 0xCC, 16) << "the picture on the page";
        EXPECT_NEAR(GetRValue(centre), 0x33, 16);
    }
}

// Before each picture of a full page or a printed contact sheet the job
// asks what the printer can do with pictures: one that takes no bitmaps
// gets 13355 and no picture; one that cannot stretch them asks 13356, No
// leaves the picture out, Yes copies a full page's picture at its own size
// to its corner and still stretches a contact sheet's over its cell.
TEST_F(PrintJobs, asksWhetherThePrinterTakesPicturesBeforeEachOne)
{
    win::test::SetPrinters({{u"Office", u""},
                            {u"Plotter", u"", 0, {}, 0, /*takesJpeg=*/false, /*rasterCaps=*/RC_BITBLT},
                            {u"Pen", u"", 0, {}, 0, /*takesJpeg=*/false, /*rasterCaps=*/0}},
                           u"Office");
    // The corner and the middle of the item tell the three outcomes apart: neither is blue, only
    // the corner, or both.
    enum Drawn
    {
        kNothing,
        kAtItsOwnSize,
        kOverTheItem,
    };
    struct Case
    {
        const char* what;
        int format;
        const char16_t* printer;
        int answer;
        UINT asked; // 0: nothing
        Drawn drawn;
    };
    const Case cases[] = {
        {"full page, no bitmaps", kFormatFullPage, u"Pen", IDOK, 13355, kNothing},
        {"full page, no stretching, No", kFormatFullPage, u"Plotter", IDNO, 13356, kNothing},
        {"full page, no stretching, Yes", kFormatFullPage, u"Plotter", IDYES, 13356, kAtItsOwnSize},
        {"full page, a printer that can", kFormatFullPage, u"Office", IDOK, 0, kOverTheItem},
        {"contact sheet, no bitmaps", kFormatContactSheet, u"Pen", IDOK, 13355, kNothing},
        {"contact sheet, no stretching, Yes", kFormatContactSheet, u"Plotter", IDYES, 13356, kOverTheItem},
    };
    std::vector<win::MessageBoxRequest> boxes;
    int answer = IDOK;
    // The answerer refers to local variables, so the previous one is put back before this function
    // ends.
    const win::MessageBoxAnswerer previous = win::SetMessageBoxAnswerer(
        [&](const win::MessageBoxRequest& box)
        {
            boxes.push_back(box);
            return answer;
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boxes.clear();
        answer = c.answer;
        CPrintDlg job;
        job.SetFormat(c.format);
        PrepareJob(job, c.printer);
        AddTo(job, folder + "/wide.jpg");
        job.BuildPages();
        ASSERT_EQ(job.GetPageCount(), 1);
        // A copy, not a pointer: the job empties the pages when it finishes, and the position is
        // still needed to read the rendered page.
        const CPrintDlg::PrintItemStruct item = *job.GetPageAt(1)->GetAt(0);
        EXPECT_EQ(job.RunPrintJob(), 1);
        // One picture per job, so there is at most one question.
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked)
        {
            WCHAR text[512] = {};
            ::LoadStringW(ProgramTexts(), c.asked, text, 512);
            EXPECT_EQ(boxes[0].text, std::u16string(text));
            WCHAR title[512] = {};
            ::LoadStringW(ProgramTexts(), 13354, title, 512);
            // The caption joins the document name to a string from the same library as the
            // message.
            EXPECT_EQ(boxes[0].caption, u"Lumio - " + std::u16string(title));
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
            EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(c.asked == 13356 ? MB_YESNO : MB_OK));
        }
        // At 30 of the printer's 300 dots per inch: the item's corner (where
        // a copy at its own size lands: 300 x 200 of its pixels) and its middle.
        const win::test::Image page = Page(1);
        ASSERT_GT(page.width, 0);
        // Takes printer pixels and reads the rendered page at a tenth of them. The red limit is
        // needed because white paper has full blue as well.
        const auto blue = [&](int x, int y)
        {
            const COLORREF p = page.At(x / 10, y / 10);
            return GetBValue(p) > 150 && GetRValue(p) < 110;
        };
        // The middle of the 1800 x 1200 full-page item lies 900 and 600 pixels in, well outside a
        // copy of 300 x 200, while 60 and 60 lies inside both.
        const bool corner = blue(item.x + 60, item.y + 60),
                   middle = blue(item.x + item.width / 2, item.y + item.height / 2);
        EXPECT_EQ(corner, c.drawn != kNothing);
        EXPECT_EQ(middle, c.drawn == kOverTheItem);
        if (c.drawn == kAtItsOwnSize)
        {
            // These points bracket the edges of the 300 x 200 copy: 280, 180 is just inside, 330
            // is past the right edge and 230 past the lower one.
            EXPECT_TRUE(blue(item.x + 280, item.y + 180)) << "the picture's own 300 x 200";
            EXPECT_FALSE(blue(item.x + 330, item.y + 60));
            EXPECT_FALSE(blue(item.x + 60, item.y + 230));
            win::test::SavePng(page, lumiotest::ArtifactPath("print-full-page-at-its-own-size.png"));
        }
    }
    win::SetMessageBoxAnswerer(previous);
}

// Colour management on the printer: the picture goes from the input profile
// to the printer's, as LittleCMS's transicc turns its colour (a profile that
// swaps red and green makes the change plain); without it the colour stays.
TEST_F(PrintJobs, turnsAPicturesColoursIntoThePrintersProfileWhenColourManaged)
{
    const std::string orange = folder + "/orange.jpg";
    // Quality 100 keeps the colour close to 200, 120, 60, so that compression does not use up the
    // tolerance of the comparison.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 300x200 xc:'rgb(200,120,60)' -quality 100 '" + orange + "'").c_str()),
              0);
    const std::string swapped = "/usr/share/color/icc/colord/SwappedRedAndGreen.icc";
    const std::string expected =
        Run("echo '200 120 60' | transicc -i /usr/share/color/icc/sRGB.icc -o " + swapped + " -t 0 -n | tail -1");
    double er = 0, eg = 0, eb = 0;
    // The exit status of the pipeline is that of tail, so a failing transicc shows itself here,
    // where three numbers cannot be read.
    ASSERT_EQ(std::sscanf(expected.c_str(), "%lf %lf %lf", &er, &eg, &eb), 3) << expected;
    for (const bool managed : {false, true})
    {
        SCOPED_TRACE(managed ? "colour managed" : "plain");
        CPrintDlg job;
        CPrintJobSettings request;
        request.color.enabled = managed ? 1 : 0;
        request.color.inputProfile = u"/usr/share/color/icc/sRGB.icc";
        request.color.printerProfile = W(swapped);
        request.color.useEmbeddedProfile = 0;
        job.SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
        PrepareJob(job, u"Office");
        AddTo(job, orange);
        job.BuildPages();
        EXPECT_EQ(job.RunPrintJob(), 1);
        const win::test::Image page = Page(1);
        ASSERT_GT(page.width, 0);
        const COLORREF centre = page.At(page.width / 2, page.height / 2);
        // Without management the picture's own colour is expected, with it the one LittleCMS
        // computed for the same pair of profiles.
        const double r = managed ? er : 200, g = managed ? eg : 120, b = managed ? eb : 60;
        EXPECT_NEAR(GetRValue(centre), r, 6) << std::hex << centre;
        EXPECT_NEAR(GetGValue(centre), g, 6);
        EXPECT_NEAR(GetBValue(centre), b, 6);
    }
}

TEST_F(PrintJobs, printsTheContactSheetPagesAndAnEmptyRangeStillEndsTheDocument)
{
    dialog.SetFormat(kFormatContactSheet);
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    s.iThumbColumns = 2;
    s.iThumbRows = 2;
    Add("wide.jpg", 3);
    Add("tall.jpg", 2);
    dialog.BuildPages();
    ASSERT_EQ(dialog.GetPageCount(), 2);
    EXPECT_EQ(dialog.RunPrintJob(), 1);
    EXPECT_EQ(Info("Pages"), "2");
    const win::test::Image second = Page(2);
    ASSERT_GT(second.width, 0);
    int blue = 0;
    for (int y = 0; y < second.height; ++y)
        for (int x = 0; x < second.width; ++x)
            blue += GetBValue(second.At(x, y)) > 180 && GetRValue(second.At(x, y)) < 90;
    // Only the lower limit is fixed, as the thumbnail's exact size in the rendering depends on the
    // paper. The second page has one cell in use, so the blue can come from that picture alone.
    EXPECT_GT(blue, 100) << "the fifth picture on the second page";

    // First page beyond the last: nothing printed, the document still ended.
    std::filesystem::remove(out + "/job.pdf");
    // The first job ended its device context and emptied the pages, so a second one needs a new
    // target and a new build. The PDF was removed beforehand, so the file found at the end comes
    // from this job.
    dialog.SetTarget(PrintTarget::OfPrinter(CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr)));
    dialog.BuildPages();
    // The first page lies behind the last, which makes the range empty though two pages exist. The
    // job still has to report 1 and produce its file.
    dialog.SetJobPages(2, 1);
    EXPECT_EQ(dialog.RunPrintJob(), 1);
    EXPECT_TRUE(std::filesystem::exists(out + "/job.pdf"));
}
} // namespace page_building_test
