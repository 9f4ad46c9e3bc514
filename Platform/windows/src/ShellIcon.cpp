// Notification-area icons over QSystemTrayIcon.

#include "Platform/windows/ShellIcon.h"

#include "GdiObjects.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr int kAreaLookMs = 2000; // how often a vanished notification area is looked for

struct NotifyIcon
{
    NOTIFYICONDATAW data{};
    std::unique_ptr<QSystemTrayIcon> shown;
};

std::map<std::pair<HWND, UINT>, NotifyIcon>& Icons()
{
    static std::map<std::pair<HWND, UINT>, NotifyIcon> icons;
    return icons;
}

void TakeIcon(NotifyIcon& icon, HICON source)
{
    if (icon.data.hIcon)
        DestroyIcon(icon.data.hIcon);
    icon.data.hIcon = source ? CopyIcon(source) : nullptr;
}

void Show(NotifyIcon& icon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
    {
        icon.shown.reset();
        return;
    }
    if (!icon.shown)
    {
        icon.shown = std::make_unique<QSystemTrayIcon>();
        const HWND owner = icon.data.hWnd;
        const UINT id = icon.data.uID;
        QObject::connect(icon.shown.get(), &QSystemTrayIcon::activated,
                         [owner, id](QSystemTrayIcon::ActivationReason reason) {
                             const auto it = Icons().find({owner, id});
                             if (it == Icons().end() || !(it->second.data.uFlags & NIF_MESSAGE))
                                 return;
                             LPARAM mouse = WM_LBUTTONDOWN;
                             if (reason == QSystemTrayIcon::DoubleClick)
                                 mouse = WM_LBUTTONDBLCLK;
                             else if (reason == QSystemTrayIcon::Context)
                                 mouse = WM_RBUTTONDOWN;
                             PostMessageW(owner, it->second.data.uCallbackMessage, id, mouse);
                         });
    }
    if (icon.data.hIcon)
        icon.shown->setIcon(QIcon(QPixmap::fromImage(win::IconPicture(icon.data.hIcon))));
    icon.shown->setToolTip(QString::fromUtf16(icon.data.szTip));
    icon.shown->show();
}

// Watches for a notification area that appears while icons exist.
void WatchArea()
{
    static QTimer* timer = nullptr;
    static bool wasShown = false;
    if (timer)
        return;
    wasShown = QSystemTrayIcon::isSystemTrayAvailable();
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [] {
        const bool shown = QSystemTrayIcon::isSystemTrayAvailable();
        if (shown && !wasShown)
            win::AnnounceTaskbarCreated();
        wasShown = shown;
    });
    timer->start(kAreaLookMs);
}
} // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    if (!data || !data->hWnd)
        return FALSE;
    win::EnsureGui();
    auto& icons = Icons();
    const auto key = std::make_pair(data->hWnd, data->uID);
    const auto it = icons.find(key);
    switch (message)
    {
    case NIM_ADD:
    {
        if (it != icons.end())
            return FALSE;
        NotifyIcon& icon = icons[key];
        icon.data = *data;
        icon.data.hIcon = nullptr;
        TakeIcon(icon, (data->uFlags & NIF_ICON) ? data->hIcon : nullptr);
        Show(icon);
        WatchArea();
        return TRUE;
    }
    case NIM_MODIFY:
    {
        if (it == icons.end())
            return FALSE;
        NotifyIcon& icon = it->second;
        if (data->uFlags & NIF_MESSAGE)
            icon.data.uCallbackMessage = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON)
            TakeIcon(icon, data->hIcon);
        if (data->uFlags & NIF_TIP)
            std::copy(std::begin(data->szTip), std::end(data->szTip), std::begin(icon.data.szTip));
        icon.data.uFlags |= data->uFlags;
        Show(icon);
        return TRUE;
    }
    case NIM_DELETE:
        if (it == icons.end())
            return FALSE;
        TakeIcon(it->second, nullptr);
        icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

namespace win
{
bool GetNotifyIcon(HWND hwnd, UINT id, NOTIFYICONDATAW* out)
{
    const auto it = Icons().find({hwnd, id});
    if (it == Icons().end())
        return false;
    if (out)
        *out = it->second.data;
    return true;
}

bool IsNotificationAreaShown()
{
    EnsureGui();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void AnnounceTaskbarCreated()
{
    // The shown icons went with the old notification area.
    for (auto& [key, icon] : Icons())
        icon.shown.reset();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"TaskbarCreated"), 0, 0);
}
} // namespace win
