// The saved-search bar at the top of the search pane (template 21411): the
// saved searches' names (10430), the menu button (21413: Save 21415 and
// Save As 21416 of menu 21414) and the delete button (10403).
//
// Choosing a name (or Enter) loads that saved search into the pane's quick
// and basic searches and its advanced criteria; Save writes them under the
// chosen name, Save As under a name the name dialog asks for (21417). The
// bar tells the browser's observers what it did (SavedSearchUT, kind 48:
// 1 saved as, 3 deleted) and follows what the others tell it (the pane
// forwards 2, 3 and 4).
//
//     CSavedSearchWnd bar(SavedSearchParts{.quick = quick, .basic = basic, ...});
//     bar.Create(CSavedSearchWnd::kTemplate, pane);
//
// User-interface thread; no file stays open (SavedSearchFolder.h).
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/browse/ResizingDialog.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"

#include <string>

class CAdvancedSearchCriteria;
class CSearchBasicDlg;
class CSearchQuickDlg;
class IBrowser;

struct SavedSearchParts
{
    CSearchQuickDlg* quick = nullptr;
    CSearchBasicDlg* basic = nullptr;
    CAdvancedSearchCriteria* advanced = nullptr;
    IBrowser* browser = nullptr; // told what was saved and deleted; may be null
    SavedSearchFolderOptions folder;
};

class CSavedSearchWnd : public CResizingDialog
{
public:
    static constexpr UINT kTemplate = 21411;
    static constexpr int kLabel = 21412;
    static constexpr int kNames = 10430;
    static constexpr int kMenuButton = 21413;
    static constexpr int kDeleteButton = 10403;
    static constexpr UINT kMenu = 21414;
    static constexpr UINT kSaveCommand = 21415;
    static constexpr UINT kSaveAsCommand = 21416;
    static constexpr UINT kTextCannotRead = 21421;
    static constexpr UINT kTextCannotWrite = 21422;
    static constexpr UINT kTextSaveChanged = 21566; // a saved search is chosen
    static constexpr UINT kTextSaveNew = 21567;     // none is
    static constexpr UINT kCaption = 1034;

    explicit CSavedSearchWnd(const SavedSearchParts& parts);
    ~CSavedSearchWnd() override;

    // The names as the folder lists them, none chosen; the list usable only
    // when it has names.
    void Refill();
    // The chosen name; empty when none is.
    std::u16string SelectedName() const;
    // The first name that begins with it (ignoring case); none for an empty name.
    void Select(const std::u16string& name);
    // Reads the saved search into the pane's searches (21421 when it cannot
    // be read, the searches left as they are); with select the name is chosen too.
    bool Load(const std::u16string& name, bool select);
    // Writes the pane's searches under the name (21422 when that fails).
    bool SaveUnder(const std::u16string& name);
    // The name dialog, then SaveUnder; the list refilled with the new name
    // chosen and the browser told (action 1).
    bool SaveAs();
    // Save: the chosen name, or Save As with none chosen.
    bool Save();
    // When a search has unsaved changes: asks 21566 or 21567; Yes saves.
    // Whether it saved.
    bool AskToSave();
    // Empties the three searches; no name chosen.
    void Reset();
    void SelectAndLoad(const std::u16string& name);
    void AfterRename(const std::u16string& oldName, const std::u16string& newName);
    void AfterDelete(const std::u16string& name);
    const CSavedSearchFolder& GetFolder() const { return folder; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter loads the chosen name.
    void OnOK() override;
    // Escape does not close the bar.
    void OnCancel() override {}

private:
    void ShowMenu();
    void DeleteChosen();
    void Tell(int action, const std::u16string& name);

    SavedSearchParts parts;
    CSavedSearchFolder folder;
};
