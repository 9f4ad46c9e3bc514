// Notification-area icons over QSystemTrayIcon, or over a double in tests.

#include "Platform/windows/ShellIcon.h"

#include "GdiObjects.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr int kAreaLookMs = 2000; // how often a vanished notification area is looked for
constexpr UINT kModernVersion = NOTIFYICON_VERSION;

struct NotifyIcon
{
    NOTIFYICONDATAW data{};
    UINT version = 0;
    bool focused = false;
    win::NotifyBalloon balloon;
    std::unique_ptr<QSystemTrayIcon> shown;
};

struct AreaDouble
{
    bool installed = false;
    bool available = true;
    bool modern = true;
};

AreaDouble& Double()
{
    static AreaDouble area;
    return area;
}

std::map<std::pair<HWND, UINT>, NotifyIcon>& Icons()
{
    static std::map<std::pair<HWND, UINT>, NotifyIcon> icons;
    return icons;
}

bool AreaAvailable()
{
    if (Double().installed)
        return Double().available;
    // Tests render offscreen, where no desktop exists: the records are kept.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TakeIcon(NotifyIcon& icon, HICON source)
{
    if (icon.data.hIcon)
        DestroyIcon(icon.data.hIcon);
    icon.data.hIcon = source ? CopyIcon(source) : nullptr;
}

void Post(const NotifyIcon& icon, LPARAM what)
{
    PostMessageW(icon.data.hWnd, icon.data.uCallbackMessage, icon.data.uID, what);
}

// The double's icons sit in a row at the bottom right of the primary
// screen, as a notification area's do, one icon wide each.
constexpr int kDoubleIconSize = 24;

RECT DoublePlace(const NotifyIcon& icon)
{
    int index = 0;
    for (const auto& [key, other] : Icons())
    {
        if (&other == &icon)
            break;
        ++index;
    }
    const int right = GetSystemMetrics(SM_CXSCREEN) - index * kDoubleIconSize;
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    return RECT{right - kDoubleIconSize, bottom - kDoubleIconSize, right, bottom};
}

// Where a click on the icon happened: the pointer, when it is over the icon
// (or the desktop does not say where the icon is), else the icon's middle.
POINT ClickPoint(const NotifyIcon& icon)
{
    if (!icon.shown)
    {
        const RECT r = DoublePlace(icon);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const QPoint pointer = QCursor::pos();
    const QRect place = icon.shown->geometry();
    const QPoint at = place.isValid() && !place.contains(pointer) ? place.center() : pointer;
    return POINT{at.x(), at.y()};
}

// What a click posts, by the icon's behaviour version. The pointer is where
// the click was, so that a menu the owner opens at the pointer opens at the icon.
void DeliverClick(const NotifyIcon& icon, win::NotifyClick click)
{
    if (!(icon.data.uFlags & NIF_MESSAGE))
        return;
    win::PlacePointer(ClickPoint(icon));
    const bool modern = icon.version >= kModernVersion;
    switch (click)
    {
    case win::NotifyClick::Left:
        if (modern)
            Post(icon, NIN_SELECT);
        else
        {
            Post(icon, WM_LBUTTONDOWN);
            Post(icon, WM_LBUTTONUP);
        }
        break;
    case win::NotifyClick::Double:
        Post(icon, WM_LBUTTONDBLCLK);
        break;
    case win::NotifyClick::Context:
        if (modern)
            Post(icon, WM_CONTEXTMENU);
        else
        {
            Post(icon, WM_RBUTTONDOWN);
            Post(icon, WM_RBUTTONUP);
        }
        break;
    }
}

void DeliverBalloonClick(const NotifyIcon& icon)
{
    if ((icon.data.uFlags & NIF_MESSAGE) && icon.version >= kModernVersion)
        Post(icon, NIN_BALLOONUSERCLICK);
}

NotifyIcon* Find(HWND owner, UINT id)
{
    const auto it = Icons().find({owner, id});
    return it == Icons().end() ? nullptr : &it->second;
}

void Show(NotifyIcon& icon)
{
    if (Double().installed || !QSystemTrayIcon::isSystemTrayAvailable())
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
                             const NotifyIcon* found = Find(owner, id);
                             if (!found)
                                 return;
                             win::NotifyClick click = win::NotifyClick::Left;
                             if (reason == QSystemTrayIcon::DoubleClick)
                                 click = win::NotifyClick::Double;
                             else if (reason == QSystemTrayIcon::Context)
                                 click = win::NotifyClick::Context;
                             DeliverClick(*found, click);
                         });
        QObject::connect(icon.shown.get(), &QSystemTrayIcon::messageClicked, [owner, id] {
            if (const NotifyIcon* found = Find(owner, id))
                DeliverBalloonClick(*found);
        });
    }
    if (icon.data.hIcon)
        icon.shown->setIcon(QIcon(QPixmap::fromImage(win::IconPicture(icon.data.hIcon))));
    icon.shown->setToolTip(QString::fromUtf16(icon.data.szTip));
    icon.shown->show();
}

void ShowBalloon(NotifyIcon& icon)
{
    icon.balloon.title = icon.data.szInfoTitle;
    icon.balloon.text = icon.data.szInfo;
    icon.balloon.infoFlags = icon.data.dwInfoFlags;
    icon.balloon.timeout = icon.data.uTimeout;
    ++icon.balloon.shown;
    if (!icon.shown)
        return;
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    switch (icon.data.dwInfoFlags & 0xF)
    {
    case NIIF_INFO:
        kind = QSystemTrayIcon::Information;
        break;
    case NIIF_WARNING:
        kind = QSystemTrayIcon::Warning;
        break;
    case NIIF_ERROR:
        kind = QSystemTrayIcon::Critical;
        break;
    default:
        break;
    }
    // Old shells took the time-out in milliseconds; small values are seconds.
    const UINT timeout = icon.data.uTimeout;
    const int ms = timeout == 0 ? 10000 : timeout < 1000 ? static_cast<int>(timeout) * 1000 : static_cast<int>(timeout);
    icon.shown->showMessage(QString::fromUtf16(icon.data.szInfoTitle), QString::fromUtf16(icon.data.szInfo), kind, ms);
}

template <size_t N> void CopyText(const WCHAR (&from)[N], WCHAR (&to)[N])
{
    std::copy(std::begin(from), std::end(from), std::begin(to));
    to[N - 1] = 0;
}

// Watches for a notification area that appears while icons exist.
void WatchArea()
{
    static QTimer* timer = nullptr;
    static bool wasShown = false;
    if (timer || Double().installed)
        return;
    wasShown = QSystemTrayIcon::isSystemTrayAvailable();
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [] {
        if (Double().installed)
            return;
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
        if (!AreaAvailable())
        {
            // The program adds its icon again once an area appears.
            WatchArea();
            return FALSE;
        }
        NotifyIcon& icon = icons[key];
        icon.data = *data;
        icon.data.hIcon = nullptr;
        icon.data.uFlags &= ~NIF_INFO;
        TakeIcon(icon, (data->uFlags & NIF_ICON) ? data->hIcon : nullptr);
        Show(icon);
        WatchArea();
        if (data->uFlags & NIF_INFO)
        {
            icon.data.uFlags |= NIF_INFO;
            ShowBalloon(icon);
        }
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
            CopyText(data->szTip, icon.data.szTip);
        icon.data.uFlags |= data->uFlags;
        Show(icon);
        if (data->uFlags & NIF_INFO)
        {
            CopyText(data->szInfo, icon.data.szInfo);
            CopyText(data->szInfoTitle, icon.data.szInfoTitle);
            icon.data.dwInfoFlags = data->dwInfoFlags;
            icon.data.uTimeout = data->uTimeout;
            ShowBalloon(icon);
        }
        return TRUE;
    }
    case NIM_DELETE:
        if (it == icons.end())
            return FALSE;
        TakeIcon(it->second, nullptr);
        icons.erase(it);
        return TRUE;
    case NIM_SETFOCUS:
        if (it == icons.end())
            return FALSE;
        for (auto& [other, icon] : icons)
            icon.focused = false;
        it->second.focused = true;
        return TRUE;
    case NIM_SETVERSION:
        if (it == icons.end() || data->uVersion > NOTIFYICON_VERSION_4 ||
            (Double().installed && !Double().modern && data->uVersion != 0))
            return FALSE;
        it->second.version = data->uVersion;
        return TRUE;
    default:
        return FALSE;
    }
}

namespace win
{
bool GetNotifyIcon(HWND hwnd, UINT id, NOTIFYICONDATAW* out)
{
    const NotifyIcon* icon = Find(hwnd, id);
    if (!icon)
        return false;
    if (out)
        *out = icon->data;
    return true;
}

bool IsNotificationAreaShown()
{
    EnsureGui();
    if (Double().installed)
        return Double().available;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void AnnounceTaskbarCreated()
{
    // The shown icons went with the old notification area.
    for (auto& [key, icon] : Icons())
        icon.shown.reset();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"TaskbarCreated"), 0, 0);
}

void InstallNotificationAreaDouble(bool available)
{
    Double().installed = true;
    Double().available = available;
    for (auto& [key, icon] : Icons())
        icon.shown.reset();
}

void SetNotificationAreaModern(bool modern)
{
    Double().modern = modern;
}

void RemoveNotificationAreaDouble()
{
    Double() = AreaDouble{};
}

void SetNotificationAreaAvailable(bool available)
{
    const bool appeared = available && !Double().available;
    Double().available = available;
    if (appeared)
        AnnounceTaskbarCreated();
}

bool ClickNotifyIcon(HWND hwnd, UINT id, NotifyClick click)
{
    const NotifyIcon* icon = Find(hwnd, id);
    if (!icon)
        return false;
    DeliverClick(*icon, click);
    return true;
}

bool ClickNotifyBalloon(HWND hwnd, UINT id)
{
    const NotifyIcon* icon = Find(hwnd, id);
    if (!icon || icon->balloon.shown == 0)
        return false;
    DeliverBalloonClick(*icon);
    return true;
}

bool GetNotifyBalloon(HWND hwnd, UINT id, NotifyBalloon* out)
{
    const NotifyIcon* icon = Find(hwnd, id);
    if (!icon)
        return false;
    if (out)
        *out = icon->balloon;
    return true;
}

int GetNotifyIconVersion(HWND hwnd, UINT id)
{
    const NotifyIcon* icon = Find(hwnd, id);
    return icon ? static_cast<int>(icon->version) : -1;
}

bool NotifyIconHasFocus(HWND hwnd, UINT id)
{
    const NotifyIcon* icon = Find(hwnd, id);
    return icon && icon->focused;
}
} // namespace win
