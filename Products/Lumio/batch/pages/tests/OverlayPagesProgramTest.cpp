// The real Lumio12, started offscreen on folders of camera JPEGs with a
// registry and XDG folders of its own, Tools > Batch Process on the whole
// selection, the pages reached by clicking their rows, the run written into
// the last used profile's folder:
// - a text holding the camera-model placeholder typed into the text
//   overlay's page and the built-in watermark taken on the watermark's page:
//   each written picture carries the text at the bottom, in the width of its
//   own camera's model, and the built-in watermark in the middle, where the
//   fresh watermark's settings place it; the rest is the camera's picture;
// - a PNG with an alpha channel chosen from the remembered watermarks: each
//   written picture (the camera's turned by its EXIF orientation) is its
//   source with the PNG laid over it as ImageMagick's composite lays it,
//   where the transparent parts leave the picture as it was.
#include "BatchProgramTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"
#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/batch/pages/WatermarkPage.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

#include <climits>
#include <fstream>

namespace overlay_pages_program_test
{
using namespace batchprogramtest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// Top-down RGB of a picture file as ImageMagick reads it, upright by its EXIF orientation.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int At(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

class OverlaysInTheProgram : public BatchWizardProgram
{
protected:
    HWND Shown(HWND wizard, int id)
    {
        return input::WaitForRemoteWindow(
                   wizard, [&](const input::RemoteWindowInfo& w) { return w.id == id && w.visible; }, kProcessHangGuardMs)
            .hwnd;
    }
    // Clicks the operation's row of the list: its rows are alike in height, fifteen fill it.
    bool ClickRow(HWND wizard, int type)
    {
        const HWND operations = win::GetRemoteDlgItem(wizard, CBatchProcessMainPage::kOperationList);
        const input::RemoteWindowInfo info = input::WaitForRemoteWindow(
            wizard, [&](const input::RemoteWindowInfo& w) { return w.hwnd == operations; }, kProcessHangGuardMs);
        if (!info.hwnd)
            return false;
        const int width = info.client.right - info.client.left, height = info.client.bottom - info.client.top;
        const int rowHeight = height / CBatchProcessMainPage::kRowCount;
        return input::MouseClick(operations, POINT{width - 12, rowHeight * (type + 1) + rowHeight / 2});
    }
    // Waits for the journal line among those written after the first `from`.
    bool NewLine(size_t from, const std::string& line)
    {
        return WaitFor(
            [&] {
                const std::vector<std::string> all = FileJournal();
                for (size_t i = from; i < all.size(); ++i)
                    if (all[i] == line)
                        return true;
                return false;
            },
            kProcessHangGuardMs);
    }
    size_t Lines() const { return FileJournal().size(); }
    // Next, Next: the run of `count` files; Finish.
    void RunAndFinish(HWND wizard, const std::u16string& count)
    {
        ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
        ASSERT_NE(PageWith(wizard, 1, batchwizard::kFormatCombo), nullptr) << JournalText();
        ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
        const HWND finish = PageWith(wizard, 3, batchwizard::kFileCountText);
        ASSERT_NE(finish, nullptr) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFinishedText)) == count; },
                            kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZFINISH));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();
    }
    Pixels Read(const std::string& file)
    {
        Pixels p;
        const std::string ppm = Path("read.ppm");
        EXPECT_EQ(Shell("/usr/bin/convert " + Quote(file) + " -auto-orient -depth 8 " + Quote(ppm)), 0);
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> p.width >> p.height >> maxValue;
        in.get();
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
        return p;
    }
    // The mean difference of two pictures over a rectangle (right, bottom exclusive).
    static double Difference(const Pixels& a, const Pixels& b, RECT r)
    {
        double sum = 0;
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int c = 0; c < 3; ++c, ++n)
                    sum += std::abs(a.At(x, y, c) - b.At(x, y, c));
        return n ? sum / n : 0;
    }
    // The mean difference of `a`'s rectangle at (x, y) and all of `b`.
    static double DifferenceAt(const Pixels& a, int x, int y, const Pixels& b)
    {
        double sum = 0;
        for (int j = 0; j < b.height; ++j)
            for (int i = 0; i < b.width; ++i)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(a.At(x + i, y + j, c) - b.At(i, j, c));
        return sum / (3.0 * b.width * b.height);
    }
    // The columns between which a band of rows differs strongly.
    static std::pair<int, int> InkColumns(const Pixels& a, const Pixels& b, int top, int bottom)
    {
        int first = -1, last = -1;
        for (int x = 0; x < a.width; ++x)
            for (int y = top; y < bottom; ++y)
            {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d += std::abs(a.At(x, y, c) - b.At(x, y, c));
                if (d > 150)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        return {first, last};
    }
    // The remembered watermarks as the picture tab writes them: each path and a NUL, one more NUL.
    static void RememberWatermarks(const std::vector<std::u16string>& paths)
    {
        std::u16string value;
        for (const std::u16string& p : paths)
            value += p + u'\0';
        value += u'\0';
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Watermarks", 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                                 static_cast<DWORD>(value.size() * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    bool SaveOutputProfile(const char16_t* name, const std::string& folder, const char16_t* pattern)
    {
        return SaveLastUsedProfile(name, [&](CBatchProfile& profile) {
            CBatchOutputOption& output = profile.m_outputOption;
            output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
            output.SetSpecificFolder(CString(folder.c_str()));
            output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
            output.SetTemplate(pattern);
        });
    }
};

TEST_F(OverlaysInTheProgram, writesTheTypedTextWithTheCameraModelAndTheBuiltInWatermarkOnEachPicture)
{
    fs::copy_file(kSamples + "geodegrees_as_string.jpg", Path("pics/a.jpg"));
    fs::copy_file(kSamples + "has-lens-info.jpg", Path("pics/b.jpg"));
    const std::string out = Path("out");
    fs::create_directories(out);

    // The camera-model placeholder, named as the program names fields.
    std::u16string placeholder;
    const HINSTANCE previousTexts = win::GetDefaultResourceModule();
    {
        HINSTANCE metadataTexts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
        ASSERT_NE(metadataTexts, nullptr);
        win::SetDefaultResourceModule(metadataTexts);
        SetStringResourceLoader(&LoadStringW);
        CDataManager dm{u"", 0};
        dm.Initialize();
        CMetadataHandler* handler = dm.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        for (int tag = 0; tag < 4096 && placeholder.empty(); ++tag)
            if (MetadataField* field = handler->GetTagField(tag))
                if (field->GetDisplayName().GetText() &&
                    std::u16string(field->GetDisplayName().GetText()) == u"Model")
                {
                    CWideString text;
                    CMetadataUtility::FormatFieldPlaceholder(text, handler, handler->GetTagGroup(tag), tag);
                    placeholder = text.GetText();
                }
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousTexts);
    }
    ASSERT_FALSE(placeholder.empty());
    ASSERT_TRUE(SaveOutputProfile(u"Marks", out, u"mark_##"));

    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // The text overlay's row, its text typed: the operation goes on.
    size_t from = Lines();
    ASSERT_TRUE(ClickRow(wizard, kBatchTextOverlay));
    const HWND text = Shown(wizard, CDialogBatchProcessTextOverlayGeneral::kText);
    ASSERT_NE(text, nullptr) << JournalText();
    ASSERT_TRUE(ClickMiddle(text));
    ASSERT_TRUE(input::KeyClick(text, 'A', input::kControl));
    ASSERT_TRUE(input::TypeKeys(text, placeholder));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(text) == placeholder; }));
    ASSERT_TRUE(NewLine(from, "batch operation 11 1")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-page-overlay-program-text.png")));

    // The watermark's row at once (the text's last change goes with the page),
    // its built-in picture taken.
    ASSERT_TRUE(ClickRow(wizard, kBatchImageOverlay));
    const HWND builtIn = Shown(wizard, CDialogBatchProcessWatermark::kBuiltIn);
    ASSERT_NE(builtIn, nullptr) << JournalText();
    from = Lines();
    ASSERT_TRUE(ClickMiddle(builtIn));
    ASSERT_TRUE(NewLine(from, "batch operation 12 1")) << JournalText();
    ASSERT_TRUE(NewLine(from, "batch tool 12")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-page-overlay-program-watermark.png")));
    RunAndFinish(wizard, u"2");

    // The first picture: 205 x 102, the fresh watermark a fifth of its height
    // (20 pixels) centred, 45 % from the left and 40 % from the bottom
    // (92, 41)-(112, 61); the text box along the bottom.
    const Pixels source = Read(Path("pics/a.jpg"));
    const Pixels written = Read(out + "/mark_01.JPG");
    ASSERT_EQ(written.width, 205);
    ASSERT_EQ(written.height, 102);
    EXPECT_GT(Difference(source, written, RECT{96, 45, 108, 57}), 40.0);
    EXPECT_LT(Difference(source, written, RECT{0, 0, 205, 38}), 6.0); // above both, the camera's picture
    EXPECT_LT(Difference(source, written, RECT{0, 40, 80, 75}), 6.0);
    // The text: ink in the band at the bottom, as wide as "HTC One_M8" is
    // drawn, far narrower than the placeholder it came from.
    const auto [left, right] = InkColumns(source, written, 80, 102);
    ASSERT_GE(left, 0);
    CBatchTextOverlay settings;
    TextOverlayDrawParams record;
    settings.m_text.SetText(u"HTC One_M8");
    LayoutTextOverlay(settings, record, 205, 102, 205, 102, DirEntryRefCountPtr(), nullptr);
    TextOverlayRenderer renderer;
    const SIZE model = renderer.MeasureTextBlock(record, 4000, 102);
    settings.m_text.SetText(CString(placeholder.c_str()));
    LayoutTextOverlay(settings, record, 205, 102, 205, 102, DirEntryRefCountPtr(), nullptr);
    const SIZE unexpanded = renderer.MeasureTextBlock(record, 4000, 102);
    EXPECT_NEAR(right - left + 1, model.cx, model.cx * 0.3) << left << " " << right;
    EXPECT_LT(right - left + 1, unexpanded.cx * 0.8);

    // The second picture (an iPhone's, turned upright by its EXIF orientation) carries both too.
    const Pixels second = Read(out + "/mark_02.JPG");
    const Pixels secondSource = Read(Path("pics/b.jpg"));
    ASSERT_EQ(second.width, secondSource.width);
    ASSERT_EQ(second.height, secondSource.height);
    // The watermark where the same percents put it on the upright 102 x 205:
    // 45 % from the left, 40 % from the bottom, 20 pixels a side.
    const int markLeft = (45 * second.width + 50) / 100,
              markTop = second.height - (40 * second.height + 50) / 100 - 20;
    EXPECT_GT(Difference(secondSource, second, RECT{markLeft + 6, markTop + 6, markLeft + 14, markTop + 14}), 30.0);
    EXPECT_LT(Difference(secondSource, second, RECT{0, 0, second.width, markTop - 2}), 6.0);
    EXPECT_GE(InkColumns(secondSource, second, second.height - 20, second.height).first, 0);
    EXPECT_TRUE(Running(pid));
}

TEST_F(OverlaysInTheProgram, laysAPngWithTransparencyFromTheRememberedWatermarksOverEachPicture)
{
    // A 1600 x 1200 camera JPEG held sideways (EXIF orientation 6: upright
    // 1200 x 1600) and a phone's 205 x 102 JPEG; the logo (120 x 80) a
    // red-to-yellow gradient whose alpha falls from opaque in the
    // middle to clear at its edges.
    ASSERT_EQ(Shell("/usr/bin/convert -size 1600x1200 plasma:fractal -seed 11 -quality 92 " + Quote(Path("pics/a.jpg")) +
                    " && exiftool -q -overwrite_original -n -Make=Canon '-Model=Canon EOS 60D' -Orientation=6 " +
                    Quote(Path("pics/a.jpg"))),
              0);
    fs::copy_file(kSamples + "geodegrees_as_string.jpg", Path("pics/b.jpg"));
    const std::string png = Path("logo.png");
    ASSERT_EQ(Shell("/usr/bin/convert -size 120x80 gradient:red-yellow \\( -size 120x80 radial-gradient:white-black "
                    "\\) -alpha off -compose CopyOpacity -composite PNG32:" + Quote(png)),
              0);
    RememberWatermarks({u"[Lumio]", W(png)});
    const std::string out = Path("out");
    fs::create_directories(out);
    ASSERT_TRUE(SaveOutputProfile(u"Logo", out, u"logo_##"));

    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // The watermark's row; the logo chosen from the remembered pictures.
    ASSERT_TRUE(ClickRow(wizard, kBatchImageOverlay));
    const HWND list = Shown(wizard, CDialogBatchProcessWatermark::kList);
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
    const size_t from = Lines();
    ASSERT_TRUE(ClickMiddle(list));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    ASSERT_TRUE(input::KeyClick(list, VK_DOWN));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    ASSERT_TRUE(NewLine(from, "batch operation 12 1")) << JournalText();
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
    ASSERT_TRUE(NewLine(from, "batch tool 12")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-page-overlay-program-logo.png")));
    RunAndFinish(wizard, u"2");

    // Each written picture: the logo laid over the source as ImageMagick's
    // "over" lays it, within the JPEG's loss, at the place that fits best
    // near where the centred logo's whole-percent offsets put it; the rest
    // of the picture is the source's.
    const std::string raw = Path("logo.rgba");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(png) + " -depth 8 rgba:" + Quote(raw)), 0);
    std::vector<unsigned char> rgba(120 * 80 * 4);
    {
        std::ifstream in(raw, std::ios::binary);
        in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(rgba.size()));
    }
    const auto laid = [&](const Pixels& picture, int x, int y) {
        Pixels p = picture;
        for (int j = 0; j < 80; ++j)
            for (int i = 0; i < 120; ++i)
            {
                const unsigned char* l = &rgba[(static_cast<size_t>(j) * 120 + i) * 4];
                for (int c = 0; c < 3; ++c)
                {
                    unsigned char& v = p.rgb[(static_cast<size_t>(y + j) * p.width + x + i) * 3 + c];
                    v = static_cast<unsigned char>((v * (255 - l[3]) + l[c] * l[3] + 127) / 255);
                }
            }
        return p;
    };
    struct Written
    {
        const char* source;
        const char* file;
        int width, height; // upright
        int radius;        // how far from the centred place the search goes
    } cases[] = {{"pics/a.jpg", "logo_01.JPG", 1200, 1600, 24}, {"pics/b.jpg", "logo_02.JPG", 205, 102, 205}};
    for (const Written& w : cases)
    {
        SCOPED_TRACE(w.file);
        ASSERT_TRUE(fs::exists(out + "/" + w.file));
        const Pixels original = Read(Path(w.source));
        const Pixels written = Read(out + "/" + w.file);
        ASSERT_EQ(original.width, w.width);
        ASSERT_EQ(original.height, w.height);
        ASSERT_EQ(written.width, w.width);
        ASSERT_EQ(written.height, w.height);
        const int cx = (w.width - 120) / 2, cy = (w.height - 80) / 2;
        int bestX = -1, bestY = -1;
        double best = 1e9;
        for (int y = std::max(0, cy - w.radius); y <= std::min(w.height - 80, cy + w.radius); ++y)
            for (int x = std::max(0, cx - w.radius); x <= std::min(w.width - 120, cx + w.radius); ++x)
            {
                // The logo's middle, the most opaque part, decides the place.
                double sum = 0;
                for (int j = 30; j < 50; ++j)
                    for (int i = 45; i < 75; ++i)
                    {
                        const unsigned char* l = &rgba[(static_cast<size_t>(j) * 120 + i) * 4];
                        for (int c = 0; c < 3; ++c)
                            sum += std::abs(written.At(x + i, y + j, c) -
                                            (original.At(x + i, y + j, c) * (255 - l[3]) + l[c] * l[3] + 127) / 255);
                    }
                if (sum < best)
                {
                    best = sum;
                    bestX = x;
                    bestY = y;
                }
            }
        ASSERT_GE(bestX, 0);
        const Pixels expected = laid(original, bestX, bestY);
        const RECT logoRect{bestX, bestY, bestX + 120, bestY + 80};
        EXPECT_GT(Difference(original, written, RECT{bestX + 45, bestY + 30, bestX + 75, bestY + 50}), 30.0)
            << "the logo shows at " << bestX << ", " << bestY;
        EXPECT_LT(Difference(expected, written, logoRect), 5.0) << "at " << bestX << ", " << bestY;
        // Its clear corners leave the picture as it was.
        EXPECT_LT(Difference(original, written, RECT{bestX, bestY, bestX + 8, bestY + 8}), 4.0);
        EXPECT_LT(Difference(expected, written, RECT{0, 0, w.width, w.height}), 3.0);
    }
    EXPECT_TRUE(Running(pid));
}
// A 200 x 100 picture anchored 10 pixels from the right and from the bottom
// in the last used profile, over a 1000 x 800 camera JPEG (the Canon EOS
// 30D's picture with its EXIF): the watermark's page, opened by its row,
// keeps that place, and the written picture is ImageMagick's composite of
// the two at (790, 690).
TEST_F(OverlaysInTheProgram, writesAWatermarkAnchoredInPixelsWhereImageMagickCompositesIt)
{
    const char* raw = "/usr/share/doc/rawtran/IMG_5952.CR2";
    const std::string shot = Path("shot.jpg"), source = Path("pics/a.jpg"), png = Path("mark.png");
    ASSERT_EQ(Shell("exiftool -q -b -PreviewImage " + Quote(raw) + " > " + Quote(shot) + " && /usr/bin/convert " +
                    Quote(shot) + " -resize 1000x800! -quality 92 " + Quote(source) +
                    " && exiftool -q -overwrite_original -TagsFromFile " + Quote(raw) +
                    " -Make -Model -DateTimeOriginal -Orientation=1 -n " + Quote(source)),
              0);
    ASSERT_EQ(Shell("/usr/bin/convert -size 200x100 gradient:navy-orange PNG24:" + Quote(png)), 0);
    const std::string out = Path("out");
    fs::create_directories(out);
    ASSERT_TRUE(SaveLastUsedProfile(u"Anchored", [&](CBatchProfile& profile) {
        CBatchOutputOption& output = profile.m_outputOption;
        output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output.SetSpecificFolder(CString(out.c_str()));
        output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
        output.SetTemplate(u"anchored_##");
        CBatchImageOverlay& mark = profile.m_imageOverlay;
        mark.SetActivated(1);
        mark.GetImage().SetFilePath(CString(W(png).c_str()));
        mark.GetImage().SetApplyAlphaChannel(0);
        mark.GetImage().SetApplyTransparency(0);
        CBatchImageOverlayMisc& misc = mark.GetMisc();
        misc.SetHorizontalOption(CBatchImageOverlayMisc::kPixelsFromRight);
        misc.SetHorizontalValue(10);
        misc.SetVerticalOption(CBatchImageOverlayMisc::kPixelsFromBottom);
        misc.SetVerticalValue(10);
        misc.SetWidth(200);
        misc.SetHeight(100);
        misc.SetOpacity(100);
        misc.SetBlendMode(0);
    }));

    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();
    // The page shown, its tool on the preview: the settings pass through it.
    const size_t from = Lines();
    ASSERT_TRUE(ClickRow(wizard, kBatchImageOverlay));
    ASSERT_NE(Shown(wizard, CDialogBatchProcessWatermark::kList), nullptr) << JournalText();
    ASSERT_TRUE(NewLine(from, "batch tool 12")) << JournalText();
    RunAndFinish(wizard, u"1");

    const std::string peer = Path("peer.png");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(source) + " " + Quote(png) + " -geometry +790+690 -composite " +
                    Quote(peer)),
              0);
    ASSERT_TRUE(fs::exists(out + "/anchored_01.JPG"));
    const Pixels original = Read(source), written = Read(out + "/anchored_01.JPG"), expected = Read(peer);
    ASSERT_EQ(written.width, 1000);
    ASSERT_EQ(written.height, 800);
    const RECT mark{790, 690, 990, 790};
    EXPECT_GT(Difference(original, written, mark), 30.0) << "the picture shows at (790, 690)";
    EXPECT_LT(Difference(expected, written, mark), 4.0);
    // Its edges: one pixel outside it on every side the camera's picture.
    EXPECT_LT(Difference(original, written, RECT{786, 690, 789, 790}), 4.0);
    EXPECT_LT(Difference(original, written, RECT{991, 690, 994, 790}), 4.0);
    EXPECT_LT(Difference(original, written, RECT{790, 686, 990, 689}), 4.0);
    EXPECT_LT(Difference(original, written, RECT{790, 791, 990, 794}), 4.0);
    EXPECT_LT(Difference(expected, written, RECT{0, 0, 1000, 800}), 2.0);
    EXPECT_TRUE(Running(pid));
}
} // namespace overlay_pages_program_test
