// What is on a camera or phone over libgphoto2, and the scanners SANE sees.
//
// A camera is the model and port ListCameras gives (a test or the
// environment variable LUMIO_CAMERAS names others: a file of lines
// "<model><TAB><port>", as LUMIO_MOUNTINFO names a mount table). Its tree
// is read once: folders and files depth first, a folder's files before its
// folders, each file's facts from gp_camera_file_get_info. Downloads,
// previews and deletes open the camera on the calling thread; one open
// camera per port at a time (a process-wide lock per port).
//
//     devices::CameraFolderTree tree;
//     if (devices::ReadCameraTree({"Directory Browse", "disk:/media/card"}, tree)) ...
//     devices::DownloadCameraFile(camera, "/DCIM/100CANON", "IMG_0001.JPG", "/pictures/IMG_0001.JPG");
#pragma once

#include "Platform/devices/Cameras.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devices
{
// The camera's preview of a file decoded: width x height pixels of three
// bytes each, R, G, B, rows top down; empty when it has none.
struct CameraPreview
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// One file of a camera's memory.
struct CameraFileFacts
{
    std::string folder; // "/DCIM/100CANON"
    std::string name;   // "IMG_0001.JPG"
    std::string mimeType;
    bool hasSize = false;
    uint64_t size = 0;
    bool hasTime = false;
    int64_t time = 0; // seconds since 1970 (UTC), as the camera gives it
    bool hasDimensions = false;
    int width = 0;
    int height = 0;
    CameraPreview preview; // read when the tree is read with previews
};

struct CameraFolderTree
{
    std::string name; // "" for the root
    std::string path; // "/" for the root, "/DCIM" below it
    std::vector<CameraFileFacts> files;
    std::vector<CameraFolderTree> folders;
};

// The cameras to offer: the test's or LUMIO_CAMERAS's when given (in their
// order), else ListCameras without those on "disk:" ports (mounted volumes,
// which are imported as drives).
std::vector<CameraEntry> DetectedCameras();
// What detection found, less the cameras on "disk:" ports.
std::vector<CameraEntry> WithoutVolumes(std::vector<CameraEntry> detected);
// Replaces detection for a test (nullopt: detection again).
void SetCamerasForTests(std::optional<std::vector<CameraEntry>> cameras);

struct CameraTreeOptions
{
    std::function<bool()> cancelled; // asked between folders and files
    int tries = 3;                   // attempts to open the camera
    bool previews = false;           // read each file's preview too
};
// The camera's folders and files; false when it cannot be opened (in the
// tries given) or the walk was cancelled.
bool ReadCameraTree(const CameraEntry& camera, CameraFolderTree& root, const CameraTreeOptions& options = {});

// One file's preview; false when the camera has none.
bool ReadCameraPreview(const CameraEntry& camera, const std::string& folder, const std::string& name,
                       CameraPreview& out);

// Downloads a file to `destination` through "<destination>.part", renamed
// once complete; never replaces a file. False (and nothing left behind) on
// any failure.
bool DownloadCameraFile(const CameraEntry& camera, const std::string& folder, const std::string& name,
                        const std::string& destination);
bool DeleteCameraFile(const CameraEntry& camera, const std::string& folder, const std::string& name);

// A scanner as SANE names it ("test:0", "Noname", "frontend-tester").
struct ScannerEntry
{
    std::string name;
    std::string vendor;
    std::string model;
    std::string type;
};
// The local scanners SANE's backends find (SANE_CONFIG_DIR chooses them).
std::vector<ScannerEntry> ListScanners();
} // namespace devices
