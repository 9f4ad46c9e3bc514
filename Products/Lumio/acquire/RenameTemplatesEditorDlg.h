// CRenameTemplatesEditorDlg (template 21496): the rename templates of the
// acquire options, edited on a working copy: the template list 21466, the
// text 21499 (at most 100 characters), skip video 21980, placeholders
// inserted from the multiple property picker (21498), new (21500) and delete
// (21501) templates, and the name a sample file would get (21469, with its
// label 21468; shown only with a sample and never for a camera). OK writes
// the working copy back; a stored template whose text was changed keeps its
// text and the change is saved under a new name the user gives. Cancel
// writes nothing. User-interface thread.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/app/AcquireOptions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class COptions;
class CDataManager;
class CImportInfo;
class CVorButtonST;

struct RenameTemplatesEditorOptions
{
    COptions* options = nullptr;
    CDataManager* catalog = nullptr; // for the property picker
    CWnd* parent = nullptr;
    CImportInfo* import = nullptr;
};

class CRenameTemplatesEditorDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 21496;
    enum : int
    {
        kList = 21466,
        kExampleLabel = 21468,
        kExample = 21469,
        kInsert = 21498,
        kText = 21499,
        kNew = 21500,
        kDelete = 21501,
        kSkipVideo = 21980,
    };
    enum : UINT
    {
        IDS_TEMPLATE_NAME_TITLE = 21505, // the name dialog's title
        IDS_TEMPLATE_DELETE_TIP = 21508,
        IDS_TEMPLATE_ASK_DELETE = 21502, // "%s"
        IDS_TEMPLATE_NAME_TAKEN = 21506,
        IDS_TEMPLATE_NAME_EMPTY = 21507,
        IDS_TEMPLATE_CHANGED = 223,   // the description when a stored template's text changed
        IDS_TEMPLATE_KEPT = 224,      // a stored template with a text cannot be deleted
    };
    static constexpr int kTextLimit = 100;

    explicit CRenameTemplatesEditorDlg(RenameTemplatesEditorOptions options);
    ~CRenameTemplatesEditorDlg() override;

    void SetResultName(const std::u16string& name) { resultName = name; }
    const std::u16string& GetResultName() const { return resultName; }
    void SetSampleEntry(const DirEntryRefCountPtr& entry) { sample = entry; }
    // The names the list shows now.
    std::vector<std::u16string> ListedNames() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string SelectedName() const;
    void ShowSelected();
    void StoreEdit();
    void RefreshExample();
    void InsertPlaceholders();
    void NewTemplate();
    void DeleteTemplate();
    bool AskName(const std::u16string& proposed, bool described, std::u16string* name);
    static int CheckName(const std::u16string& name, class CSettingNameDlg* dialog, void* self);

    RenameTemplatesEditorOptions settings;
    std::u16string resultName;
    DirEntryRefCountPtr sample;
    std::map<std::u16string, TRenameTemplate> templates; // the working copy
    // The new and delete buttons: pictures with tooltips.
    std::unique_ptr<CVorButtonST> newButton, deleteButton;
};
