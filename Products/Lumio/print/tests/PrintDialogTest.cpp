// The print dialog's window, offscreen, with test printers, its own
// registry and the program's texts: the pages built on the page thread and
// shown by the preview thread's pictures, navigation, the copies field, the
// launch kinds' first formats, no printer and the 100-inch page, the
// previews in pixels (a picture off the printable area red beneath and
// clipped, a picture not decoded yet a grey box one pixel smaller, the page
// error's text, a layout page of busy pictures white with its captions),
// and Print into a PDF file. Rendered for a look.
#include "Products/Lumio/print/PrintDlg.h"

#include "Common/foundation/ProgressWindow.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/src/RegionalSettings.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

namespace print_dialog_test
{
std::u16string W(const std::string& text) { return win32::Utf8ToUtf16(text); }

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(std::string(LUMIO_PROGRAM_DIR) + "/1033/Lumio12.lrs");
    return module;
}

std::u16string LoadPrintTextForTest(UINT id)
{
    WCHAR text[512] = {};
    const int length = ::LoadStringW(ProgramTexts(), id, text, 512);
    return std::u16string(text, std::size_t(std::max(length, 0)));
}

const char16_t* const kSettingsKey = u"Software\\Vor Systems\\Lumio\\120\\PrintOptions";

bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

// Runs a step inside the next modal loop (a dialog the code under test
// opens and waits for): posted to a hidden window of our own before the
// dialog starts, delivered once its loop pumps.
constexpr UINT kModalStep = WM_APP + 77;
std::function<void()>& PendingStep()
{
    static std::function<void()> step;
    return step;
}
LRESULT StepProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kModalStep)
    {
        if (auto step = std::move(PendingStep()))
            step();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}
void RunInNextModalLoop(std::function<void()> step)
{
    static HWND driver = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = StepProc;
        wc.lpszClassName = u"PrintTestStepDriver";
        ::RegisterClassW(&wc);
        return ::CreateWindowExW(0, u"PrintTestStepDriver", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    PendingStep() = std::move(step);
    ::PostMessageW(driver, kModalStep, 0, 0);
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
    void Add(const std::string& name) { Add(*dialog, name); }
    static void Add(CPrintDlg& to, const std::string& name)
    {
        auto* picture = new CPrintImage;
        const std::u16string path = W(folder + "/" + name);
        picture->SetName(path);
        picture->SetPicture(new Image(path.c_str(), u"Print"));
        to.AddPicture(picture);
    }
    // The dialog of a launch kind on the pictures, open and its pages built;
    // `before` changes the dialog before its window is made.
    void Open(int kind, const std::vector<std::string>& names, const std::function<void(CPrintDlg&)>& before = {})
    {
        dialog = std::make_unique<CPrintDlg>();
        dialog->SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
        dialog->SetLaunchKind(kind);
        dialog->SetFormat(kind == kLaunchAllFormats ? kFormatFullPage : kind);
        for (const std::string& name : names)
            Add(name);
        if (before)
            before(*dialog);
        ASSERT_TRUE(dialog->Create(CPrintDlg::kTemplate, nullptr));
        ::MoveWindow(dialog->GetSafeHwnd(), 0, 0, 1000, 760, TRUE);
        // Settled: the pages built and the focus on Print, where the dialog puts it after them.
        ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady() && !dialog->IsFocusPending(); }));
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
// Each row: the launch kind, the "CurPrintFormat" stored (0: none), the
// format the dialog opens in and the caption's last part.
TEST_F(PrintDialog, opensEachLaunchKindInItsFirstFormat)
{
    struct Case
    {
        int kind;
        DWORD stored;
        int format;
        const char16_t* caption;
    };
    const Case cases[] = {
        {kLaunchAllFormats, 0, kFormatFullPage, u"Lumio - Print"},
        {kLaunchAllFormats, 3, kFormatFullPage, u"Lumio - Print"}, // a format kind 0 does not offer
        {kLaunchAllFormats, 2, kFormatContactSheet, u"Lumio - Print Contact Sheet"},
        {kLaunchAllFormats, 4, kFormatLayouts, u"Lumio - Print"},
        {kLaunchFullPage, 2, kFormatFullPage, u"Lumio - Print"},
        {kLaunchContactSheet, 1, kFormatContactSheet, u"Lumio - Print Contact Sheet"},
        {kLaunchContactSheetFiles, 1, kFormatContactSheetFiles, u"Lumio - Create Contact Sheet"},
        {kLaunchLayouts, 1, kFormatLayouts, u"Lumio - Print"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " with " + std::to_string(c.stored));
        {
            CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
            if (c.stored)
                key.SetDWORD(u"CurPrintFormat", c.stored);
            else
                key.DeleteValue(u"CurPrintFormat");
        }
        Open(c.kind, {"wide.jpg", "tall.jpg"});
        EXPECT_EQ(dialog->GetFormat(), c.format);
        EXPECT_EQ(Text(dialog->GetSafeHwnd()), c.caption);
        // The radio buttons only where the user chooses the format.
        EXPECT_EQ(::IsWindowVisible(Item(CPrintDlg::kFullPageRadio)) != FALSE, c.kind == kLaunchAllFormats);
        EXPECT_EQ(::IsWindowVisible(Item(CPrintDlg::kLayoutListBox)) != FALSE, c.format == kFormatLayouts);
        EXPECT_GT(dialog->GetPageCount(), 0);
        if (c.stored == 0 || c.kind != kLaunchAllFormats)
            Save("print-dialog-kind-" + std::to_string(c.kind) + "-format-" + std::to_string(c.format) + ".png");
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
}

// The copies of layouts: typed as a person types them, 0 becomes 1 and
// 1000 becomes 999 with a beep; 3 is taken and rebuilds the pages.
TEST_F(PrintDialog, keepsTheCopiesOfLayoutsBetweenOneAnd999WithABeep)
{
    namespace input = win::test::input;
    Open(kLaunchLayouts, {"wide.jpg", "tall.jpg"});
    ASSERT_EQ(dialog->GetPageCount(), 2) << "one picture filling each sheet";
    HWND copies = Item(CPrintDlg::kCopiesEdit);
    struct Case
    {
        const char16_t* typed;
        const char16_t* shown;
        bool beeps;
    };
    const Case cases[] = {{u"0", u"1", true}, {u"1000", u"999", true}, {u"3", u"3", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.typed));
        ::SetFocus(copies);
        ::SendMessageW(copies, EM_SETSEL, 0, -1);
        const int beeps = win::MessageBeepCount();
        ASSERT_TRUE(input::TypeKeys(copies, c.typed));
        win::test::PumpUntilIdle();
        EXPECT_EQ(Text(copies), c.shown);
        EXPECT_EQ(win::MessageBeepCount() > beeps, c.beeps);
    }
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady() && dialog->GetPageCount() == 6; }))
        << dialog->GetPageCount();
}

// A heading of the layout list is passed over in the direction the
// selection moved: down to the next layout, up to the one before.
TEST_F(PrintDialog, passesOverALayoutHeadingInTheDirectionOfTravel)
{
    Open(kLaunchLayouts, {"wide.jpg"});
    HWND list = Item(CPrintDlg::kLayoutListBox);
    CLayoutList& layouts = *dialog->GetLayoutList();
    ASSERT_EQ(layouts.IdentifierAt(0), 0) << "a heading first";
    ASSERT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "the first layout chosen";
    int heading = -1;
    for (int i = 2; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
        if (layouts.IdentifierAt(i) == 0)
        {
            heading = i;
            break;
        }
    ASSERT_GT(heading, 1);
    auto choose = [&](int index) {
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kLayoutListBox, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        return int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    };
    EXPECT_EQ(choose(heading), heading + 1) << "moving down";
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedLayout, layouts.IdentifierAt(heading + 1));
    EXPECT_EQ(choose(heading), heading - 1) << "moving up";
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedLayout, layouts.IdentifierAt(heading - 1));
    // The heading at the top has nothing above it: the row below it.
    EXPECT_EQ(choose(0), 1);
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedLayout, 1);
}

// A rebuild takes every pending preview message off the queue first, so
// that no item of the pages it frees is ever painted.
TEST_F(PrintDialog, dropsThePendingPreviewMessagesBeforeARebuild)
{
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"});
    ASSERT_TRUE(dialog->StopPreviewThread());
    const CPrintDlg::PrintItemStruct* old = dialog->GetPageAt(1)->GetAt(0);
    for (int i = 0; i < 3; ++i)
        ::PostMessageW(dialog->GetSafeHwnd(), CPrintDlg::kPreviewReadyMessage, 0, reinterpret_cast<LPARAM>(old));
    ASSERT_TRUE(dialog->RebuildPages(FALSE));
    MSG pending{};
    EXPECT_FALSE(::PeekMessageW(&pending, dialog->GetSafeHwnd(), CPrintDlg::kPreviewReadyMessage,
                                CPrintDlg::kPreviewReadyMessage, PM_NOREMOVE));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
}

// Without a printer the desktop's printer set-up runs and is waited for:
// a printer it adds is chosen; without one the dialog says so (13357) and
// does not open. A printer whose device context cannot be made gives a
// sheet of 100 inches square at 300 dots per inch: the preview is square.
// A rebuild stops the builder at work and starts another: a "pages built"
// word of any builder but the latest (the stopped one's is already on its
// way) neither marks the new pages ready while they are being built nor
// waits for the new builder; the latest builder's word does.
TEST_F(PrintDialog, takesThePagesAsReadyOnlyFromTheLatestBuilder)
{
    Open(kLaunchFullPage, {"wide.jpg", "tall.jpg", "wide.jpg"});
    ASSERT_TRUE(dialog->RebuildPages(FALSE));
    EXPECT_FALSE(dialog->ArePagesReady());
    ::SendMessageW(dialog->GetSafeHwnd(), CPrintDlg::kPagesBuiltMessage, /*build=*/0, 0);
    EXPECT_FALSE(dialog->ArePagesReady()) << "an earlier builder's word";
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    EXPECT_EQ(dialog->GetPageCount(), 3);
    EXPECT_TRUE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton)));
}

TEST_F(PrintDialog, withoutAPrinterTheSetUpRunsAndElseTheDialogDoesNotOpen)
{
    std::vector<std::u16string> boxes;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    win::test::SetPrinters({}, u"");
    int setups = 0;
    win::test::SetPrinterSetup([&] {
        ++setups;
        return 0;
    });
    dialog = std::make_unique<CPrintDlg>();
    dialog->SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
    dialog->SetLaunchKind(kLaunchAllFormats);
    dialog->Create(CPrintDlg::kTemplate, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(setups, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadPrintTextForTest(13357));
    EXPECT_EQ(dialog->GetPrinterPage(), nullptr) << "no page";
    EXPECT_FALSE(dialog->IsWindowVisible()) << "the dialog ended";
    if (dialog->GetSafeHwnd())
        ::DestroyWindow(dialog->GetSafeHwnd());
    dialog.reset();

    // The set-up adds a printer: the dialog opens on it.
    win::test::SetPrinterSetup([&] {
        ++setups;
        win::test::SetPrinters({{u"Added", u""}}, u"Added");
        return 0;
    });
    Open(kLaunchAllFormats, {"wide.jpg"});
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(dialog->GetPrinterPage()->GetPrinterName(), u"Added");
    EXPECT_EQ(boxes.size(), 1u);
    win::test::SetPrinterSetup(nullptr);
    win::SetMessageBoxAnswerer(previous);

    // A printer the print system does not know.
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    EXPECT_EQ(dialog->SetPrinter(&mode, u"Gone"), 1);
    EXPECT_EQ(dialog->GetTarget().paperWidth, 30000);
    EXPECT_EQ(dialog->GetTarget().paperHeight, 30000);
    EXPECT_EQ(dialog->GetTarget().dpiX, 300);
    const RECT page = dialog->GetPreviewPageRect();
    EXPECT_EQ(page.right - page.left, page.bottom - page.top);
    Save("print-dialog-no-printer.png");
    EXPECT_EQ(dialog->SetPrinter(nullptr, u"Gone"), 4) << "no settings: the name's length";
    EXPECT_EQ(dialog->SetPrinter(&mode, u""), 0);
}

// The preview's marks, on a sheet the size of the preview page so that a
// sheet pixel is a screen pixel.
class PrintPreview : public PrintDialog
{
protected:
    // A sheet of the preview page's size at 100 dots per inch, the pages
    // built again on it.
    void OneToOne()
    {
        ASSERT_TRUE(dialog->StopPreviewThread());
        const RECT page = dialog->GetPreviewPageRect();
        PrintTarget sheet = dialog->GetTarget();
        sheet.paperWidth = page.right - page.left;
        sheet.paperHeight = page.bottom - page.top;
        sheet.dpiX = sheet.dpiY = 100;
        dialog->SetTarget(sheet);
        ASSERT_TRUE(dialog->RebuildPages(FALSE));
        ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
        const RECT same = dialog->GetPreviewPageRect();
        ASSERT_EQ(same.right - same.left, sheet.paperWidth);
    }
    // The pictures' locks held by another thread (a decode going on).
    void HoldPictures()
    {
        std::promise<void> held;
        holder = std::thread([this, &held] {
            for (int i = 0; i < dialog->Pictures().GetCount(); ++i)
                dialog->Pictures().GetAt(i)->Lock();
            held.set_value();
            release.get_future().wait();
            for (int i = 0; i < dialog->Pictures().GetCount(); ++i)
                dialog->Pictures().GetAt(i)->Unlock();
        });
        held.get_future().wait();
    }
    void TearDown() override
    {
        if (holder.joinable())
        {
            release.set_value();
            holder.join();
        }
        PrintDialog::TearDown();
    }
    // A pixel of the preview, in sheet pixels.
    COLORREF At(const win::test::Image& shot, int x, int y) const
    {
        const RECT page = dialog->GetPreviewPageRect();
        return shot.At(page.left + x, page.top + y);
    }
    // A pixel of the preview at a point of the sheet, scaled as the preview scales it.
    COLORREF Mapped(const win::test::Image& shot, int x, int y) const
    {
        const RECT page = dialog->GetPreviewPageRect();
        const PrintTarget& sheet = dialog->GetTarget();
        return shot.At(page.left + ::MulDiv(x, page.right - page.left, sheet.paperWidth),
                       page.top + ::MulDiv(y, page.bottom - page.top, sheet.paperHeight));
    }
    std::promise<void> release;
    std::thread holder;
};

TEST_F(PrintPreview, showsAPictureBeyondTheMarginsRedBeneathAndClipped)
{
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().iLastUsedFormat = 4; // 8 x 10 in: wider than the printable part
    });
    OneToOne();
    const CPrintDlg::PrintItemStruct* item = dialog->GetPageAt(1)->GetAt(0);
    const int margin = int(dialog->GetFullPageSettings().MarginLeft * 100);
    ASSERT_LT(item->x, margin) << "the picture starts inside the left margin";
    const int y = item->y + item->height / 2;
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return Near(At(win::test::RenderWindow(dialog->GetSafeHwnd()), margin + 5, y), RGB(0x33, 0x66, 0xcc));
    }));
    const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    Save("print-preview-beyond-margins.png");
    EXPECT_EQ(At(shot, margin / 2, y), RGB(255, 0, 0)) << "red under the part in the margin";
    ASSERT_GT(item->y, 10);
    EXPECT_EQ(At(shot, margin / 2, item->y - 5), RGB(255, 255, 255)) << "white paper above it";
}

TEST_F(PrintPreview, showsAPictureBeingDecodedAsAGreyBoxOnePixelSmaller)
{
    // Half-inch side margins: the wide picture spans the printable width
    // (its bottom is free), the tall one its height (its right side is free).
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().MarginLeft = d.GetFullPageSettings().MarginRight = 0.5f;
    });
    OneToOne();
    ASSERT_TRUE(dialog->StopPreviewThread());
    HoldPictures();
    const COLORREF grey = RGB(128, 128, 128);
    ::InvalidateRect(dialog->GetSafeHwnd(), nullptr, FALSE);
    win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    Save("print-preview-busy.png");
    const CPrintDlg::PrintItemStruct* wide = dialog->GetPageAt(1)->GetAt(0);
    const int bottom = wide->y + wide->height, midX = wide->x + wide->width / 2;
    EXPECT_EQ(At(shot, midX, wide->y + wide->height / 2), grey);
    EXPECT_EQ(At(shot, midX, bottom - 2), grey);
    EXPECT_EQ(At(shot, midX, bottom - 1), RGB(255, 255, 255)) << "the last row left out";
    ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kNextButton, BN_CLICKED), 0);
    ASSERT_EQ(dialog->GetCurrentPage(), 2);
    ::InvalidateRect(dialog->GetSafeHwnd(), nullptr, FALSE);
    shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    const CPrintDlg::PrintItemStruct* tall = dialog->GetPageAt(2)->GetAt(0);
    const int right = tall->x + tall->width, midY = tall->y + tall->height / 2;
    EXPECT_EQ(At(shot, right - 2, midY), grey);
    EXPECT_EQ(At(shot, right - 1, midY), RGB(255, 255, 255)) << "the last column left out";
}

TEST_F(PrintPreview, saysSoWhenNoPageCanBeBuilt)
{
    Open(kLaunchContactSheet, {"wide.jpg", "tall.jpg"}, [](CPrintDlg& d) {
        ContactSheetSettings& s = d.GetContactSheetSettings();
        s.MarginLeft = s.MarginRight = 4.1f; // no cell fits between them
    });
    EXPECT_TRUE(dialog->HasPageError());
    EXPECT_EQ(Text(Item(CPrintDlg::kPageIndicator)), u"Page 0 of 0");
    EXPECT_FALSE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton)));
    EXPECT_FALSE(::IsWindowEnabled(Item(CPrintDlg::kNextButton)));
    const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    Save("print-preview-page-error.png");
    // The preview area: its face colour, and the text's dark pixels in its middle row band.
    RECT area{};
    ::GetWindowRect(Item(CPrintDlg::kPreviewArea), &area);
    ::MapWindowPoints(nullptr, dialog->GetSafeHwnd(), reinterpret_cast<POINT*>(&area), 2);
    int dark = 0, white = 0;
    const int middle = (area.top + area.bottom) / 2;
    for (int y = middle - 12; y <= middle + 12; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            const COLORREF c = shot.At(x, y);
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
            white += c == RGB(255, 255, 255);
        }
    EXPECT_GT(dark, 20) << "the text";
    EXPECT_EQ(white, 0) << "no sheet";
}

TEST_F(PrintPreview, showsALayoutOfBusyPicturesWhiteWithItsCaptions)
{
    Open(kLaunchLayouts, {"wide.jpg", "tall.jpg"});
    HWND list = Item(CPrintDlg::kLayoutListBox);
    int named = -1;
    for (int i = 0; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
        if (dialog->GetLayoutList()->IdentifierAt(i) == 3)
            named = i;
    ASSERT_GE(named, 0) << "the layout of named cells";
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(named), 0);
    ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kLayoutListBox, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    ASSERT_TRUE(dialog->StopPreviewThread());
    HoldPictures();
    ::InvalidateRect(dialog->GetSafeHwnd(), nullptr, FALSE);
    const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    Save("print-preview-layout-busy.png");
    const CPrintDlg::PrintPageStruct* page = dialog->GetPageAt(1);
    ASSERT_EQ(page->GetCount(), 2);
    for (int i = 0; i < page->GetCount(); ++i)
    {
        const CPrintDlg::PrintItemStruct* item = page->GetAt(i);
        EXPECT_EQ(Mapped(shot, item->x + item->width / 2, item->y + item->height / 2), RGB(255, 255, 255))
            << "busy: the cell left white";
        EXPECT_FALSE(item->captionText.empty());
        int dark = 0;
        const RECT& c = item->captionRect;
        for (int y = c.top; y < c.bottom; y += 3)
            for (int x = c.left; x < c.right; x += 3)
                dark += GetRValue(Mapped(shot, x, y)) < 128;
        EXPECT_GT(dark, 10) << "the caption " << win32::Utf16ToUtf8(item->captionText);
    }
}

// Print jobs with an owner window: on a thread of their own, with the
// progress window (13331) and its Cancel.
class AJobWithAnOwner : public PrintDialog
{
protected:
    void SetUp() override
    {
        PrintDialog::SetUp();
        // Any window of the program will do: a dialog of its texts, never shown.
        ownerWindow = std::make_unique<CDialog>(COverwriteWarning::kTemplate);
        ASSERT_TRUE(ownerWindow->Create(COverwriteWarning::kTemplate, nullptr));
        owner = ownerWindow->GetSafeHwnd();
        request.owner = owner;
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        pdf = registry + "/job.pdf";
    }
    void TearDown() override
    {
        win::test::SetPrinterPageFailures(nullptr);
        win::SetMessageBoxAnswerer(previousAnswerer);
        PrintDialog::TearDown();
        if (ownerWindow && ownerWindow->GetSafeHwnd())
            ::DestroyWindow(ownerWindow->GetSafeHwnd());
    }
    // The file printer into job.pdf, then Print; back once the job's thread has ended.
    void PrintIntoFile()
    {
        HWND page = dialog->GetPrinterPage()->GetSafeHwnd();
        HWND printers = ::GetDlgItem(page, CPrinterSettingsDlg::kPrinterCombo);
        ::SendMessageW(printers, CB_SETCURSEL, 1, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(CPrinterSettingsDlg::kPrinterCombo, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(printers));
        ::SetDlgItemTextW(page, CPrinterSettingsDlg::kOutputEdit, W(pdf).c_str());
        ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
        ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kPrintButton, BN_CLICKED), 0);
        EXPECT_TRUE(dialog->IsPrinting()) << "on the job's thread";
        ASSERT_TRUE(win::test::PumpUntil([&] { return !dialog->IsPrinting(); }));
    }
    int PageFailureBoxes() const
    {
        int n = 0;
        for (const win::MessageBoxRequest& box : boxes)
            n += box.caption == u"A page could not be printed.";
        return n;
    }
    int PdfPages() const { return std::atoi(Peer("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'").c_str()); }

    std::unique_ptr<CDialog> ownerWindow;
    HWND owner = nullptr;
    std::string pdf;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
};

// Each row: the format, which StartPage and EndPage calls fail (page
// numbers of the document), the messages 13333 and the pages in the PDF.
TEST_F(AJobWithAnOwner, reportsEachFailingPageOnceAndGoesOnWithTheNext)
{
    struct Case
    {
        int kind;
        std::set<int> failingStarts, failingEnds;
        int messages, pages;
    };
    const Case cases[] = {
        {kLaunchFullPage, {2}, {}, 1, 3},
        {kLaunchFullPage, {2}, {3}, 2, 2},
        {kLaunchFullPage, {}, {1, 4}, 2, 2},
        {kLaunchContactSheet, {1}, {}, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.failingStarts.size()) + " starts, " +
                     std::to_string(c.failingEnds.size()) + " ends");
        boxes.clear();
        std::filesystem::remove(pdf);
        Open(c.kind, {"wide.jpg", "tall.jpg", "wide.jpg", "tall.jpg"});
        win::test::SetPrinterPageFailures([&c](int call, int page) {
            return call == 0 ? c.failingStarts.count(page) > 0 : c.failingEnds.count(page) > 0;
        });
        PrintIntoFile();
        win::test::SetPrinterPageFailures(nullptr);
        EXPECT_EQ(PageFailureBoxes(), c.messages);
        if (c.pages > 0)
            EXPECT_EQ(PdfPages(), c.pages);
        EXPECT_EQ(dialog->GetPageCount(), 0) << "the pages go with the job";
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
}

// A picture that can no longer be read when its page is printed (gone
// since the pages were built): the progress window says which picture it
// is reading; the question whether to go on names the file (13335, caption
// 13333). OK goes on: the picture's missing pixels are reported with its
// path (13336, 13337) and the next page is printed. Cancel cancels the
// job, the page it was at with it, without the second report.
TEST_F(AJobWithAnOwner, asksWhetherToGoOnWhenAPictureCannotBeRead)
{
    const std::string gone = folder + "/gone.jpg";
    for (const int answer : {IDOK, IDCANCEL})
    {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        std::filesystem::copy_file(folder + "/wide.jpg", gone,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(pdf);
        boxes.clear();
        Open(kLaunchFullPage, {"gone.jpg", "tall.jpg"});
        ASSERT_EQ(dialog->GetPageCount(), 2);
        std::filesystem::remove(gone);
        std::u16string progressText;
        win::SetMessageBoxAnswerer(
            [&](const win::MessageBoxRequest& box)
            {
                boxes.push_back(box);
                if (HWND progress = ::FindWindowW(nullptr, u"Printing"))
                    progressText = Text(::GetDlgItem(progress, IDC_PROGRESS_TEXT));
                return box.caption == LoadPrintTextForTest(13333) ? answer : IDOK;
            });
        PrintIntoFile();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"gone.jpg could not be read. Go on printing without it?");
        EXPECT_EQ(boxes[0].caption, LoadPrintTextForTest(13333));
        EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
        if (answer == IDOK)
        {
            EXPECT_EQ(progressText, u"Printing gone.jpg [1]") << "the picture the job is at";
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text,
                      u"The picture could not be printed: " + W(gone) + u"\nIt has no pixels to print.");
            EXPECT_EQ(PdfPages(), 2);
        }
        else
        {
            EXPECT_EQ(progressText, u"Reading gone.jpg [1]");
            EXPECT_EQ(boxes.size(), 1u) << "nothing more once cancelled";
            EXPECT_FALSE(std::filesystem::exists(pdf)) << "the job ends, the page it was at with it";
        }
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
}

// A layout of one picture filling each sheet prints a page per picture,
// the picture over the sheet's middle.
TEST_F(AJobWithAnOwner, printsEachLayoutPageIntoTheDocument)
{
    Open(kLaunchLayouts, {"wide.jpg", "tall.jpg"});
    ASSERT_EQ(dialog->GetPageCount(), 2);
    PrintIntoFile();
    EXPECT_EQ(PdfPages(), 2);
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png '" + pdf + "' '" + registry + "/layout'").c_str()), 0);
    EXPECT_TRUE(Near(PixelOf(registry + "/layout-1.png", 124, 175), RGB(0x33, 0x66, 0xcc)));
    EXPECT_TRUE(Near(PixelOf(registry + "/layout-2.png", 124, 175), RGB(0x33, 0x66, 0xcc)));
    EXPECT_EQ(PageFailureBoxes(), 0);
}

// Cancel in the progress window after the first page: the document still
// ends (one page), the settings are saved, the dialog closes.
TEST_F(AJobWithAnOwner, endsTheDocumentAndSavesTheSettingsWhenCancelled)
{
    Open(kLaunchFullPage, {"wide.jpg", "tall.jpg", "wide.jpg"});
    bool progressShown = false;
    win::test::SetPrinterPageFailures([&progressShown](int call, int page) {
        if (call == 1 && page == 1)
            if (HWND progress = ::FindWindowW(nullptr, u"Printing"))
            {
                progressShown = true;
                ::SendMessageW(progress, WM_COMMAND, IDCANCEL, 0);
            }
        return false;
    });
    PrintIntoFile();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(PdfPages(), 1);
    EXPECT_EQ(PageFailureBoxes(), 0) << "a cancelled job reports nothing";
    win32::CloseRegistryHives();
    CSettingsKey saved(HKEY_CURRENT_USER, (std::u16string(kSettingsKey) + u"\\FullPage").c_str());
    EXPECT_EQ(saved.GetDWORD(u"nSize", 0), 6u) << "the full-page record written";
    EXPECT_FALSE(::IsWindowVisible(dialog->GetSafeHwnd())) << "closed with IDOK";
}

// The most pixels of one row of a page rendered at 100 dots per inch that
// are neither the red nor the blue half of "halves.png" but a blend of the
// two: a picture enlarged by a filter blends over many; one stretched
// pixel by pixel over one or two.
int BlendedRun(const std::string& pdf, const std::string& prefix)
{
    if (std::system(("pdftoppm -r 100 -png -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()) != 0)
        return -1;
    const win::test::Image page = win::test::LoadPng(prefix + "-1.png");
    std::filesystem::remove(prefix + "-1.png");
    if (page.width == 0)
        return -1;
    int most = 0;
    for (int y = 0; y < page.height; ++y)
    {
        int blended = 0;
        for (int x = 0; x < page.width; ++x)
        {
            const COLORREF c = page.At(x, y);
            blended += GetRValue(c) > 60 && GetRValue(c) < 190 && GetBValue(c) > 60 && GetBValue(c) < 170 &&
                       GetGValue(c) < 80;
        }
        most = std::max(most, blended);
    }
    return most;
}

// A picture printed at a resolution of the printer page's list is
// resampled by its filter to the printer's pixels: full pages and printed
// contact sheets at any resolution, layouts only when that enlarges them
// beyond their cell (600 dpi on this 300-dpi printer). No filter, no
// resolution or no progress window: the decoded pixels, stretched.
TEST_F(AJobWithAnOwner, resamplesAPicturePrintedAtAnotherResolutionByItsFilter)
{
    const std::string halves = folder + "/halves.png";
    ASSERT_EQ(
        std::system(("/usr/bin/convert -size 4x2 xc:'rgb(220,30,30)' -fill 'rgb(30,40,200)' +antialias -draw "
                     "'rectangle 2,0 3,1' '" +
                     halves + "'")
                        .c_str()),
        0);
    struct Case
    {
        const char* what;
        int kind, netDPI, filter;
        bool blended;
    };
    const Case cases[] = {
        {"full page, 75 dpi, triangle", kLaunchFullPage, 75, 1, true},
        {"full page, 75 dpi, the printer's own", kLaunchFullPage, 75, -1, false},
        {"full page, no resampling", kLaunchFullPage, 0, 1, false},
        {"contact sheet, 150 dpi, triangle", kLaunchContactSheet, 150, 1, true},
        {"contact sheet, no resampling", kLaunchContactSheet, 0, 1, false},
        {"layout, 600 dpi, triangle", kLaunchLayouts, 600, 1, true},
        {"layout, 300 dpi: no larger than its cell", kLaunchLayouts, 300, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(pdf);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); // the last job's settings
        Open(c.kind, {"halves.png"},
             [&c](CPrintDlg& d)
             {
                 if (c.kind == kLaunchContactSheet)
                 {
                     d.GetContactSheetSettings().netDPI = short(c.netDPI);
                     d.GetContactSheetSettings().nFilter = c.filter;
                 }
                 else
                 {
                     d.GetFullPageSettings().netDPI = short(c.netDPI);
                     d.GetFullPageSettings().nFilter = c.filter;
                 }
             });
        PrintIntoFile();
        const int run = BlendedRun(pdf, registry + "/resampled");
        ASSERT_GE(run, 0);
        if (c.blended)
            EXPECT_GE(run, 10) << "blended by the filter";
        else
            EXPECT_LE(run, 3) << "stretched pixel by pixel";
        if (c.kind == kLaunchFullPage && c.blended)
            std::filesystem::copy_file(
                pdf, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/print-resampled-full-page.pdf",
                std::filesystem::copy_options::overwrite_existing);
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
    // A job without a progress window prints the picture as decoded.
    CPrintDlg job;
    job.SetPrintRequest(request, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
    job.SetTarget(PrintTarget::OfPrinter(CreateDCW(u"WINSPOOL", win::kFilePrinterName, nullptr, nullptr)));
    job.SetResources(ProgramTexts());
    job.SetDocumentName(u"Lumio");
    job.SetOutputFile(W(pdf));
    job.GetFullPageSettings().netDPI = 75;
    job.GetFullPageSettings().nFilter = 1;
    Add(job, "halves.png");
    job.BuildPages();
    ASSERT_EQ(job.GetPageCount(), 1);
    std::filesystem::remove(pdf);
    EXPECT_EQ(job.RunPrintJob(), 1);
    EXPECT_LE(BlendedRun(pdf, registry + "/unresampled"), 3);
}

// A layout item cropped by 0.2 of a 1000-pixel-wide picture draws the
// window from column 200, 600 wide: each column's red is a quarter of its
// number, so the first drawn column shows 50 and the last about 200.
TEST_F(PrintDialog, drawsALayoutItemThroughItsCropWindow)
{
    const std::string ramp = folder + "/ramp.png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 100x1000 gradient:'rgb(0,0,0)-rgb(250,0,0)' -rotate 90 -flop '" + ramp +
                           "'")
                              .c_str()),
              0);
    ASSERT_EQ(Peer("/usr/bin/convert '" + ramp + "' -format '%w %[fx:int(255*p{200,50}.r)] %[fx:int(255*p{799,50}.r)]' info:"),
              "1000 50 199");
    dialog = std::make_unique<CPrintDlg>();
    Add("ramp.png");
    CPrintDlg::PrintItemStruct item;
    item.picture = dialog->Pictures().GetAt(0);
    item.width = 600;
    item.height = 100;
    item.cropX = 0.2;
    HDC screen = ::GetDC(nullptr);
    HDC canvas = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 600, 100);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(canvas, bitmap);
    ASSERT_TRUE(dialog->PrintLayoutItem(canvas, RECT{0, 0, 600, 100}, &item));
    const COLORREF first = ::GetPixel(canvas, 0, 50), last = ::GetPixel(canvas, 599, 50);
    ::SelectObject(canvas, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(canvas);
    EXPECT_NEAR(GetRValue(first), 50, 2);
    EXPECT_NEAR(GetRValue(last), 200, 2);
}


// ---- the settings pages -------------------------------------------------------------------------

// The pages of an open dialog, driven as the user drives them: text typed
// over an edit's whole text, a list's choice, a button's click, a spin's step.
class PrintPages : public PrintDialog
{
protected:
    void SetUp() override
    {
        PrintDialog::SetUp();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::test::UseRealClock(); // a test that stopped on the test clock
        win::SetMessageBoxAnswerer(previousAnswerer);
        SetRegionalSettingsForTests(nullptr);
        PrintDialog::TearDown();
    }
    // The user's measures and decimal separator from now on.
    static void UseLocale(bool metric, const char16_t* decimal)
    {
        RegionalSettings settings;
        settings.metric = metric;
        settings.decimal = decimal;
        SetRegionalSettingsForTests(&settings);
    }
    static HWND In(CWnd* page, int id) { return ::GetDlgItem(page->GetSafeHwnd(), id); }
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[256] = {};
        ::GetWindowTextW(window, text, 256);
        return text;
    }
    static void Type(HWND edit, const std::u16string& text)
    {
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ASSERT_TRUE(win::test::input::TypeKeys(edit, text));
        win::test::PumpUntilIdle();
    }
    static void Choose(CWnd* page, int id, int index)
    {
        HWND combo = In(page, id);
        ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageW(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    // The item of the combo box whose text is `text`.
    static int IndexOf(CWnd* page, int id, const std::u16string& text)
    {
        return int(::SendMessageW(In(page, id), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())));
    }
    static void Click(CWnd* page, int id)
    {
        ::SendMessageW(In(page, id), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }
    static void Spin(CWnd* page, int id, int delta)
    {
        NMUPDOWN change{};
        change.hdr.hwndFrom = In(page, id);
        change.hdr.idFrom = UINT_PTR(id);
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = delta;
        ::SendMessageW(page->GetSafeHwnd(), WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&change));
    }
    CPrinterSettingsDlg* Printer() const { return dialog->GetPrinterPage(); }
    CPageSettingsDlg* PageSettings() const { return dialog->GetPageSettingsPage(); }
    CFullPageFormatDlg* Sizes() const { return dialog->GetFullPageFormatPage(); }
    // Print into a PDF file through the file printer; its page count and size.
    std::pair<std::string, std::string> PrintToPdf(const std::string& name)
    {
        const int file = IndexOf(Printer(), CPrinterSettingsDlg::kPrinterCombo, win::kFilePrinterName);
        if (Printer()->GetPrinterName() != win::kFilePrinterName)
            Choose(Printer(), CPrinterSettingsDlg::kPrinterCombo, file);
        const std::string pdf = registry + "/" + name;
        ::SetWindowTextW(In(Printer(), CPrinterSettingsDlg::kOutputEdit), W(pdf).c_str());
        EXPECT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
        ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kPrintButton, BN_CLICKED), 0);
        const std::string info = Peer("pdfinfo '" + pdf + "' 2>&1");
        auto field = [&](const std::string& key) {
            const std::size_t at = info.find(key + ":");
            if (at == std::string::npos)
                return std::string("<none>");
            std::size_t from = info.find_first_not_of(' ', at + key.size() + 1);
            return info.substr(from, info.find('\n', from) - from);
        };
        return {field("Pages"), field("Page size")};
    }
    std::vector<std::u16string> boxes;
    win::MessageBoxAnswerer previousAnswerer;
};

// Each printer's status in words, the first state found deciding.
TEST_F(PrintPages, thePrinterPageTellsEachPrintersStatus)
{
    win::test::SetPrinters({{u"Ready", u"Driver A", 0},
                            {u"Busy", u"", PRINTER_STATUS_BUSY | PRINTER_STATUS_OFFLINE},
                            {u"Stopped", u"", PRINTER_STATUS_OFFLINE},
                            {u"Closed", u"", PRINTER_STATUS_NOT_AVAILABLE},
                            {u"Sleeping", u"", PRINTER_STATUS_POWER_SAVE | PRINTER_STATUS_NOT_AVAILABLE},
                            {u"Jammed", u"", PRINTER_STATUS_ERROR}},
                           u"Ready");
    Open(kLaunchAllFormats, {"wide.jpg"});
    const UINT texts[] = {13303, 13304, 13305, 13306, 13308, 13307};
    const bool ready[] = {true, false, false, false, false, true};
    for (int i = 5; i >= 0; --i)
    {
        SCOPED_TRACE(i);
        Choose(Printer(), CPrinterSettingsDlg::kPrinterCombo, i);
        EXPECT_EQ(TextOf(In(Printer(), CPrinterSettingsDlg::kStatusText)), LoadPrintTextForTest(texts[i]));
        EXPECT_EQ(Printer()->IsPrinterReady() != 0, ready[i]);
    }
    EXPECT_EQ(TextOf(In(Printer(), CPrinterSettingsDlg::kDriverText)), u"Driver A");
}

// The printer used last is chosen by its name in any case; its stored
// settings only when the driver's are of the same length.
TEST_F(PrintPages, thePrinterPageTakesTheStoredPrinterAndItsSettingsOfTheSameLength)
{
    DEVMODEW stored{};
    HANDLE handle = nullptr;
    ASSERT_TRUE(::OpenPrinterW(u"Office", &handle, nullptr));
    ASSERT_EQ(::DocumentPropertiesW(nullptr, handle, u"Office", &stored, nullptr, DM_OUT_BUFFER), IDOK);
    ::ClosePrinter(handle);
    stored.dmPaperSize = DMPAPER_A5;
    stored.dmOrientation = DMORIENT_LANDSCAPE;
    for (const std::size_t length : {sizeof(DEVMODEW), sizeof(DEVMODEW) + 8})
    {
        SCOPED_TRACE(length);
        Open(kLaunchFullPage, {"wide.jpg"}, [&](CPrintDlg& d) {
            d.GetFullPageSettings().LastPrinter = CString(u"pdf FILE");
            std::vector<uint8_t>& bytes = d.GetFullPageSettings().LastDevMode.bytes;
            bytes.assign(length, 0);
            std::memcpy(bytes.data(), &stored, sizeof stored);
        });
        EXPECT_EQ(Printer()->GetPrinterName(), win::kFilePrinterName);
        const bool same = length == sizeof(DEVMODEW);
        const PrintTarget& target = dialog->GetTarget();
        EXPECT_EQ(target.paperWidth, same ? 2480 : 2480);
        EXPECT_EQ(target.paperHeight, same ? 1748 : 3508) << "A5 across, or the driver's A4";
        EXPECT_EQ(::SendMessageW(In(Printer(), CPrinterSettingsDlg::kOrientationCombo), CB_GETCURSEL, 0, 0), same ? 1 : 0);
        const int paper = int(::SendMessageW(In(Printer(), CPrinterSettingsDlg::kPaperCombo), CB_GETCURSEL, 0, 0));
        EXPECT_EQ(::SendMessageW(In(Printer(), CPrinterSettingsDlg::kPaperCombo), CB_GETITEMDATA, WPARAM(paper), 0),
                  same ? DMPAPER_A5 : DMPAPER_A4);
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
}

// Copies: 1 to 999 with a beep past either end; a changed count reaches
// the printer's settings.
TEST_F(PrintPages, thePrinterPageKeepsItsCopiesBetweenOneAnd999)
{
    Open(kLaunchAllFormats, {"wide.jpg"});
    HWND copies = In(Printer(), CPrinterSettingsDlg::kCopiesEdit);
    struct Case
    {
        const char16_t* typed;
        const char16_t* shown;
        bool beeps;
        int count;
    };
    const Case cases[] = {{u"0", u"1", true, 1}, {u"1500", u"999", true, 999}, {u"3", u"3", false, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.typed));
        const int beeps = win::MessageBeepCount();
        Type(copies, c.typed);
        EXPECT_EQ(TextOf(copies), c.shown);
        EXPECT_EQ(win::MessageBeepCount() > beeps, c.beeps);
        EXPECT_EQ(dialog->GetCopyCount(), c.count);
        ASSERT_NE(Printer()->GetDevMode(), nullptr);
        EXPECT_EQ(Printer()->GetDevMode()->dmCopies, c.count);
    }
    Spin(Printer(), CPrinterSettingsDlg::kCopiesSpin, -1);
    EXPECT_EQ(TextOf(copies), u"4") << "the up arrow";
}

// Gamma: 0.10 to 3.00; a value below 0.1 typed is shown as 0.10, and a 0
// left in the edit too.
TEST_F(PrintPages, thePrinterPageKeepsGammaBetweenATenthAndThree)
{
    Open(kLaunchAllFormats, {"wide.jpg"}, [](CPrintDlg& d) { d.GetFullPageSettings().fGamma = 1; });
    HWND gamma = In(Printer(), CPrinterSettingsDlg::kGammaEdit);
    ASSERT_TRUE(::IsWindowEnabled(gamma));
    EXPECT_EQ(TextOf(gamma), u"1.20");
    struct Case
    {
        const char16_t* typed;
        const char16_t* shown;
        float stored;
    };
    const Case cases[] = {{u"0.05", u"0.10", 0.1f}, {u"5", u"3.00", 3.0f}, {u"1.5", u"1.5", 1.5f}, {u"0", u"0", 0.1f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.typed));
        Type(gamma, c.typed);
        EXPECT_EQ(TextOf(gamma), c.shown);
        EXPECT_FLOAT_EQ(dialog->GetFullPageSettings().gamma, c.stored);
    }
    // Leaving the edit holding 0.
    ::SetFocus(In(Printer(), CPrinterSettingsDlg::kCopiesEdit));
    win::test::PumpUntilIdle();
    EXPECT_EQ(TextOf(gamma), u"0.10");
    // The box off disables the edit.
    Click(Printer(), CPrinterSettingsDlg::kGammaCheck);
    EXPECT_EQ(dialog->GetFullPageSettings().fGamma, 0);
    EXPECT_FALSE(::IsWindowEnabled(gamma));
}

// The pages to print: a range outside 1..page count warns and leaves the
// focus where it is wrong.
TEST_F(PrintPages, thePrinterPageRefusesRangesOutsideThePages)
{
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"}, [](CPrintDlg& d) { d.SetCopiesPerPicture(5); });
    ASSERT_EQ(dialog->GetPageCount(), 10);
    int first = 0, last = 0;
    ASSERT_EQ(Printer()->GetPageRange(first, last), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 10) << "all pages";
    Click(Printer(), CPrinterSettingsDlg::kPageRange);
    ASSERT_TRUE(::IsWindowEnabled(In(Printer(), CPrinterSettingsDlg::kFromEdit)));
    struct Case
    {
        const char16_t* from;
        const char16_t* to;
        int result;
        int focus;
    };
    const Case cases[] = {{u"3", u"2", 0, CPrinterSettingsDlg::kFromEdit},
                          {u"0", u"2", 0, CPrinterSettingsDlg::kFromEdit},
                          {u"1", u"99", 0, CPrinterSettingsDlg::kToEdit},
                          {u"2", u"4", 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.from) + "-" + win32::Utf16ToUtf8(c.to));
        boxes.clear();
        ::SetWindowTextW(In(Printer(), CPrinterSettingsDlg::kFromEdit), c.from);
        ::SetWindowTextW(In(Printer(), CPrinterSettingsDlg::kToEdit), c.to);
        ::SetFocus(In(Printer(), CPrinterSettingsDlg::kCopiesEdit));
        EXPECT_EQ(Printer()->GetPageRange(first, last), c.result);
        if (c.result)
        {
            EXPECT_EQ(first, 2);
            EXPECT_EQ(last, 4);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(u"10"), std::u16string::npos) << "the page count";
        EXPECT_EQ(::GetFocus(), In(Printer(), c.focus));
    }
}

// Resampling "none" leaves no filter to choose; the values go to the format's settings.
TEST_F(PrintPages, thePrinterPageOffersTheFilterOnlyWhenResampling)
{
    Open(kLaunchAllFormats, {"wide.jpg"});
    HWND filter = In(Printer(), CPrinterSettingsDlg::kFilterCombo);
    EXPECT_FALSE(::IsWindowEnabled(filter)) << "netDPI 0 at first";
    Choose(Printer(), CPrinterSettingsDlg::kResolutionCombo, 4);
    EXPECT_EQ(dialog->GetFullPageSettings().netDPI, 300);
    EXPECT_TRUE(::IsWindowEnabled(filter));
    Choose(Printer(), CPrinterSettingsDlg::kFilterCombo, 3);
    EXPECT_EQ(dialog->GetFullPageSettings().nFilter, 2);
    Choose(Printer(), CPrinterSettingsDlg::kResolutionCombo, 0);
    EXPECT_EQ(dialog->GetFullPageSettings().netDPI, 0);
    EXPECT_FALSE(::IsWindowEnabled(filter));
    Click(Printer(), CPrinterSettingsDlg::kExifCheck);
    EXPECT_EQ(dialog->GetFullPageSettings().bUseExifPrinting, 1);
}

// Pictures held in memory cannot be decoded again: no gamma, no EXIF.
TEST_F(PrintPages, thePrinterPageHidesGammaAndExifForPicturesInMemory)
{
    for (const int inMemory : {0, 1})
    {
        request.inMemoryPictures = inMemory;
        Open(kLaunchAllFormats, {"wide.jpg"});
        for (int id : {int(CPrinterSettingsDlg::kGammaCheck), int(CPrinterSettingsDlg::kGammaEdit),
                       int(CPrinterSettingsDlg::kGammaSpin), int(CPrinterSettingsDlg::kExifCheck)})
            EXPECT_EQ(::IsWindowVisible(In(Printer(), id)) != FALSE, !inMemory) << id;
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
}

// The paper, orientation, copies and range chosen reach the PDF the file
// printer writes (pdfinfo).
TEST_F(PrintPages, thePaperOrientationCopiesAndRangeReachThePrintedPdf)
{
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"});
    Choose(Printer(), CPrinterSettingsDlg::kPrinterCombo,
           IndexOf(Printer(), CPrinterSettingsDlg::kPrinterCombo, win::kFilePrinterName));
    Choose(Printer(), CPrinterSettingsDlg::kPaperCombo, IndexOf(Printer(), CPrinterSettingsDlg::kPaperCombo, u"A5"));
    Choose(Printer(), CPrinterSettingsDlg::kOrientationCombo, 1);
    EXPECT_EQ(dialog->GetTarget().paperWidth, 2480);
    EXPECT_EQ(dialog->GetTarget().paperHeight, 1748);
    Type(In(Printer(), CPrinterSettingsDlg::kCopiesEdit), u"2");
    const auto [pages, size] = PrintToPdf("a5.pdf");
    EXPECT_EQ(pages, "4") << "two pages, two copies each";
    EXPECT_EQ(size, "595 x 420 pts (A5)");
    EXPECT_EQ(dialog->GetFullPageSettings().LastPrinter, CString(win::kFilePrinterName));
    ASSERT_EQ(dialog->GetFullPageSettings().LastDevMode.size(), sizeof(DEVMODEW));
    const auto* kept = reinterpret_cast<const DEVMODEW*>(dialog->GetFullPageSettings().LastDevMode.bytes.data());
    EXPECT_EQ(kept->dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(kept->dmCopies, 1) << "stored with one copy";
    ::DestroyWindow(dialog->GetSafeHwnd());
    dialog.reset();

    // The second page alone, of one copy, on the paper kept from the last print.
    Open(kLaunchAllFormats, {"wide.jpg", "tall.jpg"});
    EXPECT_EQ(Printer()->GetPrinterName(), win::kFilePrinterName);
    Click(Printer(), CPrinterSettingsDlg::kPageRange);
    ::SetWindowTextW(In(Printer(), CPrinterSettingsDlg::kFromEdit), u"2");
    ::SetWindowTextW(In(Printer(), CPrinterSettingsDlg::kToEdit), u"2");
    const auto [rangePages, rangeSize] = PrintToPdf("range.pdf");
    EXPECT_EQ(rangePages, "1");
    EXPECT_EQ(rangeSize, "595 x 420 pts (A5)");
}

// Margins in the user's unit: millimetres for a metric user, each at most
// the paper's side when the printer tells it; bad entries become 0.00.
TEST_F(PrintPages, thePageSettingsShowMarginsInTheUsersUnit)
{
    UseLocale(/*metric=*/true, u".");
    Open(kLaunchFullPage, {"wide.jpg"});
    ASSERT_FLOAT_EQ(dialog->GetUnitFactor(), 25.4f);
    HWND left = In(PageSettings(), CPageSettingsDlg::kLeftEdit);
    EXPECT_EQ(TextOf(left), u"25.40");
    Type(left, u"30");
    EXPECT_NEAR(dialog->GetFullPageSettings().MarginLeft, 1.1811f, 1e-4);
    Type(left, u"300");
    EXPECT_EQ(TextOf(left), u"209.97") << "the width of A4 as the printer measures it";
    EXPECT_NEAR(dialog->GetFullPageSettings().MarginLeft, 2480.0f / 300.0f, 1e-3);
    Type(left, u"x");
    EXPECT_EQ(TextOf(left), u"0.00");
    EXPECT_EQ(dialog->GetFullPageSettings().MarginLeft, 0.0f);
    Spin(PageSettings(), CPageSettingsDlg::kLeftSpin, -1);
    EXPECT_EQ(TextOf(left), u"0.10") << "the up arrow";
    // A printer that tells no size: no upper limit.
    PrintTarget none = dialog->GetTarget();
    none.paperWidth = none.paperHeight = 0;
    dialog->SetTarget(none);
    Type(left, u"300");
    EXPECT_EQ(TextOf(left), u"300");
}

TEST_F(PrintPages, thePageSettingsKeepCopiesPositionAndAspect)
{
    UseLocale(/*metric=*/false, u".");
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().nPosition = 12;
        d.GetFullPageSettings().iLastUsedFormat = 0; // the picture's own size
    });
    EXPECT_EQ(::SendMessageW(In(PageSettings(), CPageSettingsDlg::kPositionCombo), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog->GetFullPageSettings().nPosition, 1);
    EXPECT_EQ(TextOf(In(PageSettings(), CPageSettingsDlg::kTopEdit)), u"1.00") << "inches";
    for (int id : {int(CPageSettingsDlg::kKeepAspectCheck), int(CPageSettingsDlg::kCropRadio),
                   int(CPageSettingsDlg::kFitRadio)})
        EXPECT_FALSE(::IsWindowEnabled(In(PageSettings(), id))) << "size kind 1 keeps no aspect of its own";
    HWND copies = In(PageSettings(), CPageSettingsDlg::kCopiesEdit);
    int beeps = win::MessageBeepCount();
    Spin(PageSettings(), CPageSettingsDlg::kCopiesSpin, 1);
    EXPECT_GT(win::MessageBeepCount(), beeps) << "down at 1";
    EXPECT_EQ(TextOf(copies), u"1");
    beeps = win::MessageBeepCount();
    Type(copies, u"10000");
    EXPECT_GT(win::MessageBeepCount(), beeps);
    EXPECT_EQ(TextOf(copies), u"1");
    Type(copies, u"3");
    EXPECT_EQ(dialog->GetCopiesPerPicture(), 3);
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady() && dialog->GetPageCount() == 3; }));
    Choose(PageSettings(), CPageSettingsDlg::kPositionCombo, 8);
    EXPECT_EQ(dialog->GetFullPageSettings().nPosition, 8);
    Click(PageSettings(), CPageSettingsDlg::kAutoRotateCheck);
    EXPECT_EQ(dialog->GetFullPageSettings().fIsAutoRotate, 1);
}

// The custom print size dialog: its units, bounds and rounding.
TEST_F(PrintPages, theCustomSizeDialogKeepsItsLengthsInBounds)
{
    for (const bool metric : {true, false})
    {
        SCOPED_TRACE(metric);
        UseLocale(metric, u".");
        Open(kLaunchFullPage, {"wide.jpg"});
        CAddCustomFormat add(Sizes(), *dialog);
        ASSERT_TRUE(add.Create(CAddCustomFormat::kTemplate, Sizes()));
        HWND first = In(&add, CAddCustomFormat::kFirstEdit), second = In(&add, CAddCustomFormat::kSecondEdit);
        EXPECT_EQ(TextOf(first), metric ? u"10" : u"1");
        EXPECT_EQ(TextOf(second), metric ? u"10" : u"1");
        EXPECT_EQ(::SendMessageW(In(&add, CAddCustomFormat::kUnitCombo), CB_GETCURSEL, 0, 0), metric ? 1 : 0);
        // Too large: a beep and the largest.
        int beeps = win::MessageBeepCount();
        Type(first, metric ? u"4000" : u"150");
        EXPECT_GT(win::MessageBeepCount(), beeps);
        EXPECT_EQ(TextOf(first), metric ? u"3048" : u"120");
        // Switching the unit converts: 4 x 6 in are 102 x 153 mm, 100 x 150 mm 3.9 x 5.9 in.
        Type(first, metric ? u"100" : u"4");
        Type(second, metric ? u"150" : u"6");
        Choose(&add, CAddCustomFormat::kUnitCombo, metric ? 0 : 1);
        EXPECT_EQ(TextOf(first), metric ? u"3.9" : u"102");
        EXPECT_EQ(TextOf(second), metric ? u"5.9" : u"153");
        ::DestroyWindow(add.GetSafeHwnd());
        ::DestroyWindow(dialog->GetSafeHwnd());
        dialog.reset();
    }
    // Inches: a letter gives the smallest, 0.04 is refused as 0.0, 3.56 is taken as 3.6.
    UseLocale(false, u".");
    Open(kLaunchFullPage, {"wide.jpg"});
    CAddCustomFormat add(Sizes(), *dialog);
    ASSERT_TRUE(add.Create(CAddCustomFormat::kTemplate, Sizes()));
    HWND first = In(&add, CAddCustomFormat::kFirstEdit), second = In(&add, CAddCustomFormat::kSecondEdit);
    Type(first, u"q");
    EXPECT_EQ(TextOf(first), u"1");
    Type(first, u"0.04");
    EXPECT_EQ(TextOf(first), u"0.04") << "below the smallest stays as typed";
    Click(&add, CAddCustomFormat::kAcceptButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadPrintTextForTest(13361));
    EXPECT_EQ(TextOf(first), u"120");
    float a = 0.0f, b = 0.0f;
    EXPECT_EQ(add.GetSizeInInches(a, b), 0);
    Type(first, u"3.56");
    Type(second, u"5");
    Click(&add, CAddCustomFormat::kAcceptButton);
    EXPECT_EQ(add.GetSizeInInches(a, b), 1);
    EXPECT_FLOAT_EQ(a, 3.6f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    ::DestroyWindow(add.GetSafeHwnd());
}

// The sizes list: six sizes and the custom ones, exactly one ticked.
TEST_F(PrintPages, theSizesPageTicksOneSizeAndKeepsTheCustomOnes)
{
    UseLocale(false, u".");
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().CustomFormats = CString(u"4 6|2.5 3.5|0 5");
    });
    ASSERT_EQ(boxes.size(), 1u) << "4 x 6 is there already";
    EXPECT_EQ(boxes[0], LoadPrintTextForTest(13362));
    ASSERT_EQ(Sizes()->GetCount(), 7);
    EXPECT_EQ(Sizes()->EntryText(1), u"3.5\" x 5.0\" (88 x 127 mm)");
    EXPECT_EQ(Sizes()->EntryText(6), u"2.5\" x 3.5\" (63 x 88 mm)");
    EXPECT_EQ(Sizes()->GetCheckedIndex(), 5);
    EXPECT_EQ(dialog->GetFullPageSettings().nSize, kSizeFillPage);
    HWND list = In(Sizes(), CFullPageFormatDlg::kSizeList);
    auto ticked = [&](int index) {
        return (::SendMessageW(list, LVM_GETITEMSTATE, WPARAM(index), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
               INDEXTOSTATEIMAGEMASK(2);
    };
    EXPECT_TRUE(ticked(5));
    // The only tick cleared comes back.
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(1);
    ::SendMessageW(list, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(ticked(5));
    // Another row ticked: the one tick, its size kind and index kept.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    ::SendMessageW(list, LVM_SETITEMSTATE, 6, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(ticked(6));
    EXPECT_FALSE(ticked(5));
    EXPECT_EQ(dialog->GetFullPageSettings().nSize, kSizeCustom);
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedFormat, 6);
    EXPECT_TRUE(::IsWindowEnabled(In(Sizes(), CFullPageFormatDlg::kRemoveButton)));
    // Added through the custom size dialog.
    Sizes()->runAddDialog = [](CAddCustomFormat& add) {
        add.Create(CAddCustomFormat::kTemplate, nullptr);
        ::SetWindowTextW(::GetDlgItem(add.GetSafeHwnd(), CAddCustomFormat::kFirstEdit), u"4");
        ::SetWindowTextW(::GetDlgItem(add.GetSafeHwnd(), CAddCustomFormat::kSecondEdit), u"7");
        ::SendMessageW(add.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CAddCustomFormat::kAcceptButton, BN_CLICKED), 0);
        ::DestroyWindow(add.GetSafeHwnd());
        return int(IDOK);
    };
    Click(Sizes(), CFullPageFormatDlg::kAddButton);
    ASSERT_EQ(Sizes()->GetCount(), 8);
    Sizes()->SaveCustomFormats();
    EXPECT_EQ(dialog->GetFullPageSettings().CustomFormats, CString(u"2.500000 3.500000|4.000000 7.000000"));
    // Removing the last custom one ticks the one before it.
    Sizes()->SelectFormat(7, 0);
    Click(Sizes(), CFullPageFormatDlg::kRemoveButton);
    EXPECT_EQ(Sizes()->GetCheckedIndex(), 6);
    Click(Sizes(), CFullPageFormatDlg::kRemoveButton);
    EXPECT_EQ(Sizes()->GetCheckedIndex(), 5) << "the page-filling size";
    EXPECT_EQ(dialog->GetFullPageSettings().nSize, kSizeFillPage);
    EXPECT_FALSE(::IsWindowEnabled(In(Sizes(), CFullPageFormatDlg::kRemoveButton)));
    Sizes()->SaveCustomFormats();
    EXPECT_EQ(dialog->GetFullPageSettings().CustomFormats, CString(u""));
    ::DestroyWindow(dialog->GetSafeHwnd());
    dialog.reset();

    // The size used last beyond the list: the last one.
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) { d.GetFullPageSettings().iLastUsedFormat = 9; });
    EXPECT_EQ(Sizes()->GetCount(), 6);
    EXPECT_EQ(Sizes()->GetCheckedIndex(), 5);
}

// A custom size prints at its size: 2.5 x 3.5 in on A4 (pdfinfo, pdftoppm).
TEST_F(PrintPages, aCustomFullPageSizePrintsAtItsSize)
{
    Open(kLaunchFullPage, {"tall.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().CustomFormats = CString(u"2.5 3.5");
        d.GetFullPageSettings().iLastUsedFormat = 6;
        d.GetFullPageSettings().nPosition = 0; // top left
    });
    ASSERT_EQ(dialog->GetFullPageSettings().nSize, kSizeCustom);
    const CPrintDlg::PrintItemStruct* item = dialog->GetPageAt(1)->GetAt(0);
    EXPECT_EQ(item->width, 700) << "a 2 x 3 picture inside 2.5 x 3.5 in at 300 dots an inch";
    EXPECT_EQ(item->height, 1050);
    const auto [pages, size] = PrintToPdf("custom.pdf");
    EXPECT_EQ(pages, "1");
    EXPECT_EQ(size, "595 x 842 pts (A4)");
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png '" + registry + "/custom.pdf' '" + registry + "/custom'").c_str()), 0);
    // At 30 dots an inch: from the inch of margin 70 pixels across, 105 down.
    EXPECT_TRUE(Near(PixelOf(registry + "/custom-1.png", 30 + 37, 30 + 52), RGB(0x33, 0x66, 0xcc)));
    EXPECT_TRUE(Near(PixelOf(registry + "/custom-1.png", 30 + 80, 30 + 52), RGB(255, 255, 255))) << "right of it";
    EXPECT_TRUE(Near(PixelOf(registry + "/custom-1.png", 30 + 37, 30 + 110), RGB(255, 255, 255))) << "below it";
}

// The ten layouts' cells as built.
TEST(PictureLayouts, areBuiltCellByCellAsTheTableGivesThem)
{
    Table<CLayout> table(32, [](CLayout* layout) { delete layout; });
    table.SetOwnsItems(1);
    BuildStandardLayouts(table);
    ASSERT_EQ(table.GetCount(), 10);
    struct Case
    {
        int id, width, height, fit, rotate, cells;
        RECT lastUpright, lastWide;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1, 1, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {2, 0, 0, 0, 1, 1, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {3, 1970, 2525, 1, 0, 35, {1600, 2190, 1975, 2450}, {2190, 1600, 2530, 1895}},
        {4, 2032, 2540, 0, 1, 1, {0, 0, 2032, 2540}, {0, 0, 2540, 2032}},
        {5, 1778, 2565, 0, 1, 2, {0, 1295, 1778, 2565}, {1295, 0, 2565, 1778}},
        {6, 2057, 2565, 0, 1, 3, {238, 1549, 1762, 2565}, {1549, 238, 2565, 1762}},
        {7, 1524, 2082, 0, 0, 2, {0, 1066, 1524, 2082}, {1066, 0, 2082, 1524}},
        {10, 1500, 2250, 0, 1, 2, {0, 1150, 1500, 2250}, {1150, 0, 2250, 1500}},
        {8, 1805, 2565, 0, 1, 4, {915, 1295, 1805, 2565}, {1300, 920, 2570, 1810}},
        {9, 1952, 2528, 0, 1, 9, {1320, 1702, 1955, 2528}, {1702, 1320, 2528, 1955}},
    };
    for (int i = 0; i < 10; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const CLayout* layout = table.GetAt(i);
        ASSERT_EQ(layout->layoutId, c.id) << "the table's order";
        EXPECT_EQ(FindLayout(table, c.id), layout);
        EXPECT_EQ(layout->blockWidth, c.width);
        EXPECT_EQ(layout->blockHeight, c.height);
        EXPECT_EQ(layout->fit, c.fit);
        EXPECT_EQ(layout->rotate, c.rotate);
        ASSERT_EQ(layout->portraitCells.GetCount(), c.cells);
        ASSERT_EQ(layout->landscapeCells.GetCount(), c.cells);
        const RECT upright = *layout->portraitCells.GetLast(), wide = *layout->landscapeCells.GetLast();
        EXPECT_EQ(std::tie(upright.left, upright.top, upright.right, upright.bottom),
                  std::tie(c.lastUpright.left, c.lastUpright.top, c.lastUpright.right, c.lastUpright.bottom));
        EXPECT_EQ(std::tie(wide.left, wide.top, wide.right, wide.bottom),
                  std::tie(c.lastWide.left, c.lastWide.top, c.lastWide.right, c.lastWide.bottom));
    }
    EXPECT_EQ(FindLayout(table, 11), nullptr);
    // Layout 3 runs row by row: the second cell is beside the first.
    const RECT second = *FindLayout(table, 3)->portraitCells.GetAt(1);
    EXPECT_EQ(second.left, 400);
    EXPECT_EQ(second.top, 0);
}

// The list holds the rows that fit the paper, in inch or metric words.
TEST_F(PrintPages, theLayoutListHoldsTheLayoutsThatFitThePaper)
{
    Open(kLaunchLayouts, {"wide.jpg", "tall.jpg"});
    CLayoutList& layouts = *dialog->GetLayoutList();
    HWND list = Item(CPrintDlg::kLayoutListBox);
    auto ids = [&] {
        std::vector<int> out;
        for (int i = 0, n = int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
            out.push_back(layouts.IdentifierAt(i));
        return out;
    };
    const std::vector<int> all = {0, 1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 7, 0, 10, 0, 8, 0, 9};
    std::vector<int> inches = all;
    inches.erase(inches.begin() + 12, inches.begin() + 14);
    struct Case
    {
        int width, height;
        BOOL metric;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {1016, 1524, FALSE, {0, 1, 2}}, // 4 x 6 in photo paper
        {2159, 2794, FALSE, inches},    // US letter
        {2159, 2794, TRUE, all},
        {2794, 2159, FALSE, inches}, // letter across
        {2794, 2159, TRUE, all},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.metric ? " metric" : ""));
        layouts.Refill(c.width, c.height, c.metric);
        EXPECT_EQ(ids(), c.rows);
    }
    // Heights: layouts 70, the first heading 30, the others 40.
    EXPECT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 30);
    EXPECT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 1, 0), 70);
    EXPECT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 3, 0), 40);
    // Id 0 chooses the first heading; an id not listed the first layout.
    EXPECT_EQ(layouts.SelectLayout(0), 0);
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    layouts.Refill(2159, 2794, FALSE);
    EXPECT_EQ(layouts.SelectLayout(10), 10);
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(layouts.SelectLayout(6), 6);
    ASSERT_TRUE(layouts.GetSelectedLayout());
    EXPECT_EQ(layouts.GetSelectedLayout()->uprightCells.size(), 3u);
    // Fewer than 3 rows: nothing chosen.
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(layouts.SelectLayout(1), -1);
    EXPECT_FALSE(layouts.GetSelectedLayout());
    // Back on A4, metric names, for a look.
    layouts.Refill(2100, 2970, TRUE);
    ::InvalidateRect(list, nullptr, TRUE);
    Save("print-dialog-layout-list.png");
}

// Layout 5 (two 5 x 7 in) prints two pictures a sheet into the PDF.
TEST_F(PrintPages, aLayoutChosenInTheListReachesThePrintedPdf)
{
    Open(kLaunchLayouts, {"wide.jpg", "tall.jpg", "wide.jpg"});
    HWND list = Item(CPrintDlg::kLayoutListBox);
    int row = -1;
    for (int i = 0; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
        if (dialog->GetLayoutList()->IdentifierAt(i) == 5)
            row = i;
    ASSERT_GE(row, 0);
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
    ::SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CPrintDlg::kLayoutListBox, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedLayout, 5);
    EXPECT_EQ(dialog->GetPageCount(), 2);
    const auto [pages, size] = PrintToPdf("layout.pdf");
    EXPECT_EQ(pages, "2");
    ASSERT_EQ(std::system(("pdftoppm -r 30 -f 1 -l 1 -png '" + registry + "/layout.pdf' '" + registry + "/layout'").c_str()),
              0);
    // Two 5 x 7 in cells one above the other, centred on the A4 sheet: blue in both.
    const std::string first = registry + "/layout-1.png";
    EXPECT_TRUE(Near(PixelOf(first, 124, 100), RGB(0x33, 0x66, 0xcc)));
    EXPECT_TRUE(Near(PixelOf(first, 124, 250), RGB(0x33, 0x66, 0xcc)));
    EXPECT_TRUE(Near(PixelOf(first, 124, 175), RGB(255, 255, 255))) << "the gap between them";
}

// The header, footer and caption pages.
TEST_F(PrintPages, theTextPagesTurnTheirElementOnAndOff)
{
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().strHdrText = CString(u"Holiday");
        d.GetFullPageSettings().bHeaderNumLines = 1;
        d.GetFullPageSettings().HeaderNumLines = 3;
    });
    CHeaderFooterDlg* header = dialog->GetTextPage(CHeaderFooterDlg::kHeader);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(TextOf(In(header, CHeaderFooterDlg::kTextEdit)), u"Holiday");
    EXPECT_EQ(TextOf(In(header, CHeaderFooterDlg::kCountEdit)), u"3");
    const int controls[] = {CHeaderFooterDlg::kTextEdit,       CHeaderFooterDlg::kInsertButton,
                            CHeaderFooterDlg::kFontButton,     CHeaderFooterDlg::kAlignmentLabel,
                            CHeaderFooterDlg::kFixedCountCheck, CHeaderFooterDlg::kAlignmentCombo,
                            CHeaderFooterDlg::kCountEdit};
    for (int id : controls)
        EXPECT_FALSE(::IsWindowEnabled(In(header, id))) << "off: " << id;
    // On: every control, the caret after the last character.
    Click(header, CHeaderFooterDlg::kUseCheck);
    EXPECT_EQ(dialog->GetFullPageSettings().fUseHeader, 1);
    for (int id : controls)
        EXPECT_TRUE(::IsWindowEnabled(In(header, id))) << "on: " << id;
    HWND text = In(header, CHeaderFooterDlg::kTextEdit);
    EXPECT_EQ(::GetFocus(), text);
    DWORD start = 0, end = 0;
    ::SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 7u);
    // Its tab chosen: the header page shows over the caption's, its
    // alignment drawn enabled (black text, not the disabled grey).
    HWND tabs = Item(CPrintDlg::kTextTabs);
    ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    NMHDR change{tabs, UINT_PTR(CPrintDlg::kTextTabs), UINT(TCN_SELCHANGE)};
    ::SendMessageW(dialog->GetSafeHwnd(), WM_NOTIFY, WPARAM(CPrintDlg::kTextTabs), reinterpret_cast<LPARAM>(&change));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(::IsWindowVisible(header->GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowVisible(dialog->GetTextPage(CHeaderFooterDlg::kCaption)->GetSafeHwnd()));
    Save("print-dialog-header-page.png");
    {
        const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
        POINT origin{0, 0};
        ::ClientToScreen(dialog->GetSafeHwnd(), &origin);
        RECT combo{};
        ::GetWindowRect(In(header, CHeaderFooterDlg::kAlignmentCombo), &combo);
        int dark = 0;
        for (int y = combo.top + 2; y < combo.bottom - 2; ++y)
            for (int x = combo.left + 2; x < combo.left + (combo.right - combo.left) / 2; ++x)
                dark += Near(shot.At(x - origin.x, y - origin.y), RGB(0, 0, 0), 60) ? 1 : 0;
        EXPECT_GT(dark, 10) << "the alignment's text drawn enabled";
    }
    // The fixed count off: its edit disabled, the number kept.
    Click(header, CHeaderFooterDlg::kFixedCountCheck);
    EXPECT_EQ(dialog->GetFullPageSettings().bHeaderNumLines, 0);
    EXPECT_FALSE(::IsWindowEnabled(In(header, CHeaderFooterDlg::kCountEdit)));
    EXPECT_EQ(TextOf(In(header, CHeaderFooterDlg::kCountEdit)), u"3");
    // Alignment right.
    Choose(header, CHeaderFooterDlg::kAlignmentCombo, 2);
    EXPECT_EQ(dialog->GetFullPageSettings().hdrAlign, 2);
    // The font dialog's 10.5 points are stored as 10, with its colour.
    const auto previousDialogs = win::SetCommonDialogAnswerer([](const win::CommonDialogRequest& request,
                                                                 win::CommonDialogAnswer& answer) {
        answer.font = request.font;
        answer.font.lfHeight = -14; // 10.5 points at 96 pixels an inch
        answer.color = RGB(200, 0, 0);
        return request.kind == win::CommonDialogKind::Font;
    });
    Click(header, CHeaderFooterDlg::kFontButton);
    win::SetCommonDialogAnswerer(previousDialogs);
    EXPECT_EQ(dialog->GetFullPageSettings().fntHeader.lfHeight, 10);
    EXPECT_EQ(dialog->GetFullPageSettings().clrHeader, RGB(200, 0, 0));
    // Off again: all off.
    Click(header, CHeaderFooterDlg::kUseCheck);
    for (int id : controls)
        EXPECT_FALSE(::IsWindowEnabled(In(header, id))) << "off again: " << id;
}

// A burst of typing builds the pages once, 500 ms after the last key.
TEST_F(PrintPages, theTextPagesBuildThePagesOnceAfterTypingStops)
{
    Open(kLaunchFullPage, {"wide.jpg"}, [](CPrintDlg& d) { d.GetFullPageSettings().fUseFooter = 1; });
    CHeaderFooterDlg* footer = dialog->GetTextPage(CHeaderFooterDlg::kFooter);
    win::test::UseTestClock();
    HWND text = In(footer, CHeaderFooterDlg::kTextEdit);
    ::SetFocus(text);
    for (const char16_t* key : {u"a", u"b", u"c"})
    {
        ASSERT_TRUE(win::test::input::TypeKeys(text, key));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(300);
        win::test::PumpUntilIdle();
    }
    EXPECT_EQ(footer->GetTypingRebuilds(), 0) << "still typing";
    EXPECT_EQ(dialog->GetFullPageSettings().strFtrText, CString(u"abc")) << "stored at once";
    win::test::AdvanceClock(250);
    win::test::PumpUntilIdle();
    EXPECT_EQ(footer->GetTypingRebuilds(), 1);
    win::test::AdvanceClock(2000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(footer->GetTypingRebuilds(), 1) << "once";
    win::test::UseRealClock();
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
}

// The placeholders: page number and count on Ctrl+Shift+P and N in the
// text only; the caption's picked fields as "<Group:Field>".
TEST_F(PrintPages, theTextPagesInsertTheirPlaceholders)
{
    Open(kLaunchAllFormats, {"wide.jpg"}, [](CPrintDlg& d) {
        d.GetFullPageSettings().fUseHeader = 1;
        d.GetFullPageSettings().fUseCaption = 1;
    });
    CHeaderFooterDlg* header = dialog->GetTextPage(CHeaderFooterDlg::kHeader);
    header->ShowWindow(SW_SHOW);
    HWND text = In(header, CHeaderFooterDlg::kTextEdit);
    auto chord = [&](HWND target, WPARAM key) {
        ::SetFocus(target);
        win::test::input::KeyPress(target, VK_CONTROL);
        win::test::input::KeyPress(target, VK_SHIFT);
        win::test::PumpUntilIdle();
        MSG message{target, WM_KEYDOWN, key, 0, 0, {0, 0}};
        header->PreTranslateMessage(&message);
        win::test::input::KeyRelease(target, VK_SHIFT);
        win::test::input::KeyRelease(target, VK_CONTROL);
        win::test::PumpUntilIdle();
    };
    chord(In(header, CHeaderFooterDlg::kFontButton), 'P');
    EXPECT_EQ(TextOf(text), u"") << "elsewhere: nothing";
    chord(text, 'P');
    chord(text, 'N');
    EXPECT_EQ(TextOf(text), LoadPrintTextForTest(13348) + LoadPrintTextForTest(13349));
    // The insert menu's page count.
    const auto previousMenus = win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return 13024; });
    Click(header, CHeaderFooterDlg::kInsertButton);
    win::SetPopupMenuAnswerer(previousMenus);
    EXPECT_EQ(TextOf(text), LoadPrintTextForTest(13348) + LoadPrintTextForTest(13349) + LoadPrintTextForTest(13349));
    // The caption's fields.
    CHeaderFooterDlg* caption = dialog->GetTextPage(CHeaderFooterDlg::kCaption);
    caption->pickFields = [](std::vector<std::pair<std::u16string, std::u16string>>& fields) {
        fields = {{u"EXIF", u"Exposure Time"}, {u"File", u"Name"}};
        return true;
    };
    Click(caption, CHeaderFooterDlg::kInsertButton);
    EXPECT_EQ(TextOf(In(caption, CHeaderFooterDlg::kTextEdit)), u"<EXIF:Exposure Time><File:Name>");
    EXPECT_EQ(dialog->GetFullPageSettings().strCaptionText, CString(u"<EXIF:Exposure Time><File:Name>"));
}

// In contact sheets the caption's place is a position above or below.
TEST_F(PrintPages, theCaptionPageOfContactSheetsOffersPositions)
{
    Open(kLaunchContactSheet, {"wide.jpg"}, [](CPrintDlg& d) { d.GetContactSheetSettings().capAlign = 7; });
    CHeaderFooterDlg* caption = dialog->GetTextPage(CHeaderFooterDlg::kCaption);
    HWND positions = In(caption, CHeaderFooterDlg::kPositionCombo);
    EXPECT_TRUE(::IsWindowVisible(positions));
    EXPECT_FALSE(::IsWindowVisible(In(caption, CHeaderFooterDlg::kAlignmentCombo)));
    EXPECT_EQ(::SendMessageW(positions, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(::SendMessageW(positions, CB_GETCURSEL, 0, 0), 4) << "position 7: the fifth item";
    Choose(caption, CHeaderFooterDlg::kPositionCombo, 2);
    EXPECT_EQ(dialog->GetContactSheetSettings().capAlign, 2);
    // Resized: the text fills the page above the buttons.
    ::MoveWindow(caption->GetSafeHwnd(), 0, 0, 300, 220, TRUE);
    RECT edit{}, insert{};
    ::GetWindowRect(In(caption, CHeaderFooterDlg::kTextEdit), &edit);
    ::GetWindowRect(In(caption, CHeaderFooterDlg::kInsertButton), &insert);
    ::MapWindowPoints(nullptr, caption->GetSafeHwnd(), reinterpret_cast<POINT*>(&edit), 2);
    ::MapWindowPoints(nullptr, caption->GetSafeHwnd(), reinterpret_cast<POINT*>(&insert), 2);
    EXPECT_EQ(edit.left, 5);
    EXPECT_EQ(edit.right, 295);
    EXPECT_EQ(edit.bottom, insert.top - 5);
    RECT fixed{};
    ::GetWindowRect(In(caption, CHeaderFooterDlg::kFixedCountCheck), &fixed);
    ::MapWindowPoints(nullptr, caption->GetSafeHwnd(), reinterpret_cast<POINT*>(&fixed), 2);
    EXPECT_EQ(fixed.bottom, 210);
}

// The output page of contact sheets written as pictures.
TEST_F(PrintPages, theOutputPageKeepsTheSheetsSizeAndMarginsInBounds)
{
    Open(kLaunchContactSheetFiles, {"wide.jpg", "tall.jpg"});
    CContactSheetOutputDlg* output = dialog->GetOutputPage();
    ASSERT_NE(output, nullptr);
    HWND width = In(output, CContactSheetOutputDlg::kWidthEdit);
    EXPECT_EQ(TextOf(width), u"1000");
    struct Case
    {
        const char16_t* typed;
        const char16_t* shown;
        bool beeps;
        LONG stored;
    };
    const Case cases[] = {{u"0", u"1000", true, 1000}, {u"3001", u"1000", true, 1000}, {u"3000", u"3000", false, 3000}};
    // Time moves only as the test says: the layouts the typing starts are
    // counted at each step.
    win::test::UseTestClock();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.typed));
        const int beeps = win::MessageBeepCount();
        ::SetWindowTextW(width, c.typed);
        EXPECT_EQ(win::MessageBeepCount() > beeps, c.beeps);
        EXPECT_EQ(TextOf(width), c.shown);
        EXPECT_EQ(dialog->GetContactSheetSettings().siOutputPage.cx, c.stored);
    }
    ::SetWindowTextW(In(output, CContactSheetOutputDlg::kHeightEdit), u"801");
    ASSERT_EQ(dialog->GetContactSheetSettings().siOutputPage.cy, 801);
    HWND margin = In(output, CContactSheetOutputDlg::kVerticalMarginEdit);
    ::SetWindowTextW(margin, u"400");
    EXPECT_EQ(dialog->GetContactSheetSettings().MarginTop, 400.0f);
    EXPECT_EQ(dialog->GetContactSheetSettings().MarginBottom, 400.0f);
    const int beeps = win::MessageBeepCount();
    ::SetWindowTextW(margin, u"401");
    EXPECT_GT(win::MessageBeepCount(), beeps);
    EXPECT_EQ(TextOf(margin), u"400");
    EXPECT_EQ(dialog->GetContactSheetSettings().MarginTop, 400.0f);
    // The sheet is laid out once, 500 ms after the last accepted change.
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(499);
    win::test::PumpUntilIdle();
    EXPECT_EQ(output->GetTypingRebuilds(), 0) << "still within the delay";
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(output->GetTypingRebuilds(), 1);
    win::test::UseRealClock();
    ASSERT_TRUE(win::test::PumpUntil(
        [&] { return dialog->ArePagesReady() && dialog->GetTarget().paperWidth == 3000; }))
        << "the sheet's pixels";
    // A size typed digit by digit is laid out once, at its end: the narrow
    // sheets on the way never lower the grid of five by five.
    ASSERT_EQ(dialog->GetContactSheetSettings().iThumbColumns, 5);
    win::test::UseTestClock();
    ::SetWindowTextW(margin, u"0");
    for (const char16_t* typed : {u"8", u"80", u"800"})
    {
        ::SetWindowTextW(width, typed);
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(300);
        win::test::PumpUntilIdle();
    }
    EXPECT_EQ(output->GetTypingRebuilds(), 1) << "300 ms between the digits lays nothing out";
    EXPECT_FALSE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton))) << "until the pages are of the new size";
    win::test::AdvanceClock(199);
    win::test::PumpUntilIdle();
    EXPECT_EQ(output->GetTypingRebuilds(), 1);
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(output->GetTypingRebuilds(), 2) << "500 ms after the last digit";
    win::test::AdvanceClock(2000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(output->GetTypingRebuilds(), 2) << "once";
    win::test::UseRealClock();
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady() && dialog->GetTarget().paperWidth == 800; }));
    EXPECT_EQ(dialog->GetContactSheetSettings().iThumbColumns, 5);
    EXPECT_EQ(dialog->GetContactSheetSettings().iThumbRows, 5);
    EXPECT_TRUE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton)));
}

TEST_F(PrintPages, theOutputPageNamesTheSheetAfterItsFormat)
{
    Open(kLaunchContactSheetFiles, {"wide.jpg"});
    CContactSheetOutputDlg* output = dialog->GetOutputPage();
    HWND sheet = In(output, CContactSheetOutputDlg::kSheetCombo);
    // No recent list: the pictures' folder, the default name, the format's extension.
    EXPECT_EQ(TextOf(sheet), W(folder) + u"/" + LoadPrintTextForTest(13365) + u".jpg");
    EXPECT_EQ(TextOf(In(output, CContactSheetOutputDlg::kMapCombo)), W(folder) + u"/" + LoadPrintTextForTest(13366));
    // PNG: the extension follows, in capitals.
    const int png = int(::SendMessageW(In(output, CContactSheetOutputDlg::kFormatCombo), CB_FINDSTRING, WPARAM(-1),
                                       reinterpret_cast<LPARAM>(u"PNG")));
    ASSERT_GE(png, 0);
    Choose(output, CContactSheetOutputDlg::kFormatCombo, png);
    EXPECT_EQ(TextOf(sheet), W(folder) + u"/" + LoadPrintTextForTest(13365) + u".PNG");
    EXPECT_EQ(dialog->GetContactSheetSettings().dwFormatID, 0x474E50u) << "PNG";
    // An empty path: nothing to write to.
    ::SetWindowTextW(sheet, u"");
    ::SendMessageW(output->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CContactSheetOutputDlg::kSheetCombo, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(sheet));
    EXPECT_FALSE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton)));
    ::SetWindowTextW(sheet, u"/tmp/x");
    ::SendMessageW(output->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CContactSheetOutputDlg::kSheetCombo, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(sheet));
    EXPECT_TRUE(::IsWindowEnabled(Item(CPrintDlg::kPrintButton)));
}

// The recent paths: newest first, cut before the entry that passes 1024 bytes.
TEST_F(PrintPages, theOutputPageKeepsItsRecentPathsNewestFirst)
{
    Open(kLaunchContactSheetFiles, {"wide.jpg"});
    CContactSheetOutputDlg* output = dialog->GetOutputPage();
    HWND sheet = In(output, CContactSheetOutputDlg::kSheetCombo);
    for (int i = 0; i < 12; ++i)
    {
        const std::u16string path = W(folder) + u"/sheet-" + W(std::to_string(i)) + u"-" + std::u16string(20, u'x') + u".jpg";
        ::SendMessageW(sheet, CB_SETCURSEL, WPARAM(-1), 0);
        ::SetWindowTextW(sheet, path.c_str());
        output->SaveFileLists();
    }
    DWORD type = 0, size = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(kSettingsKey) + u"\\OutputContactSheet").c_str(), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueExW(key, u"ContactSheetFN", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> bytes(size);
    RegQueryValueExW(key, u"ContactSheetFN", nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_LE(size, 1024u);
    const auto* text = reinterpret_cast<const char16_t*>(bytes.data());
    EXPECT_EQ(std::u16string(text), W(folder) + u"/sheet-11-" + std::u16string(20, u'x') + u".jpg") << "newest first";
    int entries = 0;
    for (std::size_t at = 0; at < size / 2 && text[at]; at += std::u16string(text + at).size() + 1)
        ++entries;
    EXPECT_GT(entries, 3);
    EXPECT_LT(entries, 12) << "cut at 1024 bytes";
}

// The contact-sheet details panel: lengths in the user's unit, bad entries 0.
TEST_F(PrintPages, theDetailsPanelShowsLengthsInTheUsersUnit)
{
    UseLocale(/*metric=*/true, u",");
    Open(kLaunchContactSheet, {"wide.jpg", "tall.jpg"});
    CContactSheetFormatDetailDlg* detail = dialog->GetDetailPanel();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->IsShown());
    HWND across = In(detail, CContactSheetFormatDetailDlg::kHorizontalSpacingEdit);
    EXPECT_EQ(TextOf(across), u"12.70") << "0.5 in";
    ::SetWindowTextW(across, u"25,4");
    EXPECT_FLOAT_EQ(dialog->GetContactSheetSettings().xThumbSpacing, 1.0f);
    ::SetWindowTextW(across, u"1x");
    EXPECT_EQ(TextOf(across), u"0.00");
    EXPECT_EQ(dialog->GetContactSheetSettings().xThumbSpacing, 0.0f);
    ::SetWindowTextW(across, u"0.05");
    Spin(detail, CContactSheetFormatDetailDlg::kHorizontalSpacingSpin, 1);
    EXPECT_EQ(TextOf(across), u"0.00") << "never below 0";
    // The frame's group follows its box; the style radios their buttons.
    EXPECT_FALSE(::IsWindowEnabled(In(detail, CContactSheetFormatDetailDlg::kFrameColorButton)));
    Click(detail, CContactSheetFormatDetailDlg::kFrameCheck);
    EXPECT_EQ(dialog->GetContactSheetSettings().fUseFrame, 1);
    EXPECT_TRUE(::IsWindowEnabled(In(detail, CContactSheetFormatDetailDlg::kFrameColorButton)));
    EXPECT_FALSE(::IsWindowEnabled(In(detail, CContactSheetFormatDetailDlg::kFramePictureButton)));
    Click(detail, CContactSheetFormatDetailDlg::kShadowCheck);
    EXPECT_EQ(dialog->GetContactSheetSettings().fUseDropShadow, 1);
    // A colour chosen goes into the record and its button.
    const auto previousDialogs =
        win::SetCommonDialogAnswerer([](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
            answer.color = RGB(0, 160, 0);
            return request.kind == win::CommonDialogKind::Color;
        });
    Click(detail, CContactSheetFormatDetailDlg::kFrameColorButton);
    win::SetCommonDialogAnswerer(previousDialogs);
    EXPECT_EQ(dialog->GetContactSheetSettings().clrFrame, RGB(0, 160, 0));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    Save("print-dialog-contact-sheet-details.png");
    RECT button{};
    ::GetWindowRect(In(detail, CContactSheetFormatDetailDlg::kFrameColorButton), &button);
    RECT window{};
    ::GetWindowRect(dialog->GetSafeHwnd(), &window);
    const win::test::Image shot = win::test::RenderWindow(dialog->GetSafeHwnd());
    RECT client{};
    POINT origin{0, 0};
    ::ClientToScreen(dialog->GetSafeHwnd(), &origin);
    (void)client;
    EXPECT_EQ(shot.At((button.left + button.right) / 2 - origin.x, (button.top + button.bottom) / 2 - origin.y),
              RGB(0, 160, 0))
        << "the frame's colour on its button";
    // Each colour button's corner marks whether its option is in effect
    // (the frame: green with a tick) or not (the matte: grey).
    auto corner = [&](int id) {
        RECT r{};
        ::GetWindowRect(In(detail, id), &r);
        return shot.At(r.left - origin.x + 3 + 4, r.top - origin.y + 3 + 3);
    };
    ASSERT_NE(detail->GetStateIcon(CContactSheetFormatDetailDlg::kStateOn), nullptr);
    EXPECT_TRUE(Near(corner(CContactSheetFormatDetailDlg::kFrameColorButton), RGB(46, 139, 58), 12));
    EXPECT_TRUE(Near(corner(CContactSheetFormatDetailDlg::kMatteColorButton), RGB(200, 200, 200), 12));
    // The preset buttons show their pictures: the save button its blue disk
    // (the delete button is disabled without presets, its cross embossed).
    for (int id : {int(CContactSheetFormatDetailDlg::kSavePresetButton), int(CContactSheetFormatDetailDlg::kDeletePresetButton)})
        EXPECT_NE(::SendMessageW(In(detail, id), BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
    RECT save{};
    ::GetWindowRect(In(detail, CContactSheetFormatDetailDlg::kSavePresetButton), &save);
    int blue = 0;
    for (int y = save.top; y < save.bottom; ++y)
        for (int x = save.left; x < save.right; ++x)
            blue += Near(shot.At(x - origin.x, y - origin.y), RGB(59, 108, 176), 30) ? 1 : 0;
    EXPECT_GT(blue, 20) << "the save button's disk";
}

// The five colour buttons, each rendered alone: filled with its colour
// while its option is in effect and with the button face while not, the
// option's mark in the corner (darkened while pressed), a focus rectangle
// while the button has the focus and none once the focus has left.
TEST_F(PrintPages, theDetailsPanelsColourButtonsShowTheirColoursWhileTheirOptionsAreInEffect)
{
    Open(kLaunchContactSheet, {"wide.jpg"},
         [](CPrintDlg& d)
         {
             ContactSheetSettings& s = d.GetContactSheetSettings();
             s.fUseFrame = 1;
             s.fUseFrameSolidColor = 1;
             s.clrFrame = RGB(200, 30, 30);
             s.fUseDropShadow = 0;
             s.clrDropShadow = RGB(30, 30, 200);
             s.fUseColorEdgeFrame = 1;
             s.clrEdgeFade = RGB(220, 180, 0);
             s.fUseColorMatte = 0;
             s.clrColorMatte = RGB(0, 150, 150);
             s.fUseBkgndSolidColor = 1;
             s.clrBKGND = RGB(150, 0, 150);
         });
    CContactSheetFormatDetailDlg* detail = dialog->GetDetailPanel();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(dialog->GetContactSheetSettings().clrFrame, RGB(200, 30, 30))
        << "the panel shows these settings";
    Save("print-dialog-colour-buttons.png");
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF markOn = RGB(46, 139, 58), markOff = RGB(200, 200, 200);
    struct Case
    {
        int id;
        bool inEffect;
        COLORREF colour;
    };
    const Case cases[] = {
        {CContactSheetFormatDetailDlg::kFrameColorButton, true, RGB(200, 30, 30)},
        {CContactSheetFormatDetailDlg::kShadowColorButton, false, RGB(30, 30, 200)},
        {CContactSheetFormatDetailDlg::kEdgeColorButton, true, RGB(220, 180, 0)},
        {CContactSheetFormatDetailDlg::kMatteColorButton, false, RGB(0, 150, 150)},
        {CContactSheetFormatDetailDlg::kBackgroundColorButton, true, RGB(150, 0, 150)},
    };
    // The filled rectangle lies 3 pixels inside the button's edge; the
    // mark (10 x 10) in its top-left corner.
    constexpr int kInset = 3, kMark = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        HWND button = In(detail, c.id);
        const win::test::Image shot = win::test::RenderWindow(button);
        ASSERT_GT(shot.width, kInset * 2 + kMark + 4);
        ASSERT_GT(shot.height, kInset * 2 + 4);
        EXPECT_EQ(shot.At(shot.width - kInset - 2, shot.height - kInset - 2), c.inEffect ? c.colour : face);
        EXPECT_EQ(shot.At(kInset + kMark + 2, kInset + 1), c.inEffect ? c.colour : face);
        const COLORREF mark = shot.At(kInset + 4, kInset + 3);
        EXPECT_TRUE(Near(mark, c.inEffect ? markOn : markOff, 12)) << std::hex << mark;
        // Pressed: the mark darkened by the pressed icon's shade.
        ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
        const COLORREF pressed = win::test::RenderWindow(button).At(kInset + 4, kInset + 3);
        ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
        EXPECT_LT(GetGValue(pressed), GetGValue(mark) * 3 / 4) << std::hex << pressed;
        EXPECT_GT(GetGValue(pressed), GetGValue(mark) / 3) << "shaded, not blacked out";
        if (c.id == CContactSheetFormatDetailDlg::kBackgroundColorButton)
            win::test::SavePng(win::test::RenderWindow(button),
                               std::string(LUMIO_BINARY_DIR) +
                                   "/test-artifacts/print-dialog-background-button.png");
    }
    // The focus rectangle: dotted along the filled rectangle's top edge,
    // right of the mark, while the button has the focus.
    auto dotsOnTop = [&](HWND button, COLORREF fill)
    {
        const win::test::Image shot = win::test::RenderWindow(button);
        int dots = 0;
        for (int x = kInset + kMark + 1; x < shot.width - kInset - 1; ++x)
            dots += shot.At(x, kInset) != fill;
        return dots;
    };
    HWND frame = In(detail, CContactSheetFormatDetailDlg::kFrameColorButton);
    HWND edge = In(detail, CContactSheetFormatDetailDlg::kEdgeColorButton);
    ::SetFocus(frame);
    ASSERT_EQ(::GetFocus(), frame);
    win::test::PumpUntilIdle();
    EXPECT_GT(dotsOnTop(frame, RGB(200, 30, 30)), 2) << "focused";
    win::test::SavePng(win::test::RenderWindow(frame),
                       std::string(LUMIO_BINARY_DIR) +
                           "/test-artifacts/print-dialog-focused-colour-button.png");
    ::SetFocus(edge);
    win::test::PumpUntilIdle();
    EXPECT_EQ(dotsOnTop(frame, RGB(200, 30, 30)), 0) << "the focus has left";
    EXPECT_GT(dotsOnTop(edge, RGB(220, 180, 0)), 2);
    // A colour taken in the dialog fills the button at once.
    const auto previousDialogs = win::SetCommonDialogAnswerer(
        [](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer)
        {
            answer.color = RGB(10, 90, 200);
            return request.kind == win::CommonDialogKind::Color;
        });
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundColorButton);
    win::SetCommonDialogAnswerer(previousDialogs);
    const win::test::Image background =
        win::test::RenderWindow(In(detail, CContactSheetFormatDetailDlg::kBackgroundColorButton));
    EXPECT_EQ(background.At(background.width - kInset - 2, background.height - kInset - 2), RGB(10, 90, 200));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
}

// The parameters button opens the chosen encoder's own dialog, starting from
// the encoder's defaults, then from what was stored for that format under
// the print options' sibling key "...PrintOptionsCS"; a block is stored only
// when the dialog says it was accepted, one whose size word lies is not
// taken, and a format without a dialog leaves the button disabled.
TEST_F(PrintPages, theOutputPageKeepsEachFormatsEncoderParameters)
{
    const std::string plugIn = std::string(LUMIO_PRINT_TEST_PLUGIN_DIR) + "/encoder_sheet_options.lpx";
    void* library = ::dlopen(plugIn.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto setAnswer = reinterpret_cast<void (*)(int)>(::dlsym(library, "TestSheetOptionsAnswer"));
    const auto dialogs = reinterpret_cast<int (*)()>(::dlsym(library, "TestSheetOptionsDialogs"));
    const auto shownValue = reinterpret_cast<uint32_t (*)()>(::dlsym(library, "TestSheetOptionsShownValue"));
    ASSERT_TRUE(setAnswer && dialogs && shownValue);
    static const bool loaded = GetPlugInManager().ProcessPlugInFile(PLUGIN_ENCODERS, W(plugIn).c_str());
    ASSERT_TRUE(loaded);
    Open(kLaunchContactSheetFiles, {"wide.jpg"});
    CContactSheetOutputDlg* output = dialog->GetOutputPage();
    HWND button = In(output, CContactSheetOutputDlg::kParametersButton);
    auto choose = [&](const char16_t* name) {
        const int at = IndexOf(output, CContactSheetOutputDlg::kFormatCombo, name);
        ASSERT_GE(at, 0) << win32::Utf16ToUtf8(name);
        Choose(output, CContactSheetOutputDlg::kFormatCombo, at);
    };
    const std::u16string parametersKey = std::u16string(kSettingsKey) + u"CS";
    const char16_t* const value = u"EncodeSettings-00535054";
    struct Block
    {
        uint32_t size, flags, value;
    };
    auto stored = [&] {
        Block block{};
        DWORD type = 0, size = sizeof block;
        CSettingsKey key(HKEY_CURRENT_USER, parametersKey.c_str());
        if (key.QueryValueEx(value, &type, reinterpret_cast<BYTE*>(&block), &size) != ERROR_SUCCESS || type != REG_BINARY)
            block = Block{};
        return block;
    };
    // A format without a dialog: the button disabled.
    choose(u"TPN - Print sheet plain test");
    EXPECT_FALSE(::IsWindowEnabled(button));
    const int before = dialogs();
    // Cancelled: the encoder's defaults shown, nothing stored.
    choose(u"TPS - Print sheet options test");
    EXPECT_TRUE(::IsWindowEnabled(button));
    setAnswer(2);
    Click(output, CContactSheetOutputDlg::kParametersButton);
    EXPECT_EQ(dialogs(), before + 1);
    EXPECT_EQ(shownValue(), 7u) << "the encoder's defaults";
    EXPECT_EQ(stored().size, 0u) << "nothing stored";
    // Accepted: stored as a whole block in its registry type.
    setAnswer(0);
    Click(output, CContactSheetOutputDlg::kParametersButton);
    Block block = stored();
    EXPECT_EQ(block.size, 12u);
    EXPECT_EQ(block.flags & 1u, 1u);
    EXPECT_EQ(block.value, 77u);
    // Another format and back: the block of this format is read again.
    choose(u"TPN - Print sheet plain test");
    choose(u"TPS - Print sheet options test");
    setAnswer(2);
    Click(output, CContactSheetOutputDlg::kParametersButton);
    EXPECT_EQ(shownValue(), 77u) << "the stored block";
    // A stored block whose size word lies: the encoder's defaults again.
    {
        CSettingsKey key(HKEY_CURRENT_USER, parametersKey.c_str());
        const Block bad{40, 1, 55};
        ASSERT_EQ(key.SetBinary(value, &bad, sizeof bad), ERROR_SUCCESS);
    }
    choose(u"TPN - Print sheet plain test");
    choose(u"TPS - Print sheet options test");
    Click(output, CContactSheetOutputDlg::kParametersButton);
    EXPECT_EQ(shownValue(), 7u);
    setAnswer(0);
}

// Presets: a taken name in any case is asked about, No keeps the old one;
// a name with a backslash is refused; the last one deleted empties the list.
TEST_F(PrintPages, theDetailsPanelKeepsNamedPresets)
{
    Open(kLaunchContactSheet, {"wide.jpg"});
    CContactSheetFormatDetailDlg* detail = dialog->GetDetailPanel();
    HWND list = In(detail, CContactSheetFormatDetailDlg::kPresetCombo);
    EXPECT_FALSE(::IsWindowEnabled(list)) << "none yet";
    std::u16string typed;
    detail->askPresetName = [&](std::u16string& name) {
        name = typed;
        return int(IDOK);
    };
    auto save = [&](const std::u16string& name) {
        typed = name;
        boxes.clear();
        Click(detail, CContactSheetFormatDetailDlg::kSavePresetButton);
    };
    dialog->GetContactSheetSettings().iThumbColumns = 3;
    dialog->GetContactSheetSettings().fUseHeader = 1;
    dialog->GetContactSheetSettings().strHdrText = CString(u"Beach day");
    save(u"Beach");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(detail->GetPresetCount(), 1);
    EXPECT_TRUE(::IsWindowEnabled(list));
    // Chosen again after other settings: the panel and the header page show
    // the preset's, and it stays selected.
    CHeaderFooterDlg* header = dialog->GetTextPage(CHeaderFooterDlg::kHeader);
    dialog->GetContactSheetSettings().iThumbColumns = 6;
    dialog->GetContactSheetSettings().fUseHeader = 0;
    dialog->GetContactSheetSettings().strHdrText = CString(u"Other");
    header->Refresh();
    EXPECT_EQ(TextOf(In(header, CHeaderFooterDlg::kTextEdit)), u"Other");
    Choose(detail, CContactSheetFormatDetailDlg::kPresetCombo, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(dialog->GetContactSheetSettings().iThumbColumns, 3);
    EXPECT_EQ(TextOf(In(detail, CContactSheetFormatDetailDlg::kColumnsText)), u"3");
    EXPECT_EQ(TextOf(In(header, CHeaderFooterDlg::kTextEdit)), u"Beach day");
    EXPECT_EQ(::IsDlgButtonChecked(header->GetSafeHwnd(), CHeaderFooterDlg::kUseCheck), UINT(BST_CHECKED));
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "the preset stays selected";
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "after the pages were built";
    // "beach" is the same key: asked; No keeps the old preset.
    previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return box.type & MB_YESNO ? IDNO : IDOK;
    });
    dialog->GetContactSheetSettings().iThumbColumns = 4;
    save(u"beach");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadPrintTextForTest(13227));
    EXPECT_EQ(detail->GetPresetCount(), 1);
    const std::u16string kind = std::u16string(kSettingsKey) + u"\\Presets\\PrintContactSheet\\";
    DWORD columns = 0;
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, (kind + u"Beach").c_str()).GetDWORD(u"iThumbColumns", 0), 3u);
    // Yes replaces it.
    win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return box.type & MB_YESNO ? IDYES : IDOK;
    });
    save(u"beach");
    EXPECT_EQ(detail->GetPresetCount(), 1);
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, (kind + u"beach").c_str()).GetDWORD(u"iThumbColumns", 0), 4u);
    (void)columns;
    // Empty, or with a backslash: refused.
    for (const std::u16string name : {u"", u"a\\b"})
    {
        save(name);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], LoadPrintTextForTest(13225));
        EXPECT_EQ(detail->GetPresetCount(), 1);
    }
    HKEY nested = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (kind + u"a").c_str(), 0, KEY_READ, &nested), ERROR_SUCCESS);
    // "Default" in any case is not listed after the next start.
    save(u"DEFAULT");
    EXPECT_EQ(detail->GetPresetCount(), 2);
    detail->FillPresetList();
    EXPECT_EQ(detail->GetPresetCount(), 1) << "only beach";
    // Deleting the last one.
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    detail->DeleteSelectedPreset();
    EXPECT_EQ(detail->GetPresetCount(), 0);
    EXPECT_FALSE(::IsWindowEnabled(list));
    EXPECT_FALSE(::IsWindowEnabled(In(detail, CContactSheetFormatDetailDlg::kDeletePresetButton)));
}

// Sheets written as pictures without a "Default": spacings 30, frames 1, in pixels.
TEST_F(PrintPages, theDetailsPanelOfPictureSheetsStartsFromPixelDefaults)
{
    Open(kLaunchContactSheetFiles, {"wide.jpg"});
    CContactSheetFormatDetailDlg* detail = dialog->GetDetailPanel();
    EXPECT_EQ(TextOf(In(detail, CContactSheetFormatDetailDlg::kHorizontalSpacingEdit)), u"30");
    EXPECT_EQ(TextOf(In(detail, CContactSheetFormatDetailDlg::kFrameAcrossEdit)), u"1");
    EXPECT_EQ(TextOf(In(detail, CContactSheetFormatDetailDlg::kUnitLabelAcross)), LoadPrintTextForTest(13393));
    HWND down = In(detail, CContactSheetFormatDetailDlg::kVerticalSpacingEdit);
    ::SetWindowTextW(down, u"1x");
    EXPECT_EQ(TextOf(down), u"0");
    // Scrolling: a short place scrolls the panel by its steps, back to the top on a size change.
    ::MoveWindow(detail->GetSafeHwnd(), 0, 0, 200, 100, TRUE);
    RECT before{};
    ::GetWindowRect(In(detail, CContactSheetFormatDetailDlg::kColumnsSlider), &before);
    ::SendMessageW(detail->GetSafeHwnd(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    RECT after{};
    ::GetWindowRect(In(detail, CContactSheetFormatDetailDlg::kColumnsSlider), &after);
    EXPECT_LT(after.top, before.top) << "moved up";
    EXPECT_EQ(::GetScrollPos(detail->GetSafeHwnd(), SB_VERT), before.top - after.top);
    ::MoveWindow(detail->GetSafeHwnd(), 0, 0, 200, 120, TRUE);
    ::GetWindowRect(In(detail, CContactSheetFormatDetailDlg::kColumnsSlider), &after);
    EXPECT_EQ(after.top, before.top) << "back at the top";
}

// The background's picture: chosen in the open dialog with its preview and
// drawn behind the sheet; a cancel or a file that is no picture goes back
// to the solid colour.
TEST_F(PrintPages, theDetailsPanelTakesABackgroundPicture)
{
    Open(kLaunchContactSheet, {"wide.jpg"});
    CContactSheetFormatDetailDlg* detail = dialog->GetDetailPanel();
    const std::u16string title = LoadPrintTextForTest(13363);
    struct Seen
    {
        bool opened = false, preview = false;
        std::u16string name;
    } seen;
    // Answers the open dialog with `path` (empty: Cancel), noting what it offered.
    auto answer = [&](std::u16string path) {
        seen = Seen{};
        RunInNextModalLoop([&seen, &title, path] {
            HWND box = ::FindWindowW(nullptr, title.c_str());
            seen.opened = box != nullptr;
            if (!box)
                return;
            HWND part = ::FindWindowExW(box, nullptr, u"#32770", nullptr);
            seen.preview = part && ::GetDlgItem(part, IDC_IMAGE_OPEN_PREVIEW) != nullptr;
            WCHAR name[MAX_PATH] = {};
            ::GetDlgItemTextW(box, edt1, name, MAX_PATH);
            seen.name = name;
            if (path.empty())
            {
                ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            ::SetDlgItemTextW(box, edt1, path.c_str());
            ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    };
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundPictureRadio);
    EXPECT_EQ(dialog->GetContactSheetSettings().fUseBkgndSolidColor, 0);
    answer(W(folder) + u"/tall.jpg");
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundPictureButton);
    EXPECT_TRUE(seen.opened) << "titled " << win32::Utf16ToUtf8(title);
    EXPECT_TRUE(seen.preview) << "the picture dialog with its preview";
    EXPECT_EQ(dialog->GetContactSheetSettings().strBkgndImageFN, CString((W(folder) + u"/tall.jpg").c_str()));
    ASSERT_TRUE(win::test::PumpUntil([&] { return dialog->ArePagesReady(); }));
    // Opened again: it starts at the picture in use; cancelled: the solid colour again.
    answer(u"");
    boxes.clear();
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundPictureButton);
    EXPECT_EQ(seen.name, u"tall.jpg");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->GetContactSheetSettings().fUseBkgndSolidColor, 1);
    EXPECT_EQ(::IsDlgButtonChecked(detail->GetSafeHwnd(), CContactSheetFormatDetailDlg::kBackgroundSolidRadio),
              UINT(BST_CHECKED));
    // A file that is no picture: warned, the solid colour.
    const std::string text = registry + "/notes.txt";
    FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("no picture", file);
    std::fclose(file);
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundPictureRadio);
    answer(W(text));
    boxes.clear();
    Click(detail, CContactSheetFormatDetailDlg::kBackgroundPictureButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadPrintTextForTest(13397));
    EXPECT_EQ(dialog->GetContactSheetSettings().fUseBkgndSolidColor, 1);
}
} // namespace print_dialog_test
