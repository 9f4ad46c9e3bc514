// Print jobs: the built pages of full pages and printed contact sheets go to
// the printer, page by page between StartPage and EndPage; the picture of a
// full page is decoded at about the size it is printed.
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"
#include "Common/metadata/ICCProfileCache.h"
#include "Platform/icm/Icm.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
constexpr UINT kDocumentNameText = 13332; // after the application's title: the document's name
constexpr UINT kNoBitmapsText = 13355;  // the printer cannot print pictures
constexpr UINT kNoStretchText = 13356;  // the printer cannot scale pictures: print anyway?
constexpr UINT kUnreadableText = 13335; // "%s" could not be read: go on?
constexpr UINT kPageFailedCaption = 13333;
constexpr UINT kNotPrintedText = 13336; // the first line of the reports of one picture
constexpr UINT kNoPixelsText = 13337;
constexpr UINT kNotTakenText = 13339;
constexpr std::size_t kFileTitleSize = 310; // characters, with the terminator
constexpr int kStretchCaps = RC_STRETCHDIB | RC_STRETCHBLT;
constexpr double kReduceAbove = 2.0;    // a decode shrinks once the source exceeds twice the target
constexpr int kClockwise = 90;
constexpr COLORREF kPaperWhite = 0xFFFFFF;
constexpr uint32_t kJpegType = 0x47504A;   // the picture type code of JPEG files ("JPG")
constexpr unsigned kVectorPageFlag = 0x10; // a page of the decoder's that is a metafile
constexpr int kLeastPassThroughSide = 3;
constexpr DWORD kColorSpaceVersion = 0x400;

// The resolutions a layout enlarges its pictures to; any other counts as none.
constexpr bool IsLayoutResolution(int dpi)
{
    return dpi == 75 || dpi == 150 || dpi == 200 || dpi == 300 || dpi == 600;
}

// The rendering intent (0 pictures, 1 graphics, 2 business, 3 absolute
// colorimetric) as a colour space's.
LONG ColorSpaceIntent(int intent)
{
    switch (intent)
    {
    case 1: return LCS_GM_GRAPHICS;
    case 2: return LCS_GM_BUSINESS;
    case 3: return LCS_GM_ABS_COLORIMETRIC;
    // Pictures also stand in for any number outside 0 to 3.
    default: return LCS_GM_IMAGES;
    }
}

// The whole file, or nothing.
std::string FileBytes(const std::u16string& path)
{
    std::string bytes;
    // Other readers may hold the file open at the same time; a program that has it open for
    // writing makes this fail, and the empty result sends the picture down the decoded path.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

// A window of the picture copied at its own size from a memory context to
// (x, y) of the DC, as a printer that cannot stretch takes it. kNotSelected
// when the picture's bitmap cannot be selected (the last error says why).
enum BlitResult
{
    kBlitFailed,
    kBlitDrawn,
    kBlitNotSelected,
};
BlitResult BlitWindow(HDC dc, const CDIB& dib, int x, int y, int sourceX, int sourceY, int width, int height)
{
    // With the rows top-down, sourceY counts from the picture's upper edge, unlike the
    // StretchDIBits calls further down, which must convert it.
    HBITMAP bitmap = dib.CreateHBITMAP(/*topDown=*/TRUE);
    HDC memory = ::CreateCompatibleDC(dc);
    // `old` stays null when the bitmap, the memory context or the selection failed, and all three
    // end as kBlitNotSelected.
    HGDIOBJ old = bitmap && memory ? ::SelectObject(memory, bitmap) : nullptr;
    BlitResult result = kBlitNotSelected;
    if (old)
    {
        // The old bitmap goes back in right after the copy, because a bitmap cannot be deleted
        // while it is selected into a context.
        result =
            ::BitBlt(dc, x, y, width, height, memory, sourceX, sourceY, SRCCOPY) ? kBlitDrawn : kBlitFailed;
        ::SelectObject(memory, old);
    }
    if (memory)
        ::DeleteDC(memory);
    if (bitmap)
        ::DeleteObject(bitmap);
    return result;
}

constexpr const char16_t* kSelectFailedCaption = u"SelectObject()";

// The file's name as the shell shows it: without its folder.
std::u16string FileTitleOf(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'/');
    std::u16string title = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // Cut to 309 characters, which leaves room for the terminator in the 310.
    if (title.size() >= kFileTitleSize)
        title.resize(kFileTitleSize - 1);
    return title;
}

} // namespace

std::u16string CPrintDlg::PrintCaption() const
{
    return documentName.empty() ? LoadPrintText(resources, kPrintCaptionText)
                                : documentName + u" - " + LoadPrintText(resources, kPrintCaptionText);
}

// Opens the document on the DC that also measured the layout, so the pages are printed in the
// resolution they were built for. False leaves no progress window behind, and the DC is kept.
bool CPrintDlg::BeginPrintJob()
{
    HDC printer = target.measureDC;
    if (!printer)
        return false;
    // The progress window comes first, and the abort procedure is set before StartDoc, as GDI
    // requires.
    JobUi(kJobBeginProgress);
    ::SetAbortProc(printer, AbortProc);
    const std::u16string name = documentName + LoadPrintText(resources, kDocumentNameText);
    // A null output lets the driver print to its own port; a name sends the job to that file. The
    // structure points into `name`, which must live until StartDocW returns.
    DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), outputFile.empty() ? nullptr : outputFile.c_str(), nullptr, 0};
    if (::StartDocW(printer, &doc) > 0)
        return true;
    JobUi(kJobCloseProgress);
    return false;
}

// Ends the document and deletes the printer DC whoever owned it, clearing the handle and the
// ownership flag so that it is not deleted twice. Another job needs a new DC, since BeginPrintJob
// refuses a null one.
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

// For the three printed formats 1 means that the document was started and the pages were walked,
// even if some were skipped or the user cancelled. For contact sheet files it is 1 only when
// writing ended with IDOK.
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

// `report` travels to the interface as 1 or 0 along with the failure.
bool CPrintDlg::StartJobOrReport(bool report)
{
    if (BeginPrintJob())
        return true;
    JobUi(kJobFailedToStart, report ? 1 : 0);
    return false;
}

// An inclusive range counted from 1, where zero or less leaves that end open. With five pages, 0
// and 0 give 1 to 5, and 3 and 0 give 3 to 5. With no pages the range is 1 to 0 and the loops do
// not run. A last page above pageCount is not cut down.
std::pair<int, int> CPrintDlg::JobPages() const
{
    return {firstPage > 0 ? firstPage : 1, lastPage > 0 ? lastPage : pageCount};
}

int CPrintDlg::RunFullPageJob()
{
    // Without a dialog window a job that cannot start is not reported.
    if (!StartJobOrReport(/*report=*/GetSafeHwnd() != nullptr))
        return 0;
    HDC printer = target.measureDC;
    const FullPagePrintSettings& s = fullPage;
    // The printable rectangle in the printer's coordinates, whose origin is
    // its printable corner.
    RECT area = PrintableArea();
    OffsetRect(&area, -target.offsetX, -target.offsetY);
    // Built after the shift, because a clip region is in device coordinates. Selecting it uses a
    // copy, so this one serves all pages and is deleted after the loop.
    HRGN clip = ::CreateRectRgn(area.left, area.top, area.right, area.bottom);
    const auto [first, last] = JobPages();
    int printed = 0;
    for (int n = first; n <= last; ++n)
    {
        currentPage = n;
        // Asked before StartPage, so a cancel does not leave a page open.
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
        // A full page holds one picture, the item at index 0; a page that is not there is still
        // started and ended.
        if (PrintItemStruct* item = page ? page->GetAt(0) : nullptr)
        {
            // Saving and restoring confines the clip and the stretch mode to the picture, so the
            // caption below is not cut by them.
            const int saved = ::SaveDC(printer);
            ::SelectClipRgn(printer, clip);
            PrintFullPageItem(item);
            ::RestoreDC(printer, saved);
            if (!item->captionText.empty())
            {
                // The caption was laid out in paper coordinates and needs the same shift as the
                // printable area.
                RECT where = item->captionRect;
                OffsetRect(&where, -target.offsetX, -target.offsetY);
                DrawPrintText(printer, item->captionText.c_str(), s.fntCaption, s.clrCaption, item->captionFormat,
                             where);
            }
        }
        // Only pages the spooler accepted are counted; that count is what kJobDone receives.
        if (::EndPage(printer) <= 0)
            ReportPageFailure();
        else
            ++printed;
    }
    ::DeleteObject(clip);
    EndPrintJob();
    JobUi(kJobCollectFormats);
    // The items go with their pages, so no pointer taken from GetPageAt may be used after this.
    // pageCount is reset with them, which leaves JobPages an empty range when no last page is set.
    pages.RemoveAll();
    pageCount = 0;
    // An empty key means that nothing is stored. A cancelled job still stores the settings; one
    // that could not start has returned long before.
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
        // Yields the registry path of the record to write, which the key below then opens.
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
        // COLORONCOLOR drops surplus rows and columns instead of merging them, which suits colour
        // pictures; the old mode is put back before the page ends.
        const int oldMode = ::SetStretchBltMode(printer, COLORONCOLOR);
        for (int i = 0; page && i < page->GetCount(); ++i)
        {
            PrintItemStruct* item = page->GetAt(i);
            // Ends the page instead of passing to the next cell, so a page's pictures must stand
            // at the front of its table.
            if (!item || !item->picture)
                break;
            if (!::IsRectEmpty(&item->captionRect) && !item->captionText.empty())
            {
                RECT where = item->captionRect;
                OffsetRect(&where, -target.offsetX, -target.offsetY);
                where.left += kLayoutCaptionMargin;
                where.right -= kLayoutCaptionMargin;
                // Layouts have no caption font or colour of their own and borrow those of the full
                // page settings.
                DrawPrintText(printer, item->captionText.c_str(), fullPage.fntCaption, fullPage.clrCaption,
                              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, where);
            }
            const RECT to{item->x - target.offsetX, item->y - target.offsetY, item->x - target.offsetX + item->width,
                          item->y - target.offsetY + item->height};
            // The result is not used here. A cancel given while a picture is printed is noticed by
            // JobCancelled before the next page.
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
        // Layouts take gamma, filter and resolution from the full page settings, so they are
        // stored under the same key.
        CSettingsKey key(HKEY_CURRENT_USER, (settingsKey + u"\\FullPage").c_str());
        WriteFullPageSettings(key, fullPage);
    }
    JobUi(kJobDone, printed);
    return 1;
}

// Finds the size to decode to, or 0 by 0 when a reduced decode is not worthwhile. A 6000 by 4000
// picture printed whole and upright at 1500 by 1000 has a ratio of 4, which gives a box of 1501 by
// 1001.
SIZE CPrintDlg::FullPageDecodeBox(int fullWidth, int fullHeight, const RECT& source, int width, int height, int netDPI,
                                  int dpiX, int dpiY, bool turned)
{
    // The target is restated in the chosen resolution: 2400 pixels at 600 dpi become 1200 when
    // netDPI is 300. The lower bound of 1 keeps the divisor from being zero.
    if (netDPI != 0)
    {
        width = ::MulDiv(width, netDPI, std::max(dpiX, 1));
        height = ::MulDiv(height, netDPI, std::max(dpiY, 1));
    }
    const double sw = source.right - source.left, sh = source.bottom - source.top;
    // Empty sizes would make the divisions below meaningless, so they ask for no reduction.
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return SIZE{0, 0};
    // The smaller ratio counts, so that the side with less to spare still gets enough pixels.
    const double r = turned ? std::min(sw / height, sh / width) : std::min(sh / height, sw / width);
    if (r <= kReduceAbove)
        return SIZE{0, 0};
    // The added 1 makes up for the cut to whole numbers, which could otherwise leave the decode
    // just under the target.
    return SIZE{LONG((turned ? fullHeight : fullWidth) / r + 1), LONG((turned ? fullWidth : fullHeight) / r + 1)};
}

// Shows where one picture stands: the callers pass -1 before reading, 0 before printing and 1
// afterwards. Silent when there is no picture, the request shows no dialog or no progress window
// exists.
void CPrintDlg::ShowPictureStep(const PrintItemStruct& item, UINT verb, int position)
{
    if (!item.picture || request.showDialog == 0 || !JobUi(kJobHasProgress))
        return;
    PictureProgress step;
    step.position = position;
    const int page = item.picture->GetCurrentPage();
    // A verb of 0 moves the position alone and leaves the text empty. Pages count from 0 inside
    // and from 1 for the user, so index 2 is shown as [3].
    if (verb != 0 && page >= 0)
        step.text = win32::Format(u"%s %s [%d]", LoadPrintText(resources, verb).c_str(),
                                  FileTitleOf(item.picture->GetName()).c_str(), page + 1);
    // `step` lives on this stack frame, so its address is good only until JobUi returns.
    JobUi(kJobPictureProgress, reinterpret_cast<LPARAM>(&step));
}

// Asks whether to continue after a picture could not be read. With nobody to ask, or a job already
// cancelled, the answer is to go on, and the caller then finds out from GetPageDIB whether there
// are pixels.
bool CPrintDlg::GoOnAfterFailedDecode(const PrintItemStruct& item)
{
    if (request.showDialog == 0 || !JobUi(kJobHasProgress) || JobCancelled())
        return true;
    const std::u16string text =
        win32::Format(LoadPrintText(resources, kUnreadableText).c_str(),
                      FileTitleOf(item.picture ? item.picture->GetName() : u"").c_str());
    if (AskFromJob(text, LoadPrintText(resources, kPageFailedCaption), MB_OKCANCEL | MB_ICONWARNING) !=
        IDCANCEL)
        return true;
    // Marks the whole job as cancelled, so the page loop stops at its next JobCancelled as well as
    // this picture.
    JobUi(kJobCancelProgress);
    return false;
}

// The answer becomes the item's result: TRUE when the user accepts that the picture is missing.
// `always` puts the question even when the request shows no dialog.
BOOL CPrintDlg::AnswerMissingPixels(const PrintItemStruct& item, bool always)
{
    if (!always && request.showDialog == 0)
        return FALSE;
    const std::u16string text = LoadPrintText(resources, kNotPrintedText) + u": " +
                                (item.picture ? item.picture->GetName() : u"") + u"\n" +
                                LoadPrintText(resources, kNoPixelsText);
    return AskFromJob(text, documentName.empty() ? request.title : documentName,
                      MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

BOOL CPrintDlg::AnswerFailedDrawing(const PrintItemStruct& item)
{
    // With nobody to ask, the failure stands as FALSE.
    if (request.showDialog == 0 || !JobUi(kJobHasProgress) || JobCancelled())
        return FALSE;
    // The progress window is hidden first so that it does not cover the question.
    JobUi(kJobHideProgress);
    const std::u16string text = LoadPrintText(resources, kNotPrintedText) + u": " +
                                (item.picture ? item.picture->GetName() : u"") + u"\n" +
                                LoadPrintText(resources, kNotTakenText);
    return AskFromJob(text, documentName.empty() ? request.title : documentName,
                      MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

bool CPrintDlg::PrinterTakesPictures(HDC printer, bool* stretches)
{
    // `stretches` is filled in before any return, so the caller can rely on it even when the
    // answer is false.
    const int caps = ::GetDeviceCaps(printer, RASTERCAPS);
    *stretches = (caps & kStretchCaps) != 0;
    if (!(caps & RC_BITBLT))
    {
        AskFromJob(LoadPrintText(resources, kNoBitmapsText), PrintCaption(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The question appears only for a printer that cannot scale, and any answer but No goes on.
    return *stretches || AskFromJob(LoadPrintText(resources, kNoStretchText), PrintCaption(),
                                    MB_YESNO | MB_ICONERROR) != IDNO;
}

// Gives the picture scaled to width by height, or a null pointer that tells the caller to keep the
// one it has.
CDIBPtr CPrintDlg::ResampledForPrinter(const CDIBPtr& dib, int width, int height, int filter)
{
    // Without a progress window (or once it was cancelled) the picture is
    // printed as decoded: the work is not done at all.
    if (dib.IsNull() || !IsRescaleFilter(filter) || width <= 0 || height <= 0 || !JobUi(kJobHasProgress) ||
        JobCancelled())
        return CDIBPtr();
    CDIBPtr resampled;
    // A scaling that did not run to its end is thrown away, so a half-filled bitmap does not reach
    // the printer.
    if (IP_ScaleDIB(dib, resampled, width, height, filter, nullptr, nullptr) != SDR_DONE)
        return CDIBPtr();
    return resampled;
}

// Decides whether the file itself may go to the printer. Its bytes cannot be turned, resampled or
// colour matched on the way, so each of those rules it out, as does a metafile page. With
// `colourOff` colour management must be off too; the layouts pass false because they do not use
// it.
bool CPrintDlg::IsJpegPassThroughCandidate(const PrintItemStruct& item, int useExif, int netDPI, bool colourOff) const
{
    Image* image = item.picture ? item.picture->GetPicture() : nullptr;
    return image && !(image->GetPageFlags(item.picturePage) & kVectorPageFlag) && useExif &&
           uint32_t(image->GetImageType()) == kJpegType && !item.rotated && netDPI == 0 &&
           (!colourOff || !request.color.enabled);
}

// Sends the JPEG file unchanged and leaves the decoding to the printer. FALSE at any step means
// nothing was drawn, and both callers then fall back to the decoded picture. `source` is in the
// file's own pixels, not those of a reduced decode.
BOOL CPrintDlg::DrawJpegPassThrough(PrintItemStruct* item, HDC dc, const RECT& source, const RECT& to)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    if (!picture || !dc)
        return FALSE;
    // Two questions in turn: whether the driver knows the check at all, and then whether it takes
    // this very file, to which it must answer 1.
    DWORD escape = CHECKJPEGFORMAT;
    if (::ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr) <= 0)
        return FALSE;
    // The header has to describe the file, so the full size is used even if the picture was
    // decoded smaller.
    const int width = picture->GetFullWidth(item->picturePage), height = picture->GetFullHeight(item->picturePage);
    if (width < kLeastPassThroughSide || height < kLeastPassThroughSide)
        return FALSE;
    const std::string bytes = FileBytes(picture->GetName());
    DWORD taken = 0;
    if (bytes.empty() ||
        ::ExtEscape(dc, CHECKJPEGFORMAT, int(bytes.size()), bytes.data(), sizeof taken, reinterpret_cast<LPSTR>(&taken)) <= 0 ||
        taken != 1)
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    // Zero because the JPEG data itself states its depth; biSizeImage then holds the length of the
    // file in bytes.
    info.bmiHeader.biBitCount = 0;
    info.bmiHeader.biCompression = BI_JPEG;
    info.bmiHeader.biSizeImage = DWORD(bytes.size());
    return ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source.left, source.top,
                           source.right - source.left, source.bottom - source.top, bytes.data(), &info,
                           DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
}

bool CPrintDlg::BeginColorManagement(HDC dc, ColorManagementState& state, CPrintImage* picture, bool printing)
{
    // Cleared before any return, so EndColorManagement may be called after a false result and does
    // nothing.
    state = ColorManagementState{};
    const PrintColorSettings& c = request.color;
    if (!c.enabled || !dc)
        return false;
    // The configured input profile is only the starting value; a profile carried by the picture
    // replaces it.
    std::u16string sourceProfile = c.inputProfile;
    bool embedded = false;
    if (c.useEmbeddedProfile && picture && picture->GetPicture())
    {
        // The cache is made on first use and kept in the dialog for the pictures that follow.
        if (!embeddedProfiles)
            embeddedProfiles = std::make_unique<CICCProfileCache>();
        if (std::unique_ptr<WCHAR[]> own = embeddedProfiles->GetProfileFile(picture->GetPicture()))
        {
            sourceProfile = own.get();
            embedded = true;
        }
    }
    const bool files = format == kFormatContactSheetFiles;
    if (files && !embedded)
        return false; // sheets written as pictures keep the pictures' colours unless they carry their own
    // The screen uses the monitor's profile, written sheets the input profile and paper the
    // printer's. Matching needs both ends, so an empty name on either side turns it off.
    const std::u16string& targetProfile = !printing ? c.monitorProfile : files ? c.inputProfile : c.printerProfile;
    if (sourceProfile.empty() || targetProfile.empty())
        return false;
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = kColorSpaceVersion;
    space.lcsSize = sizeof space;
    space.lcsCSType = LCS_CALIBRATED_RGB;
    space.lcsIntent = ColorSpaceIntent(c.renderingIntent);
    // A path that is too long is cut, not treated as an error.
    wcsncpy_s(space.lcsFilename, MAX_PATH, sourceProfile.c_str(), _TRUNCATE);
    state.created = ::CreateColorSpaceW(&space);
    if (!state.created)
        return false;
    // Set only once the colour space exists; EndColorManagement takes a null here as nothing to
    // undo. Matching stays off while space and profile are changed and goes on when both are in
    // place.
    state.dc = dc;
    ::SetICMMode(dc, ICM_OFF);
    state.previous = ::SetColorSpace(dc, state.created);
    // A copy, because SetICMProfileW wants a writable string; the proof profile below is copied
    // for the same reason.
    std::u16string profile = targetProfile;
    ::SetICMProfileW(dc, profile.data());
    ::SetICMMode(dc, ICM_ON);
    // For a proof, a second context carries the profile of the device to be imitated, and the
    // output is matched to it. Without that context the job goes on unproofed.
    if (c.proof && !c.proofProfile.empty())
    {
        state.proof = ::CreateCompatibleDC(dc);
        if (state.proof)
        {
            ::SetICMMode(state.proof, ICM_OFF);
            std::u16string proof = c.proofProfile;
            ::SetICMProfileW(state.proof, proof.data());
            ::SetICMMode(state.proof, ICM_ON);
            ::ColorMatchToTarget(dc, state.proof, CS_ENABLE);
        }
    }
    return true;
}

// Undoes the setup in reverse. The transform is deleted while the proof context still exists, and
// the previous colour space is selected before the created one is deleted. The cleared state makes
// a second call harmless.
void CPrintDlg::EndColorManagement(ColorManagementState& state)
{
    if (!state.dc)
        return;
    ::SetICMMode(state.dc, ICM_OFF);
    if (state.proof)
    {
        ::ColorMatchToTarget(state.dc, state.proof, CS_DELETE_TRANSFORM);
        ::DeleteDC(state.proof);
    }
    ::SetColorSpace(state.dc, state.previous);
    ::DeleteColorSpace(state.created);
    state = ColorManagementState{};
}

// Prints one picture into its cell. It is decoded for the cell, enlarged if a layout resolution
// asks for it, turned, cropped, and sent as a file or as pixels.
BOOL CPrintDlg::PrintLayoutItem(HDC dc, const RECT& to, PrintItemStruct* item)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    if (!picture || !picture->GetPicture() || !dc)
        return FALSE;
    picture->SetCurrentPage(item->picturePage);
    // The decode's box: the cell, larger along the side its crop cuts.
    int width = to.right - to.left, height = to.bottom - to.top;
    // cropX is the share cut from each side, so the cell shows only 1 - 2 * cropX of the picture.
    // A cell 800 wide with cropX 0.1 needs a decode 1000 wide.
    if (item->cropX > kPrintCropEpsilon)
        width = int(width / (1.0 - 2.0 * item->cropX) + 0.5);
    else if (item->cropY > kPrintCropEpsilon)
        height = int(height / (1.0 - 2.0 * item->cropY) + 0.5);
    // The decode happens before the turn, so its box has the sides exchanged.
    if (item->rotated)
        std::swap(width, height);
    ImageLoadOptions options;
    options.maxWidth = width;
    options.maxHeight = height;
    options.bitsPerPixel = 24;
    options.gamma = fullPage.fGamma ? fullPage.gamma : 1.0;
    options.alphaMatte = kPaperWhite;
    ShowPictureStep(*item, kReadingText, -1);
    // Pictures held in memory are neither loaded nor unloaded here, because unloading would lose
    // pixels that this function did not decode.
    if (!inMemoryPictures && !picture->Load(options) && !GoOnAfterFailedDecode(*item))
        return FALSE;
    ShowPictureStep(*item, kPrintingText, 0);
    CDIBPtr dib;
    if (!picture->GetPageDIB(dib, item->picturePage))
    {
        const BOOL answer = AnswerMissingPixels(*item, /*always=*/false);
        if (!inMemoryPictures)
            picture->Unload(0);
        return answer;
    }
    const bool passThrough =
        IsJpegPassThroughCandidate(*item, fullPage.bUseExifPrinting, fullPage.netDPI, /*colourOff=*/false);
    // Printed at a resolution of the list's: a picture decoded smaller than
    // its cell is enlarged by the chosen filter (in the decode's
    // orientation, before it is turned).
    const int netDPI = IsLayoutResolution(fullPage.netDPI) ? fullPage.netDPI : 0;
    // One pixel less than the cell still counts as full size, which allows for rounding in the
    // decode.
    if (netDPI != 0 && !passThrough && !dib.IsNull() && dib->GetWidth() < width - 1)
    {
        // 600 pixels at a printer's 300 dpi become 1200 for a netDPI of 600. A resolution at or
        // below the printer's gives no larger width and is left alone by the test that follows.
        const int newWidth = ::MulDiv(width, netDPI, std::max(target.dpiX, 1));
        const int newHeight = ::MulDiv(height, netDPI, std::max(target.dpiY, 1));
        if (newWidth > width + 1)
        {
            CDIBPtr resampled = ResampledForPrinter(dib, newWidth, newHeight, fullPage.nFilter);
            if (!resampled.IsNull())
                dib = resampled;
        }
    }
    if (item->rotated)
        dib = IP_RotateDIB(dib, kClockwise, nullptr, nullptr);
    const bool stretches = (::GetDeviceCaps(dc, RASTERCAPS) & kStretchCaps) != 0;
    BOOL drawn = FALSE;
    // A JPEG the printer takes goes as its file, cut to the same crop window in full-size pixels.
    if (passThrough)
    {
        // Turned pictures are not candidates, so the crop applies to the file's own sides. With w
        // = 4000 and cropX = 0.1, x is 400 and w becomes 3200.
        int x = 0, y = 0, w = picture->GetFullWidth(item->picturePage), h = picture->GetFullHeight(item->picturePage);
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
        drawn = DrawJpegPassThrough(item, dc, RECT{x, y, x + w, y + h}, to);
    }
    // Also the way on when the printer turned the file down.
    if (!drawn && !dib.IsNull())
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
        // Nothing is scaled here: a piece as large as the cell is copied from the crop's corner.
        if (!stretches)
            drawn = BlitWindow(dc, *dib, to.left, to.top, x, y, to.right - to.left, to.bottom - to.top) ==
                    kBlitDrawn;
        else
        {
            // A positive height means that rows are stored from the bottom up, so the window is
            // counted from the last row. In a picture 1000 high, y = 100 and h = 700 give 200.
            const int sourceY = dib->GetInfoHeader()->biHeight > 0 ? dib->GetHeight() - (y + h) : y;
            drawn =
                ::StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, x, sourceY, w, h,
                                dib->GetBits(), reinterpret_cast<const BITMAPINFO*>(dib->GetInfoHeader()),
                                DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
        }
    }
    ShowPictureStep(*item, 0, 1);
    // The user's answer replaces the result, so TRUE can also mean that a missing picture was
    // accepted.
    if (!drawn)
        drawn = AnswerFailedDrawing(*item);
    // The reference is given up before the picture is told to unload.
    dib = CDIBPtr();
    if (!inMemoryPictures)
        picture->Unload(0);
    return drawn;
}

// Prints the picture of a full page on the job's DC, inside the clip that RunFullPageJob has
// selected. The order matters: the source rectangle follows the bitmap through decode, turn and
// resampling, and the crop is taken last.
BOOL CPrintDlg::PrintFullPageItem(PrintItemStruct* item)
{
    CPrintImage* picture = item ? item->picture : nullptr;
    HDC printer = target.measureDC;
    if (!picture || !picture->GetPicture() || !printer)
        return FALSE;
    const FullPagePrintSettings& s = fullPage;
    picture->SetCurrentPage(item->picturePage);

    // What the printer can do with pictures.
    bool stretches = true;
    if (!PrinterTakesPictures(printer, &stretches))
        return FALSE;

    // The source in full-size pixels, and a decode at about the printed size.
    const int fullWidth = picture->GetFullWidth(item->picturePage);
    const int fullHeight = picture->GetFullHeight(item->picturePage);
    const bool turned = item->rotated != 0;
    // A pictureRect with an area selects part of the picture, in full-size pixels before any turn;
    // it also rules out sending the file itself.
    const bool ownRect = pictureRect.right > pictureRect.left && pictureRect.bottom > pictureRect.top;
    const bool passThrough =
        !ownRect && IsJpegPassThroughCandidate(*item, s.bUseExifPrinting, s.netDPI, /*colourOff=*/true);
    RECT source = ownRect ? pictureRect : turned ? RECT{0, 0, fullHeight, fullWidth} : RECT{0, 0, fullWidth, fullHeight};
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.gamma = s.fGamma ? s.gamma : 1.0;
    options.alphaMatte = kPaperWhite; // what a transparent picture leaves is the paper
    const SIZE box = FullPageDecodeBox(fullWidth, fullHeight, source, item->width, item->height, s.netDPI, target.dpiX,
                                       target.dpiY, turned);
    options.maxWidth = box.cx;
    options.maxHeight = box.cy;
    ShowPictureStep(*item, kReadingText, -1);
    if (!inMemoryPictures && !picture->Load(options) && !GoOnAfterFailedDecode(*item))
        return FALSE;
    ShowPictureStep(*item, kPrintingText, 0);
    CDIBPtr dib;
    if (!picture->GetPageDIB(dib, item->picturePage))
    {
        // Without pixels nothing can be drawn, so the user's answer is the result.
        const BOOL answer = AnswerMissingPixels(*item, /*always=*/false);
        if (!inMemoryPictures)
            picture->Unload(0);
        return answer;
    }
    // Taken before the turn, because both the scaling of the rectangle and its turn need the
    // unturned size.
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
        // A clockwise turn makes the old bottom edge the new left. At a decoded height of 400, the
        // rectangle 10, 20, 110, 220 becomes 180, 10, 380, 110, so 100 by 200 turns into 200 by
        // 100.
        if (ownRect)
            source = RECT{decodedHeight - source.bottom, source.left, decodedHeight - source.top, source.right};
    }
    if (!ownRect)
        source = RECT{0, 0, dib->GetWidth(), dib->GetHeight()};
    const RECT to{item->x - target.offsetX, item->y - target.offsetY, item->x - target.offsetX + item->width,
                  item->y - target.offsetY + item->height};

    // Printed at another resolution: the picture resampled by the chosen
    // filter to the printer's pixels, the source rectangle with it.
    if (stretches && !passThrough && s.netDPI != 0)
    {
        // netDPI only switches this on; the size aimed at is the destination in printer pixels.
        const int width = to.right - to.left, height = to.bottom - to.top;
        CDIBPtr resampled = ResampledForPrinter(dib, width, height, s.nFilter);
        if (!resampled.IsNull())
        {
            // The old size is read before the bitmap is replaced. Going from 1000 to 2000 pixels
            // wide moves a left edge of 100 to 200.
            const int dw = dib->GetWidth(), dh = dib->GetHeight();
            source = RECT{::MulDiv(source.left, width, dw), ::MulDiv(source.top, height, dh),
                          ::MulDiv(source.right, width, dw), ::MulDiv(source.bottom, height, dh)};
            dib = resampled;
        }
    }

    // The window the crop leaves.
    int x = source.left, y = source.top, w = source.right - source.left, h = source.bottom - source.top;
    // The crop counts only when the aspect is kept and crop to fit is on. With w = 1000 and cropX
    // = 0.125, each side loses 125 and 750 remain.
    if (s.fMaintainAspect && s.fIsCropToFit)
    {
        const int cx = int(item->cropX * w), cy = int(item->cropY * h);
        x += cx;
        y += cy;
        w -= 2 * cx;
        h -= 2 * cy;
    }
    ::SetStretchBltMode(printer, COLORONCOLOR);
    BOOL drawn = FALSE;
    if (!stretches)
    {
        // Copied at its own size to the destination's corner.
        const BlitResult blit = BlitWindow(printer, *dib, to.left, to.top, x, y, w, h);
        // Only a failed selection shows the system's error text here; a failed copy is left to the
        // general question below.
        if (blit == kBlitNotSelected)
        {
            WCHAR text[512] = {};
            GetLastErrorText(text, 512);
            AskFromJob(text, kSelectFailedCaption, MB_OK | MB_ICONINFORMATION);
        }
        drawn = blit == kBlitDrawn;
    }
    else if (passThrough)
    {
        // The same window in the file's own pixels.
        const int fx = ::MulDiv(x, fullWidth, std::max(dib->GetWidth(), 1));
        const int fy = ::MulDiv(y, fullHeight, std::max(dib->GetHeight(), 1));
        const RECT whole{fx, fy, fx + ::MulDiv(w, fullWidth, std::max(dib->GetWidth(), 1)),
                         fy + ::MulDiv(h, fullHeight, std::max(dib->GetHeight(), 1))};
        drawn = DrawJpegPassThrough(item, printer, whole, to);
    }
    // Reached for ordinary pictures and for a JPEG that the printer refused; a printer that cannot
    // stretch has had its attempt above.
    if (!drawn && stretches)
    {
        ColorManagementState colour;
        // The result is not needed, since the drawing is the same without matching and
        // EndColorManagement does nothing for an empty state.
        BeginColorManagement(printer, colour, picture, /*printing=*/true);
        // Rows of a bottom-up picture count from its last row.
        const int sourceY = dib->GetInfoHeader()->biHeight > 0 ? dib->GetHeight() - (y + h) : y;
        drawn = ::StretchDIBits(printer, to.left, to.top, to.right - to.left, to.bottom - to.top, x, sourceY, w, h,
                                dib->GetBits(), reinterpret_cast<const BITMAPINFO*>(dib->GetInfoHeader()),
                                DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
        EndColorManagement(colour);
    }
    ShowPictureStep(*item, 0, 1);
    if (!drawn)
        drawn = AnswerFailedDrawing(*item);
    dib = CDIBPtr();
    // Each decoded page is released once printed, so a long job does not hold all its pictures at
    // once.
    if (!inMemoryPictures)
        picture->Unload(0);
    return drawn;
}
