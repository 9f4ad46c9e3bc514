// Contact-sheet pages: the background, header and footer, and per thumbnail
// its frame, matte, outline, picture with bevel edges or a fading colour
// frame, drop shadow and caption; and the picture of one thumbnail.
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shares are fractions of the picture's shorter side, so bands grow with the thumbnail;
// kMinimumBand keeps the bevel and the colour frame at least 2 pixels wide on small pictures. A
// shorter side of 299 gives a bevel of floor(5.98) = 5 pixels and a colour frame of floor(23.92) =
// 23.
constexpr double kLighter = 1.25, kDarker = 0.75; // bevel edges
constexpr double kBevelShare = 0.02, kEdgeFrameShare = 0.08, kShadowShare = 0.05;
constexpr int kMinimumBand = 2;
constexpr double kPreviewShade = 0.6; // flat forms of the preview
constexpr int kPenStep = 20;          // the frame's bevel pens
constexpr int kOutlineGrowth = 10;    // the outline around a framed thumbnail
constexpr UINT kPageNumberText = 13348, kPageCountText = 13349;

// Clamping comes before the cast because a BYTE would wrap: 275 becomes 255 here, not 19.
// Fractions are cut off, not rounded.
BYTE Channel(double value) { return BYTE(std::clamp(value, 0.0, 255.0)); }

// Multiplies each channel on its own, so a channel that reaches 255 stops while the others go on
// rising, and bright colours shift in hue. With 1.25, (200, 100, 220) gives (250, 125, 255). Black
// stays black whatever the factor.
COLORREF Scaled(COLORREF c, double factor)
{
    return RGB(Channel(GetRValue(c) * factor), Channel(GetGValue(c) * factor), Channel(GetBValue(c) * factor));
}

// `top` weighted by m over `under` weighted by 1 - m, each channel truncated.
COLORREF Mixed(COLORREF top, COLORREF under, double m)
{
    const auto mix = [&](int a, int b) { return Channel(a * m + b * (1.0 - m)); };
    return RGB(mix(GetRValue(top), GetRValue(under)), mix(GetGValue(top), GetGValue(under)),
               mix(GetBValue(top), GetBValue(under)));
}

// Works on the pixel as it is now, so a second call on the same pixel compounds the factor.
// Despite the name, a factor below 1 darkens.
void Lighten(HDC dc, int x, int y, double factor) { ::SetPixel(dc, x, y, Scaled(::GetPixel(dc, x, y), factor)); }

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// Adds the same amount to each channel, unlike Scaled, so black and white frames can still show
// one of their two edges: black plus 20 is visible, black minus 20 stays 0.
COLORREF Stepped(COLORREF c, int step)
{
    const auto one = [&](int v) { return BYTE(std::clamp(v + step, 0, 255)); };
    return RGB(one(GetRValue(c)), one(GetGValue(c)), one(GetBValue(c)));
}

void ReplaceAll(std::u16string& text, const std::u16string& what, const std::u16string& with)
{
    // An empty search text is found at every position, so the loop below would insert forever.
    if (what.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// How rows and columns are dropped when shrinking depends on the stretch mode set on the DC, so
// both callers select COLORONCOLOR before they come here.
bool StretchWhole(HDC dc, const RECT& to, const CDIB& dib)
{
    return ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, dib.GetWidth(),
                           dib.GetHeight(), dib.GetBits(), reinterpret_cast<const BITMAPINFO*>(dib.GetInfoHeader()),
                           DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
}
} // namespace

COLORREF CPrintDlg::LightPenColour(COLORREF frame) { return Stepped(frame, kPenStep); }
COLORREF CPrintDlg::DarkPenColour(COLORREF frame) { return Stepped(frame, -kPenStep); }

// The placeholders are themselves texts from the resources, so they must match what the user's
// header or footer contains. Text without a placeholder comes back unchanged. The total is the
// member pageCount, which has to be settled before a page is drawn.
std::u16string CPrintDlg::FillPageNumbers(const std::u16string& text, int page) const
{
    std::u16string filled = text;
    ReplaceAll(filled, LoadPrintText(resources, kPageNumberText), win32::Utf8ToUtf16(std::to_string(page)));
    ReplaceAll(filled, LoadPrintText(resources, kPageCountText), win32::Utf8ToUtf16(std::to_string(pageCount)));
    return filled;
}

// Shades the picture in place, ring by ring from the outside in. The right and bottom coordinates
// are inclusive, so a caller passes width - 1 and height - 1. The side loops leave out the
// corners, because each pixel should be scaled once per ring; a corner gets the product of its two
// sides' factors, such as 1.25 * 0.75 = 0.9375 at the top right.
void CPrintDlg::DrawBevelEdges(HDC dc, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    const int e = std::max(kMinimumBand, int(std::floor(std::min(w, h) * kBevelShare)));
    for (int k = 0; k < e; ++k)
    {
        // Top: lighter, its corners lighter still at the left and half shaded at the right.
        Lighten(dc, left + k, top + k, kLighter * kLighter);
        for (int x = left + k + 1; x <= right - k - 1; ++x)
            Lighten(dc, x, top + k, kLighter);
        Lighten(dc, right - k, top + k, kLighter * kDarker);
        for (int y = top + k + 1; y <= bottom - k - 1; ++y)
            Lighten(dc, left + k, y, kLighter);
        // Bottom and right: darker.
        Lighten(dc, left + k, bottom - k, kLighter * kDarker);
        for (int x = left + k + 1; x <= right - k - 1; ++x)
            Lighten(dc, x, bottom - k, kDarker);
        Lighten(dc, right - k, bottom - k, kDarker * kDarker);
        for (int y = top + k + 1; y <= bottom - k - 1; ++y)
            Lighten(dc, right - k, y, kDarker);
    }
}

// Blends the colour into pixels already on the DC, so for the final page the picture must be drawn
// first. The preview form is a plain outline instead and is drawn before the picture. Coordinates
// are inclusive in the blended form.
void CPrintDlg::DrawColorEdgeFrame(HDC dc, int left, int top, int right, int bottom, COLORREF colour, BOOL preview)
{
    const int w = right - left, h = bottom - top;
    const int c = std::max(kMinimumBand, int(std::floor(std::min(w, h) * kEdgeFrameShare)));
    if (preview)
    {
        // GDI centres a wide pen on the rectangle's edge, so about half of the band lies outside
        // the picture. The preview bitmap drawn afterwards covers the inner half.
        HPEN pen = ::CreatePen(PS_SOLID, c, Scaled(colour, kPreviewShade));
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, left, top, right, bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
        return;
    }
    const double u = 1.0 / c;
    const auto blend = [&](int x, int y, double m) { ::SetPixel(dc, x, y, Mixed(colour, ::GetPixel(dc, x, y), m)); };
    for (int k = 0; k < c; ++k)
    {
        // The colour's weight falls by 1/c per ring and reaches 0 at the innermost one, so the
        // frame melts into the picture. With c = 10 the rings weigh 0.9, 0.8 and so on down to 0.
        const double band = 1.0 - (k + 1) * u;
        // Corners weigh 0.02 more than their ring, 0.92 against 0.9 for c = 10. The cap at 1
        // matters once c exceeds 50, where 1 - u + 0.02 would pass full colour.
        const double corner = std::min(1.0, 1.0 - u + 0.02) - k * u;
        for (const int y : {top + k, bottom - k})
        {
            blend(left + k, y, corner);
            for (int x = left + k + 1; x <= right - k - 1; ++x)
                blend(x, y, band);
            blend(right - k, y, corner);
        }
        for (int y = top + k + 1; y <= bottom - k - 1; ++y)
        {
            blend(left + k, y, band);
            blend(right - k, y, band);
        }
    }
}

// Draws beside and below the picture, outside its rectangle, as a solid core e pixels wide and
// then a fade to the page. The fade reads the page back, so background, frame and matte must
// already be there. The shadow starts d below the top and d in from the left, which makes it look
// offset.
void CPrintDlg::DrawDropShadow(HDC dc, int left, int top, int right, int bottom, COLORREF colour, BOOL preview)
{
    const int w = right - left, h = bottom - top;
    // A picture 300 by 400 asks for d = 15; if the limits allow it, e is 2 and g is 0.06. The
    // lower limit must stay above 0 because 100 is divided by d.
    const int d = std::clamp(int(std::floor(std::min(w, h) * kShadowShare)), kShadowMin, kShadowMax);
    const int e = d / 7;
    // The division is between integers, so the step is a whole number of hundredths: 100 / 15
    // gives 6, hence 0.06 and not 0.0667.
    const double g = (100 / d) * 0.01;
    Fill(dc, RECT{right + 1, top + d, right + e + 1, bottom + 1}, colour);
    Fill(dc, RECT{left + d, bottom + 1, right + 1, bottom + e + 1}, colour);
    if (preview)
    {
        // The preview replaces the pixel-by-pixel fade with two flat blocks that form an L,
        // reaching d + e pixels out like the real shadow.
        const COLORREF shade = Scaled(colour, kPreviewShade);
        Fill(dc, RECT{right + 1, top + d / 2, right + d + e + 1, bottom + d + e + 1}, shade);
        Fill(dc, RECT{left + d / 2, bottom + 1, right + 1, bottom + d + e + 1}, shade);
        return;
    }
    // The page shows through by p; the shadow by 1 - p.
    const auto fade = [&](int x, int y, double p) { ::SetPixel(dc, x, y, Mixed(::GetPixel(dc, x, y), colour, p)); };
    // The straight fades start one pixel beyond the core, where the page weighs g, and gain g per
    // pixel. For d = 15 the last of the 14 lines has 0.84 of the page.
    for (int j = 0; j <= d - 2; ++j)
    {
        const double p = g * (j + 1);
        for (int y = top + d; y <= bottom; ++y)
            fade(right + e + 1 + j, y, p);
        for (int x = left + d; x <= right; ++x)
            fade(x, bottom + e + 1 + j, p);
    }
    // Rounds the distance from a corner's centre to whole pixels, so that a corner takes the same
    // weight as the straight strip at the same distance and no seam shows. The weight is capped at
    // 1, where the page is left as it was.
    const auto byDistance = [&](int x, int y, int cx, int cy) {
        const int n = int(std::hypot(double(x - cx), double(y - cy)) + 0.5);
        fade(x, y, std::min(1.0, n * g));
    };
    // Upper end of the right-hand shadow. It stops at top + d - 1 because the straight strip
    // begins at top + d, and blending a pixel twice would darken it.
    for (int y = top + d / 2; y <= top + d - 1; ++y)
        for (int x = right + 1; x <= right + d + e - 1; ++x)
            byDistance(x, y, right + e, top + d);
    for (int y = bottom + 1; y <= bottom + d + e - 1; ++y)
        for (int x = right + 1; x <= right + d + e - 1; ++x)
        {
            // Inside the core's corner the colour is solid; the fade is measured from the core's
            // outer corner.
            if (x < right + e && y < bottom + e)
                ::SetPixel(dc, x, y, colour);
            else
                byDistance(x, y, right + e, bottom + e);
        }
    // Left end of the lower shadow, the mirror of the upper end on the right.
    for (int y = bottom + 1; y <= bottom + d + e - 1; ++y)
        for (int x = left + d / 2; x <= left + d - 1; ++x)
            byDistance(x, y, left + d, bottom + e);
}

// Decodes one thumbnail, draws it into the item's rectangle and frees its pixels again, so a long
// sheet does not hold all its pictures decoded. Set offset when the DC is the page itself; a
// caller drawing on a separate bitmap passes FALSE and an item moved to 0, 0. Returns FALSE
// without a picture, and otherwise whatever the failure helpers answer when a step goes wrong.
BOOL CPrintDlg::PrintContactSheetItem(PrintItemStruct* item, HDC dc, BOOL offset)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    if (!picture || !picture->GetPicture())
        return FALSE;
    // Load decodes the current page, so the page must be chosen before it.
    picture->SetCurrentPage(item->picturePage);
    // A printed sheet asks what the printer can do with pictures; a sheet
    // written as a picture never does.
    const bool printed = format == kFormatContactSheet;
    // Stays false for sheets written to files and when there is no measuring DC, which rules out
    // both pass-through and resampling below.
    bool stretches = false;
    if (printed && target.measureDC && !PrinterTakesPictures(target.measureDC, &stretches))
        return FALSE;
    // The decoder is given the thumbnail's size as its limit, since a sheet has no use for the
    // full picture. Gamma 1.0 stands for no correction when the option is off.
    ImageLoadOptions options;
    options.maxWidth = item->width;
    options.maxHeight = item->height;
    options.bitsPerPixel = 24;
    options.gamma = contactSheet.fGamma ? contactSheet.gamma : 1.0;
    options.alphaMatte = RGB(255, 255, 255); // a transparent picture shows the paper
    ShowPictureStep(*item, kReadingText, -1);
    if (!picture->Load(options) && !GoOnAfterFailedDecode(*item))
        return FALSE;
    ShowPictureStep(*item, kPrintingText, 0);
    CDIBPtr dib;
    // Also reached after a failed decode that was allowed to go on, so missing pixels are an
    // expected case here.
    if (!picture->GetPageDIB(dib, item->picturePage))
    {
        picture->Unload(0);
        return AnswerMissingPixels(*item, /*always=*/true);
    }
    BOOL drawn = FALSE;
    {
        // Item positions count from the paper's corner, while a printer DC counts from its
        // printable corner; subtracting the offsets converts one to the other.
        RECT to{item->x, item->y, item->x + item->width, item->y + item->height};
        if (offset && printed)
            OffsetRect(&to, -target.offsetX, -target.offsetY);
        ::SetStretchBltMode(dc, COLORONCOLOR);
        // On a printer that stretches: a JPEG it takes goes as its file;
        // another resolution resamples the picture by the chosen filter.
        if (printed && stretches)
        {
            if (IsJpegPassThroughCandidate(*item, contactSheet.bUseExifPrinting, contactSheet.netDPI,
                                           /*colourOff=*/true))
                drawn = DrawJpegPassThrough(item, dc,
                                            RECT{0, 0, picture->GetFullWidth(item->picturePage),
                                                 picture->GetFullHeight(item->picturePage)},
                                            to);
            else if (contactSheet.netDPI != 0)
            {
                // A null result keeps the decoded bitmap, so resampling can fail without losing
                // the picture.
                CDIBPtr resampled =
                    ResampledForPrinter(dib, to.right - to.left, to.bottom - to.top, contactSheet.nFilter);
                if (!resampled.IsNull())
                    dib = resampled;
            }
        }
        // Taken for sheets in files, for printers that do not stretch, and when pass-through was
        // tried and did not draw.
        if (!drawn)
        {
            ColorManagementState colour;
            BeginColorManagement(dc, colour, picture, /*printing=*/true);
            drawn = StretchWhole(dc, to, *dib);
            EndColorManagement(colour);
        }
    }
    ShowPictureStep(*item, 0, 1);
    if (!drawn)
        drawn = AnswerFailedDrawing(*item);
    // This function's hold on the bitmap is given up before the picture is told to free its
    // pixels.
    dib = CDIBPtr();
    picture->Unload(0);
    return drawn;
}

// Paints one sheet from back to front: background, header and footer, then each item with frame,
// matte, outline, picture, shadow and caption. Later steps cover or read back earlier ones, so the
// order matters. Printing, file output and preview share the path and differ in origin, font
// resolution and how PrintContactSheetItem is used. A page number without a page still gets
// background, header and footer, and the result is 1.
int CPrintDlg::DrawContactSheetPage(HDC dc, int pageNumber, BOOL preview)
{
    // The preview is refused while a job is under way, since both would use the same pictures,
    // target and background picture.
    if (preview && (jobRunning || jobThread))
        return 0;
    const ContactSheetSettings& s = contactSheet;
    const bool files = format == kFormatContactSheetFiles;
    // A preview draws in sheet pixels: its fonts are the sheet's (format 3: the measuring DC's).
    const int fontDpi = preview && !files ? target.dpiY : 0;
    // Format 2 draws on the printer, whose origin is its printable corner.
    const int ox = files || preview ? 0 : -target.offsetX, oy = files || preview ? 0 : -target.offsetY;
    const int oldStretch = ::SetStretchBltMode(dc, COLORONCOLOR);

    // The background: a colour, or the background picture tiled.
    bool tiled = false;
    if (!s.fUseBkgndSolidColor && !s.strBkgndImageFN.IsEmpty())
    {
        // The picture is kept for the following pages and paints. A failed load clears the
        // pointer, so this page falls back to the colour and the next one tries again.
        if (!backgroundPicture)
        {
            backgroundPicture = std::make_unique<Image>(s.strBkgndImageFN.GetString(), u"Print");
            ImageLoadOptions options;
            options.bitsPerPixel = 24;
            if (!backgroundPicture->Load(options))
                backgroundPicture.reset();
        }
        const CDIBPtr dib = backgroundPicture ? backgroundPicture->GetPageDIB(-1) : CDIBPtr();
        if (!dib.IsNull() && dib->GetWidth() > 0 && dib->GetHeight() > 0)
        {
            HDC screen = ::GetDC(nullptr);
            // MulDiv returns -1 for a zero divisor, so the resolution is kept at 1 or more.
            const int screenX = std::max(::GetDeviceCaps(screen, LOGPIXELSX), 1);
            const int screenY = std::max(::GetDeviceCaps(screen, LOGPIXELSY), 1);
            ::ReleaseDC(nullptr, screen);
            // Tiles keep the physical size they have on screen. A picture 192 pixels wide on a 96
            // dpi screen is 2 inches, so at 600 dpi its tile is 1200 pixels wide.
            int tileWidth = ::MulDiv(dib->GetWidth(), target.dpiX, screenX);
            int tileHeight = ::MulDiv(dib->GetHeight(), target.dpiY, screenY);
            int width = dib->GetWidth(), height = dib->GetHeight();
            FitSize(width, height, tileWidth, tileHeight);
            if (width > 0 && height > 0)
            {
                tiled = true;
                // The inclusive bound adds a tile for the remainder: paper 2500 wide with tiles of
                // 1200 gives columns 0 to 2. What runs past the page is clipped.
                for (int row = 0; row <= target.paperHeight / height; ++row)
                    for (int column = 0; column <= target.paperWidth / width; ++column)
                        StretchWhole(dc, RECT{ox + column * width, oy + row * height, ox + (column + 1) * width,
                                              oy + (row + 1) * height},
                                     *dib);
            }
        }
    }
    if (!tiled)
        Fill(dc, RECT{ox, oy, ox + target.paperWidth, oy + target.paperHeight}, s.clrBKGND);

    // The printable rectangle, moved to the target's origin.
    RECT area = PrintableArea();
    OffsetRect(&area, ox, oy);

    // Header and footer in their bands.
    const auto band = [&](const CString& text, const LOGFONTW& font, COLORREF colour, UINT flags, RECT where) {
        DrawPrintText(dc, FillPageNumbers(TextOf(text), pageNumber).c_str(), font, colour, flags, where, fontDpi);
    };
    if (s.fUseHeader && !s.strHdrText.IsEmpty())
        band(s.strHdrText, s.fntHeader, s.clrHeader, headerFormat,
             RECT{area.left, area.top, area.right, area.top + headerBand});
    if (s.fUseFooter && !s.strFtrText.IsEmpty())
        band(s.strFtrText, s.fntFooter, s.clrFooter, footerFormat,
             RECT{area.left, area.bottom - footerBand, area.right, area.bottom});

    const PrintPageStruct* page = GetPageAt(pageNumber);
    for (int i = 0; page && i < page->GetCount(); ++i)
    {
        PrintItemStruct* item = page->GetAt(i);
        // The first empty place ends the page; items behind it are not drawn.
        if (!item || !item->picture)
            break;
        const RECT cell{ox + item->cellX, oy + item->cellY, ox + item->cellX + s.siThumbFrame.cx,
                        oy + item->cellY + s.siThumbFrame.cy};
        RECT box = item->thumbnailBox;
        OffsetRect(&box, ox, oy);
        if (s.fUseFrame)
        {
            Fill(dc, cell, s.clrFrame);
            if (s.xFrameThickness > 0 && s.yFrameThickness > 0)
            {
                // Draws two lines out of one corner: the light pair from the top left, the dark
                // pair from the bottom right, which gives the raised look.
                const auto line = [&](COLORREF colour, POINT from, POINT to1, POINT to2) {
                    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
                    HGDIOBJ old = ::SelectObject(dc, pen);
                    ::MoveToEx(dc, from.x, from.y, nullptr);
                    ::LineTo(dc, to1.x, to1.y);
                    ::MoveToEx(dc, from.x, from.y, nullptr);
                    ::LineTo(dc, to2.x, to2.y);
                    ::SelectObject(dc, old);
                    ::DeleteObject(pen);
                };
                line(LightPenColour(s.clrFrame), {cell.left, cell.top}, {cell.right, cell.top},
                     {cell.left, cell.bottom});
                line(DarkPenColour(s.clrFrame), {cell.right, cell.bottom}, {cell.right, cell.top},
                     {cell.left, cell.bottom});
            }
        }
        if (s.fUseColorMatte)
            Fill(dc, box, s.clrColorMatte);
        // The outline and the drop shadow exclude each other. The outline lies 10 target pixels
        // outside the thumbnail box, whatever the resolution.
        if (s.fUseFrame && !s.fUseDropShadow && s.xFrameThickness != 0 && s.yFrameThickness != 0)
        {
            HPEN pen = ::CreatePen(PS_SOLID, 1, 0);
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
            ::Rectangle(dc, box.left - kOutlineGrowth, box.top - kOutlineGrowth, box.right + kOutlineGrowth,
                        box.bottom + kOutlineGrowth);
            ::SelectObject(dc, oldBrush);
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
        }

        const RECT r{ox + item->x, oy + item->y, ox + item->x + item->width, oy + item->y + item->height};
        if (preview)
        {
            if (s.fUseColorEdgeFrame)
                DrawColorEdgeFrame(dc, r.left, r.top, r.right, r.bottom, s.clrEdgeFade, TRUE);
            // Painting must not wait for a worker that is decoding. If the lock is taken, this
            // paint leaves the picture out but still draws its shadow and caption.
            if (item->picture->TryLock())
            {
                // The preview worker's bitmap, else the picture decoded already.
                CDIBPtr dib = item->picture->PreviewDIB();
                if (dib.IsNull())
                    item->picture->GetPageDIB(dib, item->picturePage);
                if (!dib.IsNull() && dib->GetWidth() > 0 && dib->GetHeight() > 0)
                    StretchWhole(dc, r, *dib);
                item->picture->Unlock();
            }
        }
        else if (s.fUseBevelEdges || s.fUseColorEdgeFrame)
        {
            // The picture on a bitmap of its own, its edges worked there,
            // then copied to the page in one go.
            PrintBitmap canvas(dc, item->width, item->height);
            // A copy is moved to the origin, so the page's own item keeps its place for the next
            // drawing.
            PrintItemStruct atOrigin = *item;
            atOrigin.x = atOrigin.y = 0;
            PrintContactSheetItem(&atOrigin, canvas.dc, FALSE);
            // The bevel comes first, so the colour frame blends over the shaded pixels when both
            // are on.
            if (s.fUseBevelEdges)
                DrawBevelEdges(canvas.dc, 0, 0, item->width - 1, item->height - 1);
            if (s.fUseColorEdgeFrame)
                DrawColorEdgeFrame(canvas.dc, 0, 0, item->width - 1, item->height - 1, s.clrEdgeFade, FALSE);
            ::BitBlt(dc, r.left, r.top, item->width, item->height, canvas.dc, 0, 0, SRCCOPY);
        }
        else
            PrintContactSheetItem(item, dc, TRUE);

        if (s.fUseDropShadow)
            DrawDropShadow(dc, r.left, r.top, r.right, r.bottom, s.clrDropShadow, preview);
        if (s.fUseCaption && !item->captionText.empty())
        {
            RECT where = item->captionRect;
            OffsetRect(&where, ox, oy);
            DrawPrintText(dc, item->captionText.c_str(), s.fntCaption, s.clrCaption, item->captionFormat, where,
                          fontDpi);
        }
    }
    ::SetStretchBltMode(dc, oldStretch);
    return 1;
}
