/*
 * Keeps a basket of images that the user collects, orders and deletes in a docking pane of the
 * browser. The pane makes the basket on first need, loads it from the registry and saves it as the
 * frame closes. Methods change the entries table and then call Show, which hands it to the list
 * window. The selection lives in that window as indexes, so it is read before a change and set
 * again afterwards. Notices of deleted files are posted to the pane before they touch the table.
 */
#include "Products/Lumio/browser/ImageBasket.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace imagebasket
{
// The basket's notice of deleted entries, posted to its pane (lParam a
// heap table the pane frees).
constexpr UINT kDeletedMessage = 0x1B6F;
// The folder kind by which RemovePrivateFolderEntries recognises the parent of an entry it has to
// take out.
constexpr int kPrivateFolderKind = 8;

// A text of the language library, or the fallback when it has none.
std::u16string Text(UINT id, const char16_t* fallback)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, int(std::size(buffer))) > 0 ? std::u16string(buffer)
                                                                                      : std::u16string(fallback);
}

std::unique_ptr<CLumioDockingControlBar> MakeImageBasketPane(CBrowser& browser, UINT /*paneId*/)
{
    return std::make_unique<CImageBasketBar>(browser);
}

// One file: one entry, or the entries of one path that two data managers
// made (the list's and the basket's own for paths dropped or saved).
bool SameFile(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    // The cheap comparisons come first; the path texts are built just when they fail.
    if (a.Get() == b.Get() || a->IsSameEntry(b))
        return true;
    const std::u16string path = EntryPathText(a);
    // Two entries without a path must not count as one file, hence the test for empty. The texts
    // are compared exactly, including case.
    return !path.empty() && path == EntryPathText(b);
}

// Whether a saved path is still there (of any length: the system's own
// check keeps to the 260-unit limit).
bool OnDisk(const std::u16string& path)
{
    struct stat st{};
    // A folder at this path also counts as there, and a failure of any kind, such as denied
    // access, counts as gone.
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

// A saved path: the value's text up to its first null (a value written
// without one, as the basket writes, or with its terminators).
std::u16string ReadPath(HKEY key, const std::u16string& name)
{
    DWORD type = 0, size = 0;
    // The first call asks for type and size alone. The size is in bytes, and less than one
    // character counts as no path.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ ||
        size < sizeof(WCHAR))
        return {};
    // One unit more than the size needs, so an odd byte count still fits: 11 bytes give 5 + 1 = 6
    // units, which hold 12 bytes. The zero fill also provides an end.
    std::u16string text(size / sizeof(WCHAR) + 1, u'\0');
    DWORD read = size;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &read) !=
        ERROR_SUCCESS)
        return {};
    text.resize(std::min<size_t>(read / sizeof(WCHAR), text.size()));
    if (const size_t end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}
} // namespace imagebasket

// The private folders close: the basket of the browser lets go of what lies in them.
void ImageBasketFollowsPrivateClosing(IBrowser& host)
{
    auto* browser = dynamic_cast<CBrowser*>(&host);
    auto* pane = browser && IsFeatureAvailable(CImageBasketBar::kFeature)
                     ? dynamic_cast<CImageBasketBar*>(browser->FindPane(CImageBasketBar::kPaneId))
                     : nullptr;
    // GetBasket would make a missing basket, but without a pane window there is nothing to make it
    // in, so that case ends here.
    CImageBasket* basket = pane && pane->GetSafeHwnd() ? pane->GetBasket() : nullptr;
    if (!basket)
        return;
    basket->RemovePrivateFolderEntries();
    NoteFrameJournal(u"browser basket " + win32::Utf8ToUtf16(std::to_string(basket->Entries().GetCount())));
}

void InstallImageBasketPane() { SetBrowserPaneMaker(CImageBasketBar::kPaneId, &imagebasket::MakeImageBasketPane); }

// ---- the basket ----------------------------------------------------------------------------------

CImageBasket::CImageBasket(const ImageBasketOptions& o)
    : CFileListControllerBase(FileListControllerOptions{.host = o.browser,
                                                        .options = o.browser ? o.browser->GetOptions() : nullptr,
                                                        .dataManager = o.dataManager}),
      options(o)
{
}

CImageBasket::~CImageBasket()
{
    // The window holds this object as its drag target, so the registration is revoked while the
    // window still exists. The list goes before the entries it shows.
    if (list && list->GetSafeHwnd())
        win::RevokeDragTarget(list->GetSafeHwnd());
    list.reset();
    EndThumbnailFetcher();
    entries.RemoveAll();
}

BOOL CImageBasket::CreateList(CWnd* parent)
{
    list = std::make_unique<CFileListCtrl>();
    if (!list->Create(parent, kListId, this, /*clientEdge=*/FALSE))
    {
        list.reset();
        return FALSE;
    }
    // The window has to exist before it is set as the list window, registered as a drag target and
    // filled by Show.
    SetListWindow(list.get());
    win::RegisterDragTarget(list->GetSafeHwnd(), this);
    Show(-1);
    return TRUE;
}

std::u16string CImageBasket::Key() const
{
    // A key given in the options replaces the product's usual place. Save and Load both go through
    // here, so they meet at the same key.
    return options.key.empty() ? std::u16string(LUMIO_PRODUCT_KEY) + u"\\Image Basket" : options.key;
}

void CImageBasket::Show(int focus)
{
    // Has to follow each change of the entries, or the window would go on showing the earlier
    // table.
    SetEntries(entries);
    // The focus is held to the last item: 5 with 3 entries becomes 2. An empty basket gives -1,
    // which stands for no focus.
    if (IFileListWindow* window = GetListWindow())
        window->ReloadItems(std::min(focus, entries.GetCount() - 1));
}

std::vector<int> CImageBasket::SelectedIndexes()
{
    std::vector<int> chosen;
    // The indexes come out in ascending order, which the removing and moving methods rely on when
    // they walk them backwards.
    if (IFileListWindow* window = GetListWindow())
        for (int i = 0; i < entries.GetCount(); ++i)
            if (window->IsItemSelected(i))
                chosen.push_back(i);
    return chosen;
}

void CImageBasket::Select(const std::vector<int>& indexes, int focus)
{
    IFileListWindow* window = GetListWindow();
    if (!window)
        return;
    const std::set<int> chosen(indexes.begin(), indexes.end());
    // Sets the state of each item, so whatever was selected before and is not in the list is
    // deselected.
    for (int i = 0; i < entries.GetCount(); ++i)
        window->SetItemSelected(i, chosen.contains(i));
    // A focus out of range, such as -1, leaves the window's focus as it is; the selection is set
    // all the same.
    if (focus >= 0 && focus < entries.GetCount())
    {
        window->SetFocusIndex(focus);
        window->SetSelectionMark(focus);
        window->ScrollIntoView(focus);
    }
    window->SelectionChanged();
}

void CImageBasket::AddEntries(const CDirRefTable& added)
{
    std::vector<int> appended;
    for (int i = 0; i < added.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = added.GetAt(i);
        // The same file, whichever data manager made its entry (the list's
        // or the basket's own for dropped paths).
        bool there = entry.IsNull();
        // The table grows during the outer loop, so a file that occurs twice in the added entries
        // is also taken once. A null entry starts as already there and is skipped.
        for (int k = 0; k < entries.GetCount() && !there; ++k)
            there = imagebasket::SameFile(entries.GetAt(k), entry);
        if (there)
            continue;
        // Noted before the entry is added: with 3 entries in the basket, the first new one gets
        // index 3.
        appended.push_back(entries.GetCount());
        entries.Add(entry);
    }
    // When nothing was new, the selection and focus stay untouched.
    if (appended.empty())
        return;
    Show(appended.front());
    Select(appended, appended.front());
}

void CImageBasket::RemoveSelected()
{
    IFileListWindow* window = GetListWindow();
    const int focused = window ? window->GetFocusIndex() : -1;
    const std::vector<int> chosen = SelectedIndexes();
    // Removed from the highest index down. For 1 and 4, removing 1 first would move the other to
    // index 3, and index 4 would then hit its neighbour.
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i)
        entries.RemoveAt(*i);
    // The focus keeps its index, where the next entry has moved up, or falls back to the last one:
    // focus 4 of 5 entries with one removed gives 3.
    const int focus = std::min(focused, entries.GetCount() - 1);
    Show(focus);
    if (focus >= 0)
        Select({focus}, focus);
}

void CImageBasket::RemoveEntries(const CDirRefTable& gone)
{
    std::vector<int> noted;
    // Each deleted file is matched to at most one index that is not noted yet. Files that are not
    // in the basket leave no trace.
    for (int g = 0; g < gone.GetCount(); ++g)
        for (int i = 0; i < entries.GetCount(); ++i)
            if (imagebasket::SameFile(entries.GetAt(i), gone.GetAt(g)) && std::find(noted.begin(), noted.end(), i) == noted.end())
            {
                noted.push_back(i);
                break;
            }
    if (noted.empty())
        return;
    // The survivors stay selected; the focus goes to the last selected one
    // before the old focus that stays, else the next.
    IFileListWindow* window = GetListWindow();
    const int focused = window ? window->GetFocusIndex() : -1;
    const std::vector<int> chosen = SelectedIndexes();
    // Entries are kept here and not indexes, because the indexes shift once the deleted ones are
    // taken out.
    std::vector<DirEntryRefCountPtr> survivors;
    DirEntryRefCountPtr focusEntry = focused >= 0 ? entries.GetAt(focused) : DirEntryRefCountPtr();
    const bool focusGoes = std::find(noted.begin(), noted.end(), focused) != noted.end();
    DirEntryRefCountPtr before, after;
    for (const int i : chosen)
        if (std::find(noted.begin(), noted.end(), i) == noted.end())
        {
            // The indexes ascend, so "before" ends as the nearest survivor below the focus and
            // "after" keeps the first one above. With 1, 3 and 5 selected and the focused 3
            // deleted, the focus goes to the entry at 1.
            survivors.push_back(entries.GetAt(i));
            if (i < focused)
                before = entries.GetAt(i);
            else if (after.IsNull() && i > focused)
                after = entries.GetAt(i);
        }
    if (focusGoes)
        focusEntry = !before.IsNull() ? before : after;
    // The indexes were noted in the order of the deleted files, so they are sorted before the
    // removal from the top down.
    std::sort(noted.begin(), noted.end());
    for (auto i = noted.rbegin(); i != noted.rend(); ++i)
        entries.RemoveAt(*i);
    const auto indexOf = [&](const DirEntryRefCountPtr& e) {
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i).Get() == e.Get())
                return i;
        return -1;
    };
    if (survivors.empty())
    {
        // The focus moves down by the number of entries removed below it: focus 5 with 1, 2 and 5
        // removed gives 5 - 2 = 3. It is then held between 0 and the last index, or becomes -1
        // when the basket is empty.
        const int focus = std::min(std::max(focused - int(std::count_if(noted.begin(), noted.end(),
                                                                        [&](int i) { return i < focused; })),
                                            0),
                                   entries.GetCount() - 1);
        Show(focus);
        // Selects a neighbour just when there was a selection that went; a user who had nothing
        // selected does not get one.
        if (focus >= 0 && !chosen.empty())
            Select({focus}, focus);
        return;
    }
    std::vector<int> kept;
    for (const DirEntryRefCountPtr& e : survivors)
        kept.push_back(indexOf(e));
    // Without an earlier focus the first survivor takes it. Otherwise the index is looked up anew,
    // as the entry may have moved.
    const int focus = focusEntry.IsNull() ? kept.front() : indexOf(focusEntry);
    Show(focus);
    Select(kept, focus);
}

void CImageBasket::Clear(BOOL confirm)
{
    // With a selection this removes the selected entries alone and asks nothing, even if confirm
    // is set. The question guards the emptying of the whole basket.
    if (!SelectedIndexes().empty())
    {
        RemoveSelected();
        return;
    }
    if (entries.GetCount() == 0)
        return;
    if (confirm)
    {
        const std::u16string text = imagebasket::Text(kClearQuestion, u"Remove every picture from the image basket?");
        const std::u16string caption = imagebasket::Text(kClearCaption, u"Image Basket");
        const HWND owner = list ? ::GetAncestor(list->GetSafeHwnd(), GA_ROOT) : nullptr;
        if (MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    entries.RemoveAll();
    Show(-1);
}

void CImageBasket::RemovePrivateFolderEntries()
{
    IFileListWindow* window = GetListWindow();
    const int focused = window ? window->GetFocusIndex() : -1;
    // Walks downwards, so a removal does not shift the indexes still to be visited.
    for (int i = entries.GetCount() - 1; i >= 0; --i)
    {
        DirEntryRefCountPtr parent;
        entries.GetAt(i)->GetParent(parent, FALSE);
        // Looks at the direct parent of the entry. An entry that yields no parent stays in the
        // basket.
        if (!parent.IsNull() && parent->GetFolderKind() == imagebasket::kPrivateFolderKind)
            entries.RemoveAt(i);
    }
    Show(std::min(focused, entries.GetCount() - 1));
}

bool CImageBasket::ContainsAll(const CDirRefTable& wanted) const
{
    // As adding tells duplicates: one file, whichever data manager made its
    // entry (ids are numbered per manager, so they cannot tell).
    std::set<std::u16string> paths;
    // The paths are gathered once, so most files can be found by a lookup; the slower comparison
    // below is for entries that the set does not settle.
    for (int i = 0; i < entries.GetCount(); ++i)
        paths.insert(EntryPathText(entries.GetAt(i)));
    for (int i = 0; i < wanted.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = wanted.GetAt(i);
        // A null entry makes the answer false, while an empty table gives true, as no entry in it
        // is missing.
        if (entry.IsNull())
            return false;
        if (const std::u16string path = EntryPathText(entry); !path.empty() && paths.contains(path))
            continue;
        bool found = false;
        for (int j = 0; j < entries.GetCount() && !found; ++j)
            found = imagebasket::SameFile(entries.GetAt(j), entry);
        if (!found)
            return false;
    }
    return true;
}

void CImageBasket::MoveSelectionTo(int index)
{
    const std::vector<int> chosen = SelectedIndexes();
    if (chosen.empty())
        return;
    std::vector<DirEntryRefCountPtr> taken;
    // The target index counts positions before the removal, so it drops by one for each entry
    // taken from in front of it. In A B C D E with B and D moved to 4, it falls to 3 and then 2,
    // which gives A C B D E.
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i)
    {
        // The walk runs backwards, so inserting at the front restores the order the entries had.
        taken.insert(taken.begin(), entries.GetAt(*i));
        entries.RemoveAt(*i);
        if (*i < index)
            --index;
    }
    // Covers a target beyond either end; the last valid position is the count itself, which
    // appends.
    index = std::clamp(index, 0, entries.GetCount());
    CDirRefTable reordered;
    for (int i = 0; i < index; ++i)
        reordered.Add(entries.GetAt(i));
    for (const DirEntryRefCountPtr& e : taken)
        reordered.Add(e);
    for (int i = index; i < entries.GetCount(); ++i)
        reordered.Add(entries.GetAt(i));
    entries = reordered;
    std::vector<int> moved;
    // The moved entries now stand side by side from the index on, and they stay selected there.
    for (size_t k = 0; k < taken.size(); ++k)
        moved.push_back(index + int(k));
    Show(index);
    Select(moved, index);
}

int CImageBasket::DeleteSelection()
{
    CDirRefTable chosen;
    // The entries are copied out first, because the selection may change while the dialog is open.
    for (const int i : SelectedIndexes())
        chosen.Add(entries.GetAt(i));
    if (chosen.GetCount() == 0)
        return 0;
    // The dialog opens on the choice made the last time.
    COptions* store = options.browser ? options.browser->GetOptions() : nullptr;
    bool fromFileSystem = store && store->GetBrowserOptions().Lock()->imageBasketDeleteFromFileSystem != 0;
    const HWND owner = list ? ::GetAncestor(list->GetSafeHwnd(), GA_ROOT) : nullptr;
    CImageBasketDeleteDialog dialog(CWnd::FromHandle(owner), fromFileSystem);
    // A cancelled dialog returns 0 without storing the choice or touching the basket.
    if (dialog.DoModal() != IDOK)
        return 0;
    // Stored once the user has confirmed, so the dialog opens on this choice the next time.
    if (store)
        store->GetBrowserOptions().Lock()->imageBasketDeleteFromFileSystem = fromFileSystem ? 1 : 0;
    int result = 0;
    if (fromFileSystem)
        // The list's delete; what went leaves the basket as every frame hears of it.
        result = DeleteEntries(chosen);
    else
        RemoveEntries(chosen);
    NoteFrameJournal(u"browser basket " + win32::Utf8ToUtf16(std::to_string(entries.GetCount())));
    return result;
}

CSelectionProperties* CImageBasket::GetSelectionProperties()
{
    CDirRefTable chosen;
    std::vector<LONG> ids;
    for (const int i : SelectedIndexes())
    {
        chosen.Add(entries.GetAt(i));
        ids.push_back(entries.GetAt(i)->GetUniqueID());
    }
    // Computed again just when the selected IDs or their order changed, or when nothing is
    // selected. The pointer returned leads to a member, so a later call can change what it shows.
    if (ids != describedIds || ids.empty())
    {
        properties.Compute(chosen);
        describedIds = std::move(ids);
    }
    return &properties;
}

// ---- dragging ------------------------------------------------------------------------------------

int CImageBasket::InsertionIndexAt(POINT client)
{
    // Positions between items matter for reordering alone, so a drag from elsewhere gets -1.
    if (!draggingFromBasket || !list)
        return -1;
    int spaceX = kSpacing, spaceY = kSpacing;
    GetThumbSpacing(spaceX, spaceY);
    // Beside or between the cells the item nearest to the left or above.
    int hit = list->HitTest(client);
    if (hit < 0)
        hit = list->HitTest(POINT{client.x + spaceX / 2, client.y});
    if (hit < 0)
        hit = list->HitTest(POINT{client.x, client.y - spaceY / 2});
    // A point that hits no item, even after both shifted tries, means the end of the basket.
    if (hit < 0)
        return entries.GetCount();
    const RECT cell = list->GetItemRect(hit);
    const bool rows = GetStyle() == kStyleDetails;
    // The middle of the cell decides the side, by height in the details style and by width
    // otherwise. In a cell from 100 to 200, x = 160 on item 4 gives 5 and x = 140 gives 4.
    const bool past = rows ? client.y > (cell.top + cell.bottom) / 2 : client.x > (cell.left + cell.right) / 2;
    return hit + (past ? 1 : 0);
}

void CImageBasket::MarkInsertion(int index)
{
    // One mark is shown at a time, and markedIndex remembers where. An unchanged index draws
    // nothing, a new one erases the old mark first, and -1 just erases.
    if (index == markedIndex)
        return;
    if (markedIndex >= 0)
        DrawInsertMark(markedIndex, /*erase=*/TRUE);
    markedIndex = index;
    if (index >= 0)
        DrawInsertMark(index, /*erase=*/FALSE);
}

DWORD CImageBasket::DragOver(const win::DragData& data, DWORD, POINT client, DWORD allowed)
{
    if (draggingFromBasket)
    {
        // Remembered for OnBeginDrag, which carries out the move once the drag is over.
        dropIndex = InsertionIndexAt(client);
        MarkInsertion(dropIndex);
        // Prefers link, then move, and falls back to whatever else the source allows.
        return allowed & DROPEFFECT_LINK ? DROPEFFECT_LINK : allowed & DROPEFFECT_MOVE ? DROPEFFECT_MOVE : allowed;
    }
    const CFileListController::DropContents dropped = CFileListController::ReadDropData(data);
    if (dropped.what == CFileListController::kDropWhatCategories)
    {
        // Onto an entry the catalog does not leave out.
        const int hit = list ? list->HitTest(client) : -1;
        // A category needs an item under the pointer; the gaps between items and the empty area
        // refuse it.
        if (hit < 0 || hit >= entries.GetCount() ||
            entries.GetAt(hit)->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE))
            return DROPEFFECT_NONE;
        return allowed & DROPEFFECT_MOVE;
    }
    if (dropped.what != CFileListController::kDropWhatFiles || dropped.files.empty())
        return DROPEFFECT_NONE;
    CDataManager* dm = options.dataManager ? options.dataManager
                                           : options.browser ? options.browser->GetDatabase() : nullptr;
    if (!dm)
        return DROPEFFECT_NONE;
    CDirRefTable valid;
    for (const std::u16string& path : dropped.files)
    {
        const DirEntryRefCountPtr entry = dm->GetDirEntry(path.c_str());
        if (entry.IsNull())
            continue;
        // One file that is no image refuses the whole drop, whereas a path without an entry is
        // just passed over.
        if (!entry->IsImage())
            return DROPEFFECT_NONE;
        valid.Add(entry);
    }
    bool anyNew = false;
    // One file that is not in the basket yet is enough to offer the drop; if all are there, it
    // would change nothing.
    for (int i = 0; i < valid.GetCount() && !anyNew; ++i)
    {
        bool there = false;
        for (int k = 0; k < entries.GetCount() && !there; ++k)
            there = imagebasket::SameFile(entries.GetAt(k), valid.GetAt(i));
        anyNew = !there;
    }
    // Gives 0, the same as DROPEFFECT_NONE, if the source does not allow links.
    return anyNew ? (allowed & DROPEFFECT_LINK) : DROPEFFECT_NONE;
}

void CImageBasket::DragLeave()
{
    MarkInsertion(-1);
    // OnBeginDrag reads -1 as no move, so a drag that ends outside the basket leaves the order
    // alone.
    dropIndex = -1;
}

DWORD CImageBasket::Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed)
{
    // The basket's own drag: the move follows as the drag ends.
    if (draggingFromBasket)
        return effect;
    // Repeats the checks made while dragging. A result other than none means that a category has a
    // list and a valid item under it, and that files have a data manager; the code below relies on
    // this without testing again.
    if (DragOver(data, keyState, client, allowed) == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    const CFileListController::DropContents dropped = CFileListController::ReadDropData(data);
    if (dropped.what == CFileListController::kDropWhatCategories)
    {
        const int hit = list->HitTest(client);
        const std::vector<int> chosen = SelectedIndexes();
        CDirRefTable targets;
        // Dropped on a selected item, the categories go to the whole selection; dropped on another
        // item, to that one alone.
        if (std::find(chosen.begin(), chosen.end(), hit) != chosen.end())
            for (const int i : chosen)
                targets.Add(entries.GetAt(i));
        else
            targets.Add(entries.GetAt(hit));
        for (const INT64 category : dropped.categories)
            AssignCategoryToEntries(category, targets);
        return DROPEFFECT_MOVE;
    }
    CDataManager* dm = options.dataManager ? options.dataManager
                                           : options.browser ? options.browser->GetDatabase() : nullptr;
    CDirRefTable added;
    for (const std::u16string& path : dropped.files)
        if (const DirEntryRefCountPtr entry = dm->GetDirEntry(path.c_str()); !entry.IsNull())
            added.Add(entry);
    // AddEntries passes over the files that are already in the basket, so a mixed drop adds just
    // the new ones.
    AddEntries(added);
    NoteFrameJournal(u"browser basket " + win32::Utf8ToUtf16(std::to_string(entries.GetCount())));
    return DROPEFFECT_LINK;
}

void CImageBasket::OnBeginDrag(POINT)
{
    // While this is set, DragOver and Drop treat the drag as a reordering and do not read its
    // data.
    draggingFromBasket = true;
    dropIndex = markedIndex = -1;
    CDirRefTable dragged;
    for (const int i : SelectedIndexes())
        dragged.Add(entries.GetAt(i));
    if (dragged.GetCount() > 0 && list)
    {
        auto* object = new DirEntriesDataObject;
        // DragOver and DragLeave set dropIndex while this call runs, and its last value is used
        // below.
        if (object->SetDirEntries(&dragged, /*allowShellObject=*/TRUE))
            win::DoDragDrop(list->GetSafeHwnd(), object, object->GetOkEffects() | DROPEFFECT_LINK);
        // The object is reference counted, so it is released here rather than deleted, whether or
        // not the drag took place.
        object->Release();
    }
    MarkInsertion(-1);
    if (dropIndex != -1)
    {
        // The target is copied and the member reset before the move, so no old position is left
        // for the next drag.
        const int to = dropIndex;
        dropIndex = -1;
        MoveSelectionTo(to);
        NoteFrameJournal(u"browser basket moved to " + win32::Utf8ToUtf16(std::to_string(to)));
    }
    draggingFromBasket = false;
}

void CImageBasket::DropEntries()
{
    entries.RemoveAll();
    Show(-1);
    ResetEntries();
}

bool CImageBasket::Save() const
{
    HKEY basket = nullptr, files = nullptr;
    const REGSAM access = KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Key().c_str(), 0, nullptr, 0, access, nullptr, &basket, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool opened =
        RegCreateKeyExW(basket, kFilesKey, 0, nullptr, 0, access, nullptr, &files, nullptr) == ERROR_SUCCESS;
    RegCloseKey(basket);
    if (!opened)
        return false;
    // Every value of the key goes first.
    for (;;)
    {
        WCHAR name[256] = {};
        DWORD length = DWORD(std::size(name));
        // Reads index 0 each time, because deleting a value moves the next one there. This clears
        // the higher numbers of a longer earlier basket: after 5 files and now 3, the values 3 and
        // 4 would otherwise remain. A failure ends the loop.
        if (RegEnumValueW(files, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            RegDeleteValueW(files, name) != ERROR_SUCCESS)
            break;
    }
    // The count tells Load which values to ask for: 3 stands for the names 0, 1 and 2. Without it
    // the saved paths could not be read back, so a failure here fails the save.
    const DWORD count = DWORD(entries.GetCount());
    if (RegSetValueExW(files, kCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) !=
        ERROR_SUCCESS)
    {
        RegCloseKey(files);
        return false;
    }
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const std::u16string path = EntryPathText(entries.GetAt(i));
        const std::u16string name = win32::Utf8ToUtf16(std::to_string(i));
        // The path's characters alone, without a terminating null.
        RegSetValueExW(files, name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(path.data()),
                       DWORD(path.size() * sizeof(char16_t)));
    }
    RegCloseKey(files);
    return true;
}

bool CImageBasket::Load()
{
    HKEY basket = nullptr, files = nullptr;
    const REGSAM access = KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Key().c_str(), 0, nullptr, 0, access, nullptr, &basket, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool opened =
        RegCreateKeyExW(basket, kFilesKey, 0, nullptr, 0, access, nullptr, &files, nullptr) == ERROR_SUCCESS;
    RegCloseKey(basket);
    if (!opened)
        return false;
    DWORD count = 0, type = 0, size = sizeof count;
    // Anything could stand in the registry under this name, so type and size are checked before
    // the number is used.
    if (RegQueryValueExW(files, kCountValue, nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof count)
    {
        RegCloseKey(files);
        return false;
    }
    std::vector<std::u16string> paths;
    // A value that is missing or unreadable is skipped and the later numbers are still read.
    for (DWORD i = 0; i < count; ++i)
        if (std::u16string path = imagebasket::ReadPath(files, win32::Utf8ToUtf16(std::to_string(i))); !path.empty())
            paths.push_back(std::move(path));
    RegCloseKey(files);
    CDataManager* dm = options.dataManager ? options.dataManager
                                           : options.browser ? options.browser->GetDatabase() : nullptr;
    CDirRefTable found;
    // A path stays out if the data manager gives no entry for it or if nothing is at that place on
    // disk any more.
    for (const std::u16string& path : paths)
        if (dm)
            if (const DirEntryRefCountPtr entry = dm->GetDirEntry(path.c_str());
                !entry.IsNull() && imagebasket::OnDisk(path))
                found.Add(entry);
    NoteFrameJournal(u"browser basket loaded " + win32::Utf8ToUtf16(std::to_string(found.GetCount())));
    // False also covers a basket saved empty, or one whose files have all gone.
    if (found.GetCount() == 0)
        return false;
    AddEntries(found);
    return true;
}

int CImageBasket::Update(Observable*, UpdateType* what)
{
    if (!what || what->kind != kUpdateEntriesDeleted || !list || !list->GetSafeHwnd())
        return 0;
    // Taken out on the list's thread, whichever thread told.
    auto* gone = new CDirRefTable(static_cast<DirEntriesDeletedUT*>(what)->entries);
    if (!::PostMessageW(::GetParent(list->GetSafeHwnd()), imagebasket::kDeletedMessage, 0, LPARAM(gone)))
        delete gone;
    return 0;
}

// ---- the delete dialog ---------------------------------------------------------------------------

CImageBasketDeleteDialog::CImageBasketDeleteDialog(CWnd* parent, bool& fromFileSystem)
    : CDialog(kDialog, parent), fromFileSystem(fromFileSystem)
{
}

BOOL CImageBasketDeleteDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Shows the caller's current value as the chosen button of the two.
    CheckRadioButton(kDeleteFiles, kRemoveOnly, fromFileSystem ? kDeleteFiles : kRemoveOnly);
    NoteFrameJournal(std::u16string(u"browser basket delete dialog ") + (fromFileSystem ? u"files" : u"basket"));
    return TRUE;
}

void CImageBasketDeleteDialog::OnOK()
{
    // The caller's variable is written on OK alone, so a cancel leaves it as it was.
    fromFileSystem = IsDlgButtonChecked(kDeleteFiles) == BST_CHECKED;
    CDialog::OnOK();
}

// ---- the pane ------------------------------------------------------------------------------------

CImageBasketBar::CImageBasketBar(CBrowser& browser) : browser(browser) {}

CImageBasketBar::~CImageBasketBar()
{
    // The browser has to let go of the basket before it is destroyed. The pane's own data manager
    // goes last, since the basket was made to work with it.
    if (basket)
        browser.Detach(basket.get());
    basket.reset();
    ownData.reset();
}

CImageBasket* CImageBasketBar::GetBasket()
{
    // The basket is made on the first call that finds a window, because its list needs the pane as
    // parent. Without a window the result is null, and a later call can still make it.
    if (!basket && GetSafeHwnd())
    {
        CDataManager* data = browser.GetDatabase();
        if (!data)
        {
            // With no database in the browser the pane keeps a data manager of its own, so that
            // paths can still become entries.
            ownData = std::make_unique<CDataManager>(u"", 0);
            ownData->Initialize();
            data = ownData.get();
        }
        basket = std::make_unique<CImageBasket>(ImageBasketOptions{.browser = &browser, .dataManager = data});
        if (!basket->CreateList(this))
        {
            // The half-made basket is dropped, so the next call starts afresh.
            basket.reset();
            return nullptr;
        }
        browser.Attach(basket.get());
        basket->Load();
        // The pane may have its final size by now, with no further WM_SIZE to come, so the new
        // list is fitted here.
        Layout();
    }
    return basket.get();
}

void CImageBasketBar::OnFirstShow() { GetBasket(); }

CSelectionProperties* CImageBasketBar::GetSelectionProperties()
{
    // Reads the member directly, so a mere question about the selection does not make the basket.
    return basket && basket->GetList() ? basket->GetSelectionProperties() : nullptr;
}

CDirRefTable CImageBasketBar::GetSelectedEntries()
{
    CDirRefTable chosen;
    if (basket)
        for (const int i : basket->SelectedIndexes())
            chosen.Add(basket->Entries().GetAt(i));
    return chosen;
}

void CImageBasketBar::OnFrameClosing()
{
    if (!basket)
        return;
    // Saved before the entries are dropped; the other way round an empty basket would be written.
    basket->Save();
    basket->DropEntries();
}

void CImageBasketBar::Layout()
{
    // WM_SIZE can arrive before the basket has been made, and then there is no list to place.
    if (!basket || !basket->GetList() || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    ::MoveWindow(basket->GetList()->GetSafeHwnd(), 0, 0, client.Width(), client.Height(), TRUE);
}

LRESULT CImageBasketBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        // The base class handles the new size first, and the list is then fitted to the client
        // area that results.
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        Layout();
        return r;
    }
    case imagebasket::kDeletedMessage:
    {
        // Takes ownership before anything is tested, so the table is freed even if there is no
        // basket.
        std::unique_ptr<CDirRefTable> gone(reinterpret_cast<CDirRefTable*>(lParam));
        if (basket && gone)
            basket->RemoveEntries(*gone);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == CImageBasket::kClearCommand && basket)
        {
            basket->Clear(TRUE);
            return 0;
        }
        if (LOWORD(wParam) == kDeleteCommand && basket)
        {
            basket->DeleteSelection();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (basket && basket->GetList())
        {
            // The pane passes the keyboard focus on to the list, where the items are.
            basket->GetList()->SetFocus();
            return 0;
        }
        break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}

// ---- the browser's commands ----------------------------------------------------------------------

CImageBasketBar* CImageBasketCommands::Pane() const
{
    if (!IsFeatureAvailable(CImageBasketBar::kFeature))
        return nullptr;
    return dynamic_cast<CImageBasketBar*>(browser.FindPane(CImageBasketBar::kPaneId));
}

bool CImageBasketCommands::AddSelection()
{
    CImageBasketBar* pane = Pane();
    if (!pane)
        return false;
    const CDirRefTable chosen = browser.ActiveSelection();
    CDirRefTable pictures;
    for (int i = 0; i < chosen.GetCount(); ++i)
        if (!chosen.GetAt(i).IsNull() && chosen.GetAt(i)->IsImage())
            pictures.Add(chosen.GetAt(i));
    // Comes before the test for pictures, so a hidden pane opens even when the selection has
    // nothing to add.
    if (!::IsWindowVisible(pane->GetSafeHwnd()))
        pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
    CImageBasket* basket = pane->GetBasket();
    if (!basket || pictures.GetCount() == 0)
        return false;
    basket->AddEntries(pictures);
    NoteFrameJournal(u"browser basket " + win32::Utf8ToUtf16(std::to_string(basket->Entries().GetCount())));
    return true;
}

BOOL CImageBasketCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const bool mine = id == kAddCommand || id == kClearCommand || id == kRemoveCommand;
    // Other commands and codes go to the next handler in the chain. The three handled here end
    // with TRUE even when they do nothing, so they do not travel further.
    if (!mine || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    CImageBasketBar* pane = Pane();
    CImageBasket* basket = pane && pane->GetSafeHwnd() ? pane->GetBasket() : nullptr;
    auto* frame = dynamic_cast<CBrowserFrame*>(&browser);
    // A browser that is not a CBrowserFrame counts as having its list in focus, which lets the add
    // command be enabled there.
    const int area = frame ? frame->GetCurrentFocusArea() : CBrowserFrame::kFocusList;
    if (code == int(CN_UPDATE_COMMAND_UI))
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        bool enable = false;
        if (id == kAddCommand && pane && (area == CBrowserFrame::kFocusList || area == CBrowserFrame::kFocusProperties))
        {
            const CDirRefTable chosen = browser.ActiveSelection();
            bool picture = false;
            for (int i = 0; i < chosen.GetCount() && !picture; ++i)
                picture = !chosen.GetAt(i).IsNull() && chosen.GetAt(i)->IsImage();
            // Needs at least one picture in the selection and at least one chosen entry that the
            // basket lacks. Without a basket the picture alone decides.
            enable = picture && !(basket && basket->ContainsAll(chosen));
        }
        else if (id == kClearCommand)
            enable = basket && basket->Entries().GetCount() > 0;
        else if (id == kRemoveCommand)
            enable = basket && area == CBrowserFrame::kFocusImageBasket && !basket->SelectedIndexes().empty();
        if (ui)
            ui->Enable(enable);
        return TRUE;
    }
    // Adding works without a basket so far, as AddSelection makes one; the other two commands need
    // an existing one.
    if (id == kAddCommand)
        AddSelection();
    else if (id == kClearCommand && basket)
        basket->Clear(TRUE);
    else if (id == kRemoveCommand && basket)
        basket->RemoveSelected();
    return TRUE;
}
