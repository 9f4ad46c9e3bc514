// Description import: "descript.ion" files as other programs write them
// (quoted names, several lines, UTF-8, names in another case, a shortcut's
// own name) become catalog captions, for one folder, a tree (deepest
// folders first, Cancel stopping between folders) and a list of folders.
#include "Common/items/DescriptionImport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "LoadedItemsTexts.h"
#include "RowCatalog.h"
#include "TestSupport.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace DescriptionImportTest_test
{
namespace fs = std::filesystem;

const char* kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";

// What the dialog showed at its end, read when its status text is set.
struct Seen
{
    std::string status;
    int barHigh = -1;
    int barPos = -1;
    win::test::Image dialog; // rendered once the status text shows
    win::test::Image bar;
};
Seen g_seen;
WNDPROC g_statusProc = nullptr;
HWND g_dialog = nullptr;
bool g_closeAtEnd = true;

// The status text is set once the import is done: the user then closes
// the dialog (its Cancel button, now "Close").
LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT && lParam)
    {
        g_seen.status = win32::Utf16ToUtf8(reinterpret_cast<const WCHAR*>(lParam));
        HWND bar = GetDlgItem(g_dialog, IDC_IMPORT_DESCRIPTIONS_PROGRESS);
        g_seen.barHigh = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
        g_seen.barPos = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        if (g_closeAtEnd)
            PostMessageW(GetDlgItem(g_dialog, IDCANCEL), BM_CLICK, 0, 0);
        const LRESULT result = CallWindowProcW(g_statusProc, hwnd, msg, wParam, lParam);
        ShowWindow(hwnd, SW_SHOW);
        g_seen.dialog = win::test::RenderWindow(g_dialog);
        g_seen.bar = win::test::RenderWindow(bar);
        return result;
    }
    return CallWindowProcW(g_statusProc, hwnd, msg, wParam, lParam);
}

CImportDescriptionDlg* g_watched = nullptr;
constexpr UINT kWatchDialog = WM_APP + 7;

// The browser's window: the first message the import handles makes it
// watch the dialog's status text.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kWatchDialog && g_watched && g_watched->GetSafeHwnd() && !g_statusProc)
    {
        g_dialog = g_watched->GetSafeHwnd();
        HWND status = GetDlgItem(g_dialog, IDC_IMPORT_DESCRIPTIONS_STATUS);
        g_statusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusProc)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A recording catalog that clicks the dialog's Cancel when a number of
// captions have been written, when asked to.
class ImportCatalog : public RowCatalog
{
public:
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL replace) override
    {
        const BOOL written = RowCatalog::UpdateAssetRow(row, addIfMissing, replace);
        if ((row.dirty[0] & AssetColumn::Caption) && ++captions == cancelAfter && dialog && dialog->GetSafeHwnd())
            PostMessageW(GetDlgItem(dialog->GetSafeHwnd(), IDCANCEL), BM_CLICK, 0, 0);
        return written;
    }
    // The rows' names in the order their captions were written.
    std::vector<std::string> CaptionOrder()
    {
        std::vector<std::string> out;
        for (const Call& c : Calls())
            if (c.kind == "update" && (c.mask[0] & AssetColumn::Caption))
                out.push_back(c.name);
        return out;
    }

    CImportDescriptionDlg* dialog = nullptr;
    int cancelAfter = -1;
    int captions = 0;
};

class ADescriptionImport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        ASSERT_TRUE(texts.Loaded());
        g_seen = {};
        g_statusProc = nullptr;
        g_dialog = nullptr;
        g_closeAtEnd = true;
        catalog.Initialize();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"LumioDescriptionImportHost";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, u"Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        g_watched = nullptr;
        DestroyWindow(parent);
    }
    // The host watches the dialog once the import handles its first message.
    void Watch(CImportDescriptionDlg& dialog)
    {
        g_watched = &dialog;
        PostMessageW(parent, kWatchDialog, 0, 0);
    }

    // A camera JPEG under a new name.
    std::string Picture(const std::string& folder, const std::string& name)
    {
        fs::create_directories(folder);
        const std::string path = folder + "/" + name;
        fs::copy_file(std::string(kSamples) + "/f1-exif.jpg", path);
        return path;
    }
    // A description file written byte for byte, lines ending CR LF.
    static void Descriptions(const std::string& path, const std::vector<std::string>& lines)
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    LoadedItemsTexts texts;
    ScratchFolder scratch;
    ImportCatalog catalog;
    HWND parent = nullptr;
};

TEST_F(ADescriptionImport, givesEachDescribedFileOfAFolderItsCaption)
{
    const std::string folder = scratch.Folder("Holiday");
    const std::string elsewhere = scratch.Folder("Elsewhere");
    Picture(folder, "Holiday.jpg");
    Picture(folder, "my photo.jpg");
    Picture(folder, "plain.jpg");
    Picture(folder, "undescribed.jpg");
    const std::string target = Picture(elsewhere, "sunset.jpg");
    std::ofstream(folder + "/sunset link.desktop")
        << "[Desktop Entry]\nType=Link\nName=Sunset\nURL=file://" << target << "\n";
    Descriptions(folder + "/descript.ion",
                 {"holiday.JPG Family on the beach",               // another case
                  "\"my photo.jpg\" Z\xc3\xbcrich at night \xe2\x80\x94 \xe2\x9c\x93", // quoted, UTF-8
                  "plain.jpg First line",
                  "\"sunset link.desktop\" Sunset over the fjord", // the shortcut's own name
                  "missing.jpg Nobody here"});

    CImportDescriptionDlg dialog;
    catalog.dialog = &dialog;
    Watch(dialog);
    dialog.ImportFolder(parent, &catalog, W(folder + "/descript.ion").c_str());

    const std::map<std::string, std::string> expected = {
        {"Holiday.jpg", "Family on the beach"},
        {"my photo.jpg", "Z\xc3\xbcrich at night \xe2\x80\x94 \xe2\x9c\x93"},
        {"plain.jpg", "First line"},
        {"sunset.jpg", "Sunset over the fjord"},
    };
    EXPECT_EQ(catalog.Captions(), expected);
    EXPECT_EQ(g_seen.status, "4 descriptions were imported.");
    // The finished dialog: its bar full from end to end, its text shown.
    ASSERT_GT(g_seen.bar.width, 20);
    win::test::SavePng(g_seen.dialog, std::string(LUMIO_BINARY_DIR) + "/description-import-done.png");
    const COLORREF left = g_seen.bar.At(4, g_seen.bar.height / 2);
    const COLORREF right = g_seen.bar.At(g_seen.bar.width - 5, g_seen.bar.height / 2);
    EXPECT_EQ(left, right) << "filled to the end";
    EXPECT_NE(left, g_seen.dialog.At(2, g_seen.dialog.height - 3)) << "the fill is not the dialog's face";
    EXPECT_EQ(g_seen.barHigh, 6) << "one step per listed entry";
    EXPECT_EQ(g_seen.barPos, 6);
    EXPECT_TRUE(dialog.IsCancelled()) << "closed by the user";
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(ADescriptionImport, ofATreeTakesTheDeepestFoldersFirstAndTheChosenFolderLast)
{
    const std::string root = scratch.Folder("Trips");
    const std::string a = root + "/A", deep = root + "/A/Deep", b = root + "/B";
    for (const auto& [folder, name] :
         std::vector<std::pair<std::string, std::string>>{{root, "r.jpg"}, {a, "a.jpg"}, {deep, "d.jpg"}, {b, "b.jpg"}})
    {
        Picture(folder, name);
        Descriptions(folder + "/descript.ion", {name + " In " + fs::path(folder).filename().string()});
    }
    fs::create_directories(root + "/Empty"); // no description file: nothing from it

    CImportDescriptionDlg dialog;
    catalog.dialog = &dialog;
    Watch(dialog);
    dialog.ImportTree(parent, &catalog, W(root + "/descript.ion").c_str());

    const std::map<std::string, std::string> expected = {
        {"r.jpg", "In Trips"}, {"a.jpg", "In A"}, {"d.jpg", "In Deep"}, {"b.jpg", "In B"}};
    EXPECT_EQ(catalog.Captions(), expected);
    const std::vector<std::string> order = catalog.CaptionOrder();
    ASSERT_EQ(order.size(), 4u);
    const auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("d.jpg"), at("a.jpg")) << "a folder's own sub-folders before it";
    EXPECT_EQ(order.back(), "r.jpg") << "the chosen folder last";
    EXPECT_EQ(g_seen.status, "Descriptions were imported from 5 folders.");
    EXPECT_EQ(g_seen.barHigh, 5);
    EXPECT_EQ(g_seen.barPos, 5);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(ADescriptionImport, ofATreeStopsBetweenFoldersWhenTheUserCancels)
{
    const std::string root = scratch.Folder("Trips");
    for (const char* sub : {"One", "Two", "Three"})
    {
        const std::string folder = root + "/" + sub;
        Picture(folder, std::string(sub) + ".jpg");
        Descriptions(folder + "/descript.ion", {std::string(sub) + ".jpg From " + sub});
    }
    Picture(root, "top.jpg");
    Descriptions(root + "/descript.ion", {"top.jpg The top"});

    CImportDescriptionDlg dialog;
    catalog.dialog = &dialog;
    Watch(dialog);
    catalog.cancelAfter = 1; // Cancel pressed while the first caption is written
    g_closeAtEnd = false;
    dialog.ImportTree(parent, &catalog, W(root + "/descript.ion").c_str());

    const std::map<std::string, std::string> written = catalog.Captions();
    ASSERT_EQ(written.size(), 1u) << "the caption written before Cancel stays, no other";
    EXPECT_EQ(written.count("top.jpg"), 0u);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(g_seen.status, "") << "no final text after a cancel";
    EXPECT_TRUE(IsWindowEnabled(parent)) << "the parent enabled again";
}

TEST_F(ADescriptionImport, ofAListTakesAnotherIonFileWhereDescriptIonIsMissing)
{
    const std::string pictures = scratch.Folder("Pictures");
    const std::string notes = scratch.Folder("Notes");
    Picture(pictures + "/one", "1.jpg");
    Picture(pictures + "/two", "2.jpg");
    Picture(pictures + "/three", "3.jpg");
    fs::create_directories(notes + "/one");
    fs::create_directories(notes + "/two");
    fs::create_directories(notes + "/three");
    Descriptions(notes + "/one/descript.ion", {"1.jpg First"});
    Descriptions(notes + "/two/notes.ion", {"2.jpg Second"});
    std::ofstream(notes + "/three/readme.txt") << "3.jpg Not a description file";

    CImportDescriptionDlg dialog;
    dialog.SetDataManager(&catalog);
    dialog.ImportFolderList({CWideString(u"one"), CWideString(u"two"), CWideString(u"three")},
                            W(pictures).c_str(), W(notes).c_str(), /*progress=*/nullptr);
    EXPECT_EQ(catalog.Captions(), (std::map<std::string, std::string>{{"1.jpg", "First"}, {"2.jpg", "Second"}}));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the list import shows no window";
}
} // namespace DescriptionImportTest_test
