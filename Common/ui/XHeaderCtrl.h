// CXHeaderCtrl: the column header of the editable report list (XListCtrl.h),
// which subclasses the list view's own header with it. Every item is painted
// here in the button colours: an image at the left (the report list keeps a
// column's check state in the image index: 0 none, 1 unchecked, 2 checked),
// an optional bitmap at the right, and the caption centred between them in
// blue. Owner-drawn items are left empty.
#pragma once

#include "Platform/mfc/CommonControls.h"

class CXHeaderCtrl : public CHeaderCtrl
{
public:
    CXHeaderCtrl();

    void SetSpacing(int spacing) { m_spacing = spacing; }
    int GetSpacing() const { return m_spacing; }
    void EnableDoubleBuffering(BOOL enable) { m_doubleBuffer = enable; }

    // A whole owner-drawn item: nothing is drawn here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // Image, bitmap and caption of one item within `rect`.
    virtual void DrawItem(CDC* pDC, CRect rect, LPHDITEMW lphdi);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSysColorChange();
    LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LoadColours();
    void Paint(CDC* dc);

    BOOL m_doubleBuffer = TRUE;
    int m_spacing = 6;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    COLORREF m_highlight = 0, m_shadow = 0, m_face = 0, m_text = 0;
};
