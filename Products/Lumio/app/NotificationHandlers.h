// What connects the frames with the catalog and with each other:
//
// - CDBNotificationHandlers: the process-wide list of open browsers and
//   viewers (newest first). A catalog change notification (kind 1, a
//   non-empty change mask) becomes message 0x4EB3 with the mask in wParam to
//   every frame of the list, posted or sent as the notification asks; from
//   any thread but the frame's own it is always posted (a worker that holds
//   a catalog lending must not wait for a window whose thread waits for
//   that catalog).
// - CrossModeNotificationFilter: lets kinds 37, 66, 67 and 68 raised in one
//   frame reach the observers of the other browser-type frame of its group,
//   exactly once (the copy it passes on is marked forwarded).
//
// The list is changed on the user-interface thread only (frames enter it when
// they are built and leave it when they go); Notify may run on the thread
// that fires the catalog notification: it holds the list's lock while it
// delivers, so sent messages must not come back to change the list.
#pragma once

#include "Common/catalog/NotificationHandlers.h"
#include "Common/foundation/Observer.h"

#include <list>
#include <mutex>
#include <vector>

class IBrowser;

class CDBNotificationHandlers : public CNotificationHandlers
{
public:
    int Notify(CNotification* notification) override;
    // Puts the frame at the head of the list.
    void AddBrowser(IBrowser* browser);
    // Removes the first node that holds the frame.
    void RemoveBrowser(IBrowser* browser);
    int GetCount();

private:
    std::mutex lock;
    std::list<IBrowser*> browsers;
};

class CrossModeNotificationFilter : public Observer
{
public:
    // Notifications that pass are raised again on `target`.
    explicit CrossModeNotificationFilter(Observable* target) : target(target) {}
    ~CrossModeNotificationFilter();
    CrossModeNotificationFilter(const CrossModeNotificationFilter&) = delete;
    CrossModeNotificationFilter& operator=(const CrossModeNotificationFilter&) = delete;

    void Attach(Observable* source);
    void Detach(Observable* source);
    // The target's notification result for a crossing kind; 0 otherwise.
    int Update(Observable* from, UpdateType* what) override;

private:
    Observable* target;
    std::vector<Observable*> sources;
};
