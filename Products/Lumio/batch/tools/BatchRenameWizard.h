// The rename tool's wizard: the main page (a template tab, a search and
// replace tab and an advanced tab, the letter-case combo and a preview of
// old and new names the tool computes as the settings change, every row's
// new name written again on each change), the progress
// page that runs the renaming with the background engine paused, and the
// finish page. CBatchRename::Run builds and runs it.
//
// The template tab's counter: digits or capital letters ("A" = 0), started
// at a fixed value or at the number found in a file name; the letter field
// takes capitals only (a lower-case letter is made capital, anything else is
// taken out, a letter above code 128 refused with a message), and switching
// between digits and letters brings back the value each showed before.
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/tools/BatchRename.h"

#include <memory>

class CRenameTemplateTabDialog;
class CRenameSearchTabDialog;
class CRenameAdvancedTabDialog;

class CRenameMainDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CRenameMainDialog(CBatchRename* operation);
    ~CRenameMainDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The three tabs' data, controls to the tool (save) or back.
    void UpdateAllTabs(bool save);
    // The preview list repainted and its new-name column fitted.
    void RefreshPreview();
    CRenameTemplateTabDialog* TemplateTab() const { return m_templateTab.get(); }

protected:
    void OnTabChanged(NMHDR*, LRESULT*);
    void OnCaseChanged();
    void OnDoubleClick(NMHDR*, LRESULT*);
    void OnHelp();
    void FitNewNameColumn();
    CBatchRename* m_operation;
    std::unique_ptr<CRenameTemplateTabDialog> m_templateTab;
    std::unique_ptr<CRenameSearchTabDialog> m_searchTab;
    std::unique_ptr<CRenameAdvancedTabDialog> m_advancedTab;
    int m_case = 0;
};

class CRenameTemplateTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CRenameTemplateTabDialog(CBatchRename* operation, CRenameMainDialog* page);
    BOOL OnInitDialog() override;
    // The tab's controls to the tool (save) or back; false when a value
    // cannot be read.
    bool Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    LRESULT OnFocusTemplate(WPARAM, LPARAM);
    void OnUseTemplate();
    void OnTemplateEdited();
    void OnTemplateChosen();
    void OnClearHistory();
    void OnInsertProperties();
    void OnDigits();
    void OnLetters();
    void OnFixedStart();
    void OnStartFromFile();
    void OnLetterFieldChanged();
    void OnFixedSpin(NMHDR*, LRESULT*);
    void OnFileSpin(NMHDR*, LRESULT*);
    void ApplyUseTemplate();
    void ApplyStartChoice();
    void SaveAndRefresh();
    void SetNumberOnly(int id, bool numberOnly);
    void ShowLetters(int value);
    CBatchRename* m_operation;
    CRenameMainDialog* m_page;
    int m_writing = 0;          // set while the tab writes letters into the fixed field
    int m_rememberedStart = 0;  // the start value from the file name
    int m_rememberedLetters = 0;
    int m_rememberedDigits = 1;
};

class CRenameSearchTabDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CRenameSearchTabDialog(CBatchRename* operation, CRenameMainDialog* page);
    BOOL OnInitDialog() override;
    void Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void OnUseSearch();
    void OnChanged();
    void ApplyState();
    CBatchRename* m_operation;
    CRenameMainDialog* m_page;
};

class CRenameAdvancedTabDialog : public CDialog
{
public:
    CRenameAdvancedTabDialog(CBatchRename* operation, CRenameMainDialog* page);
    BOOL OnInitDialog() override;
    void Exchange(bool save);
    void OnOK() override {}
    void OnCancel() override {}

protected:
    CBatchRename* m_operation;
    CRenameMainDialog* m_page;
};

class CRenameProgressDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CRenameProgressDialog(CBatchRename* operation, CDataManager* data);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnCancel() override;
    // The run's step callback: steps the bar, drains the queue; 0 once
    // cancelled (the flag cleared).
    static int ProgressCallback(void* page);

protected:
    LRESULT OnStart(WPARAM, LPARAM);
    void OnHelp();
    CBatchRename* m_operation;
    CProgressCtrl m_bar;
    int m_cancel = 0;
    CDataManager* m_data;
};
