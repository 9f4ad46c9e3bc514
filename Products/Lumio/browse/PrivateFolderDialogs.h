// The private folders' password dialogs: a new password typed twice
// (template 12221), the password to open them with the choice to start over
// with new private folders (12222), and a password alone (12220). Their
// edits show masks only (ES_PASSWORD) and take at most 38 characters; what
// was typed leaves the edits as soon as it is read (they are emptied and the
// reading buffer wiped), goes into a CSecretText for the caller and is never
// written to a log, the journal or the registry.
//
// InstallPrivateFolderDialogs hands the item model the prompts it asks
// (SetPrivateFolderPrompts). User-interface thread only.
#pragma once

#include "Common/foundation/SecretText.h"
#include "Platform/mfc/Dialog.h"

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

// Hands the item model the dialogs as its password prompts.
void InstallPrivateFolderDialogs();
