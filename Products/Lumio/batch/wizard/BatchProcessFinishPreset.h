// The finish page's save-as-profile dialog (CBatchProcessFinishPreset,
// template 11022): overwrite a profile with the run's settings, save them
// under a new name (which becomes the current profile and takes the run's
// records along, so the finish page's counts, log and summary stay true),
// or delete a profile.
//
//     CBatchProcessFinishPreset preset(&context, parentWindow);
//     preset.DoModal();
//
// The new name is asked by the main page's profile-name dialog; tests and
// other callers may give an asker of their own. User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <functional>

class CBatchContext;

namespace batchwizard
{
enum PresetControl : int
{
    kPresetNames = 3429,
    kPresetMenuButton = 10653,
    kPresetDelete = 10403,
    kPresetSave = 10665,
    kPresetSaveAs = 10666,
};
enum PresetText : UINT
{
    kTextAskDelete = 12010,  // "%s"
    kTextDeleteFailed = 12011, // "%s"
    kTextSaveFailed = 12012,
    kTextNameTaken = 12202,
};
constexpr UINT kPresetTemplate = 11022;
constexpr UINT kPresetMenu = 10706;
constexpr UINT kPresetMenuIcon = 10420;
constexpr UINT kPresetDeleteIcon = 2031;
} // namespace batchwizard

class CBatchProcessFinishPreset : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    // Asks for a new profile name; false when the user cancelled.
    using NameAsker = std::function<bool(CWnd* parent, CString& name)>;

    CBatchProcessFinishPreset(CBatchContext* context, CWnd* parent);
    void SetNameAsker(NameAsker asker) { m_askName = std::move(asker); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void Save();
    void SaveAs();
    void Delete();

protected:
    void ShowMenu();
    CString SelectedName() const;
    void Message(UINT textId, const CString& name, UINT style) const;
    int Ask(UINT textId, const CString& name) const;

    CBatchContext* m_context;
    NameAsker m_askName;
    HICON m_menuIcon = nullptr;
    HICON m_deleteIcon = nullptr;
};
