// From a selection to slides: the kind of selection (a 3-page TIFF counts
// its pages, a PNG one), each file source over a folder tree (its files,
// every level, the list, the basket), the transitions the presenter knows,
// captions filled from the files' metadata, developed pictures shown by
// their output, originals folders left out, an unreadable folder or an entry
// gone during the walk skipped with the rest still shown, and the presenter
// set up from the settings.
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"
#include "Products/Lumio/slideshow/player/tests/PlayerTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace slide_show_assembly_test
{
namespace fs = std::filesystem;
using player_test::W;
constexpr const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\120";

// What a slide was told.
struct Told
{
    std::u16string path, realPath, header, footer;
    std::vector<unsigned> transitions;
    int page = -1, picture = -1, decodeHint = 0;
    COLORREF background = 0xFFFFFFFF;
};

class RecordingSlide : public CSlideShowItem
{
public:
    RecordingSlide(std::u16string path, std::vector<Told>& into) : into(into) { told.path = std::move(path); }
    ~RecordingSlide() override { into.push_back(told); }
    int SetTransitions(const std::vector<unsigned>& indices, int) override
    {
        told.transitions = indices;
        return 1;
    }
    int SetBackgroundColor(COLORREF c) override
    {
        told.background = c;
        return 1;
    }
    void SetHeader(std::u16string text, int, COLORREF, int) override { told.header = std::move(text); }
    void SetFooter(std::u16string text, int, COLORREF, int) override { told.footer = std::move(text); }
    void SetPage(int p) override { told.page = p; }
    void SetIsPicture(int p) override { told.picture = p; }
    void SetDecodeHint(int h) override { told.decodeHint = h; }
    void SetRealPath(std::u16string p) override { told.realPath = std::move(p); }

private:
    Told told;
    std::vector<Told>& into;
};

// A presenter that keeps what it is given and shows nothing.
class RecordingPresenter : public CSlideShow
{
public:
    ~RecordingPresenter() override
    {
        for (CSlideShowItem* s : slides)
            delete s;
    }
    int CreatePreview(CWnd*, RECT, UINT, int) override { return 0; }
    int CreateFullScreen(CWnd*, int) override
    {
        ++fullScreen;
        return 0; // no window here: Start reports it
    }
    int GetTransitionNames(std::vector<std::u16string>& names) override
    {
        names = {u"Cube", u"Fade", u"Slide"};
        return 1;
    }
    int AddItem(CSlideShowItem* item) override
    {
        slides.push_back(item);
        return 1;
    }
    int GetItemCount() override { return int(slides.size()); }
    void SetDelay(unsigned ms) override { delay = ms; }
    int SetRepeat(int r) override { return repeat = r; }
    int SetDirection(int d) override { return direction = d; }
    void SetDisplayMode(int m) override { mode = m; }
    void SetRegistryKey(std::u16string k) override { key = std::move(k); }
    int SetCacheSize(int c) override { return cache = c; }
    std::vector<CSlideShowItem*> slides;
    unsigned delay = 0;
    int repeat = -1, direction = -1, mode = -1, cache = -1, fullScreen = 0;
    std::u16string key;
};

class SlideShowAssembly : public lumiotest::FreshRegistry
{
protected:
    static void SetUpTestSuite() { player_test::LoadProgram(); }
    void SetUp() override
    {
        FreshRegistry::SetUp();
        root = lumiotest::MakeTempFolder("assembly");
        // top/: a.jpg, b.png, pages.tif (3 pages), notes.txt, sub/c.jpg, sub/deeper/d.jpg
        fs::create_directories(root + "/top/sub/deeper");
        fs::copy_file(player_test::kGoexif + "f1-exif.jpg", root + "/top/a.jpg");
        fs::copy_file(player_test::kGoexif + "f6-exif.jpg", root + "/top/sub/c.jpg");
        fs::copy_file(player_test::kGoexif + "f3-exif.jpg", root + "/top/sub/deeper/d.jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 40x30 xc:none -fill red -draw 'circle 20,15 20,5' '" + root +
                               "/top/b.png'")
                                  .c_str()),
                  0);
        for (const char* c : {"red", "green", "blue"})
            ASSERT_EQ(std::system(("/usr/bin/convert -size 20x20 xc:" + std::string(c) + " '" + root + "/" + c + ".tif'")
                                      .c_str()),
                      0);
        ASSERT_EQ(std::system(("/usr/bin/tiffcp '" + root + "/red.tif' '" + root + "/green.tif' '" + root +
                               "/blue.tif' '" + root + "/top/pages.tif'")
                                  .c_str()),
                  0);
        std::ofstream(root + "/top/notes.txt") << "not a picture";
        data = std::make_unique<CDataManager>(u"", 0);
        data->Initialize();
    }
    void TearDown() override
    {
        data.reset();
        lumiotest::RemoveFolder(root);
        FreshRegistry::TearDown();
    }
    DirEntryRefCountPtr Entry(const std::string& relative) { return data->GetDirEntry(W(root + "/" + relative).c_str()); }
    CDirRefTable Table(std::initializer_list<const char*> relatives)
    {
        CDirRefTable t;
        for (const char* r : relatives)
            t.Add(Entry(r));
        return t;
    }
    // The slides' file names (with their page where a file has several), in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Told& t : told)
        {
            std::string name = win32::Utf16ToUtf8(t.path.substr(t.path.find_last_of(u'/') + 1));
            if (name == "pages.tif")
                name += ":" + std::to_string(t.page);
            out.push_back(name);
        }
        return out;
    }
    // Runs a show of `selection` with the stored settings; the slides told.
    bool Run(const CDirRefTable& selection, const CDirRefTable& list = {}, const CDirRefTable& basket = {},
             int choice = -1)
    {
        told.clear();
        {
            CSlideShowOptions settings(kKey, u"SlideShow");
            RecordingPresenter presenter;
            CSlideShowDlg show({.presenter = &presenter,
                                .data = data.get(),
                                .registryKey = kKey,
                                .tell = [this](UINT text, UINT, UINT) { said.push_back(text); },
                                .makeSlide = [this](const std::u16string& path) { return new RecordingSlide(path, told); }});
            show.SetOptions(settings);
            show.SetSelection(selection, /*fromViewer=*/false);
            show.SetListItems(list);
            show.SetBasketItems(basket);
            situation = show.GetSituation();
            if (choice >= 0)
                show.SetSourceChoice(choice);
            show.Start(nullptr);
            fullScreen = presenter.fullScreen;
            presenterDelay = presenter.delay;
            presenterKey = presenter.key;
        } // the presenter's slides are told as it goes
        return fullScreen > 0;
    }
    std::string root;
    std::unique_ptr<CDataManager> data;
    std::vector<Told> told;
    std::vector<UINT> said;
    int situation = -1, fullScreen = 0;
    unsigned presenterDelay = 0;
    std::u16string presenterKey;
};

TEST_F(SlideShowAssembly, theKindOfSelectionCountsPagesAndFolders)
{
    struct Case
    {
        std::vector<const char*> selected;
        int situation;
    };
    const Case cases[] = {
        {{}, kSituationNoSelection},
        {{"top/a.jpg"}, kSituationNoSelection},
        {{"top/pages.tif"}, kSituationMedia}, // three pages: more than one slide
        {{"top/a.jpg", "top/b.png"}, kSituationMedia},
        {{"top/notes.txt", "top/b.png"}, kSituationNoSelection},
        {{"top/sub"}, kSituationFolders},
        {{"top/sub", "top/a.jpg"}, kSituationMediaAndFolders},
    };
    for (const Case& c : cases)
    {
        CDirRefTable selection;
        for (const char* r : c.selected)
            selection.Add(Entry(r));
        RecordingPresenter presenter;
        CSlideShowDlg show({.presenter = &presenter, .data = data.get()});
        show.SetSelection(selection, false);
        EXPECT_EQ(show.GetSituation(), c.situation) << c.selected.size();
    }
    RecordingPresenter presenter;
    CSlideShowDlg show({.presenter = &presenter, .data = data.get()});
    show.SetSelection(Table({"top/pages.tif", "top/b.png"}), false);
    EXPECT_EQ(show.GetItemCount(), 4); // 3 pages and a PNG
    show.SetSelection(Table({"top/a.jpg"}), /*fromViewer=*/true);
    EXPECT_EQ(show.GetSituation(), kSituationViewer);
    EXPECT_EQ(show.GetSourceChoice(), kSourceViewerList);
    EXPECT_FALSE(show.ShouldAsk());
}

TEST_F(SlideShowAssembly, eachFileSourceTakesItsEntries)
{
    const CDirRefTable list = Table({"top/a.jpg", "top/b.png", "top/pages.tif", "top/notes.txt", "top/sub"});
    struct Case
    {
        int choice;
        std::vector<const char*> selected;
        std::vector<std::string> slides;
    };
    const std::vector<std::string> pages = {"pages.tif:0", "pages.tif:1", "pages.tif:2"};
    const Case cases[] = {
        // 0: the list as it is (its folder is no slide).
        {kSourceListItems, {"top/a.jpg"}, {"a.jpg", "b.png", "pages.tif:0", "pages.tif:1", "pages.tif:2"}},
        // 1: the list, its folder opened at every level.
        {kSourceListItemsExpanded, {"top/a.jpg"},
         {"a.jpg", "b.png", "pages.tif:0", "pages.tif:1", "pages.tif:2", "c.jpg", "d.jpg"}},
        // 2: the selection as it is.
        {kSourceSelection, {"top/b.png", "top/sub", "top/a.jpg"}, {"b.png", "a.jpg"}},
        // 3: the selected folders' own files, not their sub-folders'.
        {kSourceSelectedFolders, {"top/sub", "top/b.png"}, {"c.jpg"}},
        // 4: the selected folders at every level.
        {kSourceSelectedFoldersDeep, {"top/sub", "top/b.png"}, {"c.jpg", "d.jpg"}},
        // 5: the selection with its folders opened once.
        {kSourceSelectionOpened, {"top/b.png", "top/sub"}, {"b.png", "c.jpg"}},
        // 6: the selection with its folders opened at every level.
        {kSourceSelectionDeep, {"top/b.png", "top/sub"}, {"b.png", "c.jpg", "d.jpg"}},
        // Another stored number: as 2.
        {99, {"top/b.png", "top/sub", "top/a.jpg"}, {"b.png", "a.jpg"}},
    };
    for (const Case& c : cases)
    {
        CDirRefTable selection;
        for (const char* r : c.selected)
            selection.Add(Entry(r));
        Run(selection, list, {}, c.choice);
        std::vector<std::string> names = Names();
        // Folder listings come in the folder's order: compare as sets where a folder was opened.
        std::vector<std::string> expected = c.slides;
        if (c.choice != kSourceListItems && c.choice != kSourceSelection && c.choice != 99)
        {
            std::sort(names.begin(), names.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(names, expected) << "choice " << c.choice;
    }
    // 8: the basket, offered when it holds more than one picture.
    Run(Table({"top/a.jpg"}), list, Table({"top/sub/c.jpg", "top/b.png"}), kSourceBasket);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c.jpg", "b.png"}));
}

TEST_F(SlideShowAssembly, slidesGetTheKnownTransitionsTheColourAndTheCaptions)
{
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        // Slide twice, one the presenter does not list.
        s.SetTransitions({u"Slide", u"Wobble", u"Cube", u"Slide"});
        s.SetBGColor(RGB(10, 20, 30));
        s.SetUseHeader(1);
        s.SetHeaderText(u"Holiday 2026");
        s.SetUseFooter(0);
        s.SetFooterText(u"<File Properties:Name>");
        s.SetDelay(3);
        s.SetNoSel(kSourceSelection);
    }
    ASSERT_TRUE(Run(Table({"top/a.jpg", "top/b.png"})));
    ASSERT_EQ(told.size(), 2u);
    for (const Told& t : told)
    {
        EXPECT_EQ(t.transitions, (std::vector<unsigned>{0, 2, 2}));
        EXPECT_EQ(t.background, RGB(10, 20, 30));
        EXPECT_EQ(t.picture, 1);
        EXPECT_EQ(t.page, 0);
        EXPECT_EQ(t.footer, u"") << "a caption switched off is empty";
    }
    // The header through the metadata expansion: plain text stays as it is
    // (placeholders are the expansion's own tests).
    EXPECT_EQ(told[0].header, u"Holiday 2026");
    EXPECT_EQ(presenterDelay, 3000u);
    EXPECT_EQ(presenterKey, kKey);
}

// Placeholders of the header and footer filled from each picture's EXIF
// values as exiftool reads them (F number 2.4, exposure 1/1284 and ISO 50
// in goexif's iPhone picture, shown in the program's own forms around
// those numbers); the footer's text
// around its placeholder stays; a picture without them gets the texts
// around them only.
TEST_F(SlideShowAssembly, fillsTheCaptionsFromEachPicturesMetadata)
{
    // The metadata handler names its fields from the program's texts.
    win::SetDefaultResourceModule(AfxGetResourceHandle());
    SetStringResourceLoader(&LoadStringW);
    fs::copy_file(player_test::kGoexif + "has-lens-info.jpg", root + "/top/lens.jpg");
    const auto exiftool = [&](const char* tag) {
        std::string value = lumiotest::PeerOutput("exiftool -s3 -" + std::string(tag) + " '" + root + "/top/lens.jpg'");
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        return value;
    };
    const std::string fNumber = exiftool("FNumber");
    ASSERT_EQ(fNumber, "2.4");
    const std::string exposure = exiftool("ExposureTime"), iso = exiftool("ISO");
    ASSERT_EQ(exposure, "1/1284");
    ASSERT_EQ(iso, "50");
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        s.SetUseHeader(1);
        s.SetHeaderText(u"Aperture <EXIF Image Info:F Number>");
        s.SetUseFooter(1);
        s.SetFooterText(u"Time <EXIF Image Info:Exposure Time> at <EXIF Image Info:ISO Speed Ratings>");
        s.SetNoSel(kSourceSelection);
    }
    ASSERT_TRUE(Run(Table({"top/lens.jpg", "top/b.png"})));
    ASSERT_EQ(told.size(), 2u);
    const std::string header = win32::Utf16ToUtf8(told[0].header), footer = win32::Utf16ToUtf8(told[0].footer);
    EXPECT_EQ(header.rfind("Aperture ", 0), 0u) << header;
    EXPECT_NE(header.find(fNumber), std::string::npos) << header;
    EXPECT_EQ(footer.rfind("Time ", 0), 0u) << footer;
    // The footer's placeholders come after the header's: the file's other
    // fields are still there once the first one has been read.
    EXPECT_NE(footer.find(exposure), std::string::npos) << footer;
    EXPECT_NE(footer.find(" at "), std::string::npos) << footer;
    EXPECT_NE(footer.find(iso, footer.find(" at ")), std::string::npos) << footer;
    EXPECT_EQ(footer.find('<'), std::string::npos) << footer;
    EXPECT_EQ(header.find('<'), std::string::npos);
    EXPECT_EQ(told[1].header.find(u'<'), std::u16string::npos) << win32::Utf16ToUtf8(told[1].header);
    SetStringResourceLoader(nullptr);
}

// One slide makes no show (text 1502): nothing goes full screen.
TEST_F(SlideShowAssembly, fewerThanTwoSlidesMakeNoShow)
{
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        s.SetNoSel(kSourceSelection);
    }
    EXPECT_FALSE(Run(Table({"top/a.jpg"})));
    EXPECT_EQ(said, std::vector<UINT>{CSlideShowDlg::kTextTooFewSlides});
    EXPECT_EQ(fullScreen, 0);
    said.clear();
    // A picture and a text file: still one slide.
    EXPECT_FALSE(Run(Table({"top/a.jpg", "top/notes.txt"})));
    EXPECT_EQ(said, std::vector<UINT>{CSlideShowDlg::kTextTooFewSlides});
}

// A folder that cannot be listed (gone since the list showed it) is passed
// over: the folders after it still give their slides.
TEST_F(SlideShowAssembly, aFolderThatCannotBeListedIsSkippedAndTheRestShown)
{
    fs::create_directories(root + "/top/gone");
    fs::copy_file(player_test::kGoexif + "f1-exif.jpg", root + "/top/gone/x.jpg");
    const DirEntryRefCountPtr gone = Entry("top/gone");
    const DirEntryRefCountPtr goneFile = Entry("top/gone/x.jpg");
    fs::remove_all(root + "/top/gone");
    CDirRefTable selection;
    selection.Add(gone);
    selection.Add(Entry("top/sub"));
    Run(selection, {}, {}, kSourceSelectedFoldersDeep);
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c.jpg", "d.jpg"}));
    // An entry no longer in its folder is not used.
    RecordingPresenter presenter;
    CSlideShowDlg show({.presenter = &presenter, .data = data.get()});
    EXPECT_FALSE(show.AddEntry(goneFile, /*recursive=*/true));
    EXPECT_EQ(presenter.GetItemCount(), 0);
}

// A developed picture is shown by its developed JPEG (a camera file's named
// with ".jpg" added, a JPEG's by its own name) with the picture itself as
// the real path; a picture without a developed output by its own path.
TEST_F(SlideShowAssembly, aDevelopedPictureIsShownByItsOutputWithTheOriginalAsRealPath)
{
    fs::create_directories(root + "/dev");
    fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", root + "/dev/IMG.CR2");
    fs::copy_file(player_test::kGoexif + "f1-exif.jpg", root + "/dev/edited.jpg");
    fs::copy_file(player_test::kGoexif + "f3-exif.jpg", root + "/dev/plain.jpg");
    const std::string outputs = root + "/dev/" + win32::Utf16ToUtf8(GetDevelopedFolderName().GetText());
    fs::create_directory(outputs);
    for (const char* name : {"IMG.CR2.jpg", "edited.jpg"})
        ASSERT_EQ(std::system(("/usr/bin/convert -size 40x20 xc:red '" + outputs + "/" + name + "'").c_str()), 0);
    // Their settings were used for those outputs (field 30, RPP used).
    const CDirRefTable selection = Table({"dev/IMG.CR2", "dev/edited.jpg", "dev/plain.jpg"});
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(selection.GetAt(i)->IsImage()) << i;
        ASSERT_TRUE(selection.GetAt(i)->GetAsset()->SetRecordNumber(30, 1)) << i;
    }
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        s.SetNoSel(kSourceSelection);
    }
    ASSERT_TRUE(Run(selection));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(win32::Utf16ToUtf8(told[0].path), outputs + "/IMG.CR2.jpg");
    EXPECT_EQ(win32::Utf16ToUtf8(told[0].realPath), root + "/dev/IMG.CR2");
    EXPECT_EQ(win32::Utf16ToUtf8(told[1].path), outputs + "/edited.jpg");
    EXPECT_EQ(win32::Utf16ToUtf8(told[1].realPath), root + "/dev/edited.jpg");
    EXPECT_EQ(win32::Utf16ToUtf8(told[2].path), root + "/dev/plain.jpg");
    EXPECT_EQ(told[2].realPath, u"");
    for (const Told& t : told)
        EXPECT_EQ(t.picture, 1);
}

// An originals folder (the kept originals of edited pictures) met by a deep
// walk gives no slides. (The browser takes such folders out of what it hands
// over: its program test.)
TEST_F(SlideShowAssembly, originalsFoldersGiveNoSlides)
{
    const std::string originals = root + "/top/sub/" + win32::Utf16ToUtf8(GetOriginalsFolderName().GetText());
    ASSERT_NE(originals, root + "/top/sub/");
    fs::create_directories(originals);
    fs::copy_file(player_test::kGoexif + "f6-exif.jpg", originals + "/c.jpg");
    const DirEntryRefCountPtr folder = data->GetDirEntry(W(originals).c_str());
    ASSERT_TRUE(IsOriginalsFolder(folder));
    Run(Table({"top/sub"}), {}, {}, kSourceSelectedFoldersDeep);
    std::vector<std::string> paths;
    for (const Told& t : told)
        paths.push_back(win32::Utf16ToUtf8(t.path));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{root + "/top/sub/c.jpg", root + "/top/sub/deeper/d.jpg"}));
}

// Entries that go while the walk runs: a sub-folder the listing showed but
// that is gone (or a file now) when its turn comes, inside an opened folder,
// is passed over and the files and folders after it still give their slides.
TEST_F(SlideShowAssembly, aSubFolderGoneDuringTheWalkIsSkippedAndTheRestShown)
{
    // walk/: one.jpg, two.jpg and the folders s1, s2, s3 with one picture each.
    for (const char* f : {"s1", "s2", "s3"})
    {
        fs::create_directories(root + "/walk/" + f);
        fs::copy_file(player_test::kGoexif + "f1-exif.jpg", root + "/walk/" + f + "/in-" + f + ".jpg");
    }
    fs::copy_file(player_test::kGoexif + "f3-exif.jpg", root + "/walk/one.jpg");
    fs::copy_file(player_test::kGoexif + "f6-exif.jpg", root + "/walk/two.jpg");
    told.clear();
    std::string first;
    {
        CSlideShowOptions settings(kKey, u"SlideShow");
        RecordingPresenter presenter;
        CSlideShowDlg show({.presenter = &presenter,
                            .data = data.get(),
                            .registryKey = kKey,
                            .tell = [this](UINT text, UINT, UINT) { said.push_back(text); },
                            .makeSlide = [&](const std::u16string& path) {
                                // At the first slide, every folder of walk/ not
                                // yet entered goes: s2 becomes a file, the others
                                // are removed.
                                if (first.empty())
                                {
                                    first = win32::Utf16ToUtf8(path);
                                    for (const char* f : {"s1", "s2", "s3"})
                                    {
                                        const std::string folder = root + "/walk/" + f;
                                        if (first.rfind(folder + "/", 0) == 0)
                                            continue;
                                        fs::remove_all(folder);
                                        if (std::string(f) == "s2")
                                            std::ofstream(folder) << "now a file";
                                    }
                                }
                                return new RecordingSlide(path, told);
                            }});
        show.SetOptions(settings);
        show.SetSelection(Table({"walk"}), /*fromViewer=*/false);
        show.SetSourceChoice(kSourceSelectedFoldersDeep);
        show.Start(nullptr);
        EXPECT_EQ(presenter.fullScreen, 1);
    }
    std::vector<std::string> paths;
    for (const Told& t : told)
        paths.push_back(win32::Utf16ToUtf8(t.path));
    std::vector<std::string> expected = {root + "/walk/one.jpg", root + "/walk/two.jpg"};
    if (first.find("/in-") != std::string::npos)
        expected.push_back(first); // the folder entered before the first slide
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(said.empty());
}
} // namespace slide_show_assembly_test
