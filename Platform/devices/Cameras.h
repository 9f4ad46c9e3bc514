// Cameras over libgphoto2: the ones attached, their names, and whether one
// holds pictures or sound.
//
// A camera is known by its libgphoto2 port: "usb:BBB,DDD" for a USB camera
// (bus and device number, as udev's BUSNUM and DEVNUM give them), or
// "disk:<folder>" for a folder browsed by the "Directory Browse" driver (how
// tests stand a folder of JPEGs in for a camera).
//
//     for (const auto& camera : devices::ListCameras()) ... camera.model, camera.port
//     devices::CameraScanOptions options;
//     options.model = "Directory Browse";
//     bool pictures = devices::CameraHasMediaFiles("disk:/tmp/card", options);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace devices
{
struct CameraEntry
{
    std::string model; // libgphoto2's model name, "Canon EOS 600D"
    std::string port;  // "usb:001,007"
};

// The cameras libgphoto2 detects now (gp_camera_autodetect); empty when
// there are none or detection fails.
std::vector<CameraEntry> ListCameras();
// The model detected at the port; "" when none is.
std::string CameraModelAtPort(const std::string& port);

struct CameraScanOptions
{
    std::string model;          // the driver's model name; empty: the model detected at the port
    int tries = 10;             // attempts to open the camera
    unsigned retryMs = 300;     // pause between attempts
    std::function<bool()> cancelled; // asked between attempts and between folders
};

// True when the camera at the port holds a file whose type is image/* or
// audio/*, found depth first from "/", stopping at the first; false when the
// camera cannot be opened in the tries given, holds none, or the walk was
// cancelled.
bool CameraHasMediaFiles(const std::string& port, const CameraScanOptions& options = {});
} // namespace devices
