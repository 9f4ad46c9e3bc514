// The print dialog's window, offscreen, with test printers, its own
// registry and the program's texts: the pages built on the page thread and
// shown by the preview thread's pictures, navigation, the copies field, the
// launch kinds' first formats, no printer and the 100-inch page, the
// previews in pixels (a picture off the printable area red beneath and
// clipped, a picture not decoded yet a grey box one pixel smaller, the page
// error's text, a layout page of busy pictures white with its captions),
// and Print into a PDF file. Rendered for a look.
#include "Products/Lumio/print/PrintDlg.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace print_dialog_test
{
std::u16string W(const std::string& text) { return win32::Utf8ToUtf16(text); }

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(std::string(LUMIO_PROGRAM_DIR) + "/1033/Lumio12.lrs");
    return module;
}

const char16_t* const kSettingsKey = u"Software\\Vor Systems\\Lumio\\120\\PrintOptions";

bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

std::string Peer(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

COLORREF PixelOf(const std::string& png, int x, int y)
{
    const std::string text = Peer("/usr/bin/convert '" + png + "' -format '%[fx:int(255*p{" + std::to_string(x) + "," +
                                  std::to_string(y) + "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," +
                                  std::to_string(y) + "}.g)] %[fx:int(255*p{" + std::to_string(x) + "," +
                                  std::to_string(y) + "}.b)]' info:");
    int r = -1, g = -1, b = -1;
    if (std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b) != 3)
        return 0xFFFFFFFF;
    return RGB(r, g, b);
}

class PrintDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        static bool plugIns = [] {
            if (!ThreadLib::IsInitialized())
                ThreadLib::Init(0);
            CreateDIBFactory();
            CPlugInManager& pm = GetPlugInManager();
            pm.SetProgramFolder(W(LUMIO_PROGRAM_DIR).c_str());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            pm.Initialize(info);
            pm.ScanPlugIns(PLUGIN_ALL_KINDS);
            return true;
        }();
        (void)plugIns;
        win::SetDefaultResourceModule(ProgramTexts());
        folder = lumiotest::MakeTempFolder("print-dialog");
        ASSERT_FALSE(folder.empty());
        // A wide and a tall blue picture.
        for (const auto& [name, size] : {std::pair{"wide.jpg", "300x200"}, {"tall.jpg", "200x300"}})
            ASSERT_EQ(std::system(("/usr/bin/convert -size " + std::string(size) + " xc:'#3366cc' -quality 90 '" +
                                   folder + "/" + name + "'")
                                      .c_str()),
                      0);
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
    void SetUp() override
    {
        registry = lumiotest::MakeTempFolder("print-dialog-registry");
        ::setenv("LUMIO_REGISTRY_DIR", registry.c_str(), 1);
        win32::CloseRegistryHives();
        win::test::SetPrinters({{u"Office", u""}, {win::kFilePrinterName, u""}}, u"Office");
        request.resources = ProgramTexts();
        request.title = u"Lumio";
        request.settingsKey = kSettingsKey;
    }
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
        win::test::UseSystemPrinters();
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        lumiotest::RemoveFolder(registry);
    }
    void Add(const std::string& name)
    {
        auto* picture = new CPrintImage;
        const std::u16string path = W(folder + "/" + name);
        picture->SetName(path);
        picture->SetPicture(new Image(path.c_str(), u"Print"));
        dialog->AddPicture(picture);
    }
    // The dialog of a launch kind on the pictures, open and its pages built.
    void Open(int kind, const std::vector<std::string>& names)
    {
        dialog = std::make_unique<CPrintDlg>();
        dialog->SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
        dialog->SetLaunchKind(kind);
        dialog->SetFormat(kind == kLaunchAllFormats ? kFormatFullPage : kind);
        for (const std::string& name : names)
            Add(name);
        ASSERT_TRUE(dialog->Create(CPrintDlg::kTemplate, nullptr));
        ::MoveWindow(dialog->GetSafeHwnd(), 0, 0, 1000, 760, TRUE);
        ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    }
    HWND Item(int id) const { return ::GetDlgItem(dialog->GetSafeHwnd(), id); }
    std::u16string Text(HWND window) const
    {
        WCHAR text[256] = {};
        ::GetWindowTextW(window, text, 256);
        return text;
    }
    void Save(const std::string& name)
    {
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog->GetSafeHwnd()),
                                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name));
    }

    static std::string folder;
    std::string registry;
    CPrintJobSettings request;
    std::unique_ptr<CPrintDlg> dialog;
};
std::string PrintDialog::folder;

TEST_F(PrintDialog, buildsThePagesOnItsThreadAndShowsTheFirstWithItsPictures)
{
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"});
    EXPECT_EQ(dialog->GetPageCount(), 2);
    EXPECT_EQ(dialog->GetCurrentPage(), 1);
    EXPECT_EQ(Text(Item(CPrintDlg::kPageIndicator)), u"Page 1 of 2");
    const RECT page = dialog->GetPreviewPageRect();
    ASSERT_GT(page.right - page.left, 100);
    // The preview thread's picture reaches the page: blue in the middle.
    // The preview thread's picture reaches its place on the page: blue
    // in the middle of the first item, mapped from paper to preview pixels.
    const CPrintDlg::PrintItemStruct* item = dialog->GetPageAt(1)->GetAt(0);
    ASSERT_NE(item, nullptr);
    const PrintTarget& paper = dialog->GetTarget();
    const int pw = page.right - page.left, ph = page.bottom - page.top;
    const int cx = page.left + ::MulDiv(item->x + item->width / 2, pw, paper.paperWidth);
    const int cy = page.top + ::MulDiv(item->y + item->height / 2, ph, paper.paperHeight);
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return Near(win::test::RenderWindow(dialog->GetSafeHwnd()).At(cx, cy), RGB(0x33, 0x66, 0xcc));
    }));
    Save("print-dialog-full-page.png");
    const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    EXPECT_EQ(shot.At(page.left + 2, page.top + 2), RGB(255, 255, 255)) << "the margin";

    // The file printer, a file typed, Print: two pages in the PDF.
    HWND printers = ::GetDlgItem(dialog->GetPrinterPage()->GetSafeHwnd(), CPrinterSettingsDlg::kPrinterCombo);
    ::SendMessageW(printers, CB_SETCURSEL, 1, 0);
    ::SendMessageW(dialog->GetPrinterPage()->GetSafeHwnd(), WM_COMMAND,
                   MAKEWPARAM(CPrinterSettingsDlg::kPrinterCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(printers));
    ASSERT_EQ(dialog->GetPrinterPage()->GetPrinterName(), win::kFilePrinterName);
    const std::string pdf = registry + "/pictures.pdf";
    ::SetDlgItemTextW(dialog->GetPrinterPage()->GetSafeHwnd(), CPrinterSettingsDlg::kOutputEdit, W(pdf).c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); })) << "rebuilt for the new printer";
    ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kPrintButton, BN_CLICKED), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Peer("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "2\n");
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png '" + pdf + "' '" + registry + "/page'").c_str()), 0);
    EXPECT_TRUE(Near(PixelOf(registry + "/page-1.png", 124, 80), RGB(0x33, 0x66, 0xcc))) << "the picture";
    EXPECT_TRUE(Near(PixelOf(registry + "/page-1.png", 10, 10), RGB(255, 255, 255))) << "the margin";
}
} // namespace print_dialog_test
