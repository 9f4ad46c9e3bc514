// The batch rotate tool through its wizard, driven as a user would (the
// operation buttons, Next, Back and Backspace, the questions' buttons) on
// real files: camera and made JPEGs against jpegtran's lossless turn and
// exiftool's reading of the EXIF block, PNG with transparency and TIFF
// against ImageMagick and tiffinfo; how the run ends (Finish titled,
// closing by itself, the finish page with the errors), the settings it
// keeps, and the output names, read-only files and optical folders.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DIB.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/batch/tools/BatchRotate.h"

#include <sys/stat.h>

namespace batch_rotate_test
{
using namespace tooltest;

const std::u16string kCaption = u"Rotate and Flip Pictures";
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr int kRight = 4494, kLeft = 4493, kHalf = 4492, kByExif = 4495, kMirror = 4486, kFlip = 4489,
              kTranspose = 4487, kTransverse = 4488;
constexpr int kFinishEdit = 4310;

class BatchRotate : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        SetExifRotate(0);
    }
    void SetExifRotate(DWORD value)
    {
        CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd").SetDWORD(u"ExifRotate", value);
    }
    void SetSetting(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    DWORD Setting(LPCWSTR name, DWORD otherwise) { return CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).GetDWORD(name, otherwise); }

    // The sheet and its page of the moment.
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static HWND SourcePage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, 4327) ? page : nullptr;
    }
    static CBatchRotateDialog* SourceObject()
    {
        HWND page = SourcePage();
        return page ? dynamic_cast<CBatchRotateDialog*>(CWnd::FromHandlePermanent(page)) : nullptr;
    }
    // Steps: an operation chosen on the source page showing file `index`.
    static WizardScript::Step Choose(int index, int button)
    {
        return [=] {
            CBatchRotateDialog* page = SourceObject();
            if (!page || page->ShownIndex() != index)
                return false;
            WizardScript::Click(page->GetSafeHwnd(), button);
            return true;
        };
    }
    static WizardScript::Step Press(int id)
    {
        return [=] {
            HWND sheet = Sheet();
            if (!sheet)
                return false;
            WizardScript::Click(sheet, id);
            return true;
        };
    }
    // Finish once the run ended without the finish page, its text noted.
    static WizardScript::Step FinishWhenDone(std::u16string* finishText, bool* finishPageShown)
    {
        return [=] {
            HWND sheet = Sheet();
            HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
            if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                return false;
            *finishText = TextOf(finish);
            *finishPageShown = GetDlgItem(WizardScript::Page(sheet), kFinishEdit) != nullptr;
            WizardScript::Click(sheet, ID_WIZFINISH);
            return true;
        };
    }
    // The finish page's error lines, then Finish.
    static WizardScript::Step FinishFromErrorPage(std::u16string* errors)
    {
        return [=] {
            HWND page = WizardScript::Page(Sheet());
            HWND edit = page ? GetDlgItem(page, kFinishEdit) : nullptr;
            if (!edit || !IsWindowVisible(page))
                return false;
            *errors = TextOf(edit);
            WizardScript::Click(Sheet(), ID_WIZFINISH);
            return true;
        };
    }

    INT_PTR Run(CBatchRotate& tool, CDirRefTable& files, std::vector<WizardScript::Step> steps, bool* finished)
    {
        WizardScript script(std::move(steps));
        const INT_PTR result = tool.Run(productKey, W(Path("out")), &files);
        *finished = script.Finished() && !script.GaveUp();
        return result;
    }

    // A JPEG of that size made by ImageMagick with an EXIF block (orientation,
    // pixel dimensions, date taken).
    std::string MakeJpeg(const std::string& name, int width, int height, int orientation = 1)
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert -seed 7 -size " + std::to_string(width) + "x" + std::to_string(height) +
                        " plasma:fractal -quality 90 " + Quote(file)),
                  0);
        EXPECT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) +
                        " -ExifImageWidth=" + std::to_string(width) + " -ExifImageHeight=" + std::to_string(height) +
                        " -DateTimeOriginal='2020:01:02 03:04:05' " + Quote(file)),
                  0);
        return file;
    }
    // The colour at a point (from the top) as "b g r".
    static std::string Colour(const CDIBPtr& picture, int x, int y)
    {
        BYTE bgr[3] = {};
        picture->GetPixelColor(x, y, bgr);
        return std::to_string(bgr[0]) + " " + std::to_string(bgr[1]) + " " + std::to_string(bgr[2]);
    }
    static std::string Pixels(const std::string& file)
    {
        return PeerText("/usr/bin/convert " + Quote(file) + " -depth 8 rgba:- | sha256sum");
    }
    static std::string Size(const std::string& file)
    {
        return PeerText("/usr/bin/identify -format '%w %h' " + Quote(file + "[0]"));
    }

    CDirRefTable changed, added, removed;
};

// How a run ends: without errors Finish reads "Done" and the finish page
// never shows; close-when-done ends the sheet by itself; an error always
// shows the finish page with its line, close-when-done or not. Finish saves
// the settings.
TEST_F(BatchRotate, endsOnFinishTitledOrByItselfAndShowsTheFinishPageOnlyForErrors)
{
    struct Case
    {
        const char* what;
        DWORD closeWhenDone;
        bool error;
    };
    const Case cases[] = {{"no error", 0, false}, {"no error, close when done", 1, false},
                          {"an error, close when done", 1, true}, {"an error", 0, true}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = MakeJpeg("end" + std::to_string(n++) + ".jpg", 64, 48);
        SetSetting(u"BatchRotateAutoClose", c.closeWhenDone);
        SetSetting(u"BatchRotatePreviousOperation", 0);
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string finishText, errors;
        bool finishPageShown = false, finished = false;
        std::vector<WizardScript::Step> steps{Choose(0, c.error ? kByExif : kRight), Press(ID_WIZNEXT)};
        if (c.error)
            steps.push_back(FinishFromErrorPage(&errors));
        else if (!c.closeWhenDone)
            steps.push_back(FinishWhenDone(&finishText, &finishPageShown));
        const INT_PTR result = Run(tool, files, steps, &finished);
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, ID_WIZFINISH);
        if (c.error)
            EXPECT_EQ(N(errors), fs::path(file).filename().string() + " : " + N(batchtools::ToolText(4132)) + "\r\n");
        else if (!c.closeWhenDone)
        {
            EXPECT_EQ(finishText, batchtools::ToolText(4045));
            EXPECT_FALSE(finishPageShown);
        }
        // Finish saved the run's operation for the next one.
        EXPECT_EQ(Setting(u"BatchRotatePreviousOperation", 99), c.error ? DWORD(kRotateByExif) : DWORD(kRotateRight));
        EXPECT_EQ(Size(file), c.error ? "64 48" : "48 64");
    }
}

// Five files through Next, Back and Backspace: each keeps its own
// operation; the last one's Next reads Start; the saved previous operation
// is the last file's.
TEST_F(BatchRotate, keepsEachFilesChoiceThroughNextBackAndBackspace)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(MakeJpeg("five" + std::to_string(i) + ".jpg", 32, 16));
    SetSetting(u"BatchRotateApplyToAll", 0);
    CDirRefTable files = Entries(paths);
    CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::vector<int> shownChecked;
    std::u16string lastNextText;
    // What the page shows for file `index`: the checked operation button.
    const auto note = [&](int index) -> WizardScript::Step {
        return [&, index] {
            CBatchRotateDialog* page = SourceObject();
            if (!page || page->ShownIndex() != index)
                return false;
            int checked = 0;
            for (int id : {kRight, kLeft, kHalf, kByExif, kMirror, kFlip, kTranspose, kTransverse})
                if (IsDlgButtonChecked(page->GetSafeHwnd(), id) == BST_CHECKED)
                    checked = id;
            shownChecked.push_back(checked);
            return true;
        };
    };
    const auto backspace = [&]() -> bool {
        HWND page = SourcePage();
        if (!page)
            return false;
        PostMessageW(GetDlgItem(page, kMirror), WM_KEYDOWN, VK_BACK, 0);
        return true;
    };
    const auto noteNext = [&]() -> bool {
        CBatchRotateDialog* page = SourceObject();
        if (!page || page->ShownIndex() != 4)
            return false;
        lastNextText = TextOf(GetDlgItem(Sheet(), ID_WIZNEXT));
        return true;
    };
    bool finished = false;
    const INT_PTR result = Run(tool, files,
                               {Choose(0, kRight), Press(ID_WIZNEXT), Choose(1, kLeft), Press(ID_WIZNEXT),
                                Choose(2, kMirror), Press(ID_WIZBACK), note(1), backspace, note(0),
                                Press(ID_WIZNEXT), note(1), Press(ID_WIZNEXT), note(2), Choose(2, kHalf),
                                Press(ID_WIZNEXT), note(3), Choose(3, kFlip), Press(ID_WIZNEXT), Choose(4, kTranspose),
                                noteNext, Press(ID_WIZBACK), note(3), Press(ID_WIZNEXT), note(4), Press(IDCANCEL)},
                               &finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shownChecked, (std::vector<int>{kLeft, kRight, kLeft, kMirror, 0, kFlip, kTranspose}));
    EXPECT_EQ(lastNextText, batchtools::ToolText(4200));
    std::vector<DWORD> operations;
    for (const auto& record : tool.m_records)
        operations.push_back(record.operation);
    EXPECT_EQ(operations, (std::vector<DWORD>{kRotateRight, kRotateLeft, kRotate180, kMirrorTopBottom, kRotateTranspose}));
    // Cancelled: nothing written, nothing saved.
    EXPECT_EQ(Size(paths[0]), "32 16");
    EXPECT_EQ(Setting(u"BatchRotatePreviousOperation", 99), 99u);
}

// The preview of the EXIF turn: orientation 6 turns it clockwise, 8
// counter-clockwise; with the "ExifRotate" setting on the decoder shows the
// picture upright already and the preview stays as decoded.
TEST_F(BatchRotate, previewsTheExifTurnByTheOrientationUnlessThePictureShowsUpright)
{
    struct Case
    {
        int orientation;
        DWORD exifRotate;
        const char* turn; // "none", "right", "left"
    };
    const Case cases[] = {{6, 0, "right"}, {8, 0, "left"}, {6, 1, "none"}, {8, 1, "none"}, {1, 0, "none"}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.orientation) + " ExifRotate " + std::to_string(c.exifRotate));
        SetExifRotate(c.exifRotate);
        const std::string file = MakeJpeg("exif" + std::to_string(n++) + ".jpg", 80, 40, c.orientation);
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        CDIBPtr source, turned;
        const auto look = [&]() -> bool {
            CBatchRotateDialog* page = SourceObject();
            if (!page || page->TurnedPreview().IsNull())
                return false;
            source = page->SourcePreview();
            turned = page->TurnedPreview();
            return true;
        };
        bool finished = false;
        Run(tool, files, {Choose(0, kByExif), look, Press(IDCANCEL)}, &finished);
        ASSERT_TRUE(finished);
        ASSERT_FALSE(source.IsNull());
        const int w = source->GetWidth(), h = source->GetHeight();
        const std::string turn = c.turn;
        if (turn == "none")
        {
            EXPECT_EQ(turned->GetWidth(), w);
            EXPECT_EQ(turned->GetHeight(), h);
            EXPECT_EQ(Colour(turned, 0, 0), Colour(source, 0, 0));
        }
        else
        {
            ASSERT_EQ(turned->GetWidth(), h);
            ASSERT_EQ(turned->GetHeight(), w);
            // Clockwise: the source's bottom-left corner comes to the top left.
            if (turn == "right")
                EXPECT_EQ(Colour(turned, 0, 0), Colour(source, 0, h - 1));
            else
                EXPECT_EQ(Colour(turned, 0, 0), Colour(source, w - 1, 0));
        }
    }
}

// JPEGs whose sides are whole blocks (or any JPEG with force lossless) turn
// without loss, as jpegtran turns them; other sizes are decoded, turned and
// encoded again (their sides kept whole). The EXIF block: orientation 1,
// the new pixel dimensions, the time of the turn.
TEST_F(BatchRotate, turnsWholeBlockJpegsLosslesslyAsJpegtranAndOthersByReencoding)
{
    struct Case
    {
        const char* name;
        int width, height;
        DWORD force;
        bool lossless;
    };
    const Case cases[] = {{"blocks.jpg", 1024, 768, 0, true},
                          {"forced.jpg", 1000, 750, 1, true},
                          {"general.jpg", 1000, 750, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = MakeJpeg(c.name, c.width, c.height), peer = Path(std::string("peer-") + c.name);
        const std::string turned = Path(std::string("turned-") + c.name + ".png");
        ASSERT_EQ(Shell("jpegtran -rotate 90 -trim -copy all -outfile " + Quote(peer) + " " + Quote(file)), 0);
        ASSERT_EQ(Shell("/usr/bin/convert " + Quote(file) + " -rotate 90 " + Quote(turned)), 0);
        SetSetting(u"BatchRotateForce", c.force);
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string finishText;
        bool shown = false, finished = false;
        EXPECT_EQ(Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), FinishWhenDone(&finishText, &shown)},
                      &finished),
                  ID_WIZFINISH);
        EXPECT_TRUE(finished);
        const std::string ours = PeerText("djpeg -ppm " + Quote(file) + " | sha256sum");
        const std::string theirs = PeerText("djpeg -ppm " + Quote(peer) + " | sha256sum");
        if (c.lossless)
        {
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(Size(file), Size(peer));
        }
        else
        {
            EXPECT_NE(ours, theirs);
            EXPECT_EQ(Size(file), std::to_string(c.height) + " " + std::to_string(c.width));
            // Close to ImageMagick's turn of the same picture (one more JPEG encoding).
            const std::string psnr =
                PeerText("/usr/bin/compare -metric PSNR " + Quote(file) + " " + Quote(turned) + " null: 2>&1; true");
            EXPECT_GT(std::atof(psnr.c_str()), 35.0) << psnr;
        }
        const std::string exif = PeerText("exiftool -n -s -s -s -Orientation -ExifImageWidth -ExifImageHeight " +
                                          Quote(file));
        EXPECT_EQ(exif, "1\n" + Size(file).substr(0, Size(file).find(' ')) + "\n" +
                            Size(file).substr(Size(file).find(' ') + 1) + "\n");
        if (c.lossless)
            EXPECT_FALSE(PeerText("exiftool -s -s -s -ModifyDate " + Quote(file)).empty())
                << PeerText("exiftool -a -G1 -s " + Quote(file));
        EXPECT_EQ(Names(changed).find(c.name) != std::string::npos, true);
    }
}

// Every operation on a PNG with transparency, pixel for pixel as ImageMagick
// turns and mirrors it; the EXIF turn of a picture without EXIF is an error
// line and leaves the file.
TEST_F(BatchRotate, turnsAndMirrorsAPngWithTransparencyAsImageMagickDoes)
{
    struct Case
    {
        int button;
        const char* peer; // ImageMagick's operation; empty: the file stays
    };
    const Case cases[] = {{kLeft, "-rotate -90"},  {kHalf, "-rotate 180"},       {kRight, "-rotate 90"},
                          {kByExif, ""},            {kMirror, "-flop"},           {kFlip, "-flip"},
                          {kTranspose, "-transpose"}, {kTransverse, "-transverse"}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.peer);
        const std::string file = Path("pics/alpha" + std::to_string(n) + ".png");
        const std::string source = Path("alpha-source" + std::to_string(n) + ".png");
        const std::string peer = Path("alpha-peer" + std::to_string(n++) + ".png");
        ASSERT_EQ(Shell("/usr/bin/convert -seed 4 -size 37x23 plasma:fractal -alpha set -channel A -fx '0.2+0.8*i/w' -depth 8 " +
                        Quote(source)),
                  0);
        fs::copy_file(source, file);
        if (*c.peer)
            ASSERT_EQ(Shell("/usr/bin/convert " + Quote(source) + " " + c.peer + " " + Quote(peer)), 0);
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string finishText, errors;
        bool shown = false, finished = false;
        std::vector<WizardScript::Step> steps{Choose(0, c.button), Press(ID_WIZNEXT)};
        steps.push_back(*c.peer ? FinishWhenDone(&finishText, &shown) : FinishFromErrorPage(&errors));
        Run(tool, files, steps, &finished);
        EXPECT_TRUE(finished);
        if (*c.peer)
        {
            EXPECT_EQ(Pixels(file), Pixels(peer));
            EXPECT_FALSE(shown);
        }
        else
        {
            EXPECT_EQ(Bytes(file), Bytes(source));
            EXPECT_NE(errors.find(batchtools::ToolText(4132)), std::u16string::npos);
        }
    }
}

// A read-only source turned in place, after the question's Yes, stays
// read-only; the numbered-name policy writes the first free number and
// enters it as added; with every number up to 98 taken the file is an
// error line and nothing is written over.
TEST_F(BatchRotate, keepsReadOnlyAndWritesTheFirstFreeNumberButNeverOverAnExistingFile)
{
    {
        const std::string file = MakeJpeg("locked.jpg", 64, 32);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string question, finishText;
        bool shown = false, finished = false;
        const auto answer = [&]() -> bool {
            HWND box = GetActiveWindow();
            if (!box || !GetDlgItem(box, 4580) || box == Sheet())
                return false;
            question = TextOf(GetDlgItem(box, 4577));
            WizardScript::Click(box, 4580); // write
            return true;
        };
        Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), answer, FinishWhenDone(&finishText, &shown)},
            &finished);
        EXPECT_TRUE(finished);
        EXPECT_NE(N(question).find("locked.jpg"), std::string::npos);
        EXPECT_EQ(Size(file), "32 64");
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
    }
    // Beside the source, numbered: a and a_2 exist, a_3 is written.
    SetSetting(u"BatchRotateFileOutput", kOutputFolder);
    SetSetting(u"BatchRotateOverwrite", kOverwriteNumbered);
    fs::create_directories(Path("out"));
    const std::string file = MakeJpeg("n.jpg", 48, 32);
    fs::copy_file(file, Path("out/n.jpg"));
    fs::copy_file(file, Path("out/n_2.jpg"));
    {
        CDirRefTable files = Entries({file});
        added.RemoveAll();
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string finishText;
        bool shown = false, finished = false;
        Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), FinishWhenDone(&finishText, &shown)}, &finished);
        EXPECT_TRUE(finished);
        EXPECT_EQ(Size(Path("out/n_3.jpg")), "32 48");
        EXPECT_EQ(Size(Path("out/n.jpg")), "48 32");
        EXPECT_EQ(Names(added), "n_3.jpg ");
        EXPECT_EQ(Size(file), "48 32");
    }
    // Every number taken.
    for (int i = 3; i <= 98; ++i)
        fs::copy_file(file, Path("out/n_" + std::to_string(i) + ".jpg"), fs::copy_options::overwrite_existing);
    {
        const std::string before = Bytes(Path("out/n_98.jpg"));
        CDirRefTable files = Entries({file});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string errors;
        bool finished = false;
        Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), FinishFromErrorPage(&errors)}, &finished);
        EXPECT_TRUE(finished);
        EXPECT_EQ(N(errors), "n.jpg : " + N(batchtools::ToolText(4183)) + "\r\n");
        EXPECT_EQ(Bytes(Path("out/n_98.jpg")), before);
        EXPECT_FALSE(fs::exists(Path("out/n_99.jpg")));
    }
}

// A three-page TIFF without all pages turns its first page only; an output
// folder on an optical disc is one error line per file and writes nothing.
TEST_F(BatchRotate, turnsTheFirstTiffPageOnlyAndWritesNothingOnAnOpticalDisc)
{
    const std::string tiff = Path("pics/pages.tif");
    ASSERT_EQ(Shell("/usr/bin/convert -size 40x20 xc:red -size 30x10 xc:green -size 24x12 xc:blue " + Quote(tiff)), 0);
    {
        CDirRefTable files = Entries({tiff});
        CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string finishText;
        bool shown = false, finished = false;
        Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), FinishWhenDone(&finishText, &shown)}, &finished);
        EXPECT_TRUE(finished);
    }
    EXPECT_EQ(PeerText("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep 'Image Width' | tr -s ' '"),
              " Image Width: 20 Image Length: 40\n Image Width: 30 Image Length: 10\n Image Width: 24 Image Length: 12\n");

    // The output folder as an optical disc's mount.
    fs::create_directories(Path("disc"));
    const std::string table = Path("mountinfo");
    std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "2 1 11:0 / " << Path("disc") << " ro - iso9660 /dev/sr0 ro\n";
    win32::SetMountTableFileForTests(table);
    SetSetting(u"BatchRotateFileOutput", kOutputFolder);
    CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetString(u"BatchRotateOutputFolder", W(Path("disc")).c_str());
    const std::string a = MakeJpeg("a.jpg", 32, 16), b = MakeJpeg("b.jpg", 32, 16);
    CDirRefTable files = Entries({a, b});
    CBatchRotate tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::u16string errors;
    bool finished = false;
    Run(tool, files, {Choose(0, kRight), Press(ID_WIZNEXT), FinishFromErrorPage(&errors)}, &finished);
    win32::SetMountTableFileForTests("");
    EXPECT_TRUE(finished);
    const std::string line = N(batchtools::ToolText(4050));
    EXPECT_EQ(N(errors), "a.jpg : " + line + "\r\nb.jpg : " + line + "\r\n");
    EXPECT_TRUE(fs::is_empty(Path("disc")));
}
} // namespace batch_rotate_test
