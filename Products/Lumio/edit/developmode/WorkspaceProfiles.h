// The workspace chooser: the browser's manage-workspaces command opens
// CSelectProfileDlg (template 10816) on the workspaces kept under the
// application key's language sub-key ("Software\Vor Systems\Lumio\120\<language>",
// one sub-key a workspace, the window kit's state below it). The default
// workspace (key name text 2386) is listed first under its display name
// (text 11139, in red); the live state (key name text 2387) is never listed.
// Add (10924) asks a name in CAddProfileDlg (template 10820: at most 32
// characters, none used already in any case, neither reserved name, one
// that can name a file) and chooses it at once; rename (10403) copies the
// workspace's key tree under the new name and deletes the old; delete (10404
// or the Delete key) deletes the key tree, no question asked. OK writes the
// chosen key name as "LastWorkspaceName"; the browser then loads that
// workspace, or saves the window under a name not stored yet
// (IsExistingWorkspace).
//
//     CSelectProfileDlg chooser(frame, CBrowserFrame::GetWorkspaceKey());
//     if (chooser.DoModal() == IDOK)
//         chooser.IsExistingWorkspace() ? LoadWorkspace(name) : SaveWorkspace(name, TRUE);
//
// User-interface thread; one run on the stack.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

#include <string>
#include <vector>

// The owner-drawn list of the chooser: the default workspace's display name in red.
class CSelectProfileListCtrl : public CListBox
{
public:
    void SetDefaultName(const CString& name) { defaultName = name; }
    void DrawItem(LPDRAWITEMSTRUCT item);

private:
    CString defaultName;
};

class CSelectProfileDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 10816,
        kRename = 10403,
        kDelete = 10404,
        kList = 10923,
        kAdd = 10924,
        kHelp = 3,
    };
    // The application key, its value of the last workspace, the reserved
    // names, the default's display name, the OK button's text, the help context.
    static constexpr const WCHAR* kLastWorkspaceValue = u"LastWorkspaceName";
    static constexpr UINT kTextDefaultKey = 2386, kTextLiveKey = 2387, kTextDefaultShown = 11139, kTextOk = 11008;
    static constexpr int kHelpContext = 450;

    // `workspaceRoot`: the key holding one sub-key per workspace; the
    // last-workspace value goes to its parent key (the application key).
    CSelectProfileDlg(CWnd* parent, const std::u16string& workspaceRoot);

    const CString& GetName() const { return m_strName; }
    BOOL IsExistingWorkspace() const;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;

    // What the buttons do (tests call them as the buttons do).
    void Add();
    void Rename();
    void Delete();
    void UpdateButtons();
    CSelectProfileListCtrl& GetList() { return m_list; }
    const std::vector<CString>& GetNames() const { return m_names; }
    // The name dialog the buttons open (tests answer it).
    using NameAsker = INT_PTR (*)(CWnd* parent, const std::vector<CString>& existing, CString& name, void* context);
    void SetNameAsker(NameAsker asker, void* context)
    {
        askName = asker;
        askContext = context;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    INT_PTR AskName(CString& name);
    std::vector<CString> ListTexts() const;
    CString SelectedText() const;

    CButton m_btnRename, m_btnDelete;
    CSelectProfileListCtrl m_list;
    CString m_strName;
    std::vector<CString> m_names;
    std::u16string m_root;
    NameAsker askName = nullptr;
    void* askContext = nullptr;
};

class CAddProfileDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 10820,
        kEdit = 10923,
    };
    // Empty, used already or reserved, not a file name; their caption.
    static constexpr UINT kTextEmpty = 154, kTextUsed = 158, kTextBadName = 2992, kCaptionWarning = 647;
    static constexpr int kMaxNameLength = 32;

    explicit CAddProfileDlg(CWnd* parent) : CDialog(IDD, parent) {}
    void SetExistingNames(const std::vector<CString>& names) { m_existing = names; }
    void SetName(const CString& name) { m_strName = name; }
    const CString& GetName() const { return m_strName; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The name check of OK: 0 taken, else the text of the refusal.
    static UINT CheckName(const CString& name, const std::vector<CString>& existing);

private:
    CString m_strName;
    std::vector<CString> m_existing;
};
