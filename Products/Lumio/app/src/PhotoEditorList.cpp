/*
 * Keeps the list of external photo editors behind a menu. Reload gathers the house editors
 * registered under the machine's App Paths, then the user's own entries from the registry key
 * given to Load, and marks those that can take several files. ChooseDefault then picks the default
 * entry. Save rewrites the user's key from the list, and menu command ids map straight to list
 * positions, so a menu must be refilled when the list changes.
 */
#include "Products/Lumio/app/PhotoEditorList.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Menu.h"

#include <algorithm>
#include <cwctype>

namespace
{
constexpr const WCHAR* kMultipleSupport = u"\\MultipleSupport";
constexpr const WCHAR* kAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const WCHAR* kOlderFamily[] = {u"LumioEdit", u"Lumio Photo Editor"};
constexpr const WCHAR* kNewerFamily = u"Lumio Studio";
constexpr const WCHAR* kCaptureOne = u"Capture One";
// The maker's editors' program names, newest first; the fourth is looked
// for only when the third is not installed (the third's installer renames
// the fourth).
constexpr const WCHAR* kHouseEditorPrograms[] = {u"LumioStudio5.exe",       u"LumioStudio4.exe",
                                                 u"LumioEdit3.exe",         u"LumioEdit.exe",
                                                 u"LumioEdit2.exe",         u"LumioPhotoEditor3.exe",
                                                 u"LumioPhotoEditor2.exe", u"LumioPhotoEditor.exe"};
constexpr DWORD kNameChars = 260;

// Converts one UTF-16 unit at a time, which serves for comparing names and paths but does not
// handle characters made of two units.
std::u16string LowerEditorName(std::u16string text)
{
    for (char16_t& c : text)
        c = char16_t(std::towlower(wint_t(c)));
    return text;
}
bool SameEditorText(const std::u16string& a, const std::u16string& b) { return LowerEditorName(a) == LowerEditorName(b); }
bool IsEditorProgramFile(const std::u16string& path)
{
    // Folders are refused as well as missing files, since a registry entry may point to either.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
// A string value of a key (its default for an empty name); false when missing.
bool ReadEditorValue(HKEY key, const WCHAR* name, std::u16string& out)
{
    // The buffer has one zeroed character more than the size passed on, because registry strings
    // may be stored without a terminator.
    WCHAR text[kNameChars + 1] = {};
    DWORD type = 0, size = kNameChars * sizeof(WCHAR);
    // A value too long for the buffer makes the query fail, so it counts as missing instead of
    // being cut short.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    out = text;
    return true;
}
void WriteEditorValue(HKEY key, const WCHAR* name, const std::u16string& text)
{
    // The size is in bytes and includes the terminator: a text of three characters is written as 8
    // bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
}
} // namespace

bool PhotoEditor::ReadProductVersion(int version[3]) const
{
    CFileVersionInfo info(path.c_str());
    int numbers[4] = {};
    // Here 0 means success. The fourth number, the build, is read but not passed on.
    if (info.GetProductVersion(numbers) != 0)
        return false;
    std::copy(numbers, numbers + 3, version);
    return true;
}

// The path decides the family, and the version decides whether the editor takes a file list. With
// anyVersion the path alone is enough.
bool PhotoEditor::IsOlderSiblingEditor(bool anyVersion) const
{
    // The code is stored below only after the path has matched, so a nonzero one answers without
    // opening the file again.
    if (!anyVersion && versionCode != 0)
        return versionCode > kOlderFileListVersion;
    const bool family = std::any_of(std::begin(kOlderFamily), std::end(kOlderFamily),
                                    [&](const WCHAR* part) { return path.find(part) != std::u16string::npos; });
    if (!family)
        return false;
    int version[3] = {};
    // Packs the version into one number for comparing: 3.1.2 becomes 312. If it can't be read, the
    // code stays 0 and the next call tries again.
    if (ReadProductVersion(version))
        versionCode = version[0] * 100 + version[1] * 10 + version[2];
    return anyVersion || versionCode > kOlderFileListVersion;
}

// Without requireVersion4 a matching path is enough, and the file's version is not read.
bool PhotoEditor::IsNewerSiblingEditor(bool requireVersion4) const
{
    if (path.find(kNewerFamily) == std::u16string::npos)
        return false;
    if (!requireVersion4)
        return true;
    int version[3] = {};
    return ReadProductVersion(version) && version[0] == kNewerFileListMajor;
}

bool PhotoEditor::IsCaptureOne() const { return path.find(kCaptureOne) != std::u16string::npos; }

void PhotoEditor::BuildDisplayName()
{
    const size_t slash = path.find_last_of(u'/');
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // A dot in first place is not an extension, so such a name is kept whole instead of becoming
    // empty.
    if (const size_t dot = name.find_last_of(u'.'); dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    CFileVersionInfo info(path.c_str());
    WCHAR description[kNameChars + 1] = {};
    // The file's own description, when there is one, replaces the name made from the path.
    if (info.GetFileDescription(description, int(kNameChars * sizeof(WCHAR))) > 0 && description[0])
        name = description;
    int version[3] = {};
    // Adds major and minor, so version 3.1.2 appends " 3.1". Newer-family editors above
    // kNewerFileListMajor keep the plain name.
    if (ReadProductVersion(version) && !(IsNewerSiblingEditor(false) && version[0] > kNewerFileListMajor))
        name += u" " + std::u16string(1, char16_t(u'0' + version[0] % 10)) + u"." +
                std::u16string(1, char16_t(u'0' + version[1] % 10));
}

void CPhotoEditorList::Load(const std::u16string& keyPath)
{
    key = keyPath;
    Reload();
}

// Returns whether the program is installed, not whether it was added: an editor already in the
// list still gives true, and Reload relies on that to skip the next name.
bool CPhotoEditorList::AddDetected(const std::u16string& appPathsKey)
{
    HKEY registration = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appPathsKey.c_str(), 0, KEY_READ, &registration) != ERROR_SUCCESS)
        return false;
    std::u16string program;
    const bool read = ReadEditorValue(registration, nullptr, program);
    RegCloseKey(registration);
    // An uninstalled program can leave its registration behind, so the file itself must exist.
    if (!read || !IsEditorProgramFile(program))
        return false;
    const bool listed = std::any_of(editors.begin(), editors.end(),
                                    [&](const auto& e) { return SameEditorText(e->path, program); });
    if (!listed)
    {
        auto editor = std::make_unique<PhotoEditor>();
        editor->path = program;
        editor->detected = TRUE;
        editor->BuildDisplayName();
        editors.push_back(std::move(editor));
    }
    return true;
}

void CPhotoEditorList::MarkFileListEditors()
{
    // Only ever sets the mark, so one read from the user's registry is kept. Editors already
    // marked are skipped, which also saves reading their version.
    for (auto& editor : editors)
        if (!editor->severalFiles && (editor->IsOlderSiblingEditor(false) || editor->IsNewerSiblingEditor(false)))
            editor->severalFiles = TRUE;
}

void CPhotoEditorList::Reload()
{
    // Frees the editors, so pointers handed out earlier by GetAt are no longer valid after a
    // reload.
    editors.clear();
    for (size_t i = 0; i < std::size(kHouseEditorPrograms); ++i)
    {
        const bool found = AddDetected(std::u16string(kAppPaths) + kHouseEditorPrograms[i]);
        if (i == 2 && found)
            ++i; // the fourth replaces the third
    }
    HKEY user = nullptr;
    if (!key.empty() && RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &user) == ERROR_SUCCESS)
    {
        for (DWORD index = 0;; ++index)
        {
            WCHAR name[kNameChars + 1] = {};
            WCHAR data[kNameChars + 1] = {};
            // Reset on each round, because RegEnumValueW overwrites the sizes with the lengths it
            // found.
            DWORD nameChars = kNameChars, type = 0, size = kNameChars * sizeof(WCHAR);
            const LSTATUS status = RegEnumValueW(user, index, name, &nameChars, nullptr, &type,
                                                 reinterpret_cast<BYTE*>(data), &size);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            // The key's default value has no name and holds the chosen editor's name, not a path,
            // so it must not become an entry.
            if (status != ERROR_SUCCESS || type != REG_SZ || !name[0] || !IsEditorProgramFile(data))
                continue;
            auto editor = std::make_unique<PhotoEditor>();
            editor->path = data;
            editor->name = name;
            editors.push_back(std::move(editor));
        }
        RegCloseKey(user);
    }
    HKEY multiple = nullptr;
    if (!key.empty() && RegOpenKeyExW(HKEY_CURRENT_USER, (key + kMultipleSupport).c_str(), 0, KEY_READ, &multiple) ==
                            ERROR_SUCCESS)
    {
        for (auto& editor : editors)
        {
            std::u16string ignored;
            // The presence of a value under the editor's name is what counts; its content is
            // ignored. This has to follow the steps above that fill in the names.
            if (ReadEditorValue(multiple, editor->name.c_str(), ignored))
                editor->severalFiles = TRUE;
        }
        RegCloseKey(multiple);
    }
    // Must come before ChooseDefault, which may save the list along with these marks.
    MarkFileListEditors();
    ChooseDefault();
}

void CPhotoEditorList::ChooseDefault()
{
    int firstHouse = -1;
    // Stops at the first match. Detected editors stand at the front in the order of
    // kHouseEditorPrograms, so the newest installed one wins.
    for (int i = 0; i < GetCount() && firstHouse < 0; ++i)
        if (editors[size_t(i)]->IsNewerSiblingEditor(false) || editors[size_t(i)]->IsOlderSiblingEditor(true))
            firstHouse = i;
    HKEY user = nullptr;
    if (!key.empty() && RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &user) == ERROR_SUCCESS)
    {
        std::u16string stored;
        if (ReadEditorValue(user, nullptr, stored))
            for (int i = 0; i < GetCount(); ++i)
                if (SameEditorText(editors[size_t(i)]->name, stored))
                {
                    // The stored name is matched without regard to case, and the first of several
                    // equal names is taken.
                    defaultIndex = i;
                    break;
                }
        // Closed before the Save below, which deletes this key and creates it again.
        RegCloseKey(user);
    }
    // Reached when nothing has been chosen yet; the fallback is saved so that it is found as the
    // stored default next time.
    if (defaultIndex == -1 && firstHouse >= 0)
    {
        defaultIndex = firstHouse;
        Save();
    }
}

bool CPhotoEditorList::Save()
{
    MarkFileListEditors();
    // The subkey goes first, because RegDeleteKeyW does not delete a key that still has subkeys.
    // Deleting both also drops the values of editors no longer in the list.
    RegDeleteKeyW(HKEY_CURRENT_USER, (key + kMultipleSupport).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    HKEY user = nullptr, multiple = nullptr;
    if (key.empty() || RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &user,
                                       nullptr) != ERROR_SUCCESS)
        return false;
    // Failing here costs only the several-files marks; the editors and the default are still
    // written.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key + kMultipleSupport).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &multiple, nullptr) != ERROR_SUCCESS)
        multiple = nullptr;
    for (const auto& editor : editors)
    {
        // Detected editors are found again on each Reload, so writing them here would list them
        // twice.
        if (!editor->detected)
            WriteEditorValue(user, editor->name.c_str(), editor->path);
        // Detected editors are included here, since Reload looks up this mark by name for the
        // whole list.
        if (editor->severalFiles && multiple)
            WriteEditorValue(multiple, editor->name.c_str(), editor->path);
    }
    const PhotoEditor* chosen = GetAt(defaultIndex);
    WriteEditorValue(user, nullptr, chosen ? chosen->name : std::u16string());
    if (multiple)
        RegCloseKey(multiple);
    RegCloseKey(user);
    return true;
}

// Takes ownership in either case: an editor refused for a path already listed, compared without
// regard to case, is destroyed on return. Nothing is written to the registry until Save.
bool CPhotoEditorList::AddUnique(std::unique_ptr<PhotoEditor> editor)
{
    if (!editor || std::any_of(editors.begin(), editors.end(),
                               [&](const auto& e) { return SameEditorText(e->path, editor->path); }))
        return false;
    editors.push_back(std::move(editor));
    if (editors.size() == 1)
        defaultIndex = 0;
    return true;
}

// Detected editors can't be removed, as the next Reload would bring them back. Removing an entry
// ahead of the default moves the default down with its editor: with the default at 3, removing
// entry 1 makes it 2.
bool CPhotoEditorList::Remove(const PhotoEditor* editor)
{
    const int index = IndexOf(editor);
    if (index < 0 || editor->detected)
        return false;
    if (index == defaultIndex)
    {
        defaultIndex = -1;
        for (int i = 0; i < GetCount(); ++i)
            if (editors[size_t(i)]->detected)
                defaultIndex = i;
    }
    else if (index < defaultIndex)
        --defaultIndex;
    // This destroys the editor, so the caller's pointer must not be used after a result of true.
    editors.erase(editors.begin() + index);
    return true;
}

PhotoEditor* CPhotoEditorList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? editors[size_t(index)].get() : nullptr;
}

PhotoEditor* CPhotoEditorList::GetByCommandId(UINT id) const
{
    // Ids below the range are refused before the subtraction, which is unsigned and would wrap.
    // kFirstCommand + 2 gives entry 2, and an id past the end gives null through GetAt.
    return id < kFirstCommand ? nullptr : GetAt(int(id - kFirstCommand));
}

int CPhotoEditorList::IndexOf(const PhotoEditor* editor) const
{
    // Compares addresses, not paths, so a copy of a listed editor is not found.
    for (int i = 0; i < GetCount(); ++i)
        if (editors[size_t(i)].get() == editor)
            return i;
    return -1;
}

int CPhotoEditorList::FillMenu(HMENU menu) const
{
    if (!menu || editors.empty())
        return 0;
    // Each item goes in at its own index, ahead of whatever the menu already holds, with an id
    // that GetByCommandId turns back into that index.
    for (int i = 0; i < GetCount(); ++i)
        InsertMenuW(menu, UINT(i), MF_BYPOSITION | MF_STRING, kFirstCommand + UINT(i), editors[size_t(i)]->name.c_str());
    // Chosen by command id, so the right item is marked wherever it stands in the menu.
    if (defaultIndex >= 0 && defaultIndex < GetCount())
        SetMenuDefaultItem(menu, kFirstCommand + UINT(defaultIndex), /*byPosition=*/FALSE);
    return GetCount();
}
