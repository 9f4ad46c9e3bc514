// CRACBImageCachingManager: the picture view's read-ahead. It decides which
// neighbour of the shown picture to decode, keeps the decoded pixels of at
// most four list entries (the keep set) and unloads the rest, feeds the
// read-ahead thread with decode requests and hands finished pictures to the
// list entries.
//
// Locks, in this order: the manager's lock before a control's lock; the
// keep set has a lock of its own, taken alone or under a control's lock; the
// view's list lock is never held while the manager's lock is taken. The
// read-ahead thread decodes into a picture object of its own; a finished
// picture is swapped into its entry under the list lock, and only when the
// entry still names the same file.
//
// Teardown (the destructor) asks the thread to stop and waits up to 3000 ms
// for it to let go of manager and view; when it does not, its links are cut
// and it ends on its own later.
#pragma once

#include "Products/Glance/ThreadControl.h"

#include <memory>

// The indexes whose decoded pixels stay in memory.
class CKeepSet
{
public:
    bool Contains(int index) const;
    // The new set for index a of a list of n in a direction (0 forward, 1
    // backward, any other: all but a are 0); the indexes that left the set
    // go to `unload`. Returns the ahead index.
    int Compute(int a, int n, int direction, bool wrap, std::vector<int>& unload);
    int current = -1, ahead = -1, other1 = -1, other2 = -1;
};

class CRACBImageCachingManager
{
public:
    explicit CRACBImageCachingManager(PView* view);
    virtual ~CRACBImageCachingManager();
    CRACBImageCachingManager(const CRACBImageCachingManager&) = delete;
    CRACBImageCachingManager& operator=(const CRACBImageCachingManager&) = delete;

    // After the shown picture has loaded: direction 0 after moving forward,
    // 1 after moving backward; wrap is always true in the viewer.
    void StartReadAhead(int current, int count, int direction, bool wrap);
    bool IsRunning();
    void StopReadAhead(DeferredCommand* action);
    // On the read-ahead thread: decodes one request; 1 when a picture was delivered.
    static int DecodeOne(const std::shared_ptr<CRAThreadControl>& control);
    // Hands a finished picture to its entry; 1 when the entry took it.
    int Deliver(CReadAheadRequest& request, PView& view);

    bool IsKept(int index);
    CKeepSet GetKeepSet();
    // The control of the running or last thread (tests look at it).
    std::shared_ptr<CRAThreadControl> GetControl();

private:
    std::unique_ptr<CReadAheadRequest> BuildRequest(const std::u16string& path, int index, int rawFlag);

    PView* view;
    CKeepSet keepSet;
    CRITICAL_SECTION keepLock;
    CRITICAL_SECTION lock; // the control field and queuing
    std::shared_ptr<CRAThreadControl> control;
};
