// The resize group through the engine: the coupled edits on a 4000 x 3000
// picture (pixels, percent and inches kept in step, the ratios, the custom
// ratio's label, the resolution and printed-size limits, whole units in the
// parameters); applied on goexif's camera photograph, the result equals
// CResample run directly; the file-size estimate equals the size of the
// same encoding written directly, a second estimate waits for the first,
// and no "vor" file is left; presets and the XML round trip; the page as a
// picture.
#include "Panels2TestSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/Resample.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Threads.h"

#include <cctype>
#include <filesystem>

namespace resize_page_test
{
namespace
{
using namespace panels2test;
namespace fs = std::filesystem;

const std::string kCamera = kSamples + "has-lens-info.jpg";
constexpr uint32_t kJpeg = 0x47504A;
// A fail-safe only: the worker's end is waited on.
constexpr DWORD kWorkerBoundMs = 120000;
constexpr int kTimerStepMs = 20;

CDIBPtr Gradient(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = BYTE(x * 7 + y);
            row[3 * x + 1] = BYTE(y * 3);
            row[3 * x + 2] = BYTE((x ^ y) & 0xFF);
        }
    }
    return picture;
}

// The "vor" files in the user's temporary folder.
std::vector<std::string> VorFiles()
{
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(win32::Utf16ToUtf8(folder), error))
        if (entry.path().filename().string().rfind("vor", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

class TheResizePage : public EnginePanelsTest
{
protected:
    static void SetUpTestSuite() { LoadStandardPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }

    // A temporary folder of the test's own: other test programs running at
    // the same time write their "vor" estimates into the shared one.
    void TearDown() override
    {
        EnginePanelsTest::TearDown();
        if (savedTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
    }
    std::string savedTmp;

    void OpenOn(const CDIBPtr& picture, int fileFormat = 0)
    {
        engine.SetImageType(fileFormat);
        Start(picture);
        Open(u"RESIZE");
        group = dynamic_cast<CResizeDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    CResizeDlg& page() { return group->GetResizePage(); }
    std::string Text(UINT id) { return win32::Utf16ToUtf8(page().GetDlgText(id)); }
    void Type(UINT id, const char16_t* text) { ::SetDlgItemTextW(page().m_hWnd, int(id), text); }
    void Choose(CComboBox& list, int index, UINT id)
    {
        list.SetCurSel(index);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list.m_hWnd));
    }
    void Click(UINT id)
    {
        ::SendMessageW(::GetDlgItem(page().m_hWnd, int(id)), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }
    std::string Sizes()
    {
        return Text(kResizePixelWidth) + "x" + Text(kResizePixelHeight) + " " + Text(kResizePercentWidth) + "%x" +
               Text(kResizePercentHeight) + "% " + Text(kResizeActualWidth) + "x" + Text(kResizeActualHeight);
    }
    // The running estimate's worker ended, its end handled and the size
    // shown by the page's timer: the label then.
    std::string WaitForEstimate()
    {
        const HANDLE worker = page().GetEstimateThread();
        if (!worker || WaitForSingleObject(worker, kWorkerBoundMs) != WAIT_OBJECT_0)
            return "(the worker did not end)";
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(kTimerStepMs);
        win::test::PumpUntilIdle();
        return Text(kResizeFileSizeLabel);
    }
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        win::test::UseTestClock();
        if (const char* was = std::getenv("TMPDIR"))
            savedTmp = was;
        ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    }

    CResizeDlgParent* group = nullptr;
};

TEST_F(TheResizePage, keepsPixelsPercentAndInchesInStepOnAPictureOf4000By3000)
{
    OpenOn(Gradient(4000, 3000));
    EXPECT_EQ(Sizes(), "4000x3000 100%x100% 13.33x10.00");
    EXPECT_EQ(Text(kResizeMegapixels), "12.00");
    EXPECT_FALSE(page().CanApply(0)) << "the picture's own size leaves nothing to apply";
    Type(kResizePixelWidth, u"1000");
    EXPECT_EQ(Sizes(), "1000x750 25%x25% 3.33x2.50");
    EXPECT_EQ(Text(kResizeMegapixels), "0.75");
    EXPECT_TRUE(page().CanApply(0));
    // The height typed, the width follows.
    Type(kResizePixelHeight, u"1500");
    EXPECT_EQ(Sizes(), "2000x1500 50%x50% 6.67x5.00");

    // Without the lock the other side stays.
    Click(kResizeKeepRatio);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page().m_hWnd, kResizeRatioList)));
    Type(kResizePixelWidth, u"400");
    EXPECT_EQ(Sizes(), "400x1500 10%x50% 1.33x5.00");
    Click(kResizeKeepRatio);
    EXPECT_EQ(Text(kResizePixelHeight), "300") << "the lock puts the ratio back";

    // Percent mode: a typed percentage.
    Click(kResizePercentRadio);
    EXPECT_EQ(page().GetMode(), kResizeByPercent);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page().m_hWnd, kResizePixelWidth)));
    Type(kResizePercentWidth, u"60");
    EXPECT_EQ(Sizes(), "2400x1800 60%x60% 8.00x6.00");
}

TEST_F(TheResizePage, followsTheFixedAndCustomRatiosAndPutsThePlainCustomEntryBack)
{
    OpenOn(Gradient(4000, 3000));
    Type(kResizePixelWidth, u"1000");
    struct Case
    {
        int index;
        const char* height;
        double ratio;
    } cases[] = {{1, "1000", 1.0}, {2, "1500", 1.5}, {3, "667", 2.0 / 3.0}, {4, "1667", 5.0 / 3.0},
                 {5, "600", 0.6},  {0, "750", 0.75}};
    for (const Case& c : cases)
    {
        Choose(page().GetRatioList(), c.index, kResizeRatioList);
        EXPECT_EQ(Text(kResizePixelHeight), c.height) << c.index;
        EXPECT_DOUBLE_EQ(page().GetAspectRatio(), c.ratio) << c.index;
    }
    // The custom ratio 4 and 3: the entry relabelled, ratio 0.75.
    Choose(page().GetRatioList(), 5, kResizeRatioList); // 5 x 3 first
    page().SetCustomRatioAnswer(4, 3, true);
    Choose(page().GetRatioList(), 6, kResizeRatioList);
    WCHAR label[128] = {};
    page().GetRatioList().GetLBText(6, label);
    EXPECT_EQ(win32::Utf16ToUtf8(label), "Custom...(4x3)");
    EXPECT_DOUBLE_EQ(page().GetAspectRatio(), 0.75);
    EXPECT_EQ(Text(kResizePixelHeight), "750");
    // Chosen again, it keeps its ratio; a cancelled dialog would change nothing either.
    Choose(page().GetRatioList(), 6, kResizeRatioList);
    EXPECT_DOUBLE_EQ(page().GetAspectRatio(), 0.75);
    // Another ratio: the plain custom entry is back.
    Choose(page().GetRatioList(), 1, kResizeRatioList);
    page().GetRatioList().GetLBText(6, label);
    EXPECT_EQ(win32::Utf16ToUtf8(label), "Custom...");
    page().SetCustomRatioAnswer(9, 9, false);
    Choose(page().GetRatioList(), 6, kResizeRatioList);
    EXPECT_DOUBLE_EQ(page().GetAspectRatio(), 1.0) << "a cancelled custom ratio changes nothing";
    page().GetRatioList().GetLBText(6, label);
    EXPECT_EQ(win32::Utf16ToUtf8(label), "Custom...");
}

TEST_F(TheResizePage, holdsTheResolutionAndThePrintedSizeToTheirLimits)
{
    OpenOn(Gradient(4000, 3000));
    Click(kResizeActualRadio);
    struct Typed
    {
        const char16_t* text;
        const char* held;
    } resolutions[] = {{u"0", "1"}, {u"5000", "1000"}, {u"150", "150"}};
    for (const Typed& t : resolutions)
    {
        ::SetDlgItemTextW(page().m_hWnd, kResizeResolutionList, t.text);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(kResizeResolutionList, CBN_EDITCHANGE),
                           LPARAM(page().GetResolutionList().m_hWnd));
        EXPECT_EQ(Text(kResizeResolutionList), t.held) << win32::Utf16ToUtf8(t.text);
    }
    // The printed size stays; at 150 pixels per inch it takes half the pixels.
    EXPECT_EQ(Text(kResizeActualWidth), "13.33");
    EXPECT_EQ(Text(kResizePixelWidth), "2000");
    // A printed width past the pixel limit is cut to it, with two decimals.
    // The limits follow free memory, and the width comes back through the
    // kept ratio's height, so the shown width may be a cent below the limit.
    const SIZE limits = page().GetLimits();
    Type(kResizeActualWidth, u"999999");
    const std::string cut = win32::Utf16ToUtf8(page().GetDlgText(kResizeActualWidth));
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut[cut.size() - 3], '.') << cut;
    EXPECT_NEAR(std::stod(cut), limits.cx / 150.0, 0.0101) << cut;
    EXPECT_LE(page().TargetSize().cx, limits.cx);
    // Left at 0, the edit holds the least printed size.
    Type(kResizeActualWidth, u"0");
    page().SendMessage(WM_COMMAND, MAKEWPARAM(kResizeActualWidth, EN_KILLFOCUS), 0);
    EXPECT_EQ(Text(kResizeActualWidth), "0.01");
    // The limits are those of free memory, never below 5000 a side.
    EXPECT_GE(limits.cx, 5000);
    EXPECT_GE(limits.cy, 5000);
    const SIZE small = ResizeLimits(100, 100, 24, 100ull * 100 * 3);
    EXPECT_EQ(small.cx, 5000);
    EXPECT_EQ(small.cy, 5000);
    const SIZE large = ResizeLimits(1000, 500, 24, 4ull * 1000 * 500 * 3);
    EXPECT_EQ(large.cx, 5000);
    const SIZE huge = ResizeLimits(1000, 500, 24, 10000ull * 1000 * 500 * 3);
    EXPECT_EQ(huge.cx, 80000) << "sqrt(10000) x 0.8 x 1000";
    EXPECT_EQ(huge.cy, 40000);
}

TEST_F(TheResizePage, appliesAsCResampleRunDirectlyAndUndoesToTheOriginal)
{
    const CDIBPtr photo = FromPpmCommand("djpeg '" + kCamera + "'");
    ASSERT_FALSE(photo.IsNull());
    OpenOn(photo);
    Click(kResizeKeepRatio);
    Type(kResizePixelWidth, u"333");
    Type(kResizePixelHeight, u"77");
    for (int filter : {5, 0, 7})
    {
        Choose(page().GetFilterList(), filter, kResizeFilterList);
        EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page().m_hWnd, kResizeSharpnessList)) != FALSE, filter == 7);
        if (filter == 7)
            Choose(page().GetSharpnessList(), 3, kResizeSharpnessList);
        engine.ApplyFilter(TRUE);
        win::test::PumpUntilIdle();
        ASSERT_EQ(viewer.depth, 1) << filter;
        CResample resample;
        CResampleParams params;
        params.newWidth = 333;
        params.newHeight = 77;
        params.kernelKind = filter;
        params.detailStrength = filter == 7 ? 1.5f : 0.0f;
        params.detailParam = 1;
        const CDIBPtr expected = resample.Run(photo, params);
        std::string why;
        EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << filter << ": " << why;
        viewer.Undo();
        EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << "undone: " << why;
        engine.SetSource(photo, CDIBPtr());
        win::test::PumpUntilIdle();
    }
}

TEST_F(TheResizePage, estimatesTheSizeOfTheSameEncodingWrittenDirectlyAndLeavesNoTemporaryFile)
{
    const CDIBPtr photo = FromPpmCommand("djpeg '" + kCamera + "'");
    ASSERT_FALSE(photo.IsNull());
    const auto before = VorFiles();
    OpenOn(photo, kJpeg);
    EXPECT_EQ(Text(kResizeFileSizeLabel), "---");
    Click(kResizeKeepRatio);
    Type(kResizePixelWidth, u"410");
    Type(kResizePixelHeight, u"204");
    Click(kResizeEstimateButton);
    const std::string shown = WaitForEstimate();
    // The same picture (box filter) written by the writer into a file of our own.
    CResample resample;
    CResampleParams params;
    params.newWidth = 410;
    params.newHeight = 204;
    params.kernelKind = 0;
    const CDIBPtr resized = resample.Run(photo, params);
    ASSERT_FALSE(resized.IsNull());
    const std::string file = Picture("direct.jpg");
    CImageFileWriter writer;
    ASSERT_EQ(writer.Open(kJpeg, win32::Utf8ToUtf16(file).c_str()), kImageWriteOk);
    IEP_ImageRecord record{};
    record.header = resized->GetInfoHeader();
    record.bits = resized->GetBits();
    record.pixelFormat = resized->GetPixelFormat();
    ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr, 1), kImageWriteOk);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), kImageWriteOk);
    WCHAR expected[64] = {};
    FormatByteSize(AfxGetResourceHandle(), LONGLONG(fs::file_size(file)), expected, 64);
    EXPECT_EQ(shown, win32::Utf16ToUtf8(expected));
    EXPECT_EQ(VorFiles(), before) << "the estimate's temporary file is gone";

    // A picture of over 6,000,000 pixels is estimated at half size, four times the bytes.
    ResizeEstimate job;
    job.picture = photo;
    job.format = kJpeg;
    job.width = 4000;
    job.height = 2000;
    RunResizeEstimate(job);
    ResizeEstimate half;
    half.picture = photo;
    half.format = kJpeg;
    half.width = 2000;
    half.height = 1000;
    RunResizeEstimate(half);
    ASSERT_GT(half.bytes, 0);
    EXPECT_EQ(job.bytes, half.bytes * 4);
    // An unknown format falls back on JPEG.
    ResizeEstimate unknown;
    unknown.picture = photo;
    unknown.format = 0x5A5A5A;
    unknown.width = 2000;
    unknown.height = 1000;
    RunResizeEstimate(unknown);
    EXPECT_EQ(unknown.bytes, half.bytes);
    EXPECT_EQ(VorFiles(), before);
}

TEST_F(TheResizePage, startsASecondEstimateOnlyAfterTheFirstHasEnded)
{
    OpenOn(Gradient(3000, 2000), kJpeg);
    Click(kResizeKeepRatio);
    Type(kResizePixelWidth, u"5000");
    Type(kResizePixelHeight, u"5000");
    const auto before = VorFiles();
    Click(kResizeEstimateButton);
    const HANDLE first = page().GetEstimateThread();
    ASSERT_NE(first, nullptr);
    // The second start stops the first and waits for it: never two workers at once.
    Click(kResizeEstimateButton);
    EXPECT_LE(RunningResizeEstimates(), 1);
    EXPECT_NE(page().GetEstimateThread(), first);
    const std::string shown = WaitForEstimate();
    // The second estimate's size: the bytes of 5000 x 5000, halved (a size, not the spinner).
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[0]))) << "[" << shown << "]";
    EXPECT_EQ(RunningResizeEstimates(), 0);
    // A render asks a running estimate to stop; closing the page waits for it.
    Click(kResizeEstimateButton);
    engine.CancelFilter(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(RunningResizeEstimates(), 0);
    EXPECT_EQ(VorFiles(), before);
}

TEST_F(TheResizePage, roundTripsItsParametersKeepingWholePrintedUnitsAndOffersItsPresets)
{
    OpenOn(Gradient(4000, 3000));
    Click(kResizeActualRadio);
    Choose(page().GetUnitList(), 1, kResizeUnitList);
    Type(kResizeActualWidth, u"4.27");
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_NE(xml.find(u"<int id=\"EditActualWidth\">4</int>"), std::u16string::npos) << win32::Utf16ToUtf8(xml);
    EXPECT_NE(xml.find(u"<int id=\"RadioActual\">1</int>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<int id=\"EditPixelWidth\">0</int>"), std::u16string::npos) << "only the chosen mode's sizes";
    Load(page(), xml);
    EXPECT_EQ(Text(kResizeActualWidth), "4");
    EXPECT_EQ(Xml(page()), xml);

    CollectedPresets presets;
    ASSERT_TRUE(page().GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 5u);
    EXPECT_EQ(win32::Utf16ToUtf8(presets.names[0]), "Half the Size");
    EXPECT_EQ(presets.sizes[0], unsigned((presets.texts[0].size() + 1) * sizeof(WCHAR)));
    // A percent preset carries ratio 0: the first use of the ratio takes the picture's own.
    Load(page(), presets.texts[0]);
    EXPECT_EQ(page().GetMode(), kResizeByPercent);
    EXPECT_EQ(Sizes(), "2000x1500 50%x50% 6.67x5.00");
    EXPECT_DOUBLE_EQ(page().GetAspectRatio(), 0.0);
    Click(kResizeKeepRatio);
    EXPECT_DOUBLE_EQ(page().GetAspectRatio(), 0.75);
    // 1024 x 768.
    Load(page(), presets.texts[4]);
    EXPECT_EQ(page().GetMode(), kResizeByPixels);
    EXPECT_EQ(page().TargetSize().cx, 1024);
    EXPECT_EQ(page().TargetSize().cy, 768);
    EXPECT_EQ(Sizes(), "1024x768 26%x26% 3.41x2.56");
    EXPECT_EQ(Text(kResizeMegapixels), "0.79");
}

TEST_F(TheResizePage, rendersThePageToAPicture)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    Click(kResizeActualRadio);
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-resize.png"));
}
} // namespace
} // namespace resize_page_test
