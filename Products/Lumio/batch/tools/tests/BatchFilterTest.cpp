// The batch filter tool with the exposure group, on pictures ImageMagick
// makes: its settings' names (six after the filter, two without), the
// several-files flag, the watermark by the work area; through its wizard:
// one file going straight to the run, a skipped picture written only with
// the same settings for all, the output names (beach_exposure.jpg, a name
// without extension, a free number, none left), depths the filter does not
// take and an 8-bit palette kept, Backspace at the first picture, the
// previews' jobs superseded with no older picture shown, and the brightness
// set on the page reaching the written picture.
#include "JpegOptionsEncoder.h"
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/tools/BatchFilter.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

namespace batch_filter_test
{
using namespace tooltest;

const std::u16string kCaption = u"Adjust Exposure";
constexpr int kSameForAll = 4501, kSkip = 4461, kFinishEdit = 4310;
const std::u16string kBrighter = u"<?xml version=\"1.0\"?><command><name>ExposureBrightness</name><parameters>"
                                 u"<int id=\"Brightness\">50</int></parameters></command>";

class BatchFilter : public ToolTest
{
protected:
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    std::string Make(const std::string& name, const std::string& how = "-size 40x30 gradient:#404040-#808080",
                     const std::string& format = "")
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert " + how + " " + Quote(format + file)), 0);
        return file;
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static CFilterDialog* FilterPage()
    {
        HWND page = WizardScript::Page(Sheet());
        if (!page || !GetDlgItem(page, kSameForAll) || !IsWindowVisible(page))
            return nullptr;
        return dynamic_cast<CFilterDialog*>(CWnd::FromHandlePermanent(page));
    }
    // A step once the filter page shows picture `index` with its preview in.
    static WizardScript::Step OnPicture(int index, std::function<void(CFilterDialog&)> act)
    {
        return [=] {
            CFilterDialog* page = FilterPage();
            if (!page || page->CurrentIndex() != index || !page->Shows(index))
                return false;
            act(*page);
            return true;
        };
    }
    static void Next() { SendMessageW(Sheet(), WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0); }
    // The last step: Finish once it is offered, the finish page's lines kept.
    static WizardScript::Step Finish(std::u16string* errors)
    {
        return [=] {
            HWND sheet = Sheet();
            HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
            if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                return false;
            HWND page = WizardScript::Page(sheet);
            *errors = page && GetDlgItem(page, kFinishEdit) ? TextOf(GetDlgItem(page, kFinishEdit)) : u"";
            WizardScript::Click(sheet, ID_WIZFINISH);
            return true;
        };
    }
    INT_PTR Run(const std::vector<std::string>& paths, std::vector<WizardScript::Step> steps, CBatchFilter** seen = nullptr)
    {
        CDirRefTable files = Entries(paths);
        CBatchFilter tool(&host, &changed, &added, &removed, u"Lumio.chm");
        if (seen)
            *seen = &tool;
        WizardScript script(std::move(steps));
        // The page's render timer fires while a step waits.
        script.LetTimersRun();
        const INT_PTR result = tool.Run(productKey, W(Path("out")), &files, u"EXPOSURE");
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        return result;
    }
    double Mean(const std::string& path)
    {
        return std::stod(PeerText("/usr/bin/convert " + Quote(path) + " -colorspace gray -format '%[fx:mean]' info:"));
    }
    CDirRefTable changed, added, removed;
};

TEST_F(BatchFilter, namesSixSettingsAfterTheFilterAndTellsOneFileFromSeveral)
{
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    Set(u"EXPOSUREBatchFilterFileOutput", batchtools::kOutputInFolder);
    Set(u"BatchFilterFileOutput", batchtools::kOutputOverSource);
    Set(u"BatchFilterSaveDBInfo", 0);
    Set(u"EXPOSUREBatchFilterSaveDBInfo", 1);
    for (const auto& [paths, several] : {std::pair{std::vector<std::string>{a}, 0}, {{a, b}, 1}})
    {
        CDirRefTable files = Entries(paths);
        CBatchFilter tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.SetFilterName(u"EXPOSURE");
        tool.LoadSettings(productKey, W(Path("out")), &files);
        EXPECT_EQ(tool.m_output.fileOutput, batchtools::kOutputInFolder);
        EXPECT_EQ(tool.m_output.keepCatalogInfo, 0);
        EXPECT_EQ(tool.m_output.suffix, u"exposure");
        EXPECT_EQ(tool.m_severalFiles, several);
        EXPECT_EQ(tool.m_sameForAll, several);
        tool.m_output.overwrite = batchtools::kOverwriteFreeName;
        tool.SaveSettings();
    }
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    EXPECT_EQ(key.GetDWORD(u"EXPOSUREBatchFilterOverwrite", 9), 3u);
    EXPECT_EQ(key.GetDWORD(u"BatchFilterOverwrite", 9), 9u);
}

TEST_F(BatchFilter, showsNoWatermarkOnAWorkAreaLowerThan617ScaledPixels)
{
    for (const auto& [height, shown] : {std::pair{616, false}, {617, true}})
    {
        const RECT work{0, 0, 1000, height};
        win::test::SetMonitorWorkArea(0, &work);
        EXPECT_EQ(CBatchFilter::ShowsWatermark(), shown) << height;
    }
    win::test::SetMonitorWorkArea(0, nullptr);
}

// One file: Next is the run's at once and goes to processing; the output
// beside the source takes "_exposure", brighter by the page's setting.
TEST_F(BatchFilter, runsOneFileAtOnceWithTheSettingsOfThePage)
{
    const std::string beach = Make("beach.jpg");
    std::u16string errors = u"(none)", nextText;
    CBatchFilter* tool = nullptr;
    EXPECT_EQ(Run({beach},
                  {OnPicture(0,
                             [&](CFilterDialog&) {
                                 EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                                Artifact("batch-filter-page.png")));
                                 nextText = TextOf(GetDlgItem(Sheet(), ID_WIZNEXT));
                                 EXPECT_EQ(IsDlgButtonChecked(WizardScript::Page(Sheet()), kSameForAll), BST_UNCHECKED);
                                 FilterRecord record;
                                 record.parameters = kBrighter;
                                 tool->m_group->SetParameters(&record, 0);
                                 Next();
                             }),
                   Finish(&errors)},
                  &tool),
              ID_WIZFINISH);
    EXPECT_EQ(nextText, batchtools::ToolText(4083));
    EXPECT_EQ(errors, u"");
    const std::string output = Path("pics/beach_exposure.jpg");
    ASSERT_TRUE(fs::exists(output));
    EXPECT_GT(Mean(output), Mean(beach) + 0.05);
}

// Close when done: a run without errors ends the wizard as Finish by
// itself, the picture written.
TEST_F(BatchFilter, endsAsFinishedByItselfAfterARunWithoutErrorsWhenAskedTo)
{
    const std::string a = Make("a.jpg");
    Set(u"EXPOSUREBatchFilterAutoClose", 1);
    EXPECT_EQ(Run({a}, {OnPicture(0, [](CFilterDialog&) { Next(); })}), ID_WIZFINISH);
    EXPECT_TRUE(fs::exists(Path("pics/a_exposure.jpg")));
}

// Picture by picture: the second one skipped is not written; with the same
// settings for all it is. Backspace at the first picture changes nothing.
TEST_F(BatchFilter, skipsAPictureOnlyWhileEachHasItsOwnSettings)
{
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    for (const bool sameForAll : {false, true})
    {
        SCOPED_TRACE(sameForAll);
        fs::remove(Path("pics/a_exposure.jpg"));
        fs::remove(Path("pics/b_exposure.jpg"));
        std::u16string errors;
        EXPECT_EQ(Run({a, b},
                      {OnPicture(0,
                                 [&](CFilterDialog& page) {
                                     HWND window = page.GetSafeHwnd();
                                     CheckDlgButton(window, kSameForAll, BST_UNCHECKED);
                                     SendMessageW(window, WM_COMMAND, MAKEWPARAM(kSameForAll, BN_CLICKED), 0);
                                     MSG backspace{window, WM_KEYDOWN, VK_BACK, 0, 0, {}};
                                     EXPECT_TRUE(page.PreTranslateMessage(&backspace));
                                     EXPECT_EQ(page.CurrentIndex(), 0);
                                     Next();
                                 }),
                       OnPicture(1,
                                 [&](CFilterDialog& page) {
                                     HWND window = page.GetSafeHwnd();
                                     CheckDlgButton(window, kSkip, BST_CHECKED);
                                     if (sameForAll)
                                     {
                                         CheckDlgButton(window, kSameForAll, BST_CHECKED);
                                         SendMessageW(window, WM_COMMAND, MAKEWPARAM(kSameForAll, BN_CLICKED), 0);
                                     }
                                     Next();
                                 }),
                       Finish(&errors)}),
                  ID_WIZFINISH);
        EXPECT_TRUE(fs::exists(Path("pics/a_exposure.jpg")));
        EXPECT_EQ(fs::exists(Path("pics/b_exposure.jpg")), sameForAll);
    }
}

// Names: no extension gets "_exposure" at its end; a free number after
// photo_exposure.jpg and photo_exposure_2.jpg; none left: the file's line
// and nothing replaced; in a folder holding photo.jpg and photo_2.jpg,
// photo_3.jpg.
TEST_F(BatchFilter, namesItsOutputsAndReplacesNothingWhenNoNumberIsLeft)
{
    const std::string photo = Make("photo.jpg");
    Set(u"EXPOSUREBatchFilterOverwrite", batchtools::kOverwriteFreeName);
    Make("photo_exposure.jpg", "-size 8x8 xc:red");
    Make("photo_exposure_2.jpg", "-size 8x8 xc:red");
    std::u16string errors;
    Run({photo}, {OnPicture(0, [](CFilterDialog&) { Next(); }), Finish(&errors)});
    EXPECT_EQ(errors, u"");
    {
        CBatchFilter tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.SetFilterName(u"EXPOSURE");
        tool.m_output.fileOutput = batchtools::kOutputBesideSource;
        EXPECT_EQ(tool.m_output.GetOutputName(u"/pics/bare"), u"/pics/bare_exposure");
        EXPECT_EQ(tool.m_output.GetOutputName(u"/pics/beach.jpg"), u"/pics/beach_exposure.jpg");
    }
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("pics/photo_exposure_3.jpg"))), "40 30");
    for (int n = 4; n <= batchtools::kLastFreeNumber; ++n)
        fs::copy_file(Path("pics/photo_exposure_2.jpg"), Path("pics/photo_exposure_" + std::to_string(n) + ".jpg"));
    const std::string third = Bytes(Path("pics/photo_exposure_3.jpg"));
    Run({photo}, {OnPicture(0, [](CFilterDialog&) { Next(); }), Finish(&errors)});
    EXPECT_EQ(N(errors), "photo.jpg : " + N(batchtools::ToolText(4089)) + "\r\n");
    EXPECT_EQ(Bytes(Path("pics/photo_exposure_3.jpg")), third);
    EXPECT_FALSE(fs::exists(Path("pics/photo_exposure_99.jpg")));
    // Into a folder holding photo.jpg and photo_2.jpg: photo_3.jpg.
    fs::create_directories(Path("out"));
    fs::copy_file(Path("pics/photo_exposure_2.jpg"), Path("out/photo.jpg"));
    fs::copy_file(Path("pics/photo_exposure_2.jpg"), Path("out/photo_2.jpg"));
    Set(u"EXPOSUREBatchFilterFileOutput", batchtools::kOutputInFolder);
    Run({photo}, {OnPicture(0, [](CFilterDialog&) { Next(); }), Finish(&errors)});
    EXPECT_EQ(errors, u"");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("out/photo_3.jpg"))), "40 30");
    EXPECT_EQ(Bytes(Path("out/photo.jpg")), Bytes(Path("pics/photo_exposure_2.jpg")));
}

// A 1-bit picture and a 16-bit grey one: the 4047 line, no output; an 8-bit palette
// picture is adjusted and stays an 8-bit palette picture.
TEST_F(BatchFilter, leavesDepthsItDoesNotTakeAndKeepsAPalette)
{
    const std::string one = Make("one.bmp", "-size 40x30 pattern:checkerboard -monochrome -type bilevel", "bmp3:");
    const std::string sixteen = Make("sixteen.png", "-size 40x30 gradient:black-white -colorspace gray -depth 16", "png:");
    const std::string palette = Make("palette.png", "-size 40x30 gradient:#202020-#c0c0c0 -colors 200", "png8:");
    std::u16string errors;
    CBatchFilter* tool = nullptr;
    Run({palette, one, sixteen},
        {OnPicture(0,
                   [&](CFilterDialog&) {
                       FilterRecord record;
                       record.parameters = kBrighter;
                       tool->m_group->SetParameters(&record, 0);
                       Next();
                   }),
         Finish(&errors)},
        &tool);
    const std::string line = N(batchtools::ToolText(4047));
    EXPECT_EQ(N(errors), "one.bmp : " + line + "\r\nsixteen.png : " + line + "\r\n");
    EXPECT_EQ(PeerText("exiftool -s -s -s -BitDepth " + Quote(one)), "1\n");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%[type] %z' " + Quote(sixteen)), "Grayscale 16");
    EXPECT_FALSE(fs::exists(Path("pics/one_exposure.bmp")));
    EXPECT_FALSE(fs::exists(Path("pics/sixteen_exposure.png")));
    const std::string out = Path("pics/palette_exposure.png");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%[type] %[bit-depth]' " + Quote(out)).substr(0, 7), "Palette");
    EXPECT_GT(Mean(out), Mean(palette) + 0.05);
}

// Picture after picture and back quickly: every new picture's job
// supersedes the older ones, whose pictures are dropped; the views end on
// the picture the page is at, its preview decoded to fit the box.
TEST_F(BatchFilter, dropsThePreviewsOfSupersededPicturesAndShowsTheLastOne)
{
    const std::string a = Make("a.jpg", "-size 400x300 xc:#202020"), b = Make("b.jpg", "-size 300x400 xc:#d0d0d0"),
                      c = Make("c.jpg", "-size 400x200 xc:#808080");
    int started = 0, dropped = 0, renders = 0;
    SIZE shown{};
    Run({a, b, c},
        {OnPicture(0,
                   [&](CFilterDialog& page) {
                       HWND window = page.GetSafeHwnd();
                       CheckDlgButton(window, kSameForAll, BST_UNCHECKED);
                       SendMessageW(window, WM_COMMAND, MAKEWPARAM(kSameForAll, BN_CLICKED), 0);
                       // Next, Next, Back at once: three jobs, the last one wins.
                       Next();
                       Next();
                       SendMessageW(Sheet(), WM_COMMAND, MAKEWPARAM(ID_WIZBACK, BN_CLICKED), 0);
                   }),
         OnPicture(1,
                   [&](CFilterDialog& page) {
                       started = page.JobsStarted();
                       dropped = page.ResultsDropped();
                       renders = page.RendersDone();
                       const CDIBPtr before = page.BeforeView()->GetImage();
                       shown = before.IsNull() ? SIZE{} : SIZE{before->GetWidth(), before->GetHeight()};
                       WizardScript::Click(Sheet(), IDCANCEL);
                   })});
    EXPECT_EQ(started, 4) << "picture 0, then 1, 2 and 1 again";
    EXPECT_LE(dropped, 2);
    EXPECT_GE(renders, 1);
    // b is 300 x 400: portrait in the box.
    EXPECT_GT(shown.cy, shown.cx);
}

// Five changes of the group in a row make one render of the picture on
// show, once the render delay's timer has run out after the last.
TEST_F(BatchFilter, makesOneRenderOfChangesThatComeTogether)
{
    const std::string a = Make("a.jpg");
    int before = -1, after = -1;
    Run({a}, {OnPicture(0,
                        [&](CFilterDialog& page) {
                            before = page.RendersDone();
                            for (int i = 0; i < 5; ++i)
                                page.RefreshPreview(FALSE);
                        }),
              [&] {
                  CFilterDialog* page = FilterPage();
                  if (!page || page->RendersDone() == before)
                      return false;
                  after = page->RendersDone();
                  WizardScript::Click(Sheet(), IDCANCEL);
                  return true;
              }});
    EXPECT_GE(before, 1) << "the picture's own render";
    EXPECT_EQ(after, before + 1);
}

// The options dialog's JPEG button: the encoder's dialog confirmed stores
// "EXPOSUREBatchFilterEncoderParams-0047504a" at once, and it stays after
// the options dialog's Cancel; cancelled, nothing is stored.
TEST_F(BatchFilter, storesTheJpegBlockOnlyWhenTheEncodersDialogIsConfirmed)
{
    const std::string a = Make("a.jpg");
    JpegOptionsEncoder encoder;
    ASSERT_TRUE(encoder.Ready());
    const std::u16string value = u"EXPOSUREBatchFilterEncoderParams-0047504a";
    const std::u16string options = u"Adjust Exposure Options";
    int shown = 0;
    for (const auto& [answer, stored] : {std::pair{2, false}, {0, true}})
    {
        SCOPED_TRACE(answer);
        encoder.Answer(answer);
        Run({a}, {OnPicture(0,
                            [&](CFilterDialog& page) {
                                encoder.TakeOver();
                                WizardScript::Click(page.GetSafeHwnd(), 4325);
                            }),
                  [&] {
                      HWND dialog = WizardScript::Dialog(options);
                      if (!dialog)
                          return false;
                      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(4491, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, 4491)));
                      WizardScript::Click(dialog, IDCANCEL);
                      return true;
                  },
                  [&] {
                      if (WizardScript::Dialog(options))
                          return false;
                      encoder.GiveBack();
                      WizardScript::Click(Sheet(), IDCANCEL);
                      return true;
                  }});
        EXPECT_EQ(encoder.Dialogs(), ++shown);
        EXPECT_EQ(ValueStored(productKey, value), stored);
    }
}
} // namespace batch_filter_test
