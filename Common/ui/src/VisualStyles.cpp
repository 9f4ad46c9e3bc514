// The visual-styles wrapper: the library loaded once by name, each function
// resolved on its first call to the library's export or to its fallback.

#include "Common/ui/VisualStyles.h"

#include <functional>
#include <vector>

namespace
{
bool tried = false;
HMODULE library = nullptr;
int lookups = 0;
std::vector<std::function<void()>> resolved; // forgets each resolved entry (tests)

// The entry point of `name`: the library's when it exports it, else the
// fallback; resolved on the first call only.
template <class R, class... A, class... Args>
R Call(R (*&entry)(A...), const char* name, R (*fallback)(A...), Args&&... args)
{
    if (!entry)
    {
        void* address = nullptr;
        if (UxTheme_Load())
        {
            ++lookups;
            address = win::GetLayerProcAddress(library, name);
        }
        entry = address ? reinterpret_cast<R (*)(A...)>(address) : fallback;
        resolved.push_back([&entry] { entry = nullptr; });
    }
    return entry(std::forward<Args>(args)...);
}

// Entry points, null until resolved.
PFN_OpenThemeData openThemeData = nullptr;
PFN_CloseThemeData closeThemeData = nullptr;
PFN_DrawThemeBackground drawThemeBackground = nullptr;
HRESULT (*drawThemeText)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) = nullptr;
HRESULT (*getThemeBackgroundContentRect)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
HRESULT (*getThemeBackgroundExtent)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
HRESULT (*getThemePartSize)(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE*) = nullptr;
HRESULT (*getThemeTextExtent)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) = nullptr;
HRESULT (*getThemeTextMetrics)(HTHEME, HDC, int, int, TEXTMETRICW*) = nullptr;
HRESULT (*getThemeBackgroundRegion)(HTHEME, HDC, int, int, const RECT*, HRGN*) = nullptr;
HRESULT (*hitTestThemeBackground)(HTHEME, HDC, int, int, DWORD, const RECT*, HRGN, POINT, WORD*) = nullptr;
HRESULT (*drawThemeEdge)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) = nullptr;
HRESULT (*drawThemeIcon)(HTHEME, HDC, int, int, const RECT*, HIMAGELIST, int) = nullptr;
BOOL (*isThemePartDefined)(HTHEME, int, int) = nullptr;
BOOL (*isThemeBackgroundPartiallyTransparent)(HTHEME, int, int) = nullptr;
HRESULT (*getThemeColor)(HTHEME, int, int, int, COLORREF*) = nullptr;
HRESULT (*getThemeMetric)(HTHEME, HDC, int, int, int, int*) = nullptr;
HRESULT (*getThemeString)(HTHEME, int, int, int, LPWSTR, int) = nullptr;
HRESULT (*getThemeBool)(HTHEME, int, int, int, BOOL*) = nullptr;
HRESULT (*getThemeInt)(HTHEME, int, int, int, int*) = nullptr;
HRESULT (*getThemeEnumValue)(HTHEME, int, int, int, int*) = nullptr;
HRESULT (*getThemePosition)(HTHEME, int, int, int, POINT*) = nullptr;
HRESULT (*getThemeFont)(HTHEME, HDC, int, int, int, LOGFONTW*) = nullptr;
HRESULT (*getThemeRect)(HTHEME, int, int, int, RECT*) = nullptr;
HRESULT (*getThemeMargins)(HTHEME, HDC, int, int, int, RECT*, MARGINS*) = nullptr;
HRESULT (*getThemeIntList)(HTHEME, int, int, int, INTLIST*) = nullptr;
HRESULT (*getThemePropertyOrigin)(HTHEME, int, int, int, PROPERTYORIGIN*) = nullptr;
HRESULT (*getThemeFilename)(HTHEME, int, int, int, LPWSTR, int) = nullptr;
COLORREF (*getThemeSysColor)(HTHEME, int) = nullptr;
HBRUSH (*getThemeSysColorBrush)(HTHEME, int) = nullptr;
BOOL (*getThemeSysBool)(HTHEME, int) = nullptr;
int (*getThemeSysSize)(HTHEME, int) = nullptr;
HRESULT (*getThemeSysFont)(HTHEME, int, LOGFONTW*) = nullptr;
HRESULT (*getThemeSysString)(HTHEME, int, LPWSTR, int) = nullptr;
HRESULT (*getThemeSysInt)(HTHEME, int, int*) = nullptr;
HRESULT (*setWindowTheme)(HWND, LPCWSTR, LPCWSTR) = nullptr;
PFN_IsThemeActive isThemeActive = nullptr;
PFN_IsAppThemed isAppThemed = nullptr;
HTHEME (*getWindowTheme)(HWND) = nullptr;
HRESULT (*enableThemeDialogTexture)(HWND, DWORD) = nullptr;
BOOL (*isThemeDialogTextureEnabled)(HWND) = nullptr;
DWORD (*getThemeAppProperties)() = nullptr;
void (*setThemeAppProperties)(DWORD) = nullptr;
HRESULT (*getCurrentThemeName)(LPWSTR, int, LPWSTR, int, LPWSTR, int) = nullptr;
HRESULT (*getThemeDocumentationProperty)(LPCWSTR, LPCWSTR, LPWSTR, int) = nullptr;
PFN_DrawThemeParentBackground drawThemeParentBackground = nullptr;
HRESULT (*enableTheming)(BOOL) = nullptr;

constexpr COLORREF kWhite = 0x00FFFFFF;
} // namespace

bool UxTheme_Load()
{
    if (!tried)
    {
        tried = true;
        library = win::LoadLayerLibrary(u"UxTheme.dll");
    }
    return library != nullptr;
}

int UxTheme_LookupCountForTests() { return lookups; }

void UxTheme_ResetForTests()
{
    for (auto& forget : resolved)
        forget();
    resolved.clear();
    if (library)
        win::FreeLayerLibrary(library);
    library = nullptr;
    tried = false;
    lookups = 0;
}

HRESULT UxTheme_SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList)
{
    return Call(setWindowTheme, "SetWindowTheme", +[](HWND, LPCWSTR, LPCWSTR) { return E_FAIL; }, hwnd, subAppName,
                subIdList);
}
BOOL UxTheme_IsThemeActive() { return Call(isThemeActive, "IsThemeActive", +[]() -> BOOL { return FALSE; }); }
BOOL UxTheme_IsAppThemed() { return Call(isAppThemed, "IsAppThemed", +[]() -> BOOL { return FALSE; }); }
HTHEME UxTheme_GetWindowTheme(HWND hwnd)
{
    return Call(getWindowTheme, "GetWindowTheme", +[](HWND) -> HTHEME { return nullptr; }, hwnd);
}
HRESULT UxTheme_EnableThemeDialogTexture(HWND hwnd, DWORD flags)
{
    return Call(enableThemeDialogTexture, "EnableThemeDialogTexture", +[](HWND, DWORD) { return E_FAIL; }, hwnd,
                flags);
}
BOOL UxTheme_IsThemeDialogTextureEnabled(HWND hwnd)
{
    return Call(isThemeDialogTextureEnabled, "IsThemeDialogTextureEnabled", +[](HWND) -> BOOL { return FALSE; },
                hwnd);
}
DWORD UxTheme_GetThemeAppProperties()
{
    return Call(getThemeAppProperties, "GetThemeAppProperties", +[]() -> DWORD { return 0; });
}
void UxTheme_SetThemeAppProperties(DWORD flags)
{
    Call(setThemeAppProperties, "SetThemeAppProperties", +[](DWORD) {}, flags);
}
HRESULT UxTheme_GetCurrentThemeName(LPWSTR themeFileName, int maxNameChars, LPWSTR colorBuff, int maxColorChars,
                                    LPWSTR sizeBuff, int maxSizeChars)
{
    return Call(getCurrentThemeName, "GetCurrentThemeName",
                +[](LPWSTR, int, LPWSTR, int, LPWSTR, int) { return E_FAIL; }, themeFileName, maxNameChars,
                colorBuff, maxColorChars, sizeBuff, maxSizeChars);
}
HRESULT UxTheme_GetThemeDocumentationProperty(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value, int maxChars)
{
    return Call(getThemeDocumentationProperty, "GetThemeDocumentationProperty",
                +[](LPCWSTR, LPCWSTR, LPWSTR, int) { return E_FAIL; }, themeName, propertyName, value, maxChars);
}
HRESULT UxTheme_DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* rect)
{
    return Call(drawThemeParentBackground, "DrawThemeParentBackground",
                +[](HWND, HDC, const RECT*) { return E_FAIL; }, hwnd, hdc, rect);
}
HRESULT UxTheme_EnableTheming(BOOL enable)
{
    return Call(enableTheming, "EnableTheming", +[](BOOL) { return E_FAIL; }, enable);
}

// ---- CThemeData ------------------------------------------------------------------------------------
bool CThemeData::Open(HWND hwnd, LPCWSTR classList)
{
    Close();
    m_hTheme = Call(openThemeData, "OpenThemeData", +[](HWND, LPCWSTR) -> HTHEME { return nullptr; }, hwnd,
                    classList);
    return m_hTheme != nullptr;
}

void CThemeData::Attach(HTHEME theme)
{
    Close();
    m_hTheme = theme;
}

void CThemeData::Close()
{
    if (!m_hTheme)
        return;
    Call(closeThemeData, "CloseThemeData", +[](HTHEME) { return E_FAIL; }, m_hTheme);
    m_hTheme = nullptr;
}

HRESULT CThemeData::DrawThemeBackground(HDC hdc, int part, int state, const RECT* rect, const RECT* clip) const
{
    return Call(drawThemeBackground, "DrawThemeBackground",
                +[](HTHEME, HDC, int, int, const RECT*, const RECT*) { return E_FAIL; }, m_hTheme, hdc, part, state,
                rect, clip);
}
HRESULT CThemeData::DrawThemeText(HDC hdc, int part, int state, LPCWSTR text, int count, DWORD flags, DWORD flags2,
                                  const RECT* rect) const
{
    return Call(drawThemeText, "DrawThemeText",
                +[](HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) { return E_FAIL; }, m_hTheme, hdc,
                part, state, text, count, flags, flags2, rect);
}
HRESULT CThemeData::GetThemeBackgroundContentRect(HDC hdc, int part, int state, const RECT* bounding,
                                                  RECT* content) const
{
    return Call(getThemeBackgroundContentRect, "GetThemeBackgroundContentRect",
                +[](HTHEME, HDC, int, int, const RECT*, RECT*) { return E_FAIL; }, m_hTheme, hdc, part, state,
                bounding, content);
}
HRESULT CThemeData::GetThemeBackgroundExtent(HDC hdc, int part, int state, const RECT* content, RECT* extent) const
{
    return Call(getThemeBackgroundExtent, "GetThemeBackgroundExtent",
                +[](HTHEME, HDC, int, int, const RECT*, RECT*) { return E_FAIL; }, m_hTheme, hdc, part, state, content,
                extent);
}
HRESULT CThemeData::GetThemePartSize(HDC hdc, int part, int state, const RECT* rect, THEMESIZE size, SIZE* out) const
{
    return Call(getThemePartSize, "GetThemePartSize",
                +[](HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE*) { return E_FAIL; }, m_hTheme, hdc, part,
                state, rect, size, out);
}
HRESULT CThemeData::GetThemeTextExtent(HDC hdc, int part, int state, LPCWSTR text, int count, DWORD flags,
                                       const RECT* bounding, RECT* extent) const
{
    return Call(getThemeTextExtent, "GetThemeTextExtent",
                +[](HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) { return E_FAIL; }, m_hTheme, hdc,
                part, state, text, count, flags, bounding, extent);
}
HRESULT CThemeData::GetThemeTextMetrics(HDC hdc, int part, int state, TEXTMETRICW* metrics) const
{
    return Call(getThemeTextMetrics, "GetThemeTextMetrics", +[](HTHEME, HDC, int, int, TEXTMETRICW*) { return E_FAIL; },
                m_hTheme, hdc, part, state, metrics);
}
HRESULT CThemeData::GetThemeBackgroundRegion(HDC hdc, int part, int state, const RECT* rect, HRGN* region) const
{
    return Call(getThemeBackgroundRegion, "GetThemeBackgroundRegion",
                +[](HTHEME, HDC, int, int, const RECT*, HRGN*) { return E_FAIL; }, m_hTheme, hdc, part, state, rect,
                region);
}
HRESULT CThemeData::HitTestThemeBackground(HDC hdc, int part, int state, DWORD options, const RECT* rect, HRGN region,
                                           POINT test, WORD* hitCode) const
{
    return Call(hitTestThemeBackground, "HitTestThemeBackground",
                +[](HTHEME, HDC, int, int, DWORD, const RECT*, HRGN, POINT, WORD*) { return E_FAIL; }, m_hTheme, hdc,
                part, state, options, rect, region, test, hitCode);
}
HRESULT CThemeData::DrawThemeEdge(HDC hdc, int part, int state, const RECT* dest, UINT edge, UINT flags,
                                  RECT* content) const
{
    return Call(drawThemeEdge, "DrawThemeEdge",
                +[](HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) { return E_FAIL; }, m_hTheme, hdc, part,
                state, dest, edge, flags, content);
}
HRESULT CThemeData::DrawThemeIcon(HDC hdc, int part, int state, const RECT* rect, HIMAGELIST images, int image) const
{
    return Call(drawThemeIcon, "DrawThemeIcon",
                +[](HTHEME, HDC, int, int, const RECT*, HIMAGELIST, int) { return E_FAIL; }, m_hTheme, hdc, part,
                state, rect, images, image);
}
BOOL CThemeData::IsThemePartDefined(int part, int state) const
{
    return Call(isThemePartDefined, "IsThemePartDefined", +[](HTHEME, int, int) -> BOOL { return FALSE; }, m_hTheme,
                part, state);
}
BOOL CThemeData::IsThemeBackgroundPartiallyTransparent(int part, int state) const
{
    return Call(isThemeBackgroundPartiallyTransparent, "IsThemeBackgroundPartiallyTransparent",
                +[](HTHEME, int, int) -> BOOL { return FALSE; }, m_hTheme, part, state);
}
HRESULT CThemeData::GetThemeColor(int part, int state, int property, COLORREF* color) const
{
    return Call(getThemeColor, "GetThemeColor", +[](HTHEME, int, int, int, COLORREF*) { return E_FAIL; }, m_hTheme,
                part, state, property, color);
}
HRESULT CThemeData::GetThemeMetric(HDC hdc, int part, int state, int property, int* value) const
{
    return Call(getThemeMetric, "GetThemeMetric", +[](HTHEME, HDC, int, int, int, int*) { return E_FAIL; }, m_hTheme,
                hdc, part, state, property, value);
}
HRESULT CThemeData::GetThemeString(int part, int state, int property, LPWSTR buffer, int maxChars) const
{
    return Call(getThemeString, "GetThemeString", +[](HTHEME, int, int, int, LPWSTR, int) { return E_FAIL; },
                m_hTheme, part, state, property, buffer, maxChars);
}
HRESULT CThemeData::GetThemeBool(int part, int state, int property, BOOL* value) const
{
    return Call(getThemeBool, "GetThemeBool", +[](HTHEME, int, int, int, BOOL*) { return E_FAIL; }, m_hTheme, part,
                state, property, value);
}
HRESULT CThemeData::GetThemeInt(int part, int state, int property, int* value) const
{
    return Call(getThemeInt, "GetThemeInt", +[](HTHEME, int, int, int, int*) { return E_FAIL; }, m_hTheme, part, state,
                property, value);
}
HRESULT CThemeData::GetThemeEnumValue(int part, int state, int property, int* value) const
{
    return Call(getThemeEnumValue, "GetThemeEnumValue", +[](HTHEME, int, int, int, int*) { return E_FAIL; }, m_hTheme,
                part, state, property, value);
}
HRESULT CThemeData::GetThemePosition(int part, int state, int property, POINT* point) const
{
    return Call(getThemePosition, "GetThemePosition", +[](HTHEME, int, int, int, POINT*) { return E_FAIL; }, m_hTheme,
                part, state, property, point);
}
HRESULT CThemeData::GetThemeFont(HDC hdc, int part, int state, int property, LOGFONTW* font) const
{
    return Call(getThemeFont, "GetThemeFont", +[](HTHEME, HDC, int, int, int, LOGFONTW*) { return E_FAIL; }, m_hTheme,
                hdc, part, state, property, font);
}
HRESULT CThemeData::GetThemeRect(int part, int state, int property, RECT* rect) const
{
    return Call(getThemeRect, "GetThemeRect", +[](HTHEME, int, int, int, RECT*) { return E_FAIL; }, m_hTheme, part,
                state, property, rect);
}
HRESULT CThemeData::GetThemeMargins(HDC hdc, int part, int state, int property, RECT* rect, MARGINS* margins) const
{
    return Call(getThemeMargins, "GetThemeMargins", +[](HTHEME, HDC, int, int, int, RECT*, MARGINS*) { return E_FAIL; },
                m_hTheme, hdc, part, state, property, rect, margins);
}
HRESULT CThemeData::GetThemeIntList(int part, int state, int property, INTLIST* list) const
{
    return Call(getThemeIntList, "GetThemeIntList", +[](HTHEME, int, int, int, INTLIST*) { return E_FAIL; }, m_hTheme,
                part, state, property, list);
}
HRESULT CThemeData::GetThemePropertyOrigin(int part, int state, int property, PROPERTYORIGIN* origin) const
{
    return Call(getThemePropertyOrigin, "GetThemePropertyOrigin",
                +[](HTHEME, int, int, int, PROPERTYORIGIN*) { return E_FAIL; }, m_hTheme, part, state, property,
                origin);
}
HRESULT CThemeData::GetThemeFilename(int part, int state, int property, LPWSTR buffer, int maxChars) const
{
    return Call(getThemeFilename, "GetThemeFilename", +[](HTHEME, int, int, int, LPWSTR, int) { return E_FAIL; },
                m_hTheme, part, state, property, buffer, maxChars);
}
COLORREF CThemeData::GetThemeSysColor(int colorId) const
{
    return Call(getThemeSysColor, "GetThemeSysColor", +[](HTHEME, int) -> COLORREF { return kWhite; }, m_hTheme,
                colorId);
}
HBRUSH CThemeData::GetThemeSysColorBrush(int colorId) const
{
    return Call(getThemeSysColorBrush, "GetThemeSysColorBrush", +[](HTHEME, int) -> HBRUSH { return nullptr; },
                m_hTheme, colorId);
}
BOOL CThemeData::GetThemeSysBool(int boolId) const
{
    return Call(getThemeSysBool, "GetThemeSysBool", +[](HTHEME, int) -> BOOL { return FALSE; }, m_hTheme, boolId);
}
int CThemeData::GetThemeSysSize(int sizeId) const
{
    return Call(getThemeSysSize, "GetThemeSysSize", +[](HTHEME, int) -> int { return 0; }, m_hTheme, sizeId);
}
HRESULT CThemeData::GetThemeSysFont(int fontId, LOGFONTW* font) const
{
    return Call(getThemeSysFont, "GetThemeSysFont", +[](HTHEME, int, LOGFONTW*) { return E_FAIL; }, m_hTheme, fontId,
                font);
}
HRESULT CThemeData::GetThemeSysString(int stringId, LPWSTR buffer, int maxChars) const
{
    return Call(getThemeSysString, "GetThemeSysString", +[](HTHEME, int, LPWSTR, int) { return E_FAIL; }, m_hTheme,
                stringId, buffer, maxChars);
}
HRESULT CThemeData::GetThemeSysInt(int intId, int* value) const
{
    return Call(getThemeSysInt, "GetThemeSysInt", +[](HTHEME, int, int*) { return E_FAIL; }, m_hTheme, intId, value);
}
