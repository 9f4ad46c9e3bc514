// The entry functions: the dialog of a launch kind on the stack, handed the
// request and the pictures, run modally; then its pictures go and the
// calling window comes back to the top.
#include "Products/Lumio/print/PrintEntry.h"

#include "PrintText.h"

#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DirRefTable.h"
#include "Common/metadata/ExifMetadata.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/print/PrintDlg.h"

namespace
{
// The text is looked up by number through SetTitleId.
constexpr UINT kDecodingTitle = 13391; // the progress window's title while pictures decode
constexpr int kBarSteps = 100;        // of each picture's share of the bar
// Counted in characters with the terminator, so a path of at most 259 characters fits.
constexpr DWORD kHelpPathCapacity = 260;

// The folder of the program file with `file` appended; empty when the
// program's path is not there.
std::u16string ProgramRelative(const std::u16string& file)
{
    WCHAR path[kHelpPathCapacity] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, kHelpPathCapacity);
    // GetModuleFileNameW gives 0 on failure and the buffer's full size when the path was cut off,
    // so both ends of the range count as no path at all.
    if (length == 0 || length >= kHelpPathCapacity)
        return {};
    std::u16string folder(path, length);
    const std::size_t slash = folder.find_last_of(u'/');
    folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
    const std::u16string whole = folder + file;
    // The joined path obeys the same limit as the buffer: 259 characters pass, 260 give the empty
    // string instead of a shortened path.
    return whole.size() < kHelpPathCapacity ? whole : std::u16string();
}

// The first format of a launch kind; kind 0 reads "CurPrintFormat" when it opens.
int FirstFormat(int kind)
{
    // Full page serves its own kind and every number not listed, so an unknown kind still opens
    // with a format set.
    switch (kind)
    {
    case kLaunchContactSheet: return kFormatContactSheet;
    case kLaunchContactSheetFiles: return kFormatContactSheetFiles;
    case kLaunchLayouts: return kFormatLayouts;
    default: return kFormatFullPage;
    }
}

// Steps 6 to 9: run, empty the picture table, the owner to the top.
int RunAndTidy(CPrintDlg& dialog, const CPrintJobSettings& request)
{
    dialog.DoModal();
    // The pictures are dropped while the dialog object still lives, before the owner window is
    // raised.
    dialog.Pictures().RemoveAll();
    // The owner may be null, as for the command line, or may have been destroyed while the modal
    // loop ran, so the handle is tested again before use.
    if (request.owner && ::IsWindow(request.owner))
        ::SetWindowPos(request.owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The 1 says that the dialog was run; DoModal's own result is not passed on, so callers cannot
    // tell a print from a cancel.
    return 1;
}

// Common path of the entries that work on a folder table. With `pictures` null the dialog gets the
// table alone; otherwise it also gets the pictures, which the caller has decoded beforehand. Gives
// 0 without opening anything when `data` or `entries` is null.
int RunWithEntries(int kind, const CPrintJobSettings& request, CDataManager* data,
                   LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries,
                   const std::vector<Image*>* pictures)
{
    if (!data || !entries)
        return 0; // the options reference goes with this frame
    CPrintDlg dialog;
    dialog.SetHelpPath(ProgramRelative(request.helpFile));
    // Full page, contact sheet and layouts get the second help file; the dialog of all formats and
    // the contact sheet files do not.
    if (kind != kLaunchAllFormats && kind != kLaunchContactSheetFiles)
        dialog.SetSecondHelpFile(request.secondHelpFile);
    dialog.SetLaunchKind(kind);
    dialog.SetFormat(FirstFormat(kind));
    if (pictures)
        dialog.SetPrintRequestWithPictures(request, data, std::move(options), entries, *pictures);
    else
        dialog.SetPrintRequest(request, data, std::move(options), entries);
    return RunAndTidy(dialog, request);
}

// Decodes every picture completely under a progress window: false when the
// user cancelled.
bool DecodeAll(const CPrintJobSettings& request, const std::vector<Image*>& pictures)
{
    // Owned by this function and closed by hand on both ways out, so the progress window is gone
    // before a print dialog opens.
    std::unique_ptr<CProgressWindow> window =
        CProgressWindow::Create(request.resources, request.owner, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    window->SetTitleId(kDecodingTitle);
    window->SetSmooth(FALSE);
    const int n = int(pictures.size());
    for (int i = 0; i < n; ++i)
    {
        Image* picture = pictures[std::size_t(i)];
        // A null entry or a picture that is already decoded costs no load but still takes its
        // share of the bar.
        if (picture && !picture->IsPageDecoded(-1))
        {
            // No size box is set, unlike in the print jobs, which decode to about the printed
            // size. The result of Load is not looked at, so one unreadable picture does not stop
            // the others.
            ImageLoadOptions whole;
            picture->Load(whole);
        }
        // Asked once after each picture, so a cancel takes effect between two pictures, and one
        // that arrives during the last picture still makes the whole call false.
        if (!window->PumpMessages())
        {
            window->Close();
            return false;
        }
        // Each picture owns 100 steps of n * 100. With three pictures, i = 1 covers 100 to 200 of
        // 300, the middle third of the bar.
        window->SetSubRange(i * kBarSteps, i * kBarSteps + kBarSteps, n * kBarSteps);
        window->SetPos(0, 1);
        // A picture without a file path leaves the text of the one before it standing.
        if (picture && picture->GetFilePath())
            window->SetText(picture->GetFilePath());
    }
    window->Close();
    return true;
}
} // namespace

// This entry and the four below differ only in the launch kind they pass on; their result is 1
// once the dialog has closed and 0 when `data` or `entries` is null.
int RunPrintDialog(const CPrintJobSettings& request, CDataManager* data, LockedRefCountPtr<CBrowserOptions> options,
                   const CDirRefTable* entries)
{
    return RunWithEntries(kLaunchAllFormats, request, data, std::move(options), entries, nullptr);
}

int RunFullPagePrintDialog(const CPrintJobSettings& request, CDataManager* data,
                           LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries)
{
    return RunWithEntries(kLaunchFullPage, request, data, std::move(options), entries, nullptr);
}

int RunContactSheetPrintDialog(const CPrintJobSettings& request, CDataManager* data,
                               LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries)
{
    return RunWithEntries(kLaunchContactSheet, request, data, std::move(options), entries, nullptr);
}

int RunContactSheetOutputDialog(const CPrintJobSettings& request, CDataManager* data,
                                LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries)
{
    return RunWithEntries(kLaunchContactSheetFiles, request, data, std::move(options), entries, nullptr);
}

int RunLayoutPrintDialog(const CPrintJobSettings& request, CDataManager* data,
                         LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries)
{
    return RunWithEntries(kLaunchLayouts, request, data, std::move(options), entries, nullptr);
}

int RunPrintDialogForEditedPictures(const CPrintJobSettings& request, CDataManager* data,
                                    LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries,
                                    const std::vector<Image*>& pictures)
{
    // RunWithEntries tests the two pointers again, but testing here keeps the progress window from
    // appearing for a call that cannot open a dialog.
    if (!data || !entries || pictures.empty())
        return 0;
    // A cancel while decoding ends the call with 0, and the print dialog is not shown.
    if (!DecodeAll(request, pictures))
        return 0;
    return RunWithEntries(kLaunchAllFormats, request, data, std::move(options), entries, &pictures);
}

// The way in for pictures without a folder table, data manager or browser options. It repeats the
// setup of RunWithEntries because the dialog takes its request from the pictures themselves.
int RunPrintDialogForPictures(const CPrintJobSettings& request, const std::vector<Image*>& pictures)
{
    if (pictures.empty() || !DecodeAll(request, pictures))
        return 0;
    CPrintDlg dialog;
    dialog.SetHelpPath(ProgramRelative(request.helpFile));
    // Set here although the kind is kLaunchAllFormats, for which RunWithEntries leaves it out.
    dialog.SetSecondHelpFile(request.secondHelpFile);
    dialog.SetLaunchKind(kLaunchAllFormats);
    dialog.SetFormat(kFormatFullPage);
    // The EXIF tags the pictures carry, for the caption fields.
    for (Image* picture : pictures)
    {
        if (!picture)
            continue;
        // Every page is visited, not just the first, since each page can carry metadata of its
        // own; pages without any and null items are passed over.
        for (int page = 0, pages = picture->GetPageCount(); page < pages; ++page)
            if (ExifMetadata* exif = picture->GetExifMetadata(page))
                for (int i = 0; i < exif->GetCount(); ++i)
                    if (const ExifMetadataItem* item = exif->GetAt(i))
                        dialog.ExifTags().insert(int(item->tag));
    }
    dialog.SetPrintRequestFromPictures(request, pictures);
    return RunAndTidy(dialog, request);
}

// Picks the entry by number for callers that hold the kind as a value. kLaunchAllFormats and any
// unknown number reach the dialog of all formats.
int RunPrintDialogOfKind(int kind, const CPrintJobSettings& request, CDataManager* data,
                         LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries)
{
    switch (kind)
    {
    case kLaunchFullPage: return RunFullPagePrintDialog(request, data, std::move(options), entries);
    case kLaunchContactSheet: return RunContactSheetPrintDialog(request, data, std::move(options), entries);
    case kLaunchContactSheetFiles: return RunContactSheetOutputDialog(request, data, std::move(options), entries);
    case kLaunchLayouts: return RunLayoutPrintDialog(request, data, std::move(options), entries);
    default: return RunPrintDialog(request, data, std::move(options), entries);
    }
}
