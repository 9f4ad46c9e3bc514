// System parameters, installed font families and changing the system colours.

#include "GdiObjects.h"
#include "WindowSystem.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/Monitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStyleHints>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace win
{
void SetSysColorValues(int count, const INT* elements, const COLORREF* values);
}

namespace
{
constexpr UINT kMetricsSize = 500;       // without iPaddedBorderWidth
constexpr UINT kMetricsSizeVista = 504;  // with it

LOGFONTW SegoeUi(LONG height, LONG weight)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    const char16_t face[] = u"Segoe UI";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return lf;
}
// fontconfig's generic names, which Qt lists beside the real families.
bool IsGenericAlias(const QString& name)
{
    static const char* const generic[] = {"Sans Serif", "Sans", "Serif", "Monospace", "Mono", "sans-serif",
                                          "serif", "monospace", "cursive", "fantasy", "system-ui", "emoji", "math"};
    for (const char* g : generic)
        if (name.compare(QLatin1String(g), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

namespace
{
std::mutex wallpaperLock;
win::WallpaperSetter wallpaperSetter;

// The portal's Wallpaper interface, as the desktop offers it to sandboxed and plain programs alike.
bool SetThroughPortal(const std::u16string& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Wallpaper"), bus);
    if (!portal.isValid())
        return false;
    QVariantMap options;
    options.insert(QStringLiteral("show-preview"), false);
    options.insert(QStringLiteral("set-on"), QStringLiteral("background"));
    const QString uri = QUrl::fromLocalFile(QString::fromUtf16(path.data(), qsizetype(path.size()))).toString();
    const QDBusMessage reply = portal.call(QStringLiteral("SetWallpaperURI"), QString(), uri, options);
    return reply.type() == QDBusMessage::ReplyMessage;
}

BOOL SetWallpaper(PVOID pvParam)
{
    const std::u16string path = pvParam ? std::u16string(static_cast<const char16_t*>(pvParam)) : std::u16string();
    if (path.empty())
        return TRUE; // no wallpaper: nothing the portal can be told
    win::WallpaperSetter setter;
    {
        std::lock_guard<std::mutex> guard(wallpaperLock);
        setter = wallpaperSetter;
    }
    if (setter ? setter(path) : SetThroughPortal(path))
        return TRUE;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
} // namespace

win::WallpaperSetter win::SetWallpaperSetter(WallpaperSetter setter)
{
    std::lock_guard<std::mutex> guard(wallpaperLock);
    std::swap(wallpaperSetter, setter);
    return setter;
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT)
{
    if (action == SPI_SETDESKWALLPAPER)
        return SetWallpaper(pvParam);
    if (action == SPI_GETWHEELSCROLLLINES && pvParam)
    {
        constexpr int kDefaultLines = 3;
        const int lines = QGuiApplication::instance() ? QGuiApplication::styleHints()->wheelScrollLines() : kDefaultLines;
        *static_cast<UINT*>(pvParam) = static_cast<UINT>(std::max(0, lines));
        return TRUE;
    }
    if (action == SPI_GETWORKAREA && pvParam)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
            return FALSE;
        *static_cast<RECT*>(pvParam) = info.rcWork;
        return TRUE;
    }
    if (action != SPI_GETNONCLIENTMETRICS || !pvParam)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* out = static_cast<NONCLIENTMETRICSW*>(pvParam);
    const UINT size = out->cbSize;
    if ((size != kMetricsSize && size != kMetricsSizeVista) || (uiParam != 0 && uiParam != size))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    NONCLIENTMETRICSW m{};
    m.cbSize = size;
    m.iBorderWidth = 1;
    m.iScrollWidth = m.iScrollHeight = 17;
    m.iCaptionWidth = m.iCaptionHeight = 22;
    m.lfCaptionFont = SegoeUi(-12, FW_NORMAL);
    m.iSmCaptionWidth = m.iSmCaptionHeight = 16;
    m.lfSmCaptionFont = SegoeUi(-12, FW_NORMAL);
    m.iMenuWidth = m.iMenuHeight = 19;
    m.lfMenuFont = SegoeUi(-12, FW_NORMAL);
    m.lfStatusFont = SegoeUi(-12, FW_NORMAL);
    m.lfMessageFont = SegoeUi(-12, FW_NORMAL);
    m.iPaddedBorderWidth = 4;
    std::memcpy(out, &m, size);
    return TRUE;
}

int GetTextCharsetInfo(HDC hdc, LPFONTSIGNATURE signature, DWORD)
{
    if (signature)
        *signature = FONTSIGNATURE{};
    auto dc = win::FindDc(hdc);
    if (!dc)
        return DEFAULT_CHARSET;
    const BYTE asked = win::CurrentFont(*dc)->lf.lfCharSet;
    // The realised font has the user's character set for DEFAULT_CHARSET:
    // the ANSI code page is UTF-8, which GDI counts as ANSI.
    return asked == DEFAULT_CHARSET ? ANSI_CHARSET : asked;
}

int GetTextCharset(HDC hdc) { return GetTextCharsetInfo(hdc, nullptr, 0); }

int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW filter, FONTENUMPROCW proc, LPARAM lParam, DWORD)
{
    const bool named = filter && filter->lfFaceName[0];
    return EnumFontFamiliesW(hdc, named ? filter->lfFaceName : nullptr, proc, lParam);
}

int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam)
{
    if (!proc)
        return 0;
    win::EnsureGui();
    int answer = 1;
    // Qt names a family that several foundries make "Family [foundry]";
    // each family is listed once, by its own name.
    QStringList names;
    for (QString name : QFontDatabase::families())
    {
        if (QFontDatabase::isPrivateFamily(name) || IsGenericAlias(name))
            continue;
        const qsizetype bracket = name.indexOf(QStringLiteral(" ["));
        if (bracket > 0 && name.endsWith(u']'))
            name.truncate(bracket);
        if (!names.contains(name))
            names.push_back(name);
    }
    for (const QString& name : names)
    {
        const std::u16string wide(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<std::size_t>(name.size()));
        if (family && _wcsicmp(wide.c_str(), family) != 0)
            continue;
        LOGFONTW lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        const bool fixed = QFontDatabase::isFixedPitch(name);
        lf.lfPitchAndFamily = static_cast<BYTE>((fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
        const std::size_t n = std::min<std::size_t>(wide.size(), LF_FACESIZE - 1);
        std::copy_n(wide.data(), n, lf.lfFaceName);
        TEXTMETRICW tm{};
        tm.tmHeight = 15;
        tm.tmAscent = 12;
        tm.tmDescent = 3;
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = ANSI_CHARSET;
        // Scalable outline fonts count as TrueType, the others as raster fonts.
        const DWORD type = QFontDatabase::isSmoothlyScalable(name) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        answer = proc(&lf, &tm, type, lParam);
        if (answer == 0)
            break;
    }
    return answer;
}

BOOL SetSysColors(int count, const INT* elements, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!elements || !values)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    win::SetSysColorValues(count, elements, values);
    // Every top-level window hears of it, and repaints with the new colours.
    std::vector<HWND> top;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&top));
    for (HWND h : top)
    {
        SendMessageW(h, WM_SYSCOLORCHANGE, 0, 0);
        InvalidateRect(h, nullptr, TRUE);
    }
    return TRUE;
}
