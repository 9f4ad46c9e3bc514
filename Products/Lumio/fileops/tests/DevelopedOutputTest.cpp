// The developed output of real pictures: a camera raw (the Canon CR2 of
// rawtran-doc) gets a JPEG in the hidden "[Developed]" folder beside it
// under its full name (djpeg reads its pixels back, exiftool the camera's
// make, model, exposure and date, as in the raw), found while marked and
// deleted again; a TIFF is replaced in place by the developed pixels in one
// rename, its original kept first, no temporary file left; nothing while the
// developed feature is off; the program's maker gives each data manager its
// manager.
#include "EngineFixture.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Platform/windows/MessageBox.h"

#include <sys/stat.h>

namespace developed_output_test {

using namespace fileopstest;

namespace
{
constexpr int kDevelopedFeature = 3;
const char kCameraRaw[] = "/usr/share/doc/rawtran/IMG_5952.CR2";

// A developed picture: a left-to-right ramp of red over blue.
CDIBPtr Developed(int width, int height)
{
    static const bool pool = (CreateDIBFactory(), true);
    (void)pool;
    CDIBFactoryLock factory;
    CDIBPtr dib = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* p = dib->GetBits() + size_t(y) * dib->GetStride() + size_t(x) * 3;
            p[0] = 200, p[1] = 0, p[2] = BYTE(x * 255 / (width - 1));
        }
    return dib;
}

// "width height" and the mean red and blue of a picture as ImageMagick reads it.
std::string Seen(const std::string& file)
{
    return Output("/usr/bin/convert '" + file + "' -format '%w %h %[fx:round(255*mean.r)] %[fx:round(255*mean.b)]' info:");
}

class DevelopedOutput : public TheEngine
{
protected:
    void SetUp() override
    {
        TheEngine::SetUp();
        ASSERT_TRUE(fs::exists(kCameraRaw));
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            previousData = old;
        ::setenv("XDG_DATA_HOME", scratch.Folder("data").c_str(), 1);
        DataManagerHostCallbacks host{};
        SetDataManagerHostCallbacks(&host);
        fileops::InstallOriginalsController();
        fileops::InstallDevelopedOutputManager();
        SetFeatureAvailable(kDevelopedFeature, 1);
        // A box would wait for a user: each one is written down (none is expected).
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        SetFeatureAvailable(kDevelopedFeature, 1);
        SetDevelopedOutputManagerMaker(nullptr);
        SetOriginalsControllerMaker(nullptr);
        SetDataManagerHostCallbacks(nullptr);
        previousData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        TheEngine::TearDown();
    }
    fileops::CDevelopedOutputManager& Manager()
    {
        auto* manager = dynamic_cast<fileops::CDevelopedOutputManager*>(GetDevelopedOutputManager(&dm));
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // The hidden temporary files a write may have left.
    std::vector<std::string> Temporaries(const std::string& folder)
    {
        std::vector<std::string> left;
        for (const std::string& name : scratch.Tree(folder))
            if (name.find(".lumio-") != std::string::npos)
                left.push_back(name);
        return left;
    }
    std::string previousData;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::string> boxes;
};

TEST_F(DevelopedOutput, ofACameraRawIsAJpegInTheHiddenFolderUnderItsFullName)
{
    fs::create_directories(scratch.Path("shoot"));
    fs::copy_file(kCameraRaw, scratch.Path("shoot/IMG_1.CR2"));
    const std::string raw = Bytes(scratch.Path("shoot/IMG_1.CR2"));
    const DirEntryRefCountPtr entry = Entry(scratch.Path("shoot/IMG_1.CR2"));
    ASSERT_TRUE(entry->IsRaw());
    fileops::CDevelopedOutputManager& manager = Manager();
    EXPECT_FALSE(manager.HasDevelopedFile(entry, FALSE));
    CWideString written;
    ASSERT_EQ(manager.WriteDevelopedImage(entry, Developed(96, 64), /*copyMetadata=*/TRUE, written, /*notify=*/TRUE), 1);
    const std::string developed = scratch.Path("shoot/[Developed]/IMG_1.CR2.jpg");
    EXPECT_EQ(N(written.GetText()), developed);
    // A JPEG of the developed pixels (red rising to the right over blue).
    EXPECT_EQ(Output("djpeg -pnm '" + developed + "' | head -c 2"), "P6");
    const std::string seen = Seen(developed);
    EXPECT_EQ(seen.substr(0, 6), "96 64 ") << seen;
    EXPECT_EQ(Output("/usr/bin/convert '" + developed + "' -crop 1x1+95+32 -format '%[fx:round(255*r)]' info:").substr(0, 2), "25");
    // The camera's metadata, as exiftool reads it in the raw, and upright.
    const std::string tags = "-s3 -Make -Model -ExposureTime -FNumber -ISO -DateTimeOriginal ";
    EXPECT_EQ(Output("exiftool " + tags + "'" + developed + "'"), Output("exiftool " + tags + "'" + std::string(kCameraRaw) + "'"));
    EXPECT_EQ(Output("exiftool " + tags + "'" + developed + "'").substr(0, 6), "Canon\n");
    const std::string orientation = Output("exiftool -s3 -n -Orientation '" + developed + "'");
    EXPECT_TRUE(orientation.empty() || orientation == "1\n") << orientation;
    // The folder is hidden and the raw untouched; the marked entry finds its output.
    EXPECT_TRUE(GetFileAttributesW(W(scratch.Path("shoot/[Developed]")).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Bytes(scratch.Path("shoot/IMG_1.CR2")), raw);
    EXPECT_TRUE(manager.DevelopedFolderExists(entry));
    CWideString found;
    EXPECT_TRUE(manager.FindDevelopedFile(entry, found, FALSE));
    EXPECT_EQ(N(found.GetText()), developed);
    EXPECT_NE(manager.OpenDevelopedImage(entry, FALSE), nullptr);
    // Deleted with its mark: gone, and not found any more.
    EXPECT_EQ(manager.DeleteDevelopedFile(entry, nullptr, /*clearMark=*/TRUE), 1);
    EXPECT_FALSE(fs::exists(developed));
    EXPECT_FALSE(manager.HasDevelopedFile(entry, FALSE));
    EXPECT_EQ(Bytes(scratch.Path("shoot/IMG_1.CR2")), raw);
}

TEST_F(DevelopedOutput, ofATiffReplacesItInPlaceAfterItsOriginalIsKept)
{
    const std::string tiff = scratch.Path("prints/a.tif");
    fs::create_directories(scratch.Path("prints"));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 48x32 gradient:green-white -compress none '" + tiff + "'").c_str()), 0);
    ::chmod(tiff.c_str(), 0640);
    const std::string before = Bytes(tiff);
    const DirEntryRefCountPtr entry = Entry(tiff);
    ASSERT_FALSE(entry->IsRaw());
    const CWideString now = Manager().SaveDeveloped(entry, Developed(48, 32));
    EXPECT_EQ(N(now.GetText()), tiff);
    // The developed pixels under the TIFF's own name, a TIFF still, its mode kept.
    EXPECT_EQ(Output("tiffinfo '" + tiff + "' 2>/dev/null | grep -c 'Image Width: 48 Image Length: 32'"), "1\n");
    EXPECT_EQ(Output("/usr/bin/convert '" + tiff + "' -crop 1x1+47+16 -format '%[fx:round(255*r)] %[fx:round(255*b)]' info:"),
              "255 200");
    struct stat st{};
    ASSERT_EQ(::stat(tiff.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Its original kept, byte for byte; no developed folder, no temporary file.
    EXPECT_EQ(Bytes(scratch.Path("prints/[Originals]/a.tif")), before);
    EXPECT_FALSE(fs::exists(scratch.Path("prints/[Developed]")));
    EXPECT_EQ(Temporaries("prints"), std::vector<std::string>{});
    // A file written in place has no developed file to delete: the mark only.
    EXPECT_EQ(Manager().DeleteDevelopedFile(entry, nullptr, TRUE), 1);
    EXPECT_TRUE(fs::exists(tiff));
}

TEST_F(DevelopedOutput, isNeitherWrittenNorFoundWhileTheFeatureIsOff)
{
    fs::create_directories(scratch.Path("shoot"));
    fs::copy_file(kCameraRaw, scratch.Path("shoot/IMG_2.CR2"));
    const std::string tiff = scratch.Path("shoot/b.tif");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 16x16 xc:gray '" + tiff + "'").c_str()), 0);
    const std::string tiffBytes = Bytes(tiff);
    SetFeatureAvailable(kDevelopedFeature, 0);
    fileops::CDevelopedOutputManager& manager = Manager();
    for (const char* name : {"shoot/IMG_2.CR2", "shoot/b.tif"})
    {
        CWideString written;
        EXPECT_EQ(manager.WriteDevelopedImage(Entry(scratch.Path(name)), Developed(16, 16), TRUE, written, TRUE), 0) << name;
        EXPECT_EQ(manager.SaveDeveloped(Entry(scratch.Path(name)), Developed(16, 16)).GetLength(), 0) << name;
        EXPECT_EQ(manager.DeleteDevelopedFile(Entry(scratch.Path(name)), nullptr, TRUE), 0) << name;
    }
    EXPECT_EQ(scratch.Tree("shoot"), (std::vector<std::string>{"IMG_2.CR2", "b.tif"}));
    EXPECT_EQ(Bytes(tiff), tiffBytes);
    // The folder operations work all the same.
    CWideString folder;
    EXPECT_TRUE(manager.MakeDevelopedFolder(W(tiff).c_str(), folder));
    EXPECT_EQ(N(folder.GetText()), scratch.Path("shoot/[Developed]"));
}

TEST_F(DevelopedOutput, thatCannotBeWrittenSaysSoInWords)
{
    // A folder stands where the developed JPEG goes: the write fails, and
    // the box says why in the save routine's own words.
    fs::create_directories(scratch.Path("shoot/[Developed]/IMG_3.CR2.jpg"));
    fs::copy_file(kCameraRaw, scratch.Path("shoot/IMG_3.CR2"));
    CWideString written;
    EXPECT_EQ(Manager().WriteDevelopedImage(Entry(scratch.Path("shoot/IMG_3.CR2")), Developed(16, 16), TRUE, written,
                                            TRUE),
              0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be written"), std::string::npos) << boxes[0];
    boxes.clear();
    EXPECT_TRUE(fs::is_directory(scratch.Path("shoot/[Developed]/IMG_3.CR2.jpg")));
}

TEST_F(DevelopedOutput, managerIsMadeOncePerDataManagerByTheProgramsMaker)
{
    DevelopedOutputManager* first = GetDevelopedOutputManager(&dm);
    ASSERT_NE(dynamic_cast<fileops::CDevelopedOutputManager*>(first), nullptr);
    EXPECT_EQ(GetDevelopedOutputManager(&dm), first);
    RecordingDataManager other{u"", 0};
    EXPECT_NE(GetDevelopedOutputManager(&other), first);
    SetDevelopedOutputManagerMaker(nullptr);
    RecordingDataManager third{u"", 0};
    EXPECT_EQ(GetDevelopedOutputManager(&third), nullptr);
}
} // namespace

} // namespace developed_output_test
