// Opening pictures through the open dialog with its preview, copying
// pictures to the clipboard, and the texts that describe an image: with the
// standard decoder over libjxl-testdata's flower (2268 x 1512 JPEG).

#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/QuarterTurn.h"
#include "Common/imaging/Rotate.h"
#include "Common/plugins/PlugInManager.h"
#include "ImageTestSupport.h"
#include "ImageViewSupport.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace image_open_dialog_test {

namespace
{
namespace fs = std::filesystem;
using viewtest::kFlower;
using viewtest::kFlowerHeight;
using viewtest::kFlowerWidth;
using viewtest::Wide;

// Steps run on the thread's loop while a modal dialog runs.
constexpr UINT kStep = WM_APP + 21;
std::function<void()>& Step()
{
    static std::function<void()> step;
    return step;
}
LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kStep)
    {
        if (auto step = std::move(Step()))
            step();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class OpeningAndCopying : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        scratch = fs::temp_directory_path() / ("lumio-open-" + std::to_string(::getpid()));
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
        pm.ScanPlugIns(PLUGIN_DECODERS);
        module = win::LoadResourceModule(LUMIO_FOUNDATION_RESOURCES);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DriverProc;
        wc.lpszClassName = u"OpenDialogTestDriver";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite()
    {
        win::FreeResourceModule(module);
        GetPlugInManager().Close();
        win32::CloseRegistryHives();
        fs::remove_all(scratch);
    }
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kFlower)) << "libjxl-testdata";
        ASSERT_NE(module, nullptr);
        folder = scratch / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        owner = CreateWindowExW(0, u"OpenDialogTestDriver", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        DestroyWindow(owner);
        win::test::PumpUntilIdle();
    }
    void RunStep(std::function<void()> step)
    {
        Step() = std::move(step);
        PostMessageW(owner, kStep, 0, 0);
    }
    static CDIBPtr Decoded(const char* file)
    {
        Image image(Wide(file).c_str(), nullptr);
        ImageLoadOptions options;
        EXPECT_TRUE(image.Load(options));
        CDIBFactoryLock factory;
        return factory->DuplicateDIB(image.GetPageDIB(-1));
    }
    static CDIBPtr ClipboardPicture()
    {
        CDIBPtr picture;
        if (OpenClipboard(nullptr))
        {
            if (HANDLE block = GetClipboardData(CF_DIB))
            {
                const SIZE_T size = GlobalSize(block);
                HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
                std::memcpy(GlobalLock(copy), GlobalLock(block), size);
                GlobalUnlock(block);
                GlobalUnlock(copy);
                CDIBFactoryLock factory;
                picture = factory->CreateFromGlobal(copy);
            }
            CloseClipboard();
        }
        return picture;
    }

    static fs::path scratch;
    static HINSTANCE module;
    fs::path folder;
    HWND owner = nullptr;
};
fs::path OpeningAndCopying::scratch;
HINSTANCE OpeningAndCopying::module = nullptr;

// ---- texts ----

TEST_F(OpeningAndCopying, nameTheFormatAndTheColoursOfAPicture)
{
    Image flower(Wide(kFlower).c_str(), nullptr);
    ASSERT_TRUE(flower.ReadInfo());
    WCHAR text[128] = {};
    flower.GetFormatName(text, 128);
    EXPECT_EQ(win32::Utf16ToUtf8(text), "JPG");
    flower.GetColorDepthText(module, text, 128);
    EXPECT_EQ(win32::Utf16ToUtf8(text), "True colour (24 bits)");

    // A grey JPEG is a grey page of 256 shades.
    const std::string grey = (folder / "grey.jpg").string();
    ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 gradient: -colorspace Gray " + grey).c_str()), 0);
    Image greyImage(Wide(grey).c_str(), nullptr);
    ASSERT_TRUE(greyImage.ReadInfo());
    greyImage.GetColorDepthText(module, text, 128);
    EXPECT_EQ(win32::Utf16ToUtf8(text), "256 shades of grey");

    Image none(u"/nonexistent/picture.jpg", nullptr);
    none.GetFormatName(text, 128);
    EXPECT_EQ(win32::Utf16ToUtf8(text), "Unknown");
    none.GetColorDepthText(module, text, 128);
    EXPECT_EQ(win32::Utf16ToUtf8(text), "Unknown");
}

TEST_F(OpeningAndCopying, captionAPictureByItsNameSizeAndDepth)
{
    struct Case
    {
        int width, height, bits, pages;
        Image::InfoTextSwitches switches;
        const char* expected;
    };
    const Case cases[] = {
        {640, 480, 24, 1, {}, "photo.jpg 640x480x24b "},
        {640, 480, 4, 1, {.parentheses = true}, "photo.jpg (640x480x16 )"},
        {640, 480, 12, 3, {}, "photo.jpg 3@640x480x12b "},
        {640, 480, 10, 1, {}, "photo.jpg 640x480 "},
        {640, 480, 8, 1, {.parentheses = true, .withFolder = true, .withFormat = true},
         "/pictures/holiday/photo.jpg (640x480x256 jpg)"},
        // Without a size the text ends after the name, in its own case.
        {0, 480, 24, 1, {.parentheses = true}, "Photo.JPG "},
    };
    for (const Case& c : cases)
    {
        WCHAR text[512] = {};
        const char16_t* path = c.width == 0 ? u"/pictures/holiday/Photo.JPG" : u"/pictures/holiday/Photo.JPG";
        Image::FormatInfoText(text, 512, path, 0x0047504A /* "JPG" */, c.width, c.height, c.bits, c.pages,
                              c.switches);
        EXPECT_EQ(win32::Utf16ToUtf8(text), c.expected);
    }
}

// ---- copying ----

TEST_F(OpeningAndCopying, copyAFileTurnedAndCroppedWithItsFileList)
{
    const CDIBPtr whole = Decoded(kFlower);
    ASSERT_FALSE(whole.IsNull());
    Image flower(Wide(kFlower).c_str(), nullptr);

    // Both quarter-turn bits swap the size once and turn by -90 degrees.
    ASSERT_EQ(CopyImageToClipboard(&flower, 0, nullptr, nullptr, module, owner,
                                   COPY_IMAGE_ROTATE_LEFT | COPY_IMAGE_ROTATE_RIGHT, nullptr),
              1);
    CDIBPtr turned = ClipboardPicture();
    ASSERT_FALSE(turned.IsNull());
    ASSERT_EQ(turned->GetWidth(), kFlowerHeight);
    ASSERT_EQ(turned->GetHeight(), kFlowerWidth);
    // Turned left: the picture's top-right corner comes to the top-left.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 7}, std::pair{1511, 2267}, std::pair{733, 1200}})
    {
        BYTE a[3], b[3];
        turned->GetPixelColor(x, y, a);
        whole->GetPixelColor(kFlowerWidth - 1 - y, x, b);
        EXPECT_TRUE(std::memcmp(a, b, 3) == 0) << x << "," << y;
    }
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    WCHAR listed[MAX_PATH] = {};
    DragQueryFileW(static_cast<HDROP>(GetClipboardData(CF_HDROP)), 0, listed, MAX_PATH);
    HANDLE effect = GetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(effect)), 1u);
    GlobalUnlock(effect);
    CloseClipboard();
    EXPECT_EQ(win32::Utf16ToUtf8(listed), kFlower);
    // The caller's image kept its own state: a fresh one was decoded.
    EXPECT_FALSE(flower.IsPageDecoded(0));

    // An inclusive crop inside the picture; one touching the right edge is refused.
    const RECT crop{10, 20, 109, 69};
    ASSERT_EQ(CopyImageToClipboard(&flower, 0, &crop, nullptr, module, owner, 0, nullptr), 1);
    CDIBPtr cut = ClipboardPicture();
    ASSERT_FALSE(cut.IsNull());
    ASSERT_EQ(cut->GetWidth(), 100);
    ASSERT_EQ(cut->GetHeight(), 50);
    CDIBPtr expected = IP_CropDIB(whole, RECT{10, 20, 110, 70}, nullptr, nullptr);
    EXPECT_EQ(imagetest::FirstDifference(*cut, *expected), "");
    for (const RECT& bad : {RECT{0, 0, kFlowerWidth, 10}, RECT{0, 0, 10, kFlowerHeight}, RECT{-1, 0, 10, 10},
                            RECT{10, 10, 10, 20}})
        EXPECT_EQ(CopyImageToClipboard(&flower, 0, &bad, nullptr, module, owner, 0, nullptr), 0);
    EXPECT_EQ(CopyImageToClipboard(&flower, 0, nullptr, nullptr, module, nullptr, 0, nullptr), 0);
    EXPECT_EQ(CopyImageToClipboard(nullptr, 0, nullptr, nullptr, module, owner, 0, nullptr), 0);
}

TEST_F(OpeningAndCopying, reportAFileThatCannotBeDecoded)
{
    const std::string broken = (folder / "broken.jpg").string();
    {
        std::ifstream in(kFlower, std::ios::binary);
        std::vector<char> head(4096);
        in.read(head.data(), std::streamsize(head.size()));
        std::ofstream(broken, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    std::u16string shown;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& request) {
        shown = request.text;
        return IDOK;
    });
    Image image(Wide(broken).c_str(), nullptr);
    EXPECT_EQ(CopyImageToClipboard(&image, 0, nullptr, nullptr, module, owner, 0, nullptr), 0);
    EXPECT_EQ(win32::Utf16ToUtf8(shown).rfind("The picture could not be read (error ", 0), 0u)
        << win32::Utf16ToUtf8(shown);
}

TEST_F(OpeningAndCopying, copyAPictureInMemoryAt24BitsCroppedAndReduced)
{
    CDIBFactoryLock factory;
    CDIBPtr deep = factory->GetDIB(40, 30, 64, 0, nullptr, nullptr, FALSE);
    ASSERT_EQ(deep->GetPixelFormat(), PF_RGB48);
    for (DWORD i = 0; i < deep->GetImageSize(); ++i)
        deep->GetBits()[i] = BYTE(i * 13);
    ASSERT_TRUE(CopyDIBToClipboard(deep, nullptr, nullptr));
    CDIBPtr copied = ClipboardPicture();
    ASSERT_FALSE(copied.IsNull());
    EXPECT_EQ(copied->GetBitCount(), 24);
    EXPECT_EQ(imagetest::FirstDifference(*copied, *IP_ConvertRGB16To24(deep, nullptr, nullptr)), "");

    const RECT crop{4, 2, 24, 12};
    const SIZE most{10, 10};
    ASSERT_TRUE(CopyDIBToClipboard(deep, &crop, &most));
    copied = ClipboardPicture();
    ASSERT_FALSE(copied.IsNull());
    EXPECT_EQ(copied->GetWidth(), 10);
    EXPECT_EQ(copied->GetHeight(), 5);
    EXPECT_FALSE(CopyDIBToClipboard(CDIBPtr(), nullptr, nullptr));
}

// ---- the open dialog ----

TEST_F(OpeningAndCopying, collectTheFirstTenThousandFilesReversedSkippingWhatIsNoPicture)
{
    // Short names keep 10001 of them within the dialog's name buffer; with
    // the slide-show files offered, names without ".lsq" are taken unread.
    const std::string tiny = (folder / "tiny.jpg").string();
    ASSERT_EQ(std::system(("/usr/bin/convert -size 4x4 xc:red jpg:" + tiny).c_str()), 0);
    std::vector<std::u16string> paths;
    auto name = [](int i) {
        const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        return std::string{digits[i / 1296], digits[i / 36 % 36], digits[i % 36]};
    };
    for (int i = 0; i < 10001; ++i)
    {
        fs::create_symlink(tiny, folder / name(i));
        paths.push_back(Wide((folder / name(i)).string()));
    }

    win::CommonDialogRequest asked{};
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        asked = request;
        answer.paths = paths;
        answer.filterIndex = 1;
        return true;
    });
    CImageOpenDialog dialog;
    dialog.module = module;
    dialog.owner = owner;
    dialog.multiple = true;
    dialog.lsqFiles = true;
    const std::u16string startFolder = Wide(folder.string());
    dialog.initialFolder = startFolder.c_str();
    WCHAR before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(dialog.DoModal()) << CommDlgExtendedError() << " skipped " << dialog.skipped;
    WCHAR after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::u16string(before), std::u16string(after));
    EXPECT_EQ(win32::Utf16ToUtf8(asked.title), "Open Picture");
    EXPECT_EQ(asked.initialFolder, startFolder);
    ASSERT_GE(asked.filters.size(), 2u);
    EXPECT_EQ(win32::Utf16ToUtf8(asked.filters[0].first), "All Files");
    EXPECT_EQ(asked.filterIndex, 1); // the all-pictures entry
    EXPECT_EQ(win32::Utf16ToUtf8(asked.filters[2].second), "*.LSQ");
    ASSERT_EQ(dialog.chosen.size(), size_t(CImageOpenDialog::kMostChosen));
    EXPECT_EQ(win32::Utf16ToUtf8(dialog.chosen.front()), (folder / name(9999)).string());
    EXPECT_EQ(win32::Utf16ToUtf8(dialog.chosen.back()), (folder / name(0)).string());
    EXPECT_FALSE(dialog.skipped);
    EXPECT_EQ(dialog.filterIndex, 1); // the chosen entry's number less one
    EXPECT_EQ(CImageOpenDialog::LastFolder(), startFolder);

    // Read as pictures: a file that is none is left out and marked.
    dialog.lsqFiles = false;
    imagetest::WriteFile((folder / "zzz.jpg").string(), {'n', 'o', 't'});
    paths = {Wide((folder / "zzz.jpg").string()), Wide(tiny)};
    ASSERT_TRUE(dialog.DoModal());
    ASSERT_EQ(dialog.chosen.size(), 1u);
    EXPECT_EQ(win32::Utf16ToUtf8(dialog.chosen[0]), tiny);
    EXPECT_TRUE(dialog.skipped);
    paths = {Wide((folder / "zzz.jpg").string())};
    EXPECT_FALSE(dialog.DoModal());
}

TEST_F(OpeningAndCopying, previewTheSelectedFileBesideTheDialog)
{
    const std::string flowerCopy = (folder / "flower.jpg").string();
    fs::copy_file(kFlower, flowerCopy);
    CImageOpenDialog dialog;
    dialog.module = module;
    dialog.owner = owner;
    dialog.previewOn = true;
    dialog.options = IOD_EXTRA_CHECKBOX;
    const std::u16string start = Wide(flowerCopy);
    dialog.initialFile = start.c_str();
    std::string seen;
    bool extraShown = false;
    RunStep([&] {
        HWND box = FindWindowW(nullptr, u"Open Picture");
        ASSERT_NE(box, nullptr);
        HWND part = GetParent(GetDlgItem(FindWindowExW(box, nullptr, u"#32770", nullptr), IDC_IMAGE_OPEN_PREVIEW));
        ASSERT_NE(part, nullptr);
        extraShown = IsWindowVisible(GetDlgItem(part, IDC_IMAGE_OPEN_EXTRA)) != FALSE;
        // Choosing the file previews it and shows its details.
        SetDlgItemTextW(box, edt1, u"flower.jpg");
        WCHAR text[64] = {};
        for (int id : {IDC_IMAGE_OPEN_FORMAT, IDC_IMAGE_OPEN_WIDTH, IDC_IMAGE_OPEN_HEIGHT, IDC_IMAGE_OPEN_DEPTH})
        {
            GetDlgItemTextW(part, id, text, 64);
            seen += win32::Utf16ToUtf8(text) + "|";
        }
        HWND frame = GetDlgItem(part, IDC_IMAGE_OPEN_FRAME);
        EXPECT_TRUE(IsWindowVisible(frame));
        HWND viewWindow = GetWindow(frame, GW_CHILD);
        ASSERT_NE(viewWindow, nullptr);
        EXPECT_TRUE(IsWindowVisible(viewWindow));
        win::test::PumpUntil([&] { return win::test::RenderWindow(viewWindow).At(2, 2) != RGB(255, 255, 255); }, 5000);
        win::test::SavePng(win::test::RenderWindow(box), viewtest::ArtifactFolder() + "/open-dialog.png");
        // The same file again changes nothing; the extra box's state comes back.
        SetDlgItemTextW(box, edt1, u"flower.jpg");
        CheckDlgButton(part, IDC_IMAGE_OPEN_EXTRA, BST_CHECKED);
        SendMessageW(part, WM_COMMAND, MAKEWPARAM(IDC_IMAGE_OPEN_EXTRA, BN_CLICKED), 0);
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_TRUE(dialog.DoModal());
    EXPECT_TRUE(extraShown);
    EXPECT_EQ(seen, "JPG|2268|1512|True colour (24 bits)|");
    ASSERT_EQ(dialog.chosen.size(), 1u);
    EXPECT_EQ(win32::Utf16ToUtf8(dialog.chosen[0]), flowerCopy);
    EXPECT_EQ(dialog.options & IOD_EXTRA_CHECKBOX, IOD_EXTRA_CHECKBOX);
    EXPECT_TRUE(dialog.previewOn);
}
} // namespace

} // namespace image_open_dialog_test
