// The pictures people keep, as the browser lists them: camera raws beside
// JPEGs (files that only look like pictures, and companions, left out), a
// zip of pictures listed and browsed as a folder, and the details columns of
// pictures filled in.
#include "BrowseTestSupport.h"

#include "Common/imaging/Image.h"
#include "Common/ui/ColorScheme.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"
#include "Products/Lumio/browse/FolderListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace folder_pictures_test {

using namespace browsetest;

namespace
{
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* const kSampleRaws = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
// How long a list's decodes may take under load before a test gives up.
constexpr DWORD kFetchGuardMs = 60000;

// The first pixel where two pictures differ (24-bit), empty when equal.
std::string Difference(const CDIB& a, const CDIB& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitCount() != b.GetBitCount())
        return "shapes differ";
    const size_t used = size_t(a.GetWidth()) * size_t(a.GetBitCount() / 8);
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetScanLine(y), b.GetScanLine(y), used) != 0)
            return "row " + std::to_string(y);
    return {};
}

// A browser on its folder view, its list window and controller.
class ABrowserFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        InstallFolderListView();
        browser = std::make_unique<CBrowser>(store.get());
        ASSERT_TRUE(browser->Create());
        ShowWindow(browser->GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser->GetSafeHwnd(), 0, 0, 900, 700, TRUE);
    }
    void TearDown() override
    {
        if (browser && browser->GetSafeHwnd())
            DestroyWindow(browser->GetSafeHwnd());
        browser.reset();
        SetBrowserFolderViewMaker(nullptr);
    }

    CAdvancedFileListCtrl* Go(const std::string& path)
    {
        browser->Navigate(W(path));
        HWND listWindow = CFolderListView::FindListWindow(browser->GetSafeHwnd());
        return listWindow ? static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow)) : nullptr;
    }

    // The names the list shows, in its order.
    std::vector<std::string> Names(CAdvancedFileListCtrl& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetShownItemCount(); ++i)
        {
            const std::string path = N(list.GetController()->GetItemPath(i));
            names.push_back(path.substr(path.find_last_of('/') + 1));
        }
        return names;
    }

    DirEntryRefCountPtr Shown(CAdvancedFileListCtrl& list, const std::string& name)
    {
        CFileListController& c = *list.GetController();
        for (int i = 0; i < list.GetShownItemCount(); ++i)
        {
            const std::string path = N(c.GetItemPath(i));
            if (path.substr(path.find_last_of('/') + 1) == name)
                return c.GetEntry(i);
        }
        return DirEntryRefCountPtr();
    }

    // The entry's thumbnail once the list, painted until then, has fetched
    // it (empty when it never comes).
    CDIBPtr ThumbnailOf(CAdvancedFileListCtrl& list, const DirEntryRefCountPtr& entry)
    {
        CDIBPtr thumbnail;
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                win::test::RenderWindow(list.m_hWnd); // paints, so the visible cells are fetched
                thumbnail = list.GetController()->GetThumbnailCache()->GetEntryImage(entry);
                return !thumbnail.IsNull();
            },
            kFetchGuardMs));
        return thumbnail;
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<CBrowser> browser;
};
} // namespace

// A camera's CR2, exiftool's sample CRW, RAF and MRW, a JPEG, a text file
// named like a JPEG and an XMP companion: the list and the viewer's test
// of pictures take the four raws and the JPEG; the text file goes once its
// decode found no picture. The CR2's thumbnail is its preview as the raw
// plug-in decodes it for the list's box; the sample raws, whose picture data
// is a few dummy bytes, show their preview (the RAF's) or their type icon;
// Select all images selects the raws with the JPEG.
TEST_F(ABrowserFolder, listsCameraRawsBesideJpegsAndLeavesOutWhatIsNoPicture)
{
    ASSERT_TRUE(std::filesystem::exists(kCameraRaw)) << "rawtran-doc";
    std::filesystem::copy_file(kCameraRaw, folder.Path("IMG_5952.CR2"));
    for (const char* name : {"CanonRaw.crw", "FujiFilm.raf", "Minolta.mrw"})
        std::filesystem::copy_file(std::string(kSampleRaws) + name, folder.Path(name));
    ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(200,40,30)' -quality 95", folder.Path("photo.jpg")));
    std::ofstream(folder.Path("x.jpg")) << "not a picture, whatever its name says";
    std::ofstream(folder.Path("IMG_5952.xmp"))
        << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";

    CAdvancedFileListCtrl* list = Go(folder.path);
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> pictures{"CanonRaw.crw", "FujiFilm.raf", "IMG_5952.CR2", "Minolta.mrw",
                                            "photo.jpg"};
    // The text file's decode finds it is no picture: it leaves the list.
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            win::test::RenderWindow(list->m_hWnd); // paints, so the visible cells are fetched
            std::vector<std::string> names = Names(*list);
            std::sort(names.begin(), names.end());
            return names == pictures;
        },
        kFetchGuardMs));
    std::vector<std::string> names = Names(*list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, pictures);
    for (const std::string& name : pictures)
    {
        const DirEntryRefCountPtr e = Shown(*list, name);
        ASSERT_FALSE(e.IsNull()) << name;
        EXPECT_TRUE(e->IsImage()) << name;
    }

    // The CR2 shows its embedded preview ("UseRAWEmbeddedPreview" is on),
    // decoded through the raw plug-in into the list's box.
    CFileListController& controller = *list->GetController();
    const DirEntryRefCountPtr cr2 = Shown(*list, "IMG_5952.CR2");
    ASSERT_FALSE(cr2.IsNull());
    const CDIBPtr shown = ThumbnailOf(*list, cr2);
    ASSERT_FALSE(shown.IsNull());
    int w = 0, h = 0;
    controller.GetThumbSize(w, h);
    Image reference(W(kCameraRaw).c_str(), nullptr);
    ImageLoadOptions options;
    options.maxWidth = w;
    options.maxHeight = h;
    options.mode = 4;
    ASSERT_TRUE(reference.Load(options));
    CDIBPtr fitted;
    ASSERT_TRUE(ScaleImageToFit(reference.GetPageDIB(0), w, h, 0, false, fitted));
    EXPECT_EQ(Difference(*shown, *fitted), "");
    // The camera's picture lies wider than tall.
    EXPECT_GT(shown->GetWidth(), shown->GetHeight());

    // The RAF shows the JPEG preview it carries (its EXIF thumbnail, the
    // colours of the one exiftool takes out), not its sensor data's black;
    // the CRW and MRW, which carry none the plug-in decodes, their type icon.
    const DirEntryRefCountPtr raf = Shown(*list, "FujiFilm.raf");
    const CDIBPtr rafShown = ThumbnailOf(*list, raf);
    ASSERT_FALSE(rafShown.IsNull());
    // In the developed picture's shape, wider than tall (not the square its
    // sensor data make).
    EXPECT_GT(rafShown->GetWidth(), rafShown->GetHeight());
    const std::string rafPreview = folder.Path("raf-preview.png");
    ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage '" + folder.Path("FujiFilm.raf") +
                           "' | /usr/bin/convert - 'png24:" + rafPreview + "'")
                              .c_str()),
              0);
    const win::test::Image rafReference = win::test::LoadPng(rafPreview);
    ASSERT_GT(rafReference.width, 0);
    // Mean red, green and blue of each.
    double shownMean[3] = {}, referenceMean[3] = {};
    for (int y = 0; y < rafShown->GetHeight(); ++y)
        for (int x = 0; x < rafShown->GetWidth(); ++x)
        {
            BYTE bgr[3];
            rafShown->GetPixelColor(x, y, bgr);
            for (int c = 0; c < 3; ++c)
                shownMean[c] += bgr[2 - c];
        }
    for (int y = 0; y < rafReference.height; ++y)
        for (int x = 0; x < rafReference.width; ++x)
        {
            const COLORREF rgb = rafReference.At(x, y);
            referenceMean[0] += GetRValue(rgb);
            referenceMean[1] += GetGValue(rgb);
            referenceMean[2] += GetBValue(rgb);
        }
    for (int c = 0; c < 3; ++c)
    {
        shownMean[c] /= double(rafShown->GetWidth()) * rafShown->GetHeight();
        referenceMean[c] /= double(rafReference.width) * rafReference.height;
        EXPECT_GT(referenceMean[c], 40.0) << c; // a picture far from black
        EXPECT_NEAR(shownMean[c], referenceMean[c], 8.0) << "sample " << c;
    }
    for (const char* name : {"CanonRaw.crw", "Minolta.mrw"})
    {
        const DirEntryRefCountPtr e = Shown(*list, name);
        EXPECT_TRUE(controller.GetThumbnailCache()->GetEntryImage(e).IsNull()) << name;
        EXPECT_GE(e->GetIconIndex(FALSE, FALSE), 0) << name;
    }

    controller.SelectAllImages();
    std::vector<std::string> selected;
    for (int i = 0; i < list->GetShownItemCount(); ++i)
        if (list->IsItemSelected(i))
            selected.push_back(Names(*list)[size_t(i)]);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, pictures);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(win::test::RenderWindow(browser->GetSafeHwnd()), std::string(keep) + "/raw-folder.png");
}

// A zip of three JPEGs is listed among the folders with its icon while the
// list shows archives, and the path of it shows its pictures with their
// thumbnails; with archives off it is not listed.
TEST_F(ABrowserFolder, listsAZipOfPicturesAndBrowsesIt)
{
    std::filesystem::create_directories(folder.Path("in"));
    const char* colours[3] = {"rgb(200,40,30)", "rgb(30,180,40)", "rgb(30,40,200)"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(MakePicture(std::string("-size 64x48 xc:'") + colours[i] + "' -quality 95",
                                folder.Path("in/p" + std::to_string(i) + ".jpg")));
    ASSERT_EQ(std::system(("cd '" + folder.Path("in") + "' && zip -q '" + folder.Path("holiday.zip") +
                           "' p0.jpg p1.jpg p2.jpg")
                              .c_str()),
              0);
    std::filesystem::remove_all(folder.Path("in"));
    ASSERT_TRUE(MakePicture("-size 64x48 xc:gray -quality 95", folder.Path("beside.jpg")));

    CAdvancedFileListCtrl* list = Go(folder.path);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names = Names(*list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"beside.jpg", "holiday.zip"}));
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(win::test::RenderWindow(browser->GetSafeHwnd()), std::string(keep) + "/zip-listed.png");
    const DirEntryRefCountPtr zip = Shown(*list, "holiday.zip");
    ASSERT_FALSE(zip.IsNull());
    EXPECT_TRUE(zip->IsArchiveFile());
    EXPECT_FALSE(zip->IsImage());
    EXPECT_GE(zip->GetIconIndex(FALSE, FALSE), 0);

    list = Go(folder.Path("holiday.zip"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
    CFileListController& controller = *list->GetController();
    for (int i = 0; i < 3; ++i)
    {
        const DirEntryRefCountPtr member = controller.GetEntry(i);
        ASSERT_FALSE(member.IsNull());
        SCOPED_TRACE("member " + std::to_string(i));
        const CDIBPtr thumbnail = ThumbnailOf(*list, member);
        ASSERT_FALSE(thumbnail.IsNull()) << i;
        uint8_t bgr[3];
        std::memcpy(bgr, thumbnail->GetScanLine(thumbnail->GetHeight() / 2) + 3 * (thumbnail->GetWidth() / 2), 3);
        const int want[3][3] = {{30, 40, 200}, {40, 180, 30}, {200, 40, 30}}; // blue, green, red bytes
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(bgr[c], want[i][c], 12) << "member " << i << " sample " << c;
    }
    win::test::PumpUntilIdle();
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(win::test::RenderWindow(browser->GetSafeHwnd()), std::string(keep) + "/zip-folder.png");

    store->GetFileListOptions().Lock()->showArchiveFiles = 0;
    list = Go(folder.path);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"beside.jpg"}));
}

// The details columns Image Type, Image Info and Megapixels of a JPEG, a PNG
// with alpha and the camera's CR2, as the list's columns format them, and
// their information tips with their pictures.
TEST_F(ABrowserFolder, fillsTheImageDetailsOfJpegsPngsAndRaws)
{
    ASSERT_TRUE(MakePicture("-size 640x480 gradient:red-blue -quality 90", folder.Path("photo.jpg")));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 300x200 gradient:red-blue -alpha set -channel A -fx 'i/w' "
                           "+channel 'PNG32:" + folder.Path("alpha.png") + "'")
                              .c_str()),
              0);
    std::filesystem::copy_file(kCameraRaw, folder.Path("IMG_5952.CR2"));
    CAdvancedFileListCtrl* list = Go(folder.path);
    ASSERT_NE(list, nullptr);
    // The thumbnails' decodes tell the entries their facts.
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            win::test::RenderWindow(list->m_hWnd);
            for (const char* name : {"photo.jpg", "alpha.png", "IMG_5952.CR2"})
                if (list->GetController()->GetThumbnailCache()->GetEntryImage(Shown(*list, name)).IsNull())
                    return false;
            return true;
        },
        kFetchGuardMs));
    struct Case
    {
        const char* name;
        std::vector<std::string> want; // Image Type, Image Info, Megapixels
    };
    // The CR2 at LibRaw's size (exiftool's 3504 x 2336 is the camera's
    // crop), 16 bits a sample; the PNG with its alpha, 32 bits a pixel.
    const Case cases[] = {
        {"photo.jpg", {"JPG", "640x480x24b", "0.31"}},
        {"alpha.png", {"PNG", "300x200x32b", "0.06"}},
        {"IMG_5952.CR2", {"CR2", "3522x2348x48b", "8.27"}},
    };
    for (const Case& c : cases)
    {
        const DirEntryRefCountPtr e = Shown(*list, c.name);
        ASSERT_FALSE(e.IsNull()) << c.name;
        std::vector<std::string> got;
        for (int tag : {43, 46, 48})
        {
            CWideString text;
            CFileListControllerBase::FormatEntryField(e, tag, text);
            got.push_back(N(text));
        }
        EXPECT_EQ(got, c.want) << c.name;
    }

    // The information tip of each shows its picture (the CR2 its preview)
    // fitted into 320 x 320 beside the tip's text.
    CFileListController& controller = *list->GetController();
    for (const Case& c : cases)
    {
        int item = -1;
        for (int i = 0; i < list->GetShownItemCount(); ++i)
            if (controller.GetEntry(i)->IsSameEntry(Shown(*list, c.name)))
                item = i;
        ASSERT_GE(item, 0) << c.name;
        ASSERT_TRUE(controller.ShowItemTipWithPreview(item, POINT{100, 100}, u"tip", list->m_hWnd)) << c.name;
        CThumbnailInfoTips* tips = controller.GetInfoTips();
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->GetKind(), CThumbnailInfoTips::kPreviewTip) << c.name;
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(tips->GetPreview(), sizeof bm, &bm), int(sizeof bm)) << c.name;
        // Never enlarged: the 300 x 200 PNG at its own size.
        EXPECT_EQ(std::max(bm.bmWidth, bm.bmHeight), std::string(c.name) == "alpha.png" ? 300 : 320) << c.name;
        EXPECT_GT(bm.bmWidth, bm.bmHeight) << c.name;
        controller.HideInfoTip();
    }
}

} // namespace folder_pictures_test
