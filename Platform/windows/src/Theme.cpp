// The layer's visual-styles library ("UxTheme.dll") and the table of
// in-process libraries it is found through.

#include "Platform/windows/Theme.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win
{
namespace
{
// ---- theme handles ------------------------------------------------------------------------
enum class ThemeClass
{
    Button,
    Window
};

// Guards both the handle map and nextTheme. It is held just for lookups and updates, not while a
// theme is being drawn.
std::mutex themeMutex;
std::map<std::uintptr_t, ThemeClass>& Themes()
{
    static std::map<std::uintptr_t, ThemeClass> themes;
    return themes;
}
// Handles are plain numbers counted up under themeMutex, not pointers, so they are only good as
// keys of Themes() and must not be dereferenced.
std::uintptr_t nextTheme = 0x7A000000;

// Copies the class out under the lock, so the caller can go on drawing without holding it. `out`
// is left untouched when the handle is unknown or already closed.
bool FindTheme(HTHEME theme, ThemeClass& out)
{
    std::lock_guard lock(themeMutex);
    auto it = Themes().find(reinterpret_cast<std::uintptr_t>(theme));
    if (it == Themes().end())
        return false;
    out = it->second;
    return true;
}

// Folds the case of A to Z only; other characters must match exactly. Equal lengths are settled
// first, so one index serves both strings.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Opens the first class of the list ("BUTTON;WINDOW") the library draws.
HTHEME OpenThemeDataImpl(HWND, LPCWSTR classList)
{
    if (!classList)
        return nullptr;
    std::u16string_view list(classList);
    while (!list.empty())
    {
        // With "Foo; button" the first pass takes "Foo", finds no class and drops four characters;
        // the second takes " button", trims it to "button" and opens the Button class.
        auto end = list.find(u';');
        auto name = list.substr(0, end);
        while (!name.empty() && name.front() == u' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == u' ')
            name.remove_suffix(1);
        std::optional<ThemeClass> cls;
        if (SameName(name, u"BUTTON"))
            cls = ThemeClass::Button;
        else if (SameName(name, u"WINDOW"))
            cls = ThemeClass::Window;
        // Each successful open makes a new entry, even for a class that is already open, so each
        // handle needs its own close.
        if (cls)
        {
            std::lock_guard lock(themeMutex);
            std::uintptr_t handle = nextTheme++;
            Themes()[handle] = *cls;
            return reinterpret_cast<HTHEME>(handle);
        }
        // The last name has no separator after it. Without this exit, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (end == std::u16string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return nullptr;
}

HRESULT CloseThemeDataImpl(HTHEME theme)
{
    std::lock_guard lock(themeMutex);
    // erase returns the number of entries removed, so an unknown handle or a second close gives
    // E_HANDLE.
    return Themes().erase(reinterpret_cast<std::uintptr_t>(theme)) ? S_OK : E_HANDLE;
}

void Fill(HDC hdc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC hdc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(hdc, &r, brush);
    DeleteObject(brush);
}

// Weighs each channel in whole percent and truncates: 240 against 0 at 85 gives 240 * 85 / 100 =
// 204. A percentage of 100 gives `a`, 0 gives `b`; values outside that range are not clamped.
COLORREF Mix(COLORREF a, COLORREF b, int percentOfA)
{
    auto mix = [&](int x, int y) { return (x * percentOfA + y * (100 - percentOfA)) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// The flat push button: a plain face, one-pixel frame; hot and pressed faces
// move towards the highlight colour, the default button has a highlight frame.
void DrawPushButton(HDC hdc, const RECT& r, int state)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF fill = face;
    COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    // States not listed keep the plain face and shadow frame set above.
    switch (state)
    {
    case PBS_HOT: fill = Mix(face, highlight, 85); frame = highlight; break;
    case PBS_PRESSED: fill = Mix(face, highlight, 65); frame = highlight; break;
    case PBS_DISABLED: frame = Mix(frame, face, 50); break;
    case PBS_DEFAULTED: frame = highlight; break;
    default: break;
    }
    // The face covers the whole rectangle, edge pixels included, so the frame has to be drawn
    // after it.
    Fill(hdc, r, fill);
    Frame(hdc, r, frame);
}

// The flat close button: a square face (red while hot or pushed) with a
// cross of two two-pixel diagonals.
void DrawCloseButton(HDC hdc, const RECT& r, int state)
{
    COLORREF fill = GetSysColor(COLOR_BTNFACE);
    COLORREF cross = GetSysColor(COLOR_BTNTEXT);
    if (state == CBS_HOT)
    {
        fill = RGB(0xE8, 0x11, 0x23);
        cross = RGB(0xFF, 0xFF, 0xFF);
    }
    else if (state == CBS_PUSHED)
    {
        fill = RGB(0xA0, 0x0C, 0x18);
        cross = RGB(0xFF, 0xFF, 0xFF);
    }
    else if (state == CBS_DISABLED)
        cross = GetSysColor(COLOR_GRAYTEXT);
    Fill(hdc, r, fill);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The cross spans half the shorter edge less one, and is centred. A 20 by 18 button gives 18 /
    // 2 - 1 = 8, placed 6 from the left and 5 from the top. The lower bound of 0 keeps tiny
    // rectangles from giving a negative size.
    const int side = std::max(0, std::min(w, h) / 2 - 1);
    const int x = r.left + (w - side) / 2, y = r.top + (h - side) / 2;
    HPEN pen = CreatePen(PS_SOLID, 2, cross);
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, x, y, nullptr);
    LineTo(hdc, x + side, y + side);
    // LineTo leaves out its end point, so this diagonal starts one pixel in and aims one pixel
    // past the left edge to cover the same columns as the first.
    MoveToEx(hdc, x + side - 1, y, nullptr);
    LineTo(hdc, x - 1, y + side);
    // The pen must be out of the DC before it is deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
}

HRESULT DrawThemeBackgroundImpl(HTHEME theme, HDC hdc, int part, int state, const RECT* rect, const RECT* clip)
{
    ThemeClass cls;
    if (!FindTheme(theme, cls))
        return E_HANDLE;
    if (!hdc || !rect)
        return E_INVALIDARG;
    // A part number counts only together with its class: each class draws a single part, and any
    // other pairing is refused before the DC is touched.
    const bool drawn = (cls == ThemeClass::Button && part == BP_PUSHBUTTON) ||
                       (cls == ThemeClass::Window && part == WP_CLOSEBUTTON);
    if (!drawn)
        return E_INVALIDARG;
    // Saves the caller's clip region, so that the narrowing by `clip` ends with RestoreDC. All
    // early returns come before this, which keeps save and restore paired.
    int saved = SaveDC(hdc);
    if (clip)
        IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
    if (cls == ThemeClass::Button)
        DrawPushButton(hdc, *rect, state);
    else
        DrawCloseButton(hdc, *rect, state);
    RestoreDC(hdc, saved);
    return S_OK;
}

// The parent paints the area behind the child into the child's DC: the DC's
// origin moves to the parent's client origin for WM_ERASEBKGND and
// WM_PRINTCLIENT, clipped to `rect` (child coordinates) when one is given.
HRESULT DrawThemeParentBackgroundImpl(HWND hwnd, HDC hdc, const RECT* rect)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !hdc)
        return E_FAIL;
    POINT offset{0, 0};
    // Maps the child's origin into the parent. A child at (30, 40) gives that offset, and moving
    // the origin by (-30, -40) makes the parent's point (30, 40) land on the child's (0, 0).
    MapWindowPoints(hwnd, parent, &offset, 1);
    int saved = SaveDC(hdc);
    // Must come before the origin moves: afterwards the same numbers would be read as parent
    // coordinates.
    if (rect)
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    OffsetViewportOrgEx(hdc, -offset.x, -offset.y, nullptr);
    // SendMessageW returns after the parent has handled the message, so the background is down
    // before the content is printed over it, and both are finished before the DC is restored.
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
    RestoreDC(hdc, saved);
    return S_OK;
}

BOOL IsThemeActiveImpl() { return TRUE; }
BOOL IsAppThemedImpl() { return TRUE; }

// ---- the libraries ----------------------------------------------------------------------
struct Export
{
    const char* name;
    void* address;
};

struct LayerLibrary
{
    const char16_t* fileName;
    std::uintptr_t handle;
    std::vector<Export> exports;
    // Asked at every load rather than once, so the answer may change while the process runs.
    bool (*present)();
    std::atomic<int> loads{0};
};

bool ThemeLibraryPresent()
{
    // Only the exact value "1" hides the library; an unset variable or any other value leaves it
    // present.
    const char* classic = std::getenv("LUMIO_CLASSIC_THEME");
    return !(classic && std::strcmp(classic, "1") == 0);
}

// The atomic counter makes LayerLibrary neither copyable nor movable, so the list holds pointers.
// The list is built once, on first use, and the lookups here do not change it, so they take no
// lock.
std::vector<std::unique_ptr<LayerLibrary>>& Libraries()
{
    static std::vector<std::unique_ptr<LayerLibrary>> libraries = [] {
        std::vector<std::unique_ptr<LayerLibrary>> list;
        auto theme = std::make_unique<LayerLibrary>();
        theme->fileName = u"UxTheme.dll";
        // An identifier that ByHandle compares, not the address of a loaded module.
        theme->handle = 0x7B000000;
        theme->present = ThemeLibraryPresent;
        theme->exports = {
            {"OpenThemeData", reinterpret_cast<void*>(&OpenThemeDataImpl)},
            {"CloseThemeData", reinterpret_cast<void*>(&CloseThemeDataImpl)},
            {"DrawThemeBackground", reinterpret_cast<void*>(&DrawThemeBackgroundImpl)},
            {"DrawThemeParentBackground", reinterpret_cast<void*>(&DrawThemeParentBackgroundImpl)},
            {"IsThemeActive", reinterpret_cast<void*>(&IsThemeActiveImpl)},
            {"IsAppThemed", reinterpret_cast<void*>(&IsAppThemedImpl)},
        };
        list.push_back(std::move(theme));
        return list;
    }();
    return libraries;
}

LayerLibrary* ByHandle(HMODULE module)
{
    for (auto& l : Libraries())
        if (l->handle == reinterpret_cast<std::uintptr_t>(module))
            return l.get();
    return nullptr;
}

LayerLibrary* ByName(LPCWSTR fileName)
{
    if (!fileName)
        return nullptr;
    std::u16string_view name(fileName);
    // A path names the library by its last part.
    auto slash = name.find_last_of(u"/\\");
    // "C:\Windows\UXTHEME.DLL" is cut to "UXTHEME.DLL", which matches whatever its case. The
    // extension is part of the comparison, so "uxtheme" alone is not found.
    if (slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    for (auto& l : Libraries())
        if (SameName(name, l->fileName))
            return l.get();
    return nullptr;
}
} // namespace

HMODULE LoadLayerLibrary(LPCWSTR fileName)
{
    LayerLibrary* library = ByName(fileName);
    // An unknown name and a library that is switched off fail alike, so callers can take the same
    // fallback for both.
    if (!library || !library->present())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++library->loads;
    return reinterpret_cast<HMODULE>(library->handle);
}

// Export names are matched with their case, unlike library names. The caller must cast the address
// back to the exact signature of the function behind it.
void* GetLayerProcAddress(HMODULE module, LPCSTR name)
{
    LayerLibrary* library = ByHandle(module);
    if (!library || !name)
    {
        SetLastError(library ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (const Export& e : library->exports)
        if (std::strcmp(e.name, name) == 0)
            return e.address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLayerLibrary(HMODULE module)
{
    LayerLibrary* library = ByHandle(module);
    if (!library || library->loads <= 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only the count drops; the library's entry and its export addresses stay in place for the
    // next load.
    --library->loads;
    return TRUE;
}

int LayerLibraryLoadCount(LPCWSTR fileName)
{
    LayerLibrary* library = ByName(fileName);
    return library ? library->loads.load() : 0;
}
} // namespace win
