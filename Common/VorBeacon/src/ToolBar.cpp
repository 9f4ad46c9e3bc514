#include "ToolBar.h"

#include "Module.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int kImagePadX = 7;      // button width beyond the image
constexpr int kImagePadY = 6;      // button height beyond the image
constexpr int kBelowTextPadY = 7;  // mode 2: image, text and this
constexpr int kLabelPad = 10;      // beyond a label's text width
constexpr int kDropDownExtra = 16; // BTNS_DROPDOWN
constexpr int kWholeDropExtra = 8; // BTNS_WHOLEDROPDOWN
constexpr int kStringChars = 512;
constexpr int kHighColourBits = 8; // above this the screen counts as high colour
constexpr COLORREF kMaskSilver = RGB(192, 192, 192);
constexpr DWORD_PTR kStartsHidden = 1;
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 24;
constexpr int kIconInset = 5; // the picture sits this far inside its place
constexpr int kPlaceholderCapacity = 12;
constexpr int kPlaceholderGrowth = 1;
constexpr double kHotGamma = 1.4;
constexpr LPCWSTR kRebarClass = u"ReBarWindow32";

enum ListSlot
{
    kSmallLow = 0,
    kLargeLow = 1,
    kSmallHigh = 2,
    kLargeHigh = 3,
};

void CopyCut(WCHAR (&out)[beacon::kRecordTextChars], const std::u16string& text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), beacon::kRecordTextChars - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

// The command string's four parts: prompt, tip, options, label.
std::vector<std::u16string> SplitCommandString(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (parts.size() < 3)
    {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            break;
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(std::min(start, text.size())));
    parts.resize(4);
    return parts;
}

std::u16string WithoutFirstAmpersand(const WCHAR* text)
{
    std::u16string s(text);
    const std::size_t at = s.find(u'&');
    if (at != std::u16string::npos)
        s.erase(at, 1);
    return s;
}

bool IsRebar(HWND hwnd)
{
    WCHAR name[64] = {};
    return hwnd && GetClassNameW(hwnd, name, 64) > 0 && std::u16string(name) == kRebarClass;
}

bool HighColourScreen()
{
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits > kHighColourBits;
}

LRESULT SetButtonInfo(CToolBarCtrl& bar, int index, TBBUTTONINFOW info)
{
    info.cbSize = sizeof info;
    info.dwMask |= TBIF_BYINDEX;
    return bar.SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}
} // namespace

// ---- CMyToolBar --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyToolBar, CToolBar)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_HELP, OnHelp)
ON_NOTIFY_REFLECT(TBN_INITCUSTOMIZE, OnInitCustomize)
ON_NOTIFY_REFLECT(TBN_GETBUTTONINFOW, OnGetButtonInfo)
ON_NOTIFY_REFLECT(TBN_QUERYINSERT, OnQueryInsert)
ON_NOTIFY_REFLECT(TBN_QUERYDELETE, OnQueryDelete)
ON_NOTIFY_REFLECT(TBN_RESET, OnReset)
ON_NOTIFY_REFLECT(TBN_TOOLBARCHANGE, OnToolbarChange)
ON_NOTIFY_REFLECT(TBN_BEGINADJUST, OnNothing)
ON_NOTIFY_REFLECT(TBN_BEGINDRAG, OnNothing)
ON_NOTIFY_REFLECT(TBN_ENDDRAG, OnNothing)
ON_NOTIFY_REFLECT(TBN_ENDADJUST, OnNothing)
ON_NOTIFY_REFLECT(TBN_CUSTHELP, OnNothing)
END_MESSAGE_MAP()

CMyToolBar::CMyToolBar() = default;

CMyToolBar::~CMyToolBar()
{
    for (auto& list : lists)
        list.reset();
    ownCurrent.reset();
}

BOOL CMyToolBar::Create(CWnd* parent, UINT resource, DWORD controlStyle, DWORD windowStyle, UINT id)
{
    resourceId = resource;
    bitmapIds[kSmallLow] = resource;
    records.clear();
    return CreateEx(parent, controlStyle | CCS_ADJUSTABLE, windowStyle, id);
}

const ToolButtonRecord* CMyToolBar::GetRecord(int i) const
{
    return i >= 0 && i < GetRecordCount() ? &records[static_cast<std::size_t>(i)] : nullptr;
}

bool CMyToolBar::ShowsLabel(const ToolButtonRecord& record) const
{
    return labelMode == beacon::kLabelsRight || labelMode == beacon::kLabelsBelow ||
           (labelMode == beacon::kLabelsRightSelected && record.showLabel);
}

BOOL CMyToolBar::LoadToolBar()
{
    if (!resourceId || !m_hWnd)
        return FALSE;
    HINSTANCE module = AfxGetResourceHandle();
    win::ToolbarTemplate resource;
    if (!win::LoadToolbarTemplate(module, MAKEINTRESOURCEW(resourceId), resource))
        return FALSE;
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (UINT command : resource.commands)
    {
        TBBUTTON b{};
        b.idCommand = static_cast<int>(command);
        b.fsStyle = command ? BTNS_BUTTON : BTNS_SEP;
        b.fsState = command ? TBSTATE_ENABLED : 0;
        b.iBitmap = command ? image++ : 0;
        buttons.push_back(b);
    }
    while (GetButtonCount() > 0)
        DeleteButton(0);
    if (!buttons.empty() && !AddButtons(static_cast<int>(buttons.size()), buttons.data()))
        return FALSE;
    SelectImageList();

    records.assign(buttons.size(), ToolButtonRecord{});
    image = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        TBBUTTON b{};
        GetButton(static_cast<int>(i), &b);
        ToolButtonRecord& record = records[i];
        record.button.idCommand = b.idCommand;
        if (b.fsStyle & BTNS_SEP)
        {
            record.button.fsStyle = b.fsStyle;
            continue;
        }
        WCHAR text[kStringChars] = {};
        LoadStringW(module, static_cast<UINT>(b.idCommand), text, kStringChars);
        std::vector<std::u16string> parts = SplitCommandString(text);
        const std::u16string& tip = parts[1];
        std::u16string label = !parts[3].empty() ? parts[3] : !tip.empty() ? tip : std::u16string(u" ");
        BYTE style = b.fsStyle;
        for (char16_t letter : parts[2])
            switch (letter)
            {
            case u'H':
                record.button.dwData = kStartsHidden;
                break;
            case u'D':
                style |= BTNS_DROPDOWN;
                break;
            case u'R':
                style |= BTNS_CHECKGROUP;
                break;
            case u'C':
                style |= BTNS_CHECK;
                break;
            case u'G':
                style |= BTNS_GROUP;
                break;
            case u'W':
                style |= BTNS_WHOLEDROPDOWN;
                break;
            case u'L':
                record.showLabel = 1;
                break;
            case u'N':
                record.keep = 1;
                break;
            default:
                break;
            }
        TBBUTTONINFOW info{};
        info.dwMask = TBIF_STYLE | TBIF_STATE;
        info.fsStyle = style;
        info.fsState = TBSTATE_ENABLED;
        SetButtonInfo(*this, static_cast<int>(i), info);
        CopyCut(record.label, label);
        CopyCut(record.tooltip, tip);
        if (!label.empty() && ShowsLabel(record))
        {
            TBBUTTONINFOW textInfo{};
            textInfo.dwMask = TBIF_TEXT;
            textInfo.pszText = record.label;
            SetButtonInfo(*this, static_cast<int>(i), textInfo);
        }
        record.button.iBitmap = image++;
        record.button.fsState = TBSTATE_ENABLED;
        record.button.fsStyle = style;
        record.button.iString = 0;
    }
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i)
        if (records[static_cast<std::size_t>(i)].button.dwData == kStartsHidden)
            DeleteButton(i);
    Relayout();
    UpdateBand();
    return TRUE;
}

void CMyToolBar::SetTextMode(int mode)
{
    labelMode = mode;
    if (m_hWnd)
    {
        if (mode == beacon::kLabelsBelow)
            ModifyStyle(TBSTYLE_LIST, 0);
        else
            ModifyStyle(0, TBSTYLE_LIST);
    }
    Relayout();
    UpdateBand();
}

BOOL CMyToolBar::SetLargeIcons(BOOL large)
{
    const BOOL previous = largeIcons;
    if (bool(large) != bool(previous))
    {
        largeIcons = large;
        SelectImageList();
        Relayout();
        UpdateBand();
    }
    return previous;
}

BOOL CMyToolBar::SetImageLists(CImageList* smallLow, CImageList* largeLow, CImageList* smallHigh,
                               CImageList* largeHigh)
{
    CImageList* given[4] = {smallLow, largeLow, smallHigh, largeHigh};
    for (int i = 0; i < 4; ++i)
        if (lists[i].get() != given[i])
        {
            if (current == lists[i].get())
                current = nullptr;
            lists[i].reset(given[i]);
        }
    SelectImageList();
    return TRUE;
}

void CMyToolBar::SetBitmapIds(UINT smallLow, UINT largeLow, UINT smallHigh, UINT largeHigh)
{
    bitmapIds[kSmallLow] = smallLow;
    bitmapIds[kLargeLow] = largeLow;
    bitmapIds[kSmallHigh] = smallHigh;
    bitmapIds[kLargeHigh] = largeHigh;
}

void CMyToolBar::SelectImageList()
{
    const bool high = HighColourScreen();
    auto hasPair = [&](int slot) { return lists[slot] != nullptr || bitmapIds[slot] != 0; };
    // The slot to use of a size: high colour first, low colour without a
    // high-colour pair or on a low-colour screen that has a low-colour pair.
    auto pick = [&](int lowSlot, int highSlot)
    { return (!hasPair(highSlot) || (!high && hasPair(lowSlot))) ? lowSlot : highSlot; };
    int slot = -1;
    if (largeIcons)
    {
        const int large = pick(kLargeLow, kLargeHigh);
        if (bitmapIds[large] || lists[large])
            slot = large;
    }
    if (slot < 0)
        slot = pick(kSmallLow, kSmallHigh);
    if (lists[slot])
    {
        SetImageList(lists[slot].get());
        return;
    }
    const UINT id = bitmapIds[slot];
    if (!id)
        return;
    HBITMAP strip = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!strip)
        return;
    BITMAP info{};
    GetObjectW(strip, sizeof info, &info);
    auto list = std::make_unique<CImageList>();
    const int side = info.bmHeight > 0 ? info.bmHeight : 1;
    list->Create(side, side, ILC_COLOR32 | ILC_MASK, info.bmWidth / side, 1);
    ImageList_AddMasked(list->GetSafeHandle(), strip, kMaskSilver);
    DeleteObject(strip);
    // The list is kept in the slot it was made for; the other slots of the
    // same id find it there through the same rule next time.
    CImageList* made = list.get();
    lists[slot] = std::move(list);
    SetImageList(made);
}

void CMyToolBar::SetImageList(CImageList* list)
{
    bool ofTheFour = false;
    for (auto& l : lists)
        ofTheFour = ofTheFour || l.get() == current;
    if (current && !ofTheFour && current != list)
        ownCurrent.reset();
    current = list;
    if (!m_hWnd)
        return;
    CToolBarCtrl::SetImageList(list);
    int cx = 0, cy = 0;
    if (list && ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy))
    {
        imageSize = CSize(cx, cy);
        SetBitmapSize(CSize(cx, cy));
        SetButtonSize(CSize(cx + kImagePadX, cy + kImagePadY));
    }
    Relayout();
    UpdateBand();
}

int CMyToolBar::ImageWidth() const
{
    int cx = 0, cy = 0;
    if (current && ImageList_GetIconSize(current->GetSafeHandle(), &cx, &cy))
        return cx;
    return imageSize.cx;
}

int CMyToolBar::ImageHeight() const
{
    int cx = 0, cy = 0;
    if (current && ImageList_GetIconSize(current->GetSafeHandle(), &cx, &cy))
        return cy;
    return imageSize.cy;
}

int CMyToolBar::TextHeight()
{
    if (!m_hWnd)
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return metrics.tmHeight;
}

int CMyToolBar::TextWidth(const std::u16string& text)
{
    if (!m_hWnd || text.empty())
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

int CMyToolBar::GetButtonWidth(int i)
{
    const ToolButtonRecord* record = GetRecord(i);
    if (!record)
        return 0;
    const int base = ImageWidth() + kImagePadX;
    const int text = TextWidth(record->label) + kLabelPad;
    int width = base;
    switch (labelMode)
    {
    case beacon::kLabelsRight:
        width = base + text;
        break;
    case beacon::kLabelsBelow:
        width = std::max(base, text);
        break;
    case beacon::kLabelsRightSelected:
        width = record->showLabel ? base + text : base;
        break;
    default:
        break;
    }
    if (record->button.fsStyle & BTNS_DROPDOWN)
        width += kDropDownExtra;
    if (record->button.fsStyle & BTNS_WHOLEDROPDOWN)
        width += kWholeDropExtra;
    return width;
}

void CMyToolBar::Relayout()
{
    if (!m_hWnd)
        return;
    const int w = ImageWidth() + kImagePadX;
    int h = ImageHeight() + kImagePadY;
    const int textHeight = TextHeight();
    if (labelMode == beacon::kLabelsRight || labelMode == beacon::kLabelsRightSelected)
        h = std::max(h, textHeight);
    else if (labelMode == beacon::kLabelsBelow)
        h = ImageHeight() + textHeight + kBelowTextPadY;
    const CSize now = GetButtonSize();
    const bool changed = now.cx != w || now.cy != h;
    if (changed)
    {
        SetButtonSize(CSize(w, h));
        if (!IsRebar(::GetParent(m_hWnd)))
        {
            // The control's own height for its buttons.
            SIZE most{};
            SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&most));
            if (most.cy > 0)
                SetButtonSize(CSize(w, most.cy));
        }
    }
    for (int i = 0; i < GetRecordCount(); ++i)
    {
        ToolButtonRecord& record = records[static_cast<std::size_t>(i)];
        if (!record.button.idCommand)
            continue;
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_SIZE | TBIF_TEXT;
        info.cx = static_cast<WORD>(GetButtonWidth(i));
        WCHAR none[1] = {0};
        info.pszText = ShowsLabel(record) ? record.label : none;
        SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(record.button.idCommand),
                    reinterpret_cast<LPARAM>(&info));
    }
    if (changed)
    {
        SendMessage(TB_AUTOSIZE);
        UpdateBand();
    }
}

void CMyToolBar::UpdateBand()
{
    // Rebars and docking frames are not part of the window layer: a bar
    // sits directly in its window, which places it itself.
}

CSize CMyToolBar::CalcFixedLayout(BOOL, BOOL horizontal)
{
    if (restorePending && !floating && horizontal)
    {
        restorePending = FALSE;
        SetTextMode(savedLabelMode);
    }
    const CSize size = GetButtonSize();
    if (!horizontal)
        return size;
    const int count = GetButtonCount();
    CRect last;
    const int width = count > 0 && GetItemRect(count - 1, &last) ? last.right : 0;
    SIZE most{};
    SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&most));
    return CSize(width, most.cy > 0 ? most.cy : size.cy);
}

CSize CMyToolBar::CalcDynamicLayout(int, DWORD mode)
{
    if (!(mode & beacon::LM_HORZDOCK) && !restorePending)
    {
        savedLabelMode = labelMode;
        restorePending = TRUE;
        SetTextMode(beacon::kLabelsNone);
    }
    return CalcFixedLayout(FALSE, (mode & beacon::LM_HORZ) != 0 && !floating && (mode & beacon::LM_HORZDOCK));
}

void CMyToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!updateStates || !m_hWnd)
        return;
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        if (!GetButton(i, &b) || (b.fsStyle & BTNS_SEP))
            continue;
        CMyToolCmdUI state;
        state.m_nID = static_cast<UINT>(b.idCommand);
        state.m_nIndex = static_cast<UINT>(i);
        state.m_pOther = this;
        // The bar's own handlers first, then the target's routing.
        if (OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        if (target && target->OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        if (disableIfNoHandler)
            state.Enable(FALSE);
    }
}

BOOL CMyToolBar::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd)
    {
        const bool shiftF10 = (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
                              msg->wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000);
        if (shiftF10 || msg->message == WM_CONTEXTMENU)
            return TRUE;
    }
    return CToolBar::PreTranslateMessage(msg);
}

BOOL CMyToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TTN_NEEDTEXTW)
    {
        auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (tip->uFlags & TTF_IDISHWND)
            return FALSE;
        for (const ToolButtonRecord& record : records)
            if (record.button.idCommand != 0 &&
                static_cast<UINT_PTR>(record.button.idCommand) == header->idFrom)
            {
                lstrcpynW(tip->szText, record.tooltip, static_cast<int>(std::size(tip->szText)));
                tip->lpszText = tip->szText;
                if (result)
                    *result = TRUE;
                return TRUE;
            }
        return FALSE;
    }
    return CToolBar::OnNotify(wParam, lParam, result);
}

void CMyToolBar::OnDestroy()
{
    records.clear();
    CToolBar::OnDestroy();
}

void CMyToolBar::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

LRESULT CMyToolBar::OnHelp(WPARAM, LPARAM lParam)
{
    auto* help = reinterpret_cast<HELPINFO*>(lParam);
    if (!help)
        return FALSE;
    help->dwContextId = static_cast<DWORD_PTR>(GetDlgCtrlID());
    POINT at = help->MousePos;
    ::ScreenToClient(m_hWnd, &at);
    const int hit = HitTest(&at);
    TBBUTTON b{};
    if (hit >= 0 && GetButton(hit, &b))
        help->dwContextId = static_cast<DWORD_PTR>(b.idCommand);
    if (CWnd* parent = GetParent())
        return parent->SendMessage(WM_HELP, 0, lParam);
    return FALSE;
}

void CMyToolBar::OnInitCustomize(NMHDR*, LRESULT* result)
{
    *result = TBNRF_HIDEHELP;
}

void CMyToolBar::OnGetButtonInfo(NMHDR* header, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMTOOLBARW*>(header);
    const ToolButtonRecord* record = GetRecord(nm->iItem);
    if (!record)
    {
        *result = FALSE;
        return;
    }
    nm->tbButton = record->button;
    const std::u16string text = WithoutFirstAmpersand(record->label[0] ? record->label : record->tooltip);
    if (nm->pszText && nm->cchText > 0)
        lstrcpynW(nm->pszText, text.c_str(), nm->cchText);
    *result = TRUE;
}

void CMyToolBar::OnQueryInsert(NMHDR*, LRESULT* result)
{
    *result = floating ? FALSE : TRUE;
}

void CMyToolBar::OnQueryDelete(NMHDR* header, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMTOOLBARW*>(header);
    for (const ToolButtonRecord& record : records)
        if (record.button.idCommand != 0 && record.button.idCommand == nm->tbButton.idCommand)
        {
            *result = record.keep ? FALSE : (floating ? FALSE : TRUE);
            return;
        }
    *result = TRUE;
}

void CMyToolBar::SetButtonsFromRecords()
{
    std::vector<TBBUTTON> buttons;
    for (const ToolButtonRecord& record : records)
        buttons.push_back(record.button);
    if (!buttons.empty())
        AddButtons(static_cast<int>(buttons.size()), buttons.data());
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].button.idCommand && ShowsLabel(records[i]))
        {
            TBBUTTONINFOW info{};
            info.dwMask = TBIF_TEXT;
            info.pszText = records[i].label;
            SetButtonInfo(*this, static_cast<int>(i), info);
        }
}

void CMyToolBar::OnReset(NMHDR*, LRESULT* result)
{
    while (GetButtonCount() > 0)
        DeleteButton(0);
    SetButtonsFromRecords();
    for (int i = GetRecordCount() - 1; i >= 0; --i)
        if (records[static_cast<std::size_t>(i)].button.dwData == kStartsHidden)
            DeleteButton(i);
    Relayout();
    UpdateBand();
    *result = TRUE;
}

void CMyToolBar::OnToolbarChange(NMHDR*, LRESULT* result)
{
    Relayout();
    UpdateBand();
    *result = 0;
}

void CMyToolBar::OnNothing(NMHDR*, LRESULT* result)
{
    *result = 0;
}

// ---- CMyToolCmdUI --------------------------------------------------------------------------------------

void CMyToolCmdUI::Enable(BOOL on)
{
    m_bEnableChanged = TRUE;
    m_bEnabled = on;
    if (auto* bar = dynamic_cast<CMyToolBar*>(m_pOther))
        bar->EnableButton(static_cast<int>(m_nID), on);
}

void CMyToolCmdUI::SetCheck(int check)
{
    m_nCheck = check;
    if (auto* bar = dynamic_cast<CMyToolBar*>(m_pOther))
        bar->CheckButton(static_cast<int>(m_nID), check != 0);
}

// ---- CMyToolBarEx ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyToolBarEx, CMyToolBar)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
LUMIO_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, (void)0)
END_MESSAGE_MAP()

CMyToolBarEx::CMyToolBarEx() = default;
CMyToolBarEx::~CMyToolBarEx() = default;

void CMyToolBarEx::SetCommandIcon(UINT command, UINT icon)
{
    commandIcons[command] = icon;
}

void CMyToolBarEx::BuildPlaceholderImageLists()
{
    auto small = std::make_unique<CImageList>();
    auto large = std::make_unique<CImageList>();
    small->Create(kSmallIcon, kSmallIcon, ILC_COLOR32, kPlaceholderCapacity, kPlaceholderGrowth);
    large->Create(kLargeIcon, kLargeIcon, ILC_COLOR32, kPlaceholderCapacity, kPlaceholderGrowth);
    SetImageLists(nullptr, nullptr, small.release(), large.release());
}

void CMyToolBarEx::ShowLabels(bool show)
{
    SetTextMode(show ? beacon::kLabelsBelow : beacon::kLabelsNone);
}

HBITMAP CMyToolBarEx::GetCommandBitmap(UINT icon)
{
    const int side = largeIcons ? kLargeIcon : kSmallIcon;
    auto& cache = largeIcons ? largeBitmaps : smallBitmaps;
    auto found = cache.find(icon);
    if (found == cache.end())
        found = cache.emplace(icon, LoadIconBitmap(beacon::ResourceModule(), icon, side, side)).first;
    return found->second;
}

HBITMAP CMyToolBarEx::LoadIconBitmap(HINSTANCE module, UINT icon, int width, int height)
{
    // The layer's icons hold 32-bit pictures with straight alpha: the first
    // of exactly this size, or none.
    return win::LoadIconImage(module, MAKEINTRESOURCEW(icon), width, height, nullptr);
}

void CMyToolBarEx::DrawIconBitmap(CDC* dc, CPoint at, HBITMAP bitmap, int look, int width, int height)
{
    DIBSECTION source{};
    if (!dc || !bitmap || GetObjectW(bitmap, sizeof source, &source) < static_cast<int>(sizeof(BITMAP)) ||
        !source.dsBm.bmBits || source.dsBm.bmBitsPixel != 32)
        return;
    const int sourceWidth = source.dsBm.bmWidth;
    const int sourceHeight = std::abs(source.dsBm.bmHeight);
    if (width == 0)
        width = sourceWidth;
    if (height == 0)
        height = sourceHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
        return;
    const auto* in = static_cast<const BYTE*>(source.dsBm.bmBits);
    auto* out = static_cast<BYTE*>(bits);
    const int rows = std::min(height, sourceHeight);
    const int columns = std::min(width, sourceWidth);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const BYTE* p =
                in + static_cast<std::size_t>(y) * source.dsBm.bmWidthBytes + static_cast<std::size_t>(x) * 4;
            BYTE* q = out + (static_cast<std::size_t>(y) * width + x) * 4;
            int blue = p[0], green = p[1], red = p[2];
            const int alpha = p[3];
            if (look == beacon::kLookHot)
            {
                auto lift = [](int c) { return static_cast<int>(std::pow(c / 255.0, kHotGamma) * 255.0); };
                blue = lift(blue);
                green = lift(green);
                red = lift(red);
            }
            else if (look == beacon::kLookDisabled)
            {
                const int grey =
                    static_cast<int>(std::sqrt((0.587 * green + 0.299 * red + 0.114 * blue) / 255.0) * 255.0);
                blue = green = red = grey;
            }
            q[0] = static_cast<BYTE>(MulDiv(blue, alpha, 255));
            q[1] = static_cast<BYTE>(MulDiv(green, alpha, 255));
            q[2] = static_cast<BYTE>(MulDiv(red, alpha, 255));
            q[3] = static_cast<BYTE>(alpha);
        }
    HDC memory = CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = SelectObject(memory, section);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc->m_hDC, at.x + kIconInset, at.y + kIconInset, width, height, memory, 0, 0, width, height,
                 blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

void CMyToolBarEx::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage)
    {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        *result = CDRF_DODEFAULT;
        return;
    }
    *result = CDRF_SKIPDEFAULT;
    const auto icon = commandIcons.find(static_cast<UINT>(draw->nmcd.dwItemSpec));
    if (icon == commandIcons.end())
        return;
    HBITMAP bitmap = GetCommandBitmap(icon->second);
    if (!bitmap)
        return;
    const int side = largeIcons ? kLargeIcon : kSmallIcon;
    const RECT& r = draw->nmcd.rc;
    const int offset = (labelMode == beacon::kLabelsBelow || labelMode == beacon::kLabelsRightSelected)
                           ? (r.right - r.left - side - kLabelPad) / 2
                           : 0;
    CPoint at(r.left + offset, r.top - 2);
    const UINT state = draw->nmcd.uItemState;
    if (state & (CDIS_SELECTED | CDIS_CHECKED))
        at.Offset(1, 1);
    const int look = state == CDIS_DISABLED ? beacon::kLookDisabled
                     : state == CDIS_HOT    ? beacon::kLookHot
                                            : beacon::kLookNormal;
    DrawIconBitmap(CDC::FromHandle(draw->nmcd.hdc), at, bitmap, look, side, side);
}

CSize CMyToolBarEx::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout(FALSE, (mode & beacon::LM_HORZ) != 0);
}

CPopupBrowserToolBar::~CPopupBrowserToolBar()
{
    for (auto* cache : {&smallBitmaps, &largeBitmaps})
    {
        for (auto& entry : *cache)
            if (entry.second)
                DeleteObject(entry.second);
        cache->clear();
    }
}
