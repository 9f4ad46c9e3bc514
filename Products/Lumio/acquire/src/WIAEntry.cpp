// A camera's item as a directory entry.

#include "Products/Lumio/acquire/WIAEntry.h"

#include "Common/items/DataManager.h"
#include "Common/items/FileTypes.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
// Answers directory-entry questions (kind, name, path, dates, size, dimensions, metadata) for a
// camera item from a map of WIA property ids to variant values. SetProperty fills the map, and the
// getters read it through Text and Number, or directly for the date, so nothing is cached and a
// later SetProperty shows in the next call. A property that is absent or holds another type counts
// as unknown and yields an empty text, FALSE or 0. The kind tests rest on the item flags, and the
// format tests also ask the plug-in manager which decoder takes the extension.
constexpr size_t kSystemTimeWords = 8;
constexpr int kKilobyte = 1024;
} // namespace

// The base gets an empty asset and null links, so the item's facts come from the property map,
// which has to be filled before the getters can answer.
CWIAEntry::CWIAEntry(const devices::CameraEntry& camera, const std::string& folder, const std::string& name,
                     CDataManager* dataManager)
    : CDirEntry(CAssetPtr(), nullptr, DirEntryRefCountPtr(), dataManager, /*rootTag=*/0, /*kind=*/0, nullptr),
      camera(camera), folder(folder), name(name)
{
}

CWIAEntry::~CWIAEntry() = default;

// Leaves out untouched when the id is absent, so callers must check the result before reading it.
bool CWIAEntry::GetProperty(DWORD id, WiaValue& out) const
{
    const auto found = properties.find(id);
    if (found == properties.end())
        return false;
    out = found->second;
    return true;
}

void CWIAEntry::SetProperty(DWORD id, const WiaValue& value) { properties[id] = value; }

std::u16string CWIAEntry::Text(DWORD id) const
{
    const auto found = properties.find(id);
    if (found == properties.end())
        return {};
    // get_if gives null for a value of another type, which makes a mistyped property look like a
    // missing one instead of throwing.
    const auto* text = std::get_if<std::u16string>(&found->second);
    return text ? *text : std::u16string();
}

// A null out only asks whether the property exists as a LONG. On failure out keeps its old value.
bool CWIAEntry::Number(DWORD id, LONG* out) const
{
    const auto found = properties.find(id);
    if (found == properties.end())
        return false;
    const auto* number = std::get_if<LONG>(&found->second);
    if (!number)
        return false;
    if (out)
        *out = *number;
    return true;
}

LONG CWIAEntry::GetItemFlags()
{
    LONG flags = 0;
    // Without flags the result is 0, so the folder, file, root, video and audio tests are then all
    // false.
    return Number(WIA_IPA_ITEM_FLAGS, &flags) ? flags : 0;
}

BOOL CWIAEntry::IsFolder(BOOL, BOOL, BOOL) { return (GetItemFlags() & WiaItemTypeFolder) != 0; }
BOOL CWIAEntry::IsFile() { return (GetItemFlags() & WiaItemTypeFile) != 0; }
BOOL CWIAEntry::IsRoot() { return (GetItemFlags() & WiaItemTypeRoot) != 0; }
BOOL CWIAEntry::IsVideo() { return (GetItemFlags() & WiaItemTypeVideo) != 0; }
BOOL CWIAEntry::IsAudio() { return (GetItemFlags() & WiaItemTypeAudio) != 0; }
// A raw: the raw decoder (the one that reads a Canon raw) lists its extension.
BOOL CWIAEntry::IsRaw()
{
    const std::u16string extension = Text(WIA_IPA_FILENAME_EXTENSION);
    if (!IsFile() || extension.empty())
        return FALSE;
    int index = 0;
    CPlugInManager& plugIns = GetPlugInManager();
    ID_PlugIn* decoder = plugIns.FindDecoderForExtension(extension.c_str(), &index);
    // Both lookups must give the same plug-in object. The null check comes first because two
    // failed lookups would otherwise compare equal and make an unknown extension a raw.
    return decoder && decoder == plugIns.FindDecoderForExtension(u"cr2", &index) ? TRUE : FALSE;
}

BOOL CWIAEntry::IsImage()
{
    int index = 0;
    return IsFile() && GetFormatIndex(&index);
}

CWideString CWIAEntry::GetPath(BOOL) { return CWideString(Text(WIA_IPA_FULL_ITEM_NAME).c_str()); }

CWideString CWIAEntry::GetFileName()
{
    // Only files have a file name; GetDisplayName still names folders and other items.
    if (!IsFile())
        return CWideString(u"");
    std::u16string file = Text(WIA_IPA_ITEM_NAME);
    // The extension is stored apart from the name and without its dot: "IMG_0001" and "JPG" give
    // "IMG_0001.JPG", while an empty extension adds no dot.
    if (const std::u16string extension = Text(WIA_IPA_FILENAME_EXTENSION); !extension.empty())
        file += u"." + extension;
    return CWideString(file.c_str());
}

CWideString CWIAEntry::GetDisplayName()
{
    std::u16string shown = Text(WIA_IPA_ITEM_NAME);
    if (IsFile())
        if (const std::u16string extension = Text(WIA_IPA_FILENAME_EXTENSION); !extension.empty())
            shown += u"." + extension;
    return CWideString(shown.c_str());
}

CWideString CWIAEntry::GetFolderPath()
{
    const std::u16string path = Text(WIA_IPA_FULL_ITEM_NAME);
    const size_t slash = path.find_last_of(u'/');
    // Cuts at the last slash and drops it: "Root/DCIM/IMG_0001" gives "Root/DCIM". A path without
    // a slash has no parent and gives an empty text. The substr temporary lives until the
    // CWideString has been built.
    return CWideString(slash == std::u16string::npos ? u"" : path.substr(0, slash).c_str());
}

bool CWIAEntry::GetDate(FILETIME* out)
{
    const auto found = properties.find(WIA_IPA_ITEM_TIME);
    if (found == properties.end())
        return false;
    const auto* words = std::get_if<std::vector<WORD>>(&found->second);
    // The size check guards the fixed indexes 0 to 7 below; further words are ignored.
    if (!words || words->size() < kSystemTimeWords)
        return false;
    SYSTEMTIME local{};
    local.wYear = (*words)[0];
    local.wMonth = (*words)[1];
    // The words follow the SYSTEMTIME order, in which the day of week stands before the day of the
    // month. SystemTimeToFileTime ignores the day of week.
    local.wDayOfWeek = (*words)[2];
    local.wDay = (*words)[3];
    local.wHour = (*words)[4];
    local.wMinute = (*words)[5];
    local.wSecond = (*words)[6];
    local.wMilliseconds = (*words)[7];
    FILETIME localTime{}, utc{};
    // The item's time is taken as local time and converted to UTC. An impossible date, such as
    // month 13, fails the first conversion, and out stays unwritten.
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc))
        return false;
    if (out)
        *out = utc;
    return true;
}

// The modified, created and accessed times all come from the one item time.
BOOL CWIAEntry::GetModifiedTime(FILETIME* out, int) { return GetDate(out) ? TRUE : FALSE; }
BOOL CWIAEntry::GetCreatedTime(FILETIME* out, int) { return GetDate(out) ? TRUE : FALSE; }
BOOL CWIAEntry::GetAccessedTime(FILETIME* out, int) { return GetDate(out) ? TRUE : FALSE; }

BOOL CWIAEntry::GetFileSize(double* out, int)
{
    LONG size = 0;
    if (!Number(WIA_IPA_ITEM_SIZE, &size))
        return FALSE;
    // Going through ULONG keeps sizes from 2 GB up to 4 GB positive: 3000000000 bytes are held in
    // a LONG as -1294967296 and come out as 3000000000.
    if (out)
        *out = static_cast<double>(static_cast<ULONG>(size));
    return TRUE;
}

BOOL CWIAEntry::GetImageWidth(int* out, int)
{
    LONG width = 0;
    if (!Number(WIA_IPA_PIXELS_PER_LINE, &width))
        return FALSE;
    if (out)
        *out = width;
    return TRUE;
}

BOOL CWIAEntry::GetImageHeight(int* out, int)
{
    LONG height = 0;
    if (!Number(WIA_IPA_NUMBER_OF_LINES, &height))
        return FALSE;
    if (out)
        *out = height;
    return TRUE;
}

CWideString CWIAEntry::GetDimensionsText(int)
{
    LONG width = 0, height = 0;
    // Both sides are needed; one alone gives an empty text.
    if (!Number(WIA_IPA_PIXELS_PER_LINE, &width) || !Number(WIA_IPA_NUMBER_OF_LINES, &height))
        return CWideString();
    return CWideString(win32::Format(u"%d x %d", static_cast<int>(width), static_cast<int>(height)).c_str());
}

CWideString CWIAEntry::GetSizeText()
{
    LONG size = 0;
    if (!Number(WIA_IPA_ITEM_SIZE, &size))
        return CWideString();
    const std::u16string unit = LoadAppString(IDS_KILOBYTES).GetString();
    // The unsigned division rounds down, so 2047 bytes show as 1 and anything below 1024 as 0.
    return CWideString(
        (win32::Format(u"%d", static_cast<int>(static_cast<ULONG>(size) / kKilobyte)) + u" " + unit).c_str());
}

CWideString CWIAEntry::GetTypeName()
{
    const CWideString type = GetMimeTypeForName(Text(WIA_IPA_FULL_ITEM_NAME).c_str());
    return type.GetLength() > 0 ? GetMimeTypeName(type.GetText()) : CWideString();
}

// Succeeds only for a file whose extension has a decoder; index is written only then and may be
// null.
bool CWIAEntry::GetFormatIndex(int* index)
{
    const std::u16string extension = Text(WIA_IPA_FILENAME_EXTENSION);
    if (!IsFile() || extension.empty())
        return false;
    int found = 0;
    if (!GetPlugInManager().FindDecoderForExtension(extension.c_str(), &found))
        return false;
    if (index)
        *index = found;
    return true;
}

INT64 CWIAEntry::GetTypeCode()
{
    // Folders are settled first, since GetFormatIndex fails for anything that is not a file.
    if (IsFolder(FALSE, FALSE, FALSE))
        return kFolderTypeCode;
    int index = 0;
    return GetFormatIndex(&index) ? index : 0;
}

BOOL CWIAEntry::GetMetadataValue(int field, MetadataValue& value, int, int)
{
    CDataManager* dm = GetDataManager();
    CMetadataHandler* handler = dm ? dm->GetMetadataHandler() : nullptr;
    // The field's descriptor; a text field the handler does not describe
    // (the device name) is answered as a plain read-only text.
    const MetadataField* descriptor = handler ? handler->GetTagField(field) : nullptr;
    // Static because its address is handed to the MetadataValue, which can outlive this call.
    static const MetadataField plainText(kDeviceNameField, /*usageFlags=*/0, /*order=*/0, /*editorKind=*/0,
                                         /*readOnly=*/1, /*rightAligned=*/0, /*nameId=*/0, /*showWhenEmpty=*/0,
                                         /*columnMaskLow=*/0, /*columnMaskHigh=*/0, /*sourceCode=*/0);
    if (!descriptor && field != kDateField)
        descriptor = &plainText;
    // A text, whatever type the field has elsewhere.
    const auto text = [&](const WCHAR* shown) {
        // An empty text counts as no value, so value stays unchanged and the caller gets FALSE.
        if (!shown || !*shown)
            return FALSE;
        value = MetadataValue(shown, descriptor);
        return TRUE;
    };
    switch (field)
    {
    case kNameField:
        return text(GetDisplayName().GetText());
    case kDeviceNameField:
        return text(deviceName.c_str());
    case kSizeTextField:
        return text(GetSizeText().GetText());
    case kDateField:
    {
        FILETIME date{};
        if (!GetDate(&date))
            return FALSE;
        value = MetadataValue(date, descriptor);
        return TRUE;
    }
    case kDimensionsField:
        return text(GetDimensionsText(0).GetText());
    default:
        return FALSE;
    }
}
