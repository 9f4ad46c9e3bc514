// The quarantine dialog and the plug-in fault dialog, made from the language
// resources and driven through their controls while they run modally.

#include "PlugInTestSupport.h"

#include "Common/plugins/PlugInDialogs.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <filesystem>
#include <fstream>

namespace plug_in_dialog_test {

using namespace plugintest;
namespace fs = std::filesystem;

namespace
{
// The dialog made while a step list runs: the first "#32770" window created.
HWND dialogMade = nullptr;
HHOOK hook = nullptr;
LRESULT WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !dialogMade)
    {
        WCHAR cls[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 16);
        if (std::u16string(cls) == WC_DIALOG)
            dialogMade = reinterpret_cast<HWND>(wParam);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// Steps run from a thread timer inside the dialog's own loop, one per tick,
// so the input a step queues is handled before the next step looks.
std::vector<std::function<void(HWND)>> steps;
std::size_t nextStep = 0;
void RunStep(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!dialogMade || !IsWindow(dialogMade) || !IsWindowVisible(dialogMade))
        return;
    if (nextStep < steps.size())
        steps[nextStep++](dialogMade);
    if (nextStep >= steps.size())
        KillTimer(nullptr, id);
}

std::u16string Text(HWND dialog, int id)
{
    WCHAR buffer[512] = {};
    GetDlgItemTextW(dialog, id, buffer, 512);
    return buffer;
}

std::u16string Cell(HWND list, int row, int column)
{
    WCHAR buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// A row as "folder | name".
std::u16string Row(HWND list, int row) { return Cell(list, row, 1) + u" | " + Cell(list, row, 0); }

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The list's column headings and widths.
void Columns(HWND list, std::u16string (&headings)[2], int (&widths)[2])
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < 2; ++i)
    {
        WCHAR text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        headings[i] = text;
        widths[i] = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        EXPECT_EQ(item.cxy, widths[i]);
    }
}

// With shift, the key stays down until the caller's next step lets it go,
// so the click is handled while it is held.
void ClickControl(HWND control, int x, int y, bool shift = false)
{
    if (shift)
        win::test::KeyDown(VK_SHIFT);
    win::test::Click(win::test::ScreenPoint(control, x, y));
}

// With control, the row joins the selection (the key stays down until the
// caller's next step lets it go).
void ClickRow(HWND list, int row, bool control = false)
{
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    if (control)
        win::test::KeyDown(VK_CONTROL);
    win::test::Click(win::test::ScreenPoint(list, r.left + 5, (r.top + r.bottom) / 2));
}

void Press(int vk, bool alt = false)
{
    if (alt)
        win::test::KeyDown(VK_MENU);
    win::test::KeyDown(vk);
    win::test::KeyUp(vk);
    if (alt)
        win::test::KeyUp(VK_MENU);
}

// Where the pictures of the dialogs go for a look: LUMIO_DIALOG_PNG_DIR, else the test's folder.
std::string PngPath(const std::string& dir, const char* name)
{
    const char* chosen = std::getenv("LUMIO_DIALOG_PNG_DIR");
    return (chosen ? std::string(chosen) : dir) + "/" + name;
}

std::vector<std::string> StoredFiles()
{
    CSettingsKey key(HKEY_CURRENT_USER, QUARANTINE_KEY);
    DWORD size = 0;
    std::vector<std::string> out;
    if (key.QueryValue(u"quarantinedfiles", nullptr, &size) != 0)
        return out;
    std::string bytes(size, '\0');
    key.QueryValue(u"quarantinedfiles", bytes.data(), &size);
    for (std::size_t at = 0; at < bytes.size() && bytes[at];)
    {
        std::size_t end = bytes.find('\0', at);
        out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

class PlugInDialogs : public PlugInTest
{
protected:
    void SetUp() override
    {
        PlugInTest::SetUp();
        win::test::InitGui();
        // Dialogs run on this thread; the fault dialog is the real one.
        pluginhooks::SetGuiCaller(nullptr);
        pluginhooks::SetFaultDialog(nullptr);
        fs::path source = fs::path(LUMIO_SOURCE_DIR) / "Resources/1033/PlugIns.lrc";
        std::string error;
        auto data = win::CompileResourceFile(source.string(), error);
        ASSERT_EQ(error, "");
        compiled = dir + "/PlugIns.lrs";
        {
            std::ofstream out(compiled, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        module = win::LoadResourceModule(compiled);
        ASSERT_NE(module, nullptr);
        PlugInHostInfo info;
        info.resourceModule = module;
        info.productName = u"Lumio";
        InitializePlugInHost(info);
        dialogMade = nullptr;
        steps.clear();
        nextStep = 0;
        hook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, 0);
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(hook);
        InitializePlugInHost(PlugInHostInfo{});
        if (module)
            win::FreeResourceModule(module);
        PlugInTest::TearDown();
    }
    void Run(std::vector<std::function<void(HWND)>> list)
    {
        steps = std::move(list);
        nextStep = 0;
        dialogMade = nullptr;
        SetTimer(nullptr, 0, 1, RunStep);
    }
    // Files quarantined without asking, as the fault reaction adds them.
    void Quarantine(CQuarantine& q, std::initializer_list<const char16_t*> files)
    {
        for (const char16_t* f : files)
            q.AskAndAdd(nullptr, f, true);
    }
    std::string compiled;
    HINSTANCE module = nullptr;
};

TEST_F(PlugInDialogs, theQuarantineDialogRemovesTwoAdjacentRowsAndCancelWritesNothing)
{
    CQuarantine q;
    Quarantine(q, {u"/pictures/a.jpg", u"/pictures/b.jpg", u"/pictures/trip/c.jpg", u"/d.jpg"});
    std::u16string headings[2];
    int widths[2] = {};
    int rowsAtStart = 0;
    BOOL removeAtStart = TRUE, removeWithSelection = FALSE, removeAfter = TRUE;
    UINT enabledBox = 0;
    std::vector<std::u16string> rowsBefore, rowsAfter;
    bool bAfterRemove = true;
    Run({
        [&](HWND d) {
            HWND list = GetDlgItem(d, IDC_QUARANTINE_LIST);
            Columns(list, headings, widths);
            for (int i = 0; i < Rows(list); ++i)
                rowsBefore.push_back(Row(list, i));
            rowsAtStart = Rows(list);
            removeAtStart = IsWindowEnabled(GetDlgItem(d, IDC_QUARANTINE_REMOVE));
            enabledBox = IsDlgButtonChecked(d, IDC_QUARANTINE_ENABLE);
            ClickRow(list, 1);
            ClickRow(list, 2, true);
        },
        [&](HWND d) {
            win::test::KeyUp(VK_CONTROL);
            removeWithSelection = IsWindowEnabled(GetDlgItem(d, IDC_QUARANTINE_REMOVE));
            ClickControl(GetDlgItem(d, IDC_QUARANTINE_REMOVE), 5, 5);
        },
        [&](HWND d) {
            HWND list = GetDlgItem(d, IDC_QUARANTINE_LIST);
            for (int i = 0; i < Rows(list); ++i)
                rowsAfter.push_back(Row(list, i));
            removeAfter = IsWindowEnabled(GetDlgItem(d, IDC_QUARANTINE_REMOVE));
            bAfterRemove = q.IsQuarantined(u"/pictures/b.jpg");
            win::test::SavePng(win::test::RenderWindow(d), PngPath(dir, "quarantine.png"));
            Press(VK_ESCAPE);
        },
    });
    EXPECT_EQ(q.ShowQuarantineDialog(nullptr), IDCANCEL);
    EXPECT_EQ(headings[0], u"File name");
    EXPECT_EQ(headings[1], u"Folder");
    EXPECT_GT(widths[0], 0);
    EXPECT_NE(widths[0], 100); // sized to the texts
    EXPECT_GT(widths[1], widths[0]); // sized to the longest folder, "/pictures/trip"
    EXPECT_EQ(rowsAtStart, 4);
    EXPECT_EQ(rowsBefore, (std::vector<std::u16string>{u"/pictures | a.jpg", u"/pictures | b.jpg",
                                                       u"/pictures/trip | c.jpg", u"/ | d.jpg"}));
    EXPECT_FALSE(removeAtStart);
    EXPECT_EQ(enabledBox, static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(removeWithSelection);
    EXPECT_EQ(rowsAfter, (std::vector<std::u16string>{u"/pictures | a.jpg", u"/ | d.jpg"}));
    EXPECT_FALSE(removeAfter);
    EXPECT_FALSE(bAfterRemove); // in effect at once
    // Cancel wrote nothing: the registry keeps all four, and the removed files
    // come back when the list is next reloaded.
    EXPECT_EQ(StoredFiles().size(), 4u);
    EXPECT_FALSE(q.IsQuarantined(u"/pictures/trip/c.jpg"));
    Run({[&](HWND) { Press(VK_ESCAPE); }});
    q.ShowQuarantineDialog(nullptr);
    EXPECT_TRUE(q.IsQuarantined(u"/pictures/trip/c.jpg"));
}

TEST_F(PlugInDialogs, theQuarantineDialogWritesTheListAndTheSwitchOnOk)
{
    CQuarantine q;
    Quarantine(q, {u"/pictures/a.jpg", u"/pictures/b.jpg"});
    Run({
        [&](HWND d) { ClickRow(GetDlgItem(d, IDC_QUARANTINE_LIST), 0); },
        [&](HWND d) { ClickControl(GetDlgItem(d, IDC_QUARANTINE_REMOVE), 5, 5); },
        [&](HWND) { Press('K', true); }, // the check box by its mnemonic
        [&](HWND) { Press(VK_RETURN); },
    });
    EXPECT_EQ(q.ShowQuarantineDialog(nullptr), IDOK);
    EXPECT_EQ(StoredFiles(), (std::vector<std::string>{"/pictures/b.jpg"}));
    CSettingsKey key(HKEY_CURRENT_USER, QUARANTINE_KEY);
    EXPECT_EQ(key.GetDWORD(u"enable", 1), 0u);
    EXPECT_FALSE(q.IsQuarantined(u"/pictures/b.jpg")); // switched off
}

TEST_F(PlugInDialogs, anEmptyQuarantineKeepsItsColumnsAtTheirFirstWidth)
{
    CQuarantine q;
    int widths[2] = {};
    int rows = -1;
    std::u16string headings[2];
    Run({[&](HWND d) {
        Columns(GetDlgItem(d, IDC_QUARANTINE_LIST), headings, widths);
        rows = Rows(GetDlgItem(d, IDC_QUARANTINE_LIST));
        Press(VK_RETURN);
    }});
    EXPECT_EQ(q.ShowQuarantineDialog(nullptr), IDOK);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(widths[0], 100);
    EXPECT_EQ(widths[1], 100);
}

struct FaultDialogCase
{
    const char* what;
    bool checkStay;
    int key;
    bool usableAfter;
    int cachesSaved;
};

TEST_F(PlugInDialogs, theFaultDialogShowsThePlugInAndDisablesItOnOk)
{
    Controls c(PlugInFile("decoder_full"));
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/picture.tst";
    const FaultDialogCase cases[] = {
        {"OK, and off after a restart", true, VK_RETURN, false, 1},
        {"OK for this run only", false, VK_RETURN, false, 0},
        {"Cancel keeps it", true, VK_ESCAPE, true, 0},
    };
    for (const auto& k : cases)
    {
        c.Reset();
        shown.cachesSaved = 0;
        c.SetErrorHandlerFlags(FAULT_NOTIFY);
        c.SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        std::u16string shownPath, shownText;
        bool hasIcon = false, iconExpected = false;
        Run({
            [&](HWND d) {
                shownPath = Text(d, IDC_FAULT_PATH);
                shownText = Text(d, IDC_FAULT_TEXT);
                hasIcon = SendDlgItemMessageW(d, IDC_FAULT_ICON, STM_GETICON, 0, 0) != 0;
                HICON icon = p.GetIcon(TRUE);
                iconExpected = icon != nullptr;
                if (icon)
                    DestroyIcon(icon);
                if (k.checkStay)
                    Press('K', true);
                win::test::SavePng(win::test::RenderWindow(d), PngPath(dir, "fault.png"));
            },
            [&](HWND) { Press(k.key); },
        });
        LPX_HANDLE h = nullptr;
        IDP_OpenRecord r{};
        r.name = path.c_str();
        ASSERT_EQ(p.OpenImage(&r, &h), 0) << k.what;
        DecodeResult out{};
        EXPECT_EQ(p.PageDecode(h, nullptr, &out), IDP_UNUSABLE) << k.what;
        EXPECT_EQ(shownPath, std::u16string(p.path)) << k.what;
        EXPECT_NE(shownText.find(u"Lumio may become unstable"), std::u16string::npos) << k.what;
        EXPECT_EQ(hasIcon, iconExpected) << k.what;
        EXPECT_EQ((p.flags.load() & PIF_USABLE) != 0, k.usableAfter) << k.what;
        EXPECT_EQ(p.module != nullptr, k.usableAfter) << k.what;
        EXPECT_EQ(shown.cachesSaved, k.cachesSaved) << k.what;
        EXPECT_TRUE(shown.questions.empty()) << k.what; // the dialog, not a message box
        if (h && p.module)
            p.CloseImage(h);
        else
            std::free(h);
    }
}

TEST_F(PlugInDialogs, withoutLanguageResourcesTheDialogsCannotBeMadeAndAMessageBoxAsks)
{
    InitializePlugInHost(PlugInHostInfo{});
    HINSTANCE savedDefault = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(nullptr);
    CQuarantine q;
    EXPECT_EQ(q.ShowQuarantineDialog(nullptr), -1);
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    bool stay = true;
    EXPECT_EQ(RunPlugInFaultDialog(p, stay), -1);
    EXPECT_TRUE(stay); // untouched
    questionAnswer = IDNO;
    EXPECT_EQ(pluginhooks::ShowFaultDialog(p, stay), IDOK);
    EXPECT_FALSE(stay);
    ASSERT_EQ(shown.questions.size(), 1u);
    win::SetDefaultResourceModule(savedDefault);
}
} // namespace

} // namespace plug_in_dialog_test
