// The base controller's selection commands, texts, context menus and
// deleting; its thread, entries, requests and layouts are in
// FileListControllerBase.cpp.
#include "Products/Lumio/browse/FileListControllerBase.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <functional>

namespace
{
// Values read as the catalog or the file gives them, loading when needed.
constexpr int kLoadWhenNeeded = 1;
// The fields the controller itself names.
constexpr int kFieldFileSize = 8;
constexpr int kFieldRating = 21;
// Information tips: a line is cut at 120 characters; the text keeps 8
// characters of its buffer free.
constexpr int kTipLineLimit = 120;
constexpr int kTipReserve = 8;
// Room for a format's short name.
constexpr int kFormatNameChars = 64;
// Texts: a value the catalog does not keep for an excluded file; the unit
// after a file size.
constexpr UINT kExcludedValueText = 860;
constexpr UINT kFileSizeSuffixText = 1583;
// The calendar's date field when no calendar options exist.
constexpr int kDefaultCalendarDateTag = 76;
// Shown when a delete reports -1.
constexpr UINT kDeleteFailedText = 1491;
constexpr int kDeleteFailed = -1;

CWideString LoadCommandText(UINT id)
{
    WCHAR text[256] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return n > 0 ? CWideString(text) : CWideString();
}

std::u16string U16(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }
} // namespace

// ---- selection commands ---------------------------------------------------------

template <class Test> void CFileListControllerBase::SelectWhere(Test test, bool showFirst)
{
    if (!listWindow)
        return;
    const int n = listWindow->GetShownItemCount();
    int first = -1;
    for (int i = 0; i < n; ++i)
    {
        const bool on = test(i);
        listWindow->SetItemSelected(i, on);
        if (on && first < 0)
            first = i;
    }
    if (showFirst && first >= 0)
        listWindow->ScrollIntoView(first);
    listWindow->SelectionChanged();
}

void CFileListControllerBase::SelectAll()
{
    SelectWhere([](int) { return true; }, false);
}

void CFileListControllerBase::SelectAllFiles()
{
    SelectWhere(
        [this](int i) {
            DirEntryRefCountPtr e = GetEntry(i);
            return !e.IsNull() && !e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
        },
        false);
}

void CFileListControllerBase::SelectAllImages()
{
    SelectWhere(
        [this](int i) {
            DirEntryRefCountPtr e = GetEntry(i);
            return !e.IsNull() && e->IsImage() && !e->IsXmpFile();
        },
        false);
}

void CFileListControllerBase::SelectNone()
{
    SelectWhere([](int) { return false; }, false);
}

void CFileListControllerBase::SelectNext()
{
    if (!listWindow)
        return;
    const int focus = listWindow->GetFocusIndex();
    if (focus + 1 >= listWindow->GetShownItemCount())
        return;
    SelectWhere([focus](int i) { return i == focus + 1; }, true);
    listWindow->SetFocusIndex(focus + 1);
    listWindow->SetSelectionMark(focus + 1);
}

void CFileListControllerBase::SelectPrevious()
{
    if (!listWindow)
        return;
    const int focus = listWindow->GetFocusIndex();
    if (focus <= 0)
        return;
    SelectWhere([focus](int i) { return i == focus - 1; }, true);
    listWindow->SetFocusIndex(focus - 1);
    listWindow->SetSelectionMark(focus - 1);
}

void CFileListControllerBase::SelectFirst()
{
    if (!listWindow || listWindow->GetShownItemCount() == 0)
        return;
    listWindow->SetSelectionMark(0);
    SelectWhere([](int i) { return i == 0; }, true);
    listWindow->SetFocusIndex(0);
}

void CFileListControllerBase::InvertSelection()
{
    if (!listWindow)
        return;
    std::vector<char> was(size_t(std::max(0, listWindow->GetShownItemCount())));
    for (size_t i = 0; i < was.size(); ++i)
        was[i] = listWindow->IsItemSelected(int(i));
    SelectWhere([&was](int i) { return !was[size_t(i)]; }, false);
}

void CFileListControllerBase::SelectByRating(int rating)
{
    SelectWhere(
        [this, rating](int i) {
            DirEntryRefCountPtr e = GetEntry(i);
            if (e.IsNull())
                return false;
            int value = 0;
            const bool rated = e->GetRating(&value, kLoadWhenNeeded) && value > 0;
            return rating == kUnrated ? !rated : rated && value == rating;
        },
        true);
}

void CFileListControllerBase::SelectTagged()
{
    SelectWhere([this](int i) { return IsTagged(i) != 0; }, false);
}

void CFileListControllerBase::SelectMatching(const DirEntryRefCountPtr& given)
{
    if (given.IsNull())
        return;
    DirEntryRefCountPtr target = given;
    if (given->IsShortcut())
    {
        DirEntryRefCountPtr resolved;
        given->GetShortcutTarget(resolved, FALSE, TRUE);
        if (!resolved.IsNull())
            target = resolved;
    }
    // The catalog's asset id; a picture not in the catalog yet has none and
    // matches the entries of its own asset only.
    const INT64 wanted = target->GetAssetID(0);
    SelectWhere(
        [&](int i) {
            DirEntryRefCountPtr e = GetEntry(i);
            if (e.IsNull())
                return false;
            return wanted != 0 ? e->GetAssetID(0) == wanted : e->HasSameAsset(target) != FALSE;
        },
        true);
}

void CFileListControllerBase::SelectByDateRange(const DateRange& range)
{
    int dateTag = kDefaultCalendarDateTag;
    if (optionsStore)
    {
        auto calendar = optionsStore->GetCalendarViewOptions();
        if (!calendar.IsNull())
            dateTag = calendar.Lock()->tagName;
    }
    SelectWhere(
        [&](int i) {
            DirEntryRefCountPtr e = GetEntry(i);
            MetadataValue value;
            FILETIME when{};
            if (e.IsNull() || !e->GetMetadataValue(dateTag, value, kLoadWhenNeeded, 1) || !value.GetDateTime(&when))
                return false;
            return CompareFileTime(&when, &range.start) >= 0 && CompareFileTime(&when, &range.end) <= 0;
        },
        true);
}

void CFileListControllerBase::SelectEntriesById(const std::vector<LONG>& ids)
{
    SelectEntriesById(ids, 0);
}

void CFileListControllerBase::SelectEntriesById(const std::vector<LONG>& ids, LONG focusId)
{
    if (!listWindow)
        return;
    const int n = listWindow->GetShownItemCount();
    if (n == 0)
    {
        RefreshSelectionSummary();
        return;
    }
    std::vector<char> wanted(size_t(n), 0);
    int first = -1, focusIndex = -1;
    for (LONG id : ids)
    {
        int index = -1;
        if (!FindItemById(id, index) || index < 0 || index >= n)
            continue;
        wanted[size_t(index)] = 1;
        if (first < 0)
            first = index;
        if (focusId != 0 && id == focusId)
            focusIndex = index;
    }
    SelectWhere([&wanted](int i) { return wanted[size_t(i)] != 0; }, false);
    const int focus = focusIndex >= 0 ? focusIndex : first;
    if (focus >= 0)
    {
        listWindow->SetFocusIndex(focus);
        listWindow->ScrollIntoView(focus);
        listWindow->SetSelectionMark(focus);
    }
}

void CFileListControllerBase::ReselectEntries()
{
    if (!listWindow)
        return;
    CDirRefTable chosen;
    GetSelectedEntries(chosen);
    std::vector<LONG> ids;
    for (int i = 0; i < chosen.GetCount(); ++i)
        ids.push_back(chosen.GetAt(i)->GetUniqueID());
    listWindow->ReloadItems(listWindow->GetFocusIndex());
    SelectEntriesById(ids);
}

void CFileListControllerBase::ReloadItems()
{
    if (listWindow)
        listWindow->ReloadItems(listWindow->GetFocusIndex());
}

int CFileListControllerBase::GetSelectedEntries(CDirRefTable& out)
{
    if (!listWindow)
        return 0;
    win32::SectionLock hold(lock);
    int added = 0;
    const int n = std::min(listWindow->GetShownItemCount(), entries.GetCount());
    for (int i = 0; i < n; ++i)
        if (listWindow->IsItemSelected(i))
        {
            out.Add(entries.GetAt(i));
            ++added;
        }
    return added;
}

int CFileListControllerBase::GetSelectedCount()
{
    if (!listWindow)
        return 0;
    int selected = 0;
    for (int i = 0, n = listWindow->GetShownItemCount(); i < n; ++i)
        selected += listWindow->IsItemSelected(i) ? 1 : 0;
    return selected;
}

DirEntryRefCountPtr CFileListControllerBase::GetFocusedEntry()
{
    return listWindow ? GetEntry(listWindow->GetFocusIndex()) : DirEntryRefCountPtr();
}

BOOL CFileListControllerBase::IsFocusOnFirstRow()
{
    return listWindow && listWindow->GetShownItemCount() > 0 && listWindow->GetFocusIndex() == 0;
}

BOOL CFileListControllerBase::IsFocusOnLastRow()
{
    const int n = listWindow ? listWindow->GetShownItemCount() : 0;
    return n > 0 && listWindow->GetFocusIndex() == n - 1;
}

void CFileListControllerBase::CollectDirRefs(CDirRefTable& out, BOOL all)
{
    if (!all)
    {
        GetSelectedEntries(out);
        return;
    }
    win32::SectionLock hold(lock);
    out = entries;
}

void CFileListControllerBase::ClearFocus()
{
    if (listWindow)
        listWindow->SetFocusIndex(-1);
}

void CFileListControllerBase::CentreItem(int index)
{
    if (listWindow)
        listWindow->CentreItem(index);
}

void CFileListControllerBase::DrawInsertMark(int index, BOOL erase)
{
    if (!listWindow)
        return;
    const int n = listWindow->GetShownItemCount();
    if (n == 0 || index < 0 || index > n)
        return;
    // The item count: after the last item, at its far edge.
    if (index == n)
        listWindow->DrawInsertMark(n - 1, /*after=*/true, erase != FALSE);
    else
        listWindow->DrawInsertMark(index, /*after=*/false, erase != FALSE);
}

// ---- texts --------------------------------------------------------------------------

BOOL CFileListControllerBase::GetFieldText(int item, int fieldTag, CWideString& out)
{
    return FormatEntryField(GetEntry(item), fieldTag, out);
}

BOOL CFileListControllerBase::FormatEntryField(const DirEntryRefCountPtr& entry, int fieldTag, CWideString& out)
{
    out = CWideString();
    if (entry.IsNull())
        return FALSE;
    MetadataValue value;
    if (!entry->GetMetadataValue(fieldTag, value, kLoadWhenNeeded, /*followMode=*/1) || !value.IsValid())
        return FALSE;
    CWideString text;
    double bytes = 0;
    if (fieldTag == TagFileSizeText)
    {
        if (!value.GetNumber(&bytes))
            return FALSE;
        text = CAsset::FormatKilobytes(bytes);
    }
    else if (fieldTag == TagImageType)
    {
        // The image type's items carry the format's code: the list shows the
        // name its decoder gives the format.
        MetadataItemList items;
        if (!value.GetList(items) || items.items.empty())
            return FALSE;
        const CWideString code = MetadataItemList::TextOf(items.items.front());
        int64_t format = 0;
        for (const WCHAR* c = code.GetText(); c && *c >= u'0' && *c <= u'9'; ++c)
            format = format * 10 + (*c - u'0');
        WCHAR name[kFormatNameChars] = {};
        if (format > 0 && GetPlugInManager().GetDecoderFormatName(static_cast<uint32_t>(format), name,
                                                                   kFormatNameChars, /*longName=*/false))
            text = name;
        else if (!value.Format(text))
            return FALSE;
    }
    else if (!value.Format(text))
        return FALSE;
    if (text.GetLength() == 0)
        return FALSE;
    out = text;
    return TRUE;
}

int CFileListControllerBase::GetInfoTipText(int item, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    DirEntryRefCountPtr entry = GetEntry(item);
    CMetadataHandler* handler = GetMetadataHandler();
    if (entry.IsNull() || !handler || listOptions.IsNull())
        return 0;
    std::vector<int32_t> tags;
    {
        auto held = listOptions.Lock();
        for (int i = 0; i < held->GetInfoTipsItemCount(); ++i)
        {
            int32_t tag = 0;
            held->GetInfoTipsLineTag(i, tag);
            tags.push_back(tag);
        }
    }
    const bool excluded = entry->IsExcluded(/*known=*/FALSE, /*useParent=*/TRUE) != FALSE;
    const size_t room = size > kTipReserve ? size_t(size - kTipReserve) : 0;
    static constexpr char16_t kEllipsis[] = u"...";
    const size_t ellipsis = std::char_traits<char16_t>::length(kEllipsis);
    std::u16string text;
    for (int32_t tag : tags)
    {
        if (tag < 0 || tag >= MetadataTagCount)
            continue;
        CWideString value;
        GetFieldText(item, tag, value);
        const MetadataField* field = handler->GetTagField(tag);
        if (excluded && field && field->GetDataType() == MetadataDouble)
            value = LoadCommandText(kExcludedValueText);
        CWideString name;
        handler->GetTagDisplayName(tag, name);
        std::u16string line = U16(name);
        line.append(u": ").append(U16(value));
        if (tag == kFieldFileSize)
            line.append(U16(LoadCommandText(kFileSizeSuffixText)));
        if (line.size() >= size_t(kTipLineLimit))
        {
            line.resize(kTipLineLimit);
            line.append(kEllipsis);
        }
        if (!text.empty())
            text.push_back(u'\n');
        text.append(line);
        if (text.size() >= room)
        {
            // Cut to fit, marked, and the text ends.
            text.resize(room > ellipsis ? room - ellipsis : 0);
            text.append(kEllipsis, std::min(ellipsis, room));
            break;
        }
    }
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

void CFileListControllerBase::GetNeededData(NeededDataRecord& out)
{
    out = NeededDataRecord();
    const int style = GetStyle();
    auto tags = [](int count, auto read) {
        std::vector<int32_t> list;
        for (int i = 0; i < count; ++i)
        {
            int32_t tag = 0;
            read(i, tag);
            list.push_back(tag);
        }
        return list;
    };
    if (style == kStyleThumbnails && optionsStore)
    {
        auto thumbs = optionsStore->GetThumbnailOptions();
        auto held = thumbs.Lock();
        out.metadata = held->GetOverlay(CThumbnailOptions::kMetadataOverlay);
        out.categories = held->GetOverlay(CThumbnailOptions::kCategoryOverlay);
        out.audio = held->GetOverlay(CThumbnailOptions::kAudioOverlay);
        out.ratings = held->GetOverlay(CThumbnailOptions::kRatingsOverlay);
        out.tagged = held->GetOverlay(CThumbnailOptions::kTaggedOverlay);
        out.autoRotate = held->GetOverlay(CThumbnailOptions::kAutoRotateOverlay);
        out.developed = held->GetOverlay(CThumbnailOptions::kDevelopedOverlay);
        out.edited = held->GetOverlay(CThumbnailOptions::kEditedOverlay);
    }
    if (!listOptions.IsNull())
    {
        auto held = listOptions.Lock();
        CFileListOptions& o = *held.operator->();
        if (style == kStyleThumbnails)
            out.thumbTags = tags(std::max(0, int(o.GetThumbsItemCount())),
                                 [&](int i, int32_t& t) { o.GetThumbsLineTag(i, t); });
        if (style == kStyleDetails || style == kStyleDetailsWithThumbnails)
            out.columnTags = tags(o.GetColumnCount(), [&](int i, int32_t& t) { o.GetColumnTag(i, t); });
        if (style == kStyleTiles)
        {
            out.tileTags = tags(std::max(0, int(o.GetTilesItemCount())),
                                [&](int i, int32_t& t) { o.GetTilesLineTag(i, t); });
            out.ratings = 1;
        }
        out.infoTipTags = tags(std::max(0, int(o.GetInfoTipsItemCount())),
                               [&](int i, int32_t& t) { o.GetInfoTipsLineTag(i, t); });
    }
    out.filled = 1;
}

// ---- context menus ------------------------------------------------------------------

int CFileListControllerBase::ChooseContextSubmenu(const MenuSelection& s)
{
    if (s.selected == 0)
        return kSubmenuNothingSelected;
    if (s.selected == 1)
    {
        if (!s.pointOnItem)
            return kSubmenuPictures;
        if (s.pointOnFolder)
            return kSubmenuFolders;
        return s.pointOnPicture ? kSubmenuPictures : kSubmenuOtherFiles;
    }
    if (s.anyFolder)
        return kSubmenuFolders;
    return s.anyOtherFile ? kSubmenuOtherFiles : kSubmenuPictures;
}

bool CFileListControllerBase::UsesShellMenu(bool shellMenuAsDefault, bool shift, bool f10, bool ctrl)
{
    const bool modifier = (shift && !f10) || ctrl;
    return shellMenuAsDefault ? !modifier : modifier;
}

bool CFileListControllerBase::GetSelectedShellPaths(std::vector<std::u16string>& paths)
{
    CDirRefTable chosen;
    GetSelectedEntries(chosen);
    for (int i = 0; i < chosen.GetCount(); ++i)
    {
        const std::u16string path = U16(chosen.GetAt(i)->GetPath(/*followShortcut=*/FALSE));
        if (path.empty() || path.front() != u'/')
            return false;
        paths.push_back(path);
    }
    return !paths.empty();
}

namespace
{
// The image basket's menu: commands of switched-off features that leave its
// sub-menu 0, first on their own, then by the pruning table.
constexpr int kBasketSubmenu = 0;
constexpr FeatureMenuEntry kBasketFirstEntries[] = {
    {2, kBasketSubmenu, 10579}, {48, kBasketSubmenu, 2071}, {22, kBasketSubmenu, 2178}};
constexpr FeatureMenuEntry kBasketEntries[] = {
    {34, kBasketSubmenu, 2384},  {37, kBasketSubmenu, 11060}, {38, kBasketSubmenu, 10576},
    {39, kBasketSubmenu, 11169}, {40, kBasketSubmenu, 2046},  {41, kBasketSubmenu, 2435},
    {46, kBasketSubmenu, 21803}, {49, kBasketSubmenu, 2397},  {50, kBasketSubmenu, 2072},
    {47, kBasketSubmenu, 2071},  {7, kBasketSubmenu, 2528},   {55, kBasketSubmenu, 2894},
    {33, kBasketSubmenu, 21261}, {33, kBasketSubmenu, 21260}, {57, kBasketSubmenu, 2193},
    {3, kBasketSubmenu, 10579},  {3, kBasketSubmenu, 21901},  {3, kBasketSubmenu, 21973},
    {3, kBasketSubmenu, 21974},  {3, kBasketSubmenu, 11060}};
// Editing (feature 3): its own command, and the editing command whose
// neighbouring separators are tidied after the removals.
constexpr int kEditingFeature = 3;
constexpr UINT kEditingCommand = 21078;
constexpr UINT kEditImageCommand = 21902;
// Items that go by position: the one at 28 without feature 48, the one at 1
// without feature 2 (in that order, so the first is not shifted).
constexpr int kFeature48 = 48;
constexpr UINT kFeature48Position = 28;
constexpr int kFeature2 = 2;
constexpr UINT kFeature2Position = 1;
// Without a selected picture, item 1 naming this text takes 10579 along.
constexpr UINT kPictureOnlyItemPosition = 1;
constexpr UINT kPictureOnlyItemText = 21779;
constexpr UINT kPictureOnlyCommand = 10579;
// The online view's basket menu: one pair, on the chosen sub-menu.
constexpr int kOnlineFeature = 34;
constexpr UINT kOnlineCommand = 2384;
} // namespace

void CFileListControllerBase::PruneContextMenu(HMENU menu, UINT menuId, int submenu, bool anyPicture)
{
    if (menuId == kOnlineBasketMenu)
    {
        const FeatureMenuEntry entry{kOnlineFeature, submenu, kOnlineCommand};
        RemoveUnavailableMenuItems(menu, &entry, 1);
        return;
    }
    if (menuId != kImageBasketMenu)
        return;
    HMENU sub = GetSubMenu(menu, kBasketSubmenu);
    if (!sub)
        return;
    RemoveUnavailableMenuItems(menu, kBasketFirstEntries, int(std::size(kBasketFirstEntries)));
    RemoveUnavailableMenuItems(menu, kBasketEntries, int(std::size(kBasketEntries)));
    if (!IsFeatureAvailable(kEditingFeature))
    {
        DeleteMenu(sub, kEditingCommand, MF_BYCOMMAND);
        if (HMENU holder = FindMenuItemById(sub, kEditImageCommand, nullptr))
            RemoveDuplicateSeparators(holder);
    }
    if (!IsFeatureAvailable(kFeature48))
        DeleteMenu(sub, kFeature48Position, MF_BYPOSITION);
    if (!IsFeatureAvailable(kFeature2))
        DeleteMenu(sub, kFeature2Position, MF_BYPOSITION);
    if (!anyPicture)
    {
        const CWideString marker = LoadCommandText(kPictureOnlyItemText);
        WCHAR text[256] = {};
        GetMenuStringW(sub, kPictureOnlyItemPosition, text, 256, MF_BYPOSITION);
        if (marker.GetLength() > 0 && std::u16string_view(text).find(U16(marker)) != std::u16string_view::npos)
            DeleteMenu(sub, kPictureOnlyCommand, MF_BYCOMMAND);
    }
}

bool CFileListControllerBase::IsPointOnColumnHeader(HWND list, POINT point)
{
    // A list view answers its header; a window of our own keeps one as a
    // child of the header class.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (!header)
        header = FindWindowExW(list, nullptr, u"SysHeader32", nullptr);
    if (!header || !IsWindow(header) || !IsWindowVisible(header))
        return false;
    RECT box{};
    GetWindowRect(header, &box);
    POINT screen = point;
    ClientToScreen(list, &screen);
    return PtInRect(&box, screen) != FALSE;
}

void CFileListControllerBase::ShowContextMenu(POINT point)
{
    const HWND list = GetListWindowHandle();
    if (!listWindow || !list)
        return;
    POINT screen = point;
    ClientToScreen(list, &screen);
    auto ownerWindow = [&] {
        HWND owner = host ? host->GetHostWindowAgain() : nullptr;
        if (!owner && host)
            owner = host->GetHostWindow();
        return owner ? owner : GetParent(list);
    };
    const int style = GetStyle();
    if ((style == kStyleDetails || style == kStyleDetailsWithThumbnails) && IsPointOnColumnHeader(list, point))
    {
        if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowserMenu)))
        {
            HMENU sub = GetSubMenu(menu, kHeaderSubmenu);
            if (sub && GetMenuItemCount(sub) > 0)
                TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, ownerWindow(), nullptr);
            DestroyMenu(menu);
        }
        return;
    }
    auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    bool shellMenuAsDefault = false;
    if (optionsStore)
        shellMenuAsDefault = optionsStore->GetGenericOptions().Lock()->showShellContextAsDefault != 0;
    if (UsesShellMenu(shellMenuAsDefault, held(VK_SHIFT), held(VK_F10), held(VK_CONTROL)))
    {
        std::vector<std::u16string> paths;
        if (GetSelectedShellPaths(paths))
            ShowShellContextMenu(list, paths, screen.x, screen.y);
        return;
    }

    const UINT menuId = GetContextMenuId();
    if (menuId == 0)
        return;
    MenuSelection selection;
    CDirRefTable chosen;
    selection.selected = GetSelectedEntries(chosen);
    auto isFolder = [](const DirEntryRefCountPtr& e) {
        return e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE) != FALSE;
    };
    auto isPicture = [](const DirEntryRefCountPtr& e) { return e->IsImage() != FALSE; };
    for (int i = 0; i < chosen.GetCount(); ++i)
    {
        const bool folder = isFolder(chosen.GetAt(i));
        selection.anyFolder = selection.anyFolder || folder;
        selection.anyOtherFile = selection.anyOtherFile || (!folder && !isPicture(chosen.GetAt(i)));
    }
    if (DirEntryRefCountPtr under = GetEntry(listWindow->HitTest(point)); !under.IsNull())
    {
        selection.pointOnItem = true;
        selection.pointOnFolder = isFolder(under);
        selection.pointOnPicture = !selection.pointOnFolder && isPicture(under);
    }
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
    if (!menu)
        return;
    const int submenu = ChooseContextSubmenu(selection);
    bool anyPicture = false;
    for (int i = 0; i < chosen.GetCount() && !anyPicture; ++i)
        anyPicture = isPicture(chosen.GetAt(i));
    PruneContextMenu(menu, menuId, submenu, anyPicture);
    HMENU sub = GetSubMenu(menu, submenu);
    const HWND owner = ownerWindow();
    if (host)
        host->ComputeSelectionProperties(chosen);
    // The owner's command handlers set the items' states as the menu opens.
    if (sub && GetMenuItemCount(sub) > 0)
        TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
    DestroyMenu(menu);
}

BOOL CFileListControllerBase::GetShowInfoTips()
{
    return listOptions.IsNull() ? FALSE : listOptions.Lock()->showInfoTips != 0;
}

BOOL CFileListControllerBase::GetShowPopupsWithShift()
{
    return listOptions.IsNull() ? FALSE : listOptions.Lock()->showPopupsWithShift != 0;
}

// ---- deleting -------------------------------------------------------------------------

int CFileListControllerBase::FocusAfterDeletion(int focus, int count, const std::function<bool(int)>& deleted)
{
    if (focus < 0 || focus >= count)
        return -1;
    if (!deleted(focus))
        return focus;
    for (int i = focus + 1; i < count; ++i)
        if (!deleted(i))
            return i;
    for (int i = focus - 1; i >= 0; --i)
        if (!deleted(i))
            return i;
    return -1;
}

int CFileListControllerBase::DeleteSelection()
{
    CDirRefTable chosen;
    if (GetSelectedEntries(chosen) == 0)
        return 0;
    return DeleteEntries(chosen);
}

int CFileListControllerBase::DeleteEntries(const CDirRefTable& doomed)
{
    if (doomed.GetCount() == 0)
        return 0;
    auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const bool shift = held(VK_SHIFT), ctrl = held(VK_CONTROL);
    bool toTrash = true, confirm = true, confirmFolders = true, confirmReadOnly = true;
    if (optionsStore)
    {
        auto o = optionsStore->GetFileOperationOptions();
        auto locked = o.Lock();
        toTrash = locked->useRecycleBin != 0;
        confirm = locked->confirmDelete != 0;
        confirmFolders = locked->confirmDirectoryDelete != 0;
        confirmReadOnly = locked->confirmReadOnly != 0;
    }
    // One delete request of the engine: the pictures' side files go with them.
    CFileOperation request;
    request.kind = CFileOperation::kDelete;
    request.flags = FOP_NO_NOTIFY;
    if (!toTrash || shift)
        request.flags |= FOP_NO_RECYCLE;
    if (!confirm || ctrl)
        request.flags |= FOP_NO_CONFIRM_FILES;
    if (!confirmFolders || ctrl)
        request.flags |= FOP_NO_CONFIRM_FOLDERS;
    if (!confirmReadOnly)
        request.flags |= FOP_NO_CONFIRM_READONLY;
    request.host.owner = GetListWindowHandle();
    request.SetEntries(doomed);
    CDataManager* dm = doomed.GetAt(0)->GetDataManager();
    if (host)
        host->StopWatchingFolders();
    int result = 0;
    {
        win32::SectionLock noReader(fileGate);
        result = fileops::RunFileOperation(&request, dm, nullptr, {});
    }
    if (host)
        host->StartWatchingFolders();

    // What went, went, even when a later item failed.
    CDirRefTable gone;
    fileops::CollectFileOperationResults(request, false, nullptr, &gone, nullptr, nullptr);
    if (gone.GetCount() > 0)
    {
        RemoveEntries(gone);
        TellFramesRemoved(gone);
    }
    if (result == kDeleteFailed)
        AfxMessageBox(kDeleteFailedText, MB_OK);
    return result;
}

void CFileListControllerBase::RemoveEntries(const CDirRefTable& gone)
{
    std::vector<LONG> goneIds;
    for (int i = 0; i < gone.GetCount(); ++i)
        goneIds.push_back(gone.GetAt(i)->GetUniqueID());
    auto isGone = [&](LONG id) { return std::find(goneIds.begin(), goneIds.end(), id) != goneIds.end(); };
    CDirRefTable kept;
    std::vector<LONG> stillSelected;
    LONG focusId = 0;
    {
        win32::SectionLock hold(lock);
        const int n = entries.GetCount();
        const int focus = listWindow ? listWindow->GetFocusIndex() : -1;
        const int newFocus =
            FocusAfterDeletion(focus, n, [&](int i) { return isGone(entries.GetAt(i)->GetUniqueID()); });
        if (newFocus >= 0)
            focusId = entries.GetAt(newFocus)->GetUniqueID();
        for (int i = 0; i < n; ++i)
        {
            const LONG id = entries.GetAt(i)->GetUniqueID();
            if (isGone(id))
                continue;
            kept.Add(entries.GetAt(i));
            if (listWindow && i < listWindow->GetShownItemCount() && listWindow->IsItemSelected(i))
                stillSelected.push_back(id);
        }
    }
    if (kept.GetCount() == GetItemCount(/*all=*/1))
        return;
    SetEntries(kept);
    if (!listWindow)
        return;
    int focusIndex = -1;
    if (focusId != 0)
        FindItemById(focusId, focusIndex);
    listWindow->ReloadItems(focusIndex);
    if (!stillSelected.empty())
    {
        SelectEntriesById(stillSelected, focusId);
        return;
    }
    if (focusIndex < 0)
    {
        listWindow->SetFocusIndex(-1);
        return;
    }
    listWindow->SetItemSelected(focusIndex, true);
    listWindow->SetFocusIndex(focusIndex);
    listWindow->SetSelectionMark(focusIndex);
    listWindow->ScrollIntoView(focusIndex);
}

// ---- telling the frames --------------------------------------------------------------------------

namespace
{
// Whether the host is one of the program's frames (the broadcast reaches it).
bool IsProgramFrame(CLumioApp& app, IBrowser* host)
{
    for (CLumioFrame* frame : app.GetFrameRegistry().CollectAll())
        if (static_cast<IBrowser*>(frame) == host)
            return true;
    return false;
}
} // namespace

void CFileListControllerBase::TellFramesRemoved(const CDirRefTable& entries)
{
    if (entries.GetCount() == 0)
        return;
    CLumioApp* app = GetLumioApp();
    if (app)
        app->BroadcastEntriesDeleted(entries);
    if (host && (!app || !IsProgramFrame(*app, host)))
        host->EntriesRemoved(entries);
}

void CFileListControllerBase::TellFramesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries)
{
    if (entries.GetCount() == 0)
        return;
    CLumioApp* app = GetLumioApp();
    if (app)
        app->BroadcastEntriesAdded(folder, entries, /*flag=*/0);
    if (host && (!app || !IsProgramFrame(*app, host)))
        host->EntriesAdded(folder, entries, /*option=*/0);
}

void CFileListControllerBase::TellFramesRenamed(const CDirRefTable& entries)
{
    if (entries.GetCount() == 0)
        return;
    CLumioApp* app = GetLumioApp();
    if (app)
        app->BroadcastEntriesChanged(entries);
    if (host && (!app || !IsProgramFrame(*app, host)))
        host->AnnounceEntriesChanged(entries);
}

void CFileListControllerBase::PostChangedToFrames(const CDirRefTable& entries)
{
    if (entries.GetCount() == 0)
        return;
    if (CLumioApp* app = GetLumioApp())
        app->PostEntriesChanged(entries, /*noBackgroundWork=*/FALSE);
}
