// GDI object wrappers and their temporary maps.

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"

#include "Platform/windows/SystemMetrics.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// Guards the map in Temps, so both lookup and clearing must hold it.
std::mutex tempMutex;
std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>& Temps()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> map;
    return map;
}
} // namespace

// A temporary wrapper only borrows its handle and must leave the object alive.
CGdiObject::~CGdiObject()
{
    if (!m_temporary)
        DeleteObject();
}

// Refuses a null handle, and refuses to overwrite one already held, which would otherwise be lost.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member first, so a second call finds nothing and returns FALSE instead of
    // deleting the handle twice.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    m_hObject = ::GetStockObject(nIndex);
    return m_hObject != nullptr;
}

// Gives the same wrapper for a repeated handle, as long as its type fits. A CPen wrapper also
// serves a request for CGdiObject, but a plain CGdiObject wrapper is replaced when a CPen is asked
// for.
template <class T> T* CGdiObject::TemporaryFor(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    std::lock_guard lock(tempMutex);
    auto& slot = Temps()[hObject];
    if (!slot || !dynamic_cast<T*>(slot.get()))
    {
        auto t = std::make_unique<T>();
        t->m_hObject = hObject;
        t->m_temporary = true;
        slot = std::move(t);
    }
    return static_cast<T*>(slot.get());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return TemporaryFor<CGdiObject>(h); }
CPen* CPen::FromHandle(HPEN h) { return TemporaryFor<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return TemporaryFor<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return TemporaryFor<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return TemporaryFor<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return TemporaryFor<CRgn>(h); }

// Destroys the wrappers but not the GDI objects, since each is marked temporary. Pointers obtained
// from FromHandle end here and must not be kept beyond this call.
void CGdiObject::DeleteTempMap()
{
    std::lock_guard lock(tempMutex);
    Temps().clear();
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) { return Attach(::CreatePatternBrush(*pBitmap)); }

BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }

// The size is in tenths of a point, so 120 means 12 points.
BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf{};
    lf.lfHeight = nPointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Stops after 31 characters; the zeroed structure supplies the terminator. A null name leaves
    // the face empty.
    for (int i = 0; lpszFaceName && lpszFaceName[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = lpszFaceName[i];
    return CreatePointFontIndirect(&lf, pDC);
}

// At 96 dpi a height of 120 becomes (120 * 96 + 360) / 720 = 16, stored as -16. The 360 rounds to
// the nearest pixel, and the minus sign asks for character height rather than cell height.
BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    // Works on a copy, so the caller's structure stays in tenths of a point.
    LOGFONTW lf = *lpLogFont;
    int dpi = pDC && pDC->m_hDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to a character height in pixels.
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(lf.lfHeight) * dpi + 360) / 720);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
