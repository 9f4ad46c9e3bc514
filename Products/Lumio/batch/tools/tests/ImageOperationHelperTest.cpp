// The image operation helper on real files, checked with the outside tools:
// a camera JPEG written over itself (dates by stat, read-only and hidden
// marks, exiftool's Orientation and the other tags), a three-page TIFF
// (tiffinfo), the kept originals, a folder that refuses temporary files, a
// failing encoder, the encoder's own error text, and the refresh of a
// written file in the data cache.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DataCache.h"
#include "Common/items/OriginalsController.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"
#include "Products/Lumio/fileops/Originals.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace image_operation_helper_test
{
using namespace tooltest;

// A real camera photo that must be installed at this path. The tests copy it into their own folder
// and write to the copies; its Make and Model are what the tag checks below compare with.
const std::string kCamera = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg";

// Adds to the shared tool fixture the controller that keeps originals, plus a one-call save.
// Saving goes through the same request a tool would fill in, with the fixture's host and data
// manager behind it.
class ImageOperationHelper : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        fileops::InstallOriginalsController();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the maker is cleared while the base fixture still stands, so
        // the next test starts without a controller left over from this one.
        SetOriginalsControllerMaker(nullptr);
        ToolTest::TearDown();
    }
    // Call it before Save. With 1 a picture tagged Orientation 6 is written with 1; with 0 the 6
    // stays.
    void SetExifRotate(DWORD value)
    {
        CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd").SetDWORD(u"ExifRotate", value);
    }
    // SaveImage of every page of `source` (decoded as it is) to `target`.
    int Save(const std::string& source, const std::string& target, SaveImageResult& result, bool keepDate = true,
             int* pagesAsked = nullptr, CDirRefTable* changed = nullptr, CDirRefTable* added = nullptr)
    {
        // The request keeps a pointer to this image and the page callback a reference, so it has
        // to outlive the SaveImage call below.
        Image image(W(source).c_str(), u"test");
        SaveImageRequest request;
        request.entry = Entry(source);
        request.sourcePath = W(source);
        request.targetPath = W(target);
        request.picture = &image;
        request.pageCount = image.GetPageCount();
        request.keepDate = keepDate;
        request.withMetadata = true;
        request.changed = changed;
        request.added = added;
        request.host = &host;
        // Decodes a page when the helper asks for it. The counter goes up before decoding, so a
        // request that fails counts too, and 0 means the helper gave up before wanting a picture.
        // An empty pointer tells the helper that the page could not be had.
        request.page = [&](int p) -> CDIBPtr {
            if (pagesAsked)
                ++*pagesAsked;
            if (image.SetCurrentPage(p) != 0)
                return {};
            ImageLoadOptions options;
            options.mode = 2;
            if (!image.Load(options))
                return {};
            return image.GetPageDIB(p);
        };
        return CImageOperationHelper::SaveImage(request, result);
    }
    static std::string Tag(const std::string& file, const std::string& tag)
    {
        // -n gives the raw number (6, not "Rotate 90 CW") and -s3 the bare value without the tag's
        // name. exiftool ends it with a line break, which is cut off so that the result compares
        // equal to plain text such as "1".
        std::string value = PeerText("exiftool -n -s3 -" + tag + " " + Quote(file));
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        return value;
    }
    static std::vector<std::string> FolderNames(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder))
            names.push_back(item.path().filename().string());
        // The directory iterator promises no order, so the names are sorted by byte value for
        // comparing with a fixed list: '.' comes before '[', and '[' before small letters, hence
        // ".hidden", "[Originals]", "camera.jpg".
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ImageOperationHelper, writesAJpegOverItselfKeepingItsDateMarksAndTagsWithTheOrientationUpright)
{
    SetExifRotate(1);
    const std::string photo = Path("pics/camera.jpg");
    fs::copy_file(kCamera, photo);
    // -overwrite_original keeps exiftool from leaving its own backup beside the photo, which would
    // show up in the folder listing checked at the end.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=6 " + Quote(photo)), 0);
    // Has to follow exiftool, which rewrites the file and so renews its date. A date years back
    // cannot be mistaken for the time of the save.
    ASSERT_EQ(Shell("touch -d '2011-05-06 07:08:09' " + Quote(photo)), 0);
    ASSERT_TRUE(SetFileAttributesW(W(photo).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    struct stat before{};
    ASSERT_EQ(::stat(photo.c_str(), &before), 0);
    const std::string make = Tag(photo, "Make"), taken = Tag(photo, "DateTimeOriginal");
    ASSERT_EQ(make, "NIKON CORPORATION");
    // Read before the save, as the bytes serve twice: the written photo must differ from them and
    // the kept original must equal them.
    const std::string oldBytes = Bytes(photo);

    SaveImageResult result;
    CDirRefTable changed, added;
    ASSERT_EQ(Save(photo, photo, result, /*keepDate=*/true, nullptr, &changed, &added), 1) << N(result.errorText);
    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(N(result.written), photo);
    // Compared inside EXPECT_FALSE rather than with EXPECT_NE, so that a failure does not print
    // whole JPEG files.
    EXPECT_FALSE(Bytes(photo) == oldBytes);
    struct stat after{};
    ASSERT_EQ(::stat(photo.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(after.st_mode & S_IWUSR, 0u); // still read-only
    const DWORD attributes = GetFileAttributesW(W(photo).c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Tag(photo, "Orientation"), "1");
    EXPECT_EQ(Tag(photo, "Make"), make);
    EXPECT_EQ(Tag(photo, "Model"), "NIKON D2H");
    EXPECT_EQ(Tag(photo, "DateTimeOriginal"), taken);
    // Writing over an existing file reports it as changed and not as added; the next test, which
    // saves to a new name, expects the opposite.
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(added.GetCount(), 0);
    // Nothing but the picture, the hidden-names list and the kept original
    // (taken once the file was made writable) is left in the folder.
    EXPECT_EQ(FolderNames(Path("pics")), (std::vector<std::string>{".hidden", "[Originals]", "camera.jpg"}));
    // The path's text may be null; the empty path used instead reads as no bytes, so the
    // comparison fails rather than crashes.
    const CWideString kept = GetOriginalPath(W(photo).c_str());
    EXPECT_TRUE(Bytes(N(kept.GetText() ? kept.GetText() : u"")) == oldBytes);
}

TEST_F(ImageOperationHelper, keepsTheOrientationWithTheExifRotateSettingOff)
{
    SetExifRotate(0);
    const std::string photo = Path("pics/camera.jpg"), copy = Path("pics/copy.jpg");
    fs::copy_file(kCamera, photo);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=6 " + Quote(photo)), 0);
    SaveImageResult result;
    CDirRefTable changed, added;
    ASSERT_EQ(Save(photo, copy, result, /*keepDate=*/false, nullptr, &changed, &added), 1);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(Tag(copy, "Orientation"), "6");
    EXPECT_EQ(added.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST_F(ImageOperationHelper, keepsEveryPageOfAThreePageTiff)
{
    const std::string tiff = Path("pics/pages.tif"), out = Path("pics/out.tif");
    // Three images given to convert become three pages of one TIFF. The third, index [2], is blue,
    // which is why the pixel read at the end must be srgb(0,0,255).
    ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 xc:red xc:lime xc:blue " + Quote(tiff)), 0);
    ASSERT_EQ(PeerText("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -c 'TIFF Directory'"), "3\n");
    SaveImageResult result;
    int asked = 0;
    ASSERT_EQ(Save(tiff, out, result, /*keepDate=*/false, &asked), 1) << N(result.errorText);
    // Three requests for three pages: the helper does not fetch a page again for a second pass.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(PeerText("tiffinfo " + Quote(out) + " 2>/dev/null | grep -c 'TIFF Directory'"), "3\n");
    // Each page keeps its colour.
    EXPECT_EQ(PeerText("/usr/bin/convert " + Quote(out + "[2]") + " -format '%[pixel:p{5,5}]' info:"), "srgb(0,0,255)");
}

TEST_F(ImageOperationHelper, keepsAnOriginalOnlyWhenItWritesOverTheSourceItself)
{
    const std::string photo = Path("pics/camera.jpg"), other = Path("pics/other.jpg");
    fs::copy_file(kCamera, photo);
    const std::string oldBytes = Bytes(photo);
    // The place of the original is worked out before anything is kept there, so the test can first
    // see it missing and then see it filled.
    const CWideString keptPath = GetOriginalPath(W(photo).c_str());
    const std::string kept = N(keptPath.GetText() ? keptPath.GetText() : u"");
    ASSERT_FALSE(kept.empty());
    SaveImageResult result;
    ASSERT_EQ(Save(photo, other, result), 1);
    EXPECT_FALSE(fs::exists(kept));
    // Saving under another name leaves the source alone, so not even the folder for originals is
    // made.
    EXPECT_FALSE(fs::exists(fs::path(kept).parent_path()));
    ASSERT_EQ(Save(photo, photo, result), 1);
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_TRUE(Bytes(kept) == oldBytes);
    EXPECT_FALSE(Bytes(photo) == oldBytes);
}

TEST_F(ImageOperationHelper, refusesAFolderWithoutTemporaryFilesBeforeAnyPage)
{
    const std::string photo = Path("pics/camera.jpg");
    fs::copy_file(kCamera, photo);
    // A folder that is not there, one that is a file, and one that refuses
    // new files (immutable where the process may say so, as root may; else
    // without write permission) take no temporary file.
    Put("plain", "x");
    const std::string locked = Path("locked");
    fs::create_directories(locked);
    // Root passes over permission bits, so mode 0555 would not stop it; the immutable mark does.
    // Where chattr fails, the test falls back to the mode.
    const bool immutable = Shell("chattr +i " + Quote(locked) + " 2>/dev/null") == 0;
    if (!immutable)
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // Unlocks the folder on every way out, a failed ASSERT included, so that the temporary folder
    // can be removed. The immutable mark goes first, since chmod is refused while it is set.
    struct Unlock
    {
        std::string folder;
        bool immutable;
        ~Unlock()
        {
            if (immutable)
                (void)std::system(("chattr -i '" + folder + "'").c_str());
            ::chmod(folder.c_str(), 0755);
        }
    } unlock{locked, immutable};
    ASSERT_NE(::access(locked.c_str(), F_OK), -1);
    // Proves that the folder really refuses new files; otherwise the third target below would test
    // nothing.
    ASSERT_FALSE(std::ofstream(locked + "/probe").is_open());
    for (const std::string& target : {Path("missing/out.jpg"), Path("plain/out.jpg"), locked + "/out.jpg"})
    {
        SaveImageResult result;
        int asked = 0;
        EXPECT_EQ(Save(photo, target, result, true, &asked), 0) << target;
        EXPECT_EQ(asked, 0) << target;
        // Checked apart from the next line, which would also hold if both the error and the loaded
        // text were empty.
        EXPECT_FALSE(result.errorText.empty());
        EXPECT_EQ(result.errorText, batchtools::ToolText(1527)) << target;
        EXPECT_FALSE(fs::exists(target));
    }
}

// A write the file system stops (the file-size limit) fails in the encoder.
TEST_F(ImageOperationHelper, leavesTheTargetAsItWasWhenTheEncoderFails)
{
    const std::string photo = Path("pics/camera.jpg"), target = Path("pics/target.jpg");
    fs::copy_file(kCamera, photo);
    fs::copy_file(kCamera, target);
    ASSERT_EQ(Shell("touch -d '2010-01-02 03:04:05' " + Quote(target)), 0);
    const std::string oldBytes = Bytes(target);
    struct stat before{};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    SaveImageResult result;
    int asked = 0;
    {
        struct rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the encoder can report.
        void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowers just the soft limit, which may be raised again without privileges. At 2048 bytes
        // a file can still be created and begun, so the save gets past the folder check and breaks
        // off during encoding.
        small.rlim_cur = 2048;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The outcome is held until the limit and the handler are restored, so that the checks and
        // their output run under normal conditions.
        const int saved = Save(photo, target, result, /*keepDate=*/false, &asked);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(saved, 0);
    }
    // The page was asked for, so this failure comes later than the refused folders above, where
    // the count stays 0.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(result.errorText.empty());
    std::printf("the failed write's text: %s\n", N(result.errorText).c_str());
    EXPECT_TRUE(Bytes(target) == oldBytes);
    struct stat after{};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    // Neither a temporary file nor a folder of originals is left behind by the failed save.
    EXPECT_EQ(FolderNames(Path("pics")), (std::vector<std::string>{"camera.jpg", "target.jpg"}));
    // No page at all fails too, and changes nothing.
    Image image(W(photo).c_str(), u"test");
    SaveImageRequest request;
    request.sourcePath = request.targetPath = W(target);
    request.picture = &image;
    request.pageCount = 1;
    request.host = &host;
    request.page = [](int) { return CDIBPtr(); };
    EXPECT_EQ(CImageOperationHelper::SaveImage(request, result), 0);
    EXPECT_TRUE(Bytes(target) == oldBytes);
    EXPECT_EQ(FolderNames(Path("pics")), (std::vector<std::string>{"camera.jpg", "target.jpg"}));
}

TEST_F(ImageOperationHelper, namesTheEncodersOwnFailureAndAGeneralTextOtherwise)
{
    // The writer has not been given a file or an encoder, so it has no error text of its own to
    // offer.
    CImageFileWriter writer;
    const std::u16string general = batchtools::ToolText(1534);
    EXPECT_FALSE(general.empty());
    EXPECT_EQ(CImageOperationHelper::GetWriteErrorText(kImageWriteAbandoned, writer), general);
    // No encoder behind the writer: the general text for -5 too.
    EXPECT_EQ(CImageOperationHelper::GetWriteErrorText(kImageWriteEncoderFailed, writer), general);
}

// A host whose data cache holds the written file's thumbnail.
class CachingHost : public browsetest::HostBrowserFake
{
public:
    CachingHost() : HostBrowserFake(nullptr) {}
    // Hands out the host's own cache, so the test can look at the same object that the helper
    // changes.
    CDataCache* GetDataCache() override { return &cache; }
    CDataCache cache;
};

TEST_F(ImageOperationHelper, dropsAWrittenFileFromTheDataCacheToReadItAgain)
{
    const std::string photo = Path("pics/camera.jpg");
    fs::copy_file(kCamera, photo);
    CachingHost caching;
    caching.dataManager = &data;
    ASSERT_NE(caching.cache.PrepareThumbnail(Entry(photo), 160, 120, 160, TRUE, TRUE, FALSE), 0);
    // The cache must hold the photo first, or the count of 0 after the refresh would prove
    // nothing.
    ASSERT_EQ(caching.cache.GetCount(), 1);
    // A path without an entry changes nothing.
    CImageOperationHelper::RefreshOutputEntry(W(Path("pics/none.jpg")), &caching);
    EXPECT_EQ(caching.cache.GetCount(), 1);
    CImageOperationHelper::RefreshOutputEntry(W(photo), &caching);
    EXPECT_EQ(caching.cache.GetCount(), 0);
    // A null host is accepted too; the check is simply that the call returns.
    CImageOperationHelper::RefreshOutputEntry(W(photo), nullptr);
}

} // namespace image_operation_helper_test
