// Window classes: registering them, finding them by name or atom, and the
// class data windows share.

#include "Remote.h"
#include "Siblings.h"
#include "WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace win
{
namespace
{
// Classes are registered, found and dropped from any thread.
std::mutex classMutex;
// Callers hold classMutex for as long as they use the returned list, since a push or erase can
// move its elements.
std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    // Built on the first call, so a class registered during static initialisation already finds a
    // constructed list.
    static std::vector<std::shared_ptr<WindowClass>> classes;
    return classes;
}
// Advanced only under classMutex. Unregistering a class does not give its atom back.
ATOM nextAtom = 0xC000;
} // namespace

// Only a-z is folded, by subtracting 32: 'e' (0x65) becomes 'E' (0x45), while accented letters
// must match exactly. "Edit" equals "EDIT"; with a = "Ed" the size check stops at i = 2, and with
// b = "Ed" the loop ends at i = 2, which is not a.size() = 4.
bool NameEquals(const std::u16string& a, LPCWSTR b)
{
    std::size_t i = 0;
    for (; b[i]; ++i)
    {
        if (i >= a.size())
            return false;
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return i == a.size();
}

// A value that fits in 16 bits is taken as an atom and never dereferenced; anything else must
// point to a null-terminated string.
bool ClassIs(const WindowClass& c, LPCWSTR name)
{
    return IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                : NameEquals(c.name, name);
}

// The result shares ownership, so the class stays alive for the caller even if another thread
// unregisters it meanwhile. Don't call this with classMutex held: the mutex is not recursive.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name)
{
    std::lock_guard lock(classMutex);
    for (auto& c : Classes())
        if (ClassIs(*c, name))
            return c;
    return nullptr;
}
} // namespace win

using namespace win;

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    // Negative extra sizes must be refused here, because cbClsExtra is converted to std::size_t
    // below and would become a huge allocation.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // With an atom in place of a string the name stays empty, and the class is then found by the
    // atom it is given below.
    if (!IS_INTRESOURCE(wc->lpszClassName))
        c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSm = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu is kept either as a number or as a copied string, so the caller's buffer need not
    // outlive the call.
    if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName))
        c->menuId = reinterpret_cast<ULONG_PTR>(wc->lpszMenuName);
    else if (wc->lpszMenuName)
        c->menuName = wc->lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    // Locked only now because FindClass above takes the same mutex.
    std::lock_guard lock(classMutex);
    c->atom = nextAtom++;
    Classes().push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values follow the member order of WNDCLASSEXW. The last one, the small icon, is null as
    // WNDCLASSW has no such member.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,  wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                   wc->hIcon,          wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    auto c = FindClass(className);
    if (!c)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class with live windows stays registered, so its name and atom keep finding it.
    if (c->windows > 0)
    {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::lock_guard lock(classMutex);
    auto& v = Classes();
    // Compares pointers, so only the entry found above goes. The object itself is freed when its
    // last shared_ptr does.
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW wc)
{
    // Without the null test, a null name would be looked up as atom 0.
    auto c = className ? FindClass(className) : nullptr;
    if (!c || !wc)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // cbSize is left as the caller set it.
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hIconSm = c->iconSm;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // The menu and class names handed out point into the class's own strings, not copies: they are
    // valid only while the class exists.
    wc->lpszMenuName = c->menuId ? MAKEINTRESOURCEW(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    wc->lpszClassName = c->name.empty() ? MAKEINTATOM(c->atom) : c->name.c_str();
    // Success is the atom, not TRUE: the first class gives 0xC000, so test for non-zero.
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc)
{
    // Filled in a local first, so the caller's structure stays untouched when the lookup fails.
    WNDCLASSEXW ex{};
    BOOL ok = GetClassInfoExW(instance, className, &ex);
    if (ok && wc)
        *wc = WNDCLASSW{ex.style,   ex.lpfnWndProc,   ex.cbClsExtra,   ex.cbWndExtra,   ex.hInstance,
                        ex.hIcon,   ex.hCursor,       ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return ok;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount)
{
    // Remote and sibling windows are answered by their owners before CheckWindow, which would set
    // an error for a handle it does not find.
    if (IsRemoteWindow(hwnd))
        return remote::GetClass(hwnd, name, maxCount);
    if (auto* other = sibling::Owner(hwnd))
        return other->getClass(hwnd, name, maxCount);
    auto w = CheckWindow(hwnd);
    if (!w || !name || maxCount <= 0)
        return 0;
    // One place is kept for the terminator: "Button" with maxCount 4 gives n = 3 and "But". A
    // class without a name gives an empty string and 0.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), maxCount - 1);
    std::copy_n(w->cls->name.data(), n, name);
    name[n] = 0;
    return n;
}

// Negative indexes name the fixed fields, and those from 0 up are byte offsets into the class's
// extra bytes. Zero can be a real value as well as a failure.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    auto& c = *w->cls;
    switch (index)
    {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    default:
        // The whole value must fit: with 16 extra bytes and 8-byte pointers, index 8 passes (8 + 8
        // = 16) and 9 does not. The sign is tested first, as a negative index would turn into a
        // huge offset.
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size())
        {
            ULONG_PTR v;
            // Copied bytewise because the offset need not be aligned.
            std::memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Writes to the class object that its windows share, so the change is seen through each of them,
// not just hwnd.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // Read before the switch overwrites it, as the old value is what the caller gets back.
    ULONG_PTR old = GetClassLongPtrW(hwnd, index);
    auto& c = *w->cls;
    switch (index)
    {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSm = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    // The module, the atom and the two extra sizes can be read but not set: their negative indexes
    // land here and fail with ERROR_INVALID_INDEX. Keeping clsExtra fixed keeps it equal to the
    // size of `extra`.
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size())
            std::memcpy(c.extra.data() + index, &value, sizeof value);
        else
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }
    return old;
}
