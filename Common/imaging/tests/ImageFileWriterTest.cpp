// The image-file writer: new files, replaced pages of old ones with their
// metadata and depth, the order of pages, and that an original is never lost
// when a write fails half-way; the single-call encoders and the encoder
// parameter blocks.
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "plugins/TestEncoderControl.h"

#include "WriterTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using namespace writertest;

constexpr uint32_t kJpeg = 0x0047504A;
constexpr uint32_t kPng = 0x00474E50;
constexpr uint32_t kTiff = 0x46464954;
constexpr uint32_t kTestPages = 0x475054;
constexpr uint32_t kUnknownFormat = 0x00585858;

int Shell(const std::string& command)
{
    return lumiotest::PeerSystem(command, /*quiet=*/false);
}

std::vector<char> Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of one colour.
CDIBPtr Picture(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    CDIBFactoryLock factory;
    CDIBPtr dib = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* p = dib->GetBits() + size_t(y) * dib->GetStride() + size_t(x) * 3;
            p[0] = b, p[1] = g, p[2] = r;
        }
    return dib;
}

IEP_ImageRecord Record(const CDIBPtr& dib)
{
    IEP_ImageRecord record{};
    record.header = dib->GetInfoHeader();
    record.bits = dib->GetBits();
    record.pixelFormat = dib->GetPixelFormat();
    return record;
}

// Files of the folder whose names start with "Vor" (the writer's temporary
// files).
int TemporaryFiles(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().rfind("Vor", 0) == 0;
    return n;
}

FILETIME CreationTime(const std::string& file)
{
    FILETIME created{};
    HANDLE h =
        CreateFileW(W(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE)
    {
        GetFileTime(h, &created, nullptr, nullptr);
        CloseHandle(h);
    }
    return created;
}

void SetCreationTime(const std::string& file, const FILETIME& created)
{
    HANDLE h = CreateFileW(W(file).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, &created, nullptr, nullptr));
    CloseHandle(h);
}

// The controls of the test encoder (the library the manager loaded).
class EncoderControls
{
public:
    EncoderControls()
        : handle(::dlopen((std::string(LUMIO_IMAGING_PLUGIN_DIR) + "/encoder_pages.lpx").c_str(),
                          RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~EncoderControls()
    {
        if (handle)
            ::dlclose(handle);
    }
    void Set(int key, int value) const { Get<void (*)(int, int)>("TestEncoderSet")(key, value); }
    int Counter(int which) const { return Get<int (*)(int)>("TestEncoderCounter")(which); }
    void Reset() const { Get<void (*)()>("TestEncoderReset")(); }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};

// A finaliser that answers as told and notes its calls.
class Finaliser : public CClientFinalize
{
public:
    explicit Finaliser(int answer) : answer(answer) {}
    int BeforeReplace(const WCHAR*, int a, int b, int c) override
    {
        calls.push_back("before " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        return answer;
    }
    void AfterReplace(const WCHAR*, int c) override { calls.push_back("after " + std::to_string(c)); }
    std::vector<std::string> calls;

private:
    int answer;
};

class AnImageFileWriter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = fs::temp_directory_path() / ("lumio-writer-" + std::to_string(::getpid()));
        fs::create_directories(root / "registry");
        ::setenv("LUMIO_REGISTRY_DIR", (root / "registry").c_str(), 1);
        win32::CloseRegistryHives();
        LoadPlugIns(LUMIO_IMAGING_PLUGIN_DIR);
    }
    static void TearDownTestSuite()
    {
        GetPlugInManager().Close();
        win32::CloseRegistryHives();
        fs::remove_all(root);
    }
    void SetUp() override
    {
        folder = (root / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
        fs::create_directories(folder);
        controls.Reset();
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    // Runs the writer in a process of its own; its printed results.
    static std::string Child(const std::string& prefix, uint32_t format, const std::string& target, int width,
                             int height)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", format);
        return Capture(prefix + " " + Quote(LUMIO_WRITE_CHILD) + " " + Quote(ProgramFolder()) + " " + hex +
                       " " + Quote(target) + " " + std::to_string(width) + " " + std::to_string(height) +
                       " 2>&1");
    }

    static fs::path root;
    std::string folder;
    EncoderControls controls;
};

fs::path AnImageFileWriter::root;
} // namespace

TEST_F(AnImageFileWriter, writesANewFileStraightAndAnOldOneThroughATemporaryFile)
{
    const CDIBPtr red = Picture(40, 30, 0, 0, 255);
    const IEP_ImageRecord page = Record(red);
    CImageFileWriter fresh;
    ASSERT_EQ(fresh.Open(kPng, W(File("new.png")).c_str()), 0);
    EXPECT_EQ(fresh.GetWritingPath(), W(File("new.png")));
    ASSERT_EQ(fresh.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    ASSERT_EQ(fresh.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Capture("identify -format '%w %h' " + Quote(File("new.png"))), "40 30");

    const std::vector<char> before = Bytes(File("new.png"));
    CImageFileWriter replacing;
    ASSERT_EQ(replacing.Open(kPng, W(File("new.png")).c_str()), 0);
    const std::string writing = win32::Utf16ToUtf8(replacing.GetWritingPath());
    EXPECT_EQ(writing.rfind(File("Vor"), 0), 0u) << writing;
    const CDIBPtr blue = Picture(20, 10, 255, 0, 0);
    const IEP_ImageRecord second = Record(blue);
    ASSERT_EQ(replacing.WritePage(0, 1, &second, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(Bytes(File("new.png")), before) << "the old file is untouched until the close";
    ASSERT_EQ(replacing.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Capture("identify -format '%w %h' " + Quote(File("new.png"))), "20 10");
    EXPECT_EQ(TemporaryFiles(folder), 0);
}

TEST_F(AnImageFileWriter, writesIntoAFileTheCallerReservedAndRemovesItOnlyWhenTheWriteFails)
{
    // The caller made the file, empty, for this writing: the pages go
    // straight into it (no temporary file, nothing carried over).
    const CDIBPtr red = Picture(40, 30, 0, 0, 255);
    const IEP_ImageRecord page = Record(red);
    std::ofstream(File("reserved.tmp"), std::ios::binary).close();
    CImageFileWriter writer;
    ASSERT_EQ(writer.OpenReserved(kPng, W(File("reserved.tmp")).c_str()), 0);
    EXPECT_EQ(writer.GetWritingPath(), W(File("reserved.tmp")));
    ASSERT_EQ(writer.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    ASSERT_EQ(writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Capture("identify -format '%m %w %h' png:" + Quote(File("reserved.tmp"))), "PNG 40 30");
    EXPECT_EQ(TemporaryFiles(folder), 0);

    std::ofstream(File("abandoned.tmp"), std::ios::binary).close();
    CImageFileWriter abandoned;
    ASSERT_EQ(abandoned.OpenReserved(kPng, W(File("abandoned.tmp")).c_str()), 0);
    abandoned.Abandon();
    EXPECT_FALSE(fs::exists(File("abandoned.tmp")));
}

TEST_F(AnImageFileWriter, keepsThePagesItDoesNotReplaceWithTheirMetadataAndDepth)
{
    // Page 0 red with the EXIF exiftool gives it, page 1 green, page 2 a
    // 16-bit blue, page 3 orange with alpha.
    const std::string tiff = File("pages.tif");
    ASSERT_EQ(
        Shell("cd " + Quote(folder) +
              " && convert -size 40x30 xc:red -depth 8 p0.tif && convert -size 40x30 xc:lime -depth 8 p1.tif"
              " && convert -size 40x30 xc:blue -depth 16 p2.tif"
              " && convert -size 40x30 xc:'rgba(255,128,0,0.5)' -depth 8 p3.tif"
              " && tiffcp p0.tif p1.tif p2.tif p3.tif pages.tif && rm p0.tif p1.tif p2.tif p3.tif"
              " && exiftool -q -overwrite_original -Make=Canon -Model=EOS pages.tif"),
        0);
    const std::string layout =
        Capture("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -E 'Bits/Sample|Samples/Pixel'");
    ASSERT_EQ(layout, "  Bits/Sample: 8\n  Samples/Pixel: 3\n  Bits/Sample: 8\n  Samples/Pixel: 3\n"
                      "  Bits/Sample: 16\n  Samples/Pixel: 3\n  Bits/Sample: 8\n  Samples/Pixel: 4\n");
    const FILETIME created = win32::FileTimeFromUnix(1000000000);
    SetCreationTime(tiff, created);
    ASSERT_EQ(Shell("touch -d 2001-01-01 " + Quote(tiff)), 0);
    struct stat before;
    ASSERT_EQ(::stat(tiff.c_str(), &before), 0);

    CImageFileWriter w;
    ASSERT_EQ(w.Open(kTiff, W(tiff).c_str()), 0);
    const CDIBPtr yellow = Picture(40, 30, 0, 255, 255);
    const IEP_ImageRecord page = Record(yellow);
    ASSERT_EQ(w.WritePage(1, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    ASSERT_EQ(w.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0);

    const std::string colours = Capture("convert " + Quote(tiff) + " -format '%[pixel:p{5,5}]\\n' info:");
    EXPECT_EQ(colours, "srgb(255,0,0)\nsrgb(255,255,0)\nsrgb(0,0,255)\nsrgba(255,128,0,0.501961)\n");
    const std::string pages =
        Capture("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -cE '^TIFF Directory'");
    EXPECT_EQ(pages, "4\n");
    const std::string after =
        Capture("tiffinfo " + Quote(tiff) + " 2>/dev/null | grep -E 'Bits/Sample|Samples/Pixel'");
    EXPECT_EQ(after, layout) << "each page keeps its depth and samples";
    EXPECT_EQ(Capture("exiftool -s3 -Make -Model " + Quote(tiff)), "Canon\nEOS\n");
    EXPECT_EQ(win32::FileTimeToUInt64(CreationTime(tiff)), win32::FileTimeToUInt64(created));
    struct stat now;
    ASSERT_EQ(::stat(tiff.c_str(), &now), 0);
    EXPECT_GT(now.st_mtime, before.st_mtime);
    EXPECT_EQ(TemporaryFiles(folder), 0);
}

TEST_F(AnImageFileWriter, takesPagesInOrderAndOneOnlyWhereTheEncoderWritesWholeImages)
{
    const CDIBPtr grey = Picture(16, 16, 128, 128, 128);
    const IEP_ImageRecord page = Record(grey);
    struct Case
    {
        uint32_t format;
        const char* name;
        int second;       // index of the second page
        int secondResult; // its result
    } cases[] = {
        {kJpeg, "one.jpg", 1, kImageWriteNotMultiPage},
        {kTiff, "gap.tif", 2, kImageWriteOutOfOrder},
        {kTiff, "two.tif", 1, 0},
    };
    for (const Case& c : cases)
    {
        CImageFileWriter w;
        ASSERT_EQ(w.Open(c.format, W(File(c.name)).c_str()), 0) << c.name;
        ASSERT_EQ(w.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0) << c.name;
        EXPECT_EQ(w.WritePage(c.second, 1, &page, nullptr, nullptr, nullptr, 1), c.secondResult) << c.name;
        EXPECT_EQ(w.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0) << c.name;
    }
    EXPECT_EQ(Capture("tiffinfo " + Quote(File("two.tif")) + " 2>/dev/null | grep -cE '^TIFF Directory'"),
              "2\n");
    CImageFileWriter none;
    EXPECT_EQ(none.Open(kUnknownFormat, W(File("x.xxx")).c_str()), kImageWriteNoEncoder);
    EXPECT_EQ(none.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), kImageWriteOutOfOrder);
    EXPECT_EQ(none.WritePage(0, 1, nullptr, nullptr, nullptr, nullptr, 1), kImageWriteMissingArgument);
}

TEST_F(AnImageFileWriter, neverLosesTheOriginalWhenAWriteFails)
{
    const CDIBPtr grey = Picture(64, 48, 90, 90, 90);
    const IEP_ImageRecord page = Record(grey);
    const auto original = [&](const std::string& name, uint32_t format)
    {
        CImageFileWriter w;
        EXPECT_EQ(w.Open(format, W(File(name)).c_str()), 0);
        EXPECT_EQ(w.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(w.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), 0);
        return Bytes(File(name));
    };

    // The encoder fails after writing half its output.
    const std::vector<char> pages = original("pages.tpg", kTestPages);
    controls.Set(ENCODER_FAIL_HALFWAY, 1);
    CImageFileWriter halfway;
    ASSERT_EQ(halfway.Open(kTestPages, W(File("pages.tpg")).c_str()), 0);
    ASSERT_EQ(halfway.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(halfway.Close(nullptr, nullptr, false, nullptr, 0, 0, 0), kImageWriteEncoderFailed);
    EXPECT_EQ(Bytes(File("pages.tpg")), pages);
    EXPECT_EQ(TemporaryFiles(folder), 0) << "the half-written file is gone";

    // A finaliser that refuses the replacement.
    const std::vector<char> jpeg = original("photo.jpg", kJpeg);
    Finaliser refusing(0);
    CImageFileWriter refused;
    ASSERT_EQ(refused.Open(kJpeg, W(File("photo.jpg")).c_str()), 0);
    ASSERT_EQ(refused.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(refused.Close(nullptr, nullptr, false, &refusing, 1, 2, 3), kImageWriteAbandoned);
    EXPECT_EQ(refusing.calls, std::vector<std::string>({"before 1 2 3"}));
    EXPECT_EQ(Bytes(File("photo.jpg")), jpeg);
    EXPECT_EQ(TemporaryFiles(folder), 0);

    // An abandoned write.
    CImageFileWriter abandoned;
    ASSERT_EQ(abandoned.Open(kJpeg, W(File("photo.jpg")).c_str()), 0);
    ASSERT_EQ(abandoned.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(abandoned.Abandon(), kImageWriteAbandoned);
    EXPECT_EQ(Bytes(File("photo.jpg")), jpeg);
    EXPECT_EQ(TemporaryFiles(folder), 0);

    // A process whose files may not grow past 16 KiB (the signal ignored, so
    // that writes fail instead).
    const std::vector<char> big = Bytes(File("photo.jpg"));
    const std::string limited = Child("ulimit -f 16; trap '' XFSZ;", kJpeg, File("photo.jpg"), 800, 600);
    EXPECT_NE(limited.find("close"), std::string::npos) << limited;
    EXPECT_EQ(limited.find("close 0"), std::string::npos) << limited;
    EXPECT_EQ(Bytes(File("photo.jpg")), big);
    EXPECT_EQ(TemporaryFiles(folder), 0);

    // A folder the writing user may not write in: no temporary file can be
    // made (an unprivileged user where the tests run as root).
    fs::permissions(root, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::permissions(File("photo.jpg"), fs::perms::others_read, fs::perm_options::add);
    const std::string user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const std::string denied = Child(user, kJpeg, File("photo.jpg"), 64, 48);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(denied.find("open -8"), std::string::npos) << denied;
    EXPECT_EQ(Bytes(File("photo.jpg")), big);
    EXPECT_EQ(TemporaryFiles(folder), 0);

    // A path of 260 characters is refused, not cut into another name.
    const std::string longPath = folder + "/" + std::string(259 - folder.size() - 5, 'a') + ".jpg";
    ASSERT_EQ(longPath.size(), 259u);
    CImageFileWriter tooLong;
    EXPECT_EQ(tooLong.Open(kJpeg, W(longPath + "x").c_str()), kImageWriteMissingArgument);
    EXPECT_EQ(tooLong.Open(kJpeg, W(longPath).c_str()), 0);
    tooLong.Abandon();
}

TEST_F(AnImageFileWriter, callsTheFinaliserAroundTheReplacement)
{
    const CDIBPtr grey = Picture(8, 8, 60, 60, 60);
    const IEP_ImageRecord page = Record(grey);
    ASSERT_EQ(WriteDIBImage(grey, kPng, nullptr, W(File("f.png")).c_str(), nullptr, nullptr), 0);
    Finaliser keeping(1);
    CImageFileWriter w;
    ASSERT_EQ(w.Open(kPng, W(File("f.png")).c_str()), 0);
    ASSERT_EQ(w.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(w.Close(nullptr, nullptr, false, &keeping, 4, 5, 6), 0);
    EXPECT_EQ(keeping.calls, std::vector<std::string>({"before 4 5 6", "after 6"}));
}

TEST_F(AnImageFileWriter, encodesWholePicturesInOneCall)
{
    const CDIBPtr green = Picture(12, 9, 0, 255, 0);
    struct Case
    {
        uint32_t format;
        const char* name;
        int result;
    } cases[] = {{kPng, "g.png", 0}, {kJpeg, "g.jpg", 0}, {kUnknownFormat, "g.xxx", kImageWriteNoEncoder}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(WriteDIBImage(green, c.format, nullptr, W(File(c.name)).c_str(), nullptr, nullptr),
                  c.result)
            << c.name;
        if (c.result == 0)
        {
            EXPECT_EQ(Capture("identify -format '%w %h' " + Quote(File(c.name))), "12 9") << c.name;
        }
    }
    EXPECT_EQ(WriteDIBImage(CDIBPtr(), kPng, nullptr, W(File("none.png")).c_str(), nullptr, nullptr),
              kImageWriteMissingArgument);
}

TEST_F(AnImageFileWriter, keepsEncoderParameterBlocksPerFormat)
{
    struct Block
    {
        uint32_t size, flags, value;
    };
    BYTE* defaults = GetDefaultEncoderParams(kTestPages);
    ASSERT_NE(defaults, nullptr);
    Block d{};
    std::memcpy(&d, defaults, sizeof d);
    EXPECT_EQ(d.size, sizeof(Block));
    EXPECT_EQ(d.value, 7u);
    delete[] defaults;
    EXPECT_EQ(GetDefaultEncoderParams(kUnknownFormat), nullptr);

    const Block saved{sizeof(Block), 1, 42};
    ASSERT_EQ(SaveEncoderParams(u"Software/Lumio/Test", u"Save", kTestPages,
                                reinterpret_cast<const BYTE*>(&saved), HKEY_CURRENT_USER),
              1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software/Lumio/Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Save-00475054", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
        << "eight hexadecimal digits";
    RegCloseKey(key);
    BYTE* loaded = LoadEncoderParams(u"Software/Lumio/Test", u"Save", kTestPages, HKEY_CURRENT_USER);
    ASSERT_NE(loaded, nullptr);
    Block l{};
    std::memcpy(&l, loaded, sizeof l);
    EXPECT_EQ(l.value, 42u);
    delete[] loaded;

    // A block of another size than the encoder's defaults is dropped.
    const uint32_t stale[4] = {16, 1, 42, 0};
    ASSERT_EQ(SaveEncoderParams(u"Software/Lumio/Test", u"Old", kTestPages,
                                reinterpret_cast<const BYTE*>(stale), HKEY_CURRENT_USER),
              1);
    BYTE* fallback = LoadEncoderParams(u"Software/Lumio/Test", u"Old", kTestPages, HKEY_CURRENT_USER);
    ASSERT_NE(fallback, nullptr);
    std::memcpy(&l, fallback, sizeof l);
    EXPECT_EQ(l.value, 7u);
    delete[] fallback;
    EXPECT_EQ(SaveEncoderParams(nullptr, u"x", kTestPages, reinterpret_cast<const BYTE*>(&saved),
                                HKEY_CURRENT_USER),
              0);
}
