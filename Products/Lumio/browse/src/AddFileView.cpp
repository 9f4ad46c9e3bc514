/*
 * Runs a list of picture files that can be viewed as a table or as thumbnails with tick boxes.
 * Paths enter through AddFiles and InsertPath, which give each row a record. The records vector
 * owns it, and the row keeps a raw pointer to it in its item data, so a row and its record have to
 * be added and removed together. A record has an added path and a working path, and while it
 * counts as modified its working file is a disposable copy. Thumbnails are cached under the
 * working path, so code that changes that path first drops the cached picture.
 */
#include "Products/Lumio/browse/AddFileView.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImageWindow.h"
#include "Common/items/FileTypes.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HeaderFormats.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "ProgramText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace
{
// The prefix of the extensions that are never added (three characters, any case).
constexpr const char16_t* kRefusedExtension = u"plp";

std::string Native(const std::u16string& path) { return win32::Utf16ToUtf8(path); }

// A path without a slash comes back whole, and one that ends in a slash gives an empty name.
std::u16string FileNamePart(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string ExtensionOf(const std::u16string& path)
{
    // The folder part is cut off first so that a dot in a folder name is not taken for the
    // extension: "/a.b/photo" gives an empty string, "/a.b/photo.tar.gz" gives "gz".
    const std::u16string name = FileNamePart(path);
    const auto dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

using browse_text::LoadText;

// The record's place among the kinds: neither file nor folder, folder, file.
int KindRank(const AddFileItem& item)
{
    if (item.flags & AddFileItem::kFolder)
        return 1;
    if (item.flags & AddFileItem::kFile)
        return 2;
    // Reached when stat failed or found something else, for example a link whose target is gone.
    return 0;
}
} // namespace

// The tick box takes the corner the overlay markers would use.
CAddFileView::CAddFileView() { SetOverlayMode(1); }

CAddFileView::~CAddFileView()
{
    // Destroying the window here, while the object is still a CAddFileView, lets WM_DESTROY reach
    // this class's WindowProc with the records still alive. A base destructor would come too late
    // for that.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CAddFileView::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // LVS_SHAREIMAGELISTS keeps the control from destroying the image lists when it goes. They are
    // the system's lists and do not belong to this view.
    const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        LVS_SHAREIMAGELISTS | LVS_AUTOARRANGE;
    if (!CThumbListView::Create(style, rect, parent, id))
        return FALSE;
    for (int c = 0; c < kColumnCount; ++c)
        InsertColumn(c, LoadText(kColumnTexts[c]).GetString(), c == kColumnSize ? LVCFMT_RIGHT : LVCFMT_LEFT,
                     kColumnWidths[c]);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_HEADERDRAGDROP);
    SetSystemImageLists(win::SystemImageList(/*small=*/true), win::SystemImageList(/*small=*/false));
    // The order of the two icons matters: UpdateHeaderArrows picks image 0 for an ascending sort
    // and image 1 for a descending one.
    if (sortArrows.Create(16, 16, ILC_COLOR32 | ILC_MASK, /*nInitial=*/2, /*nGrow=*/1))
        for (UINT icon : {kSortAscendingIcon, kSortDescendingIcon})
            if (HICON arrow = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            {
                sortArrows.Add(arrow);
                DestroyIcon(arrow);
            }
    // Goes through this class's own SetViewType with the type already set. The list is still
    // empty, so nothing is cleared, and the header gets its arrow images.
    SetViewType(GetViewType());
    return TRUE;
}

void CAddFileView::UpdateHeaderArrows()
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || !header->GetSafeHwnd())
        return;
    header->SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(sortArrows.GetSafeHandle()));
    // sortKey is the column number plus one, negative when descending. For example -3 means column
    // 2, descending. A key of 0 gives -1 here, which matches no column, so no arrow is shown.
    const int sorted = (sortKey < 0 ? -sortKey : sortKey) - 1;
    for (int c = 0; c < header->GetItemCount(); ++c)
    {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The current format is read first so that the column's alignment and text flags survive
        // when only the image bits are changed below.
        if (!header->GetItem(c, &item))
            continue;
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt &= ~(HDF_IMAGE | HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
        item.iImage = sortKey < 0 ? 1 : 0;
        if (c == sorted)
            item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        header->SetItem(c, &item);
    }
}

// Gives the record behind a row, or null when there is no window or the index is out of range.
// Callers lean on this and pass -1 from a failed search straight in. The pointer is borrowed and
// dies in DeleteItemAt.
AddFileItem* CAddFileView::GetItemRecord(int index)
{
    if (!m_hWnd || index < 0 || index >= GetItemCount())
        return nullptr;
    return reinterpret_cast<AddFileItem*>(GetItemData(index));
}

// Reads the file's facts into the record and then writes them to the row's columns. The row must
// already exist at the index, so InsertPath calls this after inserting. If stat fails, size, date
// and attributes keep the values they had.
void CAddFileView::FillDetails(int index, AddFileItem& record)
{
    struct stat info{};
    if (::stat(Native(record.workingPath).c_str(), &info) == 0)
    {
        record.size = static_cast<DWORD>(info.st_size);
        record.date = static_cast<ULONGLONG>(info.st_mtime);
        // "R" when the file cannot be written, "H" for a dot file.
        record.attributes = 0;
        if (::access(Native(record.workingPath).c_str(), W_OK) != 0)
            record.attributes |= AddFileItem::kReadOnly;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // leading dot. The added name is used because a working copy may be named differently.
        if (FileNamePart(record.addedPath).rfind(u".", 0) == 0)
            record.attributes |= AddFileItem::kHidden;
    }
    const CWideString mime = GetMimeTypeForName(record.workingPath.c_str());
    const CWideString typeName = GetMimeTypeName(mime.GetText() ? mime.GetText() : u"");
    record.typeName = typeName.GetText() ? typeName.GetText() : u"";
    const CWideString iconName = GetMimeTypeIconName(mime.GetText() ? mime.GetText() : u"");
    record.icon = win::SystemIconIndex(iconName.GetText() ? iconName.GetText() : u"");
    record.flags |= AddFileItem::kSizeKnown | AddFileItem::kTypeKnown | AddFileItem::kDateKnown |
                    AddFileItem::kAttributesKnown;

    WCHAR text[64] = {};
    if (record.flags & AddFileItem::kFile)
    {
        // The division drops the remainder: 2560 bytes show as "2KB" and 1023 bytes as "0KB". Rows
        // that are not regular files leave the column unset.
        swprintf_s(text, 64, u"%dKB", static_cast<int>(record.size / 1024));
        SetItemText(index, kColumnSize, text);
    }
    SetItemText(index, kColumnType, record.typeName.c_str());
    char stamp[64] = {};
    const std::time_t when = static_cast<std::time_t>(record.date);
    std::tm local{};
    if (localtime_r(&when, &local) && std::strftime(stamp, sizeof stamp, "%c", &local) > 0)
        SetItemText(index, kColumnModified, win32::Utf8ToUtf16(stamp).c_str());
    std::u16string attributes;
    if (record.attributes & AddFileItem::kReadOnly)
        attributes += u"R";
    if (record.attributes & AddFileItem::kHidden)
        attributes += u"H";
    SetItemText(index, kColumnAttributes, attributes.c_str());
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = index;
    image.iImage = record.icon;
    SetItem(&image);
}

// Runs the cheap refusals first, then builds the record, inserts the row and fills it in. Returns
// false without changing the list when the path is refused or the row cannot be inserted. A
// negative position means the end.
bool CAddFileView::InsertPath(const std::u16string& path, int position)
{
    if (path.empty() || static_cast<int>(path.size()) >= kPathLimit)
        return false; // too long to keep whole: skipped, never cut
    const std::u16string extension = ExtensionOf(path);
    // Only the first three characters are compared, so a longer extension that starts with them is
    // refused as well, while a shorter one passes on to the decoder check.
    if (extension.size() >= 3 && _wcsnicmp(extension.c_str(), kRefusedExtension, 3) == 0)
        return false;
    if (!GetPlugInManager().CanDecodeExtension(extension.c_str()))
        return false;
    struct stat linkInfo{};
    // lstat looks at the link itself, so a link with a missing target still gets in. It then
    // carries neither the file nor the folder flag, only the shortcut flag.
    if (::lstat(Native(path).c_str(), &linkInfo) != 0)
        return false;
    // Duplicates are found by an exact, case-sensitive match with the path each record works on
    // now.
    for (const auto& record : records)
        if (record->workingPath == path)
            return false;
    if (GetItemCount() >= settings.itemLimit)
        return false;
    auto record = std::make_unique<AddFileItem>();
    struct stat info{};
    // stat follows links, so a link to a folder is marked both as a folder and as a shortcut.
    const bool exists = ::stat(Native(path).c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        record->flags |= AddFileItem::kFolder;
    else if (exists && S_ISREG(info.st_mode))
        record->flags |= AddFileItem::kFile;
    if (S_ISLNK(linkInfo.st_mode))
        record->flags |= AddFileItem::kShortcut;
    record->pidl = PathToPidl(path.c_str(), nullptr);
    record->workingPath = record->addedPath = path;
    record->flags |= AddFileItem::kCaptionWanted | AddFileItem::kThumbnailWanted;
    record->flags &= static_cast<WORD>(~AddFileItem::kCaptionComputed);

    const int at = std::clamp(position < 0 ? GetItemCount() : position, 0, GetItemCount());
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    const std::u16string name = FileNamePart(path);
    item.pszText = const_cast<LPWSTR>(name.c_str());
    item.lParam = reinterpret_cast<LPARAM>(record.get());
    const int index = InsertItem(&item);
    // The record is still held by the local pointer at this point, so a failed insert frees it and
    // leaves nothing in the vector.
    if (index < 0)
        return false;
    AddFileItem* kept = record.get();
    // Moving the unique_ptr does not move the record, so the address already stored in the row
    // stays valid, even when the vector grows later.
    records.push_back(std::move(record));
    FillDetails(index, *kept);
    ComposeCaption(index);
    return true;
}

// Adds the paths in order and skips those InsertPath refuses. The result is 1 however many were
// added, so it says nothing about success.
int CAddFileView::AddFiles(const std::vector<std::u16string>& paths, BOOL select, int position)
{
    int at = position;
    for (const std::u16string& path : paths)
    {
        const int before = GetItemCount();
        // This is the same clamp InsertPath applies, so the index used for selecting below is the
        // row that was just inserted.
        const int index = std::clamp(at < 0 ? before : at, 0, before);
        if (!InsertPath(path, index))
            continue;
        if (select)
        {
            SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
            EnsureVisible(index, FALSE);
        }
        // The place moves on only after a successful insert, which keeps the order without gaps.
        // With position 2 and three paths of which the second is refused, the others land at 2 and
        // 3. A negative position stays negative and keeps appending.
        if (at >= 0)
            ++at;
    }
    // Layout is worked out once for the whole batch rather than after each path.
    MeasureLabelHeight();
    UpdateSpacing();
    Invalidate();
    return 1;
}

// Removes one row together with its cached picture, its working copy on disk and its record. The
// record has to be fetched before the row goes, since the row holds the only link from index to
// record, and it is freed last because its path is needed until then.
void CAddFileView::DeleteItemAt(int index)
{
    AddFileItem* record = GetItemRecord(index);
    DeleteItem(index);
    if (!record)
        return;
    pictures.Remove(CString(record->workingPath.c_str()));
    if (record->IsModified())
    {
        std::error_code ignored;
        // The error_code overload does not throw when the file is already gone or cannot be
        // removed. IsModified guards the call, so an unmodified item's file stays on disk.
        std::filesystem::remove(Native(record->workingPath), ignored);
    }
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const std::unique_ptr<AddFileItem>& r) { return r.get() == record; }),
                  records.end());
}

// Removes the selected rows and tells the parent about each one, passing the given value along.
// Redrawing is off during the loop, and afterwards a neighbouring row is selected so that the
// keyboard has a place to go on from.
void CAddFileView::RemoveSelectedItems(LPARAM value)
{
    SetRedraw(FALSE);
    int last = -1;
    // After a deletion the following rows move up by one, so the search restarts from i - 1 to
    // look at row i again. With rows 2 and 3 selected, deleting 2 turns the old 3 into the new 2,
    // and the search after row 1 finds it.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i - 1, LVNI_SELECTED))
    {
        AddFileItem* record = GetItemRecord(i);
        // A copy is needed because DeleteItemAt frees the record before the parent is told.
        const std::u16string path = record ? record->workingPath : std::u16string();
        if (record)
            ForgetEntry(record->addedPath);
        DeleteItemAt(i);
        // SendMessage returns only after the parent has handled the message, so the pointer to the
        // local path holds for the call. A receiver that wants to keep the text must copy it.
        if (CWnd* parent = GetParent())
            parent->SendMessage(kRemovedMessage, reinterpret_cast<WPARAM>(path.c_str()), value);
        last = i;
    }
    SetRedraw(TRUE);
    if (last >= 0 && GetItemCount() > 0)
    {
        // The row that moved into the last gap is chosen, or the final row if the gap was at the
        // end: removing row 4 of five leaves four rows, and min(4, 3) selects row 3.
        const int next = std::min(last, GetItemCount() - 1);
        SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    Invalidate();
}

void CAddFileView::SelectAll()
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CAddFileView::Select(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(index, FALSE);
}

BOOL CAddFileView::IsTicked(int index)
{
    AddFileItem* record = GetItemRecord(index);
    return record && record->IsTicked() ? TRUE : FALSE;
}

BOOL CAddFileView::IsModified(int index)
{
    AddFileItem* record = GetItemRecord(index);
    return record && record->IsModified() ? TRUE : FALSE;
}

// Sets or clears one tick. Clearing it on a modified item may show a question, so this call can
// block, and it can return with the tick unchanged.
void CAddFileView::SetTicked(int index, BOOL ticked, BOOL repaint)
{
    AddFileItem* record = GetItemRecord(index);
    if (!record)
        return;
    if (ticked)
        record->flags |= AddFileItem::kTicked;
    else
    {
        // A modified item must settle its working copy before it loses the tick: Yes saves it, No
        // reverts it. The early returns leave both the flag and the screen as they were.
        if (record->IsModified())
        {
            const CString question = LoadText(kUntickQuestion), caption = LoadText(kUntickCaption);
            switch (MessageBoxW(m_hWnd, question.GetString(), caption.GetString(), MB_YESNOCANCEL | MB_ICONQUESTION))
            {
            case IDYES:
                if (!SaveModifiedCopy(index))
                    return; // a failed save keeps the tick
                break;
            case IDNO: RevertModifiedCopy(index); break;
            default: return; // Cancel keeps everything
            }
        }
        record->flags &= static_cast<WORD>(~AddFileItem::kTicked);
    }
    if (repaint)
    {
        // Only the box is repainted, using the same rectangle DrawItemExtras draws into.
        const RECT tick = GetTickRect(index);
        InvalidateRect(&tick, FALSE);
    }
}

// Goes through SetTicked row by row, so each modified item in the selection raises its own
// question when ticks are cleared.
void CAddFileView::SetSelectedTicked(BOOL ticked)
{
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        SetTicked(i, ticked, TRUE);
}

void CAddFileView::TickAll()
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetTicked(i, TRUE, TRUE);
}

void CAddFileView::ClearAllTicks()
{
    // Rows without a tick are passed over, otherwise a modified but unticked item would raise the
    // question for nothing.
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsTicked(i))
            SetTicked(i, FALSE, TRUE);
}

// Points an item at another file; an empty path returns it to the added file. The former working
// file is not deleted here, unlike in RevertModifiedCopy.
void CAddFileView::SetWorkingPath(int index, const std::u16string& path)
{
    AddFileItem* record = GetItemRecord(index);
    if (!record)
        return;
    // This must come before the path changes, because the cache entry is found by the old path.
    pictures.Remove(CString(record->workingPath.c_str()));
    record->workingPath = path.empty() ? record->addedPath : path;
    Invalidate();
}

// Drops the working copy and goes back to the added file. It does nothing for an unmodified or
// missing item, so callers may run it over all rows. The file and the cached picture are removed
// first, while the record still names them.
void CAddFileView::RevertModifiedCopy(int index)
{
    AddFileItem* record = GetItemRecord(index);
    if (!record || !record->IsModified())
        return;
    std::error_code ignored;
    std::filesystem::remove(Native(record->workingPath), ignored);
    pictures.Remove(CString(record->workingPath.c_str()));
    record->workingPath = record->addedPath;
    SetItemText(index, kColumnName, FileNamePart(record->addedPath).c_str());
    const RECT cell = GetThumbnailCellRect(index);
    InvalidateRect(&cell, FALSE);
}

// Empties the list without asking anything; working copies of modified items are deleted along the
// way. Going from the end means no remaining row changes its index.
void CAddFileView::ClearItems()
{
    while (GetItemCount() > 0)
        DeleteItemAt(GetItemCount() - 1);
    pictures.Clear();
}

// Asks one question for the whole list if at least one item is modified. Yes saves the modified
// items before the list is emptied, No empties it at once, and any other answer leaves everything
// in place.
void CAddFileView::RemoveAll()
{
    bool anyModified = false;
    for (int i = 0; i < GetItemCount() && !anyModified; ++i)
        anyModified = IsModified(i) != FALSE;
    if (anyModified)
    {
        const CString question = LoadText(kRemoveAllQuestion), caption = LoadText(kRemoveAllCaption);
        switch (MessageBoxW(m_hWnd, question.GetString(), caption.GetString(), MB_YESNOCANCEL | MB_ICONQUESTION))
        {
        case IDYES:
            for (int i = 0; i < GetItemCount(); ++i)
                if (IsModified(i))
                    SaveModifiedCopy(i);
            break;
        case IDNO: break;
        default: return;
        }
    }
    ClearItems();
}

namespace
{
// The item the selection was last extended from: the focused item, else the
// first selected one; -1 without either.
int SelectionMarkOf(CListCtrl& list)
{
    const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
    return focused >= 0 ? focused : list.GetNextItem(-1, LVNI_SELECTED);
}
} // namespace

void CAddFileView::EnableMenuItems(HMENU menu)
{
    // Everything is greyed first and then enabled by command, so an entry not named below stays
    // grey.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        EnableMenuItem(menu, UINT(i), MF_BYPOSITION | MF_GRAYED);
    auto enable = [&](UINT command) { EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED); };
    // These three commands also need a second item in the list: with a single row they stay grey
    // even when it is selected.
    if (GetSelectedCount() > 0 && GetItemCount() > 1)
        for (UINT command : {UINT(kRemoveSelected), UINT(kDeleteSelectedFile), UINT(kCursorItem)})
            enable(command);
    // The marked row alone decides which of the two tick entries is offered, although the command
    // then acts on the whole selection.
    if (const int mark = SelectionMarkOf(*this); mark >= 0)
        enable(IsTicked(mark) ? kClearSelectedTicks : kTickSelected);
    if (GetItemCount() > 0)
        enable(kViewSelected);
}

// Builds the menu, shows it and runs the chosen command. The point is in client coordinates, and
// (-1, -1) means the menu was asked for from the keyboard.
void CAddFileView::ShowContextMenu(POINT client)
{
    HMENU resource = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    if (!resource)
        return;
    // The second sub-menu when the settings ask for it and the menu has one.
    HMENU menu = GetSubMenu(resource, settings.secondMenu && GetSubMenu(resource, 1) ? 1 : 0);
    if (!menu)
    {
        DestroyMenu(resource);
        return;
    }
    EnableMenuItems(menu);
    CWnd* parent = GetParent();
    CWnd* comparison = parent ? parent->GetParent() : nullptr;
    // The view modes, under their title, greyed while nothing is selected.
    if (HMENU modes = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kViewModeMenu)))
    {
        if (HMENU first = GetSubMenu(modes, 0))
        {
            // Detaching the sub-menu lets it outlive the menu it was loaded with. It then hangs
            // under the shown menu and is destroyed with it.
            RemoveMenu(modes, 0, MF_BYPOSITION);
            // The window two levels up reports the current mode as an offset from the first mode
            // command; 0 means no entry is checked.
            const int checked = comparison ? int(comparison->SendMessage(kItemValueMessage, WPARAM(-1))) : 0;
            if (checked != 0)
                CheckMenuItem(first, kFirstViewModeCommand + UINT(checked), MF_BYCOMMAND | MF_CHECKED);
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_POPUP | (GetSelectedCount() > 0 ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(first),
                        LoadText(kViewModeMenuTitle).GetString());
        }
        DestroyMenu(modes);
    }
    // An answer of 0 means there is no extra command. Any other value becomes the entry's command
    // and comes back through OnMenuCommand.
    if (const UINT extra = comparison ? UINT(comparison->SendMessage(kExtraCommandMessage)) : 0)
        AppendMenuW(menu, MF_STRING, extra, LoadText(kExtraCommandText).GetString());
    POINT screen = client;
    // A keyboard menu opens at the lower left corner of the marked row, or at the client origin
    // when no row is marked.
    if (client.x == -1 && client.y == -1)
    {
        const int mark = SelectionMarkOf(*this);
        RECT box{};
        if (mark >= 0)
            GetItemRect(mark, &box, LVIR_BOUNDS);
        screen = POINT{box.left, box.bottom};
    }
    // The row must be looked up before the point is turned into screen coordinates, since HitTest
    // works in client coordinates. OnMenuCommand reads it later for kCursorItem.
    cursorItem = HitTest(CPoint(screen.x, screen.y));
    ClientToScreen(&screen);
    // TPM_RETURNCMD hands the choice back as the result, so the menu can be destroyed before the
    // command runs. 0 means it was closed without a choice.
    const UINT command = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y,
                                             0, m_hWnd, nullptr));
    DestroyMenu(resource);
    if (command != 0)
        OnMenuCommand(command);
}

// Carries out a command here or passes it on: view modes and commands unknown to the switch go to
// the window two levels up. A mark of -1 is harmless in the cases that use GetItemRecord, which
// then gives null.
void CAddFileView::OnMenuCommand(UINT command)
{
    CWnd* parent = GetParent();
    CWnd* comparison = parent ? parent->GetParent() : nullptr;
    const int mark = SelectionMarkOf(*this);
    if (command >= kFirstViewModeCommand && command <= kLastViewModeCommand)
    {
        if (comparison)
            comparison->SendMessage(kViewModeCommandMessage, command);
        return;
    }
    switch (command)
    {
    case kRevertSelected:
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            RevertModifiedCopy(i);
        return;
    case kClearSelectedTicks: SetSelectedTicked(FALSE); return;
    case kTickSelected: SetSelectedTicked(TRUE); return;
    case kMainCommand23039:
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(kMainCommand23039Message);
        return;
    case kMainCommand23042:
        if (AddFileItem* record = GetItemRecord(mark))
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(kMainCommand23042Message, reinterpret_cast<WPARAM>(record->workingPath.c_str()),
                                  record->IsModified() ? 1 : 0);
        return;
    case kRemoveAll: RemoveAll(); return;
    case kSaveCopy: SaveModifiedCopy(mark); return;
    case kRemoveSelected: RemoveSelectedItems(0); return;
    case kSelectAll: SelectAll(); return;
    case kCursorItem:
        if (AddFileItem* record = GetItemRecord(cursorItem); record && parent)
            parent->SendMessage(kCursorItemMessage, reinterpret_cast<WPARAM>(record->workingPath.c_str()), LPARAM(-1));
        return;
    case kViewSelected: ViewSelected(); return;
    case kAddThroughDialog: AddThroughDialog(); return;
    case kDeleteSelectedFile: DeleteSelectedFile(); return;
    default:
        if (comparison)
            comparison->SendMessage(kForwardCommandMessage, command);
        return;
    }
}

void CAddFileView::OpenItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    // Old ticks are cleared first, the opened item's own included, so the questions about modified
    // items come before the parent hears of the opening.
    ClearAllTicks();
    SetTicked(index, TRUE, TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(kOpenedMessage);
}

// Opens the image window with the focused item first and the other selected items after it. The
// focused item is included even if it is not selected, and folders are left out.
CImageViewFrame* CAddFileView::ViewSelected()
{
    std::vector<std::u16string> paths;
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    auto add = [&](int index) {
        const AddFileItem* record = GetItemRecord(index);
        if (record && !(record->flags & AddFileItem::kFolder))
            paths.push_back(record->workingPath);
    };
    if (focused >= 0)
        add(focused);
    // The focused row was added above, so it is skipped here to keep it from appearing twice.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        if (i != focused)
            add(i);
    CWnd* owner = GetOwner();
    if (!owner)
        owner = GetParent();
    return OpenImageWindow(owner, GetGamma(), paths);
}

// Finds the following picture by its place on screen: it probes one cell to the right, then the
// start of the row below. The result is -1 when nothing is hit, so items outside HitTest's reach
// are not found.
int CAddFileView::GetNextPicture(int index)
{
    if (GetItemCount() <= 1 || index < 0 || index >= GetItemCount())
        return -1;
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    GetItemRect(index, &r, LVIR_BOUNDS);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const int right = HitTest(CPoint(centre.x + w, centre.y));
    if (right >= 0)
        return HitTest(CPoint(centre.x, centre.y)) == index ? right : -1;
    // The first item of the next row.
    int first = index;
    // Walks left cell by cell to the start of the row. With three cells 100 wide and item 2 at 200
    // to 300, the centre is 250; the probes at 150 and 50 reach items 1 and 0, and the next x,
    // -50, ends the loop. One row below item 0 lies item 3.
    for (int x = centre.x - w; x >= 0; x -= w)
    {
        const int left = HitTest(CPoint(x, centre.y));
        if (left < 0)
            break;
        first = left;
    }
    RECT f{LVIR_BOUNDS, 0, 0, 0};
    GetItemRect(first, &f, LVIR_BOUNDS);
    return HitTest(CPoint((f.left + f.right) / 2, centre.y + h));
}

// The mirror of GetNextPicture: one cell to the left, else the last item of the row above. A row
// whose centre has scrolled above the client area counts as absent.
int CAddFileView::GetPreviousPicture(int index)
{
    if (GetItemCount() <= 1 || index < 0 || index >= GetItemCount())
        return -1;
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    GetItemRect(index, &r, LVIR_BOUNDS);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (centre.x - w >= 0)
    {
        const int left = HitTest(CPoint(centre.x - w, centre.y));
        if (left >= 0)
            return left;
    }
    // The last item of the row above.
    if (centre.y - h < 0)
        return -1;
    int last = HitTest(CPoint(centre.x, centre.y - h));
    if (last < 0)
        return -1;
    RECT client;
    GetClientRect(&client);
    // With three cells 100 wide and the start at item 3, the probe above hits item 0 at x = 50,
    // then 150 and 250 reach items 1 and 2, so the answer is 2.
    for (int x = centre.x + w; x < client.right; x += w)
    {
        const int right = HitTest(CPoint(x, centre.y - h));
        if (right < 0)
            break;
        last = right;
    }
    return last;
}

// Orders two records by kind first and then by the column in the key. The kind order ignores the
// key's sign, so folders stay ahead of files in a descending sort too.
int CAddFileView::Compare(const AddFileItem& a, const AddFileItem& b, int key)
{
    const int kindA = KindRank(a), kindB = KindRank(b);
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;
    int result = 0;
    switch (key < 0 ? -key : key)
    {
    case kColumnSize + 1: result = a.size < b.size ? -1 : a.size > b.size ? 1 : 0; break;
    case kColumnType + 1: result = _wcsicmp(a.typeName.c_str(), b.typeName.c_str()); break;
    case kColumnModified + 1: result = a.date < b.date ? -1 : a.date > b.date ? 1 : 0; break;
    case kColumnAttributes + 1:
        result = static_cast<int>(a.attributes) - static_cast<int>(b.attributes);
        break;
    default: break; // names count as equal
    }
    // Only the column's result is reversed: sizes 10 and 20 give -1, which a negative key turns
    // into 1, so the larger file comes first.
    return key < 0 ? -result : result;
}

void CAddFileView::SortByColumn(int column)
{
    // A second click on the same column reverses the order and a third restores it: column 1 gives
    // 2, then -2, then 2 again. Another column starts ascending.
    sortKey = sortKey == column + 1 ? -(column + 1) : column + 1;
    // Take the items out in order and put them back sorted, keeping their states.
    struct Held
    {
        AddFileItem* record;
        UINT state;
        std::vector<CString> texts;
        int image;
    };
    std::vector<Held> held;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        Held h{GetItemRecord(i), GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED), {}, -1};
        for (int c = 0; c < kColumnCount; ++c)
            h.texts.push_back(GetItemText(i, c));
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = i;
        GetItem(&image);
        h.image = image.iImage;
        held.push_back(std::move(h));
    }
    // Equal rows keep their present order because the sort is stable. This matters for the name
    // column, where Compare separates only the kinds.
    std::stable_sort(held.begin(), held.end(),
                     [&](const Held& a, const Held& b) { return Compare(*a.record, *b.record, sortKey) < 0; });
    SetRedraw(FALSE);
    // Clears the rows only. DeleteItemAt would also free the records and delete working copies,
    // while the held pointers are needed for the rows put back below.
    DeleteAllItems();
    for (std::size_t i = 0; i < held.size(); ++i)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(held[i].texts[0].GetString());
        item.lParam = reinterpret_cast<LPARAM>(held[i].record);
        item.iImage = held[i].image;
        item.state = held[i].state;
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        const int at = InsertItem(&item);
        for (int c = 1; c < kColumnCount; ++c)
            SetItemText(at, c, held[i].texts[static_cast<std::size_t>(c)].GetString());
    }
    SetRedraw(TRUE);
    UpdateHeaderArrows();
    Invalidate();
}

// Changes the view and empties the list on the way. No question is asked and working copies are
// deleted, so a caller that wants changes kept has to save them first.
void CAddFileView::SetViewType(int type)
{
    // The items go with the old view; the owner adds them again.
    if (m_hWnd && GetItemCount() > 0)
        ClearItems();
    CThumbListView::SetViewType(type);
    UpdateHeaderArrows();
}

// The box sits in the cell's lower right corner, inset by half the border: a cell ending at 100
// with a border of 8 puts the box's right edge at 96. Drawing, clicking and repainting share this
// rectangle, so they stay in step.
RECT CAddFileView::GetTickRect(int index)
{
    const RECT cell = GetThumbnailCellRect(index);
    const int inset = GetThumbnailBorder() / 2;
    return RECT{cell.right - inset - kTickSize, cell.bottom - inset - kTickSize, cell.right - inset,
                cell.bottom - inset};
}

void CAddFileView::DrawItemExtras(HDC dc, int item, const RECT& cell, UINT state)
{
    (void)cell, (void)state;
    RECT tick = GetTickRect(item);
    DrawFrameControl(dc, &tick, DFC_BUTTON, DFCS_BUTTONCHECK | (IsTicked(item) ? DFCS_CHECKED : 0));
}

// Answers a request for an item's data. The mask comes in as the list of wanted parts and goes out
// as the list of those filled in, so it is saved and reset first.
BOOL CAddFileView::GetItemInfo(ThumbItemInfo* info)
{
    AddFileItem* record = GetItemRecord(info->item);
    const int asked = info->mask;
    info->mask = 0;
    if (!record)
        return FALSE;
    if ((asked & kThumbInfoPicture) && (record->flags & AddFileItem::kFile))
    {
        const CString key(record->workingPath.c_str());
        ImageInfo* cached = pictures.Find(key);
        // With a decoder the picture is only requested, and this call returns without the picture
        // bit. Without one it is decoded on the spot.
        if (!cached && decoder)
        {
            RequestPicture(record->workingPath, info->cellWidth > 0 ? info->cellWidth : 100,
                           info->cellHeight > 0 ? info->cellHeight : 100);
        }
        else if (!cached)
        {
            // Decoded once at the cell's size and kept by path.
            auto decoded = std::make_unique<ImageInfo>();
            decoded->image = std::make_unique<Image>(record->workingPath.c_str(), u"AddFileView");
            const CWideString develop = DevelopSettingsOf(record->workingPath, /*onlyWithoutEncoder=*/true);
            if (develop.GetLength() > 0)
                decoded->image->SetDevelopSettings(develop.GetText());
            ImageLoadOptions load;
            load.maxWidth = info->cellWidth > 0 ? info->cellWidth : 100;
            load.maxHeight = info->cellHeight > 0 ? info->cellHeight : 100;
            load.bitsPerPixel = 24;
            if (decoded->image->Load(load) && decoded->image->IsPageDecoded(0))
                decoded->picture = decoded->image->GetPageDIB(0);
            // The entry is stored even when loading failed. Its null picture then stops the same
            // file from being decoded again at each request.
            pictures.Add(key, std::move(decoded));
            cached = pictures.Find(key);
        }
        if (cached && !cached->picture.IsNull())
        {
            info->picture = cached->picture;
            info->width = cached->picture->GetWidth();
            info->height = cached->picture->GetHeight();
            info->bitsPerPixel = cached->picture->GetBitCount();
            // The dimensions are those of the decoded picture, and their bit is set only if they
            // were asked for.
            info->mask |= kThumbInfoPicture | (asked & kThumbInfoDimensions);
        }
    }
    if (asked & kThumbInfoFileSize)
    {
        info->fileSize = static_cast<int>(record->size);
        info->mask |= kThumbInfoFileSize;
    }
    if ((asked & kThumbInfoLabel) && !record->caption.empty())
    {
        // At most 256 characters are copied and the terminator follows them, so the label buffer
        // must hold 257.
        const std::size_t n = std::min<std::size_t>(record->caption.size(), 256);
        std::copy_n(record->caption.begin(), n, info->label);
        info->label[n] = 0;
        info->mask |= kThumbInfoLabel;
    }
    return TRUE;
}

void CAddFileView::OnClick()
{
    const DWORD packed = GetMessagePos();
    // The position holds two signed 16-bit screen coordinates. The cast to short keeps them
    // negative on a monitor left of or above the main one: 0xFFF6 is -10, not 65526.
    POINT at{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
    ScreenToClient(&at);
    const int hit = HitTest(CPoint(at.x, at.y));
    if (hit < 0 || ticksLocked || GetViewType() != kViewThumbnails)
        return;
    const RECT tick = GetTickRect(hit);
    if (PtInRect(&tick, at))
        SetTicked(hit, !IsTicked(hit), TRUE);
}

// Handles the list's own notifications as they are reflected back by the parent. The sender is
// checked, so those of other windows go to the base class, as do codes not listed here.
BOOL CAddFileView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && header->hwndFrom == m_hWnd)
        switch (header->code)
        {
        case NM_CLICK: OnClick(); return TRUE;
        case NM_DBLCLK: OpenItem(GetNextItem(-1, LVNI_FOCUSED)); return TRUE;
        case LVN_COLUMNCLICK:
            SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
            return TRUE;
        default: break;
        }
    return CThumbListView::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CAddFileView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
        // Working copies are thrown away with the view.
        for (int i = 0; i < GetItemCount(); ++i)
            RevertModifiedCopy(i);
        // The tip window may already have been destroyed, hence the check before it is destroyed
        // here.
        if (tip && IsWindow(tip))
            ::DestroyWindow(tip);
        tip = nullptr;
        tipItem = -1;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (OnDragMouse(message, wParam, lParam))
            return 0;
        break;
    case WM_MYIMAGEDECODED:
        OnPictureDecoded(win::TakePayload<CMyImageDecoder::DecodeResult>(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (OnDragMouse(message, wParam, lParam))
            return 0;
        // The tip is brought up to date before the move is relayed to it, since the relayed
        // message can make it ask for its text.
        UpdateInfoTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (tip)
        {
            MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
            ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        }
        break;
    case WM_NOTIFY:
        if (tip && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == tip &&
            reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW)
        {
            auto* shown = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The text is kept in a member because the tip reads it through the pointer after this
            // handler has returned. A local string would be gone by then.
            tipText = GetInfoTipText(tipItem);
            shown->szText[0] = 0;
            shown->lpszText = tipText.empty() ? shown->szText : const_cast<LPWSTR>(tipText.c_str());
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kViewSelectedCommand)
        {
            ViewSelected();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // Gives keyboard use a starting row without selecting it.
        if (GetNextItem(-1, LVNI_FOCUSED) < 0 && GetItemCount() > 0)
            SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
        break;
    case WM_CONTEXTMENU:
    {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // (-1, -1) marks a keyboard request and must reach ShowContextMenu unconverted.
        if (at.x != -1 || at.y != -1)
            ScreenToClient(&at);
        ShowContextMenu(at);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            OpenItem(GetNextItem(-1, LVNI_FOCUSED));
            return 0;
        }
        // The high bit of the key state says that Ctrl is held down.
        if (wParam == 0x41 && (GetKeyState(VK_CONTROL) & 0x8000))
        {
            SelectAll();
            return 0;
        }
        if (wParam == VK_ESCAPE && dragging)
        {
            // The drag is ended first because ReleaseCapture sends WM_CAPTURECHANGED straight back
            // into this procedure, where OnDragMouse sees it.
            DragLeave();
            ReleaseCapture();
            return 0;
        }
        if (wParam == VK_DELETE)
        {
            DeleteSelectedFile();
            return 0;
        }
        break;
    default: break;
    }
    return CThumbListView::WindowProc(message, wParam, lParam);
}
