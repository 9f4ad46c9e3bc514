// The external photo editors the user opens pictures in: the maker's own
// editors found installed (their "App Paths" registrations under HKLM),
// then the programs the user added, kept under a key of the current user:
//
//   the key's default value        the default editor's name ("" for none)
//   value <name> = <program path>  one per user editor
//   "\MultipleSupport" <name>      the editors that take several files at once
//
// The browser, the viewer and the tray window each keep one list; they meet
// only in the registry. Editors are keyed by name: two of one name are one
// value. A user editor whose program is gone is left out at load.
//
//     CPhotoEditorList editors;
//     editors.Load(kPhotoEditorsKey);
//     if (const PhotoEditor* e = editors.GetByCommandId(id)) Launch(*e);
//
// The maker's editors are told by their program paths: the older family by
// "LumioEdit" or "Lumio Photo Editor", the current one by "Lumio Studio";
// their versions come from the programs' version records, read without
// running them.
//
// User-interface thread of its owner.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr const WCHAR* kPhotoEditorsKey = u"Software\\Vor Systems\\Lumio\\120\\Editors";

class PhotoEditor
{
public:
    // The version code of a program: major × 100 + minor × 10 + build; an
    // older-family editor above kOlderFileListVersion takes file lists.
    static constexpr int kOlderFileListVersion = 302;
    static constexpr int kNewerFileListMajor = 4;

    const std::u16string& GetPath() const { return path; }
    const std::u16string& GetName() const { return name; }
    void SetPath(const std::u16string& value) { path = value; versionCode = 0; }
    void SetName(const std::u16string& value) { name = value; }
    BOOL IsDetected() const { return detected; }
    BOOL TakesSeveralFiles() const { return severalFiles; }
    void SetTakesSeveralFiles(BOOL value) { severalFiles = value; }
    // An older-family editor: with `anyVersion` any of them, else one whose
    // version code is above 302.
    bool IsOlderSiblingEditor(bool anyVersion) const;
    // A current-family editor: with `requireVersion4` only one whose product
    // major version is 4.
    bool IsNewerSiblingEditor(bool requireVersion4) const;
    // The program the launchers start without files.
    bool IsCaptureOne() const;
    // The name from the program: its file title, its version record's
    // description when it has one, with " major.minor" of its product
    // version (not for a current-family editor above version 4).
    void BuildDisplayName();

private:
    friend class CPhotoEditorList;
    // The product version {major, minor, build}; false when unreadable.
    bool ReadProductVersion(int version[3]) const;

    std::u16string path, name;
    BOOL detected = FALSE;
    BOOL severalFiles = FALSE;
    mutable int versionCode = 0; // 0: not read yet
};

class CPhotoEditorList
{
public:
    static constexpr UINT kFirstCommand = 33000;

    CPhotoEditorList() = default;
    CPhotoEditorList(const CPhotoEditorList&) = delete;
    CPhotoEditorList& operator=(const CPhotoEditorList&) = delete;

    // Keeps the key (under HKCU) and reloads.
    void Load(const std::u16string& key);
    // The maker's installed editors, then the user's, the several-files
    // marks (the maker's file-list editors always take several), then the
    // default: the stored name, else the first of the maker's editors (then
    // stored at once).
    void Reload();
    // Writes the user's editors, the several-files marks and the default's
    // name over what the key held. False when the key cannot be made.
    bool Save();

    // False when an editor of that program (case ignored) is listed already;
    // the first editor of a list becomes its default.
    bool AddUnique(std::unique_ptr<PhotoEditor> editor);
    // False for a detected editor; the default stays on the same editor (the
    // last detected one when the default itself goes).
    bool Remove(const PhotoEditor* editor);

    int GetCount() const { return int(editors.size()); }
    // Null outside the list.
    PhotoEditor* GetAt(int index) const;
    PhotoEditor* GetByCommandId(UINT id) const;
    int IndexOf(const PhotoEditor* editor) const;
    int GetDefaultIndex() const { return defaultIndex; }
    void SetDefaultIndex(int index) { defaultIndex = index; }
    // One item per editor at the menu's top (ids from 33000), the default
    // one in the default state; the count.
    int FillMenu(HMENU menu) const;

private:
    // The maker's editor of an App Paths key, when its program exists.
    bool AddDetected(const std::u16string& appPathsKey);
    void ChooseDefault();
    void MarkFileListEditors();

    std::vector<std::unique_ptr<PhotoEditor>> editors;
    int defaultIndex = -1;
    std::u16string key;
};
