// The private folders' password dialogs: a new password typed twice
// (template 12221), the password to open them with the choice to start over
// with new private folders (12222), and a password alone (12220). Their
// edits show masks only (ES_PASSWORD) and take at most 38 characters; what
// was typed leaves the edits as soon as it is read (they are emptied and the
// reading buffer wiped), goes into a CSecretText for the caller and is never
// written to a log, the journal or the registry.
//
// CRestorePrivateFolderFilesDlg (12228) asks where restored private files go:
// the path edit, and a browse button (icon 306) that opens the folder browser
// at the folder typed; the computer and network roots are refused there
// (text 2017) and the edit keeps what it had.
//
// InstallPrivateFolderDialogs hands the item model the prompts it asks
// (SetPrivateFolderPrompts). User-interface thread only.
#pragma once

#include "Common/foundation/SecretText.h"
#include "Platform/mfc/Dialog.h"

#include <string>

class CDataManager;

class CPrivateFolderPasswordDlg : public CDialog
{
public:
    static constexpr int kPasswordEdit = 12078;
    static constexpr int kConfirmEdit = 12079;
    static constexpr int kMostCharacters = 38;
    static constexpr UINT kTextNoPassword = 12239;
    static constexpr UINT kCaptionNoPassword = 12238;

    CPrivateFolderPasswordDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;
    const CSecretText& GetPassword() const { return password; }

protected:
    // Reads an edit into `out` and empties the edit.
    void TakeEdit(int id, CSecretText& out);
    virtual void ReadEdits();
    // Whether what was read may close the dialog (a warning otherwise).
    virtual bool Accept();
    CSecretText password;
};

class CGetPrivateFolderPasswordDlg : public CPrivateFolderPasswordDlg
{
public:
    static constexpr UINT kTemplate = 12220;
    explicit CGetPrivateFolderPasswordDlg(CWnd* parent = nullptr) : CPrivateFolderPasswordDlg(kTemplate, parent) {}
};

class CCreatePrivateFolderDlg : public CPrivateFolderPasswordDlg
{
public:
    static constexpr UINT kTemplate = 12221;
    static constexpr UINT kTextMismatch = 2997;
    static constexpr UINT kCaptionMismatch = 2998;
    explicit CCreatePrivateFolderDlg(CWnd* parent = nullptr) : CPrivateFolderPasswordDlg(kTemplate, parent) {}
    BOOL OnInitDialog() override;

protected:
    void ReadEdits() override;
    bool Accept() override;
    CSecretText confirmation;
};

class CIncorrectPrivateFolderPasswordDlg : public CPrivateFolderPasswordDlg
{
public:
    static constexpr UINT kTemplate = 12222;
    static constexpr int kStartOverButton = 12223;
    explicit CIncorrectPrivateFolderPasswordDlg(CWnd* parent = nullptr) : CPrivateFolderPasswordDlg(kTemplate, parent)
    {
    }
    int GetStartOver() const { return startOver; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int startOver = 0;
};

class CRestorePrivateFolderFilesDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 12228;
    static constexpr int kPathEdit = 4045;
    static constexpr int kBrowseButton = 12239;
    static constexpr UINT kBrowseIcon = 306;
    static constexpr int kBrowseIconSize = 16;
    static constexpr UINT kTextBrowseTitle = 12243;
    static constexpr UINT kTextNotAFolder = 2017;
    // The entry kinds of the computer and network roots, which hold no files.
    static constexpr int kComputerRootKind = 2;
    static constexpr int kNetworkRootKind = 3;

    // `dataManager` may be null (the picked path is taken as it is).
    CRestorePrivateFolderFilesDlg(const std::u16string& destination, CDataManager* dataManager, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // After IDOK: the folder typed or picked (not checked here).
    const std::u16string& GetDestination() const { return destination; }
    // The browse button's work: the folder browser at the edit's folder; a
    // folder picked replaces the edit's text.
    void Browse();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string EditText() const;
    std::u16string destination;
    CDataManager* dataManager;
    HICON browseIcon = nullptr;
};

// Hands the item model the dialogs as its password prompts.
void InstallPrivateFolderDialogs();
