// CWIAEntry: one item of a camera or phone (its root, a folder, a picture, a
// movie or a sound) as a directory entry, answered from the properties the
// controller read once (CWIAController): the item's name and extension, its
// time, its kind, its size in bytes and in pixels, and the camera's preview
// as the entry's thumbnail. It never asks the camera again; everything that
// would change an item is refused (deleting and copying go through the
// controller). The entry keeps the camera (model and port), the item's
// folder and name on it, the way the controller reaches it again.
//
// Paths join with "/": the root's full path is empty, a file's reads
// "/DCIM/100CANON/IMG_0001.JPG".
//
// Entries are read on the user-interface thread; the controller's downloads
// and deletes on other threads use only the camera, folder and name.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirEntry.h"
#include "Platform/devices/Cameras.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

// The item properties kept, by their WIA numbers.
enum WiaProperty : DWORD
{
    WIA_DIP_DEV_TYPE = 5,
    WIA_IPA_ITEM_NAME = 4098,
    WIA_IPA_FULL_ITEM_NAME = 4099,
    WIA_IPA_ITEM_TIME = 4100,
    WIA_IPA_ITEM_FLAGS = 4101,
    WIA_IPA_PIXELS_PER_LINE = 4112,
    WIA_IPA_NUMBER_OF_LINES = 4114,
    WIA_IPA_ITEM_SIZE = 4116,
    WIA_IPA_FILENAME_EXTENSION = 4123,
};

// Item-type flags.
enum WiaItemType : LONG
{
    WiaItemTypeFile = 0x2,
    WiaItemTypeFolder = 0x4,
    WiaItemTypeRoot = 0x8,
    WiaItemTypeAudio = 0x20,
    WiaItemTypeVideo = 0x10000,
};

// A kept value: a 32-bit number, a text, or a time as the eight 16-bit
// numbers of a SYSTEMTIME (local time).
using WiaValue = std::variant<LONG, std::u16string, std::vector<WORD>>;

class CWIAEntry : public CDirEntry
{
public:
    // The unit after a size in kilobytes ("KB").
    static constexpr UINT IDS_KILOBYTES = 17117;
    // Metadata fields the entry answers.
    static constexpr int kNameField = 4;
    static constexpr int kDeviceNameField = 6;
    static constexpr int kSizeTextField = 9;
    static constexpr int kDateField = 10;
    static constexpr int kDimensionsField = 48;
    // The format indices of the raw decoder's formats (the RAW test).
    static constexpr INT64 kFirstRawTypeCode = 13;
    static constexpr INT64 kLastRawTypeCode = 25;
    static constexpr INT64 kFolderTypeCode = 1;

    CWIAEntry(const devices::CameraEntry& camera, const std::string& folder, const std::string& name,
              CDataManager* dataManager);
    ~CWIAEntry() override;

    // ---- the entry as the lists ask it ---------------------------------------
    CWideString GetPath(BOOL followShortcut) override;
    CWideString GetDisplayName() override;
    CWideString GetFileName() override;
    CWideString GetFolderPath() override;
    BOOL IsFolder(BOOL includeArchives, BOOL followShortcut, BOOL resolve) override;
    BOOL IsFile() override;
    BOOL IsImage() override;
    BOOL IsRaw() override;
    BOOL GetModifiedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetCreatedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetAccessedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetFileSize(double* out, int loadPolicy) override;
    BOOL GetImageWidth(int* out, int loadPolicy) override;
    BOOL GetImageHeight(int* out, int loadPolicy) override;
    CWideString GetDimensionsText(int loadPolicy) override;
    CWideString GetTypeName() override;
    BOOL GetMetadataValue(int field, MetadataValue& value, int loadPolicy, int followMode) override;
    BOOL CanCopy() override { return TRUE; }
    BOOL CanRename() override { return FALSE; }
    BOOL CanDelete() override { return FALSE; }
    BOOL CanMove() override { return FALSE; }
    BOOL DeleteFile() override { return FALSE; }
    BOOL SetReadOnly(BOOL) override { return FALSE; }
    BOOL SetHidden(BOOL) override { return FALSE; }
    BOOL CopyFileTo(const WCHAR*) override { return FALSE; }
    BOOL Exists(BOOL, BOOL) override { return TRUE; }
    BOOL UsesCatalogData() override { return FALSE; }
    LONG GetAssetUniqueID() override { return -1; }
    INT64 GetAssetID(int) override { return 0; }

    // ---- the item ------------------------------------------------------------
    BOOL IsRoot();
    BOOL IsVideo();
    BOOL IsAudio();
    LONG GetItemFlags();
    bool GetDate(FILETIME* out);
    CWideString GetSizeText();
    // The position of the format among its decoder's formats; false when no
    // decoder lists the extension (or the item is no file with one).
    bool GetFormatIndex(int* index);
    INT64 GetTypeCode();
    CWideString GetDescription() const { return description.c_str(); }

    bool GetProperty(DWORD id, WiaValue& out) const;
    void SetProperty(DWORD id, const WiaValue& value);
    void AddChild(const DirEntryRefCountPtr& child) { children.push_back(child); }
    const std::vector<DirEntryRefCountPtr>& GetChildren() const { return children; }
    CDIBPtr GetThumbnail() const { return thumbnail; }
    void SetThumbnail(const CDIBPtr& picture) { thumbnail = picture; }
    const std::u16string& GetDeviceId() const { return deviceId; }
    void SetDeviceId(const std::u16string& id) { deviceId = id; }
    void SetDescription(const std::u16string& text) { description = text; }
    void SetDeviceName(const std::u16string& name) { deviceName = name; }
    const std::u16string& GetDeviceName() const { return deviceName; }

    const devices::CameraEntry& GetCamera() const { return camera; }
    const std::string& GetCameraFolder() const { return folder; }
    const std::string& GetCameraName() const { return name; }

private:
    std::u16string Text(DWORD id) const;
    bool Number(DWORD id, LONG* out) const;

    std::map<DWORD, WiaValue> properties;
    std::vector<DirEntryRefCountPtr> children;
    std::u16string description;
    std::u16string deviceId;
    CDIBPtr thumbnail;
    std::u16string deviceName;
    devices::CameraEntry camera;
    std::string folder;
    std::string name;
};
