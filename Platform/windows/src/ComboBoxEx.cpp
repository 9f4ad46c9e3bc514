// The "ComboBoxEx32" class: a "ComboBox" child, owner-drawn with fixed
// items, that draws each item's image and text; the items' own records
// (text or callback, images, indent, value) live here, one for each item of
// the child, in the same order.

#include "ControlSupport.h"

#include "Platform/windows/ComboBoxEx.h"

#include <string>
#include <vector>

namespace win::controls
{
namespace
{
struct ExItem
{
    bool textCallback = false;
    std::u16string text;
    int image = I_IMAGENONE;
    int selectedImage = I_IMAGENONE;
    int overlay = 0;
    int indent = 0;
    LPARAM value = 0;
};

struct ComboExState
{
    HWND combo = nullptr;
    HIMAGELIST images = nullptr;
    std::vector<ExItem> items;
    HFONT font = nullptr;
};

constexpr int kImageGap = 3;
constexpr int kComboId = 1000; // the child's id

StateTable<ComboExState>& States() { return StatesOf<ComboExState>(); }

bool ValidIndex(const ComboExState& s, INT_PTR index)
{
    return index >= 0 && index < static_cast<INT_PTR>(s.items.size());
}

// The text and images of an item, asked of the parent where the item says so.
struct Shown
{
    std::u16string text;
    int image = I_IMAGENONE;
    int selectedImage = I_IMAGENONE;
};

Shown ShownItem(HWND hwnd, ComboExState& s, int index)
{
    ExItem& item = s.items[static_cast<std::size_t>(index)];
    Shown shown{item.text, item.image, item.selectedImage};
    UINT asked = 0;
    if (item.textCallback)
        asked |= CBEIF_TEXT;
    if (item.image == I_IMAGECALLBACK)
        asked |= CBEIF_IMAGE;
    if (item.selectedImage == I_IMAGECALLBACK)
        asked |= CBEIF_SELECTEDIMAGE;
    if (!asked)
        return shown;
    std::vector<WCHAR> buffer(MAX_PATH * 2 + 1, 0);
    NMCOMBOBOXEXW info{};
    info.hdr = NotifyHeader(hwnd, CBEN_GETDISPINFOW);
    info.ceItem.mask = asked;
    info.ceItem.iItem = index;
    info.ceItem.pszText = buffer.data();
    info.ceItem.cchTextMax = static_cast<int>(buffer.size());
    info.ceItem.lParam = item.value;
    SendNotify(hwnd, info.hdr);
    // The parent may have deleted the item meanwhile.
    ComboExState* again = States().Find(hwnd);
    if (!again || !ValidIndex(*again, index))
        return shown;
    ExItem& kept = again->items[static_cast<std::size_t>(index)];
    if (asked & CBEIF_TEXT)
    {
        shown.text = info.ceItem.pszText ? std::u16string(info.ceItem.pszText) : std::u16string();
        if (info.ceItem.mask & CBEIF_DI_SETITEM)
        {
            kept.text = shown.text;
            kept.textCallback = false;
        }
    }
    if (asked & CBEIF_IMAGE)
    {
        shown.image = info.ceItem.iImage;
        if (info.ceItem.mask & CBEIF_DI_SETITEM)
            kept.image = shown.image;
    }
    if (asked & CBEIF_SELECTEDIMAGE)
    {
        shown.selectedImage = info.ceItem.iSelectedImage;
        if (info.ceItem.mask & CBEIF_DI_SETITEM)
            kept.selectedImage = shown.selectedImage;
    }
    return shown;
}

void DrawItem(HWND hwnd, ComboExState& s, const DRAWITEMSTRUCT& dis)
{
    HDC hdc = dis.hDC;
    RECT r = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const bool enabled = (dis.itemState & ODS_DISABLED) == 0;
    FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int index = static_cast<int>(dis.itemID);
    if (!ValidIndex(s, index))
        return;
    const int indent = (dis.itemState & ODS_COMBOBOXEDIT) ? 0 : s.items[static_cast<std::size_t>(index)].indent;
    const int overlay = s.items[static_cast<std::size_t>(index)].overlay;
    const Shown shown = ShownItem(hwnd, s, index);
    ComboExState* again = States().Find(hwnd);
    if (!again)
        return;
    int x = r.left + 1 + indent * kComboBoxExIndentStep;
    if (again->images)
    {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(again->images, &cx, &cy);
        const int image = selected && shown.selectedImage >= 0 ? shown.selectedImage : shown.image;
        if (image >= 0)
            ImageList_Draw(again->images, image, hdc, x, r.top + (r.bottom - r.top - cy) / 2,
                           ILD_TRANSPARENT | (overlay > 0 ? INDEXTOOVERLAYMASK(overlay) : 0));
        x += cx + kImageGap;
    }
    HGDIOBJ old = SelectObject(hdc, FontOr(again->font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{x, r.top, r.right - 1, r.bottom};
    DrawTextW(hdc, shown.text.c_str(), static_cast<int>(shown.text.size()), &t,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hdc, old);
}

LRESULT OnCreate(HWND hwnd, ComboExState& s, const CREATESTRUCTW* cs)
{
    // The child keeps the kind of box and the scroll bars asked of this one.
    const DWORD style = StyleOf(hwnd);
    const DWORD kind = style & CBS_DROPDOWNLIST;
    const DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (kind ? kind : CBS_DROPDOWNLIST) |
                             CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | (style & (WS_VSCROLL | CBS_AUTOHSCROLL));
    s.combo = CreateWindowExW(0, u"ComboBox", u"", childStyle, 0, 0, cs->cx, cs->cy, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr, nullptr);
    if (!s.combo)
        return -1;
    // The scroll bars are the list's; the box is as high as its child's field.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
    RECT field;
    GetWindowRect(s.combo, &field);
    SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, field.bottom - field.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return 0;
}

// The fields other than the text that the mask names.
void ApplyFields(ExItem& item, const COMBOBOXEXITEMW& in)
{
    if (in.mask & CBEIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & CBEIF_SELECTEDIMAGE)
        item.selectedImage = in.iSelectedImage;
    if (in.mask & CBEIF_OVERLAY)
        item.overlay = in.iOverlay;
    if (in.mask & CBEIF_INDENT)
        item.indent = in.iIndent;
    if (in.mask & CBEIF_LPARAM)
        item.value = in.lParam;
}

LRESULT OnInsertItem(HWND hwnd, ComboExState& s, const COMBOBOXEXITEMW* in)
{
    if (!in || !s.combo)
        return -1;
    ExItem item;
    if (in->mask & CBEIF_TEXT)
    {
        if (in->pszText == LPSTR_TEXTCALLBACKW)
            item.textCallback = true;
        else if (in->pszText)
            item.text = in->pszText;
    }
    ApplyFields(item, *in);
    if (!(in->mask & CBEIF_SELECTEDIMAGE))
        item.selectedImage = item.image;
    const INT_PTR count = static_cast<INT_PTR>(s.items.size());
    const INT_PTR at = in->iItem < 0 || in->iItem > count ? count : in->iItem;
    const auto text = item.textCallback ? std::u16string() : item.text;
    const LRESULT placed =
        SendMessageW(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
    ComboExState* again = States().Find(hwnd);
    if (placed < 0 || !again)
        return -1;
    again->items.insert(again->items.begin() + placed, std::move(item));
    NMCOMBOBOXEXW note{};
    note.hdr = NotifyHeader(hwnd, CBEN_INSERTITEM);
    note.ceItem = *in;
    note.ceItem.iItem = placed;
    SendNotify(hwnd, note.hdr);
    return placed;
}

// Tells the parent an item goes, with its value, before it leaves.
void TellDeleted(HWND hwnd, const ExItem& item, INT_PTR index)
{
    NMCOMBOBOXEXW note{};
    note.hdr = NotifyHeader(hwnd, CBEN_DELETEITEM);
    note.ceItem.mask = CBEIF_LPARAM;
    note.ceItem.iItem = index;
    note.ceItem.lParam = item.value;
    SendNotify(hwnd, note.hdr);
}

LRESULT OnDeleteItem(HWND hwnd, ComboExState& s, INT_PTR index)
{
    if (!ValidIndex(s, index))
        return CB_ERR;
    const ExItem gone = s.items[static_cast<std::size_t>(index)];
    s.items.erase(s.items.begin() + index);
    const LRESULT left = SendMessageW(s.combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    TellDeleted(hwnd, gone, index);
    return left;
}

LRESULT OnResetContent(HWND hwnd, ComboExState& s)
{
    std::vector<ExItem> gone;
    gone.swap(s.items);
    SendMessageW(s.combo, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < gone.size(); ++i)
        TellDeleted(hwnd, gone[i], static_cast<INT_PTR>(i));
    return CB_OKAY;
}

LRESULT OnGetItem(HWND hwnd, ComboExState& s, COMBOBOXEXITEMW* out)
{
    if (!out)
        return FALSE;
    INT_PTR index = out->iItem;
    if (index == -1)
        index = SendMessageW(s.combo, CB_GETCURSEL, 0, 0);
    if (!ValidIndex(s, index))
        return FALSE;
    const ExItem& item = s.items[static_cast<std::size_t>(index)];
    if (out->mask & CBEIF_TEXT)
    {
        if (item.textCallback)
        {
            const Shown shown = ShownItem(hwnd, s, static_cast<int>(index));
            CopyTextOut(shown.text, out->pszText, out->cchTextMax);
        }
        else
            CopyTextOut(item.text, out->pszText, out->cchTextMax);
    }
    ComboExState* again = States().Find(hwnd);
    if (!again || !ValidIndex(*again, index))
        return FALSE;
    const ExItem& kept = again->items[static_cast<std::size_t>(index)];
    if (out->mask & CBEIF_IMAGE)
        out->iImage = kept.image;
    if (out->mask & CBEIF_SELECTEDIMAGE)
        out->iSelectedImage = kept.selectedImage;
    if (out->mask & CBEIF_OVERLAY)
        out->iOverlay = kept.overlay;
    if (out->mask & CBEIF_INDENT)
        out->iIndent = kept.indent;
    if (out->mask & CBEIF_LPARAM)
        out->lParam = kept.value;
    return TRUE;
}

LRESULT OnSetItem(ComboExState& s, const COMBOBOXEXITEMW* in)
{
    if (!in)
        return FALSE;
    INT_PTR index = in->iItem == -1 ? SendMessageW(s.combo, CB_GETCURSEL, 0, 0) : in->iItem;
    if (!ValidIndex(s, index))
        return FALSE;
    ExItem& item = s.items[static_cast<std::size_t>(index)];
    if (in->mask & CBEIF_TEXT)
    {
        item.textCallback = in->pszText == LPSTR_TEXTCALLBACKW;
        item.text = item.textCallback || !in->pszText ? std::u16string() : std::u16string(in->pszText);
        const int selected = static_cast<int>(SendMessageW(s.combo, CB_GETCURSEL, 0, 0));
        // The child's own string follows, so that its searches and texts hold.
        SendMessageW(s.combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageW(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.text.c_str()));
        if (selected == index)
            SendMessageW(s.combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ApplyFields(item, *in);
    InvalidateRect(s.combo, nullptr, TRUE);
    return TRUE;
}

LRESULT OnMeasureItem(ComboExState& s, MEASUREITEMSTRUCT* measure)
{
    if (!measure)
        return FALSE;
    int height = FontLineHeight(s.combo ? s.combo : nullptr, s.font);
    if (s.images)
    {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        height = std::max(height, cy);
    }
    measure->itemHeight = static_cast<UINT>(height + 2);
    return TRUE;
}

// The item heights follow a new image list or font.
void Remeasure(ComboExState& s)
{
    if (!s.combo)
        return;
    MEASUREITEMSTRUCT measure{};
    OnMeasureItem(s, &measure);
    SendMessageW(s.combo, CB_SETITEMHEIGHT, 0, static_cast<LPARAM>(measure.itemHeight));
    SendMessageW(s.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<LPARAM>(measure.itemHeight));
}

LRESULT OnSize(HWND hwnd, ComboExState& s)
{
    if (!s.combo)
        return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT child;
    GetWindowRect(s.combo, &child);
    if (child.right - child.left != client.right)
        SetWindowPos(s.combo, nullptr, 0, 0, client.right, child.bottom - child.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The child's notifications as this box's own.
LRESULT OnCommand(HWND hwnd, WPARAM wParam, HWND from, ComboExState& s)
{
    if (from != s.combo)
        return 0;
    NotifyParent(hwnd, HIWORD(wParam));
    return 0;
}

LRESULT HandleComboEx(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ComboExState* s)
{
    switch (msg)
    {
    case WM_CREATE: return OnCreate(hwnd, *s, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
    {
        // The parent frees what the items hold.
        std::vector<ExItem> gone;
        gone.swap(s->items);
        for (std::size_t i = 0; i < gone.size(); ++i)
            TellDeleted(hwnd, gone[i], static_cast<INT_PTR>(i));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE: return OnSize(hwnd, *s);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (s->combo)
            SendMessageW(s->combo, WM_SETFONT, wParam, lParam);
        Remeasure(*s);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
        if (s->combo)
            SetFocus(s->combo);
        return 0;
    case WM_ENABLE:
        if (s->combo)
            EnableWindow(s->combo, wParam != 0);
        return 0;
    case WM_COMMAND: return OnCommand(hwnd, wParam, reinterpret_cast<HWND>(lParam), *s);
    case WM_DRAWITEM:
        if (const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))
            DrawItem(hwnd, *s, *dis);
        return TRUE;
    case WM_MEASUREITEM: return OnMeasureItem(*s, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (HWND parent = GetParent(hwnd))
            return SendMessageW(parent, msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case CBEM_INSERTITEMW: return OnInsertItem(hwnd, *s, reinterpret_cast<const COMBOBOXEXITEMW*>(lParam));
    case CBEM_SETIMAGELIST:
    {
        const LRESULT old = Exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam));
        Remeasure(*s);
        InvalidateRect(s->combo, nullptr, TRUE);
        return old;
    }
    case CBEM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case CBEM_GETCOMBOCONTROL: return reinterpret_cast<LRESULT>(s->combo);
    case CBEM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(GetDlgItem(s->combo, IDC_COMBOEDIT));
    case CBEM_GETITEMW: return OnGetItem(hwnd, *s, reinterpret_cast<COMBOBOXEXITEMW*>(lParam));
    case CBEM_SETITEMW: return OnSetItem(*s, reinterpret_cast<const COMBOBOXEXITEMW*>(lParam));
    case CBEM_DELETEITEM: return OnDeleteItem(hwnd, *s, static_cast<INT_PTR>(wParam));
    case CB_RESETCONTENT: return OnResetContent(hwnd, *s);
    case CB_GETITEMDATA:
        return ValidIndex(*s, static_cast<INT_PTR>(wParam)) ? s->items[wParam].value : CB_ERR;
    case CB_SETITEMDATA:
        if (!ValidIndex(*s, static_cast<INT_PTR>(wParam)))
            return CB_ERR;
        s->items[wParam].value = lParam;
        return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: return CB_ERR; // items come through CBEM_INSERTITEMW
    case CB_SETMINVISIBLE:
    case CB_GETMINVISIBLE: return s->combo ? SendMessageW(s->combo, msg, wParam, lParam) : 0;
    default:
        if (msg >= CB_GETEDITSEL && msg < CB_GETEDITSEL + 0x40 && s->combo)
            return SendMessageW(s->combo, msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void PaintComboEx(HWND, HDC, ComboExState*) {}
} // namespace

void RegisterComboBoxEx()
{
    RegisterControlClass(WC_COMBOBOXEXW,
                         ControlWindowProc<&States, &PaintComboEx, &HandleComboEx>, CS_DBLCLKS);
}
} // namespace win::controls
