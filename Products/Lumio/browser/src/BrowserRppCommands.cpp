// The develop settings' companion files: Export Develop Settings (11026)
// writes each selected picture's develop settings into "<its path>.rpp"
// (UTF-8, no byte-order mark), Import Develop Settings (11024) stores such a
// file's text as the settings of each selected picture that is not written
// back; one log line per file, shown in the summary at the end.
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"

#include <fstream>
#include <iterator>
#include <string>

namespace browserrpp
{
// The ids from kRppNoSettings to kRppWritten and from kRppApplied to kRppCannotOpen that
// ExportRppFile and ImportRppFile return serve twice: as the outcome the loops count and as the
// text of the log line.
enum : UINT
{
    kRppNoSettings = 11068,
    kRppCannotCreate = 11069,
    kRppWritten = 11071,
    kRppExportSummary = 11072,
    kRppExportTitle = 11073,
    kRppImportTitle = 11074,
    kRppImportSummary = 11075,
    kRppApplied = 11076,
    kRppNotStored = 11077,
    kRppEmpty = 11078,
    kRppCannotOpen = 11079,
    kRppImportProgressTitle = 12000,
    kRppExportProgressTitle = 12001,
    kRppImportProgressLine = 12002,
    kRppExportProgressLine = 12003,
    kRppImportCancelled = 12004,
    kRppExportCancelled = 12005,
    kRppImportProgressDetail = 12018,
};
// Appended to the full name, not put in the place of its extension: "a.jpg" goes with "a.jpg.rpp".
// Pictures that differ in extension alone thus keep separate files.
constexpr char16_t kCompanionExtension[] = u".rpp";

std::u16string RppText(UINT id) { return LoadAppString(id).GetString(); }

// A path without text becomes an empty string, because a std::u16string must not be built from a
// null pointer.
std::u16string RppPathOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(FALSE);
    return path.GetText() ? path.GetText() : u"";
}

std::u16string RppNameOf(const DirEntryRefCountPtr& entry)
{
    const CWideString name = entry->GetDisplayName();
    return name.GetText() ? name.GetText() : u"";
}
} // namespace browserrpp

// Records an outcome twice: its id in lines and its formatted text in log. Both names are passed
// to the format, and the text behind the id decides which of them appear.
void CRppSummary::Add(UINT text, const std::u16string& name, const std::u16string& second)
{
    using namespace browserrpp;
    std::u16string line = win32::Format(RppText(text).c_str(), name.c_str(), second.c_str());
    lines.push_back(text);
    log += line + u"\r\n";
}

// Closes a log with the number of files done and the number selected; the text must take two
// integers.
void CRppSummary::AddCounts(UINT text, int done, int total)
{
    lines.push_back(text);
    log += win32::Format(browserrpp::RppText(text).c_str(), done, total) + u"\r\n";
}

// Modal: the call returns when the user has closed the report, so whatever must happen without
// waiting has to come before it.
void CRppSummary::Show(HWND owner, UINT title) const
{
    CRPPImportExportSummaryDlg report(CString(log.c_str()), CString(browserrpp::RppText(title).c_str()),
                                      CWnd::FromHandle(owner));
    report.DoModal();
}

// Writes one companion file and returns the text id of the outcome. An entry without an asset
// counts as having no settings.
UINT CBrowserFileCommands::ExportRppFile(const DirEntryRefCountPtr& entry)
{
    using namespace browserrpp;
    CAsset* asset = entry->GetAsset();
    CWideString settings;
    bool read = false;
    // For a picture that is written back the settings come from its original, and that read can
    // fail. The other branch has no failure to report, so read is simply set and an empty text is
    // caught below.
    if (asset && IsWrittenBack(entry))
        read = asset->GetOriginalDevelopSettings(settings);
    else if (asset)
    {
        settings = asset->GetDevelopSettings(/*access=*/1);
        read = true;
    }
    // Tested before the file is opened: opening truncates, and a picture without settings would
    // otherwise wipe a companion file that is already there.
    if (!read || !settings.GetText() || !*settings.GetText())
        return kRppNoSettings;
    // Binary mode keeps line ends in the settings as they are; text mode would turn each line feed
    // into two characters on Windows.
    std::ofstream out(win32::Utf16ToUtf8(RppPathOf(entry) + kCompanionExtension), std::ios::binary | std::ios::trunc);
    if (!out)
        return kRppCannotCreate;
    const std::string text = win32::Utf16ToUtf8(settings.GetText());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the stream is tested, since buffered data is written out now. A full disk may
    // show here for the first time and is then reported as kRppCannotCreate.
    out.close();
    return out ? kRppWritten : kRppCannotCreate;
}

// Stores one companion file's text as the entry's settings and returns the text id of the outcome.
// It does not test for written-back pictures; OnImportRpp leaves those out before calling.
UINT CBrowserFileCommands::ImportRppFile(const DirEntryRefCountPtr& entry)
{
    using namespace browserrpp;
    std::ifstream in(win32::Utf16ToUtf8(RppPathOf(entry) + kCompanionExtension), std::ios::binary);
    if (!in)
        return kRppCannotOpen;
    // The extra parentheses around the first argument matter: without them the line would declare
    // a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string text = win32::Utf8ToUtf16(bytes);
    // Stops here, so that a file without text does not replace existing settings with nothing.
    if (text.empty())
        return kRppEmpty;
    CAsset* asset = entry->GetAsset();
    CAsset::DevelopSettingsRequest request;
    // Points into the local string, which has to live until SetDevelopSettings returns.
    request.text = text.c_str();
    request.entry = entry;
    request.cache = browser.GetDataCache();
    request.regenerate = true;
    // A settings write that failed is told as such, not as applied.
    return asset && asset->SetDevelopSettings(request) ? kRppApplied : kRppNotStored;
}

void CBrowserFileCommands::OnUpdateRppCommand(CCmdUI* ui)
{
    CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    // One picture in the selection is enough; the loops deal with the remaining entries one by
    // one.
    ui->Enable(IsFeatureAvailable(kFeatureRppFiles) && p && p->AnyPicture());
}

// Exports the selection one by one with a progress window, then reports. From StopWatchingFolders
// to StartWatchingFolders there is no early return, and a new one would leave the folders
// unwatched.
void CBrowserFileCommands::OnExportRpp()
{
    using namespace browserrpp;
    if (!IsFeatureAvailable(kFeatureRppFiles))
        return;
    lastRppSummary = CRppSummary();
    const HWND frame = browser.GetSafeHwnd();
    const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The companion files are the browser's own: its watch must not report them.
    browser.StopWatchingFolders();
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/kRppProgressDelay, /*reserved=*/0,
                                /*detail=*/FALSE, /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kRppExportProgressTitle);
    progress->EnableCancel(TRUE);
    const CDirRefTable selected = browser.ActiveSelection();
    const int count = selected.GetCount();
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (entry.IsNull())
            continue;
        const std::u16string name = RppNameOf(entry);
        progress->SetText(win32::Format(RppText(kRppExportProgressLine).c_str(), name.c_str()).c_str());
        // A cancel that came in before this file keeps it from being written, while files already
        // written stay.
        if (!progress->cancelled_)
        {
            const UINT result = ExportRppFile(entry);
            lastRppSummary.Add(result, name, name + kCompanionExtension);
            // Adds 1 for a written file and 0 for any other outcome.
            written += result == kRppWritten;
        }
        // The loop holds the thread, so a click on Cancel takes effect when messages are pumped
        // here; the flag is therefore read again right after.
        progress->PumpMessages();
        progress->SetPos(i + 1, count);
        if (progress->cancelled_)
        {
            lastRppSummary.Add(kRppExportCancelled);
            break;
        }
    }
    // Puts back the cursor found at the start, or the arrow if there was none.
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    progress->Hide();
    // The total is the whole selection, null entries included: of five entries with one null, at
    // most four can count as written.
    lastRppSummary.AddCounts(kRppExportSummary, written, count);
    browser.StartWatchingFolders();
    // The new companion files appeared while the folders were not watched, so the list has to be
    // read again. This comes before the modal summary, which would hold it up.
    browser.Rescan();
    lastRppSummary.Show(frame, kRppExportTitle);
    progress->Close();
}

// Works like OnExportRpp, with a second progress line for the file name. Entries passed over get
// no log line but stay in the total: of three pictures with one written back, the summary can tell
// of two at most.
void CBrowserFileCommands::OnImportRpp()
{
    using namespace browserrpp;
    if (!IsFeatureAvailable(kFeatureRppFiles))
        return;
    lastRppSummary = CRppSummary();
    const HWND frame = browser.GetSafeHwnd();
    const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    browser.StopWatchingFolders();
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/kRppProgressDelay, /*reserved=*/0,
                                /*detail=*/TRUE, /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kRppImportProgressTitle);
    progress->EnableCancel(TRUE);
    const CDirRefTable selected = browser.ActiveSelection();
    const int count = selected.GetCount();
    int imported = 0;
    // Outlives the loop so that the cancel line is logged once, whichever of the two tests noticed
    // the cancel.
    bool cancelled = false;
    for (int i = 0; i < count && !cancelled; ++i)
    {
        progress->PumpMessages();
        progress->SetText(win32::Format(RppText(kRppImportProgressLine).c_str(), i + 1, count).c_str());
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        // A format written back keeps its settings with its original: not from a companion file.
        if (entry.IsNull() || IsWrittenBack(entry))
            continue;
        const std::u16string name = RppNameOf(entry);
        progress->SetDetailText(win32::Format(RppText(kRppImportProgressDetail).c_str(), name.c_str()).c_str());
        // Tested before the import, so that a cancel leaves this picture's settings untouched; the
        // test after the import ends the loop through its condition.
        if ((cancelled = progress->cancelled_ != 0))
            break;
        const UINT result = ImportRppFile(entry);
        lastRppSummary.Add(result, name, name + kCompanionExtension);
        // Counts settings that were really stored; a missing or empty file or a failed write has
        // its log line but adds nothing.
        imported += result == kRppApplied;
        progress->SetPos(i + 1, count);
        cancelled = progress->cancelled_ != 0;
    }
    if (cancelled)
        lastRppSummary.Add(kRppImportCancelled);
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    // Hidden before the summary opens, so that the two windows do not show together; it is closed
    // at the very end.
    progress->Hide();
    lastRppSummary.AddCounts(kRppImportSummary, imported, count);
    browser.StartWatchingFolders();
    browser.Rescan();
    lastRppSummary.Show(frame, kRppImportTitle);
    progress->Close();
}
