// DeviceManager: the one list of drives and cameras the watcher follows.
//
// At start it lists the optical drives udev knows (disc or not), the
// removable and optical volumes mounted now and the cameras present; then it
// follows udev's events (from a DeviceSource, on its thread) and the mount
// table (a MountWatch), both handed to its hidden window "DeviceManagerClass"
// on the user-interface thread, where the list alone is touched. logind's
// sleep signal stops polling and events until the machine wakes. Removable
// drives are polled one after the other for their medium, a pass each
// second. New media go to the host's OnNewMedia; media and devices that go
// close their prompts.
//
// Volume arrival and removal are mounts coming and going; "the drive still
// exists" means its root is still mounted.
#pragma once

#include "Platform/devices/DeviceSource.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/windows/PowerEvents.h"
#include "Products/Portwatch/DeviceInstance.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the manager calls on the tray window (CNotifyWnd in the program).
class DeviceManagerHost
{
public:
    virtual ~DeviceManagerHost() = default;
    virtual void UpdateIcon() = 0;
    virtual void ClosePrompts(DeviceInstance* thing) = 0;
    virtual void OnNewMedia(DeviceInstance* thing, bool debounce, bool disc) = 0;
};

#define DEVICE_MANAGER_CLASS u"DeviceManagerClass"
#define DEVICE_MANAGER_POLL_TIMER 100
#define DBT_DEVNODES_CHANGED 0x0007
#ifndef WM_DEVICECHANGE
#define WM_DEVICECHANGE 0x0219
#endif

struct DeviceManagerOptions
{
    // The device events; null: udev.
    std::unique_ptr<devices::DeviceSource> source;
    // The mounted roots; null: the mount table.
    win32::MountWatch::RootSource roots;
    // The camera model at a libgphoto2 port; null: libgphoto2's detection.
    std::function<std::string(const std::string& port)> cameraModel;
    // The libgphoto2 port of a camera udev reported; null: the USB port
    // udev's bus and device numbers give ("usb:001,007").
    std::function<std::string(const std::string& usbPort)> cameraPort;
    DWORD pollPauseMs = 1000;       // the pause after each polling pass
    DWORD mountRecheckMs = 0;       // also compare the roots this often (0: only when the table changes)
    // Where logind's sleep signal comes from; empty: the system bus.
    std::string sleepBusAddress;
    // The presence test of a drive's root on the worker; null: IsVolumePresent.
    std::function<bool(const std::u16string& root)> presenceCheck;
};

class DeviceManager
{
public:
    DeviceManager();
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // Creates the window, lists what is there (no reaction for it) and starts
    // polling and following events. False when the window cannot be made.
    bool Init(DeviceManagerHost* host, DeviceManagerOptions options = {});
    void Shutdown();

    bool AnyActive() const;
    HWND GetWindow() const { return window; }
    const std::vector<std::unique_ptr<DeviceInstance>>& GetThings() const { return things; }
    // The listed drive of a root or the camera of a port; null when none.
    MSDInstance* FindDrive(const std::u16string& root) const;
    WIAInstance* FindCamera(const std::u16string& deviceId) const;
    bool IsPolling() const { return polling; }
    bool IsSuspended() const { return suspended; }
    // Whether logind's sleep signal is followed.
    bool FollowsSleep() const { return power && power->IsListening(); }
    // The presence answers taken so far, those of removed drives included.
    int CheckAnswers() const { return answers; }

    // Hands queued events and mount changes over (the window does this on
    // WM_DEVICECHANGE); public so that a caller may read the mounts again.
    void ProcessPending();

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Poll(size_t from);
    void PollIfIdle();
    void OnCheckAnswer(bool present);
    void OnRecord(const devices::DeviceRecord& record);
    void OnMountAdded(const std::u16string& root);
    void OnMountRemoved(const std::u16string& root);
    MSDInstance* AddDrive(const std::u16string& root);
    MSDInstance* FindOptical(const std::string& devNode) const;
    void Remove(DeviceInstance* thing);
    std::u16string NameOfDevice(const std::string& devNode) const;
    void UpdateIcon();

    DeviceManagerHost* host = nullptr;
    HWND window = nullptr;
    size_t current = 0;
    bool skip = false;
    bool inFlight = false; // a presence check was asked and not yet answered
    int answers = 0;
    bool polling = false;
    bool suspended = false;
    DWORD pollPauseMs = 1000;
    std::unique_ptr<devices::DeviceSource> source;
    std::unique_ptr<win32::MountWatch> mounts;      // compared on this thread
    std::unique_ptr<win32::MountWatch> mountSignal; // only says the table changed
    std::function<std::string(const std::string&)> cameraModel;
    std::function<std::string(const std::string&)> cameraPort;
    void AddCamera(const devices::DeviceFacts& facts, bool react);
    std::unique_ptr<PresenceWorker> worker;
    std::unique_ptr<win::PowerEvents> power;
    std::vector<std::unique_ptr<DeviceInstance>> things;
    std::vector<std::pair<std::string, std::u16string>> deviceNames; // udev's names by device node

    struct Pending;
    std::shared_ptr<Pending> pending; // filled on the source's and the watch's threads
};
