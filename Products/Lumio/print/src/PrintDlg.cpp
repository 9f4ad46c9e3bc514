/*
 * Turns the pictures and the settings of the chosen format into pages of placed items, measured in
 * pixels of the print target. BuildPages empties the page list and hands over to one of three
 * builders, which add items with their place, size, crop, turning and caption. Header, footer and
 * caption heights are measured on the target's device beforehand, because they take room from the
 * pictures. FinishPages publishes the page count at the end; a builder that stops early skips it
 * and leaves the count at 0.
 */
#include "Products/Lumio/print/PrintDlg.h"

#include "Common/metadata/ICCProfileCache.h"

#include "PrintText.h"

#include "Common/imaging/Image.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/print/PrintDialogPages.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kOutputPageDpi = 100;
constexpr int kMinimumCellSide = 32;    // pixels of a contact-sheet cell besides spacing and frame
constexpr int kShadowPercent = 5;       // of the cell's smaller side
constexpr int kLayoutUnitsPerInch = 254; // tenths of a millimetre
// Pixels, unlike the cells themselves, which come in layout units.
constexpr int kLayoutCaptionGap = 10, kLayoutCaptionEnd = 110; // below the cell
constexpr int kCaptionPlaceAbove = 0, kCaptionPlaceBelow = 2;

struct InchSize
{
    double width, height;
};
// Print sizes of kinds 2-5.
InchSize FixedSize(int kind)
{
    // Any kind without a case of its own, kSize8x10 among them, gets 8 by 10. The first three are
    // wide and that one is upright, which the turning in BuildFullPages depends on.
    switch (kind)
    {
    case kSize5x3_5: return {5.0, 3.5};
    case kSize6x4: return {6.0, 4.0};
    case kSize7x5: return {7.0, 5.0};
    default: return {8.0, 10.0};
    }
}

UINT AlignmentFlags(int alignment)
{
    switch (alignment)
    {
    case 0: return DT_LEFT;
    case 2: return DT_RIGHT;
    default: return DT_CENTER;
    }
}

// Heights of the same text in device pixels, once on a single line and once wrapped to the width.
struct TextHeights
{
    int oneLine = 0, wrapped = 0;
};
// Measures with DT_CALCRECT, which computes the rectangle and draws nothing. Without a device both
// heights stay 0, and the text then takes no room on the page.
TextHeights MeasureText(HDC dc, const LOGFONTW& font, const std::u16string& text, int width, UINT flags)
{
    TextHeights heights;
    if (!dc)
        return heights;
    HFONT made = CPrintDlg::MakePrintFont(dc, font);
    // The former font is selected back before the new one is deleted, since a font still selected
    // in a device context must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, made);
    RECT line{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), -1, &line, flags | DT_CALCRECT | DT_SINGLELINE);
    // A fresh rectangle, because the first measurement has changed the other one's right side and
    // the wrapping needs the full width.
    RECT wrapped{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), -1, &wrapped, flags | DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::DeleteObject(made);
    heights.oneLine = line.bottom - line.top;
    heights.wrapped = wrapped.bottom - wrapped.top;
    return heights;
}

// With a fixed number of lines the text's own length doesn't count: 3 lines of 20 pixels give 60
// even for one word. Otherwise the wrapped height is used.
int BandHeight(const TextHeights& heights, bool exactLines, int lines)
{
    return exactLines ? heights.oneLine * lines : heights.wrapped;
}

// Handed to each page's table as the function that frees its items.
void FreeItem(CPrintDlg::PrintItemStruct* item) { delete item; }

// A new item on the page for a page of picture `index`.
CPrintDlg::PrintItemStruct* AddItem(CPrintDlg::PrintPageStruct& page, CPrintImage* picture, int index, int picturePage)
{
    auto* item = new CPrintDlg::PrintItemStruct;
    // The page owns the item from here on; the picture below is only borrowed.
    page.Add(item);
    item->picture = picture;
    item->path = picture->GetName();
    item->pictureIndex = index;
    item->picturePage = picturePage;
    return item;
}
void FreePage(CPrintDlg::PrintPageStruct* page) { delete page; }
void FreePicture(CPrintImage* picture) { delete picture; }

// The crop fraction of one axis when the picture scaled by `factor` fills
// `size`: the share cut away on each side.
double CropFraction(double source, double factor, int size)
{
    // A source of 3000 at factor 0.2 is 600 long; for a size of 400 the excess of 200 is a third,
    // so a sixth is cut on each side. A picture that doesn't exceed the size loses nothing.
    const double scaled = source * factor;
    return scaled > size ? (scaled - size) / scaled / 2.0 : 0.0;
}
} // namespace

// Without a device the font is made for 96 dots per inch.
HFONT CPrintDlg::MakePrintFont(HDC dc, const LOGFONTW& font)
{
    return MakePrintFont(dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96, font);
}

// The caller owns the returned font and has to delete it, as MeasureText does.
HFONT CPrintDlg::MakePrintFont(int dpi, const LOGFONTW& font)
{
    LOGFONTW device = font;
    // The record holds its height in points, 72 to the inch: 12 points at 600 dots per inch become
    // -100. The minus sign asks Windows for the character height without internal leading.
    device.lfHeight = -std::lround(double(font.lfHeight) * (dpi > 0 ? dpi : 96) / 72.0);
    return ::CreateFontIndirectW(&device);
}

// Accepts both kinds of slash. A path without one is returned whole, and one that ends in a slash
// gives an empty name.
std::u16string CPrintDlg::FileNameOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Describes the whole sheet, including the edges the printer can't reach; the offsets tell where
// its printable part begins.
PrintTarget PrintTarget::OfPrinter(HDC printer)
{
    PrintTarget t;
    // Borrowed, not copied: the device context must stay alive as long as the target is used for
    // measuring.
    t.measureDC = printer;
    t.paperWidth = ::GetDeviceCaps(printer, PHYSICALWIDTH);
    t.paperHeight = ::GetDeviceCaps(printer, PHYSICALHEIGHT);
    t.dpiX = ::GetDeviceCaps(printer, LOGPIXELSX);
    t.dpiY = ::GetDeviceCaps(printer, LOGPIXELSY);
    t.offsetX = ::GetDeviceCaps(printer, PHYSICALOFFSETX);
    t.offsetY = ::GetDeviceCaps(printer, PHYSICALOFFSETY);
    return t;
}

// A page owns its items, so removing the page frees them as well.
CPrintDlg::PrintPageStruct::PrintPageStruct() : Table<PrintItemStruct>(32, FreeItem) { SetOwnsItems(1); }

CPrintDlg::CPrintDlg() : CDialog(kTemplate), pictures(32, FreePicture), pages(32, FreePage)
{
    pages.SetOwnsItems(1);
}

// Threads and the print job end first, then the device context, pages and pictures go. The wait
// for the job has no time limit, so closing can take as long as the job does.
CPrintDlg::~CPrintDlg()
{
    StopPageThread();
    StopPreviewThread();
    if (jobThread)
    {
        ::WaitForSingleObject(jobThread, INFINITE);
        ::CloseHandle(jobThread);
    }
    if (target.measureDC && ownsMeasureDC)
        ::DeleteDC(target.measureDC);
    // Before the pictures, because the items hold bare pointers to them.
    pages.RemoveAll();
    pictures.RemoveAll();
}

// Counts from 1, so page 1 is entry 0. While pages are being built pageCount is 0, and this gives
// null even for pages already in the list.
const CPrintDlg::PrintPageStruct* CPrintDlg::GetPageAt(int n) const
{
    if (n < 1 || n > pageCount)
        return nullptr;
    return pages.GetAt(n - 1);
}

// Scales a size up or down to touch the box while keeping its ratio: 4000 by 3000 in a box of 800
// by 800 becomes 800 by 600. Products are taken in 64 bits, as large pictures would overflow an
// int. The shorter side of a very long picture can round to 0; 10000 by 1 in 100 by 100 gives 100
// by 0.
void CPrintDlg::FitSize(int& width, int& height, int boxWidth, int boxHeight)
{
    if (width <= 0 || height <= 0)
    {
        width = height = 0;
        return;
    }
    // The side that meets the box first sets the scale.
    if (std::int64_t(width) * boxHeight >= std::int64_t(height) * boxWidth)
    {
        height = int(std::lround(double(height) * boxWidth / width));
        width = boxWidth;
    }
    else
    {
        width = int(std::lround(double(width) * boxHeight / height));
        height = boxHeight;
    }
}

// Takes 5 percent of the side, held between the two limits, plus a seventh of that: a side of 400
// gives 20, then 22, if the limits leave the 20 alone.
int CPrintDlg::GetShadowSize(int smallerSide)
{
    const int c = std::clamp(smallerSide * kShadowPercent / 100, kShadowMin, kShadowMax);
    return c + c / 7;
}

namespace
{
// The printable area of a record's margins: inches at the target's
// resolution, or pixels already on an output image.
template <class Record> RECT AreaOf(const Record& s, const PrintTarget& target, bool pixels)
{
    if (pixels)
    {
        const int left = int(s.MarginLeft), top = int(s.MarginTop);
        return RECT{left, top, left + target.paperWidth - int(s.MarginLeft + s.MarginRight),
                    top + target.paperHeight - int(s.MarginTop + s.MarginBottom)};
    }
    // With half-inch margins on 2550 by 3300 pixels at 300 dots per inch, left and top are 150 and
    // the area is 2250 by 3000.
    const int left = int(s.MarginLeft * target.dpiX), top = int(s.MarginTop * target.dpiY);
    // Both margins are added before the conversion, so the fraction is cut off once instead of
    // twice.
    const int width = target.paperWidth - int((s.MarginLeft + s.MarginRight) * target.dpiX);
    const int height = target.paperHeight - int((s.MarginTop + s.MarginBottom) * target.dpiY);
    return RECT{left, top, left + width, top + height};
}

template <class Record> int CaptionHeightOf(const Record& s, HDC dc, const std::u16string& text, int width, UINT extra)
{
    // capAlign packs two choices: the remainder by 3 is the alignment and the quotient is the
    // place. A value of 7 means centred (1) and below (2).
    const UINT flags = AlignmentFlags(s.capAlign % 3) | DT_NOPREFIX | extra;
    return BandHeight(MeasureText(dc, s.fntCaption, text, width, flags), s.bCaptionNumLines != 0, s.CaptionNumLines);
}

// A header or footer strip; a height of 0 means there is none and its format is not to be used.
struct Band
{
    int height = 0;
    UINT format = 0; // the drawing flags
};
Band BandOf(HDC dc, BYTE use, const CString& text, const LOGFONTW& font, int alignment, int exact, int lines,
            int width)
{
    Band band;
    // An unused or empty text yields the zero band, so MeasureBands leaves the area alone.
    if (!use || text.IsEmpty())
        return band;
    const UINT flags = AlignmentFlags(alignment) | DT_NOPREFIX;
    band.height = BandHeight(MeasureText(dc, font, TextOf(text), width, flags), exact != 0, lines);
    // Wrapping is added only for drawing, since MeasureText needs the plain flags for its
    // single-line pass.
    band.format = flags | DT_WORDBREAK | DT_EXTERNALLEADING;
    return band;
}

// A template because the two settings records are separate types that share these member names.
template <class Record> std::pair<Band, Band> HeaderAndFooterOf(const Record& s, HDC dc, int width)
{
    return {BandOf(dc, s.fUseHeader, s.strHdrText, s.fntHeader, s.hdrAlign, s.bHeaderNumLines, s.HeaderNumLines,
                   width),
            BandOf(dc, s.fUseFooter, s.strFtrText, s.fntFooter, s.ftrAlign, s.bFooterNumLines, s.FooterNumLines,
                   width)};
}
} // namespace

bool CPrintDlg::IsSheetFormat() const { return format == kFormatContactSheet || format == kFormatContactSheetFiles; }

// Only sheets written to files hold their margins in pixels; the other records hold inches.
RECT CPrintDlg::PrintableArea() const
{
    return IsSheetFormat() ? AreaOf(contactSheet, target, format == kFormatContactSheetFiles)
                           : AreaOf(fullPage, target, false);
}

// The settings hold one text for all pictures, which the callback, if set, expands for the picture
// at this index.
std::u16string CPrintDlg::Caption(int index)
{
    const std::u16string text = TextOf(IsSheetFormat() ? contactSheet.strCaptionText : fullPage.strCaptionText);
    return expandCaption ? expandCaption(index, text) : text;
}

// DT_EDITCONTROL is added for printed sheets alone, matching the drawing flags MeasureBands sets,
// so the measured height and the drawn text break lines alike.
int CPrintDlg::CaptionHeight(const std::u16string& text, int width, bool sheet)
{
    if (IsSheetFormat())
        return CaptionHeightOf(contactSheet, target.measureDC, text, width,
                               sheet && format == kFormatContactSheet ? DT_EDITCONTROL : 0);
    return CaptionHeightOf(fullPage, target.measureDC, text, width, 0);
}

// Takes the header off the top and the footer off the bottom of both `area` and `areaSize`, which
// must stay in step. The caption height comes out for sheets only and is 0 for full pages, which
// measure each caption themselves.
void CPrintDlg::MeasureBands(RECT& area, SIZE& areaSize, int& captionHeight)
{
    captionHeight = 0;
    const int width = area.right - area.left;
    const auto [header, footer] = IsSheetFormat() ? HeaderAndFooterOf(contactSheet, target.measureDC, width)
                                                  : HeaderAndFooterOf(fullPage, target.measureDC, width);
    headerBand = header.height;
    footerBand = footer.height;
    if (header.height)
    {
        area.top += header.height;
        areaSize.cy -= header.height;
        headerFormat = header.format;
    }
    if (footer.height)
    {
        area.bottom -= footer.height;
        areaSize.cy -= footer.height;
        footerFormat = footer.format;
    }
    const ContactSheetSettings& s = contactSheet;
    if (IsSheetFormat() && s.fUseCaption && !s.strCaptionText.IsEmpty())
    {
        // Place 0 puts captions above and 2 below; with 1 captionAbove keeps its present value.
        const int place = s.capAlign / 3;
        if (place == kCaptionPlaceAbove)
            captionAbove = true;
        else if (place == kCaptionPlaceBelow)
            captionAbove = false;
        captionFormat = AlignmentFlags(s.capAlign % 3) | DT_NOPREFIX | DT_WORDBREAK | DT_EXTERNALLEADING;
        if (format == kFormatContactSheet)
            captionFormat |= DT_EDITCONTROL;
        // Measured from the unexpanded text, so every cell of the sheet reserves the same height.
        // The frame width must already be set in the settings, which BuildContactSheets does
        // before calling.
        captionHeight = CaptionHeight(TextOf(s.strCaptionText), s.siThumbFrame.cx, true);
    }
    captionBand = captionHeight;
}

// Starts from an empty list on each call. The count is zeroed before the pages are removed, so
// GetPageAt can't reach a removed page through the old count.
void CPrintDlg::BuildPages()
{
    quit = false;
    pageError = false;
    pageCount = 0;
    pages.RemoveAll();
    switch (format)
    {
    case kFormatFullPage: BuildFullPages(); break;
    case kFormatContactSheet:
    case kFormatContactSheetFiles: BuildContactSheets(); break;
    case kFormatLayouts: BuildLayoutPages(); break;
    default: break;
    }
}

// Reached only when a builder has run through to its end, so the listener isn't given the range of
// a half-built list.
void CPrintDlg::FinishPages()
{
    pageCount = pages.GetCount();
    if (onPageRange)
        onPageRange(1, pageCount);
}

// Puts one picture page on each sheet. Copies stay in sets: two copies of a two-page picture come
// out as pages 1, 2, 1, 2.
void CPrintDlg::BuildFullPages()
{
    const FullPagePrintSettings& s = fullPage;
    RECT area = PrintableArea();
    SIZE areaSize{area.right - area.left, area.bottom - area.top};
    // The caption height isn't taken from here, because expanded captions can differ in height
    // from picture to picture.
    int ignored = 0;
    MeasureBands(area, areaSize, ignored);
    const bool withCaption = s.fUseCaption && !s.strCaptionText.IsEmpty();
    const UINT captionFlags = AlignmentFlags(s.capAlign % 3) | DT_NOPREFIX | DT_WORDBREAK | DT_EXTERNALLEADING;

    for (int index = 0; index < pictures.GetCount(); ++index)
    {
        CPrintImage* picture = pictures.GetAt(index);
        const int pageTotal = std::max(picture->GetPageCount(), 1);
        for (int copy = 0; copy < std::max(copies, 1); ++copy)
            for (int picturePage = 0; picturePage < pageTotal; ++picturePage)
            {
                if (quit)
                    return;
                auto* page = new PrintPageStruct;
                pages.Add(page);
                PrintItemStruct* item = AddItem(*page, picture, index, picturePage);

                int captionHeight = 0;
                if (withCaption)
                {
                    item->captionText = Caption(index);
                    captionHeight = CaptionHeight(item->captionText, areaSize.cx, false);
                    item->captionFormat = captionFlags;
                }

                // The source: the whole page, or the request's rectangle cut to it.
                const int fullWidth = picture->GetFullWidth(picturePage);
                const int fullHeight = picture->GetFullHeight(picturePage);
                RECT source{0, 0, fullWidth, fullHeight};
                // An empty rectangle in the request selects the whole picture page.
                if (pictureRect.right > pictureRect.left && pictureRect.bottom > pictureRect.top)
                    source = RECT{std::max<LONG>(pictureRect.left, 0), std::max<LONG>(pictureRect.top, 0),
                                  std::min<LONG>(pictureRect.right, fullWidth),
                                  std::min<LONG>(pictureRect.bottom, fullHeight)};
                double sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
                double dpiX = 72.0, dpiY = 72.0;
                picture->GetResolution(picturePage, dpiX, dpiY);

                const int kind = s.nSize;
                // Turns the picture when its longer side runs against the box it is printed in.
                // `upright` tells whether that box is taller than wide.
                if (s.fIsAutoRotate)
                {
                    bool upright = false;
                    switch (kind)
                    {
                    case kSizeOwn: upright = areaSize.cy > areaSize.cx; break;
                    case kSize8x10: upright = true; break;
                    case kSizeFillPage: upright = areaSize.cy - captionHeight > areaSize.cx; break;
                    case kSizeCustom: upright = customHeight > customWidth; break;
                    default: upright = false; break;
                    }
                    const bool wideSource = sourceWidth >= sourceHeight;
                    // Equal values mean a mismatch: a 4000 by 3000 source on 8 by 10 is wide while
                    // the box is upright, so it is turned and goes on as 3000 by 4000. A square
                    // source counts as wide.
                    if (wideSource == upright)
                    {
                        item->rotated = 1;
                        std::swap(sourceWidth, sourceHeight);
                        // The resolutions change places with the sides, so the own size below
                        // still divides each side by its own resolution.
                        std::swap(dpiX, dpiY);
                    }
                }

                // The print size.
                int width = 0, height = 0;
                switch (kind)
                {
                case kSizeOwn:
                    // A scale other than 1 goes by screen pixels: 960 pixels at 0.5 on a 96-dot
                    // screen and a 600-dot printer give 3000. At scale 1 the picture's resolution
                    // decides: 3000 pixels at 300 dots are 10 inches, or 6000 printer pixels.
                    if (scale != 1.0)
                    {
                        HDC screen = ::GetDC(nullptr);
                        // At least 1, as both values are used as divisors.
                        const int screenX = std::max(::GetDeviceCaps(screen, LOGPIXELSX), 1);
                        const int screenY = std::max(::GetDeviceCaps(screen, LOGPIXELSY), 1);
                        ::ReleaseDC(nullptr, screen);
                        width = int(sourceWidth * scale * target.dpiX / screenX);
                        height = int(sourceHeight * scale * target.dpiY / screenY);
                    }
                    else
                    {
                        width = int(sourceWidth / dpiX * target.dpiX);
                        height = int(sourceHeight / dpiY * target.dpiY);
                    }
                    break;
                case kSizeFillPage:
                    width = areaSize.cx;
                    // Leaves room under the picture for its caption.
                    height = areaSize.cy - captionHeight;
                    break;
                case kSizeCustom:
                    width = int(customWidth * target.dpiX);
                    height = int(customHeight * target.dpiY);
                    break;
                default:
                {
                    const InchSize inches = FixedSize(kind);
                    width = int(inches.width * target.dpiX);
                    height = int(inches.height * target.dpiY);
                    break;
                }
                }

                // The own size already follows the picture, so only the other kinds need fitting.
                // The test for positive sides protects the divisions below.
                if (s.fMaintainAspect && kind != kSizeOwn && sourceWidth > 0 && sourceHeight > 0)
                {
                    if (s.fIsCropToFit)
                    {
                        // The larger ratio fills the box both ways: 3000 by 2000 in 4800 by 6000
                        // takes 3, not 1.6. The width becomes 9000, so about 0.233 is cut from the
                        // left and right and nothing from the top and bottom. For a turned picture
                        // these shares refer to the turned sides.
                        const double factor = std::max(width / sourceWidth, height / sourceHeight);
                        item->cropX = CropFraction(sourceWidth, factor, width);
                        item->cropY = CropFraction(sourceHeight, factor, height);
                    }
                    else
                    {
                        // Fitting shrinks the print size instead of cropping: the same picture
                        // would print at 4800 by 3200.
                        int w = int(std::lround(sourceWidth)), h = int(std::lround(sourceHeight));
                        FitSize(w, h, width, height);
                        width = w;
                        height = h;
                    }
                }
                item->width = width;
                item->height = height;

                // Positions run row by row through a 3 by 3 grid: 5 is column 2 of row 1, at the
                // right edge and half way down.
                const int column = s.nPosition % 3, row = s.nPosition / 3;
                item->x = column == 0 ? area.left : column == 1 ? area.left + (areaSize.cx - width) / 2
                                                                : area.left + areaSize.cx - width;
                item->y = row == 0 ? area.top : row == 1 ? area.top + (areaSize.cy - height) / 2
                                                         : area.top + areaSize.cy - height;
                if (withCaption)
                    item->captionRect = RECT{area.left, item->y + height, area.left + areaSize.cx,
                                             item->y + height + captionHeight};
            }
    }
    FinishPages();
}

// Works from the width to the height: columns give the frame width, the caption wraps to that
// width, and only then is the height left for rows known. Limits, the chosen grid and the frame
// and thumbnail sizes are written back into the live settings.
void CPrintDlg::BuildContactSheets()
{
    ContactSheetSettings& s = contactSheet;
    const bool files = format == kFormatContactSheetFiles;
    // A sheet written to a file has no paper, so the chosen output size takes the paper's place
    // before the area is computed.
    if (files && (target.paperWidth != s.siOutputPage.cx || target.paperHeight != s.siOutputPage.cy))
    {
        target.paperWidth = s.siOutputPage.cx;
        target.paperHeight = s.siOutputPage.cy;
    }
    if (files)
        target.dpiX = target.dpiY = kOutputPageDpi; // an output page is paper at 100 dots per inch
    RECT area = PrintableArea();
    SIZE areaSize{area.right - area.left, area.bottom - area.top};
    // Lengths in pixels: inches on paper, pixels already on an output image.
    const int spacingX = files ? int(s.xThumbSpacing) : int(s.xThumbSpacing * target.dpiX);
    const int spacingY = files ? int(s.yThumbSpacing) : int(s.yThumbSpacing * target.dpiY);
    const int frameX = !s.fUseFrame ? 0 : files ? int(s.xFrameThickness) : int(s.xFrameThickness * target.dpiX);
    const int frameY = !s.fUseFrame ? 0 : files ? int(s.yFrameThickness) : int(s.yFrameThickness * target.dpiY);

    // The smallest cell allowed, used only to find how many could fit. The real cells come later
    // from the chosen grid and are usually larger.
    int cellWidth = kMinimumCellSide + spacingX + 2 * frameX;
    int cellHeight = kMinimumCellSide + spacingY + 2 * frameY;
    const int shadow = s.fUseDropShadow ? GetShadowSize(std::min(cellWidth, cellHeight)) : 0;
    cellWidth += shadow;
    cellHeight += shadow;

    // How many cells fit one way; one more when only its spacing would not.
    // How many cells fit one way (one more when only its spacing would not);
    // the grid's limit and the chosen count follow, and the format page is
    // told of a new limit. False when none fits.
    const auto fit = [&](int length, int cell, int spacing, int& limit, short& chosen) {
        // With a length of 500, cells of 52 and a spacing of 20, the division gives 9; ten cells
        // need 520 less the last spacing, exactly 500, so 10 fit. A length of zero or less ends in
        // false.
        int n = length / cell;
        if ((n + 1) * cell - spacing <= length)
            ++n;
        if (n < 1)
            return false;
        // The chosen count is lowered to the limit but not raised to it. `limit` refers to the
        // settings' own member, so the callback already receives the new value.
        if (n != limit || chosen > n)
        {
            limit = n;
            chosen = short(std::min<int>(chosen, n));
            if (onGridRange)
                onGridRange(s.iMaxColumns, s.iMaxRows);
        }
        return true;
    };
    if (!fit(areaSize.cx, cellWidth, spacingX, s.iMaxColumns, s.iThumbColumns))
    {
        pageError = true;
        return;
    }
    // At least 1, because it is a divisor in the next line.
    const int perRow = std::max<int>(s.iThumbColumns, 1);
    // Spacing lies between the columns only: 1000 pixels with 4 columns and a spacing of 20 leave
    // 940, or 235 for each.
    const int frameWidth = (areaSize.cx - spacingX * (perRow - 1)) / perRow;
    // Has to be set before MeasureBands, which wraps the caption to it.
    s.siThumbFrame.cx = frameWidth;

    int captionHeight = 0;
    MeasureBands(area, areaSize, captionHeight);

    // Rows are fitted after the bands, when areaSize.cy no longer includes header and footer.
    if (!fit(areaSize.cy, cellHeight, spacingY, s.iMaxRows, s.iThumbRows))
    {
        pageError = true;
        return;
    }
    const int perColumn = std::max<int>(s.iThumbRows, 1);
    const int thumbWidth = frameWidth - 2 * frameX - shadow;
    // Each row also needs its caption: 1000 pixels with 3 rows, a spacing of 20 and captions of 30
    // leave 870, or 290 for each frame.
    const int frameHeight = (areaSize.cy - (perColumn - 1) * spacingY - captionHeight * perColumn) / perColumn;
    const int thumbHeight = frameHeight - 2 * frameY - shadow;
    s.siThumbFrame = SIZE{frameWidth, frameHeight};
    s.siThumbnail = SIZE{thumbWidth, thumbHeight};
    // The row limit doesn't count captions, so tall ones can still leave no room for a picture.
    if (thumbWidth < 1 || thumbHeight < 1)
    {
        pageError = true;
        return;
    }

    const int perPage = perRow * perColumn;
    int placed = 0;
    PrintPageStruct* page = nullptr;
    for (int index = 0; index < pictures.GetCount(); ++index)
    {
        CPrintImage* picture = pictures.GetAt(index);
        const int pageTotal = std::max(picture->GetPageCount(), 1);
        for (int copy = 0; copy < std::max(copies, 1); ++copy)
            for (int picturePage = 0; picturePage < pageTotal; ++picturePage)
            {
                if (quit)
                    return;
                // Slots run on across pictures and copies: with 12 cells a page, the 13th item has
                // slot 0 and opens a new page. The very first item does too, so `page` is set
                // before it is used.
                const int slot = placed % perPage;
                if (slot == 0)
                {
                    page = new PrintPageStruct;
                    pages.Add(page);
                }
                ++placed;
                PrintItemStruct* item = AddItem(*page, picture, index, picturePage);
                // Cells fill row by row: slot 5 with 4 in a row is column 1 of row 1.
                const int column = slot % perRow, row = slot / perRow;
                item->cellX = area.left + (frameWidth + spacingX) * column;
                item->cellY = area.top + (frameHeight + captionHeight + spacingY) * row;
                RECT box{item->cellX + frameX, item->cellY + frameY, item->cellX + frameX + thumbWidth,
                         item->cellY + frameY + thumbHeight};
                if (captionHeight > 0)
                {
                    item->captionText = Caption(index);
                    item->captionFormat = captionFormat;
                    if (captionAbove)
                    {
                        item->captionRect = RECT{item->cellX, item->cellY, item->cellX + frameWidth,
                                                 item->cellY + captionHeight};
                        // The frame moves down below the caption, with one pixel between them;
                        // cellY keeps the top of the whole cell.
                        OffsetRect(&box, 0, captionHeight + 1);
                    }
                    else
                    {
                        const int top = item->cellY + frameHeight + 1;
                        item->captionRect = RECT{item->cellX, top, item->cellX + frameWidth, top + captionHeight};
                    }
                }
                item->thumbnailBox = box;
                int width = picture->GetFullWidth(picturePage), height = picture->GetFullHeight(picturePage);
                FitSize(width, height, thumbWidth, thumbHeight);
                // A picture without a size, or one so narrow that a side rounds to 0, ends the
                // whole build. Pages made so far stay in the list, but the count remains 0.
                if (width < 1 || height < 1)
                {
                    pageError = true;
                    return;
                }
                item->width = width;
                item->height = height;
                // Centres the picture in its box, as fitting leaves room on at most one axis.
                item->x = box.left + (thumbWidth - width) / 2;
                item->y = box.top + (thumbHeight - height) / 2;
            }
    }
    FinishPages();
}

// Fills the cells of the chosen layout in order, going on to a new page when they run out. Without
// a layout, or without cells for this paper's orientation, the page count stays 0.
void CPrintDlg::BuildLayoutPages()
{
    if (!selectedLayout)
        return;
    const PrintLayout& layout = *selectedLayout;
    // Wide paper has a cell list of its own, while the layout's size is kept for upright paper and
    // has its sides swapped below.
    const bool wide = target.paperWidth > target.paperHeight;
    const std::vector<RECT>& cellsInUnits = wide ? layout.wideCells : layout.uprightCells;
    if (cellsInUnits.empty())
        return;

    int prints = 0;
    for (int index = 0; index < pictures.GetCount(); ++index)
        prints += std::max(layoutCopies, 1) * std::max(pictures.GetAt(index)->GetPageCount(), 1);
    const int perPage = int(cellsInUnits.size());

    // The cells in pixels, the layout centred on the paper; tenths of a
    // millimetre go by the horizontal scale both ways.
    const auto pixels = [&](LONG units) { return int(std::lround(double(units) * target.dpiX / kLayoutUnitsPerInch)); };
    const int layoutWidth = pixels(wide ? layout.size.cy : layout.size.cx);
    const int layoutHeight = pixels(wide ? layout.size.cx : layout.size.cy);
    // A layout larger than the paper gives negative offsets and then runs over both edges equally.
    const int offsetX = (target.paperWidth - layoutWidth) / 2, offsetY = (target.paperHeight - layoutHeight) / 2;
    std::vector<RECT> cells;
    for (const RECT& unit : cellsInUnits)
    {
        // These kinds ignore the listed rectangle and take the sheet without its unprintable edge,
        // using the left and top offsets for the right and bottom as well.
        if (layout.kind == PrintLayout::kWholePage || layout.kind == PrintLayout::kWholePageToo)
            cells.push_back(RECT{target.offsetX, target.offsetY, target.paperWidth - target.offsetX,
                                 target.paperHeight - target.offsetY});
        else
            cells.push_back(RECT{offsetX + pixels(unit.left), offsetY + pixels(unit.top), offsetX + pixels(unit.right),
                                 offsetY + pixels(unit.bottom)});
    }

    int placed = 0;
    PrintPageStruct* page = nullptr;
    for (int index = 0; index < pictures.GetCount() && placed < prints; ++index)
    {
        CPrintImage* picture = pictures.GetAt(index);
        const int pageTotal = std::max(picture->GetPageCount(), 1);
        for (int copy = 0; copy < std::max(layoutCopies, 1); ++copy)
            for (int picturePage = 0; picturePage < pageTotal; ++picturePage)
            {
                if (quit)
                    return;
                const int slot = placed % perPage;
                if (slot == 0)
                {
                    page = new PrintPageStruct;
                    pages.Add(page);
                }
                ++placed;
                // There is one pixel cell for each listed cell, so a slot below perPage is a valid
                // index.
                const RECT& cell = cells[std::size_t(slot)];
                PrintItemStruct* item = AddItem(*page, picture, index, picturePage);
                double sourceWidth = picture->GetFullWidth(picturePage);
                double sourceHeight = picture->GetFullHeight(picturePage);
                const int cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
                // Turned when only one of picture and cell is wider than tall. A square picture
                // counts as not wide and is therefore turned in a wide cell.
                if (layout.autoRotate && (sourceWidth > sourceHeight) != (cellWidth > cellHeight))
                {
                    item->rotated = 1;
                    std::swap(sourceWidth, sourceHeight);
                }
                if (layout.kind == PrintLayout::kNamedCells)
                {
                    // The caption is the bare file name, not the text of the settings, and lies
                    // below the cell rather than taking room from it.
                    item->captionText = FileNameOf(picture->GetName());
                    item->captionRect = RECT{cell.left, cell.bottom + kLayoutCaptionGap, cell.right,
                                             cell.bottom + kLayoutCaptionEnd};
                    item->captionFormat = DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_EXTERNALLEADING;
                }
                // Fitting shows the whole picture centred in its cell; otherwise the cell is
                // filled and the excess cropped.
                if (layout.fit)
                {
                    int width = int(std::lround(sourceWidth)), height = int(std::lround(sourceHeight));
                    FitSize(width, height, cellWidth, cellHeight);
                    item->width = width;
                    item->height = height;
                    item->x = cell.left + (cellWidth - width) / 2;
                    item->y = cell.top + (cellHeight - height) / 2;
                }
                else
                {
                    item->x = cell.left;
                    item->y = cell.top;
                    item->width = cellWidth;
                    item->height = cellHeight;
                    // A picture without a size would divide by zero here; it keeps the cell's
                    // rectangle and no crop is computed.
                    if (sourceWidth > 0 && sourceHeight > 0)
                    {
                        // 3000 by 2000 in a cell of 1000 by 1000 takes the larger ratio, 0.5. The
                        // scaled width is 1500, so a sixth is cut from the left and right.
                        const double factor = std::max(cellWidth / sourceWidth, cellHeight / sourceHeight);
                        item->cropX = CropFraction(sourceWidth, factor, cellWidth);
                        item->cropY = CropFraction(sourceHeight, factor, cellHeight);
                    }
                }
            }
    }
    FinishPages();
}
