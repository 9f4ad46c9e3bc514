// The saved-search folder (CSavedSearchFolder): one ".search" file per saved
// search, named after it; and the dialog that asks for a name
// (CSavedSearchNameDlg, template 21417).
//
// The folder is the application-wide option "SavedSearchesFolder" (by
// default $XDG_DATA_HOME/Vor Systems/SavedSearches): only trailing
// separators are trimmed, never the root's "/", and the folder is made with
// its missing parents. Names are compared case-sensitively, as the file
// names are; a rename that changes only the letter case renames the file.
// A save replaces the file as a whole (SavedSearch.h): a save cut short
// leaves the previous version.
//
//     CSavedSearchFolder folder(SavedSearchFolderOptions{});
//     folder.Save(u"Holidays", search);
//     folder.List();              // {"Holidays", ...}
//
// User-interface thread (the questions); the files are opened and closed
// at each call, nothing stays open.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/browse/search/SavedSearch.h"

#include <string>
#include <vector>

struct SavedSearchFolderOptions
{
    // The folder; empty: the application-wide option.
    std::u16string folder;
};

class CSavedSearchFolder
{
public:
    static constexpr const char16_t* kExtension = u".search";
    static constexpr UINT kTextConfirmDelete = 21419;
    static constexpr UINT kCaption = 1034;

    explicit CSavedSearchFolder(const SavedSearchFolderOptions& options);

    // The folder, ending in "/".
    const std::u16string& GetFolder() const { return folder; }
    std::u16string PathOf(const std::u16string& name) const { return folder + name + kExtension; }
    // The names of the ".search" files that are no folders, in the order
    // the folder lists them (the name cut before its last ".").
    std::vector<std::u16string> List() const;
    bool Exists(const std::u16string& name) const;
    void Delete(const std::u16string& name) const;
    // Asks (21419, Yes/No) and deletes on Yes; false for an empty name or No.
    bool ConfirmDelete(const std::u16string& name, HWND parent) const;
    // Nothing for the same name; another saved search of the new name is
    // replaced.
    void Rename(const std::u16string& oldName, const std::u16string& newName) const;
    // The name dialog with the old name; the new name after OK (renamed),
    // empty after Cancel.
    std::u16string RenameWithDialog(const std::u16string& oldName, CWnd* parent) const;
    bool Save(const std::u16string& name, const SavedSearch& search) const;
    bool Load(const std::u16string& name, SavedSearch& search) const;

private:
    std::u16string folder;
};

class CSavedSearchNameDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 21417;
    static constexpr int kNameEdit = 21421;
    static constexpr int kNameLimit = 128;
    static constexpr UINT kTextNameExists = 21420;
    static constexpr UINT kTextBadName = 21423;
    static constexpr const char16_t* kNotInNames = u"<>:\"/\\|";

    explicit CSavedSearchNameDlg(CWnd* parent = nullptr);
    // Before DoModal: the name shown and the folder it is checked against
    // (may be null). After IDOK: the name entered, trimmed.
    std::u16string name;
    const CSavedSearchFolder* folder = nullptr;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string EditText() const;
    void UpdateOk();
    std::u16string initialName;
};

// The name trimmed of white space at both ends.
std::u16string TrimSavedSearchName(const std::u16string& typed);
