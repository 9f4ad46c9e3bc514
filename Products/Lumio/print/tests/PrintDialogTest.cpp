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
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // The heading at the top, reached moving up: nothing above it, nothing happens.
    const int kept = dialog->GetFullPageSettings().iLastUsedLayout;
    choose(0);
    EXPECT_EQ(dialog->GetFullPageSettings().iLastUsedLayout, kept);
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

// Without a printer, or with one whose device context cannot be made, the
// sheet is a 100-inch square at 300 dots per inch: the preview is square.
TEST_F(PrintDialog, withoutAPrinterThePageIsAHundredInchSquare)
{
    win::test::SetPrinters({}, u"");
    Open(kLaunchAllFormats, {"wide.jpg"});
    EXPECT_EQ(dialog->GetTarget().paperWidth, 30000);
    EXPECT_EQ(dialog->GetTarget().paperHeight, 30000);
    EXPECT_EQ(dialog->GetTarget().dpiX, 300);
    const RECT page = dialog->GetPreviewPageRect();
    EXPECT_EQ(page.right - page.left, page.bottom - page.top);
    Save("print-dialog-no-printer.png");
    // A printer the print system does not know.
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    EXPECT_EQ(dialog->SetPrinter(&mode, u"Gone"), 1);
    EXPECT_EQ(dialog->GetTarget().paperWidth, 30000);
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
        d.GetFullPageSettings().nSize = kSize8x10; // wider than the printable part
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
        if (dialog->GetLayoutList()->IdentifierAt(i) == 4)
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

} // namespace print_dialog_test
