// The plug-in settings sheet over the layer's property sheet.

#include "Common/plugins/PlugInSettings.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/PropertySheet.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Size in WCHARs of the stack buffer that takes the text of one cell.
constexpr int kTextCapacity = 512;
// State images count from 1, so 1 is the empty box and INDEXTOSTATEIMAGEMASK(2) gives 0x2000, the
// value Ticked compares with.
constexpr int kUsableTick = 2; // state image 2: ticked
// Sizes the parallel arrays of the sheet; kPlugInHelpLists is indexed by the same page position,
// so a new page needs an entry there as well.
constexpr int kPageCount = 6;
constexpr int kSmallIcon = 16;

// The pages in order: kind bit, template of the same position, whether the
// list is sorted by order, the columns (GetListText's column, first width,
// sized to the contents).
struct ColumnSpec
{
    // Passed to GetListText and used as index into kColumnTitles, so it must stay within 0 to 3.
    // It is not the list's subitem, which is the position in the vector: {2, 200, true} in second
    // place is subitem 1 showing text column 2.
    int listColumn;
    int width;
    // Sized with LVSCW_AUTOSIZE_USEHEADER once the items are in, which replaces the first width;
    // the last column then takes the rest of the list's width.
    bool autoSize;
};
struct PageSpec
{
    // A single bit: the sheet tests it against the caller's mask, while SpecOf and KindSnapshot
    // compare it as a whole.
    int kind;
    UINT templateId;
    // Decides only the sort made while filling; Move sorts the list on every page.
    bool sorted;
    std::vector<ColumnSpec> columns;
};
const PageSpec kPages[kPageCount] = {
    {PLUGIN_DECODERS, IDD_PLUGIN_PAGE_DECODERS, true, {{0, 125, true}, {2, 200, true}, {3, 160, true}}},
    {PLUGIN_ENCODERS, IDD_PLUGIN_PAGE_ENCODERS, true, {{0, 125, true}, {2, 200, true}, {3, 160, true}}},
    {PLUGIN_ARCHIVES, IDD_PLUGIN_PAGE_ARCHIVES, true, {{0, 125, true}, {2, 200, true}, {3, 160, true}}},
    {PLUGIN_DEVICES, IDD_PLUGIN_PAGE_DEVICES, false, {{0, 125, true}, {2, 200, true}}},
    {PLUGIN_COMMANDS, IDD_PLUGIN_PAGE_COMMANDS, false, {{0, 125, true}, {2, 200, false}}},
    {PLUGIN_PANES, IDD_PLUGIN_PAGE_PANES, false, {{0, 125, true}, {2, 200, false}}},
};
// Indexed by listColumn. No page shows column 1, hence the 0 in its place.
const UINT kColumnTitles[4] = {IDS_PLUGIN_COLUMN_FILE, 0, IDS_PLUGIN_COLUMN_NAME, IDS_PLUGIN_COLUMN_FORMATS};

// Handed to each page as its creation parameter.
struct PlugInPageData
{
    HINSTANCE resources = nullptr;
    PlugInHelpCallback help = nullptr;
    int kind = 0;
    // Points to a local of ShowPlugInSettings. Pages are created when first shown, so the first
    // one to be filled centres the sheet and the later ones leave it where the user put it.
    bool* centred = nullptr; // shared by the pages
};

// A page's own state while it lives.
struct PageState
{
    // Points into the array in ShowPlugInSettings, which outlives the page because the sheet is
    // modal.
    const PlugInPageData* data = nullptr;
    const PageSpec* spec = nullptr;
    // Plain pointers, not owned: the page's end frees the vector and leaves the plug-ins alone.
    // The list items carry the same pointers as their lParam.
    std::vector<PlugIn*> plugIns;
    HIMAGELIST images = nullptr;
    // Set while items are inserted and ticked, since these steps raise LVN_ITEMCHANGED too and
    // must not write ticks back to the plug-ins.
    bool filling = false;
    // Four pairs of control id and help topic, then a closing 0. It lives in the state because the
    // help callback is given its address.
    DWORD helpTable[9] = {};
};

// With a buffer size of 0, LoadStringW stores a pointer to the resource itself and returns its
// length. That text need not end in a null, so the string is built from the length. A string that
// cannot be loaded gives an empty one.
std::u16string Text(HINSTANCE resources, UINT id)
{
    const WCHAR* text = nullptr;
    const int n = LoadStringW(resources, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

// The result points into kPages itself, not to a copy; the help branch of the page procedure
// subtracts kPages from it to get the page's position.
const PageSpec* SpecOf(int kind)
{
    for (const PageSpec& spec : kPages)
        if (spec.kind == kind)
            return &spec;
    return nullptr;
}

// The table type selects which of the manager's plug-ins are copied. Only the pointers leave this
// function; the table ends with it.
template <class TableT> std::vector<PlugIn*> SnapshotOf(CPlugInManager& manager)
{
    TableT table;
    manager.CopyPlugIns(table);
    std::vector<PlugIn*> out;
    for (int i = 0; i < table.GetCount(); ++i)
        out.push_back(table.GetAt(i));
    return out;
}

// Takes exactly one kind bit; a combination of bits matches no case and gives an empty list.
std::vector<PlugIn*> KindSnapshot(int kind)
{
    CPlugInManager& manager = GetPlugInManager();
    switch (kind)
    {
    case PLUGIN_DECODERS: return SnapshotOf<DecoderTable>(manager);
    case PLUGIN_ENCODERS: return SnapshotOf<EncoderTable>(manager);
    case PLUGIN_ARCHIVES: return SnapshotOf<ArchiveTable>(manager);
    case PLUGIN_DEVICES: return SnapshotOf<DeviceTable>(manager);
    case PLUGIN_COMMANDS: return SnapshotOf<CommandTable>(manager);
    case PLUGIN_PANES: return SnapshotOf<PaneTable>(manager);
    default: return {};
    }
}

// Null when the list has no such item, so callers test the result before using it.
PlugIn* ItemPlugIn(HWND list, int item)
{
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv)) ? reinterpret_cast<PlugIn*>(lv.lParam)
                                                                              : nullptr;
}

bool Ticked(HWND list, int item)
{
    const auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
    return state == INDEXTOSTATEIMAGEMASK(kUsableTick);
}

// Atomic bit operations change this one flag and keep the others, even if another thread alters
// them meanwhile. A load followed by a store could lose such a change.
void SetUsable(PlugIn& plugIn, bool usable)
{
    if (usable)
        plugIn.flags.fetch_or(PIF_USABLE);
    else
        plugIn.flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
}

// Starting at -1 includes item 0 in the search. The result is -1 when no item has the focus, and
// callers check for that.
int Focused(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

int ItemCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// Each item's texts from its plug-in.
void SetItemTexts(HWND list, const PageSpec& spec, int item)
{
    PlugIn* plugIn = ItemPlugIn(list, item);
    if (!plugIn)
        return;
    for (std::size_t column = 0; column < spec.columns.size(); ++column)
    {
        WCHAR text[kTextCapacity] = {};
        plugIn->GetListText(spec.columns[column].listColumn, text, kTextCapacity);
        LVITEMW lv{};
        lv.iSubItem = static_cast<int>(column);
        lv.pszText = text;
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
    }
}

// LVM_SORTITEMS hands over the lParam of two items, which FillPage set to their plug-ins. Only a
// plug-in compared with itself gives 0.
int OrderCompare(LPARAM a, LPARAM b, LPARAM)
{
    const auto* first = reinterpret_cast<const PlugIn*>(a);
    const auto* second = reinterpret_cast<const PlugIn*>(b);
    if (first == second)
        return 0;
    return PlugInOrderLess(*first, *second) ? -1 : 1;
}

// Everything follows the focused item. In a list of three, item 0 disables Up and enables Down (0
// < 2), and item 2 does the reverse. Without a focused item the flags count as 0 and all four
// buttons are disabled.
void UpdateButtons(HWND page)
{
    HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
    const int item = Focused(list);
    PlugIn* plugIn = item >= 0 ? ItemPlugIn(list, item) : nullptr;
    const WORD flags = plugIn ? plugIn->flags.load() : 0;
    const bool usable = (flags & PIF_USABLE) != 0;
    EnableWindow(GetDlgItem(page, IDC_PLUGIN_SETTINGS), usable && (flags & PIF_DIALOG));
    EnableWindow(GetDlgItem(page, IDC_PLUGIN_HELP), usable && (flags & PIF_HELP));
    EnableWindow(GetDlgItem(page, IDC_PLUGIN_UP), item > 0);
    // The test for item >= 0 is needed: without focus, -1 would also be below the last index.
    EnableWindow(GetDlgItem(page, IDC_PLUGIN_DOWN), item >= 0 && item < ItemCount(list) - 1);
}

// Moves focus and selection together, since the buttons and commands go by the focus while the
// user sees the selection. The change raises LVN_ITEMCHANGED, which updates the buttons when the
// page is not being filled.
void SelectItem(HWND list, int item)
{
    LVITEMW lv{};
    lv.state = LVIS_FOCUSED | LVIS_SELECTED;
    lv.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

int IndexOf(HWND list, const PlugIn* plugIn)
{
    for (int i = 0; i < ItemCount(list); ++i)
        if (ItemPlugIn(list, i) == plugIn)
            return i;
    return -1;
}

// The centre of the owner (the sheet's owner), kept on the virtual screen.
void CentreSheet(HWND sheet)
{
    // Without an owner the whole virtual screen takes its place, so the sheet lands in the middle
    // of that.
    HWND owner = GetWindow(sheet, GW_OWNER);
    RECT s{}, o{};
    GetWindowRect(sheet, &s);
    if (owner)
        GetWindowRect(owner, &o);
    else
        o = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const int w = s.right - s.left, h = s.bottom - s.top;
    // An owner from 100 to 900 and a sheet 400 wide give (100 + 900 - 400) / 2 = 300, which leaves
    // 200 on either side.
    int x = (o.left + o.right - w) / 2, y = (o.top + o.bottom - h) / 2;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN), bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // On a screen from 0 to 1920, a sheet 400 wide wanted at 1700 moves back to 1520. The outer
    // max comes last so that a sheet larger than the screen keeps its top left corner visible.
    x = std::max(left, std::min(x, right - w));
    y = std::max(top, std::min(y, bottom - h));
    SetWindowPos(sheet, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds the page in a fixed order: style, columns and image list first, then the items with texts
// and ticks, then widths, sort and selection, as each step relies on the ones before it.
void FillPage(HWND page, PageState& s)
{
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (s.data->centred && !*s.data->centred)
    {
        CentreSheet(GetParent(page));
        *s.data->centred = true;
    }
    CPlugInManager& manager = GetPlugInManager();
    SetDlgItemTextW(page, IDC_PLUGIN_FOLDER, manager.plugInFolder.c_str());

    HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
    const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES;
    // The checkbox style creates the state images, so it has to be set before any item is ticked.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    for (std::size_t c = 0; c < s.spec->columns.size(); ++c)
    {
        const std::u16string title = Text(s.data->resources, kColumnTitles[s.spec->columns[c].listColumn]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<LPWSTR>(title.c_str());
        column.cx = s.spec->columns[c].width;
        column.iSubItem = static_cast<int>(c);
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    s.images = ImageList_Create(kSmallIcon, kSmallIcon, ILC_COLOR24 | ILC_MASK, 8, 8);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(s.images));

    s.filling = true;
    s.plugIns = KindSnapshot(s.data->kind);
    for (PlugIn* plugIn : s.plugIns)
    {
        int image = -1;
        if (HICON icon = plugIn->GetIcon(FALSE))
        {
            // The image list keeps its own copy of the picture, so the icon handle can be
            // destroyed straight away.
            image = ImageList_AddIcon(s.images, icon);
            DestroyIcon(icon);
        }
        LVITEMW lv{};
        lv.mask = LVIF_PARAM | LVIF_IMAGE;
        // The current count as index appends the item, which keeps the snapshot's order on pages
        // that are not sorted.
        lv.iItem = ItemCount(list);
        lv.iImage = image;
        lv.lParam = reinterpret_cast<LPARAM>(plugIn);
        const int item = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
        SetItemTexts(list, *s.spec, item);
        // A list with checkboxes gives a new item the empty box, so the tick follows in a message
        // of its own.
        LVITEMW tick{};
        tick.state = INDEXTOSTATEIMAGEMASK((plugIn->flags.load() & PIF_USABLE) ? kUsableTick : 1);
        tick.stateMask = LVIS_STATEIMAGEMASK;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&tick));
    }
    // Runs after the items are in, because the widths are measured from their texts.
    for (std::size_t c = 0; c < s.spec->columns.size(); ++c)
        if (s.spec->columns[c].autoSize)
            SendMessageW(list, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    if (s.spec->sorted)
        SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&OrderCompare));
    // Cleared before the first item is selected, so that its notification is handled like one
    // caused by the user.
    s.filling = false;
    if (ItemCount(list) > 0)
        SelectItem(list, 0);
    if (s.data->kind == PLUGIN_DECODERS)
        CheckDlgButton(page, IDC_PLUGIN_IGNORE_EXTENSION, manager.GetIgnoreFileExtension() ? BST_CHECKED : BST_UNCHECKED);
    UpdateButtons(page);

    // The list's topic stays 0 here; the help branch of the page procedure fills slot 3 with the
    // topic of the page's kind.
    const DWORD table[9] = {IDC_PLUGIN_FOLDER, kPlugInHelpFolder, IDC_PLUGIN_LIST, 0, IDC_PLUGIN_UP, kPlugInHelpUp,
                            IDC_PLUGIN_DOWN, kPlugInHelpDown, 0};
    std::copy(std::begin(table), std::end(table), s.helpTable);
    SetCursor(old);
}

void ShowOwnSettings(HWND page)
{
    HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
    const int item = Focused(list);
    PlugIn* plugIn = item >= 0 ? ItemPlugIn(list, item) : nullptr;
    // Both flags are checked again because a double click or IDOK gets here without passing
    // through the settings button and its enabled state.
    if (!plugIn || (plugIn->flags.load() & (PIF_USABLE | PIF_DIALOG)) != (PIF_USABLE | PIF_DIALOG))
        return;
    plugIn->ShowPlugInDialog(page);
    // The dialog may have changed what the plug-in reports about itself, so its information is
    // renewed before the row's texts are read again.
    plugIn->RefreshInfo();
    auto* s = reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
    SetItemTexts(list, *s->spec, item);
    SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(item), static_cast<LPARAM>(item));
}

// Swaps the order of the focused item and its neighbour (-1 above, +1 below).
void Move(HWND page, int step)
{
    HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
    const int item = Focused(list);
    const int other = item + step;
    // With item 0 and step -1 the neighbour would be -1, and nothing moves. The separate test of
    // item matters when nothing has the focus: -1 with step +1 would give neighbour 0.
    if (item < 0 || other < 0 || other >= ItemCount(list))
        return;
    PlugIn* moved = ItemPlugIn(list, item);
    PlugIn* neighbour = ItemPlugIn(list, other);
    auto* s = reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
    // The order values change first and the sort then reads them; the list itself has no order of
    // its own to swap.
    GetPlugInManager().ShiftOrderValues(s->data->kind, *moved, *neighbour, step);
    SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&OrderCompare));
    // Sorting makes the old index stale, so the moved plug-in is found again by its pointer and
    // keeps the focus. Repeated clicks thus carry the same plug-in further.
    const int now = IndexOf(list, moved);
    if (now >= 0)
        SelectItem(list, now);
    UpdateButtons(page);
}

// The nearest existing folder at or above the path.
std::u16string ExistingFolder(std::u16string path)
{
    while (!path.empty())
    {
        struct stat st{};
        if (::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return path;
        // The search starts before the last character so that a closing slash is passed over:
        // "/a/b/" becomes "/a" and then "/". A slash at position 0 is kept, so the root does not
        // turn into an empty path.
        const std::size_t slash = path.find_last_of(u'/', path.size() > 1 ? path.size() - 2 : 0);
        if (slash == std::u16string::npos)
            break;
        path.resize(slash == 0 ? 1 : slash);
    }
    return path;
}

void ChooseFolder(HWND page, const PageState& s)
{
    CPlugInManager& manager = GetPlugInManager();
    WCHAR path[MAX_PATH] = {};
    const std::u16string start = ExistingFolder(manager.plugInFolder);
    // copy() writes no terminator; the zeroed array and the limit of MAX_PATH - 1 supply it.
    start.copy(path, std::min<std::size_t>(start.size(), MAX_PATH - 1));
    const std::u16string title = Text(s.data->resources, IDS_PLUGIN_FOLDER_TITLE);
    // The buffer goes in holding the start folder and comes back holding the choice. A cancelled
    // dialog leaves the manager and the settings as they were.
    if (!win::BrowseForFolderPathW(page, title.c_str(), 0, path))
        return;
    std::u16string chosen = path;
    if (chosen.empty())
        return;
    // The folder is kept with a closing slash: "/opt/plugins" is stored as "/opt/plugins/".
    if (chosen.back() != u'/')
        chosen += u'/';
    manager.plugInFolder = chosen;
    // Without a settings key the choice lives only in the manager, for this run.
    if (manager.settingsKey)
        manager.settingsKey->SetString(u"PIFolderV2", chosen.c_str());
    SetDlgItemTextW(page, IDC_PLUGIN_FOLDER, chosen.c_str());
    const std::u16string note = Text(s.data->resources, IDS_PLUGIN_FOLDER_NEXT_START);
    const std::u16string caption = Text(s.data->resources, IDS_PLUGIN_SETTINGS_CAPTION);
    MessageBoxW(page, note.c_str(), caption.c_str(), MB_OK);
}

// The page's state hangs on DWLP_USER from WM_INITDIALOG to WM_DESTROY. Messages can arrive
// outside that span, so the branches test the pointer before using it.
INT_PTR PlugInPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        // For a property sheet page, lParam is the page's PROPSHEETPAGEW, and the creation
        // parameter set in ShowPlugInSettings sits in its lParam.
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        s = new PageState;
        s->data = reinterpret_cast<const PlugInPageData*>(record->lParam);
        s->spec = SpecOf(s->data->kind);
        // Stored before the page is filled, because the list sends notifications during filling
        // and their handler looks the state up here.
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        FillPage(page, *s);
        return TRUE;
    }
    case WM_DESTROY:
        if (s)
        {
            // The list is detached from its images first; it would otherwise destroy the image
            // list itself, and the next lines do that too.
            SendDlgItemMessageW(page, IDC_PLUGIN_LIST, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
            if (s->images)
                ImageList_Destroy(s->images);
            delete s;
            SetWindowLongPtrW(page, DWLP_USER, 0);
        }
        return FALSE;
    case WM_NOTIFY:
    {
        if (!s)
            return FALSE;
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IDC_PLUGIN_LIST)
        {
            HWND list = hdr->hwndFrom;
            if (hdr->code == LVN_ITEMCHANGED && !s->filling)
            {
                // The tick of the focused item is its plug-in's state at once.
                const int item = Focused(list);
                if (PlugIn* plugIn = item >= 0 ? ItemPlugIn(list, item) : nullptr)
                    SetUsable(*plugIn, Ticked(list, item));
                UpdateButtons(page);
            }
            else if (hdr->code == NM_DBLCLK)
                ShowOwnSettings(page);
            return TRUE;
        }
        switch (hdr->code)
        {
        case PSN_APPLY:
        {
            HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
            // Reads every tick, also those of items that never had the focus, and does so before
            // saving so that the saved information holds the final flags. Only pages that were
            // created get this notification.
            for (int i = 0; i < ItemCount(list); ++i)
                if (PlugIn* plugIn = ItemPlugIn(list, i))
                    SetUsable(*plugIn, Ticked(list, i));
            GetPlugInManager().SaveAllPlugInInfo(s->data->kind);
            // A dialog procedure answers a notification through DWLP_MSGRESULT; the TRUE it
            // returns only says that the message was handled. PSNRET_NOERROR lets the sheet close.
            SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        }
        case PSN_HELP:
            if (s->data->help)
                s->data->help(page, HELP_CONTEXT, kPlugInHelpSheet);
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (s && s->data->help)
        {
            // The distance from the start of kPages is the page's position: the archives page
            // gives 2 and takes the third list topic.
            const int index = static_cast<int>(s->spec - kPages);
            s->helpTable[3] = kPlugInHelpLists[index];
            // WM_HELP names the control inside HELPINFO, while WM_CONTEXTMENU passes the window in
            // wParam. If neither yields a window, the page itself stands in.
            HWND target = msg == WM_HELP && lParam ? static_cast<HWND>(reinterpret_cast<const HELPINFO*>(lParam)->hItemHandle)
                                                   : reinterpret_cast<HWND>(wParam);
            s->data->help(target ? target : page, HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(s->helpTable));
        }
        return TRUE;
    case WM_COMMAND:
        if (!s)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDOK:
        case IDC_PLUGIN_SETTINGS: ShowOwnSettings(page); return TRUE;
        case IDC_PLUGIN_HELP:
        {
            HWND list = GetDlgItem(page, IDC_PLUGIN_LIST);
            const int item = Focused(list);
            PlugIn* plugIn = item >= 0 ? ItemPlugIn(list, item) : nullptr;
            if (plugIn && (plugIn->flags.load() & (PIF_USABLE | PIF_HELP)) == (PIF_USABLE | PIF_HELP))
                plugIn->Help(reinterpret_cast<intptr_t>(page), 0, 0);
            return TRUE;
        }
        case IDC_PLUGIN_UP: Move(page, -1); return TRUE;
        case IDC_PLUGIN_DOWN: Move(page, 1); return TRUE;
        case IDC_PLUGIN_CHOOSE_FOLDER: ChooseFolder(page, *s); return TRUE;
        case IDC_PLUGIN_IGNORE_EXTENSION:
            // The manager has the new value at once; ShowPlugInSettings writes it to the settings
            // after the sheet has closed.
            GetPlugInManager().SetIgnoreFileExtension(IsDlgButtonChecked(page, IDC_PLUGIN_IGNORE_EXTENSION) ==
                                                      BST_CHECKED);
            return TRUE;
        case IDCANCEL: EndDialog(page, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
} // namespace

// Runs the sheet modally, so the templates, page data and centred flag can be locals that the
// pages point to. Returns -1 when a template cannot be loaded or the mask selects no page,
// otherwise the result of PropertySheetW.
int ShowPlugInSettings(HINSTANCE resources, HWND owner, PlugInHelpCallback help, int kindMask)
{
    // All six templates, whatever the mask; the n-th page shown takes the n-th.
    win::DialogTemplate templates[kPageCount];
    for (int i = 0; i < kPageCount; ++i)
        if (!win::LoadDialogTemplate(resources, MAKEINTRESOURCEW(kPages[i].templateId), templates[i]))
            return -1;
    bool centred = false;
    PlugInPageData data[kPageCount];
    PROPSHEETPAGEW pages[kPageCount] = {};
    UINT count = 0;
    for (int i = 0; i < kPageCount; ++i)
    {
        if (!(kindMask & kPages[i].kind))
            continue;
        // Uses count, not i, so the chosen pages lie without gaps: a mask of encoders and devices
        // fills entries 0 and 1.
        data[count] = PlugInPageData{resources, help, kPages[i].kind, &centred};
        PROPSHEETPAGEW& page = pages[count];
        page.dwSize = sizeof page;
        // PSP_DLGINDIRECT makes the sheet read the template from memory through pResource instead
        // of looking up a resource id.
        page.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP;
        page.hInstance = resources;
        page.pResource = &templates[count];
        page.pfnDlgProc = PlugInPageProc;
        page.lParam = reinterpret_cast<LPARAM>(&data[count]);
        ++count;
    }
    if (count == 0)
        return -1;
    CPlugInManager& manager = GetPlugInManager();
    const bool ignoreBefore = manager.GetIgnoreFileExtension();
    const std::u16string caption = Text(resources, IDS_PLUGIN_SETTINGS_CAPTION);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // The sheet has no Apply button, so PSN_APPLY reaches the pages when the user presses OK.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
    header.hwndParent = owner;
    header.hInstance = resources;
    header.pszCaption = caption.c_str();
    header.nPages = count;
    header.nStartPage = 0;
    header.ppsp = pages;
    const INT_PTR result = PropertySheetW(&header);

    // The user may have moved order values: the ordered tables again.
    manager.SortPlugInTables();
    const bool ignoreAfter = manager.GetIgnoreFileExtension();
    // Written only when the sheet returns 1 and the value differs from the one read before it
    // opened, as a single byte of 0 or 1.
    if (result == 1 && ignoreAfter != ignoreBefore && manager.settingsKey)
    {
        const BYTE flag = ignoreAfter ? 1 : 0;
        manager.settingsKey->SetBinary(u"IgnoreFileExtension", &flag, 1);
    }
    return static_cast<int>(result);
}
