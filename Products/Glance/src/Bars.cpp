#include "Products/Glance/Bars.h"

#include "Products/Glance/PopupMenu.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/Toolbar.h"

#include <algorithm>

namespace
{
// Style 0x56001945: WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN,
// TBSTYLE_LIST, TBSTYLE_FLAT, TBSTYLE_TOOLTIPS, CCS_NODIVIDER, CCS_NORESIZE, CCS_TOP.
constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST |
                                TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP;
constexpr COLORREF kMaskColour = RGB(255, 0, 255);
constexpr int kTextPaddingWithoutImage = 15; // TB_SETPADDING's horizontal value when a button has no image
constexpr int kLongestButtonText = 260;
constexpr int kLongestResourceText = 519;

// Bar palette entries of the tool bars.
enum ToolBarColour
{
    kToolBarTop = 18,
    kToolBarBottom = 19,
    kToolHotTop = 20,
    kToolHotBottom = 21,
    kToolHotFrame = 22,
    kToolTextHot = 23,
    kToolTextDisabled = 24,
    kToolTextEnabled = 25,
};

void FrameWith(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// Channel weights of the grey: 30 % red, 59 % green, 11 % blue.
BYTE GreyOf(BYTE r, BYTE g, BYTE b) { return static_cast<BYTE>(0.30 * r + 0.59 * g + 0.11 * b); }
} // namespace

void GreyBitmap(HBITMAP bitmap)
{
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
        return;
    const int bits = section.dsBm.bmBitsPixel;
    if (bits != 24 && bits != 32)
        return;
    const int bytes = bits / 8;
    const int width = section.dsBm.bmWidth;
    const int height = std::abs(section.dsBm.bmHeight);
    const int stride = ((width * bits + 31) / 32) * 4;
    auto* rows = static_cast<BYTE*>(section.dsBm.bmBits);
    for (int y = 0; y < height; ++y)
    {
        BYTE* p = rows + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += bytes)
        {
            // Stored blue, green, red.
            if (p[2] == 255 && p[1] == 0 && p[0] == 255)
                continue;
            p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
        }
    }
}

namespace glance
{
// ---- CToolBar ----------------------------------------------------------------------------------------------------

CToolBar::~CToolBar()
{
    Destroy();
    DestroyLists();
}

void CToolBar::DestroyLists()
{
    if (colourList)
        ImageList_Destroy(colourList);
    if (greyList)
        ImageList_Destroy(greyList);
    colourList = greyList = nullptr;
}

HWND CToolBar::Create(HWND parent)
{
    try
    {
        if (!CreateEx(0, TOOLBARCLASSNAMEW, nullptr, kToolBarStyle, 0, 0, 0, 0, parent, nullptr, nullptr))
            throw CWinException(u"Failed to Create Tool Bar");
        SendMessageW(GetHwnd(), TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    }
    catch (const CWinException&)
    {
    }
    return GetHwnd();
}

HIMAGELIST CToolBar::MakeList(HBITMAP bitmap)
{
    HIMAGELIST list = ImageList_Create(kImageSide, kImageSide, ILC_COLOR24 | ILC_MASK, 0, count);
    if (list && bitmap)
        ImageList_AddMasked(list, bitmap, kMaskColour);
    return list;
}

void CToolBar::SetButtons(HINSTANCE from, int bitmapId, const std::vector<ToolButtonDef>& table)
{
    try
    {
        module = from;
        definitions = table;
        count = static_cast<int>(definitions.size());
        HWND bar = GetHwnd();
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        while (SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) > 0 && SendMessageW(bar, TB_DELETEBUTTON, 0, 0))
        {
        }
        if (!SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(kImageSide, kImageSide)))
            throw CWinException(u"CToolBar::SetButtons  .. TB_SETBITMAPSIZE failed ");
        DestroyLists();
        auto load = [&] {
            return static_cast<HBITMAP>(
                LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        };
        HBITMAP colour = load();
        colourList = MakeList(colour);
        if (colour)
            DeleteObject(colour);
        HBITMAP grey = load();
        if (grey)
            GreyBitmap(grey);
        greyList = MakeList(grey);
        if (grey)
            DeleteObject(grey);
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(colourList));
        static const WCHAR kEmpty[2] = {0, 0};
        const LRESULT emptyText = SendMessageW(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(kEmpty));

        std::vector<TBBUTTON> buttons(definitions.size());
        bool withoutImage = false;
        int image = 0;
        for (std::size_t i = 0; i < definitions.size(); ++i)
        {
            const ToolButtonDef& d = definitions[i];
            TBBUTTON& b = buttons[i];
            b = TBBUTTON{};
            if (d.style == kToolSeparatorStyle)
            {
                b.fsStyle = BTNS_SEP;
                continue;
            }
            b.iString = emptyText;
            if (d.flags & kToolButtonText)
            {
                WCHAR text[kLongestResourceText + 1] = {}; // ends with two zeros: a one-text list
                LoadStringW(module, d.text, text, kLongestResourceText);
                b.iString = SendMessageW(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(text));
            }
            const bool withImage = (d.flags & kToolButtonImage) != 0;
            withoutImage |= !withImage;
            b.iBitmap = withImage ? image : I_IMAGENONE;
            b.idCommand = static_cast<int>(d.command);
            b.fsState = (d.flags & kToolButtonLabel) ? 0 : static_cast<BYTE>(d.state);
            b.fsStyle = static_cast<BYTE>(d.style);
            b.dwData = (static_cast<DWORD_PTR>(d.flags & 0xFFFF) << 16) | (withImage ? static_cast<DWORD>(image) : 0xFFFF);
            ++image;
        }
        if (!SendMessageW(bar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())))
            throw CWinException(u"CToolBar::SetButtons  .. TB_ADDBUTTONS failed ");
        SendMessageW(bar, TB_AUTOSIZE, 0, 0);
        if (withoutImage)
        {
            const LRESULT padding = SendMessageW(bar, TB_GETPADDING, 0, 0);
            SendMessageW(bar, TB_SETPADDING, 0, MAKELPARAM(kTextPaddingWithoutImage, HIWORD(padding)));
        }
    }
    catch (const CWinException&)
    {
    }
}

void CToolBar::EnableButton(UINT command) { SetButtonEnabled(command, true); }

void CToolBar::DisableButton(UINT command) { SetButtonEnabled(command, false); }

// A label is left alone; another button keeps its new state in its definition.
void CToolBar::SetButtonEnabled(UINT command, bool enabled)
{
    for (ToolButtonDef& d : definitions)
        if (d.command == command)
        {
            if (d.flags & kToolButtonLabel)
                return;
            d.state = enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
            break;
        }
    SendMessageW(GetHwnd(), TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

int CToolBar::GetMaxWidth()
{
    SIZE size{};
    SendMessageW(GetHwnd(), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size.cx;
}

LRESULT CToolBar::OnNotify(WPARAM, LPARAM lParam)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    return hdr && hdr->code == NM_CUSTOMDRAW ? OnCustomDraw(lParam) : 0;
}

LRESULT CToolBar::OnCustomDraw(LPARAM lParam)
{
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(lParam);
    HDC dc = cd->nmcd.hdc;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
    {
        RECT all{};
        GetClientRect(GetHwnd(), &all);
        GradientRect(dc, all, BarColor(kToolBarTop), BarColor(kToolBarBottom), kGradientVertical);
        return CDRF_NOTIFYITEMDRAW;
    }
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    RECT r = cd->nmcd.rc;
    InflateRect(&r, -1, -1);
    const auto data = static_cast<DWORD>(cd->nmcd.lItemlParam);
    const int image = static_cast<short>(LOWORD(data));
    const bool label = (HIWORD(data) & kToolButtonLabel) != 0;
    const bool hot = (cd->nmcd.uItemState & (CDIS_HOT | CDIS_SELECTED)) != 0;
    if (hot || label)
    {
        GradientRect(dc, r, BarColor(kToolHotTop), BarColor(kToolHotBottom), kGradientVertical);
        FrameWith(dc, r, BarColor(kToolHotFrame));
    }
    const WPARAM command = cd->nmcd.dwItemSpec;
    const LRESULT state = SendMessageW(GetHwnd(), TB_GETSTATE, command, 0);
    const bool enabled = state >= 0 && (state & TBSTATE_ENABLED);
    HIMAGELIST list = enabled ? colourList : greyList;
    const LRESULT length = SendMessageW(GetHwnd(), TB_GETBUTTONTEXTW, command, 0);
    if (length >= 1 && length <= kLongestButtonText)
    {
        WCHAR text[kLongestButtonText + 1] = {};
        SendMessageW(GetHwnd(), TB_GETBUTTONTEXTW, command, reinterpret_cast<LPARAM>(text));
        const bool strong = (state >= 0 && (state & (TBSTATE_CHECKED | TBSTATE_PRESSED))) || hot || label;
        SetTextColor(dc, BarColor(strong ? kToolTextHot : enabled ? kToolTextEnabled : kToolTextDisabled));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, BarFont());
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(length), &extent);
        const int width = r.right - r.left, height = r.bottom - r.top;
        int start = r.left + (width - extent.cx) / 2;
        if (image >= 0)
        {
            const int gap = (width - extent.cx - kImageSide) / 3;
            ImageList_Draw(list, image, dc, r.left + gap, r.top + (height - kImageSide) / 2, ILD_TRANSPARENT);
            start = r.left + 2 * gap + kImageSide;
        }
        RECT place{start, r.top, r.right, r.bottom};
        DrawTextW(dc, text, static_cast<int>(length), &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        SelectObject(dc, oldFont);
    }
    else if (image >= 0)
        ImageList_Draw(list, image, dc, r.left + (r.right - r.left - kImageSide) / 2,
                       r.top + (r.bottom - r.top - kImageSide) / 2, ILD_TRANSPARENT);
    return CDRF_SKIPDEFAULT;
}
} // namespace glance
