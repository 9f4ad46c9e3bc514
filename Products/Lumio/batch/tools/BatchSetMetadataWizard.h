// The set-metadata tool's wizard: the sheet with its Reset button, the
// main page (field tabs, templates, the item combo and the preview list of
// what each file will receive), the tab pages whose editors report every
// change and focus to the main page, the IPTC tab's four sub-pages, the
// advanced tab (only-empty, close when done, save as default, start
// number), the progress page that runs CBatchSetMetadata::Process, the
// finish page, the new-template dialog and the stored-text editor.
//
// User-interface thread only: the run happens inside the progress page's
// 0x401 message and drains the queue at every callback.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"

#include <memory>
#include <vector>

class CBatchSetMetadataMainDialog;

class CBatchSetMetadataPropertySheet : public CPropertySheetWithHelp
{
public:
    static constexpr int kResetButton = 666;
    CBatchSetMetadataPropertySheet(CBatchSetMetadata* operation, LPCWSTR caption, HBITMAP watermark, HBITMAP header);
    void CreateResetButton(const RECT& rect, CBatchSetMetadataMainDialog* main);
    void ShowResetButton();
    void HideResetButton();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CBatchSetMetadata* m_operation;
    CBatchSetMetadataMainDialog* m_main = nullptr;
    HWND m_reset = nullptr;
};

// A tab page (or IPTC sub-page) of fields: its editors' notifications go to
// the main page; its data exchange is its items'.
class CBatchSetMetadataTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchSetMetadataTabDialog(CBatchSetMetadata* operation, CBatchSetMetadataMainDialog* main, UINT templateId);
    // The number editors' character filter.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override {}
    void OnCancel() override;
    // IRemeberStateTab
    virtual void RestoreState(int tabId);
    virtual int GetStateId() const { return static_cast<int>(m_templateId); }
    UINT GetTemplateId() const { return m_templateId; }
    // The outer tab (and, for an IPTC sub-page, the inner one) it is shown by.
    int m_outerIndex = 0;
    int m_innerIndex = -1;

protected:
    void OnTimer(UINT_PTR id);
    CBatchSetMetadata* m_operation;
    CBatchSetMetadataMainDialog* m_main;
    UINT m_templateId;
};

class CBatchSetMetadataIptcTabDialog : public CBatchSetMetadataTabDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchSetMetadataIptcTabDialog(CBatchSetMetadata* operation, CBatchSetMetadataMainDialog* main);
    ~CBatchSetMetadataIptcTabDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnCancel() override {}
    void RestoreState(int tabId) override;
    int GetStateId() const override;
    void ShowSelected();
    std::vector<std::unique_ptr<CBatchSetMetadataTabDialog>> m_pages; // main, keywords, credit, other

protected:
    void OnShowWindow(BOOL show, UINT status);
};

class CBatchSetMetadataAdvancedTabDialog : public CBatchSetMetadataTabDialog
{
public:
    CBatchSetMetadataAdvancedTabDialog(CBatchSetMetadata* operation, CBatchSetMetadataMainDialog* main, BOOL withIptc);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    BOOL m_withIptc;
};

class CBatchSetMetadataMainDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchSetMetadataMainDialog(CBatchSetMetadata* operation, const std::u16string& settingsPath, BOOL withIptc);
    ~CBatchSetMetadataMainDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void SetCompact(BOOL compact) { m_compact = compact; }
    void UpdateAllTabs(BOOL save);
    void RefreshPreview();
    void CloseSheet();
    // The sheet's Reset button (not the page's PSN_RESET, which every
    // page hears when the wizard is cancelled).
    void OnResetButton();
    // The editors' owner: a change, a focus, a pop-up button.
    void OnValueChanged();
    void OnControlFocus(int controlId);
    void OnPopUp(int controlId, CWnd* parent, POINT screenPoint);
    void SetCurrentTab(int id) { m_currentTab = id; }
    int GetCurrentTab() const { return m_currentTab; }
    bool Exchanging() const { return m_exchanging; }
    CBatchSetMetadataPropertySheet* Sheet() const;

protected:
    void OnDestroy();
    void OnFieldChosen();
    void OnTemplateChosen();
    void OnNewTemplate();
    void OnDeleteTemplate();
    void OnHelp();
    void ShowSelectedTab();
    void FitValueColumn();

    int m_currentTab = batchsetmetadata::kPageCatalog;
    CBatchSetMetadata* m_operation;
    std::u16string m_settingsPath;
    std::unique_ptr<CBatchSetMetadataTabDialog> m_catalogTab;
    std::unique_ptr<CBatchSetMetadataTabDialog> m_exifTab;
    std::unique_ptr<CBatchSetMetadataIptcTabDialog> m_iptcTab;
    std::unique_ptr<CBatchSetMetadataAdvancedTabDialog> m_advancedTab;
    BOOL m_withIptc;
    BOOL m_compact = FALSE;
    bool m_exchanging = false;
};

class CBatchSetMetadataProgressDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchSetMetadataProgressDialog(CBatchSetMetadata* operation);
    BOOL OnSetActive() override;
    void OnCancel() override;
    static int ProgressCallback(void* page, const CString& text, int step);

protected:
    LRESULT OnStart(WPARAM, LPARAM);
    void OnHelp();
    CBatchSetMetadata* m_operation;
    int m_cancel = 0;
};

class CBatchSetMetadataNewTemplateDialog : public CDialog
{
public:
    CBatchSetMetadataNewTemplateDialog(CBatchSetMetadata* operation, CWnd* parent);
    void OnOK() override;
    CString m_name;

private:
    CBatchSetMetadata* m_operation;
};

class CStoredTextEditorDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CStoredTextEditorDialog(CBatchSetMetadata::ITextList& list, CWnd* parent);
    BOOL OnInitDialog() override;

protected:
    void OnTextChanged();
    void OnAdd();
    void OnRemove();
    void UpdateButtons();
    void FitExtent();
    CBatchSetMetadata::ITextList& m_list;
};
