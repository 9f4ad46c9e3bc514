// The property sheet: a modal dialog built in memory around the largest
// page, its tab control choosing the page shown.

#include "Platform/windows/PropertySheet.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <vector>

namespace
{
// Dialog units of the sheet's frame around the pages.
constexpr short kMargin = 4;       // around the tab control
constexpr short kTabStrip = 16;    // the tabs above a page
constexpr short kPageInset = 4;    // between the tab control's frame and a page
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;

struct SheetPage
{
    PROPSHEETPAGEW record{}; // what the page's WM_INITDIALOG points at
    win::DialogTemplate layout;
    HWND window = nullptr;
};

struct SheetState
{
    std::vector<SheetPage> pages;
    HWND sheet = nullptr;
    HWND tab = nullptr;
    int current = -1;
    UINT startPage = 0;
};

LRESULT Tell(SheetState& s, int page, UINT code)
{
    HWND window = s.pages[static_cast<std::size_t>(page)].window;
    if (!window)
        return 0;
    PSHNOTIFY note{};
    note.hdr.hwndFrom = s.sheet;
    note.hdr.idFrom = 0;
    note.hdr.code = code;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
    SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    return GetWindowLongPtrW(window, DWLP_MSGRESULT);
}

// Where the pages go: the tab control's display area in sheet coordinates.
RECT PageArea(const SheetState& s)
{
    RECT r{};
    GetWindowRect(s.tab, &r);
    MapWindowPoints(nullptr, s.sheet, reinterpret_cast<POINT*>(&r), 2);
    SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

HWND MakePage(SheetState& s, int index)
{
    SheetPage& page = s.pages[static_cast<std::size_t>(index)];
    if (page.window)
        return page.window;
    win::DialogTemplate child = page.layout;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER |
                                   WS_VISIBLE)) |
                  WS_CHILD | DS_CONTROL;
    child.exStyle |= WS_EX_CONTROLPARENT;
    child.caption.clear();
    page.window = CreateDialogIndirectParamW(page.record.hInstance, &child, s.sheet, page.record.pfnDlgProc,
                                             reinterpret_cast<LPARAM>(&page.record));
    if (page.window)
    {
        SetWindowLongPtrW(page.window, GWLP_ID, IDC_PROPSHEET_FIRST_PAGE + index);
        const RECT area = PageArea(s);
        SetWindowPos(page.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
    }
    return page.window;
}

void ShowPage(SheetState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.pages.size()))
        return;
    HWND window = MakePage(s, index);
    if (s.current >= 0 && s.current != index)
        if (HWND old = s.pages[static_cast<std::size_t>(s.current)].window)
            ShowWindow(old, SW_HIDE);
    s.current = index;
    SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (window)
    {
        Tell(s, index, PSN_SETACTIVE);
        ShowWindow(window, SW_SHOW);
    }
}

// Apply: the shown page may refuse to be left; then every page made hears
// PSN_APPLY, and one that answers invalid is shown and keeps the sheet open.
bool Apply(SheetState& s)
{
    if (s.current >= 0 && Tell(s, s.current, PSN_KILLACTIVE))
        return false;
    for (int i = 0; i < static_cast<int>(s.pages.size()); ++i)
        if (Tell(s, i, PSN_APPLY) == PSNRET_INVALID)
        {
            ShowPage(s, i);
            return false;
        }
    return true;
}

INT_PTR SheetProc(HWND sheet, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<SheetState*>(GetWindowLongPtrW(sheet, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        s = reinterpret_cast<SheetState*>(lParam);
        SetWindowLongPtrW(sheet, DWLP_USER, lParam);
        s->sheet = sheet;
        s->tab = GetDlgItem(sheet, IDC_PROPSHEET_TAB);
        for (std::size_t i = 0; i < s->pages.size(); ++i)
        {
            const SheetPage& page = s->pages[i];
            std::u16string title = (page.record.dwFlags & PSP_USETITLE) && page.record.pszTitle
                                       ? std::u16string(page.record.pszTitle)
                                       : page.layout.caption;
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            SendMessageW(s->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        ShowPage(*s, static_cast<int>(std::min<std::size_t>(s->startPage, s->pages.size() - 1)));
        return TRUE;
    }
    case WM_NOTIFY:
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!s || !hdr || hdr->hwndFrom != s->tab)
            return FALSE;
        if (hdr->code == TCN_SELCHANGING)
        {
            // A page that refuses to be left keeps its tab.
            SetWindowLongPtrW(sheet, DWLP_MSGRESULT, s->current >= 0 && Tell(*s, s->current, PSN_KILLACTIVE));
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE)
        {
            ShowPage(*s, static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0)));
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (!s)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDOK:
            if (Apply(*s))
                EndDialog(sheet, 1);
            return TRUE;
        case IDC_PROPSHEET_APPLY: Apply(*s); return TRUE;
        case IDCANCEL:
            for (int i = 0; i < static_cast<int>(s->pages.size()); ++i)
                Tell(*s, i, PSN_RESET);
            EndDialog(sheet, 0);
            return TRUE;
        case IDC_PROPSHEET_HELP:
            if (s->current >= 0)
                Tell(*s, s->current, PSN_HELP);
            return TRUE;
        default: return FALSE;
        }
    case PSM_SETCURSEL:
        if (s && static_cast<int>(wParam) != s->current &&
            !(s->current >= 0 && Tell(*s, s->current, PSN_KILLACTIVE)))
            ShowPage(*s, static_cast<int>(wParam));
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case PSM_PRESSBUTTON:
    {
        const int command = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL : IDC_PROPSHEET_HELP;
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        return TRUE;
    }
    case PSM_GETTABCONTROL:
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(s ? s->tab : nullptr));
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT,
                          reinterpret_cast<LONG_PTR>(s && s->current >= 0
                                                         ? s->pages[static_cast<std::size_t>(s->current)].window
                                                         : nullptr));
        return TRUE;
    default: return FALSE;
    }
}

win::DialogItemTemplate Button(UINT id, const char16_t* text, short x, short y, bool isDefault)
{
    win::DialogItemTemplate b;
    b.className = u"Button";
    b.id = id;
    b.text = text;
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.x = x;
    b.y = y;
    b.cx = kButtonWidth;
    b.cy = kButtonHeight;
    return b;
}
} // namespace

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    if (!header || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp || header->nPages == 0)
        return -1;
    SheetState state;
    state.startPage = header->nStartPage;
    short width = 0, height = 0;
    for (UINT i = 0; i < header->nPages; ++i)
    {
        SheetPage page;
        page.record = header->ppsp[i];
        if (page.record.dwFlags & PSP_DLGINDIRECT)
        {
            if (!page.record.pResource)
                return -1;
            page.layout = *page.record.pResource;
        }
        else if (!win::LoadDialogTemplate(page.record.hInstance, page.record.pszTemplate, page.layout))
            return -1;
        width = std::max(width, page.layout.cx);
        height = std::max(height, page.layout.cy);
        state.pages.push_back(std::move(page));
    }

    // The sheet: the tab control around the pages, the buttons below at the right.
    win::DialogTemplate sheet;
    sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    sheet.exStyle = WS_EX_CONTROLPARENT;
    sheet.caption = header->pszCaption ? header->pszCaption : u"";
    sheet.fontFace = state.pages.front().layout.fontFace;
    sheet.fontPoints = state.pages.front().layout.fontPoints;
    win::DialogItemTemplate tab;
    tab.className = WC_TABCONTROLW;
    tab.id = IDC_PROPSHEET_TAB;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    tab.x = kMargin;
    tab.y = kMargin;
    tab.cx = static_cast<short>(width + 2 * kPageInset);
    tab.cy = static_cast<short>(height + kTabStrip + 2 * kPageInset);
    sheet.items.push_back(tab);
    const short buttonsY = static_cast<short>(tab.y + tab.cy + kMargin + 2);
    std::vector<std::pair<UINT, const char16_t*>> buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    if (!(header->dwFlags & PSH_NOAPPLYNOW))
        buttons.emplace_back(IDC_PROPSHEET_APPLY, u"&Apply");
    if (header->dwFlags & PSH_HASHELP)
        buttons.emplace_back(IDC_PROPSHEET_HELP, u"Help");
    sheet.cx = static_cast<short>(tab.cx + 2 * kMargin);
    sheet.cy = static_cast<short>(buttonsY + kButtonHeight + kMargin + 2);
    short x = static_cast<short>(sheet.cx - kMargin - static_cast<short>(buttons.size()) * (kButtonWidth + kButtonGap) +
                                 kButtonGap);
    for (const auto& [id, text] : buttons)
    {
        sheet.items.push_back(Button(id, text, x, buttonsY, id == IDOK));
        x = static_cast<short>(x + kButtonWidth + kButtonGap);
    }
    return DialogBoxIndirectParamW(header->hInstance, &sheet, header->hwndParent, SheetProc,
                                   reinterpret_cast<LPARAM>(&state));
}
