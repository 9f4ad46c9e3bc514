// The plug-in settings sheet on a manager with two decoders of the same
// extension: the pages and their lists, moving the second decoder up (the
// lookups prefer it, also after a new start), a tick taken off before OK
// (used nowhere at once, still off after a new start), Cancel (off for this
// run, the registry unchanged) and "IgnoreFileExtension" written at the end
// only when OK changed it. The decoders page is rendered for a look.
#include "ManagerTestSupport.h"

#include "Common/plugins/PlugInSettings.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/PropertySheet.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace settings_sheet_test {

using namespace plugintest;
namespace fs = std::filesystem;

namespace
{
// The steps run one per timer tick once the sheet is shown.
std::vector<std::function<void(HWND sheet)>> steps;
std::size_t nextStep = 0;
void RunStep(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND sheet = FindWindowW(u"#32770", u"Plug-ins");
    if (!sheet || !IsWindowVisible(sheet))
        return;
    if (nextStep < steps.size())
        steps[nextStep++](sheet);
    if (nextStep >= steps.size())
        KillTimer(nullptr, id);
}

HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
HWND List(HWND sheet) { return GetDlgItem(Page(sheet), IDC_PLUGIN_LIST); }

std::u16string Cell(HWND list, int row, int column)
{
    WCHAR buffer[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::vector<std::u16string> Files(HWND list)
{
    std::vector<std::u16string> files;
    for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i)
        files.push_back(Cell(list, i, 0));
    return files;
}

void Focus(HWND list, int row)
{
    LVITEMW item{};
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The tick as a click on it would set it (through the item's state).
void Tick(HWND list, int row, bool on)
{
    LVITEMW item{};
    item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void Command(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::string Name(const PlugIn* p) { return p ? N(p->FileName()) : "none"; }

class SettingsSheet : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        win::test::InitGui();
        const fs::path source = fs::path(LUMIO_SOURCE_DIR) / "Resources/1033/PlugIns.lrc";
        std::string error;
        const auto data = win::CompileResourceFile(source.string(), error);
        ASSERT_EQ(error, "");
        const std::string compiled = root + "/PlugIns.lrs";
        {
            std::ofstream out(compiled, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        module = win::LoadResourceModule(compiled);
        ASSERT_NE(module, nullptr);
        Install(folder, Variant("bmp"), "ID_Bmp.lpx");
        Install(folder, Variant("bmx"), "ID_Bmx.lpx");
        Install(folder, Variant("tiff_encoder"), "IE_Tiff.lpx");
        StartManager();
    }
    void TearDown() override
    {
        GetPlugInManager().Close();
        if (module)
            win::FreeResourceModule(module);
        ManagerTest::TearDown();
    }
    void StartManager()
    {
        Start(GetPlugInManager());
        ASSERT_EQ(GetPlugInManager().decoderTable.GetCount(), 2);
    }
    void Restart()
    {
        GetPlugInManager().Close();
        StartManager();
    }
    int Show(std::vector<std::function<void(HWND)>> list)
    {
        steps = std::move(list);
        nextStep = 0;
        SetTimer(nullptr, 0, 1, RunStep);
        return ShowPlugInSettings(module, nullptr, nullptr, PLUGIN_ALL_KINDS);
    }
    ID_PlugIn* Decoder(const char* file)
    {
        CPlugInManager& pm = GetPlugInManager();
        for (int i = 0; i < pm.decoderTable.GetCount(); ++i)
            if (Name(pm.decoderTable.GetAt(i)) == file)
                return pm.decoderTable.GetAt(i);
        return nullptr;
    }
    bool StoredIgnoreFlag(BYTE& value, DWORD& size)
    {
        CSettingsKey key(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                         PLUGIN_SETTINGS_KEY);
        size = 4;
        DWORD bytes[1] = {};
        const bool found = key.QueryValue(u"IgnoreFileExtension", bytes, &size) == ERROR_SUCCESS;
        value = static_cast<BYTE>(bytes[0] & 0xFF);
        return found;
    }
    HINSTANCE module = nullptr;
};
} // namespace

TEST_F(SettingsSheet, movingTheSecondDecoderUpMakesItTheOneTheLookupsPrefer)
{
    CPlugInManager& pm = GetPlugInManager();
    ASSERT_EQ(Name(pm.FindDecoderForExtension(u"bmp", nullptr)), "ID_Bmp.lpx");
    std::vector<std::u16string> tabs, headings, before, after;
    BOOL upFirst = TRUE, downFirst = FALSE, upAfter = TRUE, downAfter = FALSE, ignoreBox = TRUE;
    std::u16string folderShown;
    Show({
        [&](HWND sheet) {
            HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            for (int i = 0; i < SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0); ++i)
            {
                WCHAR text[64] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = 64;
                SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                tabs.push_back(text);
            }
            HWND header = reinterpret_cast<HWND>(SendMessageW(List(sheet), LVM_GETHEADER, 0, 0));
            for (int i = 0; i < SendMessageW(header, HDM_GETITEMCOUNT, 0, 0); ++i)
            {
                WCHAR text[64] = {};
                HDITEMW item{};
                item.mask = HDI_TEXT;
                item.pszText = text;
                item.cchTextMax = 64;
                SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                headings.push_back(text);
            }
            WCHAR folderText[MAX_PATH] = {};
            GetDlgItemTextW(Page(sheet), IDC_PLUGIN_FOLDER, folderText, MAX_PATH);
            folderShown = folderText;
            ignoreBox = IsDlgButtonChecked(Page(sheet), IDC_PLUGIN_IGNORE_EXTENSION);
            before = Files(List(sheet));
            upFirst = IsWindowEnabled(GetDlgItem(Page(sheet), IDC_PLUGIN_UP));
            downFirst = IsWindowEnabled(GetDlgItem(Page(sheet), IDC_PLUGIN_DOWN));
            Focus(List(sheet), 1);
            Command(Page(sheet), IDC_PLUGIN_UP);
            after = Files(List(sheet));
            upAfter = IsWindowEnabled(GetDlgItem(Page(sheet), IDC_PLUGIN_UP));
            downAfter = IsWindowEnabled(GetDlgItem(Page(sheet), IDC_PLUGIN_DOWN));
            if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
                win::test::SavePng(win::test::RenderWindow(sheet), std::string(looks) + "/plugin-settings.png");
            Command(sheet, IDOK);
        },
    });
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Decoders", u"Encoders", u"Archives", u"Devices", u"Commands",
                                                 u"Panes"}));
    EXPECT_EQ(headings, (std::vector<std::u16string>{u"File", u"Plug-in", u"Formats"}));
    EXPECT_EQ(folderShown, U(folder) + u"/");
    EXPECT_FALSE(ignoreBox);
    EXPECT_EQ(before, (std::vector<std::u16string>{u"ID_Bmp.lpx", u"ID_Bmx.lpx"}));
    EXPECT_FALSE(upFirst);
    EXPECT_TRUE(downFirst);
    EXPECT_EQ(after, (std::vector<std::u16string>{u"ID_Bmx.lpx", u"ID_Bmp.lpx"}));
    EXPECT_FALSE(upAfter);
    EXPECT_TRUE(downAfter);
    // The table sorted again, the lookups with it, and the order kept.
    EXPECT_EQ(Name(pm.decoderTable.GetAt(0)), "ID_Bmx.lpx");
    EXPECT_EQ(Name(pm.FindDecoderForExtension(u"bmp", nullptr)), "ID_Bmx.lpx");
    Restart();
    EXPECT_EQ(Name(GetPlugInManager().FindDecoderForExtension(u"bmp", nullptr)), "ID_Bmx.lpx");
}

// Each row: OK or Cancel after taking the first decoder's tick off; whether
// it is used after a new start.
TEST_F(SettingsSheet, aTickTakenOffCountsAtOnceAndIsKeptOnlyAfterOk)
{
    struct Case
    {
        const char* what;
        int button;
        int result;
        bool usableAfterRestart;
    };
    for (const Case& c : {Case{"OK", IDOK, 1, false}, Case{"Cancel", IDCANCEL, 0, true}})
    {
        CPlugInManager& pm = GetPlugInManager();
        std::string preferredWhileOpen;
        const int result = Show({
            [&](HWND sheet) {
                Focus(List(sheet), 0);
                Tick(List(sheet), 0, false);
                preferredWhileOpen = Name(GetPlugInManager().FindDecoderForExtension(u"bmp", nullptr));
                Command(sheet, c.button);
            },
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(preferredWhileOpen, "ID_Bmx.lpx") << c.what;
        EXPECT_EQ(Decoder("ID_Bmp.lpx")->flags.load() & PIF_USABLE, 0) << c.what << ": off for this run";
        EXPECT_EQ(Name(pm.FindDecoderForExtension(u"bmp", nullptr)), "ID_Bmx.lpx") << c.what;
        Restart();
        EXPECT_EQ((Decoder("ID_Bmp.lpx")->flags.load() & PIF_USABLE) != 0, c.usableAfterRestart) << c.what;
        // Back on for the next row.
        Decoder("ID_Bmp.lpx")->flags.fetch_or(PIF_USABLE);
        GetPlugInManager().SaveAllPlugInInfo(PLUGIN_DECODERS);
    }
}

// Each row: the clicks on the box, the button; what is stored afterwards.
TEST_F(SettingsSheet, theUnknownExtensionsSettingIsWrittenAtTheEndOnlyWhenOkChangedIt)
{
    struct Case
    {
        const char* what;
        int clicks;
        int button;
        bool stored;
    };
    for (const Case& c : {Case{"on, Cancel", 1, IDCANCEL, false}, Case{"on and off, OK", 2, IDOK, false},
                          Case{"on, OK", 1, IDOK, true}})
    {
        GetPlugInManager().SetIgnoreFileExtension(false);
        bool storedWhileOpen = true;
        Show({
            [&](HWND sheet) {
                for (int i = 0; i < c.clicks; ++i)
                    SendDlgItemMessageW(Page(sheet), IDC_PLUGIN_IGNORE_EXTENSION, BM_CLICK, 0, 0);
                BYTE value = 0;
                DWORD size = 0;
                storedWhileOpen = StoredIgnoreFlag(value, size);
                Command(sheet, c.button);
            },
        });
        EXPECT_FALSE(storedWhileOpen) << c.what;
        EXPECT_EQ(GetPlugInManager().GetIgnoreFileExtension(), c.clicks % 2 == 1) << c.what << ": in memory at once";
        BYTE value = 0;
        DWORD size = 0;
        EXPECT_EQ(StoredIgnoreFlag(value, size), c.stored) << c.what;
        if (c.stored)
        {
            EXPECT_EQ(size, 1u) << c.what;
            EXPECT_EQ(value, 1) << c.what;
        }
    }
}

TEST_F(SettingsSheet, aMaskWithoutAnyKindShowsNothing)
{
    EXPECT_EQ(ShowPlugInSettings(module, nullptr, nullptr, 0), -1);
    EXPECT_EQ(ShowPlugInSettings(module, nullptr, nullptr, 0x40), -1);
}

} // namespace settings_sheet_test
