// The device list, its hidden window, polling and the handling of device
// and mount events.

#include "Products/Portwatch/DeviceManager.h"

#include "Platform/devices/Cameras.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/WatcherSettings.h"

#include <algorithm>

#include <dirent.h>
#include <strings.h>

namespace
{
// Keeps the list of drives and cameras in step with the machine and tells the host about media
// that come and go. Source callbacks merely queue work under Pending's lock and post
// WM_DEVICECHANGE; the window's thread then runs it through ProcessPending, so the list itself
// needs no lock. Polling is a chain: Poll asks one drive, its answer comes as WM_USER to
// OnCheckAnswer, which goes on to the next, and a timer separates the passes. The index current
// ties an answer to its drive, which is why Remove has to correct it.
constexpr char16_t kAutorunFile[] = u"autorun.inf";

// A file of that name in the root, whatever its letter case (discs written
// elsewhere often say "AUTORUN.INF").
bool RootHoldsAutorun(const std::u16string& root)
{
    DIR* dir = ::opendir(win32::Utf16ToUtf8(root).c_str());
    if (!dir)
        return false;
    bool found = false;
    const std::string wanted = win32::Utf16ToUtf8(kAutorunFile);
    while (const dirent* entry = ::readdir(dir))
    {
        if (::strcasecmp(entry->d_name, wanted.c_str()) == 0)
        {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Floppies are never watched (the rule for A: and B:).
bool IsFloppyNode(const std::string& devNode)
{
    // Looks at the last part of the path: "/dev/fd0" gives "fd0" and matches, "/dev/sda" does not.
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text is used.
    const std::string name = devNode.substr(devNode.rfind('/') + 1);
    return name.size() > 2 && name.starts_with("fd") && name[2] >= '0' && name[2] <= '9';
}
} // namespace

// Shared with the callbacks, which hold their own reference to it. An empty function in work
// stands for "compare the mount table"; the lock guards the queue and the window handle.
struct DeviceManager::Pending
{
    std::mutex lock;
    std::deque<std::function<void()>> work;
    HWND window = nullptr;
};

DeviceManager::DeviceManager() : pending(std::make_shared<Pending>()) {}

DeviceManager::~DeviceManager()
{
    Shutdown();
}

// The order matters: window, worker, udev's devices, mounted volumes, polling, and last the event
// sources. On failure nothing but the window class has been set up.
bool DeviceManager::Init(DeviceManagerHost* newHost, DeviceManagerOptions options)
{
    host = newHost;
    pollPauseMs = options.pollPauseMs;
    cameraModel = options.cameraModel ? std::move(options.cameraModel)
                                      : [](const std::string& port) { return devices::CameraModelAtPort(port); };
    cameraPort = options.cameraPort ? std::move(options.cameraPort) : [](const std::string& port) { return port; };

    WNDCLASSW wc{};
    wc.lpfnWndProc = &DeviceManager::WindowProc;
    wc.lpszClassName = DEVICE_MANAGER_CLASS;
    RegisterClassW(&wc);
    // WindowProc stores the pointer at WM_CREATE. The member window is still null while this call
    // runs, so messages sent during creation go to DefWindowProcW.
    window = CreateWindowExW(0, DEVICE_MANAGER_CLASS, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
    if (!window)
        return false;
    {
        std::lock_guard guard(pending->lock);
        pending->window = window;
    }
    // Made before any drive is listed, because the drives keep a plain pointer to it.
    worker = std::make_unique<PresenceWorker>(std::move(options.presenceCheck));
    power = std::make_unique<win::PowerEvents>(win::PowerEventOptions{window, options.sleepBusAddress});

    source = options.source ? std::move(options.source) : devices::CreateUdevSource();
    // Optical drives are listed from start, disc or not; udev's names are kept for drives.
    if (source)
    {
        // Comes before the mounted volumes, which need its results: AddDrive looks up names in
        // deviceNames, and a mounted disc is matched to its drive by device node.
        for (const devices::DeviceRecord& record : source->Enumerate())
        {
            const devices::DeviceFacts facts = devices::Classify(record);
            if (facts.kind == devices::DeviceKind::Disk || facts.kind == devices::DeviceKind::OpticalDrive)
                deviceNames.emplace_back(facts.devNode, win32::Utf8ToUtf16(facts.name));
            if (facts.kind == devices::DeviceKind::OpticalDrive && !FindOptical(facts.devNode))
            {
                // Root and medium stay unset here; a mounted disc fills them in below or in
                // OnMountAdded.
                MSDInstance::Options drive;
                drive.devNode = facts.devNode;
                drive.deviceName = win32::Utf8ToUtf16(facts.name);
                drive.worker = worker.get();
                things.push_back(std::make_unique<MSDInstance>(std::move(drive)));
            }
            else if (facts.kind == devices::DeviceKind::Camera)
            {
                AddCamera(facts, /*react=*/false);
            }
        }
    }

    // The volumes mounted now; no reaction runs for them.
    mounts = std::make_unique<win32::MountWatch>(options.roots);
    // Without a handler this first comparison reports nothing, so volumes already mounted do not
    // pass through OnMountAdded.
    mounts->Poll(nullptr);
    const std::vector<std::u16string> roots = options.roots ? options.roots() : win32::GetDriveRoots();
    for (const std::u16string& root : roots)
    {
        if (GetDriveTypeW(root.c_str()) == DRIVE_CDROM)
        {
            // A disc belongs to the drive udev listed with the same device node; a new entry is
            // made only when there is none, so one drive does not appear twice.
            const std::string devNode = win32::DeviceOfRoot(root.c_str());
            MSDInstance* drive = FindOptical(devNode);
            if (!drive)
                drive = AddDrive(root);
            else
                drive->SetRoot(root);
            if (drive)
                drive->SetHasMedia(IsVolumePresent(root));
        }
        else
        {
            AddDrive(root);
        }
    }
    PollIfIdle();

    // Events from here on reach the window; the list is touched only there.
    auto queued = pending;
    if (source)
    {
        // The callback runs on the source's thread and leaves the record untouched; OnRecord works
        // on a copy later, on the window's thread.
        source->Start([queued, this](const devices::DeviceRecord& record) {
            std::lock_guard guard(queued->lock);
            queued->work.push_back([this, record] { OnRecord(record); });
            PostMessageW(queued->window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        });
    }
    // A second watch only says that the mount table changed; the roots are
    // compared on this thread, so that udev's block events can ask for a
    // comparison too without racing it.
    mountSignal = std::make_unique<win32::MountWatch>(options.roots);
    mountSignal->Start(
        [queued](win32::MountEvent, const std::u16string&) {
            std::lock_guard guard(queued->lock);
            queued->work.push_back(nullptr);
            PostMessageW(queued->window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        },
        options.mountRecheckMs);
    return true;
}

void DeviceManager::Shutdown()
{
    // A second call, such as the destructor's after an explicit Shutdown, ends here.
    if (!window)
        return;
    // Both sources stop before the queue is emptied, so that they add nothing afterwards. The lock
    // is not held meanwhile, because their callbacks take it too.
    if (source)
        source->Stop();
    if (mountSignal)
        mountSignal->Stop();
    {
        std::lock_guard guard(pending->lock);
        pending->work.clear();
        pending->window = nullptr;
    }
    KillTimer(window, DEVICE_MANAGER_POLL_TIMER);
    power.reset();
    worker.reset();
    things.clear();
    DestroyWindow(window);
    window = nullptr;
    source.reset();
    mountSignal.reset();
    mounts.reset();
    polling = false;
    inFlight = false;
}

bool DeviceManager::AnyActive() const
{
    return std::any_of(things.begin(), things.end(), [](const auto& thing) { return thing->IsActive(); });
}

// An empty root matches nothing; otherwise optical drives without a disc, whose roots are empty,
// could be taken for a mounted one.
MSDInstance* DeviceManager::FindDrive(const std::u16string& root) const
{
    for (const auto& thing : things)
    {
        auto* drive = dynamic_cast<MSDInstance*>(thing.get());
        if (drive && !root.empty() && drive->GetRoot() == root)
            return drive;
    }
    return nullptr;
}

// Finds the drive whether or not it holds a disc, since the device node stays while the root
// changes. An empty node matches nothing.
MSDInstance* DeviceManager::FindOptical(const std::string& devNode) const
{
    for (const auto& thing : things)
    {
        auto* drive = dynamic_cast<MSDInstance*>(thing.get());
        if (drive && drive->IsOptical() && !devNode.empty() && drive->GetDevNode() == devNode)
            return drive;
    }
    return nullptr;
}

WIAInstance* DeviceManager::FindCamera(const std::u16string& deviceId) const
{
    for (const auto& thing : things)
    {
        auto* camera = dynamic_cast<WIAInstance*>(thing.get());
        if (camera && camera->GetDeviceId() == deviceId)
            return camera;
    }
    return nullptr;
}

std::u16string DeviceManager::NameOfDevice(const std::string& devNode) const
{
    for (const auto& [node, name] : deviceNames)
    {
        if (node == devNode)
            return name;
    }
    return {};
}

// A removable or optical volume becomes a listed drive; others are skipped.
MSDInstance* DeviceManager::AddDrive(const std::u16string& root)
{
    // Fixed disks and other volume types end here with null, as do floppies and roots already
    // listed; callers have to expect that.
    const UINT type = GetDriveTypeW(root.c_str());
    if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM)
        return nullptr;
    const std::string devNode = win32::DeviceOfRoot(root.c_str());
    if (IsFloppyNode(devNode) || FindDrive(root))
        return nullptr;
    MSDInstance::Options drive;
    drive.root = root;
    drive.devNode = devNode;
    drive.removable = type == DRIVE_REMOVABLE;
    // Tested at once on this thread, so the caller can react without waiting for the first poll.
    drive.hasMedia = IsVolumePresent(root);
    drive.deviceName = NameOfDevice(devNode);
    drive.worker = worker.get();
    things.push_back(std::make_unique<MSDInstance>(std::move(drive)));
    // The list owns the drive. Growing the vector moves the owning pointers, not the drives, so
    // this pointer holds until the drive is removed or the list cleared.
    return static_cast<MSDInstance*>(things.back().get());
}

void DeviceManager::UpdateIcon()
{
    if (host)
        host->UpdateIcon();
}

// ---- polling ------------------------------------------------------------------------------------------------------

void DeviceManager::Poll(size_t from)
{
    if (suspended)
    {
        polling = false;
        return;
    }
    // Asks the first polled thing from the given index on and returns; the answer continues the
    // pass. If the things at 1 and 3 of four are polled, Poll(0) asks 1, its answer calls Poll(2),
    // which asks 3, and the next call, Poll(4), finds none and starts the pause.
    for (size_t i = from; i < things.size(); ++i)
    {
        if (things[i]->IsPolled())
        {
            polling = true;
            inFlight = true;
            current = i;
            things[i]->StartMediaCheck(window);
            return;
        }
    }
    if (std::any_of(things.begin(), things.end(), [](const auto& thing) { return thing->IsPolled(); }))
    {
        // Stays true during the pause, so that PollIfIdle does not start a second pass beside the
        // timer.
        polling = true;
        SetTimer(window, DEVICE_MANAGER_POLL_TIMER, pollPauseMs, nullptr);
    }
    else
    {
        // With nothing to poll the chain ends; OnMountAdded starts it again through PollIfIdle.
        polling = false;
    }
}

// Two chains at once would overwrite current, and an answer does not say which drive it is for.
void DeviceManager::PollIfIdle()
{
    // A check asked before a sleep may still be out: its answer goes on.
    if (!polling && !inFlight)
        Poll(0);
}

// The message carries just present or absent; the drive is taken from current, which holds because
// one check at a time is out.
void DeviceManager::OnCheckAnswer(bool present)
{
    ++answers;
    inFlight = false;
    // The answer is dropped, as the drive may not be readable around a sleep; Poll then merely
    // marks polling as stopped.
    if (suspended)
    {
        Poll(current);
        return;
    }
    // This answer belongs to a drive removed meanwhile. The next thing has moved into its place,
    // so the pass goes on at current, not one further: with B removed from A, B, C, index 1 is now
    // C.
    if (skip)
    {
        skip = false;
        Poll(current);
        return;
    }
    if (current >= things.size())
    {
        Poll(0);
        return;
    }
    DeviceInstance* thing = things[current].get();
    const bool had = thing->HasMedia();
    thing->SetHasMedia(present);
    // Only a change counts. A medium that stays in brings no second prompt, and one found by
    // AddDrive is already recorded.
    if (had != present)
    {
        UpdateIcon();
        if (present)
        {
            if (host)
                host->OnNewMedia(thing, /*debounce=*/true, /*disc=*/false);
        }
        else if (host)
        {
            host->ClosePrompts(thing);
        }
    }
    Poll(current + 1);
}

// ---- events -------------------------------------------------------------------------------------------------------

void DeviceManager::ProcessPending()
{
    // However many requests are queued, the mounts are compared once, after the device records, so
    // that new names and optical drives are known by then.
    bool readMounts = false;
    for (;;)
    {
        std::function<void()> work;
        {
            std::lock_guard guard(pending->lock);
            if (pending->work.empty())
                break;
            // Taken out under the lock but run without it: OnRecord takes the same lock to queue a
            // mount comparison and would block itself otherwise.
            work = std::move(pending->work.front());
            pending->work.pop_front();
        }
        if (work)
            work();
        else
            readMounts = true;
    }
    // During a sleep the comparison is left out; waking queues one of its own.
    if (readMounts && mounts && !suspended)
    {
        mounts->Poll([this](win32::MountEvent event, const std::u16string& root) {
            if (event == win32::MountEvent::Added)
                OnMountAdded(root);
            else
                OnMountRemoved(root);
        });
    }
}

void DeviceManager::OnRecord(const devices::DeviceRecord& record)
{
    if (suspended)
        return;
    const devices::DeviceFacts facts = devices::Classify(record);
    switch (facts.kind)
    {
    case devices::DeviceKind::Camera:
    {
        // Cameras are listed under the port cameraPort gives, so a removal has to go through the
        // same conversion to find its entry.
        const std::u16string port = win32::Utf8ToUtf16(cameraPort(facts.port));
        if (record.action == "add")
        {
            AddCamera(facts, /*react=*/true);
        }
        else if (record.action == "remove")
        {
            if (WIAInstance* camera = FindCamera(port))
                Remove(camera);
        }
        return;
    }
    case devices::DeviceKind::OpticalDrive:
    case devices::DeviceKind::Disk:
    {
        // A record without a name does not wipe out a known one, and a removal leaves the name in
        // place.
        if (record.action != "remove" && !facts.name.empty())
        {
            auto it = std::find_if(deviceNames.begin(), deviceNames.end(),
                                   [&](const auto& entry) { return entry.first == facts.devNode; });
            if (it == deviceNames.end())
                deviceNames.emplace_back(facts.devNode, win32::Utf8ToUtf16(facts.name));
            else
                it->second = win32::Utf8ToUtf16(facts.name);
        }
        // A plain disk is not listed here; its volumes come in when they are mounted.
        if (facts.kind == devices::DeviceKind::OpticalDrive && record.action == "add" && !FindOptical(facts.devNode))
        {
            MSDInstance::Options drive;
            drive.devNode = facts.devNode;
            drive.deviceName = win32::Utf8ToUtf16(facts.name);
            drive.worker = worker.get();
            things.push_back(std::make_unique<MSDInstance>(std::move(drive)));
        }
        // The loop in ProcessPending that runs this record also picks up the new entry, so the
        // comparison follows in the same call.
        if (facts.mediaMayHaveChanged)
        {
            std::lock_guard guard(pending->lock);
            pending->work.push_back(nullptr);
            PostMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        }
        return;
    }
    default:
        return;
    }
}

// Lists one camera per port; an empty port or one already listed is ignored. Init passes react as
// false, so cameras present at start cause neither an icon update nor a prompt.
void DeviceManager::AddCamera(const devices::DeviceFacts& facts, bool react)
{
    const std::string port = cameraPort(facts.port);
    if (port.empty() || FindCamera(win32::Utf8ToUtf16(port)))
        return;
    const std::string model = cameraModel(port);
    // Shows the detected model, or udev's name when detection gives nothing; the model itself is
    // kept even when empty.
    things.push_back(std::make_unique<WIAInstance>(win32::Utf8ToUtf16(model.empty() ? facts.name : model),
                                                   win32::Utf8ToUtf16(port), model));
    if (!react)
        return;
    UpdateIcon();
    if (host)
        host->OnNewMedia(things.back().get(), /*debounce=*/true, /*disc=*/false);
}

void DeviceManager::OnMountAdded(const std::u16string& root)
{
    const UINT type = GetDriveTypeW(root.c_str());
    if (type == DRIVE_CDROM)
    {
        const std::string devNode = win32::DeviceOfRoot(root.c_str());
        MSDInstance* drive = FindOptical(devNode);
        // A disc in a drive that is not listed is ignored.
        if (!drive)
            return;
        drive->SetRoot(root);
        drive->SetHasMedia(true);
        UpdateIcon();
        // The drive's root and medium are already recorded at this point; the setting and an
        // autorun file hold back the reaction alone.
        if (!GetWatcherSettings().GetDetectCDs() || RootHoldsAutorun(root))
            return;
        if (host)
            host->OnNewMedia(drive, /*debounce=*/false, /*disc=*/true);
        return;
    }
    MSDInstance* drive = AddDrive(root);
    if (!drive)
        return;
    UpdateIcon();
    // The medium was recorded by AddDrive, so the next poll sees no change and does not report it
    // again. If it was not readable yet, a later poll reports it instead.
    if (drive->HasMedia() && host)
        host->OnNewMedia(drive, /*debounce=*/true, /*disc=*/false);
    if (drive->IsPolled())
        PollIfIdle();
}

void DeviceManager::OnMountRemoved(const std::u16string& root)
{
    MSDInstance* drive = FindDrive(root);
    if (!drive)
        return;
    // An optical drive stays listed without its disc. Its root is cleared, so FindDrive no longer
    // finds it while FindOptical still does.
    if (drive->IsOptical())
    {
        drive->SetHasMedia(false);
        drive->SetRoot(u"");
        UpdateIcon();
        if (host)
            host->ClosePrompts(drive);
        return;
    }
    // The root left the mount table: the drive is gone.
    Remove(drive);
}

void DeviceManager::Remove(DeviceInstance* thing)
{
    const auto it = std::find_if(things.begin(), things.end(), [&](const auto& p) { return p.get() == thing; });
    if (it == things.end())
        return;
    // Must come before the erase, which destroys the thing: open prompts keep a plain pointer to
    // it.
    if (host)
        host->ClosePrompts(thing);
    const size_t index = static_cast<size_t>(it - things.begin());
    things.erase(it);
    if (polling || inFlight)
    {
        // Only an answer still awaited belongs to the removed drive; during
        // the pause the next answer is the first drive's.
        if (index == current && inFlight)
            skip = true;
        else if (index < current)
            --current;
    }
    UpdateIcon();
}

// ---- the window ---------------------------------------------------------------------------------------------------

LRESULT DeviceManager::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<DeviceManager*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before the pointer is stored, or before Init has set window, get the default
    // treatment.
    if (!self || self->window != hwnd)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT DeviceManager::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_TIMER:
        if (wParam == DEVICE_MANAGER_POLL_TIMER)
        {
            // A Win32 timer repeats until killed; killing it makes the pause a single one, and
            // Poll sets it again after the pass.
            KillTimer(window, DEVICE_MANAGER_POLL_TIMER);
            Poll(0);
        }
        return 0;
    case WM_USER:
        OnCheckAnswer(wParam != 0);
        return 0;
    case WM_DEVICECHANGE:
        ProcessPending();
        return 1;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND)
        {
            // inFlight is left alone: a check already asked still answers, and PollIfIdle has to
            // know about it after waking.
            suspended = true;
            KillTimer(window, DEVICE_MANAGER_POLL_TIMER);
            polling = false;
        }
        else if (wParam == PBT_APMRESUMESUSPEND && suspended)
        {
            // Awake: what changed in the mount table meanwhile counts now, and
            // the listed drives are polled again.
            suspended = false;
            {
                // The inner block releases the lock before ProcessPending takes it again.
                std::lock_guard guard(pending->lock);
                pending->work.push_back(nullptr);
            }
            ProcessPending();
            // Does nothing if a check from before the sleep is still out; its answer then carries
            // the pass on.
            PollIfIdle();
        }
        return 1;
    default:
        return DefWindowProcW(window, msg, wParam, lParam);
    }
}
