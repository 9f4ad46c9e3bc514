// The cameras, phones and scanners as directory entries.

#include "Products/Lumio/acquire/WIAController.h"

#include "Common/imaging/DIBFactory.h"
#include "Platform/devices/CameraFiles.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/acquire/WIAEntry.h"

#include <cstring>
#include <mutex>

namespace
{
// Goes in front of a scanner's name to form its id, so FindDevice matches a scanner only with this
// prefix included; a camera's id is its bare port.
constexpr const char* kScannerPrefix = "sane:";
constexpr const char* kVideoType = "video/";
constexpr const char* kAudioType = "audio/";
// 100-nanosecond intervals between 1601 and 1970.
constexpr INT64 kUnixEpochInFileTime = 116444736000000000LL;
constexpr INT64 kFileTimePerSecond = 10000000LL;

// Guards creating, deleting and giving a context to g_instance. It is not held while a caller uses
// the returned pointer, so no caller may still be using that pointer when ReleaseInstance runs.
std::mutex g_instanceLock;
CWIAController* g_instance = nullptr;

std::u16string U(const std::string& text) { return win32::Utf8ToUtf16(text); }

// Seconds since 1970 as the eight numbers of a local SYSTEMTIME.
bool LocalTimeWords(int64_t seconds, std::vector<WORD>& out)
{
    // Zero seconds gives 116444736000000000 ticks, and each further second adds 10000000.
    const INT64 ticks = seconds * kFileTimePerSecond + kUnixEpochInFileTime;
    FILETIME utc{DWORD(ticks & 0xFFFFFFFF), DWORD(UINT64(ticks) >> 32)}, local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
        return false;
    // The order is that of the SYSTEMTIME members, with the day of the week before the day:
    // midnight on Thursday 1 January 1970 gives 1970, 1, 4, 1, 0, 0, 0, 0.
    out = {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    return true;
}

// A 24-bit picture (bottom-up BGR rows padded to 4 bytes) from RGB rows.
CDIBPtr PictureOf(const devices::CameraPreview& preview)
{
    // The loops below read width * height * 3 bytes without further checks, so a shorter buffer is
    // refused here; 160 by 120 needs 57600 bytes. The size_t casts keep the product from
    // overflowing an int.
    if (preview.width <= 0 || preview.height <= 0 ||
        preview.rgb.size() < size_t(preview.width) * size_t(preview.height) * 3)
        return {};
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return {};
    CDIBPtr picture = factory->GetDIB(preview.width, preview.height, 24, 0, nullptr, nullptr, FALSE);
    if (picture.IsNull())
        return {};
    // Source rows are packed but picture rows are padded: at width 5 a row holds 15 bytes and
    // takes 16. Stepping by width * 3 in the target would skew the image.
    const DWORD stride = picture->GetStride();
    for (int y = 0; y < preview.height; ++y)
    {
        const uint8_t* from = preview.rgb.data() + size_t(y) * size_t(preview.width) * 3;
        // The first source row is the top one and belongs last in memory: with height 120, row 0
        // goes to row 119.
        BYTE* to = picture->GetBits() + size_t(preview.height - 1 - y) * stride;
        for (int x = 0; x < preview.width; ++x)
        {
            to[x * 3 + 0] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3 + 0];
        }
    }
    return picture;
}

// Gives null both for an empty handle and for an entry of another class, so callers need just one
// test.
CWIAEntry* AsItem(const DirEntryRefCountPtr& entry)
{
    return entry.IsNull() ? nullptr : dynamic_cast<CWIAEntry*>(entry.Get());
}
} // namespace

// Creates the instance on first use. A null context keeps the one set earlier; a new one reaches
// only entries built afterwards, since Refresh and ReadCamera pass it to each entry as they create
// it.
CWIAController* CWIAController::GetInstance(CDataManager* context)
{
    std::lock_guard<std::mutex> hold(g_instanceLock);
    if (!g_instance)
        g_instance = new CWIAController();
    if (context)
        g_instance->context = context;
    return g_instance;
}

void CWIAController::ReleaseInstance()
{
    std::lock_guard<std::mutex> hold(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

// Rebuilds the list from nothing, cameras first and then scanners. A camera whose tree cannot be
// read is left out. The member is called devices like the namespace, but a name before :: is never
// looked up as a variable, so both can be used here.
void CWIAController::Refresh()
{
    devices.clear();
    for (const devices::CameraEntry& camera : devices::DetectedCameras())
        if (DirEntryRefCountPtr root = ReadCamera(camera.model, camera.port); !root.IsNull())
            devices.push_back(root);
    for (const devices::ScannerEntry& scanner : devices::ListScanners())
    {
        const std::string id = kScannerPrefix + scanner.name;
        auto* root = new CWIAEntry({scanner.model, id}, "/", "", context);
        DirEntryRefCountPtr handle(root);
        // IsScanner depends on this property; ReadCamera does not set it on camera roots, so those
        // are not taken for scanners.
        root->SetProperty(WIA_DIP_DEV_TYPE, LONG(kScannerDeviceType));
        root->SetProperty(WIA_IPA_ITEM_NAME, U(scanner.vendor + " " + scanner.model));
        root->SetProperty(WIA_IPA_ITEM_FLAGS, LONG(WiaItemTypeRoot | WiaItemTypeFolder));
        root->SetDeviceId(U(id));
        root->SetDescription(U(scanner.vendor + " " + scanner.model));
        root->SetDeviceName(U(scanner.vendor + " " + scanner.model));
        devices.push_back(handle);
    }
}

// Builds the whole entry tree of one camera, previews included, and returns its root, or an empty
// handle when the tree cannot be read.
DirEntryRefCountPtr CWIAController::ReadCamera(const std::string& model, const std::string& port)
{
    const devices::CameraEntry camera{model, port};
    devices::CameraFolderTree tree;
    if (!devices::ReadCameraTree(camera, tree, devices::CameraTreeOptions{.previews = true}))
        return {};
    const std::u16string deviceName = U(model);
    auto* root = new CWIAEntry(camera, "/", "", context);
    DirEntryRefCountPtr rootHandle(root);
    root->SetProperty(WIA_IPA_ITEM_NAME, deviceName);
    root->SetProperty(WIA_IPA_FULL_ITEM_NAME, std::u16string());
    root->SetProperty(WIA_IPA_ITEM_FLAGS, LONG(WiaItemTypeRoot | WiaItemTypeFolder));
    root->SetDeviceId(U(port));
    root->SetDescription(deviceName);
    root->SetDeviceName(deviceName);

    // The folders and files below a folder item, in the camera's order.
    const auto fill = [&](auto& self, CWIAEntry* parent, const devices::CameraFolderTree& node) -> void {
        for (const devices::CameraFileFacts& file : node.files)
        {
            auto* item = new CWIAEntry(camera, file.folder, file.name, context);
            DirEntryRefCountPtr handle(item);
            // Only the last dot splits the name: "a.b.jpg" becomes "a.b" and "jpg". "clip." gives
            // "clip" with no extension property, and a name without a dot stays whole.
            const size_t dot = file.name.find_last_of('.');
            item->SetProperty(WIA_IPA_ITEM_NAME, U(dot == std::string::npos ? file.name : file.name.substr(0, dot)));
            if (dot != std::string::npos && dot + 1 < file.name.size())
                item->SetProperty(WIA_IPA_FILENAME_EXTENSION, U(file.name.substr(dot + 1)));
            // The root's path already ends in a slash, so joining it like the others would give
            // "//a.jpg".
            item->SetProperty(WIA_IPA_FULL_ITEM_NAME, U(node.path == "/" ? "/" + file.name : node.path + "/" + file.name));
            LONG flags = WiaItemTypeFile;
            if (file.mimeType.rfind(kVideoType, 0) == 0)
                flags |= WiaItemTypeVideo;
            if (file.mimeType.rfind(kAudioType, 0) == 0)
                flags |= WiaItemTypeAudio;
            std::vector<WORD> time;
            if (file.hasTime && LocalTimeWords(file.time, time))
                item->SetProperty(WIA_IPA_ITEM_TIME, time);
            if (file.hasSize)
                item->SetProperty(WIA_IPA_ITEM_SIZE, LONG(file.size));
            if (file.hasDimensions)
            {
                item->SetProperty(WIA_IPA_PIXELS_PER_LINE, LONG(file.width));
                item->SetProperty(WIA_IPA_NUMBER_OF_LINES, LONG(file.height));
            }
            // Must come before the CountsAsFile test, which asks the item whether it has a
            // thumbnail. PictureOf gives an empty picture for an unusable preview.
            item->SetThumbnail(PictureOf(file.preview));
            // Nothing in it and no preview: no longer a file.
            if (!CountsAsFile(!item->GetThumbnail().IsNull(), file.hasSize, file.size))
                flags &= ~LONG(WiaItemTypeFile);
            // Stored only now that the file bit is settled. An item that lost the bit stays in the
            // tree, but CollectFiles does not add it.
            item->SetProperty(WIA_IPA_ITEM_FLAGS, flags);
            item->SetDeviceName(deviceName);
            parent->AddChild(handle);
        }
        for (const devices::CameraFolderTree& folder : node.folders)
        {
            auto* item = new CWIAEntry(camera, node.path, folder.name, context);
            DirEntryRefCountPtr handle(item);
            item->SetProperty(WIA_IPA_ITEM_NAME, U(folder.name));
            item->SetProperty(WIA_IPA_FULL_ITEM_NAME, U(folder.path));
            item->SetProperty(WIA_IPA_ITEM_FLAGS, LONG(WiaItemTypeFolder));
            item->SetDeviceName(deviceName);
            parent->AddChild(handle);
            // A lambda cannot name itself, so it receives itself as an argument to descend into
            // the subfolder.
            self(self, item, folder);
        }
    };
    fill(fill, root, tree);
    return rootHandle;
}

DirEntryRefCountPtr CWIAController::FindDevice(const std::u16string& deviceId) const
{
    for (const DirEntryRefCountPtr& device : devices)
        if (const CWIAEntry* root = AsItem(device); root && root->GetDeviceId() == deviceId)
            return device;
    return {};
}

// Adds an entry before those below it. Folders are not added themselves, but their children are
// still visited, as are those of an item without flags.
void CWIAController::CollectFiles(const DirEntryRefCountPtr& entry, CDirRefTable& table) const
{
    CWIAEntry* item = AsItem(entry);
    if (!item)
        return;
    WiaValue flags;
    if (item->GetProperty(WIA_IPA_ITEM_FLAGS, flags) && std::holds_alternative<LONG>(flags) &&
        (std::get<LONG>(flags) & WiaItemTypeFile))
        table.Add(entry);
    for (const DirEntryRefCountPtr& child : item->GetChildren())
        if (!child.IsNull())
            CollectFiles(child, table);
}

// Returns false without asking the device when the entry has no camera name, as with the root
// entries.
bool CWIAController::TransferItem(const DirEntryRefCountPtr& entry, const std::u16string& destinationPath)
{
    const CWIAEntry* item = AsItem(entry);
    return item && !item->GetCameraName().empty() &&
           devices::DownloadCameraFile(item->GetCamera(), item->GetCameraFolder(), item->GetCameraName(),
                                       win32::Utf16ToUtf8(destinationPath));
}

// Deletes on the device only; the entry stays in the tree until Refresh builds a new one.
bool CWIAController::DeleteItem(const DirEntryRefCountPtr& entry)
{
    const CWIAEntry* item = AsItem(entry);
    return item && !item->GetCameraName().empty() &&
           devices::DeleteCameraFile(item->GetCamera(), item->GetCameraFolder(), item->GetCameraName());
}

bool CWIAController::IsScanner(const DirEntryRefCountPtr& root)
{
    const CWIAEntry* item = AsItem(root);
    WiaValue type;
    if (!item || !item->GetProperty(WIA_DIP_DEV_TYPE, type) || !std::holds_alternative<LONG>(type))
        return false;
    const LONG value = std::get<LONG>(type);
    // Accepts any value whose upper 16 bits equal 1, whatever the lower 16 hold: 0x10005 passes,
    // 0x20000 does not.
    return value >= 0x10000 && value <= 0x1FFFF;
}
