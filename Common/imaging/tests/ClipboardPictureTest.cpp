// The clipboard's picture saved through the standard encoders: real PNG,
// JPEG and BMP files that ImageMagick reads back at the picture's size, the
// format remembered for the next time, and the runs that save nothing.

#include "Common/imaging/ClipboardPicture.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace clipboard_picture_test {

namespace
{
namespace fs = std::filesystem;

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

class ClipboardPicture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = fs::temp_directory_path() / ("lumio-clip-" + std::to_string(::getpid()));
        fs::create_directories(scratch / "registry");
        ::setenv("LUMIO_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
        win32::CloseRegistryHives();
        CreateDIBFactory();
        const std::string plugin = LUMIO_VORSTD_FILE; // bin/PlugIns/IDE_VorStd.lpx
        const std::string bin = fs::path(plugin).parent_path().parent_path().string();
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(win32::Utf8ToUtf16(bin).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ENCODERS);

        std::string error;
        auto data = win::CompileResourceSource("string 644 \"Save Clipboard Picture\"\n", "clip.lrc", error);
        ASSERT_EQ(error, "");
        std::ofstream((scratch / "clip.lrs").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        module = win::LoadResourceModule((scratch / "clip.lrs").string());
        win::SetDefaultResourceModule(module);
    }
    static void TearDownTestSuite()
    {
        win::SetDefaultResourceModule(nullptr);
        win::FreeResourceModule(module);
        GetPlugInManager().Close();
        win32::CloseRegistryHives();
        fs::remove_all(scratch);
    }
    void SetUp() override
    {
        folder = scratch / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
    }
    void TearDown() override { win::SetCommonDialogAnswerer(nullptr); }

    // A 40 x 30 picture, 24 bits: red at the top left, blue at the bottom right.
    static void PutPicture()
    {
        const int w = 40, h = 30, stride = (w * 3 + 3) & ~3;
        HGLOBAL block = GlobalAlloc(GHND, 40 + static_cast<SIZE_T>(stride) * h);
        auto* p = static_cast<BYTE*>(GlobalLock(block));
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::memcpy(p, &header, sizeof header);
        for (int row = 0; row < h; ++row) // bottom-up: row 0 is the bottom line
            for (int x = 0; x < w; ++x)
            {
                BYTE* px = p + 40 + row * stride + x * 3;
                bool top = row >= h / 2, left = x < w / 2;
                px[0] = (!top && !left) ? 255 : 0; // blue
                px[1] = 0;
                px[2] = (top && left) ? 255 : 0; // red
            }
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_DIB, block);
        CloseClipboard();
    }
    static void EmptyTheClipboard()
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }
    // Answers the dialog with the path (and the 1-based type), remembering the request.
    void Answer(const std::string& path, int typeIndex = -1, bool ok = true)
    {
        asked = 0;
        win::SetCommonDialogAnswerer([=, this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            ++asked;
            seen = r;
            a.paths = {win32::Utf8ToUtf16(path)};
            if (typeIndex > 0)
                a.filterIndex = typeIndex - 1;
            return ok;
        });
    }
    // The 1-based position of the type whose pattern is given.
    int TypeIndex(const std::u16string& pattern) const
    {
        for (size_t i = 0; i < seen.filters.size(); ++i)
            if (seen.filters[i].second == pattern)
                return static_cast<int>(i) + 1;
        return 0;
    }

    static inline fs::path scratch;
    static inline HINSTANCE module = nullptr;
    fs::path folder;
    win::CommonDialogRequest seen{};
    int asked = 0;
};
} // namespace

TEST_F(ClipboardPicture, writesFilesImageMagickReadsAtThePicturesSize)
{
    PutPicture();
    struct Case
    {
        const char* name;
        const char* magick;
        bool exactPixels;
    };
    const Case cases[] = {{"clip.png", "PNG", true}, {"clip.jpg", "JPEG", false}, {"clip.bmp", "BMP3", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        Answer(path);
        WCHAR saved[MAX_PATH] = {};
        ASSERT_NE(SaveClipboardPicture(nullptr, u"", win32::Utf8ToUtf16(folder.string()).c_str(), u"Clipboard", saved),
                  0);
        EXPECT_EQ(std::u16string(saved), win32::Utf8ToUtf16(path));
        EXPECT_EQ(seen.kind, win::CommonDialogKind::Save);
        EXPECT_EQ(seen.title, u"Save Clipboard Picture");
        EXPECT_EQ(seen.initialFolder, win32::Utf8ToUtf16(folder.string()));
        EXPECT_EQ(Output("/usr/bin/identify -format '%m %w %h' '" + path + "'"), std::string(c.magick) + " 40 30");
        std::string topLeft = Output("/usr/bin/convert '" + path + "' -format '%[pixel:p{2,2}]' info:");
        std::string bottomRight = Output("/usr/bin/convert '" + path + "' -format '%[pixel:p{37,27}]' info:");
        if (c.exactPixels)
        {
            EXPECT_EQ(topLeft, "srgb(255,0,0)");
            EXPECT_EQ(bottomRight, "srgb(0,0,255)");
        }
        else
        {
            // Lossy, but red stays red and blue blue.
            int r = 0, g = 0, b = 0;
            ASSERT_EQ(std::sscanf(topLeft.c_str(), "srgb(%d,%d,%d)", &r, &g, &b), 3) << topLeft;
            EXPECT_GT(r, 200);
            EXPECT_LT(g + b, 60);
            ASSERT_EQ(std::sscanf(bottomRight.c_str(), "srgb(%d,%d,%d)", &r, &g, &b), 3) << bottomRight;
            EXPECT_GT(b, 200);
            EXPECT_LT(r + g, 60);
        }
    }
}

TEST_F(ClipboardPicture, remembersTheChosenFormatAndGivesANameWithoutExtensionTheTypes)
{
    PutPicture();
    // First run: no format remembered, JPEG is offered; a name without
    // extension with the PNG type chosen becomes a PNG file.
    WCHAR saved[MAX_PATH] = {};
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        seen = r;
        a.paths = {win32::Utf8ToUtf16((folder / "first").string())};
        a.filterIndex = TypeIndex(u"*.png") - 1;
        return true;
    });
    ASSERT_NE(SaveClipboardPicture(nullptr, u"Software\\Vor Systems\\Lumio\\Test", nullptr, u"Clipboard", saved), 0);
    ASSERT_GT(TypeIndex(u"*.jpg"), 0);
    EXPECT_EQ(static_cast<int>(seen.filterIndex) + 1, TypeIndex(u"*.jpg"));
    EXPECT_EQ(seen.initialName, u"Clipboard.jpg");
    EXPECT_EQ(std::u16string(saved), win32::Utf8ToUtf16((folder / "first.png").string()));
    EXPECT_EQ(Output("/usr/bin/identify -format '%m %w %h' '" + (folder / "first.png").string() + "'"), "PNG 40 30");

    // Second run: PNG is offered first, and the name gets its extension.
    Answer((folder / "second.png").string());
    ASSERT_NE(SaveClipboardPicture(nullptr, u"Software\\Vor Systems\\Lumio\\Test", nullptr, u"Clipboard", saved), 0);
    EXPECT_EQ(static_cast<int>(seen.filterIndex) + 1, TypeIndex(u"*.png"));
    EXPECT_EQ(seen.initialName, u"Clipboard.png");

    // Stored where the options live.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\Test\\ClipboardSaveOptions", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD value = 0, type = 0, bytes = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"SaveClipFormatID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
    uint32_t pngId = 0;
    int index = -1;
    IE_PlugIn* png = GetPlugInManager().FindEncodersForExtension(u"png", &index);
    ASSERT_NE(png, nullptr);
    pngId = png->Info()->formatList[static_cast<size_t>(index)].formatId;
    EXPECT_EQ(value, pngId);
}

TEST_F(ClipboardPicture, savesNothingWithoutAPictureOnCancelOrAnUnwritableFile)
{
    WCHAR saved[MAX_PATH] = u"untouched";
    EmptyTheClipboard();
    Answer((folder / "none.png").string());
    EXPECT_EQ(SaveClipboardPicture(nullptr, u"", nullptr, nullptr, saved), 0);
    EXPECT_EQ(asked, 0); // no dialog without a picture

    // Text alone is no picture either.
    const char16_t text[] = u"words";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    EXPECT_EQ(SaveClipboardPicture(nullptr, u"", nullptr, nullptr, saved), 0);
    EXPECT_EQ(asked, 0);

    PutPicture();
    Answer((folder / "cancelled.png").string(), -1, false);
    EXPECT_EQ(SaveClipboardPicture(nullptr, u"", nullptr, nullptr, saved), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(folder / "cancelled.png"));

    Answer((folder / "no such folder" / "x.png").string());
    EXPECT_EQ(SaveClipboardPicture(nullptr, u"", nullptr, nullptr, saved), 0);
    EXPECT_EQ(std::u16string(saved), u"untouched");
}

TEST(AClipboardDIB, isACopyOrNothing)
{
    CreateDIBFactory();
    // A header that claims more pixels than its block holds is no picture.
    HGLOBAL block = GlobalAlloc(GHND, 40 + 16);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = 40;
    header->biWidth = 100;
    header->biHeight = 100;
    header->biPlanes = 1;
    header->biBitCount = 24;
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
    CDIBPtr picture;
    GetClipboardDIB(picture);
    EXPECT_TRUE(picture.IsNull());
    // The clipboard still holds its own block.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_DIB), block);
    EXPECT_EQ(GlobalSize(block), 40u + 16u);
    EmptyClipboard();
    CloseClipboard();
}

} // namespace clipboard_picture_test
