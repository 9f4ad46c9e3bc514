// The things the device watcher follows: drives (`MSDInstance`: a removable
// drive, or an optical drive listed whether or not it holds a disc) and
// cameras (`WIAInstance`, known by their libgphoto2 port).
//
// A drive's root is its mount point ("/media/me/CARD/"); an optical drive
// without a mounted disc has no root. Its presence check runs on the
// presence worker (one thread, one request at a time) and answers the window
// with WM_USER, wParam 1 (a medium is there) or 0.
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <memory>
#include <string>

class PresenceWorker;

class DeviceInstance
{
public:
    virtual ~DeviceInstance() = default;
    virtual std::u16string GetName() const = 0;
    // Owned by the caller; null when the theme has none.
    virtual HICON GetIcon() const = 0;
    virtual bool IsPolled() const = 0;
    virtual void StartMediaCheck(HWND answer) = 0;
    virtual bool HasMedia() const = 0;
    virtual void SetHasMedia(bool present) = 0;
    // Counts for the tray icon that shows a present device.
    virtual bool IsActive() const = 0;
    virtual bool HasMediaFiles() = 0;
    // What the main program is given: a drive's root, or "wia:" and the port.
    virtual std::u16string GetLaunchId() const = 0;
};

class MSDInstance final : public DeviceInstance
{
public:
    struct Options
    {
        std::u16string root;       // the mount point with its final '/'; empty for an empty optical drive
        std::string devNode;       // "/dev/sdb1", "/dev/sr0"
        bool removable = false;    // clear for optical drives
        bool hasMedia = false;
        std::u16string deviceName; // udev's vendor and model, the name when the volume has no label
        PresenceWorker* worker = nullptr;
    };
    explicit MSDInstance(Options options);

    std::u16string GetName() const override;
    HICON GetIcon() const override;
    bool IsPolled() const override { return removable; }
    void StartMediaCheck(HWND answer) override;
    bool HasMedia() const override { return hasMedia; }
    void SetHasMedia(bool present) override { hasMedia = present; }
    bool IsActive() const override;
    bool HasMediaFiles() override;
    std::u16string GetLaunchId() const override { return root; }

    bool IsOptical() const { return !removable; }
    const std::u16string& GetRoot() const { return root; }
    void SetRoot(std::u16string newRoot) { root = std::move(newRoot); }
    const std::string& GetDevNode() const { return devNode; }
    void SetDeviceName(std::u16string name) { deviceName = std::move(name); }

private:
    std::u16string root;
    std::string devNode;
    bool removable;
    bool hasMedia;
    std::u16string deviceName;
    PresenceWorker* worker;
};

class WIAInstance final : public DeviceInstance
{
public:
    // `deviceId` is the libgphoto2 port ("usb:001,007"); `model` the
    // libgphoto2 model the camera is opened as (empty: detected at the port).
    WIAInstance(std::u16string name, std::u16string deviceId, std::string model = {});

    std::u16string GetName() const override { return name; }
    HICON GetIcon() const override;
    bool IsPolled() const override { return false; }
    void StartMediaCheck(HWND) override {}
    bool HasMedia() const override { return false; }
    void SetHasMedia(bool) override {}
    bool IsActive() const override { return true; }
    bool HasMediaFiles() override;
    std::u16string GetLaunchId() const override { return u"wia:" + deviceId; }

    const std::u16string& GetDeviceId() const { return deviceId; }

private:
    std::u16string name;
    std::u16string deviceId;
    std::string model;
};

// Whether the volume at a root answers: its volume information and its
// folder can be read.
bool IsVolumePresent(const std::u16string& root);

// The presence checks of drives: one thread, created on the first request,
// answering each request with WM_USER (wParam 1 present, 0 absent) posted
// to the request's window. Requests queue; none is lost.
class PresenceWorker
{
public:
    // `check` tests a root on the worker's thread; null: IsVolumePresent.
    explicit PresenceWorker(std::function<bool(const std::u16string& root)> check = nullptr);
    ~PresenceWorker(); // stops the thread without waiting for a check in flight
    PresenceWorker(const PresenceWorker&) = delete;
    PresenceWorker& operator=(const PresenceWorker&) = delete;
    void Request(const std::u16string& root, HWND answer);

private:
    struct State;
    std::shared_ptr<State> state;
};

// Answers whether a file of this extension (without the dot) is a picture or
// media file: by default, some loaded decoder plug-in reads it and none of
// its formats listing the extension carries format flag 8.
using MediaFileTest = std::function<bool(const std::u16string& extension)>;
// Loads the decoder plug-ins once per process (the installation's and the
// folders the HKLM setting "AdditionalPlugInFolders" names).
void PrepareMediaDecoders();
// Replaces the test (tests); null restores the default. Returns the previous one.
MediaFileTest SetMediaFileTest(MediaFileTest test);
// True when a file below the folder passes the test; each real folder
// (device and inode) is entered once, so links back up the tree end.
bool FolderHasMediaFiles(const std::u16string& folder);
