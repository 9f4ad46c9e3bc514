// Off-screen device contexts for flicker-free painting: drawing goes to a
// memory bitmap the size of a rectangle of the target, and the destructor
// copies it to the target in one go. Logical coordinates stay those of the
// target (the memory DC's window origin is the rectangle's top-left).
//
//     void CMyCtrl::OnPaint()
//     {
//         CPaintDC paint(this);
//         CRect client;
//         GetClientRect(&client);
//         CBufferMemDC dc(&paint, client, RGB(255, 255, 255));
//         dc.FillSolidRect(...);   // into the buffer
//     }                            // copied to the window here
//
// The three differ only in how the buffer starts: CMemDC with the target's
// background colour (over its clip box when no rectangle is given), CMemDC2
// with the target's background colour or a copy of what the target shows,
// CBufferMemDC with a given colour.
//
// The buffer takes the target's mapping mode and extents, so a target in
// another mapping mode than MM_TEXT gets a bitmap sized in device pixels and
// the same logical coordinates. The block lands where the area's top-left is
// on the target when the object goes: an origin moved meanwhile moves it. A
// printing target is drawn on directly.
#pragma once

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"

class COffscreenDC : public CDC
{
public:
    ~COffscreenDC() override;
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    // The rectangle of the target the buffer covers, in its logical coordinates.
    const CRect& GetArea() const { return m_area; }

protected:
    enum class Start
    {
        TargetBackground,
        CopyOfTarget,
        Colour,
    };
    COffscreenDC(CDC* target, const CRect& area, Start start, COLORREF colour);

private:
    CDC* m_target;
    CRect m_area;   // logical, of the target
    CRect m_device; // the area in the target's device pixels at construction
    bool m_memory;  // false: a printing target drawn on directly
    CBitmap m_bitmap;
    HGDIOBJ m_displaced = nullptr;
};

class CMemDC : public COffscreenDC
{
public:
    // Without a rectangle the target's clip box.
    explicit CMemDC(CDC* target, const CRect* area = nullptr);
};

class CMemDC2 : public COffscreenDC
{
public:
    CMemDC2(CDC* target, const CRect* area = nullptr, BOOL copyBackground = FALSE);
};

class CBufferMemDC : public COffscreenDC
{
public:
    CBufferMemDC(CDC* target, const CRect& area, COLORREF background);
};

// Makes `target` (holding no bitmap yet) a screen-compatible copy of
// `source`, pixel for pixel; returns 1.
int CopyBitmap(CBitmap& source, CBitmap& target);
