// What the panels' tests share: a host that records what pages and groups
// ask of it, a small page made from a template in memory (an edit box, one
// "int" parameter "Amount" of default 7, two built-in presets), a fresh
// registry per test and the registry's values as sqlite3 reads them.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include "Common/imaging/develop/ParameterDocument.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Products/Lumio/edit/tests/EditTestSupport.h"

#include <string>
#include <vector>

namespace panelstest
{
// A host that records its calls as words ("refresh 1", "viewtab 0", "zoomin", ...).
class CRecordingFilterHost : public IFilterCB
{
public:
    std::vector<std::string> calls;
    FilterInfo lastInfo;
    // Compares whole strings, so after RefreshPreview(TRUE) a count of "refresh 1" gives 1 while a
    // count of plain "refresh" gives 0.
    int Count(const std::string& what) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == what;
        return n;
    }

    // The comma expression records the call first and then yields TRUE. BOOL is an int, so force
    // is written as its number, "refresh 1" for TRUE and "refresh 0" for FALSE.
    BOOL RefreshPreview(BOOL force) override { return calls.push_back("refresh " + std::to_string(force)), TRUE; }
    BOOL IsAvailable(int) override { return TRUE; }
    void IgnoreNotice(int, int) override {}
    void GetWorkingImage(CDIBPtr* out, BOOL) override { *out = working; }
    // Only records the request; tool stays as it was, so a test that needs GetTool to return
    // something sets the member itself.
    void CreateTool(const GUID&, const ToolInfoRecord*) override { calls.push_back("createtool"); }
    CEditViewTool* GetTool() override { return tool; }
    void DestroyTool() override
    {
        calls.push_back("destroytool");
        // Drops the pointer without deleting the object, so GetTool returns null from here on and
        // ownership stays with whoever set it.
        tool = nullptr;
    }
    void DestroyFilterGrid() override { calls.push_back("hidegrid"); }
    void ApplyFilterInfo(FilterInfo info, BOOL) override
    {
        // Keeps the latest info only; the word "info" in calls shows how often and in what order
        // it was applied.
        lastInfo = info;
        calls.push_back("info");
    }
    IP_Histogram* GetHistogram(CDIBPtr) override { return nullptr; }
    void SetSelectionOwner(CWnd*) override {}
    CWnd* GetSelectionOwner() override { return nullptr; }
    void ShowViewTab(BOOL on) override { calls.push_back("viewtab " + std::to_string(on)); }
    void SetRenderOption(int option) override { calls.push_back("overlay " + std::to_string(option)); }
    void RequestNotify4() override { calls.push_back("zoomin"); }
    void RequestNotify5() override { calls.push_back("zoomout"); }
    void RequestNotify6() override { calls.push_back("fit"); }
    void RequestNotify7() override { calls.push_back("actual"); }
    void SavePreviewBarState() override { calls.push_back("savebar"); }
    void RestorePreviewBarState() override { calls.push_back("restorebar"); }

    CEditViewTool* tool = nullptr;
    CDIBPtr working;
};

// The page's one parameter and its default.
inline constexpr int kDefaultAmount = 7;
inline constexpr UINT kTestEditId = 101, kTestButtonId = 102;

// The page's only parameter is amount: GetXMLParameterString writes it to a document and
// SetParameters reads it back from one, so a preset can make the round trip. The public counters
// and switches let a test steer the page and see what was called.
class CTestPage : public CTabFilterPage
{
public:
    explicit CTestPage(std::u16string pageTitle = u"Test", UINT pageFlags = 71, BOOL overlay = TRUE)
        : title(std::move(pageTitle)), flags(pageFlags), overlay(overlay)
    {
    }
    BOOL CreatePage(CWnd* parent) override
    {
        win::DialogTemplate t;
        t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        t.cx = 110;
        t.cy = 120;
        t.fontFace = u"MS Shell Dlg";
        t.fontPoints = 8;
        t.items.push_back({u"Edit", kTestEditId, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 5, 30, 60, 12});
        t.items.push_back({u"Button", kTestButtonId, u"Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 50, 40, 14});
        return CreateIndirect(t, parent);
    }
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* h) override
    {
        host = h;
        info->infoFlags = flags;
        info->renderFlags = 325;
        // _TRUNCATE cuts a title that is too long for the buffer and still terminates it, where a
        // plain wcsncpy_s would treat it as an error.
        wcsncpy_s(info->title, kFilterTitleLength, title.c_str(), _TRUNCATE);
        return TRUE;
    }
    int GetFilterName(WCHAR* buffer, int) override
    {
        wcsncpy_s(buffer, kFilterNameLength, title.c_str(), _TRUNCATE);
        return int(title.size());
    }
    void GetXMLParameterString(std::u16string& out) override
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"TestPage");
        doc.SetInt(u"Amount", amount);
        CWideString text;
        doc.GetXML(text, nullptr);
        // GetText may give null, and a string must not be built from a null pointer, so that case
        // becomes an empty string.
        out = text.GetText() ? text.GetText() : u"";
    }
    void SetParameters(const CPreset* entry, int) override
    {
        CEITCCXMLParser doc;
        // An entry that does not parse leaves amount and applied untouched and asks for no
        // preview.
        if (!ParseEntry(entry, doc))
            return;
        // Starts from the default so that the amount of an earlier preset cannot carry over into
        // this one.
        amount = kDefaultAmount;
        doc.GetInt(u"Amount", &amount);
        ++applied;
        UpdatePreview(FALSE);
    }
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override
    {
        if (!builtIn)
            return FALSE;
        for (int value : {20, 40})
        {
            // GetXMLParameterString reads the member, so amount is lent to each preset value in
            // turn and put back before the list is called. The page's own setting is unchanged
            // afterwards.
            const int saved = amount;
            amount = value;
            std::u16string xml;
            GetXMLParameterString(xml);
            amount = saved;
            const std::u16string name = u"Built-in " + std::u16string(value == 20 ? u"20" : u"40");
            // The size is in bytes and includes the terminator: a text of 10 UTF-16 units gives
            // (10 + 1) * 2 = 22.
            list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * 2), xml.c_str());
        }
        return TRUE;
    }
    BOOL SupportsOverlayKey() override { return overlay; }
    void ActivateTool() override { ++activations; }
    void DeactivateTool() override
    {
        // Counted before the base class runs, so the count includes the call even while the base
        // is still working.
        ++deactivations;
        CTabFilterPage::DeactivateTool();
    }
    using CTabFilterPage::ParseEntry;

    std::u16string title;
    UINT flags;
    BOOL overlay;
    int amount = kDefaultAmount;
    int applied = 0, activations = 0, deactivations = 0;
    bool builtIn = true;
};

// A key message as the page's PreTranslateMessage sees it.
inline MSG KeyMessage(UINT message, UINT key, bool repeat = false, POINT at = POINT{-1000, -1000})
{
    MSG m{};
    m.message = message;
    m.wParam = key;
    // Bit 30 of a key-down message's lParam is the previous key state; set, it means the key was
    // already down, which is how auto-repeat is told from a first press.
    m.lParam = repeat ? (LPARAM(1) << 30) : 0;
    m.pt = at;
    return m;
}

// The GUI, the program's texts and a registry of its own.
class PanelsTest : public edittest::EditUiTest
{
protected:
    void SetUp() override
    {
        registryDir = lumiotest::MakeTempFolder("panels-reg");
        ASSERT_FALSE(registryDir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", registryDir.c_str(), 1);
        // Hives still open from an earlier test would belong to that test's folder, so they are
        // closed once the variable names the new one and before the base class sets up the GUI.
        win32::CloseRegistryHives();
        edittest::EditUiTest::SetUp();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the GUI goes first while its registry still exists, then the hives are
        // closed, and only then is the folder with their file deleted.
        edittest::EditUiTest::TearDown();
        win32::CloseRegistryHives();
        lumiotest::RemoveFolder(registryDir);
    }
    int HostWidth() const override { return 500; }
    int HostHeight() const override { return 500; }
    // "value|type|data" lines of the user registry's key (a path below HKCU),
    // in the key's order, as sqlite3 reads the file (a DWORD as its number,
    // binary data in hex).
    std::string Stored(const std::string& key) const
    {
        // Another process reads the file, so the hives are closed first to have the program let go
        // of it.
        win32::CloseRegistryHives();
        std::string escaped;
        // A single quote is doubled, as SQL requires inside a quoted text: it's becomes it''s.
        for (char c : key)
            escaped += c == '\'' ? std::string("''") : std::string(1, c);
        return lumiotest::PeerOutput("sqlite3 '" + registryDir + "/registry.db' \"select value, type, data "
                                     "from registry where key = '" + escaped + "'\"");
    }
    // Hex text back to bytes.
    static std::string FromHex(const std::string& hex)
    {
        std::string out;
        // Takes two digits at a time, so "4142" gives "AB". An odd last digit is ignored, empty
        // text gives an empty result, and std::stoi throws if a pair does not start with a hex
        // digit.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    }

    std::string registryDir;
};
} // namespace panelstest
