/*
 * Decides what a drag may do over a target, which effect it gets, and when the window under it
 * scrolls. The allowed effects come first, from the target and the dragged paths; the volume and
 * the modifier keys then choose one of them, or a menu asks the user. Scrolling runs on one-shot
 * timers whose callback carries no object, so a process-wide pointer names the handler being
 * served. That pointer and the timer have to be cleared before the handler goes, which leaving the
 * drag does.
 */
#include "Products/Lumio/browse/DropTargetHandler.h"

#include "WideText.h"

#include "Common/items/DataManager.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/DropMenu.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The handler whose drag scrolls its window: one per process.
CMyDropTargetHandler* scrolling = nullptr;

// Cuts at the last slash: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an
// empty string. The root is its own parent.
std::u16string ParentOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
}

// Strips every trailing slash but keeps a lone "/", so that two spellings of one folder compare
// equal as text.
std::u16string WithoutFinalSlash(std::u16string path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

// The mount point of the volume holding the path; empty when unknown.
std::u16string VolumeOf(const std::u16string& path)
{
    WCHAR root[CMyDropTargetHandler::kMostPath + 2] = {};
    if (!GetVolumePathNameW(path.c_str(), root, static_cast<DWORD>(std::size(root))))
        return {};
    return root;
}

// The shortcut is followed, so a drop on a shortcut is judged by the place it leads to. A null
// target gives an empty path, which FolderEffects refuses.
std::u16string TargetPath(const DirEntryRefCountPtr& target)
{
    return target.IsNull() ? std::u16string() : WithoutFinalSlash(Text(target->GetPath(/*followShortcut=*/TRUE)));
}

bool IsFolderTarget(const DirEntryRefCountPtr& target)
{
    return !target.IsNull() && target->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE);
}
} // namespace

CMyDropTargetHandler::CMyDropTargetHandler(const Options& options) : data(options.data) {}

// A timer still pending would otherwise find the destroyed handler through the process-wide
// pointer.
CMyDropTargetHandler::~CMyDropTargetHandler() { OnDragLeave(); }

// ---- which effects, which one ----------------------------------------------------------

DWORD CMyDropTargetHandler::FolderEffects(const std::u16string& folder, const std::vector<std::u16string>& dragged,
                                          DWORD requested, const std::vector<std::u16string>& refused)
{
    // Paths are compared as text once their final slashes are gone. An empty or overlong folder,
    // or an empty drag, allows nothing.
    const std::u16string target = WithoutFinalSlash(folder);
    if (target.empty() || target.size() > kMostPath || dragged.empty())
        return kEffectNone;
    for (const std::u16string& raw : dragged)
    {
        // The tree test further down needs a slash after the matching part: over the folder
        // "/a/bc" a dragged "/a/b" matches four characters, but "c" follows, so it is not an
        // ancestor. Over "/a/b/c" it is one.
        const std::u16string path = WithoutFinalSlash(raw);
        if (path.size() > kMostPath || path == target || ParentOf(path) == target)
            return kEffectNone; // the folder itself, or already in it
        for (const std::u16string& root : refused)
            if (!root.empty() && path == WithoutFinalSlash(root))
                return kEffectNone;
        // A folder into its own tree: only a link to it may go there.
        if (target.size() > path.size() && target.compare(0, path.size(), path) == 0 &&
            (path == u"/" || target[path.size()] == u'/'))
            return requested & kEffectLink;
    }
    return requested & kEveryEffect;
}

std::vector<std::u16string> CMyDropTargetHandler::RefusedFolders() const
{
    // The roots are read without following shortcuts and compared with the dragged paths by
    // FolderEffects. Without a data manager no folder is refused on this ground.
    std::vector<std::u16string> roots;
    if (!data)
        return roots;
    for (int index : {CFolderFactory::OfflineMedia, CFolderFactory::PrivateFolders})
        if (DirEntryRefCountPtr root = data->GetFixedRoot(index); !root.IsNull())
            roots.push_back(Text(root->GetPath(/*followShortcut=*/FALSE)));
    return roots;
}

// The folder test comes first and counts archives as folders, so an archive takes files by the
// folder rules even when its file is executable.
DWORD CMyDropTargetHandler::GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD requested)
{
    if (target.IsNull())
        return kEffectNone;
    if (IsFolderTarget(target))
        return FolderEffects(TargetPath(target), dragged, requested, RefusedFolders());
    // Files dropped on a program are handed to it.
    if (!dragged.empty() && IsProgramTarget(target))
        return requested & kEffectCopy;
    return kEffectNone;
}

// Any doubt answers false: an unknown volume, an overlong path or an empty drag. EffectFor then
// prefers copy to move where copy is allowed, which leaves the source in place.
bool CMyDropTargetHandler::OnSameVolume(const std::u16string& folder, const std::vector<std::u16string>& dragged)
{
    if (folder.size() > kMostPath || dragged.empty())
        return false;
    const std::u16string volume = VolumeOf(folder);
    if (volume.empty())
        return false;
    // A file that is not there yet (another program's virtual file) is
    // written for the drop: never a move of its source.
    for (const std::u16string& path : dragged)
        if (path.size() > kMostPath || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ||
            VolumeOf(path) != volume)
            return false;
    return true;
}

// Picks the default first, then lets the keys override it, though a key never yields an effect
// that is not allowed. With copy, move and link all allowed on one volume, no key gives move, Ctrl
// copy, Shift move, and Ctrl with Shift, or Alt alone, link. On another volume the default is
// copy.
DWORD CMyDropTargetHandler::EffectFor(DWORD allowed, DWORD keyState, bool sameVolume)
{
    DWORD effect = kEffectNone;
    if (!(allowed & kEffectCopy))
        effect = (allowed & kEffectMove) ? kEffectMove : (allowed & kEffectLink) ? kEffectLink : kEffectNone;
    else
        effect = (sameVolume && (allowed & kEffectMove)) ? kEffectMove : kEffectCopy;
    const bool ctrl = (keyState & kKeyControl) != 0, shift = (keyState & kKeyShift) != 0,
               alt = (keyState & kKeyAlt) != 0;
    // The pair is tested before the single keys, since the Ctrl branch would otherwise take it and
    // link could not be chosen this way.
    if (ctrl && shift)
    {
        if (allowed & kEffectLink)
            effect = kEffectLink;
    }
    else if (ctrl)
    {
        if (allowed & kEffectCopy)
            effect = kEffectCopy;
    }
    else if (shift)
    {
        if (allowed & kEffectMove)
            effect = kEffectMove;
    }
    else if (alt && (allowed & kEffectLink))
        effect = kEffectLink;
    return effect;
}

DWORD CMyDropTargetHandler::ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keyState)
{
    if (target.IsNull() || allowed == kEffectNone)
        return kEffectNone;
    return EffectFor(allowed, keyState, OnSameVolume(TargetPath(target), dragged));
}

// ---- programs ----------------------------------------------------------------------------

bool CMyDropTargetHandler::IsProgramPath(const std::u16string& path)
{
    // A program is a regular file that this process may execute. The file type has to be tested
    // too, because folders also carry execute permission.
    struct stat st{};
    const std::string native = win32::Utf16ToUtf8(path);
    return !path.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.c_str(), X_OK) == 0;
}

bool CMyDropTargetHandler::IsProgramTarget(const DirEntryRefCountPtr& target)
{
    return !target.IsNull() && !IsFolderTarget(target) && IsProgramPath(TargetPath(target));
}

// Starts one process per file, with the program's own folder as the working folder, and counts the
// starts that worked: three files with one failure give 2.
int CMyDropTargetHandler::StartProgramWithFiles(const std::u16string& program, const std::vector<std::u16string>& files)
{
    if (!IsProgramPath(program))
        return 0;
    const std::string native = win32::Utf16ToUtf8(program), folder = win32::Utf16ToUtf8(ParentOf(program));
    int started = 0;
    for (const std::u16string& file : files)
        if (win32::StartProgram({native, win32::Utf16ToUtf8(file)}, folder) == 0)
            ++started;
    return started;
}

DWORD CMyDropTargetHandler::ChooseFromMenu(HWND owner, POINT screen, const DirEntryRefCountPtr& target,
                                           DWORD defaultEffect, DWORD allowed)
{
    return browse::ChooseDropMenuEffect(owner, screen, defaultEffect, allowed,
                                        IsProgramTarget(target) ? browse::kDropOnProgram : browse::kDropOnFolder);
}

// ---- scrolling ---------------------------------------------------------------------------

int CMyDropTargetHandler::ScrollDistance(int at, int extent)
{
    // The result is the signed depth inside the band: with an extent of 200 and a band of, say,
    // 20, a pointer at 190 gives 10, at 5 gives -15, and at 100 gives 0. The far edge is tested
    // first, so it wins when the two bands overlap.
    if (at > extent - kScrollBand)
        return at - (extent - kScrollBand);
    if (at < kScrollBand)
        return at - kScrollBand;
    return 0;
}

DWORD CMyDropTargetHandler::OnDragScroll(HWND window, DWORD keyState, POINT client)
{
    (void)keyState;
    RECT area{};
    if (!window || !GetClientRect(window, &area))
        return kEffectNone;
    // Stored before the border test, so that a timer already running scrolls by the latest pointer
    // position, even one back in the middle, where the distance is 0 and the scrolling ends.
    scrollPoint = client;
    const bool inside = client.x >= area.left + kScrollBorder && client.x < area.right - kScrollBorder &&
                        client.y >= area.top + kScrollBorder && client.y < area.bottom - kScrollBorder;
    if (inside)
        return kEffectNone;
    // Another handler's timer is stopped before the pointer changes hands, because its callback
    // would no longer recognise the id.
    if (scrolling && scrolling != this)
        scrolling->StopScrollTimer();
    scrolling = this;
    scrolled = window;
    // A pending timer is left alone; restarting it on each drag move would keep putting off the
    // scroll.
    if (!scrollTimer)
        StartScrollTimer(kFirstScrollDelay);
    return kEffectNone;
}

void CMyDropTargetHandler::OnDragLeave()
{
    StopScrollTimer();
    if (scrolling == this)
        scrolling = nullptr;
    scrolled = nullptr;
}

void CMyDropTargetHandler::StartScrollTimer(UINT delay)
{
    // The timer belongs to no window, so the system chooses its id, and the id is what the
    // callback is matched by. A failed start leaves both fields at 0.
    scrollTimer = SetTimer(nullptr, 0, delay, &CMyDropTargetHandler::OnScrollTimer);
    scrollDelay = scrollTimer ? delay : 0;
}

void CMyDropTargetHandler::StopScrollTimer()
{
    if (scrollTimer)
        KillTimer(nullptr, scrollTimer);
    scrollTimer = 0;
    scrollDelay = 0;
}

void CMyDropTargetHandler::OnScrollTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    // Timers repeat until killed, so each is ended on its first tick. An id that is not the
    // current one is a late tick of a stopped timer and is ignored.
    KillTimer(nullptr, id);
    if (!scrolling || scrolling->scrollTimer != id)
        return;
    // Cleared before the scroll, because Scroll may start the next timer and store its id in the
    // same fields.
    scrolling->scrollTimer = 0;
    scrolling->scrollDelay = 0;
    scrolling->Scroll();
}

// The pointer rests where the drag last was: a line towards the edge it is
// near, then again sooner the deeper it is in the band.
void CMyDropTargetHandler::Scroll()
{
    RECT area{};
    // The window may have gone between two ticks. Returning without a new timer ends the
    // scrolling.
    if (!scrolled || !IsWindow(scrolled) || !GetClientRect(scrolled, &area))
        return;
    const int dx = ScrollDistance(scrollPoint.x - area.left, area.right - area.left);
    const int dy = ScrollDistance(scrollPoint.y - area.top, area.bottom - area.top);
    // The line-up and line-down codes have the same values as line-left and line-right, so they
    // serve the horizontal bar too.
    if (dx)
        SendMessageW(scrolled, WM_HSCROLL, MAKEWPARAM(dx > 0 ? SB_LINEDOWN : SB_LINEUP, 0), 0);
    if (dy)
        SendMessageW(scrolled, WM_VSCROLL, MAKEWPARAM(dy > 0 ? SB_LINEDOWN : SB_LINEUP, 0), 0);
    if (dx || dy)
    {
        // In a corner the horizontal depth sets the pace. Each pixel of depth takes one step off
        // the base delay, so a depth of 10 waits ten steps less than the base.
        const int d = dx ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        StartScrollTimer(static_cast<UINT>(kScrollDelayBase - kScrollDelayStep * d));
    }
}
