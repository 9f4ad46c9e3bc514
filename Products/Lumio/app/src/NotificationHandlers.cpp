#include "Products/Lumio/app/NotificationHandlers.h"

#include "Common/catalog/UpdateNotif.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <algorithm>

int CDBNotificationHandlers::Notify(CNotification* notification)
{
    // Kind 1 is always a catalog change notification.
    if (!notification || notification->GetKind() != CDBUpdateNotif::KIND)
        return 1;
    auto* change = static_cast<CDBUpdateNotif*>(notification);
    if (change->GetMask() == 0)
        return 1;
    const WPARAM mask = change->GetMask();
    const bool post = change->GetValue() != 0;
    std::lock_guard<std::mutex> hold(lock);
    for (IBrowser* browser : browsers)
    {
        HWND window = browser->GetHostWindow();
        if (post || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
            PostMessageW(window, WM_LUMIO_CATALOGCHANGED, mask, 0);
        else
            SendMessageW(window, WM_LUMIO_CATALOGCHANGED, mask, 0);
    }
    return 1;
}

void CDBNotificationHandlers::AddBrowser(IBrowser* browser)
{
    std::lock_guard<std::mutex> hold(lock);
    // A frame is in the list once, however often it is entered.
    if (std::find(browsers.begin(), browsers.end(), browser) != browsers.end())
        return;
    browsers.push_front(browser);
}

void CDBNotificationHandlers::RemoveBrowser(IBrowser* browser)
{
    std::lock_guard<std::mutex> hold(lock);
    const auto it = std::find(browsers.begin(), browsers.end(), browser);
    if (it != browsers.end())
        browsers.erase(it);
}

int CDBNotificationHandlers::GetCount()
{
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(browsers.size());
}

CrossModeNotificationFilter::~CrossModeNotificationFilter()
{
    for (Observable* source : sources)
        source->Detach(this);
}

void CrossModeNotificationFilter::Attach(Observable* source)
{
    sources.push_back(source);
    source->Attach(this);
}

void CrossModeNotificationFilter::Detach(Observable* source)
{
    const auto it = std::find(sources.begin(), sources.end(), source);
    if (it == sources.end())
        return;
    source->Detach(this);
    sources.erase(it);
}

int CrossModeNotificationFilter::Update(Observable* from, UpdateType* what)
{
    (void)from;
    if (!target || !what || !IsCrossModeKind(what->kind))
        return 0;
    auto* update = dynamic_cast<CrossModeUpdate*>(what);
    if (!update || update->forwarded)
        return 0;
    std::unique_ptr<CrossModeUpdate> copy = update->Clone();
    copy->forwarded = 1;
    return target->Notify(copy.get());
}
