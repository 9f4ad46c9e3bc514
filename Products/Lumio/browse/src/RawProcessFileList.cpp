/*
 * Runs a one-row strip of picture thumbnails that drives a viewer and applies or reverts develop
 * settings for the selected pictures. The controller keeps the pictures it was given in
 * sourceEntries and those passing the current mode in shown, which it hands to the base class, so
 * a list index is an index into shown. The list window turns clicks and keys into a focus change
 * and a short timer; when the timer fires, the controller asks the viewer to show the focused
 * picture. Develop commands treat the viewer's current picture through the viewer and the others
 * through the develop interface.
 */
#include "Products/Lumio/browse/RawProcessFileList.h"

#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"

#include "Common/foundation/ProgressWindow.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/src/ProgramText.h"

#include <algorithm>
#include <string>

using browse_text::LoadText;

namespace
{
// Folders of these kinds of the virtual-folder layer hold no develop work.
constexpr int kFolderKindExcluded1 = 1;
constexpr int kFolderKindExcluded8 = 8;
// The catalog kind of a picture the develop mode takes.
constexpr int kDevelopKind = 1;

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

FileListControllerOptions BaseOptions(const RawProcessFileListOptions& o)
{
    FileListControllerOptions base{.options = o.options,
                                   .thumbnailCache = o.thumbnailCache,
                                   .dataManager = o.dataManager};
    if (o.options)
        base.fileListOptions = o.options->GetRawProcessFileListOptions();
    return base;
}

bool IsImage(const DirEntryRefCountPtr& e)
{
    return !e.IsNull() && !e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE) &&
           e->IsImage();
}

// A null entry matches nothing, not even another null. When the entries do not match as such, the
// paths decide, compared character for character, so a difference in letter case makes two files.
bool SameFile(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    if (a->IsSameEntry(b))
        return true;
    const CWideString pa = a->GetPath(FALSE), pb = b->GetPath(FALSE);
    return pa.GetText() && pb.GetText() && std::u16string(pa.GetText()) == std::u16string(pb.GetText());
}

int FindSameFile(const CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (SameFile(table.GetAt(i), entry))
            return i;
    return -1;
}

// The wait cursor for a scope.
class WaitCursor
{
public:
    // SetCursor answers the cursor it replaces, and the destructor puts that one back when the
    // scope ends, early returns included. A copy would restore it twice, so copying is off.
    WaitCursor() : previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous;
};
} // namespace

// ---- the controller ----------------------------------------------------------------------------

CRawProcessFileList::CRawProcessFileList(const RawProcessFileListOptions& options)
    : CFileListControllerBase(BaseOptions(options)), viewer(options.viewer), develop(options.develop),
      pane(options.pane)
{
    SetLeavesOutNoPictures(true);
    list = std::make_unique<CRawProcessFileListCtrl>(*this);
    // Without a pane, or when Create fails, the control object exists without a window; later code
    // therefore tests the window handle and not just the pointer.
    if (pane && list->Create(pane, options.id, this, /*clientEdge=*/FALSE))
    {
        list->SetSingleRow(true);
        list->ModifyStyle(WS_VSCROLL, 0);
        list->MoveWindow(options.rect.left, options.rect.top, options.rect.right - options.rect.left,
                         options.rect.bottom - options.rect.top);
    }
}

CRawProcessFileList::~CRawProcessFileList()
{
    // The window first, while the controller it asks still stands.
    list.reset();
    EndThumbnailFetcher();
    sourceEntries.RemoveAll();
}

void CRawProcessFileList::GetThumbSize(int& width, int& height)
{
    width = kThumbSide;
    height = kThumbSide;
}

void CRawProcessFileList::GetThumbSpacing(int& x, int& y)
{
    x = 0;
    y = 0;
}

int CRawProcessFileList::GetCurrentIndex()
{
    return list && list->GetSafeHwnd() ? list->GetFocusedIndex() : -1;
}

void CRawProcessFileList::SetEntries(const CDirRefTable& entries, int mode)
{
    // Focus and shown are emptied before the rebuild, so RebuildShownEntries finds no earlier
    // picture to select again.
    if (list && list->GetSafeHwnd())
        list->SetFocusIndex(-1);
    shown.RemoveAll();
    filterMode = mode;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (IsImage(entries.GetAt(i)))
            sourceEntries.Add(entries.GetAt(i));
    RebuildShownEntries(mode);
}

// In develop mode a shortcut is judged by its target, and out then carries the target, so the
// strip lists the picture itself. In another filtered mode the entry is tested as it stands. With
// no develop interface nothing passes.
BOOL CRawProcessFileList::PassesFilter(const DirEntryRefCountPtr& entry, int mode, DirEntryRefCountPtr& out)
{
    out = entry;
    if (entry.IsNull())
        return FALSE;
    DirEntryRefCountPtr tested = entry;
    if (mode == kModeDevelop && entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        if (!target.IsNull())
            tested = target; // an unresolvable shortcut is tested itself
    }
    if (develop && develop->IsMovieOrAudio(tested))
        return FALSE;
    if (tested->IsXmpFile())
        return FALSE;
    if (mode == kModeDevelop && (!develop || develop->GetCatalogKind(tested) != kDevelopKind))
        return FALSE;
    if (!IsImage(tested) || !develop || develop->GetDevelopSupport(tested) == 0)
        return FALSE;
    DirEntryRefCountPtr parent;
    tested->GetParent(parent, FALSE);
    if (!parent.IsNull())
    {
        const int kind = parent->GetFolderKind();
        if (kind == kFolderKindExcluded1 || kind == kFolderKindExcluded8)
            return FALSE;
    }
    out = tested;
    return TRUE;
}

void CRawProcessFileList::RebuildShownEntries(int mode)
{
    // The focused picture is remembered by entry, not by index, since filtering shifts positions:
    // a picture at 5 may stand at 2 afterwards. If it no longer passes, SelectEntry finds nothing
    // to focus.
    DirEntryRefCountPtr remembered;
    const int current = GetCurrentIndex();
    if (current >= 0 && current < shown.GetCount())
        remembered = shown.GetAt(current);
    shown.RemoveAll();
    for (int i = 0; i < sourceEntries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = sourceEntries.GetAt(i);
        if (mode == kModeAll)
        {
            shown.Add(entry);
            continue;
        }
        DirEntryRefCountPtr passed;
        if (PassesFilter(entry, mode, passed))
            shown.Add(passed);
    }
    CFileListControllerBase::SetEntries(shown);
    if (list && list->GetSafeHwnd())
    {
        list->ResetItemCount(std::max(current, 0));
        list->RecalcLayout();
        RequestVisibleThumbnails();
    }
    SetSelectionMode(mode);
    if (!remembered.IsNull())
        SelectEntry(remembered, /*quiet=*/TRUE);
}

void CRawProcessFileList::SetSelectionMode(int mode)
{
    filterMode = mode;
    // Several pictures can be selected just in develop mode; the context menu depends on it too,
    // as BuildContextMenu refuses without multiSelect.
    multiSelect = mode == kModeDevelop ? TRUE : FALSE;
    if (list)
        list->SetSingleSelect(!multiSelect);
}

void CRawProcessFileList::SelectIndex(int index, BOOL quiet)
{
    if (!list || !list->GetSafeHwnd())
        return;
    list->DeselectAll();
    if (quiet)
    {
        // Painting is off while the focus changes, so no step in between shows. What changed
        // meanwhile was not drawn, which is why the window is invalidated afterwards.
        list->SendMessage(WM_SETREDRAW, FALSE);
        list->SetFocusItem(index, true);
        list->SendMessage(WM_SETREDRAW, TRUE);
        list->Invalidate();
    }
    else
    {
        list->SetFocusItem(index, true);
    }
    list->SetSelectionMark(index);
}

void CRawProcessFileList::SelectEntry(const DirEntryRefCountPtr& entry, BOOL quiet)
{
    if (list && list->IsSingleSelect())
        list->DeselectAll();
    const int index = FindSameFile(shown, entry);
    if (index >= 0)
        SelectIndex(index, quiet);
}

void CRawProcessFileList::InsertAfterEntry(const DirEntryRefCountPtr& existing, const DirEntryRefCountPtr& added)
{
    if (existing.IsNull() || added.IsNull() || !IsImage(added))
        return;
    const int inSource = FindSameFile(sourceEntries, existing), inShown = FindSameFile(shown, existing);
    if (inSource < 0 || inShown < 0)
        return;
    sourceEntries.InsertAt(inSource + 1, added);
    shown.InsertAt(inShown + 1, added);
    CFileListControllerBase::SetEntries(shown);
    const int focus = GetCurrentIndex();
    // A picture put in before the focused one pushes it along: inserted after index 2 with the
    // focus at 5, the focus becomes 6. Inserted after index 5 itself, it stays 5.
    if (list && list->GetSafeHwnd())
        list->ResetItemCount(inShown < focus ? focus + 1 : focus);
}

void CRawProcessFileList::ClearEntries()
{
    const int focus = GetCurrentIndex();
    if (list && list->GetSafeHwnd())
        list->DeselectAll();
    sourceEntries.RemoveAll();
    shown.RemoveAll();
    CFileListControllerBase::SetEntries(shown);
    if (list && list->GetSafeHwnd())
        list->ResetItemCount(focus);
}

BOOL CRawProcessFileList::ShowFocusedInViewer(BOOL go)
{
    const int index = GetCurrentIndex();
    // go is FALSE for a quiet pick: the focus has moved but the viewer is left alone. FALSE also
    // comes back when the viewer did not change, and OnPickTimer uses that to undo a pick.
    if (index < 0 || index >= shown.GetCount() || !follow || !go || !viewer)
        return FALSE;
    BOOL changed = FALSE;
    // A filtered strip also tells the viewer whether the picture has neighbours on both sides: of
    // five pictures, indices 1 to 3 pass true, 0 and 4 false.
    if (filterMode == kModeAll)
        changed = viewer->ShowListIndex(index, TRUE);
    else
        changed = viewer->ShowFilteredIndex(index, index > 0 && index < shown.GetCount() - 1);
    if (pane && pane->GetSafeHwnd())
        ::RedrawWindow(pane->GetSafeHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    if (changed)
        RequestVisibleThumbnails();
    return changed;
}

BOOL CRawProcessFileList::ConfirmMove(int& index, BOOL& moved)
{
    // FALSE means stay. TRUE with moved unset lets the click go on as it was; TRUE with moved set
    // means that index was replaced. In the unfiltered mode, or without a viewer, nothing is
    // asked.
    moved = FALSE;
    if (filterMode == kModeAll || !viewer)
        return TRUE;
    const DirEntryRefCountPtr target = GetEntry(index);
    int inViewer = viewer->IndexOfEntry(target);
    const int asked = inViewer;
    if (!viewer->ConfirmLeaveCurrent(inViewer))
        return FALSE;
    if (inViewer != asked)
    {
        // The viewer chose another file: the strip makes that index current.
        moved = TRUE;
        index = inViewer;
    }
    return TRUE;
}

// ---- develop settings of the selection ----------------------------------------------------------

BOOL CRawProcessFileList::HasRevertibleSettings()
{
    if (!develop)
        return FALSE;
    // The viewer's current picture is left out, so a selection holding just that one gives FALSE:
    // the menu greys the command, and RevertSelected asks for no confirmation.
    const DirEntryRefCountPtr current = viewer ? viewer->GetCurrentEntry() : DirEntryRefCountPtr();
    CDirRefTable selected;
    GetSelectedEntries(selected);
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (!SameFile(entry, current) && develop->HasDevelopState(entry))
            return TRUE;
    }
    return FALSE;
}

void CRawProcessFileList::RevertSelected()
{
    if (!develop)
        return;
    WaitCursor wait;
    CDirRefTable selected;
    GetSelectedEntries(selected);
    if (HasRevertibleSettings() && GetDataManager() &&
        !develop->ConfirmRevert(pane ? pane->GetSafeHwnd() : nullptr))
        return;
    const DirEntryRefCountPtr current = viewer ? viewer->GetCurrentEntry() : DirEntryRefCountPtr();
    const int storeValue = viewer ? viewer->GetDevelopStoreValue() : 0;
    // The busy flag goes up after the confirmation, so the early return above cannot leave it set.
    CLumioApp::SetBusyFlag(1);
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (entry.IsNull())
            continue;
        // The open picture is reset through its develop page. For the rest a stored original takes
        // precedence, and the settings are cleared when there is none.
        if (viewer && SameFile(entry, current))
            viewer->ResetDevelopPage();
        else if (develop->HasStoredOriginal(entry))
            develop->RestoreOriginal(entry, storeValue);
        else if (develop->HasDevelopState(entry))
            develop->ClearDevelopSettings(entry, storeValue);
    }
    CLumioApp::SetBusyFlag(0);
    RequestVisibleThumbnails();
}

void CRawProcessFileList::CopySettingsFromFocused()
{
    if (viewer)
        viewer->CopyDevelopSettings(GetFocusedEntry());
}

void CRawProcessFileList::PasteSettingsToSelected()
{
    CDevelopParams params;
    CDevelopSettingsFlags flags;
    if (develop && develop->PasteDevelopSettings(params, flags))
        ApplySettingsToSelected(params, flags, CWideString(LoadText(kPastedName).GetString()));
}

void CRawProcessFileList::ApplyPresetToSelected(const CWideString& text, const CWideString& name)
{
    CDevelopParams params;
    CDevelopSettingsFlags flags;
    if (develop && develop->DevelopParamsFromXMLSelective(text, params, flags))
        ApplySettingsToSelected(params, flags, name);
}

void CRawProcessFileList::ApplySettingsToSelected(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                                                  const CWideString& name)
{
    if (!develop)
        return;
    WaitCursor wait;
    CLumioApp::SetBusyFlag(1);
    CDirRefTable selected;
    GetSelectedEntries(selected);
    const HWND owner = pane ? pane->GetSafeHwnd() : nullptr;
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), owner, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    if (progress)
    {
        progress->SetTitle(LoadText(kApplyTitle).GetString());
        progress->Show();
        progress->EnableCancel(TRUE);
    }
    // The texts are read once for the whole run. For the third of 12 pictures the format receives
    // the file text, 3, the of text and 12.
    const CString format = LoadText(kApplyLineFormat), file = LoadText(kApplyLineFile), of = LoadText(kApplyLineOf);
    const DirEntryRefCountPtr current = viewer ? viewer->GetCurrentEntry() : DirEntryRefCountPtr();
    const int storeValue = viewer ? viewer->GetDevelopStoreValue() : 0;
    const int total = selected.GetCount();
    for (int i = 0; i < total; ++i)
    {
        // Messages are pumped once per picture so that Cancel can get through; a break keeps the
        // pictures already done and still reaches the closing steps below.
        if (progress && (!progress->PumpMessages() || progress->cancelled_))
            break;
        if (progress)
        {
            CString line;
            line.Format(format.GetString(), file.GetString(), i + 1, of.GetString(), total);
            progress->SetText(line.GetString());
        }
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (viewer && SameFile(entry, current))
        {
            viewer->ApplyDevelopParams(params, flags, name);
        }
        else if (develop->MergeDevelopSettings(entry, params, flags, storeValue))
        {
            // After a merge, a picture with a stored original gets a new preview and its item is
            // refreshed; for one without, the viewer is told of the change. A failed merge does
            // neither.
            if (develop->HasStoredOriginal(entry))
            {
                develop->RenderPreview(entry);
                RefreshItemById(entry->GetUniqueID());
            }
            else if (viewer)
            {
                viewer->NoteEntryChanged(entry);
            }
        }
        if (progress)
            progress->SetPos(i + 1, total);
    }
    if (progress)
        progress->Close();
    // The loop leaves by break, not by return, so the flag is cleared after a cancel as well.
    CLumioApp::SetBusyFlag(0);
    RequestVisibleThumbnails();
}

// ---- the context menu -------------------------------------------------------------------------

HMENU CRawProcessFileList::BuildContextMenu(POINT point, HMENU& resource)
{
    // The returned menu is a part of resource, so the caller destroys resource and not the menu
    // itself. On failure both come back null.
    resource = nullptr;
    if (!multiSelect || !list || list->HitTestItem(point) < 0)
        return nullptr;
    resource = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    HMENU menu = resource ? GetSubMenu(resource, 0) : nullptr;
    if (!menu)
    {
        if (resource)
            DestroyMenu(resource);
        resource = nullptr;
        return nullptr;
    }
    // The presets stay in the member after the menu closes, because OnMenuCommand finds the chosen
    // one by its number.
    presets.clear();
    if (develop)
        develop->GetGlobalPresets(presets);
    if (HMENU presetsMenu = GetSubMenu(menu, kPresetsPosition); presetsMenu && !presets.empty())
    {
        // The entry at position 0 of the loaded menu gives way to the presets. Their commands
        // start at 1, as TrackPopupMenu answers 0 when nothing is chosen; the preset at index 2
        // gets command 3.
        DeleteMenu(presetsMenu, 0, MF_BYPOSITION);
        for (size_t i = 0; i < presets.size(); ++i)
            InsertMenuW(presetsMenu, UINT(i), MF_BYPOSITION | MF_STRING, UINT_PTR(i + 1),
                        CDevelopPresetMenu::MenuText(presets[i].GetName()).c_str());
    }
    else
    {
        DeleteMenu(menu, kPresetsPosition, MF_BYPOSITION);
    }
    auto enable = [menu](UINT command, bool on) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(kCopySettings, GetSelectedCount() == 1);
    enable(kPasteSettings, develop && develop->CanPasteDevelopSettings());
    enable(kRevert, HasRevertibleSettings() != FALSE);
    return menu;
}

void CRawProcessFileList::ShowContextMenu(POINT point)
{
    HMENU resource = nullptr;
    HMENU menu = BuildContextMenu(point, resource);
    if (!menu)
        return;
    POINT screen = point;
    ::ClientToScreen(list->GetSafeHwnd(), &screen);
    // TPM_RETURNCMD makes the choice come back as the result instead of a WM_COMMAND, so the menu
    // can be destroyed before the command runs.
    const UINT command = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x,
                                             screen.y, 0, list->GetSafeHwnd(), nullptr));
    DestroyMenu(resource);
    if (command != 0)
        OnMenuCommand(command);
}

void CRawProcessFileList::OnMenuCommand(UINT command)
{
    switch (command)
    {
    case kCopySettings: CopySettingsFromFocused(); return;
    case kPasteSettings: PasteSettingsToSelected(); return;
    case kRevert: RevertSelected(); return;
    default:
        // Preset commands turn back into indices here, 3 into presets[2]. The fixed commands are
        // matched first, so the preset numbers have to stay clear of them.
        if (command >= 1 && command <= presets.size())
        {
            const CPreset preset = presets[command - 1];
            ApplyPresetToSelected(preset.GetParameters(), preset.GetName());
        }
        return;
    }
}

// ---- the list window --------------------------------------------------------------------------

int CRawProcessFileListCtrl::StripKeyTarget(int key, int current, int count)
{
    // Steps stop at the ends: of 10 pictures, left from 0 stays at 0 and right from 9 stays at 9.
    // With nothing focused, current is -1 and either direction leads to 0. A result of -1 means
    // that the key is no strip key or that there is no picture to go to.
    if (count <= 0)
        return -1;
    switch (key)
    {
    case VK_PRIOR:
    case VK_HOME: return 0;
    case VK_NEXT:
    case VK_END: return count - 1;
    case VK_LEFT:
    case VK_UP:
    case VK_NUMPAD4:
    case VK_NUMPAD8: return std::max(current - 1, 0);
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NUMPAD2:
    case VK_NUMPAD6: return std::min(current + 1, count - 1);
    default: return -1;
    }
}

void CRawProcessFileListCtrl::RememberSelection()
{
    // Taken before a click changes the strip, so that RestoreSelection can go back when the viewer
    // does not follow.
    rememberedFocus = GetFocusedIndex();
    rememberedSelected = GetSelectedIndices();
}

void CRawProcessFileListCtrl::RestoreSelection()
{
    DeselectAll();
    for (int index : rememberedSelected)
        SelectItem(index, true);
    SetFocusIndex(rememberedFocus);
    if (rememberedFocus >= 0)
        EnsureVisible(rememberedFocus);
}

BOOL CRawProcessFileListCtrl::OnStripKey(int key)
{
    const int target = StripKeyTarget(key, GetFocusedIndex(), GetItemCount());
    if (target < 0)
        return FALSE;
    const int old = GetFocusedIndex();
    if (old >= 0 && old != target)
        SelectItem(old, false);
    SetFocusItem(target, true);
    SetSelectionMark(target);
    EnsureVisible(target);
    // At the end of the strip the key is still used up, but the viewer is not asked again for the
    // same picture.
    if (target != old)
        OnItemPicked(target);
    return TRUE;
}

void CRawProcessFileListCtrl::OnItemPicked(int index)
{
    // With multiple selection, Shift or Ctrl means that a selection is being built, which is no
    // request to show a picture.
    if (index < 0 || (!singleSelect && (Held(VK_SHIFT) || Held(VK_CONTROL))))
        return;
    const int secondary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    if (Held(secondary))
        return;
    SetFocusIndex(index);
    // Setting a running timer again restarts it, so quick moves along the strip reach the viewer
    // once, with the last picture.
    SetTimer(strip.GetFollow() ? kFollowTimer : kQuietTimer, kPickDelayMs, nullptr);
}

void CRawProcessFileListCtrl::OnPickTimer(UINT_PTR timer)
{
    const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (Held(primary))
        return; // asked again at the next tick
    // A window timer repeats, which gives the retry above. It is stopped before the viewer is
    // called, so one pick leads to one call.
    KillTimer(timer);
    const BOOL shown = strip.ShowFocusedInViewer(timer == kFollowTimer);
    // If the viewer did not change, the single selection goes back to what RememberSelection kept.
    if (!shown && timer == kFollowTimer && strip.GetFollow() && singleSelect)
        RestoreSelection();
}

void CRawProcessFileListCtrl::OnStripButtonDown(WPARAM wParam, LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = HitTestItem(point);
    if (index < 0)
        return;
    const int before = GetFocusedIndex();
    if (singleSelect)
    {
        RememberSelection();
        ::SetFocus(m_hWnd);
        FocusAndSelectOnly(index);
    }
    else
    {
        // A plain click would leave the open file, so the viewer is asked before the base class
        // moves anything. With Shift, Ctrl or the right button held the question is skipped.
        if (!Held(VK_RBUTTON) && !Held(VK_SHIFT) && !Held(VK_CONTROL))
        {
            BOOL moved = FALSE;
            if (!strip.ConfirmMove(index, moved))
                return; // the viewer stays on its file: the click is swallowed
            if (moved)
            {
                FocusAndSelectOnly(index);
                strip.ShowFocusedInViewer(TRUE);
                UpdateWindow();
                return;
            }
        }
        CFileListCtrl::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    }
    // Ctrl on the focused picture can take it out of the selection with the focus unmoved; that is
    // not a pick.
    if (GetFocusedIndex() >= 0 && (GetFocusedIndex() != before || IsSelected(GetFocusedIndex())))
        OnItemPicked(GetFocusedIndex());
}

LRESULT CRawProcessFileListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
        OnStripButtonDown(wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
    {
        const int index = HitTestItem(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (index >= 0 && IsWindowVisible())
        {
            SetFocusIndex(index);
            strip.ShowFocusedInViewer(TRUE);
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (singleSelect)
            return 0;
        break;
    case WM_RBUTTONUP:
        if (singleSelect)
            return 0;
        break;
    case WM_KEYDOWN:
        if (singleSelect)
        {
            if (OnStripKey(int(wParam)))
                return 0;
            // A trial strip of one picture tells whether the key is a strip key: those keys give 0
            // there, others give -1.
            if (GetItemCount() == 0 && StripKeyTarget(int(wParam), -1, 1) >= 0)
                return LRESULT(-1); // an empty strip
        }
        break;
    case WM_MOUSEMOVE:
        // The pointer has left the pane's caption for the list.
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_MOUSELEAVE, 0, 0);
        break;
    case WM_TIMER:
        if (wParam == kFollowTimer || wParam == kQuietTimer)
        {
            OnPickTimer(wParam);
            return 0;
        }
        break;
    default: break;
    }
    return CFileListCtrl::WindowProc(message, wParam, lParam);
}
