// The exposure, colour and shadow-and-highlight pages in the running wizard,
// opened from their rows over a camera JPEG: the tabs and what each stores,
// the mappings of their sliders, the levels page's inputs, pickers and
// automatic commands, the curves page's editor, the colour cast's presets
// and text, the automatic values of the local contrast page; and renders
// of every tab for a look.
#include "BatchWizardTestSupport.h"

#include "Products/Lumio/batch/pages/BatchOperationPages.h"

#include "Common/imaging/ImageHistogram.h"
#include "Common/ui/CurveControl.h"
#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/pages/BatchColorPages.h"
#include "Products/Lumio/batch/pages/BatchExposurePages.h"
#include "Products/Lumio/batch/pages/BatchLCEPage.h"
#include "Products/Lumio/batch/filters/BatchColourFilters.h"
#include "Products/Lumio/batch/filters/BatchFilterExposure.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"

#include <cmath>
#include <cstring>

namespace batch_tone_pages_test
{
using namespace wizardtest;
using E = CBatchExposure;

// The main page as the pages' host, counting the render requests and
// answering a picture of the test's own as the preview when given one.
class CountingHost : public IFilterCB
{
public:
    explicit CountingHost(IFilterCB& to) : to(to) {}
    BOOL RefreshPreview(BOOL reset) override { return ++requests, to.RefreshPreview(reset); }
    BOOL IsAvailable(int feature) override { return to.IsAvailable(feature); }
    void IgnoreNotice(int a, int b) override { to.IgnoreNotice(a, b); }
    void GetWorkingImage(CDIBPtr* out, BOOL convert16) override
    {
        if (picture.IsNull())
            to.GetWorkingImage(out, convert16);
        else
            *out = picture;
    }
    void CreateTool(const GUID& kind, const ToolInfoRecord* info) override { to.CreateTool(kind, info); }
    CEditViewTool* GetTool() override { return to.GetTool(); }
    void DestroyTool() override { to.DestroyTool(); }
    void ApplyFilterInfo(FilterInfo info, BOOL reload) override { to.ApplyFilterInfo(info, reload); }
    IP_Histogram* GetHistogram(CDIBPtr image) override { return to.GetHistogram(image); }
    void SetSelectionOwner(CWnd* owner) override { to.SetSelectionOwner(owner); }
    CWnd* GetSelectionOwner() override { return to.GetSelectionOwner(); }
    IFilterCB& to;
    int requests = 0;
    CDIBPtr picture;
};

// The same size, depth and pixel bytes.
bool SamePixels(const CDIBPtr& a, const CDIBPtr& b)
{
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != b->GetBitCount())
        return false;
    const size_t bytes = static_cast<size_t>(a->GetWidth()) * a->GetBitCount() / 8;
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), bytes) != 0)
            return false;
    return true;
}

// A button clicked as the user does: its state changed, its parent told.
void ClickBox(CWnd& page, int id, bool on)
{
    HWND box = ::GetDlgItem(page.m_hWnd, id);
    ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}
bool Checked(CWnd& page, int id) { return ::SendMessageW(::GetDlgItem(page.m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
std::string TextIn(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.ToUtf8();
}
// A slider moved as the user does: its position, then its notification.
void MoveSlider(CWnd& page, CFancySlider& slider, int position)
{
    slider.SetPos(position);
    ::SendMessageW(page.m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
}

// The text of a tooltip's tool for that window (the icon buttons' tool 1), or "".
std::string TipOf(HWND button)
{
    struct Search
    {
        HWND button;
        std::string text;
    } search{button, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) {
            auto& s = *reinterpret_cast<Search*>(p);
            WCHAR kind[64] = {};
            GetClassNameW(h, kind, 64);
            if (std::u16string(kind) != u"tooltips_class32")
                return TRUE;
            WCHAR text[256] = {};
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.hwnd = s.button;
            info.uId = 1;
            info.lpszText = text;
            ::SendMessageW(h, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
            if (text[0])
                s.text = win32::Utf16ToUtf8(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// A shown top-level window of this thread holding that control, or null.
HWND ShownWindowWith(int control)
{
    struct Search
    {
        int control;
        HWND found;
    } search{control, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) {
            auto& s = *reinterpret_cast<Search*>(p);
            if (::IsWindowVisible(h) && ::GetDlgItem(h, s.control))
                s.found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class TonePages : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        batchpages::InstallBatchOperationPages();
    }
    // The wizard on a camera JPEG; `steps` run once the first preview is in.
    bool Run(std::vector<WizardScript::Step> steps)
    {
        files = Entries({Camera("has-lens-info.jpg", "pics/lens.jpg")});
        wizard = std::make_unique<CBatchProcessWizard>(CBatchProcessWizard::kCaption, nullptr, 0);
        std::vector<WizardScript::Step> all{[this] { return MainReady(*wizard); },
                                            [this] { return Until([this] { return Rendered(); }); }};
        for (auto& s : steps)
            all.push_back(std::move(s));
        all.push_back([this] {
            WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
            return true;
        });
        return RunWizard(*wizard, files, std::move(all));
    }
    CBatchProcessMainPage& Page() { return *Main(*wizard); }
    bool Rendered() { return !Page().IsRenderRunning() && !Page().GetInputPicture().IsNull(); }
    // The operation's row chosen and its preview rendered again.
    template <class P> P* Open(int type)
    {
        const int before = Renders();
        Page().GetOperationList().SelectRow(type + 1);
        RenderedAfter(before);
        return dynamic_cast<P*>(Page().GetPage(type));
    }
    template <class S> S* Settings(int type) { return dynamic_cast<S*>(Page().GetOperationSettings(type)); }
    void Save(HWND window, const std::string& name)
    {
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), Artifact(name)));
    }
    // The renders started so far; RenderedAfter waits for one started after
    // that count and for every render to have ended.
    int Renders() { return Page().GetRendersStarted(); }
    bool RenderedAfter(int started)
    {
        return Until([&] {
            return Page().GetRendersStarted() > started && Page().GetRendersEnded() == Page().GetRendersStarted() &&
                   Rendered();
        });
    }

    // The preview's result once it shows the operation's change.
    CDIBPtr ChangedResult(int started)
    {
        RenderedAfter(started);
        Until([&] { return Rendered() && !SamePixels(Page().GetResultPicture(), Page().GetInputPicture()); });
        return Page().GetResultPicture();
    }

    CDirRefTable files;
    std::unique_ptr<CBatchProcessWizard> wizard;
};

TEST(TheExposureMappings, giveTheStrengthFactorTheGammaAndTheLabels)
{
    EXPECT_DOUBLE_EQ(batchexposure::AutoStrengthFactor(-50), 0.0);
    EXPECT_DOUBLE_EQ(batchexposure::AutoStrengthFactor(0), 0.5);
    EXPECT_NEAR(batchexposure::AutoStrengthFactor(50), 10.0, 1e-12);
    EXPECT_NEAR(batchexposure::AutoStrengthFactor(25), 0.5 * std::sqrt(20.0), 1e-12);
    EXPECT_DOUBLE_EQ(batchexposure::AutoStrengthFactor(-25), 0.25);
    EXPECT_DOUBLE_EQ(batchexposure::GammaOfPosition(50), 1.0);
    EXPECT_NEAR(batchexposure::GammaOfPosition(0), 0.1, 1e-15);
    EXPECT_NEAR(batchexposure::GammaOfPosition(100), 10.0, 1e-12);
    EXPECT_EQ(batchexposure::GammaLabel(u"Gamma", 50).ToUtf8(), "Gamma = 1.00");
    EXPECT_EQ(batchexposure::ExposureLabel(u"Exposure", 0).ToUtf8(), "Exposure = +0.00 eV");
    EXPECT_EQ(batchexposure::ExposureLabel(u"Exposure", -250).ToUtf8(), "Exposure = -2.50 eV");
    EXPECT_NEAR(batchexposure::GreyPickGamma(0, 127, 255), std::pow(10.0, 2.0 * 126 / 253 - 1), 1e-12);
    EXPECT_NEAR(batchexposure::GreyPickGamma(0, 127, 255), 0.99, 0.01);
    EXPECT_DOUBLE_EQ(batchexposure::GreyPickGamma(10, 50, 12), 1.0);
}

TEST(TheColourCastMappings, giveTheTemperatureStepsAndTheColourText)
{
    const struct
    {
        int temperature, step;
    } steps[] = {{8000, 50}, {7000, 10}, {45000, 5000}, {1400, 50}, {2500, 10}, {7799, 10}, {7800, 50},
                 {12000, 500}, {21000, 1000}, {30000, 2000}, {40000, 5000}};
    for (const auto& s : steps)
        EXPECT_EQ(batchcolour::TemperatureStep(s.temperature), s.step) << s.temperature;
    const BYTE white[3] = {255, 255, 255};
    BYTE shown[3];
    batchcolour::SwatchColour(white, 0, shown);
    EXPECT_EQ(shown[0], 255);
    EXPECT_EQ(shown[1], 255);
    EXPECT_EQ(shown[2], 255);
    EXPECT_EQ(batchcolour::ColourText(u"R %d G %d B %d", 4920, 5, shown).ToUtf8(), "R --- G --- B ---");
    EXPECT_EQ(batchcolour::ColourText(u"R %d G %d B %d", 4921, 5, shown).ToUtf8(), "R 255 G 255 B 255");
    // A green tint of 40: (215, 255, 215) over its luminance (306 × 215 + 601 × 255 + 117 × 215) >> 10 = 238.
    batchcolour::SwatchColour(white, 40, shown);
    EXPECT_EQ(shown[0], 230);
    EXPECT_EQ(shown[1], 255) << "held to 255";
    EXPECT_EQ(shown[2], 230);
}

// Choosing the colour or exposure row only shows its page: the operation
// stays off (its row unticked), also when the next row chosen makes its page
// for the first time (the channel mixer's and local contrast's pages ask for
// a preview while they are made); a change on one of the tabs switches it on.
TEST_F(TonePages, aVisitToATabbedPageLeavesItsOperationOffUntilAChange)
{
    struct Visit
    {
        int type, next;
        int activatedAfterVisit = -1, tickedAfterVisit = -1, activatedAfterNext = -1, tickedAfterNext = -1;
    };
    std::vector<Visit> visits{{kBatchColor, kBatchChannelMixer}, {kBatchExposure, kBatchLCE}};
    int colourAfterChange = -1, colourTickedAfterChange = -1, exposureAfterChange = -1, exposureTickedAfterChange = -1;
    auto ticked = [this](int type) { return Page().GetOperationList().GetCellCheck(type + 1, 0); };
    auto activated = [this](int type) { return Page().GetOperationSettings(type)->IsActivated(); };
    ASSERT_TRUE(Run({[&] {
        for (Visit& v : visits)
        {
            if (!Open<CTabFilterPageEx>(v.type))
                return true;
            v.activatedAfterVisit = activated(v.type);
            v.tickedAfterVisit = ticked(v.type);
            if (!Open<CTabFilterPageEx>(v.next))
                return true;
            v.activatedAfterNext = activated(v.type);
            v.tickedAfterNext = ticked(v.type);
        }
        // A change on a tab of either frame switches its operation on.
        auto* exposure = Open<CDialogBatchProcessExposure>(kBatchExposure);
        auto& bright = exposure->GetBrightPage();
        MoveSlider(bright, bright.GetSlider(CDialogBatchProcessExposureBright::kContrast), 20);
        exposureAfterChange = activated(kBatchExposure);
        exposureTickedAfterChange = ticked(kBatchExposure);
        auto* colour = Open<CDialogBatchColor>(kBatchColor);
        colour->SelectTab(CDialogBatchColor::kTabSaturation);
        CDialogBatchSaturation& saturation = colour->GetSaturationPage();
        MoveSlider(saturation, saturation.GetSlider(), 30);
        colourAfterChange = activated(kBatchColor);
        colourTickedAfterChange = ticked(kBatchColor);
        return true;
    }}));
    for (const Visit& v : visits)
    {
        const std::string name = "operation " + std::to_string(v.type);
        EXPECT_EQ(v.activatedAfterVisit, 0) << name << ": the visit switched it on";
        EXPECT_EQ(v.tickedAfterVisit, 0) << name << ": the visit ticked its row";
        EXPECT_EQ(v.activatedAfterNext, 0) << name << ": making the page of " << v.next << " switched it on";
        EXPECT_EQ(v.tickedAfterNext, 0) << name << ": making the page of " << v.next << " ticked its row";
    }
    EXPECT_EQ(exposureAfterChange, 1);
    EXPECT_EQ(exposureTickedAfterChange, 1);
    EXPECT_EQ(colourAfterChange, 1);
    EXPECT_EQ(colourTickedAfterChange, 1);
}

// The exposure page from its row: its four tabs in order, the tab of the
// stored CurrentTab shown, and each tab rendered for a look.
TEST_F(TonePages, exposureOpensFromItsRowWithItsFourTabsAndStoresTheSelectedOne)
{
    std::vector<std::string> titles;
    int shownForStored = -1, storedAfterOutside = 0, previewFlag = 0;
    bool rendered = false;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
        if (!page)
            return true;
        HWND tabs = ::GetDlgItem(page->m_hWnd, CDialogBatchProcessExposure::kTabs);
        for (int i = 0; i < 4; ++i)
        {
            WCHAR text[64] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            titles.push_back(N(text));
        }
        const char* names[4] = {"batch-exposure-brightness.png", "batch-exposure-levels.png",
                                "batch-exposure-auto.png", "batch-exposure-curves.png"};
        for (int tab = 0; tab < 4; ++tab)
        {
            page->SelectTab(tab);
            page->GetChild(tab)->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Save(page->m_hWnd, names[tab]);
        }
        E* settings = Settings<E>(kBatchExposure);
        settings->SetCurrentTab(15);
        page->LoadSettings(settings, /*noPreview=*/TRUE);
        shownForStored = page->GetSelectedTab();
        settings->SetSetByDialog(0);
        page->StoreSettings(settings);
        storedAfterOutside = settings->GetCurrentTab();
        previewFlag = settings->IsSetByDialog();
        rendered = true;
        return true;
    }}));
    ASSERT_TRUE(rendered);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], TextOf(26632));
    EXPECT_EQ(titles[1], TextOf(26631));
    EXPECT_EQ(titles[2], TextOf(26633));
    EXPECT_EQ(titles[3], TextOf(26790));
    EXPECT_EQ(shownForStored, CDialogBatchProcessExposure::kTabAuto) << "a tab outside 11-14 is the automatic one";
    EXPECT_EQ(storedAfterOutside, E::kTabAutoExposure);
    EXPECT_EQ(previewFlag, 1);
}


TEST_F(TonePages, exposureTabsStoreTheirOptionsWarningsGammaAndStrength)
{
    struct Seen
    {
        int option = 0, warnings[4] = {}, boxes[4] = {};
        int gamma = -1;
        double gammaReal = 0, strength[3] = {-1, -1, -1};
        std::string gammaLabel, exposureLabel, zeroGammaLabel;
        int loadsWithout = -1, loadsWith = -1;
    } seen;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
        if (!page)
            return true;
        E* settings = Settings<E>(kBatchExposure);
        auto& automatic = page->GetAutoPage();
        auto& bright = page->GetBrightPage();
        // Option 2 whenever the first radio is clear, whatever the second shows.
        ::SendMessageW(::GetDlgItem(automatic.m_hWnd, automatic.kOptionColor), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(::GetDlgItem(automatic.m_hWnd, automatic.kOptionContrast), BM_SETCHECK, BST_UNCHECKED, 0);
        page->StoreSettings(settings);
        seen.option = settings->GetAutoOption();
        // One warning box (the levels page's) sets all four and all four groups.
        ClickBox(page->GetLevelsPage(), CDialogBatchProcessExposureLevels::kWarning, true);
        page->StoreSettings(settings);
        seen.warnings[0] = settings->GetAutoWarning();
        seen.warnings[1] = settings->GetBrightnessWarning();
        seen.warnings[2] = settings->GetLevelWarning();
        seen.warnings[3] = settings->GetCurveWarning();
        seen.boxes[0] = Checked(automatic, automatic.kWarning);
        seen.boxes[1] = Checked(bright, bright.kWarning);
        seen.boxes[2] = Checked(page->GetLevelsPage(), CDialogBatchProcessExposureLevels::kWarning);
        seen.boxes[3] = Checked(page->GetCurvesPage(), CDialogBatchProcessExposureCurves::kWarning);
        // Gamma 50 and 0; the labels.
        seen.gammaLabel = bright.GetSlider(bright.kGamma).GetCaption().ToUtf8();
        seen.exposureLabel = bright.GetSlider(bright.kExposure).GetCaption().ToUtf8();
        page->StoreSettings(settings);
        seen.gammaReal = settings->GetGammaReal();
        MoveSlider(bright, bright.GetSlider(bright.kGamma), 0);
        seen.zeroGammaLabel = bright.GetSlider(bright.kGamma).GetCaption().ToUtf8();
        page->StoreSettings(settings);
        seen.gamma = settings->GetGamma();
        const double zero = settings->GetGammaReal();
        seen.gammaReal = seen.gammaReal == 1.0 && std::fabs(zero - 0.1) < 1e-12 ? 1 : 0;
        // The strength factor of -50, 0 and 50.
        const int positions[3] = {-50, 0, 50};
        for (int i = 0; i < 3; ++i)
        {
            MoveSlider(automatic, automatic.GetStrengthSlider(), positions[i]);
            page->StoreSettings(settings);
            seen.strength[i] = settings->GetAutoStrengthReal();
        }
        // Renders asked for by a load: none with the no-preview flag, one without.
        CountingHost counting(Page());
        page->SetHost(&counting);
        for (int tab = 0; tab < 4; ++tab)
            page->GetChild(tab)->SetHost(&counting);
        page->LoadSettings(settings, /*noPreview=*/TRUE);
        seen.loadsWithout = counting.requests;
        counting.requests = 0;
        page->LoadSettings(settings, /*noPreview=*/FALSE);
        seen.loadsWith = counting.requests;
        page->SetHost(&Page());
        for (int tab = 0; tab < 4; ++tab)
            page->GetChild(tab)->SetHost(&Page());
        return true;
    }}));
    EXPECT_EQ(seen.option, E::kAutoContrast);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(seen.warnings[i], 1) << i;
        EXPECT_EQ(seen.boxes[i], 1) << i;
    }
    EXPECT_EQ(seen.gammaLabel, TextOf(26800) + " = 1.00");
    EXPECT_EQ(seen.exposureLabel, TextOf(27018) + " = +0.00 eV");
    EXPECT_EQ(seen.zeroGammaLabel, TextOf(26800) + " = 0.10");
    EXPECT_EQ(seen.gamma, 0);
    EXPECT_EQ(seen.gammaReal, 1) << "50 stores 1.0, 0 stores 0.1";
    EXPECT_DOUBLE_EQ(seen.strength[0], 0.0);
    EXPECT_DOUBLE_EQ(seen.strength[1], 0.5);
    EXPECT_NEAR(seen.strength[2], 10.0, 1e-12);
    EXPECT_EQ(seen.loadsWithout, 0);
    EXPECT_EQ(seen.loadsWith, 1);
}

// The curves tab: the channel stored by its value, the editor's table, an
// empty list keeping the editor's curve, and the reset's default curves.
TEST_F(TonePages, curvesStoreTheChannelAndTheEditorsPointsAndTheBatchCurveMatchesTheEditor)
{
    int rgbValue = 0, blueValue = 0, mismatches = -1, redKept = 0, resetDefault = 0;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
        if (!page)
            return true;
        page->SelectTab(CDialogBatchProcessExposure::kTabCurves);
        auto& curves = page->GetCurvesPage();
        E* settings = Settings<E>(kBatchExposure);
        curves.SelectChannelAt(0);
        page->StoreSettings(settings);
        rgbValue = settings->GetCurveChannel();
        curves.SelectChannelAt(3);
        page->StoreSettings(settings);
        blueValue = settings->GetCurveChannel();
        // Random points into the editor: its table is the batch curve's, for both lengths.
        HWND editor = curves.GetEditor();
        RECT client{};
        ::GetClientRect(editor, &client);
        const int W = client.right, H = client.bottom;
        std::srand(1038);
        mismatches = 0;
        for (int round = 0; round < 8; ++round)
        {
            std::vector<POINT> points = {{0, H - std::rand() % (H / 4)}, {W, std::rand() % (H / 4)}};
            for (int i = std::rand() % 7; i > 0; --i)
                points.push_back(POINT{1 + std::rand() % (W - 1), std::rand() % H});
            ::SendMessageW(editor, kCurveSetPoints, points.size(), reinterpret_cast<LPARAM>(points.data()));
            for (int length : {256, 65536})
            {
                std::vector<int> table(static_cast<size_t>(length));
                ::SendMessageW(editor, kCurveGetTable, static_cast<WPARAM>(length), reinterpret_cast<LPARAM>(table.data()));
                BatchCubicCurve batch;
                batch.Compute(W, H, length, CBatchPointList(points.begin(), points.end()));
                for (int i = 0; i < length; ++i)
                    mismatches += batch.GetValues()[i] != table[static_cast<size_t>(i)];
            }
        }
        // An empty red list keeps the editor's curve of the moment: the
        // curve the user drew on the RGB channel, which the load shows first.
        curves.SelectChannelAt(0);
        const std::vector<POINT> shown = {{0, H}, {W / 3, H / 2}, {W, 0}};
        ::SendMessageW(editor, kCurveSetPoints, shown.size(), reinterpret_cast<LPARAM>(shown.data()));
        ::SendMessageW(curves.m_hWnd, kCurveChanged, 0, 0);
        settings->SetCurveChannel(E::kCurveRGB);
        for (int c = E::kCurveRGB; c <= E::kCurveBlue; ++c)
            settings->ReplacePointList(c, {});
        curves.LoadSettings(settings, /*noPreview=*/FALSE);
        const std::vector<POINT>& red = curves.GetPoints(CDialogBatchProcessExposureCurves::kRed);
        redKept = red.size() == 3 && red[1].x == W / 3 && red[1].y == H / 2;
        // Reset: the default curve on all four.
        ::SendMessageW(curves.m_hWnd, WM_COMMAND, MAKEWPARAM(CDialogBatchProcessExposureCurves::kReset, BN_CLICKED), 0);
        resetDefault = 1;
        for (int c = 0; c < 4; ++c)
        {
            const std::vector<POINT>& p = curves.GetPoints(c);
            resetDefault &= p.size() == 2 && p[0].x == 0 && p[0].y == H && p[1].x == W && p[1].y == 0;
        }
        curves.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return true;
    }}));
    EXPECT_EQ(rgbValue, E::kCurveRGB);
    EXPECT_EQ(blueValue, E::kCurveBlue);
    EXPECT_EQ(mismatches, 0) << "the batch curve samples exactly as the editor's 1038";
    EXPECT_EQ(redKept, 1);
    EXPECT_EQ(resetDefault, 1);
}


// The levels tab: typed points held two apart, a shadow share turned into
// its level, the pickers armed by a first press, picked white and grey, the
// stored channel, the luminance command on a 16-bit picture and the colour
// sample drawn in the picked colour.
TEST_F(TonePages, levelsKeepTheirPointsApartAndTakePickedColoursAndShares)
{
    using L = CDialogBatchProcessExposureLevels;
    struct Seen
    {
        int blackAfterTyping = -1;
        std::string blackAfterLeaving;
        int shadowBlack = -1, expectedShadowBlack = -2;
        int armedOnly = -1, afterArmedPick = -1, activeAfterSecond = -1, offAfterThird = -1;
        int white[4] = {}, storedChannel = 0, storedBlue[3] = {};
        double greyGamma = 0;
        int luminanceBlack16 = -1;
        COLORREF swatch = 0, picked = 0;
    } seen;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
        if (!page)
            return true;
        page->SelectTab(CDialogBatchProcessExposure::kTabLevels);
        L& levels = page->GetLevelsPage();
        E* settings = Settings<E>(kBatchExposure);
        settings->SetLevelChannel(E::kLevelLuminance);
        settings->SetLevel(E::kLuminance, {0, 1.0, 200});
        levels.LoadSettings(settings, /*noPreview=*/TRUE);
        // White − 1 typed as black: nothing; leaving the box writes white − 2.
        levels.SetDlgItemText(L::kBlackEdit, u"199");
        seen.blackAfterTyping = levels.GetBlack(L::kLuminance);
        ::SendMessageW(levels.m_hWnd, WM_COMMAND, MAKEWPARAM(L::kBlackEdit, EN_KILLFOCUS), 0);
        seen.blackAfterLeaving = TextIn(levels, L::kBlackEdit);
        // A shadow share of 1 %: the first level past 1 % of the pixels.
        levels.SetDlgItemText(L::kShadowEdit, u" 1.00");
        seen.shadowBlack = levels.GetBlack(L::kLuminance);
        if (const CImageHistogram* h = levels.GetViewHistogram())
            seen.expectedShadowBlack = h->GetLevelAtFraction(L::kLuminance, 0.01, true);
        // The white picker: armed by the first press, taking picks after the second.
        levels.SelectChannel(L::kRed);
        BYTE pixel[3] = {50, 100, 200}; // blue, green, red
        levels.PressPicker(3);
        seen.armedOnly = levels.GetArmedPicker() == 3 && levels.GetActivePicker() == 0;
        levels.OnNotify(1, pixel);
        seen.afterArmedPick = levels.GetWhite(L::kRed);
        levels.PressPicker(3);
        seen.activeAfterSecond = levels.GetActivePicker();
        levels.OnNotify(1, pixel);
        for (int c = 0; c < 4; ++c)
            seen.white[c] = levels.GetWhite(c);
        seen.picked = levels.GetPickedColour();
        if (CWnd* sample = levels.GetDlgItem(L::kColourSample))
        {
            const win::test::Image image = win::test::RenderWindow(sample->m_hWnd);
            seen.swatch = image.At(10, 8);
        }
        levels.PressPicker(3);
        seen.offAfterThird = levels.GetActivePicker() == 0 && levels.GetArmedPicker() == 0;
        // Grey at v 127 with black 0 and white 255 on the luminance.
        levels.RefreshTool();
        levels.SelectChannel(L::kLuminance);
        levels.PressPicker(2);
        levels.PressPicker(2);
        BYTE grey[3] = {127, 127, 127};
        levels.OnNotify(1, grey);
        seen.greyGamma = levels.GetGamma(L::kLuminance);
        levels.PressPicker(2);
        // Blue current: Channel 6 and every triple.
        levels.SelectChannel(L::kBlue);
        settings->SetLevel(E::kChannelBlue, {9, 9.0, 9});
        page->StoreSettings(settings);
        seen.storedChannel = settings->GetLevelChannel();
        const E::LevelRecord blue = settings->GetLevel(E::kChannelBlue);
        seen.storedBlue[0] = blue.black, seen.storedBlue[2] = blue.white;
        seen.storedBlue[1] = blue.gamma == levels.GetGamma(L::kBlue) && blue.gamma != 9.0;
        // The luminance command on a 16-bit preview: black 32768 stored as 127.
        CountingHost counting(Page());
        {
            CDIBFactoryLock factory;
            counting.picture = factory->GetDIB(100, 10, 64, 0, nullptr, nullptr, FALSE);
            for (int y = 0; y < 10; ++y)
            {
                auto* row = reinterpret_cast<std::uint16_t*>(counting.picture->GetScanLine(y));
                for (int x = 0; x < 100; ++x)
                    for (int c = 0; c < 4; ++c)
                        row[4 * x + c] = static_cast<std::uint16_t>(x < 50 ? 32767 : 65535);
            }
        }
        levels.SetHost(&counting);
        levels.RunCommand(L::kCommandLuminance);
        seen.luminanceBlack16 = levels.GetBlack(L::kLuminance);
        levels.SetHost(&Page());
        return true;
    }}));
    EXPECT_EQ(seen.blackAfterTyping, 0);
    EXPECT_EQ(seen.blackAfterLeaving, "198");
    EXPECT_EQ(seen.shadowBlack, seen.expectedShadowBlack);
    EXPECT_GT(seen.shadowBlack, 0);
    EXPECT_EQ(seen.armedOnly, 1);
    EXPECT_EQ(seen.afterArmedPick, 255) << "an armed picker takes no pick";
    EXPECT_EQ(seen.activeAfterSecond, 3);
    EXPECT_EQ(seen.white[L::kRed], 200);
    EXPECT_EQ(seen.white[L::kGreen], 100);
    EXPECT_EQ(seen.white[L::kBlue], 50);
    EXPECT_EQ(seen.white[L::kLuminance], 200) << "the luminance white as loaded";
    EXPECT_EQ(seen.picked, RGB(200, 100, 50));
    EXPECT_EQ(seen.swatch, RGB(200, 100, 50)) << "the sample's square in the picked colour";
    EXPECT_EQ(seen.offAfterThird, 1);
    EXPECT_NEAR(seen.greyGamma, 0.99, 0.01);
    EXPECT_EQ(seen.storedChannel, E::kLevelBlue);
    EXPECT_EQ(seen.storedBlue[0], 0) << "the page's triple replaces the settings'";
    EXPECT_EQ(seen.storedBlue[1], 1) << "the blue gamma of the grey pick";
    EXPECT_EQ(seen.storedBlue[2], 255);
    EXPECT_EQ(seen.luminanceBlack16, 127);
}


// The levels tab's picker buttons tell what they pick; its tolerance
// command asks with the edit mode's tolerance dialog, and the share typed
// there moves the black and white points to clip it at both ends.
TEST_F(TonePages, levelsPickersShowTheirTipsAndTheToleranceIsAskedAsInEditMode)
{
    using L = CDialogBatchProcessExposureLevels;
    L* levels = nullptr;
    std::string tips[3];
    HWND asked = nullptr;
    double clip = 0;
    int black = -1, white = -1, expectedBlack = -2, expectedWhite = -2;
    // The dialog's own loop calls no message filter: posted steps answer it.
    std::unique_ptr<PostedSteps> answer;
    ASSERT_TRUE(Run({[&] {
                         auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
                         if (!page)
                             return true;
                         page->SelectTab(CDialogBatchProcessExposure::kTabLevels);
                         levels = &page->GetLevelsPage();
                         const int pickers[3] = {L::kBlackPicker, L::kGreyPicker, L::kWhitePicker};
                         for (int i = 0; i < 3; ++i)
                             tips[i] = TipOf(::GetDlgItem(levels->m_hWnd, pickers[i]));
                         answer = std::make_unique<PostedSteps>(std::vector<std::function<bool()>>{[&] {
                             asked = ShownWindowWith(kToleranceEdit);
                             if (!asked)
                                 return false;
                             ::SetDlgItemTextW(asked, kToleranceEdit, u"2.5");
                             WizardScript::Click(asked, IDOK);
                             return true;
                         }});
                         // The menu's tolerance command, as the menu sends it.
                         ::PostMessageW(levels->m_hWnd, WM_COMMAND, MAKEWPARAM(L::kCommandTolerance, 0), 0);
                         return true;
                     },
                     [&] {
                         // Once the dialog is gone its answer has been taken.
                         if (levels && (!answer->Finished() || (asked && ::IsWindow(asked))))
                             return false;
                         if (!levels)
                             return true;
                         clip = levels->GetClipPercent();
                         black = levels->GetBlack(L::kLuminance);
                         white = levels->GetWhite(L::kLuminance);
                         if (const CImageHistogram* h = levels->GetViewHistogram())
                         {
                             expectedBlack = h->GetLevelAtFraction(L::kLuminance, 0.025, true);
                             expectedWhite = h->GetLevelAtFraction(L::kLuminance, 0.025, false);
                         }
                         return true;
                     }}));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(tips[0], TextOf(26281));
    EXPECT_EQ(tips[1], TextOf(26282));
    EXPECT_EQ(tips[2], TextOf(26280));
    EXPECT_NE(asked, nullptr) << "the edit mode's tolerance dialog";
    EXPECT_DOUBLE_EQ(clip, 2.5);
    // The share typed into both percentages moved the luminance's points.
    EXPECT_EQ(black, expectedBlack);
    EXPECT_EQ(white, expectedWhite);
    EXPECT_GT(black, 0);
    EXPECT_LT(white, 255);
}

// The colour page from its row: a preset and a slider move, the text at the
// defaults, the temperature steps, the saturation tab's store; a saturation
// change reaching the preview as the colour filter makes it; renders.
TEST_F(TonePages, colourPresetsStepsAndSaturationReachTheSettingsAndThePreview)
{
    using C = CDialogBatchColorCast;
    struct Seen
    {
        int tungstenTemperature = 0, tungstenTint = -1, whitePoint = -1, afterMove = -1, storedAfterMove = -1;
        std::string defaultsText;
        int steps[3] = {};
        int savedTab = 0, savedTemperature = 0;
        bool previewAsFilter = false, previewChanged = false;
    } seen;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchColor>(kBatchColor);
        if (!page)
            return true;
        CBatchColor* settings = Settings<CBatchColor>(kBatchColor);
        C& cast = page->GetCastPage();
        Save(page->m_hWnd, "batch-colour-cast.png");
        cast.ChoosePreset(CBatchColor::kTungsten);
        seen.tungstenTemperature = cast.GetSlider(C::kTemperature).GetPos();
        seen.tungstenTint = cast.GetSlider(C::kTint).GetPos();
        page->StoreSettings(settings);
        seen.whitePoint = settings->GetWhitePoint();
        MoveSlider(cast, cast.GetSlider(C::kTint), 12);
        seen.afterMove = cast.GetPresetPosition();
        page->StoreSettings(settings);
        seen.storedAfterMove = settings->GetWhitePoint();
        cast.Reset();
        seen.defaultsText = TextIn(cast, C::kColourText);
        const int temperatures[3] = {8000, 7000, 45000};
        for (int i = 0; i < 3; ++i)
        {
            MoveSlider(cast, cast.GetSlider(C::kTemperature), temperatures[i]);
            seen.steps[i] = cast.GetTemperatureStep();
        }
        MoveSlider(cast, cast.GetSlider(C::kTemperature), 6100);
        // The saturation tab: CurrentTab 8, the cast's fields still written.
        page->SelectTab(CDialogBatchColor::kTabSaturation);
        CDialogBatchSaturation& saturation = page->GetSaturationPage();
        saturation.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Save(page->m_hWnd, "batch-colour-saturation.png");
        const int before = Renders();
        MoveSlider(saturation, saturation.GetSlider(), 60);
        const CDIBPtr result = ChangedResult(before);
        seen.savedTab = settings->GetCurrentTab();
        seen.savedTemperature = settings->GetTemperature();
        // The preview: the colour filter on the operation's input.
        CBatchFilterColor filter;
        CDIBPtr expected;
        const CDIBPtr input = Page().GetInputPicture();
        filter.Process(input, expected, 100, 100, nullptr, input->GetWidth(), input->GetHeight(), nullptr, nullptr,
                       nullptr, settings, DirEntryRefCountPtr(), nullptr);
        seen.previewAsFilter = !expected.IsNull() && !result.IsNull() && SamePixels(result, expected);
        seen.previewChanged = !result.IsNull() && !SamePixels(result, input);
        return true;
    }}));
    EXPECT_EQ(seen.tungstenTemperature, 2850);
    EXPECT_EQ(seen.tungstenTint, 0);
    EXPECT_EQ(seen.whitePoint, CBatchColor::kTungsten);
    EXPECT_EQ(seen.afterMove, CBatchColor::kCustom);
    EXPECT_EQ(seen.storedAfterMove, CBatchColor::kCustom);
    EXPECT_NE(seen.defaultsText.find("---"), std::string::npos) << seen.defaultsText;
    EXPECT_EQ(seen.defaultsText.find('9'), std::string::npos) << seen.defaultsText;
    EXPECT_EQ(seen.steps[0], 50);
    EXPECT_EQ(seen.steps[1], 10);
    EXPECT_EQ(seen.steps[2], 5000);
    EXPECT_EQ(seen.savedTab, CBatchColor::kTabSaturation);
    EXPECT_EQ(seen.savedTemperature, 6100);
    EXPECT_TRUE(seen.previewAsFilter);
    EXPECT_TRUE(seen.previewChanged);
}

// The exposure page's curve reaches the preview as the exposure filter makes it.
TEST_F(TonePages, aCurveDrawnInTheEditorReachesThePreviewAsTheFilterMakesIt)
{
    bool asFilter = false, changed = false;
    ASSERT_TRUE(Run({[&] {
        auto* page = Open<CDialogBatchProcessExposure>(kBatchExposure);
        if (!page)
            return true;
        page->SelectTab(CDialogBatchProcessExposure::kTabCurves);
        auto& curves = page->GetCurvesPage();
        HWND editor = curves.GetEditor();
        RECT client{};
        ::GetClientRect(editor, &client);
        const std::vector<POINT> lifted = {{0, client.bottom}, {client.right / 3, client.bottom / 3}, {client.right, 0}};
        ::SendMessageW(editor, kCurveSetPoints, lifted.size(), reinterpret_cast<LPARAM>(lifted.data()));
        const int before = Renders();
        ::SendMessageW(curves.m_hWnd, kCurveChanged, 0, 0); // as the editor tells its parent
        const CDIBPtr result = ChangedResult(before);
        E* settings = Settings<E>(kBatchExposure);
        CBatchFilterExposure filter;
        CDIBPtr expected;
        const CDIBPtr input = Page().GetInputPicture();
        filter.Process(input, expected, 100, 100, nullptr, input->GetWidth(), input->GetHeight(), nullptr, nullptr,
                       nullptr, settings, DirEntryRefCountPtr(), nullptr);
        asFilter = !expected.IsNull() && !result.IsNull() && SamePixels(result, expected);
        changed = !result.IsNull() && !SamePixels(result, input);
        return true;
    }}));
    EXPECT_TRUE(asFilter);
    EXPECT_TRUE(changed);
}

// The shadow and highlight page: automatic values from the preview's
// filter once per source, the sliders disabled while automatic, a slider
// move leaving automatic, the reset, and the pointer kept while automatic is off.
TEST_F(TonePages, localContrastShowsTheFiltersAutomaticValuesOncePerSource)
{
    using P = CDialogBatchLCE;
    struct Seen
    {
        int disabled = 0, boostEnabled = 0, hostValues = 0, fromHost = 0;
        int applied = 0, kept = 0, again = 0, leftAuto = 0, settingsAuto = -1, readyAfterReset = 0;
        int onlyPointer = 0;
    } seen;
    ASSERT_TRUE(Run({[&] {
        CBatchLCE* settings = Settings<CBatchLCE>(kBatchLCE);
        settings->SetUseAutoSettings(1);
        auto* page = Open<P>(kBatchLCE);
        if (!page)
            return true;
        // The host's render of the activated operation brought the filter's values.
        const int before = Renders();
        page->GetHost()->RefreshPreview(FALSE);
        RenderedAfter(before);
        Until([&] { return page->GetAutoValues() != nullptr; });
        seen.hostValues = page->GetAutoValues() != nullptr;
        // The filter's object handed over again for a new source: the sliders take its values.
        if (const CBatchLCE* values = page->GetAutoValues())
        {
            page->OnPreviewSourceChanged();
            page->OnPreviewData(const_cast<CBatchLCE*>(values));
            auto* v = const_cast<CBatchLCE*>(values);
            seen.fromHost = page->GetSlider(P::kBrighteningCompression).GetPos() == *v->GetBrighteningCompression() &&
                            page->GetSlider(P::kDarkeningCompression).GetPos() == *v->GetDarkeningCompression() &&
                            page->IsAutoApplied();
        }
        Save(page->m_hWnd, "batch-lce.png");
        seen.disabled = !page->GetSlider(P::kBrighteningLevel).IsWindowEnabled() &&
                        !page->GetSlider(P::kBrighteningCompression).IsWindowEnabled() &&
                        !page->GetSlider(P::kDarkeningLevel).IsWindowEnabled() &&
                        !page->GetSlider(P::kDarkeningCompression).IsWindowEnabled();
        seen.boostEnabled = page->GetSlider(P::kColorBoost).IsWindowEnabled();
        // Values of the test's own, once per source.
        page->OnPreviewSourceChanged();
        CBatchLCE values;
        values.SetBrighteningCompression(31);
        values.SetDarkeningLevel(150);
        page->OnPreviewData(&values);
        seen.applied = page->GetSlider(P::kBrighteningCompression).GetPos() == 31 &&
                       page->GetSlider(P::kDarkeningLevel).GetPos() == 150 && page->IsAutoApplied();
        values.SetBrighteningCompression(44);
        page->OnPreviewData(&values);
        seen.kept = page->GetSlider(P::kBrighteningCompression).GetPos() == 31;
        page->OnPreviewSourceChanged();
        page->OnPreviewData(&values);
        seen.again = page->GetSlider(P::kBrighteningCompression).GetPos() == 44;
        // A slider move leaves automatic.
        MoveSlider(*page, page->GetSlider(P::kColorBoost), 80);
        seen.leftAuto = !page->IsAutoChecked() && !page->IsAutoApplied();
        seen.settingsAuto = settings->GetUseAutoSettings();
        page->Click(P::kReset);
        seen.readyAfterReset = page->IsReady();
        // Automatic off: the pointer only.
        page->OnPreviewSourceChanged();
        CBatchLCE other;
        other.SetBrighteningCompression(77);
        page->OnPreviewData(&other);
        seen.onlyPointer = page->GetAutoValues() == &other && page->GetSlider(P::kBrighteningCompression).GetPos() == 0 &&
                           !page->IsAutoApplied();
        return true;
    }}));
    EXPECT_EQ(seen.hostValues, 1);
    EXPECT_EQ(seen.fromHost, 1);
    EXPECT_EQ(seen.disabled, 1);
    EXPECT_EQ(seen.boostEnabled, 1);
    EXPECT_EQ(seen.applied, 1);
    EXPECT_EQ(seen.kept, 1) << "not again for the same source";
    EXPECT_EQ(seen.again, 1) << "again for a new source";
    EXPECT_EQ(seen.leftAuto, 1);
    EXPECT_EQ(seen.settingsAuto, 0);
    EXPECT_EQ(seen.readyAfterReset, 1);
    EXPECT_EQ(seen.onlyPointer, 1);
}

} // namespace batch_tone_pages_test
