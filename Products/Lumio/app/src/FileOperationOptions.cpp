/*
 * Keeps two sets of settings, one for file operations and one for moving and copying, in step with
 * the current user's settings key. Tables tie each stored name to a member and its default, and
 * the helpers in options walk them. Both classes load in the constructor and save in the
 * destructor, so changes made to a living object are written when it goes.
 */
#include "Products/Lumio/app/FileOperationOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;

namespace
{
using F = CFileOperationOptions;
constexpr const WCHAR* kRenameSeparator = u"RenameSeparator";
constexpr uint32_t kCharacterMask = 0xFFFF; // the separator is one UTF-16 unit
// The values ahead of RenameSeparator. That one is in neither table, because Load has to mask it,
// so it is read and written by hand between kBefore and kAfter.
const Value<F> kBefore[] = {
    {.name = u"ShowOpenPreview", .number = &F::showOpenPreview, .def = 1, .reset = 1},
    {.name = u"OpenDefFilter", .number = &F::openDefFilter, .def = 0, .reset = 0},
    {.name = u"ConfirmDelete", .number = &F::confirmDelete, .def = 1, .reset = 1},
    {.name = u"UseRecycleBin", .number = &F::useRecycleBin, .def = 1, .reset = 1},
    {.name = u"ConfirmDirectoryDelete", .number = &F::confirmDirectoryDelete, .def = 1, .reset = 1},
    {.name = u"ConfirmReadOnly", .number = &F::confirmReadOnly, .def = 1, .reset = 1},
};
const Value<F> kAfter[] = {
    {.name = u"SaveClipFormatID", .number = &F::saveClipFormatId, .def = 0, .reset = 0},
    {.name = u"SASEmbedColorProfile", .number = &F::sasEmbedColorProfile, .def = 1, .reset = 1},
    {.name = u"ShowMoveToPrivateFolderWarning", .number = &F::showMoveToPrivateFolderWarning, .def = 1, .reset = 1},
    {.name = u"SaveAsPreserveDBInfo", .number = &F::saveAsPreserveDBInfo, .def = 1, .reset = 1},
    {.name = u"CopyPreserveDBInfo", .number = &F::copyPreserveDBInfo, .def = 1, .reset = 1},
    {.name = u"SaveAsPreserveMetadata", .number = &F::saveAsPreserveMetadata, .def = 1, .reset = 1},
    {.name = u"SaveOriginals", .number = &F::saveOriginals, .def = 1,
     .feature = CFileOperationOptions::kSaveOriginalsFeature},
    {.name = u"OpenFolder", .text = &F::openFolder, .resetText = true},
};

using M = CMoveCopyOptions;
const Value<M> kMoveCopyValues[] = {
    {.name = u"MoveCopyShowImages", .number = &M::showImages, .def = 1},
    {.name = u"MoveCopyScrollUnison", .number = &M::scrollUnison, .def = 1},
    {.name = u"MoveCopyCollideAction", .number = &M::collideAction, .def = 0},
    {.name = u"MoveCopyTab", .number = &M::tab, .def = 0},
};
// The same four names as in kMoveCopyValues, in another order. A value added there needs its name
// here too.
const WCHAR* const kMoveCopySaveOrder[] = {u"MoveCopyCollideAction", u"MoveCopyTab", u"MoveCopyShowImages",
                                           u"MoveCopyScrollUnison"};
} // namespace

CFileOperationOptions::CFileOperationOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CFileOperationOptions::~CFileOperationOptions()
{
    Save();
}

void CFileOperationOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<F>(key, *this, kBefore);
    // A stored DWORD is wider than the member, so the high half is cut off first: 0x0001005F gives
    // 0x005F, an underscore.
    renameSeparator = static_cast<WCHAR>(key.GetDWORD(kRenameSeparator, renameSeparator) & kCharacterMask);
    options::ReadValues<F>(key, *this, kAfter);
}

void CFileOperationOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after key, so it is destroyed first and still has its key when the group ends.
    CSettingsKey::WriteGroup group(key);
    options::WriteValues<F>(key, *this, kBefore);
    key.SetDWORD(kRenameSeparator, static_cast<DWORD>(renameSeparator));
    options::WriteValues<F>(key, *this, kAfter);
}

// Changes the members only; the store follows with the next Save.
void CFileOperationOptions::SetDefaults()
{
    options::ResetValues<F>(*this, kBefore);
    options::ResetValues<F>(*this, kAfter);
    renameSeparator = u'_';
    // Comes after the tables, whose SaveOriginals entry gives no reset value: the setting depends
    // on whether the feature is available.
    saveOriginals = IsFeatureAvailable(kSaveOriginalsFeature);
}

CMoveCopyOptions::CMoveCopyOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CMoveCopyOptions::~CMoveCopyOptions()
{
    Save();
}
void CMoveCopyOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<M>(key, *this, kMoveCopyValues);
}
void CMoveCopyOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<M>(key, *this, kMoveCopyValues,
                             kMoveCopySaveOrder);
}
