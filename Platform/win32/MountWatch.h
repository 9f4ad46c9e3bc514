// Drives that come and go: a source of mount events.
//
// A MountWatch compares the drive roots (GetLogicalDriveStringsW, Volumes.h,
// or a source the caller gives) with those it saw last and reports each root
// removed, then each root added, in name order. Poll does so on the calling
// thread; Start does so on a thread of its own that wakes when the kernel
// marks the mount table changed (or, for a table a test keeps in a file,
// when that file is written), and also after `interval` milliseconds for
// sources that give no such signal (0: only on signals).
//
//     win32::MountWatch watch;
//     watch.Start([](win32::MountEvent e, const std::u16string& root) { ... }, 0);
//     ...
//     watch.Stop(); // also done by the destructor
//
// The first comparison only learns the roots. Listeners run outside the
// watch's lock, one event at a time; Stop waits for a listener that runs.
// A listener may call Stop or destroy the watch itself: its thread then ends
// once the listener returns, and the next Stop, Start or destructor called
// from another thread waits for it.
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win32
{
enum class MountEvent
{
    Added,
    Removed,
};

class MountWatch
{
public:
    using Listener = std::function<void(MountEvent event, const std::u16string& root)>;
    using RootSource = std::function<std::vector<std::u16string>()>;

    // Without a source: the drive roots of the mount table, each with its final '/'.
    explicit MountWatch(RootSource source = nullptr);
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    // Compares once and reports to `report` (may be empty); the number of
    // roots added and removed.
    int Poll(const Listener& report);
    // Learns the roots as they are now, then watches; false when the thread
    // could not be made. A running watch is stopped first.
    bool Start(Listener listener, DWORD interval);
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state;
};

// The drive roots of the mount table as GetLogicalDriveStringsW lists them.
std::vector<std::u16string> GetDriveRoots();
} // namespace win32
