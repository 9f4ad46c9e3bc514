#include "Products/Lumio/app/BrowserOptions.h"

#include "Common/items/ItemIDList.h"
#include "Common/items/ShellRoutines.h"
#include "Products/Lumio/app/src/OptionValues.h"

#include <cstring>

using options::Value;
using G = CBrowserOptions;

namespace
{
constexpr const WCHAR* kDateFormat = u"OutputCustomDateFormat";
constexpr const WCHAR* kTimeFormat = u"OutputCustomTimeFormat";
constexpr const WCHAR* kDefaultFolder = u"DefaultFolderPIDL";
constexpr const WCHAR* kPhotoInfo = u"PreviewPhotoInfo";
constexpr const WCHAR* kSearchHistory = u"SimpleSearchHistory";
constexpr size_t kPhotoInfoHeader = 4; // the count in its first byte

// The plain rows, in read order (the specials are read between them).
const Value<G> kValues[] = {
    {.name = u"ClearHistoryOnExit", .number = &G::clearHistoryOnExit, .def = 0, .reset = 0},
    {.name = u"ShowArchivesInTree", .number = &G::showArchivesInTree, .def = 0, .reset = 0},
    {.name = u"StartInLastDir", .number = &G::startInLastDir, .def = 0, .reset = 0},
    {.name = u"ShowFullPathInTitle", .number = &G::showFullPathInTitle, .def = 0, .reset = 0},
    {.name = u"PreviewMode", .number = &G::previewMode, .def = 4, .reset = 4},
    {.name = u"PreviewMCI", .number = &G::previewMCI, .def = 1, .reset = 1},
    {.name = u"PreviewDelay", .number = &G::previewDelay, .def = 10, .reset = 10},
    {.name = u"ShowOpenDialogPreview", .number = &G::showOpenDialogPreview, .def = 1},
    {.name = u"GetOpenDialogDefaultFilter", .number = &G::openDialogDefaultFilter, .def = 0},
    {.name = u"ShowPreviewPlaceHolder", .number = &G::showPreviewPlaceHolder, .def = 1, .reset = 1},
    {.name = u"PreviewInfoPosition", .number = &G::previewInfoPosition, .def = 1, .reset = 1},
    {.name = u"PreviewHistRed", .number = &G::previewHistRed, .def = 1, .reset = 1},
    {.name = u"PreviewHistGreen", .number = &G::previewHistGreen, .def = 1, .reset = 1},
    {.name = u"PreviewHistBlue", .number = &G::previewHistBlue, .def = 1, .reset = 1},
    {.name = u"PreviewHistGrey", .number = &G::previewHistGrey, .def = 0, .reset = 0},
    {.name = u"HotTracking", .number = &G::hotTracking, .def = 1, .reset = 1},
    {.name = u"InformAboutShelfDiscs", .number = &G::informAboutShelfDiscs, .def = 1},
    {.name = u"InformAboutRemoveableDrives", .number = &G::informAboutRemoveableDrives, .def = 1},
    {.name = u"InformAboutFolderExclusion", .number = &G::informAboutFolderExclusion, .def = 1},
    {.name = u"ImageBasketDeleteFromFileSystem", .number = &G::imageBasketDeleteFromFileSystem, .def = 0},
    {.name = u"StatusbarDateType", .number = &G::statusbarDateType, .def = 0},
    {.name = u"OutputCustomFormatSelected", .number = &G::outputCustomFormatSelected, .def = 1, .reset = 1},
    {.name = u"AutoOpenPX", .number = &G::autoOpenPX, .def = 0, .reset = 0},
    {.name = u"ShowSimpleSearch", .number = &G::showSimpleSearch, .keepField = true, .reset = 1},
    {.name = u"SimpleSearch", .number = &G::simpleSearch, .keepField = true, .reset = 13},
    {.name = u"DefaultUploader", .text = &G::defaultUploader},
};
const Value<G> kTailValues[] = {
    {.name = u"DontShowEmbedVorInfo", .number = &G::dontShowEmbedVorInfo, .def = 1, .reset = 1},
    {.name = u"IncludeNetworkFiles", .number = &G::includeNetworkFiles, .def = 1, .reset = 1},
    {.name = u"WriteSidecarFiles", .number = &G::writeSidecarFiles, .def = 1, .reset = 1},
    {.name = u"PreviewShowInfoImage", .number = &G::previewShowInfoImage, .def = 2,
     .feature = CBrowserOptions::kShowInfoImageFeature},
};

const WCHAR* const kSaveOrder[] = {
    u"PreviewMode", u"ClearHistoryOnExit", u"ShowArchivesInTree", u"StartInLastDir", u"ShowFullPathInTitle",
    u"PreviewMCI", u"PreviewDelay", u"ShowOpenDialogPreview", u"GetOpenDialogDefaultFilter",
    u"ShowPreviewPlaceHolder", u"PreviewInfoPosition", u"PreviewHistRed", u"PreviewHistGreen", u"PreviewHistBlue",
    u"PreviewHistGrey", u"HotTracking", u"InformAboutShelfDiscs", u"InformAboutRemoveableDrives",
    u"InformAboutFolderExclusion", u"ImageBasketDeleteFromFileSystem", u"StatusbarDateType",
    u"OutputCustomFormatSelected", u"DefaultUploader", kDateFormat, kTimeFormat, u"ShowSimpleSearch",
    u"SimpleSearch", kDefaultFolder, kPhotoInfo, kSearchHistory};

// Missing or empty: the default; "none": no format.
CString ReadFormat(const CSettingsKey& key, const WCHAR* name, const WCHAR* def)
{
    CString text;
    if (!options::ReadText(key, name, text) || text.IsEmpty())
        return CString(def);
    if (text == CBrowserOptions::kNoFormat)
        return CString();
    return text;
}
} // namespace

const std::vector<int32_t>& CBrowserOptions::DefaultPhotoInfoTags()
{
    static const std::vector<int32_t> tags = {69, 81, 83, 350, 351, 73, 70};
    return tags;
}

CBrowserOptions::CBrowserOptions(const CString& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath), photoInfoTags(DefaultPhotoInfoTags())
{
    previewShowInfoImage = IsFeatureAvailable(kShowInfoImageFeature) ? 2 : 0;
    Load();
}

CBrowserOptions::~CBrowserOptions()
{
    Save();
}

void CBrowserOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<G>(key, *this, kValues);
    outputCustomDateFormat = ReadFormat(key, kDateFormat, kDefaultDateFormat);
    outputCustomTimeFormat = ReadFormat(key, kTimeFormat, kDefaultTimeFormat);

    // A stored list that is no whole item-ID list counts as missing.
    std::vector<BYTE> bytes;
    if (options::ReadBytes(key, kDefaultFolder, bytes) && bytes.size() > 1 && options::IsWholeItemIdList(bytes))
        defaultFolder = std::move(bytes);

    if (options::ReadBytes(key, kPhotoInfo, bytes) && !bytes.empty())
    {
        photoInfoTags.clear();
        size_t count = bytes[0];
        size_t fits = bytes.size() >= kPhotoInfoHeader ? (bytes.size() - kPhotoInfoHeader) / 4 : 0;
        for (size_t i = 0; i < count && i < fits; ++i)
        {
            int32_t tag;
            std::memcpy(&tag, bytes.data() + kPhotoInfoHeader + 4 * i, 4);
            photoInfoTags.push_back(tag);
        }
    }

    simpleSearchHistory.clear();
    StringTable history;
    if (key.GetStringList(kSearchHistory, history) == ERROR_SUCCESS)
        for (int i = 0; i < history.GetCount(); ++i)
            simpleSearchHistory.emplace_back(history.GetAt(i));

    options::ReadValues<G>(key, *this, kTailValues);
}

void CBrowserOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<G>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
        if (name == kDateFormat || name == kTimeFormat)
        {
            const CString& format = name == kDateFormat ? outputCustomDateFormat : outputCustomTimeFormat;
            options::WriteText(key, name, format.IsEmpty() ? CString(kNoFormat) : format);
        }
        else if (name == kDefaultFolder)
        {
            static const BYTE kNone = 0;
            if (defaultFolder.empty())
                key.SetBinary(name, &kNone, 1);
            else
                key.SetBinary(name, defaultFolder.data(), static_cast<DWORD>(defaultFolder.size()));
        }
        else if (name == kPhotoInfo)
        {
            std::vector<BYTE> record(kPhotoInfoHeader + 4 * photoInfoTags.size(), 0);
            record[0] = static_cast<BYTE>(photoInfoTags.size());
            for (size_t i = 0; i < photoInfoTags.size(); ++i)
                std::memcpy(record.data() + kPhotoInfoHeader + 4 * i, &photoInfoTags[i], 4);
            key.SetBinary(name, record.data(), static_cast<DWORD>(record.size()));
        }
        else if (name == kSearchHistory)
        {
            StringTable history;
            history.SetOwnsItems(1);
            for (const auto& entry : simpleSearchHistory)
                history.Add(options::NewTableString(entry));
            key.SetStringList(name, history);
        }
    });
    options::WriteValues<G>(key, *this, kTailValues);
}

void CBrowserOptions::SetDefaults()
{
    options::ResetValues<G>(*this, kValues);
    options::ResetValues<G>(*this, kTailValues);
    outputCustomDateFormat = kDefaultDateFormat;
    outputCustomTimeFormat = kDefaultTimeFormat;
    photoInfoTags = DefaultPhotoInfoTags();
}

bool CBrowserOptions::GetDefaultFolder(ITEMIDLIST** out)
{
    *out = nullptr;
    if (defaultFolder.empty())
    {
        LPITEMIDLIST pictures = nullptr;
        if (GetMyPicturesPIDL(&pictures) && pictures)
        {
            SetDefaultFolder(pictures);
            ShellFree(pictures);
        }
    }
    if (defaultFolder.empty())
        return false;
    *out = CopyPidl(reinterpret_cast<LPCITEMIDLIST>(defaultFolder.data()));
    return *out != nullptr;
}

void CBrowserOptions::SetDefaultFolder(const ITEMIDLIST* list)
{
    defaultFolder.clear();
    if (!list)
        return;
    UINT size = GetPIDLSize(list);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
    defaultFolder.assign(bytes, bytes + size);
}
