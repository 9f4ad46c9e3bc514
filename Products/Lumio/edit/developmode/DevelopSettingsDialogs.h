// The small dialogs of develop settings: which areas a copy or a preset
// takes (template 27238: one check box per settings group of
// CDevelopSettingsFlags, "select all" and "clear all", OK only while at least
// one area is ticked), the name of a global preset (CDevelopSaveSettingsDlg,
// the same template with its name box) or of a tab's or group's preset
// (CDevelopSaveSettingsGroupDlg, template 27240), the list that renames
// and deletes the presets of a family (CDevelopManagePresetsDlg, 27235), and
// the report of an import or export of settings files
// (CRPPImportExportSummaryDlg, 11024).
// The dialogs only collect choices and ask before a preset is replaced; the
// callers write (DevelopSettingsExchange.h).
//
//     CDevelopCopySettingsDlg dialog(parent);
//     dialog.m_flags = viewerFlags;
//     if (dialog.DoModal() == IDOK) viewerFlags = dialog.m_flags;
//
// A preset name is a registry key name: one that cannot name a file
// ("a\b", "a/b", ".", "..") is refused on OK with text 2992.
//
// User-interface thread; one run on the stack.
#pragma once

#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

#include <string>
#include <vector>

class CDevelopSettingsDlgBase : public CDialog
{
public:
    enum : UINT
    {
        IDD = 27238,
        kNameLabel = 27323,
        kNameBox = 27346,
        kPrompt = 27443,
        kSelectAll = 27344,
        kClearAll = 27347,
        kFirstArea = 27326,
        kLastArea = 27343,
    };
    // The check box of each group, in the groups' order (exposure amount ... advanced HSL).
    static constexpr UINT kAreaBoxes[CDevelopSettingsFlags::kGroupCount] = {
        27326, 27327, 27328, 27339, 27330, 27333, 27335, 27331, 27329,
        27332, 27336, 27337, 27338, 27340, 27341, 27342, 27343, 27334};

    explicit CDevelopSettingsDlgBase(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The boxes from m_flags.
    void FlagsToControls();
    // m_flags from the boxes; the number of boxes ticked.
    int ControlsToFlags();
    // OK enabled while a box is ticked.
    virtual void UpdateOKButton();

    // Every area set until the caller sets them; current after every click.
    CDevelopSettingsFlags m_flags;
};

class CDevelopCopySettingsDlg : public CDevelopSettingsDlgBase
{
public:
    // "Copy Develop Settings" and "Choose the settings to copy:".
    static constexpr UINT kTextCaption = 27281, kTextPrompt = 27444;

    explicit CDevelopCopySettingsDlg(CWnd* parent) : CDevelopSettingsDlgBase(parent) {}
    BOOL OnInitDialog() override;
};

class CDevelopSaveSettingsDlg : public CDevelopSettingsDlgBase
{
public:
    explicit CDevelopSaveSettingsDlg(CWnd* parent) : CDevelopSettingsDlgBase(parent) {}
    void SetSettings(const CDevelopSettingsFlags& flags, const CString& name)
    {
        m_flags = flags;
        m_strName = name;
    }
    void GetSettings(CDevelopSettingsFlags& flags, CString& name) const
    {
        flags = m_flags;
        name = m_strName;
    }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateOKButton() override;
    void OnOK() override;

    CString m_strName;
};

// The name of a preset of one tab or group (kind 1 tab, 2 group); its areas
// are the owner's.
class CDevelopSaveSettingsGroupDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 27240,
        kNameBox = 27346,
    };
    CDevelopSaveSettingsGroupDlg(CWnd* parent, const CString& owner, int kind)
        : CDialog(IDD, parent), m_strOwner(owner), m_kind(kind)
    {
    }
    void SetPresetName(const CString& name) { m_strName = name; }
    void GetPresetName(CString& name) const { name = m_strName; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void UpdateOKButton();

    CString m_strOwner;
    int m_kind;
    CString m_strName;
};

// The presets of one family key: rename in place (at most 100 characters, no
// name twice, none that cannot name a key) and delete; OK writes the
// changes, Cancel none.
class CDevelopManagePresetsDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 27235,
        kList = 27325,
        kDelete = 3,
        kRename = 4,
    };
    struct Entry
    {
        CString name, newName, text;
        BOOL deleted = FALSE;
    };
    CDevelopManagePresetsDlg(CWnd* parent, const WCHAR* keyPath) : CDialog(IDD, parent), m_keyPath(keyPath) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    // What the buttons and the label edit do (tests call them directly).
    void DeleteSelected();
    // TRUE when the new name was taken for the selected entry.
    BOOL RenameSelected(const CString& newName);
    int GetItemCount() const;
    CString GetItemText(int item) const;
    int GetSelected() const;
    void Select(int item);
    const std::vector<Entry>& GetEntries() const { return m_entries; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateButtons();
    Entry* EntryOf(int item) const;

    CString m_keyPath;
    std::vector<Entry> m_entries;
};

// The report after the browser imported or exported develop-settings files
// (".rpp" beside the pictures): the summary text in a read-only box under
// the caller's caption; its one button closes it.
class CRPPImportExportSummaryDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 11024,
        kSummary = 10906,
    };
    CRPPImportExportSummaryDlg(const CString& summary, const CString& caption, CWnd* parent)
        : CDialog(IDD, parent), m_strSummary(summary), m_strCaption(caption)
    {
    }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSummary;
    CString m_strCaption;
};

// The question before a stored preset is replaced (text 26604, caption 26605).
inline constexpr UINT kTextReplacePreset = 26604, kCaptionReplacePreset = 26605;
// A name that cannot name a preset (text 2992, caption 647).
inline constexpr UINT kTextBadPresetName = 2992, kCaptionBadPresetName = 647;
