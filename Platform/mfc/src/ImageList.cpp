/*
 * Fills an empty image list wrapper, either with a ready handle or by cutting a bitmap resource
 * into cells, and refuses when a list is already held.
 */
#include "Platform/mfc/ImageList.h"

#include "Platform/windows/Resource.h"

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    if (m_hImageList)
        return FALSE;
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(nBitmapID));
    BITMAP bm{};
    // The width must be positive because it divides the bitmap width below: 64 pixels at cx 16
    // make 4 cells.
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || cx <= 0)
    {
        if (bitmap)
            ::DeleteObject(bitmap);
        return FALSE;
    }
    const bool masked = crMask != CLR_NONE;
    BOOL ok = Create(cx, bm.bmHeight, ILC_COLOR32 | (masked ? ILC_MASK : 0), bm.bmWidth / cx, nGrow);
    // Both add calls return the index of the first new image, or -1 on failure.
    if (ok)
        ok = (masked ? ImageList_AddMasked(m_hImageList, bitmap, crMask) : ImageList_Add(m_hImageList, bitmap, nullptr)) >= 0;
    ::DeleteObject(bitmap);
    if (!ok)
        DeleteImageList();
    return ok;
}
