/*
 * Hands the list's selected pictures to a comparison opener installed from elsewhere and takes the
 * kept ones back. Starting makes its checks first, then notifies the frame, calls the opener and
 * hides the browse frame; ending shows and enables the frame, rescans it and selects what was
 * kept. The opener is one pointer shared by all frames, and until it is set no comparison starts.
 */
#include "Products/Lumio/browser/BrowserCompare.h"

#include "Common/items/DirEntry.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <string>

namespace
{
ComparisonOpener opener = nullptr;

std::u16string Count(const CDirRefTable& table)
{
    const std::string digits = std::to_string(table.GetCount());
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

void SetComparisonOpener(ComparisonOpener value) { opener = value; }

namespace browser_compare
{
bool CanCompare(CBrowserFrame& browser)
{
    const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/TRUE);
    // A comparison needs two: one selected entry gives false, two give true.
    return p && p->GetCount() > 1;
}

bool CompareSelection(CBrowserFrame& browser)
{
    IBrowserFolderView* view = browser.GetFolderView();
    if (!view || !opener || !CanCompare(browser))
        return false;
    const CDirRefTable selected = view->GetSelectedEntries();
    // Every picture must have a file of its own.
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        // One entry without a local path refuses the whole comparison, while the frame has not yet
        // been notified or hidden.
        CWideString path;
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (entry.IsNull() || !entry->GetLocalPath(path, 0) || !path.GetText() || !*path.GetText())
            return false;
    }
    UpdateType before;
    before.kind = kUpdateBeforeCompare;
    browser.Notify(&before);
    if (!opener(browser, selected))
        return false;
    NoteFrameJournal(u"browser compare " + Count(selected));
    ::ShowWindow(browser.GetSafeHwnd(), SW_HIDE);
    return true;
}

void ComparisonEnded(CBrowserFrame& browser, const CDirRefTable& kept)
{
    HWND window = browser.GetSafeHwnd();
    // The window may have been destroyed while the comparison ran.
    if (!::IsWindow(window))
        return;
    ::ShowWindow(window, SW_SHOW);
    ::EnableWindow(window, TRUE);
    browser.RescanView();
    std::u16string names;
    if (kept.GetCount() > 0)
        if (IBrowserFolderView* view = browser.GetFolderView())
        {
            view->SelectEntries(kept, kept.GetAt(0));
            // The selection is read back, so fewer names than the count show that the list did not
            // take every kept entry.
            const CDirRefTable selected = view->GetSelectedEntries();
            for (int i = 0; i < selected.GetCount(); ++i)
                if (!selected.GetAt(i).IsNull())
                    names += u" " + std::u16string(selected.GetAt(i)->GetFileName().GetText());
        }
    // The journal names what the list selected.
    NoteFrameJournal(u"browser compare ended " + Count(kept) + names);
}
} // namespace browser_compare
