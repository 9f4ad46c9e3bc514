// Drives and cameras, their presence checks and the media-file walk.

#include "Products/Portwatch/DeviceInstance.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/devices/Cameras.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Message.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/WatcherSettings.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
// Gives a listed device its name and icon, tells whether its medium is present and looks for media
// files on it. A drive's presence is tested by reading its volume and opening its root;
// StartMediaCheck hands this to a PresenceWorker when the drive has one, and the result comes back
// to the given window as a posted WM_USER. Media files are found by walking the folder tree and
// testing extensions, by default against the decoder plug-ins, which are loaded at the first such
// test. Cameras leave the search to the devices library.
constexpr DWORD kFormatFlagNoMedia = 8; // a decoder format that is no picture or media file
constexpr UINT kDriveNameString = 114;  // "%1 (%2)"

HICON ThemeIcon(const char16_t* name)
{
    return ImageList_GetIcon(win::SystemImageList(/*small=*/false), win::SystemIconIndex(name), ILD_NORMAL);
}

// Changes the ASCII letters A to Z; other characters stay as they are.
std::u16string Lower(std::u16string text)
{
    for (auto& c : text)
    {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// Once per process: the decoder plug-ins of the installation and of the
// folders the setting "AdditionalPlugInFolders" names.
} // namespace

void PrepareMediaDecoders()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the work, so a load that finds nothing is not tried again in this process.
    prepared = true;
    CPlugInManager& manager = GetPlugInManager();
    manager.Initialize(PlugInHostInfo{GetWatcherResources(), u"Vor Systems", u"Port Watcher"});
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\Portwatch", 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD size = 0;
        if (RegQueryValueExW(key, u"AdditionalPlugInFolders", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size)
        {
            // The size is in bytes and the stored text may lack its terminator, so one more
            // character is reserved: 10 bytes give 5 characters plus 1 that stays zero.
            std::u16string folders(size / sizeof(WCHAR) + 1, u'\0');
            if (RegQueryValueExW(key, u"AdditionalPlugInFolders", nullptr, nullptr,
                                 reinterpret_cast<LPBYTE>(folders.data()), &size) == ERROR_SUCCESS)
            {
                // Cuts the text at its first null, which drops the terminator and the reserved
                // character.
                folders.resize(std::char_traits<char16_t>::length(folders.c_str()));
                size_t start = 0;
                // Splits at semicolons and skips empty pieces. "a;;b" gives "a" (0 to 1), an empty
                // piece at 2, then "b" (3 to 4); start becomes 5, past the length 4, and the loop
                // ends.
                while (start <= folders.size())
                {
                    size_t end = folders.find(u';', start);
                    if (end == std::u16string::npos)
                        end = folders.size();
                    if (end > start)
                        manager.AddSettingsPlugInFolder(folders.substr(start, end - start).c_str());
                    start = end + 1;
                }
            }
        }
        RegCloseKey(key);
    }
    // Comes after the extra folders are added, so that the scan can cover them as well.
    manager.ScanPlugIns(PLUGIN_DECODERS);
}

namespace
{

// Some loaded decoder reads the extension and none of its formats listing
// it carries flag 8.
bool DecoderMediaFileTest(const std::u16string& extension)
{
    PrepareMediaDecoders();
    CPlugInManager& manager = GetPlugInManager();
    int formatIndex = -1;
    ID_PlugIn* decoder = manager.FindDecoderForExtension(extension.c_str(), &formatIndex);
    const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
    if (!info)
        return false;
    const std::string wanted = win32::Utf16ToUtf8(Lower(extension));
    // All formats are looked through, not just the one found: a single format that lists the
    // extension with the flag rules the file out.
    for (const IDP_FormatInfoHost& format : info->formatList)
    {
        // The extensions lie one behind the other, each ended by a null, and an empty one ends the
        // list: "jpg\0jpeg\0\0" gives two steps.
        for (const char* ext = format.format.extensions; ext && *ext; ext += std::strlen(ext) + 1)
        {
            std::string lower(ext);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == wanted && (format.format.formatFlags & kFormatFlagNoMedia))
                return false;
        }
    }
    return true;
}

// Holds the replacement for the decoder test; while it is empty, IsMediaFile uses
// DecoderMediaFileTest.
MediaFileTest& CurrentTest()
{
    static MediaFileTest test;
    return test;
}

// Judges by the text after the last dot, without opening the file. "a.tar.gz" is tested as "gz"
// and ".jpg" as "jpg"; "README" and "photo." have no extension and are refused.
bool IsMediaFile(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return false;
    const std::u16string extension = win32::Utf8ToUtf16(name.substr(dot + 1));
    const MediaFileTest& test = CurrentTest();
    return test ? test(extension) : DecoderMediaFileTest(extension);
}

// Depth first in the order the folder lists its entries; every real folder
// (device, inode) once.
bool Walk(const std::string& folder, std::set<std::pair<dev_t, ino_t>>& seen)
{
    struct stat st;
    // stat follows symbolic links, so a link back to a parent folder would recurse without end if
    // its device and inode were not remembered. A folder seen before, or one that cannot be read,
    // counts as holding nothing.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !seen.insert({st.st_dev, st.st_ino}).second)
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    // Closes the folder on each way out, also when a match further down ends the walk early.
    std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, &::closedir);
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
        struct stat child;
        // A link without a target or an entry that has just gone is passed over; the rest of the
        // folder still counts.
        if (::stat(path.c_str(), &child) != 0)
            continue;
        if (S_ISDIR(child.st_mode))
        {
            if (Walk(path, seen))
                return true;
        }
        else if (S_ISREG(child.st_mode) && IsMediaFile(name))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// ---- drives -----------------------------------------------------------------------------------------------------

MSDInstance::MSDInstance(Options options)
    : root(std::move(options.root)), devNode(std::move(options.devNode)), removable(options.removable),
      hasMedia(options.hasMedia), deviceName(std::move(options.deviceName)), worker(options.worker)
{
}

// Fills the text with the volume's label, or udev's device name when there is no label. A volume
// labelled PHOTOS at root R reads "PHOTOS (R)" with the default pattern.
std::u16string MSDInstance::GetName() const
{
    WCHAR label[MAX_PATH + 1] = {};
    std::u16string name;
    if (!root.empty() && GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        name = label;
    if (name.empty())
        name = deviceName;
    std::u16string text = LoadWatcherString(kDriveNameString);
    if (text.empty())
        text = u"%1 (%2)";
    // An optical drive without a disc has no root, so its device node is shown instead.
    const std::u16string drive = root.empty() ? win32::Utf8ToUtf16(devNode) : root;
    for (const auto& [mark, value] : {std::pair<std::u16string, std::u16string>{u"%1", name}, {u"%2", drive}})
    {
        const size_t at = text.find(mark);
        if (at != std::u16string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

HICON MSDInstance::GetIcon() const
{
    return ThemeIcon(removable ? u"drive-removable-media" : u"media-optical");
}

// The answer is posted in both cases, wParam 1 for present and 0 for absent. Without a worker the
// test runs here and can block the caller, but the answer still arrives through the message queue,
// after this call has returned.
void MSDInstance::StartMediaCheck(HWND answer)
{
    if (worker)
        worker->Request(root, answer);
    else
        PostMessageW(answer, WM_USER, IsVolumePresent(root) ? 1 : 0, 0);
}

// The setting for discs applies to optical drives alone; a removable drive is active whenever it
// holds a medium.
bool MSDInstance::IsActive() const
{
    return removable ? hasMedia : hasMedia && GetWatcherSettings().GetDetectCDs();
}

bool MSDInstance::HasMediaFiles()
{
    return !root.empty() && FolderHasMediaFiles(root);
}

// ---- cameras ----------------------------------------------------------------------------------------------------

WIAInstance::WIAInstance(std::u16string deviceName, std::u16string id, std::string cameraModel)
    : name(std::move(deviceName)), deviceId(std::move(id)), model(std::move(cameraModel))
{
}

HICON WIAInstance::GetIcon() const
{
    return ThemeIcon(u"camera-photo");
}

// The device id is the camera's port; the model found when it was listed goes along with it.
bool WIAInstance::HasMediaFiles()
{
    devices::CameraScanOptions options;
    options.model = model;
    return devices::CameraHasMediaFiles(win32::Utf16ToUtf8(deviceId), options);
}

// ---- presence ---------------------------------------------------------------------------------------------------

bool IsVolumePresent(const std::u16string& root)
{
    // Both steps must succeed: the volume has to answer and its root folder has to open.
    if (root.empty() || !GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    DIR* dir = ::opendir(win32::Utf16ToUtf8(root).c_str());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

// Shared by the worker and its thread. The lock guards the queue and both flags; check is set
// before the thread starts and not changed after that, so it is read without the lock.
struct PresenceWorker::State
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<std::u16string, HWND>> requests;
    bool quit = false;
    bool started = false;
    std::function<bool(const std::u16string&)> check;
};

PresenceWorker::PresenceWorker(std::function<bool(const std::u16string& root)> check) : state(std::make_shared<State>())
{
    state->check = check ? std::move(check) : [](const std::u16string& root) { return IsVolumePresent(root); };
}

// Does not join the thread. Requests still queued are dropped, while a check already running
// finishes and posts its answer.
PresenceWorker::~PresenceWorker()
{
    std::lock_guard guard(state->lock);
    state->quit = true;
    state->wake.notify_all();
}

// The thread starts with the first request and then serves the queue in order, one check at a
// time.
void PresenceWorker::Request(const std::u16string& root, HWND answer)
{
    std::lock_guard guard(state->lock);
    state->requests.emplace_back(root, answer);
    state->wake.notify_all();
    if (state->started)
        return;
    state->started = true;
    // The thread shares the state, so it may outlive the worker: shutting
    // down does not wait for a check that hangs on a dead drive.
    std::thread([shared = state] {
        for (;;)
        {
            std::pair<std::u16string, HWND> request;
            {
                std::unique_lock wait(shared->lock);
                // The condition covers wake-ups without cause and requests queued before the
                // thread began to wait.
                shared->wake.wait(wait, [&] { return shared->quit || !shared->requests.empty(); });
                if (shared->quit)
                    return;
                request = std::move(shared->requests.front());
                shared->requests.pop_front();
            }
            // Runs without the lock, so that Request and the destructor do not wait for a slow
            // drive.
            const bool present = shared->check(request.first);
            PostMessageW(request.second, WM_USER, present ? 1 : 0, 0);
        }
    }).detach();
}

// ---- media files ------------------------------------------------------------------------------------------------

MediaFileTest SetMediaFileTest(MediaFileTest test)
{
    // The caller gets the former test back and can restore it later; an empty one brings the
    // decoder test back.
    MediaFileTest previous = std::move(CurrentTest());
    CurrentTest() = std::move(test);
    return previous;
}

// Starts with an empty set of seen folders, so repeated calls do not affect one another.
bool FolderHasMediaFiles(const std::u16string& folder)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    return Walk(win32::Utf16ToUtf8(folder), seen);
}
