// The preview of the current page in the middle of the print dialog: the
// sheet drawn in printer pixels through an anisotropic mapping onto one
// off-screen bitmap, copied to the window at once. Pictures come from the
// preview worker's bitmaps, taken only when their lock is free.
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/Rotate.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr UINT kBuildingText = 13391;  // pages being built
constexpr UINT kPageErrorText = 13395; // no pages could be built
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kOffPageRed = RGB(255, 0, 0);
constexpr COLORREF kMarginGrey = RGB(128, 128, 128);
// The turn given to IP_RotateDIB by both previews. The window arithmetic that follows it in
// DrawFullPagePreview holds only for a quarter turn clockwise, so another angle would need other
// formulas there.
constexpr int kPreviewTurn = 90;

// A DIB drawn whole, or its window (x, y, w, h counted from the top), onto `to`.
void StretchWindow(HDC dc, const RECT& to, const CDIB& dib, int x, int y, int w, int h)
{
    // StretchDIBits counts the source rows of a bottom-up DIB (positive biHeight) from the bottom,
    // while the callers count y from the top. In such a DIB of 100 rows, y = 10 and h = 30 give
    // 100 - 40 = 60; a top-down DIB keeps y.
    const int sourceY = dib.GetInfoHeader()->biHeight > 0 ? dib.GetHeight() - (y + h) : y;
    ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, x, sourceY, w, h, dib.GetBits(),
                    reinterpret_cast<const BITMAPINFO*>(dib.GetInfoHeader()), DIB_RGB_COLORS, SRCCOPY);
}

// The preview's bitmap: a screen-compatible one of the area's size, its
// memory DC mapping the sheet's pixels onto it.
struct PreviewCanvas
{
    PreviewCanvas(HDC paint, int width, int height) : width(width), height(height)
    {
        dc = ::CreateCompatibleDC(paint);
        // Made compatible with the paint DC and not with the new memory DC, which starts with a
        // monochrome bitmap and would yield another one. A side of 0 or less is raised to 1.
        bitmap = ::CreateCompatibleBitmap(paint, std::max(width, 1), std::max(height, 1));
        old = ::SelectObject(dc, bitmap);
    }
    // Needed before anything is drawn in sheet coordinates. The mode is set first because the
    // extents have no effect in MM_TEXT. With a sheet 4960 wide on a canvas 496 wide, x = 1000
    // lands on bitmap column 100; each axis has its own scale.
    void MapSheet(int paperWidth, int paperHeight)
    {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, paperWidth, paperHeight, nullptr);
        ::SetViewportExtEx(dc, width, height, nullptr);
    }
    // Back to device pixels, the bitmap onto the paint DC at `at`.
    void CopyTo(HDC paint, POINT at)
    {
        ::SetMapMode(dc, MM_TEXT);
        ::BitBlt(paint, at.x, at.y, width, height, dc, 0, 0, SRCCOPY);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the DC's first bitmap goes
    // back before ours is freed.
    ~PreviewCanvas()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    // The destructor frees the handles; a copy would free the same ones a second time.
    PreviewCanvas(const PreviewCanvas&) = delete;
    PreviewCanvas& operator=(const PreviewCanvas&) = delete;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width, height;
};

// The caption of a layout item: its lines centred, 30 pixels in from each side.
void DrawLayoutCaption(HDC dc, const CPrintDlg::PrintItemStruct& item, const LOGFONTW& font, COLORREF colour, int dpi)
{
    // A copy is narrowed, so the item's own rectangle stays as it was laid out for the next paint.
    RECT where = item.captionRect;
    where.left += kLayoutCaptionMargin;
    where.right -= kLayoutCaptionMargin;
    DrawPrintText(dc, item.captionText.c_str(), font, colour, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, where, dpi);
}
} // namespace

// Chooses what fills the preview area: a page error wins, then comes a preview if the pages are
// ready or the first ones have been shown, and otherwise the building text. Messages are drawn
// straight onto the window's DC, previews through a PreviewCanvas.
void CPrintDlg::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    // BeginPaint has already run, so this early way out needs its own EndPaint.
    if (!initialized || !dc)
    {
        ::EndPaint(GetSafeHwnd(), &paint);
        return;
    }
    // Stays empty when the dialog has no preview control. Otherwise the control's screen rectangle
    // is converted to client coordinates, its two corners passed as two points.
    RECT area{};
    if (HWND preview = ::GetDlgItem(GetSafeHwnd(), kPreviewArea))
    {
        ::GetWindowRect(preview, &area);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&area), 2);
    }
    HBRUSH background = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    auto sayInArea = [&](UINT textId) {
        ::FillRect(dc, &area, background);
        // The message borrows the print button's font. WM_GETFONT answers null for a control that
        // uses the system font; the DC then keeps its own font and there is none to put back.
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kPrintButton), WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
        const COLORREF oldColour = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        const int oldMode = ::SetBkMode(dc, OPAQUE);
        const std::u16string text = LoadPrintText(resources, textId);
        // Word-wrapped lines centred both ways: measured first, then placed
        // in the middle (DT_VCENTER alone centres single lines only).
        RECT measured = area;
        ::DrawTextW(dc, text.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        // In an area 300 high a text 40 high starts (300 - 40) / 2 = 130 below the top. The lower
        // bound of 0 makes a text taller than the area start at its top, so the first lines stay
        // visible.
        RECT where{area.left, area.top + std::max((area.bottom - area.top - height) / 2, 0), area.right, area.bottom};
        ::DrawTextW(dc, text.c_str(), -1, &where, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
        ::SetBkMode(dc, oldMode);
        ::SetBkColor(dc, oldColour);
        if (oldFont)
            ::SelectObject(dc, oldFont);
    };
    if (pageError)
        sayInArea(kPageErrorText);
    else if (pagesReady || firstPagesShown)
    {
        if (format == kFormatFullPage)
            DrawFullPagePreview(dc);
        else if (format == kFormatLayouts)
            DrawLayoutPreview(dc);
        else
        {
            const int w = previewPage.right - previewPage.left, h = previewPage.bottom - previewPage.top;
            if (w > 0 && h > 0 && !jobThread)
            {
                PreviewCanvas canvas(dc, w, h);
                // Filled in bitmap pixels and therefore before MapSheet; afterwards w by h would
                // be read as sheet pixels and cover only a corner of a larger sheet.
                RECT all{0, 0, w, h};
                ::FillRect(canvas.dc, &all, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
                canvas.MapSheet(target.paperWidth, target.paperHeight);
                // While a page thread exists the sheet is still copied to the window, but stays
                // white.
                if (pagesReady && !pageThread)
                    DrawContactSheetPage(canvas.dc, std::max(currentPage, 1), TRUE);
                // Has to be the last step on the canvas: CopyTo switches the sheet mapping off,
                // because BitBlt takes its sizes in logical units.
                canvas.CopyTo(dc, POINT{previewPage.left, previewPage.top});
            }
        }
    }
    else
        sayInArea(kBuildingText);
    ::DeleteObject(background);
    ::EndPaint(GetSafeHwnd(), &paint);
}

// Returns 0 while jobThread is set and 1 otherwise, even if there was nothing to draw; OnPaint
// ignores the value. The layers go from bottom to top: header and footer, then for each item the
// red warning, the picture or its grey box, and the caption, and at last the margin lines.
int CPrintDlg::DrawFullPagePreview(HDC dc)
{
    if (jobThread)
        return 0;
    const int w = previewPage.right - previewPage.left, h = previewPage.bottom - previewPage.top;
    // The paper size is a divisor in the mapping and in the clip arithmetic below, so a zero must
    // not get past this point.
    if (w <= 0 || h <= 0 || target.paperWidth <= 0 || target.paperHeight <= 0)
        return 1;
    PreviewCanvas canvas(dc, w, h);
    HBRUSH white = ::CreateSolidBrush(kWhite);
    RECT all{0, 0, w, h};
    ::FillRect(canvas.dc, &all, white);
    ::DeleteObject(white);
    canvas.MapSheet(target.paperWidth, target.paperHeight);
    HDC m = canvas.dc;

    const FullPagePrintSettings& s = fullPage;
    const float dx = float(target.dpiX), dy = float(target.dpiY);
    RECT printable{int(dx * s.MarginLeft), int(dy * s.MarginTop), 0, 0};
    // Margins times dpi give sheet pixels. With a sheet 4960 wide at 600 dpi and margins of 0.5
    // left and 0.25 right, left is 300 and right is 4960 + 300 - 450 = 4810, which is 150 short of
    // the edge.
    printable.right = target.paperWidth + printable.left - int((s.MarginRight + s.MarginLeft) * dx);
    printable.bottom = target.paperHeight + printable.top - int((s.MarginTop + s.MarginBottom) * dy);

    // Null while the pages are not ready or a page thread exists; the plain white sheet is then
    // copied.
    const PrintPageStruct* page = pagesReady && !pageThread ? GetPageAt(currentPage) : nullptr;
    if (page)
    {
        // The clip is made in the bitmap's own pixels.
        auto toX = [&](int x) { return ::MulDiv(x, w, target.paperWidth); };
        auto toY = [&](int y) { return ::MulDiv(y, h, target.paperHeight); };
        // Clip regions count in device units and ignore the mapping, hence the scaling by hand: x
        // = 300 on a sheet 4960 wide becomes 30 on a bitmap 496 wide. SelectClipRgn takes a copy,
        // so the region can be selected again after each red fill and is deleted here at the end.
        HRGN clip = ::CreateRectRgn(toX(printable.left), toY(printable.top), toX(printable.right), toY(printable.bottom));
        ::SelectClipRgn(m, clip);
        if (s.fUseHeader && !s.strHdrText.IsEmpty())
            DrawPrintText(m, FillPageNumbers(TextOf(s.strHdrText), currentPage).c_str(), s.fntHeader, s.clrHeader,
                          headerFormat | DT_WORDBREAK,
                          RECT{printable.left, printable.top, printable.right, printable.top + headerBand}, target.dpiY);
        if (s.fUseFooter && !s.strFtrText.IsEmpty())
            DrawPrintText(m, FillPageNumbers(TextOf(s.strFtrText), currentPage).c_str(), s.fntFooter, s.clrFooter,
                          footerFormat,
                          RECT{printable.left, printable.bottom - footerBand, printable.right, printable.bottom},
                          target.dpiY);
        HBRUSH red = ::CreateSolidBrush(kOffPageRed);
        // An empty pictureRect stands for the whole picture.
        const bool ownRect = pictureRect.right > pictureRect.left && pictureRect.bottom > pictureRect.top;
        for (int i = 0; i < page->GetCount(); ++i)
        {
            PrintItemStruct* item = page->GetAt(i);
            CPrintImage* picture = item ? item->picture : nullptr;
            // The first item without a picture ends the page; later items are not drawn.
            if (!picture)
                break;
            const RECT r{item->x, item->y, item->x + item->width, item->y + item->height};
            // The union equals the printable area only if the picture lies within it. A picture
            // from 200 to 1000 with a printable area from 300 to 4810 gives 200 to 4810, so red is
            // drawn. UnionRect ignores an empty rectangle, so an item without width or height gets
            // no red.
            RECT both{};
            ::UnionRect(&both, &r, &printable);
            if (!::EqualRect(&both, &printable))
            {
                // Beneath a picture that leaves the printable area: red, unclipped.
                ::SelectClipRgn(m, nullptr);
                ::FillRect(m, &r, red);
                ::SelectClipRgn(m, clip);
            }
            bool drawn = false;
            // Painting does not wait for the lock; a picture that is busy shows its grey box in
            // this paint.
            if (picture->TryLock())
            {
                CDIBPtr dib = picture->PreviewDIB();
                if (!dib.IsNull() && dib->GetWidth() > 0 && dib->GetHeight() > 0)
                {
                    int x = 0, y = 0, dw = dib->GetWidth(), dh = dib->GetHeight();
                    if (ownRect)
                    {
                        // pictureRect counts in pixels of the full picture and is scaled down to
                        // the preview bitmap. For a picture 4000 wide with a preview 400 wide,
                        // 1000 to 3000 becomes x = 100 and a width of 200. The lower bound of 1
                        // keeps the divisors from being zero.
                        const int fullWidth = std::max(picture->GetFullWidth(item->picturePage), 1);
                        const int fullHeight = std::max(picture->GetFullHeight(item->picturePage), 1);
                        x = ::MulDiv(pictureRect.left, dw, fullWidth);
                        y = ::MulDiv(pictureRect.top, dh, fullHeight);
                        const int cw = ::MulDiv(dw, pictureRect.right - pictureRect.left, fullWidth);
                        const int ch = ::MulDiv(dh, pictureRect.bottom - pictureRect.top, fullHeight);
                        dw = cw;
                        dh = ch;
                    }
                    if (item->rotated)
                    {
                        dib = IP_RotateDIB(dib, kPreviewTurn, nullptr, nullptr);
                        if (ownRect)
                        {
                            const int height = dib->GetWidth(); // the picture's height before the turn
                            // The window turns with the picture. In a 400 x 300 preview, a window
                            // at (100, 50) of 200 x 100 moves to x = 300 - 150 = 150 and y = 100,
                            // and its size becomes 100 x 200.
                            const int nx = height - (y + dh), ny = x;
                            x = nx;
                            y = ny;
                            std::swap(dw, dh);
                        }
                        else
                        {
                            dw = dib->GetWidth();
                            dh = dib->GetHeight();
                        }
                    }
                    if (s.fMaintainAspect && s.fIsCropToFit && !dib.IsNull())
                    {
                        // The crop is a fraction taken from both opposite sides, applied after the
                        // turn and so to the picture as it lies on the sheet. A width of 400 with
                        // cropX 0.1 loses 40 on each side and keeps 320.
                        const int cx = item->cropX != 0.0 ? int(item->cropX * dw) : 0;
                        const int cy = item->cropY != 0.0 ? int(item->cropY * dh) : 0;
                        x += cx;
                        y += cy;
                        dw -= 2 * cx;
                        dh -= 2 * cy;
                    }
                    if (!dib.IsNull() && dw > 0 && dh > 0)
                    {
                        // COLORONCOLOR drops surplus rows and columns when shrinking; the default
                        // mode would combine them with AND and darken the picture.
                        const int oldMode = ::SetStretchBltMode(m, COLORONCOLOR);
                        StretchWindow(m, r, *dib, x, y, dw, dh);
                        ::SetStretchBltMode(m, oldMode);
                        drawn = true;
                    }
                }
                // Released only after the stretch, which may still read the bitmap that PreviewDIB
                // handed out.
                picture->Unlock();
            }
            if (!drawn)
            {
                // Not ready yet: a grey box one pixel in on the right and bottom.
                const RECT box{r.left, r.top, r.right - 1, r.bottom - 1};
                ::FillRect(m, &box, reinterpret_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
            }
            if (!item->captionText.empty() && s.fUseCaption)
                DrawPrintText(m, item->captionText.c_str(), s.fntCaption, s.clrCaption, item->captionFormat,
                              item->captionRect, target.dpiY);
        }
        ::DeleteObject(red);
        ::SelectClipRgn(m, nullptr);
        ::DeleteObject(clip);
        // The margins, dotted grey, never printed.
        HPEN pen = ::CreatePen(PS_DOT, 1, kMarginGrey);
        HGDIOBJ oldPen = ::SelectObject(m, pen);
        // Without the empty brush, Rectangle would fill its inside and cover the pictures.
        HGDIOBJ oldBrush = ::SelectObject(m, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(m, printable.left, printable.top, printable.right, printable.bottom);
        ::SelectObject(m, oldBrush);
        ::SelectObject(m, oldPen);
        ::DeleteObject(pen);
    }
    canvas.CopyTo(dc, POINT{previewPage.left, previewPage.top});
    return 1;
}

// Simpler than the full-page preview: no clip, red warning, header, footer or margin lines, and a
// picture that is not ready leaves its place white. The return values follow the same rule.
int CPrintDlg::DrawLayoutPreview(HDC dc)
{
    if (jobThread)
        return 0;
    const int w = previewPage.right - previewPage.left, h = previewPage.bottom - previewPage.top;
    if (w <= 0 || h <= 0 || target.paperWidth <= 0 || target.paperHeight <= 0)
        return 1;
    PreviewCanvas canvas(dc, w, h);
    canvas.MapSheet(target.paperWidth, target.paperHeight);
    HDC m = canvas.dc;
    // Filled after MapSheet, so the rectangle is the sheet in its own pixels.
    RECT sheet{0, 0, target.paperWidth, target.paperHeight};
    ::FillRect(m, &sheet, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const PrintPageStruct* page = pagesReady && !pageThread ? GetPageAt(currentPage) : nullptr;
    for (int i = 0; page && i < page->GetCount(); ++i)
    {
        PrintItemStruct* item = page->GetAt(i);
        CPrintImage* picture = item ? item->picture : nullptr;
        if (!picture)
            break;
        // Drawn before the lock is tried, so the caption shows even when its picture is busy.
        // Where the two overlap, the picture covers the caption.
        if (!::IsRectEmpty(&item->captionRect) && !item->captionText.empty())
            DrawLayoutCaption(m, *item, fullPage.fntCaption, fullPage.clrCaption, target.dpiY);
        if (!picture->TryLock())
            continue;
        CDIBPtr dib = picture->PreviewDIB();
        // Turned before it is measured, so the sizes and crop fractions below belong to the
        // picture as it lies on the sheet.
        if (!dib.IsNull() && item->rotated)
            dib = IP_RotateDIB(dib, kPreviewTurn, nullptr, nullptr);
        if (!dib.IsNull() && dib->GetWidth() > 0 && dib->GetHeight() > 0)
        {
            int x = 0, y = 0, dw = dib->GetWidth(), dh = dib->GetHeight();
            // One fraction above the epsilon is enough for both to be applied. A width of 300 with
            // cropX 0.05 starts at 15 and keeps 270.
            if (item->cropX > kPrintCropEpsilon || item->cropY > kPrintCropEpsilon)
            {
                x = int(item->cropX * dw);
                y = int(item->cropY * dh);
                dw -= 2 * x;
                dh -= 2 * y;
            }
            const RECT r{item->x, item->y, item->x + item->width, item->y + item->height};
            if (dw > 0 && dh > 0)
                StretchWindow(m, r, *dib, x, y, dw, dh);
        }
        // Each path after a successful TryLock ends here; a continue or return added in between
        // would leave the picture locked.
        picture->Unlock();
    }
    canvas.CopyTo(dc, POINT{previewPage.left, previewPage.top});
    return 1;
}
