// A camera's files over libgphoto2 and the scanners of SANE.

#include "Platform/devices/CameraFiles.h"

#include "Platform/devices/src/Gphoto.h"

#include <gphoto2/gphoto2.h>
#include <sane/sane.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace devices
{
namespace
{
constexpr int kMaxTreeDepth = 255; // a deeper tree is a loop of links
constexpr const char* kCamerasVariable = "LUMIO_CAMERAS";
constexpr const char* kPartEnding = ".part";
constexpr const char* kVolumePort = "disk:"; // a mounted volume: imported as a drive

// Guards g_testCameras, which a test may replace while another thread asks for the cameras.
std::mutex g_testLock;
// Three states matter: nullopt means real detection, an empty vector means a machine with no
// cameras, and a filled one is offered in its own order.
std::optional<std::vector<CameraEntry>> g_testCameras;

// One open camera per port: the lock of the port, held while it is open.
std::mutex& PortLock(const std::string& port)
{
    static std::mutex mapLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    // Covers only the lookup and is released on return, before the caller locks the port's mutex,
    // so waiting for one busy port does not hold up callers of another.
    std::lock_guard<std::mutex> hold(mapLock);
    auto& lock = locks[port];
    if (!lock)
        lock = std::make_unique<std::mutex>();
    // The reference stays valid for later callers because entries are never erased and each mutex
    // has its own heap allocation.
    return *lock;
}

// Reads one camera per line, split at the first tab; a file that cannot be opened gives an empty
// list.
std::vector<CameraEntry> CamerasOfFile(const char* path)
{
    std::vector<CameraEntry> cameras;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t tab = line.find('\t');
        // Skips lines without a tab, with an empty model or with an empty port. "Directory
        // Browse<TAB>disk:/media/card" has its tab at index 16, so the model is the first 16
        // characters and the port starts at 17.
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size())
            continue;
        cameras.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return cameras;
}

// An opened camera with its context; empty when it cannot be opened.
struct Session
{
    // Declared before the camera so that it is destroyed after it: members are destroyed in
    // reverse order, and the camera was opened with this context.
    gphoto::ContextPtr context{gp_context_new()};
    gphoto::CameraPtr camera;
};

// Tries until a camera opens or the attempts run out; with `tries` at 0 or below nothing is
// attempted and the result is false. Callers hold the port's lock first.
bool OpenSession(const CameraEntry& entry, Session& session, int tries)
{
    if (!session.context)
        return false;
    for (int attempt = 0; attempt < tries && !session.camera; ++attempt)
        session.camera = gphoto::OpenCamera(entry.port, entry.model, session.context.get());
    return session.camera != nullptr;
}

// The root already ends in a slash, so it is a case of its own: "/" and "DCIM" give "/DCIM", then
// "100CANON" gives "/DCIM/100CANON" rather than a doubled slash.
std::string Join(const std::string& folder, const char* name)
{
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// A JPEG preview decoded into RGB rows, top down.
bool DecodePreview(const std::string& jpegBytes, CameraPreview& out)
{
    // Cleared first and filled only after a full decode, so every failure leaves an empty preview
    // instead of an old or partial one.
    out = CameraPreview{};
    if (jpegBytes.empty())
        return false;
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return false;
    std::unique_ptr<void, decltype(&tjDestroy)> hold(decoder, &tjDestroy);
    // A private copy, because the decoder is handed a non-const pointer while the caller's bytes
    // are const.
    std::string jpeg = jpegBytes;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(jpeg.data());
    if (tjDecompressHeader3(decoder, bytes, static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return false;
    // Three bytes per pixel without row padding, matching the pitch of width * 3 passed below: a
    // 160 x 120 preview takes 57,600 bytes. The casts come before the multiplication so that it is
    // done in size_t, not int.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (tjDecompress2(decoder, bytes, static_cast<unsigned long>(jpeg.size()), rgb.data(), width, width * 3, height,
                      TJPF_RGB, 0) != 0)
        return false;
    out.width = width;
    out.height = height;
    out.rgb = std::move(rgb);
    return true;
}

// The bytes of one file of an open camera, of a kind (the file, its preview).
bool GetOpenBytes(Camera* camera, GPContext* context, const std::string& folder, const std::string& name,
                  CameraFileType type, std::string& out)
{
    CameraFile* made = nullptr;
    if (gp_file_new(&made) < GP_OK)
        return false;
    std::unique_ptr<CameraFile, decltype(&gp_file_unref)> file(made, &gp_file_unref);
    if (gp_camera_file_get(camera, folder.c_str(), name.c_str(), type, file.get(), context) < GP_OK)
        return false;
    const char* data = nullptr;
    unsigned long size = 0;
    if (gp_file_get_data_and_size(file.get(), &data, &size) < GP_OK || (!data && size > 0))
        return false;
    // The data belongs to the CameraFile, which is released on return, so it must be copied here.
    // A null pointer with size 0 counts as an empty file and succeeds.
    out.assign(data ? data : "", size);
    return true;
}

// Fills `node`, whose path the caller has set, and recurses into its folders. False means only
// that the walk was cancelled; a listing that fails leaves that part empty and the walk goes on.
bool ReadFolder(Camera* camera, GPContext* context, CameraFolderTree& node, const CameraTreeOptions& options, int depth)
{
    const auto& cancelled = options.cancelled;
    if (cancelled && cancelled())
        return false;
    // The root is depth 0, so a folder at depth 256 stays in the tree but is not read, and its
    // siblings are still visited.
    if (depth > kMaxTreeDepth)
        return true;
    gphoto::ListPtr files = gphoto::NewList();
    if (files && gp_camera_folder_list_files(camera, node.path.c_str(), files.get(), context) >= GP_OK)
    {
        const int count = gp_list_count(files.get());
        for (int i = 0; i < count; ++i)
        {
            const char* name = nullptr;
            if (gp_list_get_name(files.get(), i, &name) < GP_OK || !name)
                continue;
            CameraFileFacts file;
            file.folder = node.path;
            file.name = name;
            CameraFileFacts& f = file;
            ::CameraFileInfo info{};
            if (gp_camera_file_get_info(camera, node.path.c_str(), name, &info, context) >= GP_OK)
            {
                // Each fact is taken only when the driver has set its bit in `fields`; otherwise
                // the has... flag stays false, which tells an unknown size from a size of 0.
                if (info.file.fields & GP_FILE_INFO_TYPE)
                    f.mimeType = info.file.type;
                if (info.file.fields & GP_FILE_INFO_SIZE)
                {
                    f.hasSize = true;
                    f.size = info.file.size;
                }
                if (info.file.fields & GP_FILE_INFO_MTIME)
                {
                    f.hasTime = true;
                    f.time = static_cast<int64_t>(info.file.mtime);
                }
                if ((info.file.fields & GP_FILE_INFO_WIDTH) && (info.file.fields & GP_FILE_INFO_HEIGHT))
                {
                    f.hasDimensions = true;
                    f.width = static_cast<int>(info.file.width);
                    f.height = static_cast<int>(info.file.height);
                }
            }
            if (options.previews)
            {
                std::string jpeg;
                // Uses the session already open. GetBytes would lock this port again on the same
                // thread, and std::mutex is not recursive. A missing or undecodable preview does
                // not drop the file.
                if (GetOpenBytes(camera, context, node.path, name, GP_FILE_TYPE_PREVIEW, jpeg))
                    DecodePreview(jpeg, f.preview);
            }
            node.files.push_back(std::move(file));
        }
    }
    gphoto::ListPtr folders = gphoto::NewList();
    if (!folders || gp_camera_folder_list_folders(camera, node.path.c_str(), folders.get(), context) < GP_OK)
        return true;
    const int count = gp_list_count(folders.get());
    for (int i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        if (gp_list_get_name(folders.get(), i, &name) < GP_OK || !name)
            continue;
        CameraFolderTree child;
        child.name = name;
        child.path = Join(node.path, name);
        // A cancelled child ends the walk at every level and is not added to its parent; files and
        // folders stored earlier remain in the tree.
        if (!ReadFolder(camera, context, child, options, depth + 1))
            return false;
        node.folders.push_back(std::move(child));
    }
    return true;
}

// The bytes of one file of the camera, of a kind (the file, its preview).
bool GetBytes(const CameraEntry& entry, const std::string& folder, const std::string& name, CameraFileType type,
              std::string& out)
{
    // Locked before the session is made, so on return the camera is closed first and the port
    // released after it.
    std::lock_guard<std::mutex> open(PortLock(entry.port));
    Session session;
    if (!OpenSession(entry, session, /*tries=*/3))
        return false;
    return GetOpenBytes(session.camera.get(), session.context.get(), folder, name, type, out);
}
} // namespace

void SetCamerasForTests(std::optional<std::vector<CameraEntry>> cameras)
{
    std::lock_guard<std::mutex> hold(g_testLock);
    g_testCameras = std::move(cameras);
}

std::vector<CameraEntry> DetectedCameras()
{
    {
        // Held just for this block, so that reading the file or detecting cameras below does not
        // happen under the lock.
        std::lock_guard<std::mutex> hold(g_testLock);
        if (g_testCameras)
            return *g_testCameras;
    }
    // A non-empty variable replaces detection entirely: when its file is missing or has no usable
    // line, no cameras are offered.
    if (const char* file = std::getenv(kCamerasVariable); file && *file)
        return CamerasOfFile(file);
    return WithoutVolumes(ListCameras());
}

std::vector<CameraEntry> WithoutVolumes(std::vector<CameraEntry> detected)
{
    std::vector<CameraEntry> cameras;
    for (CameraEntry& camera : detected)
        if (camera.port.rfind(kVolumePort, 0) != 0)
            cameras.push_back(std::move(camera));
    return cameras;
}

bool ReadCameraTree(const CameraEntry& camera, CameraFolderTree& root, const CameraTreeOptions& options)
{
    root = CameraFolderTree{};
    root.path = "/";
    // Held for the whole walk, so a download or delete on the same port waits until the tree is
    // read or cancelled.
    std::lock_guard<std::mutex> open(PortLock(camera.port));
    Session session;
    if (!OpenSession(camera, session, options.tries))
        return false;
    return ReadFolder(session.camera.get(), session.context.get(), root, options, 0);
}

bool ReadCameraPreview(const CameraEntry& camera, const std::string& folder, const std::string& name,
                       CameraPreview& out)
{
    std::string jpeg;
    return GetBytes(camera, folder, name, GP_FILE_TYPE_PREVIEW, jpeg) && DecodePreview(jpeg, out);
}

bool DownloadCameraFile(const CameraEntry& camera, const std::string& folder, const std::string& name,
                        const std::string& destination)
{
    // An early answer that spares reading the camera for a name already taken. The link below
    // decides for good, since the name may be taken in the meantime.
    if (destination.empty() || ::access(destination.c_str(), F_OK) == 0)
        return false;
    std::string bytes;
    if (!GetBytes(camera, folder, name, GP_FILE_TYPE_NORMAL, bytes))
        return false;
    const std::string part = destination + kPartEnding;
    // O_EXCL makes an existing part file a failure, and that file is left untouched, as it may
    // belong to another download.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    // write may take fewer bytes than asked, so the rest is sent again from where it stopped. An
    // empty file skips the loop and still counts as complete.
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // Flushed before the final name is made, so that the name does not appear ahead of its
    // contents.
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // A hard link never replaces a file: the name is taken or it is not.
    if (!complete || ::link(part.c_str(), destination.c_str()) != 0)
    {
        ::unlink(part.c_str());
        return false;
    }
    ::unlink(part.c_str());
    return true;
}

bool DeleteCameraFile(const CameraEntry& camera, const std::string& folder, const std::string& name)
{
    std::lock_guard<std::mutex> open(PortLock(camera.port));
    Session session;
    if (!OpenSession(camera, session, /*tries=*/3))
        return false;
    return gp_camera_file_delete(session.camera.get(), folder.c_str(), name.c_str(), session.context.get()) >= GP_OK;
}

std::vector<ScannerEntry> ListScanners()
{
    std::vector<ScannerEntry> scanners;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        return scanners;
    const SANE_Device** devices = nullptr;
    // The list ends with a null pointer and belongs to SANE, so the strings are copied before
    // sane_exit ends its validity; null fields become "".
    if (sane_get_devices(&devices, /*local_only=*/SANE_TRUE) == SANE_STATUS_GOOD && devices)
        for (const SANE_Device** d = devices; *d; ++d)
            scanners.push_back({(*d)->name ? (*d)->name : "", (*d)->vendor ? (*d)->vendor : "",
                                (*d)->model ? (*d)->model : "", (*d)->type ? (*d)->type : ""});
    sane_exit();
    return scanners;
}
} // namespace devices
