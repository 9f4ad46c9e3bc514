// The visual-styles library reached at run time, never linked.
//
// "UxTheme.dll" is loaded by name on the first call of any function here and
// stays loaded; each theme function is looked up by its name the first time
// it is called and the answer (the library's function, or the function's
// fixed fallback when the library or the function is missing) is kept. So
// callers can always call and test the result: without visual styles every
// call gives its fallback (E_FAIL, 0, or white for GetThemeSysColor) and
// writes nothing to its outputs. User-interface thread; no locks.
#pragma once

#include "Platform/windows/ImageList.h"
#include "Platform/windows/Theme.h"

// Loads the library on the first call only; whether it is loaded.
bool UxTheme_Load();

HRESULT UxTheme_SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
BOOL UxTheme_IsThemeActive();
BOOL UxTheme_IsAppThemed();
HTHEME UxTheme_GetWindowTheme(HWND hwnd);
HRESULT UxTheme_EnableThemeDialogTexture(HWND hwnd, DWORD flags);
BOOL UxTheme_IsThemeDialogTextureEnabled(HWND hwnd);
DWORD UxTheme_GetThemeAppProperties();
void UxTheme_SetThemeAppProperties(DWORD flags);
HRESULT UxTheme_GetCurrentThemeName(LPWSTR themeFileName, int maxNameChars, LPWSTR colorBuff, int maxColorChars,
                                    LPWSTR sizeBuff, int maxSizeChars);
HRESULT UxTheme_GetThemeDocumentationProperty(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value, int maxChars);
HRESULT UxTheme_DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* rect);
HRESULT UxTheme_EnableTheming(BOOL enable);

// Tests: how many names were looked up in the library, and the state before
// the first call (nothing loaded or resolved).
int UxTheme_LookupCountForTests();
void UxTheme_ResetForTests();

// Owns one theme handle and passes it as the first argument of the theme
// functions (also when it holds none: the function then gets NULL).
class CThemeData
{
public:
    CThemeData() = default;
    CThemeData(HWND hwnd, LPCWSTR classList) { Open(hwnd, classList); }
    ~CThemeData() { Close(); }
    CThemeData(const CThemeData&) = delete;
    CThemeData& operator=(const CThemeData&) = delete;

    // Closes the held handle, opens the classes; whether a handle came back.
    bool Open(HWND hwnd, LPCWSTR classList);
    // Closes the held handle and holds `theme`.
    void Attach(HTHEME theme);
    // Closes the held handle (CloseThemeData only when one is held).
    void Close();
    HTHEME GetHandle() const { return m_hTheme; }
    bool IsNull() const { return m_hTheme == nullptr; }

    HRESULT DrawThemeBackground(HDC hdc, int part, int state, const RECT* rect, const RECT* clip) const;
    HRESULT DrawThemeText(HDC hdc, int part, int state, LPCWSTR text, int count, DWORD flags, DWORD flags2,
                          const RECT* rect) const;
    HRESULT GetThemeBackgroundContentRect(HDC hdc, int part, int state, const RECT* bounding, RECT* content) const;
    HRESULT GetThemeBackgroundExtent(HDC hdc, int part, int state, const RECT* content, RECT* extent) const;
    HRESULT GetThemePartSize(HDC hdc, int part, int state, const RECT* rect, THEMESIZE size, SIZE* out) const;
    HRESULT GetThemeTextExtent(HDC hdc, int part, int state, LPCWSTR text, int count, DWORD flags,
                               const RECT* bounding, RECT* extent) const;
    HRESULT GetThemeTextMetrics(HDC hdc, int part, int state, TEXTMETRICW* metrics) const;
    HRESULT GetThemeBackgroundRegion(HDC hdc, int part, int state, const RECT* rect, HRGN* region) const;
    HRESULT HitTestThemeBackground(HDC hdc, int part, int state, DWORD options, const RECT* rect, HRGN region,
                                   POINT test, WORD* hitCode) const;
    HRESULT DrawThemeEdge(HDC hdc, int part, int state, const RECT* dest, UINT edge, UINT flags, RECT* content) const;
    HRESULT DrawThemeIcon(HDC hdc, int part, int state, const RECT* rect, HIMAGELIST images, int image) const;
    BOOL IsThemePartDefined(int part, int state) const;
    BOOL IsThemeBackgroundPartiallyTransparent(int part, int state) const;
    HRESULT GetThemeColor(int part, int state, int property, COLORREF* color) const;
    HRESULT GetThemeMetric(HDC hdc, int part, int state, int property, int* value) const;
    HRESULT GetThemeString(int part, int state, int property, LPWSTR buffer, int maxChars) const;
    HRESULT GetThemeBool(int part, int state, int property, BOOL* value) const;
    HRESULT GetThemeInt(int part, int state, int property, int* value) const;
    HRESULT GetThemeEnumValue(int part, int state, int property, int* value) const;
    HRESULT GetThemePosition(int part, int state, int property, POINT* point) const;
    HRESULT GetThemeFont(HDC hdc, int part, int state, int property, LOGFONTW* font) const;
    HRESULT GetThemeRect(int part, int state, int property, RECT* rect) const;
    HRESULT GetThemeMargins(HDC hdc, int part, int state, int property, RECT* rect, MARGINS* margins) const;
    HRESULT GetThemeIntList(int part, int state, int property, INTLIST* list) const;
    HRESULT GetThemePropertyOrigin(int part, int state, int property, PROPERTYORIGIN* origin) const;
    HRESULT GetThemeFilename(int part, int state, int property, LPWSTR buffer, int maxChars) const;
    COLORREF GetThemeSysColor(int colorId) const;
    HBRUSH GetThemeSysColorBrush(int colorId) const;
    BOOL GetThemeSysBool(int boolId) const;
    int GetThemeSysSize(int sizeId) const;
    HRESULT GetThemeSysFont(int fontId, LOGFONTW* font) const;
    HRESULT GetThemeSysString(int stringId, LPWSTR buffer, int maxChars) const;
    HRESULT GetThemeSysInt(int intId, int* value) const;

private:
    HTHEME m_hTheme = nullptr;
};
