// Print jobs: the built pages of full pages and printed contact sheets go to
// the printer, page by page between StartPage and EndPage; the picture of a
// full page is decoded at about the size it is printed.
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Rotate.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
constexpr UINT kDocumentNameText = 13332; // after the application's title: the document's name
constexpr UINT kNoBitmapsText = 13355;  // the printer cannot print pictures
constexpr UINT kNoStretchText = 13356;  // the printer cannot scale pictures: print anyway?
constexpr int kStretchCaps = RC_STRETCHDIB | RC_STRETCHBLT;
constexpr double kReduceAbove = 2.0;    // a decode shrinks once the source exceeds twice the target
constexpr int kClockwise = 90;
constexpr COLORREF kPaperWhite = 0xFFFFFF;

} // namespace

std::u16string CPrintDlg::PrintCaption() const
{
    return documentName.empty() ? LoadPrintText(resources, kPrintCaptionText)
                                : documentName + u" - " + LoadPrintText(resources, kPrintCaptionText);
}

bool CPrintDlg::BeginPrintJob()
{
    HDC printer = target.measureDC;
    if (!printer)
        return false;
    JobUi(kJobBeginProgress);
    ::SetAbortProc(printer, AbortProc);
    const std::u16string name = documentName + LoadPrintText(resources, kDocumentNameText);
    DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), outputFile.empty() ? nullptr : outputFile.c_str(), nullptr, 0};
    if (::StartDocW(printer, &doc) > 0)
        return true;
    JobUi(kJobCloseProgress);
    return false;
}

void CPrintDlg::EndPrintJob()
{
    if (target.measureDC)
    {
        ::EndDoc(target.measureDC);
        ::DeleteDC(target.measureDC);
        target.measureDC = nullptr;
        ownsMeasureDC = false;
    }
    JobUi(kJobCloseProgress);
}

int CPrintDlg::RunPrintJob()
{
    switch (format)
    {
    case kFormatFullPage: return RunFullPageJob();
    case kFormatContactSheet: return RunContactSheetJob();
    case kFormatContactSheetFiles: return WriteContactSheetFiles() == IDOK;
    case kFormatLayouts: return RunLayoutJob();
    default: return 0;
    }
}

bool CPrintDlg::StartJobOrReport(bool report)
{
    if (BeginPrintJob())
        return true;
    JobUi(kJobFailedToStart, report ? 1 : 0);
    return false;
}

std::pair<int, int> CPrintDlg::JobPages() const
{
    return {firstPage > 0 ? firstPage : 1, lastPage > 0 ? lastPage : pageCount};
}

int CPrintDlg::RunFullPageJob()
{
    if (!StartJobOrReport(/*report=*/GetSafeHwnd() != nullptr))
        return 0;
    HDC printer = target.measureDC;
    const FullPagePrintSettings& s = fullPage;
    // The printable rectangle in the printer's coordinates, whose origin is
    // its printable corner.
    RECT area = PrintableArea();
    OffsetRect(&area, -target.offsetX, -target.offsetY);
    HRGN clip = ::CreateRectRgn(area.left, area.top, area.right, area.bottom);
    const auto [first, last] = JobPages();
    int printed = 0;
    for (int n = first; n <= last; ++n)
    {
        currentPage = n;
        if (JobCancelled())
            break;
        JobUi(kJobProgressPage, n);
        if (::StartPage(printer) <= 0)
        {
            ReportPageFailure(); // reported or not, the page is skipped
            continue;
        }
        if (s.fUseHeader && !s.strHdrText.IsEmpty())
            DrawPrintText(printer, FillPageNumbers(TextOf(s.strHdrText), n).c_str(), s.fntHeader, s.clrHeader,
                         headerFormat, RECT{area.left, area.top, area.right, area.top + headerBand});
        if (s.fUseFooter && !s.strFtrText.IsEmpty())
            DrawPrintText(printer, FillPageNumbers(TextOf(s.strFtrText), n).c_str(), s.fntFooter, s.clrFooter,
                         footerFormat, RECT{area.left, area.bottom - footerBand, area.right, area.bottom});
        const PrintPageStruct* page = GetPageAt(n);
        if (PrintItemStruct* item = page ? page->GetAt(0) : nullptr)
        {
            const int saved = ::SaveDC(printer);
            ::SelectClipRgn(printer, clip);
            PrintFullPageItem(item);
            ::RestoreDC(printer, saved);
            if (!item->captionText.empty())
            {
                RECT where = item->captionRect;
                OffsetRect(&where, -target.offsetX, -target.offsetY);
                DrawPrintText(printer, item->captionText.c_str(), s.fntCaption, s.clrCaption, item->captionFormat,
                             where);
            }
        }
        if (::EndPage(printer) <= 0)
            ReportPageFailure();
        else
            ++printed;
    }
    ::DeleteObject(clip);
    EndPrintJob();
    JobUi(kJobCollectFormats);
    pages.RemoveAll();
    pageCount = 0;
    if (!settingsKey.empty())
    {
        CSettingsKey key(HKEY_CURRENT_USER, (settingsKey + u"\\FullPage").c_str());
        WriteFullPageSettings(key, fullPage);
    }
    JobUi(kJobDone, printed);
    return 1;
}

int CPrintDlg::RunContactSheetJob()
{
    if (!StartJobOrReport(/*report=*/true))
        return 0;
    HDC printer = target.measureDC;
    const auto [first, last] = JobPages();
    int printed = 0;
    for (int n = first; n <= last; ++n)
    {
        currentPage = n;
        if (JobCancelled())
            break;
        JobUi(kJobProgressPage, n);
        // A page that cannot start is skipped when a progress window told
        // the user, else drawn and ended anyway.
        if (::StartPage(printer) <= 0 && ReportPageFailure())
            continue;
        DrawContactSheetPage(printer, n, FALSE);
        if (::EndPage(printer) <= 0)
            ReportPageFailure();
        else
            ++printed;
    }
    EndPrintJob();
    pages.RemoveAll();
    pageCount = 0;
    // Every preset and the record as the Default one (the format page's
    // presets when it is there, else the record alone).
    if (!JobUi(kJobSaveSheetPresets) && !settingsKey.empty())
    {
        const std::u16string path = ContactSheetPresetToSave(settingsKey, launchKind, contactSheet, /*asDefault=*/true);
        CSettingsKey key(HKEY_CURRENT_USER, path.c_str());
        WriteContactSheetSettings(key, contactSheet);
    }
    JobUi(kJobDone, printed);
    return 1;
}

int CPrintDlg::RunLayoutJob()
{
    if (!StartJobOrReport(/*report=*/true))
        return 0;
    HDC printer = target.measureDC;
    const auto [first, last] = JobPages();
    int printed = 0;
    for (int n = first; n <= last; ++n)
    {
        currentPage = n;
        if (JobCancelled())
            break;
        JobUi(kJobProgressPage, n);
        // A failing page ends the walk once it was reported; without a
        // progress window a page that cannot start is drawn anyway.
        if (::StartPage(printer) <= 0 && ReportPageFailure())
            break;
        const PrintPageStruct* page = GetPageAt(n);
        const int oldMode = ::SetStretchBltMode(printer, COLORONCOLOR);
        for (int i = 0; page && i < page->GetCount(); ++i)
        {
            PrintItemStruct* item = page->GetAt(i);
            if (!item || !item->picture)
                break;
            if (!::IsRectEmpty(&item->captionRect) && !item->captionText.empty())
            {
                RECT where = item->captionRect;
                OffsetRect(&where, -target.offsetX, -target.offsetY);
                where.left += kLayoutCaptionMargin;
                where.right -= kLayoutCaptionMargin;
                DrawPrintText(printer, item->captionText.c_str(), fullPage.fntCaption, fullPage.clrCaption,
                              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, where);
            }
            const RECT to{item->x - target.offsetX, item->y - target.offsetY, item->x - target.offsetX + item->width,
                          item->y - target.offsetY + item->height};
            PrintLayoutItem(printer, to, item);
        }
        ::SetStretchBltMode(printer, oldMode);
        if (::EndPage(printer) <= 0)
        {
            ReportPageFailure();
            break;
        }
        ++printed;
    }
    EndPrintJob();
    pages.RemoveAll();
    pageCount = 0;
    if (!settingsKey.empty())
    {
        CSettingsKey key(HKEY_CURRENT_USER, (settingsKey + u"\\FullPage").c_str());
        WriteFullPageSettings(key, fullPage);
    }
    JobUi(kJobDone, printed);
    return 1;
}

BOOL CPrintDlg::PrintLayoutItem(HDC dc, const RECT& to, PrintItemStruct* item)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    if (!picture || !picture->GetPicture() || !dc)
        return FALSE;
    picture->SetCurrentPage(item->picturePage);
    // The decode's box: the cell, larger along the side its crop cuts.
    int width = to.right - to.left, height = to.bottom - to.top;
    if (item->cropX > kPrintCropEpsilon)
        width = int(width / (1.0 - 2.0 * item->cropX) + 0.5);
    else if (item->cropY > kPrintCropEpsilon)
        height = int(height / (1.0 - 2.0 * item->cropY) + 0.5);
    if (item->rotated)
        std::swap(width, height);
    ImageLoadOptions options;
    options.maxWidth = width;
    options.maxHeight = height;
    options.bitsPerPixel = 24;
    options.gamma = fullPage.fGamma ? fullPage.gamma : 1.0;
    options.alphaMatte = kPaperWhite;
    if (!inMemoryPictures && !picture->Load(options))
        return FALSE;
    CDIBPtr dib;
    if (!picture->GetPageDIB(dib, item->picturePage))
        return FALSE;
    if (item->rotated)
        dib = IP_RotateDIB(dib, kClockwise, nullptr, nullptr);
    BOOL drawn = FALSE;
    if (!dib.IsNull())
    {
        // The crop window of the (turned) picture.
        int x = 0, y = 0, w = dib->GetWidth(), h = dib->GetHeight();
        if (item->cropX > kPrintCropEpsilon)
        {
            x = int(w * item->cropX);
            w -= int(w * 2.0 * item->cropX + 0.5);
        }
        else if (item->cropY > kPrintCropEpsilon)
        {
            y = int(h * item->cropY);
            h -= int(h * 2.0 * item->cropY + 0.5);
        }
        const int sourceY = dib->GetInfoHeader()->biHeight > 0 ? dib->GetHeight() - (y + h) : y;
        drawn = ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, x, sourceY, w, h,
                                dib->GetBits(), reinterpret_cast<const BITMAPINFO*>(dib->GetInfoHeader()),
                                DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
    }
    dib = CDIBPtr();
    if (!inMemoryPictures)
        picture->Unload(0);
    return drawn;
}

BOOL CPrintDlg::PrintFullPageItem(PrintItemStruct* item)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    HDC printer = target.measureDC;
    if (!picture || !picture->GetPicture() || !printer)
        return FALSE;
    const FullPagePrintSettings& s = fullPage;
    picture->SetCurrentPage(item->picturePage);

    // What the printer can do with pictures.
    const int caps = ::GetDeviceCaps(printer, RASTERCAPS);
    if (!(caps & RC_BITBLT))
    {
        ::MessageBoxW(GetSafeHwnd(), LoadPrintText(resources, kNoBitmapsText).c_str(), PrintCaption().c_str(),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    const bool stretches = (caps & kStretchCaps) != 0;
    if (!stretches && ::MessageBoxW(GetSafeHwnd(), LoadPrintText(resources, kNoStretchText).c_str(),
                                    PrintCaption().c_str(), MB_YESNO | MB_ICONERROR) == IDNO)
        return FALSE;

    // The source in full-size pixels, and a decode at about the printed size.
    const int fullWidth = picture->GetFullWidth(item->picturePage);
    const int fullHeight = picture->GetFullHeight(item->picturePage);
    const bool turned = item->rotated != 0;
    const bool ownRect = pictureRect.right > pictureRect.left && pictureRect.bottom > pictureRect.top;
    RECT source = ownRect ? pictureRect : turned ? RECT{0, 0, fullHeight, fullWidth} : RECT{0, 0, fullWidth, fullHeight};
    int targetWidth = item->width, targetHeight = item->height;
    if (s.netDPI != 0)
    {
        targetWidth = ::MulDiv(targetWidth, s.netDPI, target.dpiX);
        targetHeight = ::MulDiv(targetHeight, s.netDPI, target.dpiY);
    }
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.gamma = s.fGamma ? s.gamma : 1.0;
    options.alphaMatte = kPaperWhite; // what a transparent picture leaves is the paper
    const double sw = source.right - source.left, sh = source.bottom - source.top;
    if (targetWidth > 0 && targetHeight > 0 && sw > 0 && sh > 0)
    {
        const double r = turned ? std::min(sw / targetHeight, sh / targetWidth)
                                : std::min(sh / targetHeight, sw / targetWidth);
        if (r > kReduceAbove)
        {
            options.maxWidth = int((turned ? fullHeight : fullWidth) / r + 1);
            options.maxHeight = int((turned ? fullWidth : fullHeight) / r + 1);
        }
    }
    if (!inMemoryPictures && !picture->Load(options))
        return FALSE;
    CDIBPtr dib;
    if (!picture->GetPageDIB(dib, item->picturePage))
        return FALSE;
    const int decodedWidth = dib->GetWidth(), decodedHeight = dib->GetHeight();
    // The request's rectangle in decoded pixels.
    if (ownRect)
        source = RECT{::MulDiv(source.left, decodedWidth, fullWidth), ::MulDiv(source.top, decodedHeight, fullHeight),
                      ::MulDiv(source.right, decodedWidth, fullWidth), ::MulDiv(source.bottom, decodedHeight, fullHeight)};
    if (turned)
    {
        dib = IP_RotateDIB(dib, kClockwise, nullptr, nullptr);
        if (dib.IsNull())
            return FALSE;
        if (ownRect)
            source = RECT{decodedHeight - source.bottom, source.left, decodedHeight - source.top, source.right};
    }
    if (!ownRect)
        source = RECT{0, 0, dib->GetWidth(), dib->GetHeight()};

    // The window the crop leaves.
    int x = source.left, y = source.top, w = source.right - source.left, h = source.bottom - source.top;
    if (s.fMaintainAspect && s.fIsCropToFit)
    {
        const int cx = int(item->cropX * w), cy = int(item->cropY * h);
        x += cx;
        y += cy;
        w -= 2 * cx;
        h -= 2 * cy;
    }
    const RECT to{item->x - target.offsetX, item->y - target.offsetY, item->x - target.offsetX + item->width,
                  item->y - target.offsetY + item->height};
    ::SetStretchBltMode(printer, COLORONCOLOR);
    // Rows of a bottom-up picture count from its last row.
    const int sourceY = dib->GetInfoHeader()->biHeight > 0 ? dib->GetHeight() - (y + h) : y;
    const BOOL drawn = ::StretchDIBits(printer, to.left, to.top, to.right - to.left, to.bottom - to.top, x, sourceY, w,
                                       h, dib->GetBits(), reinterpret_cast<const BITMAPINFO*>(dib->GetInfoHeader()),
                                       DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
    dib = CDIBPtr();
    if (!inMemoryPictures)
        picture->Unload(0);
    return drawn;
}
