// The frame's cut state: the text a cut put on the clipboard, watched by
// timer 6 until something else is there.
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Products/Lumio/browse/FolderTreeBar.h"

namespace browser_messages
{
// Whether the clipboard still offers the cut's text. A clipboard another
// window holds open is asked again at the next tick.
bool ClipboardStillHolds(HWND owner, const std::u16string& text)
{
    if (!OpenClipboard(owner))
        return true;
    bool same = false;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(block)))
        {
            // The block may carry no end mark within its size.
            const std::size_t units = GlobalSize(block) / sizeof(char16_t);
            std::u16string held(chars, units);
            held.resize(std::char_traits<char16_t>::length(held.c_str()));
            same = held == text;
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    return same;
}

// The cut look off every item of a tree, each root's branch in turn.
void ClearCutLooks(CFolderTreeCtrl& tree)
{
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
        tree.ClearCutMarks(root);
}
} // namespace browser_messages

void CBrowserFrame::SetStatusMessage(const CString& cutText)
{
    cutClipboardText = cutText.GetString() ? std::u16string(cutText.GetString()) : std::u16string();
    if (hwnd)
        SetTimer(hwnd, kCutWatchTimer, kCutWatchPeriod, nullptr);
    Note(u"browser cut watched");
}

void CBrowserFrame::ClearStatusMessage(int endCut, DWORD ignored)
{
    (void)ignored;
    if (!endCut)
        return;
    // The folder trees' cut looks (folders, favourites, private folders).
    for (UINT id : {kFolders, kFavourites, kPrivateFolders})
        if (auto* pane = dynamic_cast<CFolderTreeBar*>(GetPane(id)))
            if (CFolderTreeCtrl* tree = pane->GetTree(); tree && tree->GetSafeHwnd())
                browser_messages::ClearCutLooks(*tree);
    const bool watched = !cutClipboardText.empty();
    if (hwnd)
        KillTimer(hwnd, kCutWatchTimer);
    cutClipboardText.clear();
    if (watched)
        Note(u"browser cut ends");
}

void CBrowserFrame::OnCutWatchTimer()
{
    if (cutClipboardText.empty() || !browser_messages::ClipboardStillHolds(hwnd, cutClipboardText))
        ClearStatusMessage(/*endCut=*/1, /*ignored=*/0);
    else
        Note(u"browser cut holds");
}
