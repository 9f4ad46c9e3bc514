// Cameras over libgphoto2. Each call makes its own context and camera, so
// calls from different threads do not share libgphoto2 state.

#include "Platform/devices/Cameras.h"

#include "Platform/devices/src/Gphoto.h"

#include <gphoto2/gphoto2.h>

#include <chrono>
#include <memory>
#include <thread>

namespace devices
{
namespace
{
// Finds the cameras libgphoto2 can detect and tells whether one of them holds a media file. A scan
// opens the camera, trying again as the options allow, and then walks its folders depth first
// until a first match, a cancel or the end. When no model is given it is looked up by port in a
// fresh detection, because opening needs both. The context is made before the camera in a scan, so
// the camera is destroyed first.
constexpr int kMaxFolderDepth = 255; // a folder tree deeper than this is a loop of links

using gphoto::CameraPtr;
using gphoto::ContextPtr;
using gphoto::ListPtr;
using gphoto::NewList;
using gphoto::OpenCamera;

// A null type becomes the empty string, which matches neither prefix.
bool IsMediaType(const char* type)
{
    const std::string_view mime = type ? type : "";
    return mime.starts_with("image/") || mime.starts_with("audio/");
}

// Cancelled is kept apart from NotFound so that a cancel deep in the tree stops the folders above
// it too, instead of letting them go on to the next sibling.
enum class Walk
{
    NotFound,
    Found,
    Cancelled,
};

Walk WalkFolder(Camera* camera, const std::string& folder, GPContext* context, const CameraScanOptions& options,
                int depth)
{
    // Asked once per folder, so a cancel takes effect at the next folder, not between the files of
    // a large one.
    if (options.cancelled && options.cancelled())
        return Walk::Cancelled;
    if (depth > kMaxFolderDepth)
        return Walk::NotFound;
    ListPtr files = NewList();
    // A folder whose files cannot be listed is still searched for subfolders.
    if (files && gp_camera_folder_list_files(camera, folder.c_str(), files.get(), context) >= GP_OK)
    {
        const int count = gp_list_count(files.get());
        for (int i = 0; i < count; ++i)
        {
            const char* name = nullptr;
            if (gp_list_get_name(files.get(), i, &name) < GP_OK || !name)
                continue;
            CameraFileInfo info{};
            if (gp_camera_file_get_info(camera, folder.c_str(), name, &info, context) < GP_OK)
                continue;
            // The type is looked at only when the camera marked it as filled in.
            if ((info.file.fields & GP_FILE_INFO_TYPE) && IsMediaType(info.file.type))
                return Walk::Found;
        }
    }
    ListPtr folders = NewList();
    if (!folders || gp_camera_folder_list_folders(camera, folder.c_str(), folders.get(), context) < GP_OK)
        return Walk::NotFound;
    const int count = gp_list_count(folders.get());
    for (int i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        if (gp_list_get_name(folders.get(), i, &name) < GP_OK || !name)
            continue;
        // The root already ends in a slash: "/" gives "/DCIM", and "/DCIM" gives "/DCIM/100".
        const std::string child = folder == "/" ? "/" + std::string(name) : folder + "/" + name;
        const Walk result = WalkFolder(camera, child, context, options, depth + 1);
        if (result != Walk::NotFound)
            return result;
    }
    return Walk::NotFound;
}
} // namespace

std::vector<CameraEntry> ListCameras()
{
    std::vector<CameraEntry> cameras;
    ContextPtr context(gp_context_new());
    ListPtr list = NewList();
    if (!context || !list || gp_camera_autodetect(list.get(), context.get()) < GP_OK)
        return cameras;
    const int count = gp_list_count(list.get());
    for (int i = 0; i < count; ++i)
    {
        const char* model = nullptr;
        const char* port = nullptr;
        if (gp_list_get_name(list.get(), i, &model) < GP_OK || gp_list_get_value(list.get(), i, &port) < GP_OK ||
            !model || !port)
            continue;
        cameras.push_back({model, port});
    }
    return cameras;
}

std::string CameraModelAtPort(const std::string& port)
{
    for (const CameraEntry& camera : ListCameras())
    {
        if (camera.port == port)
            return camera.model;
    }
    return {};
}

bool CameraHasMediaFiles(const std::string& port, const CameraScanOptions& options)
{
    ContextPtr context(gp_context_new());
    if (!context)
        return false;
    CameraPtr camera;
    // With zero tries the loop does not run and the answer is false. The cancel is asked before
    // each wait, not during it.
    for (int attempt = 0; attempt < options.tries && !camera; ++attempt)
    {
        if (attempt > 0)
        {
            if (options.cancelled && options.cancelled())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(options.retryMs));
        }
        // Looked up again on each attempt, so a camera that appears between two attempts is found.
        const std::string model = options.model.empty() ? CameraModelAtPort(port) : options.model;
        if (!model.empty())
            camera = OpenCamera(port, model, context.get());
    }
    if (!camera)
        return false;
    return WalkFolder(camera.get(), "/", context.get(), options, 0) == Walk::Found;
}
} // namespace devices
