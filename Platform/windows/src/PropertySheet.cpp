// The property sheet: a modal dialog built in memory around the largest
// page, its tab control choosing the page shown; or, as a wizard, the pages
// one after another under a header band, with Back, Next and Finish.

#include "Platform/windows/PropertySheet.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/DialogItem.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <memory>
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
// The wizard's header band and its separators.
constexpr short kHeaderHeight = 34;
constexpr short kHeaderTextLeft = 14;
constexpr short kHeaderBitmapWidth = 40;
constexpr short kSeparator = 2;
constexpr short kWizardInset = 7; // around a page with a header
constexpr short kWizardButtonGap = 0; // Back and Next touch, as in every wizard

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
    bool wizard = false;
    DWORD flags = 0;
    PFNPROPSHEETCALLBACK callback = nullptr;
    HBITMAP watermark = nullptr;
    HBITMAP header = nullptr;
    std::vector<std::u16string> titles, subtitles; // the pages' header texts
    DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
    bool finishText = false; // PSM_SETFINISHTEXT hid Back and Next
    bool modeless = false;   // made with PSH_MODELESS: freed with its window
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

// Where the pages go: the tab control's display area in sheet coordinates;
// in a wizard below the header band (or in its place for a page that hides
// it), above the buttons' separator.
RECT WizardArea(const SheetState& s, bool hidesHeader)
{
    RECT client{};
    GetClientRect(s.sheet, &client);
    RECT units{kWizardInset, kHeaderHeight + kSeparator + kWizardInset, kWizardInset,
               kButtonHeight + 2 * kMargin + kSeparator + kWizardInset};
    MapDialogRect(s.sheet, &units);
    RECT bottom{0, 0, 0, kButtonHeight + 2 * kMargin + kSeparator};
    MapDialogRect(s.sheet, &bottom);
    if (hidesHeader)
        return RECT{0, 0, client.right, client.bottom - bottom.bottom};
    return RECT{units.left, units.top, client.right - units.right, client.bottom - units.bottom};
}

bool HidesHeader(const SheetState& s, int index)
{
    return (s.pages[static_cast<std::size_t>(index)].record.dwFlags & PSP_HIDEHEADER) != 0;
}

RECT PageArea(const SheetState& s, int index)
{
    if (s.wizard)
        return WizardArea(s, HidesHeader(s, index));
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
    if ((page.record.dwFlags & PSP_USECALLBACK) && page.record.pfnCallback)
        page.record.pfnCallback(nullptr, PSPCB_CREATE, &page.record);
    page.window = CreateDialogIndirectParamW(page.record.hInstance, &child, s.sheet, page.record.pfnDlgProc,
                                             reinterpret_cast<LPARAM>(&page.record));
    if (page.window)
    {
        SetWindowLongPtrW(page.window, GWLP_ID, IDC_PROPSHEET_FIRST_PAGE + index);
        RECT area = PageArea(s, index);
        // A page without a header leaves the watermark its room at the left.
        if (s.wizard && HidesHeader(s, index) && s.watermark)
            if (HWND mark = GetDlgItem(s.sheet, IDC_PROPSHEET_WATERMARK))
            {
                RECT m{};
                GetWindowRect(mark, &m);
                area.left += m.right - m.left;
            }
        SetWindowPos(page.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
    }
    return page.window;
}

// The wizard's buttons as PSM_SETWIZBUTTONS and PSM_SETFINISHTEXT left them.
void ShowWizardButtons(SheetState& s)
{
    HWND back = GetDlgItem(s.sheet, ID_WIZBACK), next = GetDlgItem(s.sheet, ID_WIZNEXT),
         finish = GetDlgItem(s.sheet, ID_WIZFINISH);
    const bool finishShows = s.finishText || (s.buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) ||
                             (s.flags & PSH_WIZARDHASFINISH);
    const bool nextShows = !s.finishText && !(s.buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
    ShowWindow(back, s.finishText ? SW_HIDE : SW_SHOW);
    EnableWindow(back, (s.buttons & PSWIZB_BACK) != 0);
    ShowWindow(next, nextShows ? SW_SHOW : SW_HIDE);
    EnableWindow(next, (s.buttons & PSWIZB_NEXT) != 0);
    ShowWindow(finish, finishShows ? SW_SHOW : SW_HIDE);
    EnableWindow(finish, s.finishText || (s.buttons & PSWIZB_FINISH) || (s.flags & PSH_WIZARDHASFINISH));
    SendMessageW(s.sheet, DM_SETDEFID, nextShows ? ID_WIZNEXT : ID_WIZFINISH, 0);
}

// The header band shows the page's texts, or gives way to a page that hides it.
void ShowHeader(SheetState& s, int index)
{
    const bool hidden = HidesHeader(s, index);
    for (int id : {IDC_PROPSHEET_HEADER_TITLE, IDC_PROPSHEET_HEADER_SUBTITLE, IDC_PROPSHEET_HEADER_BITMAP})
        if (HWND part = GetDlgItem(s.sheet, id))
            ShowWindow(part, hidden ? SW_HIDE : SW_SHOW);
    if (HWND line = GetDlgItem(s.sheet, IDC_PROPSHEET_HEADER_LINE))
        ShowWindow(line, hidden ? SW_HIDE : SW_SHOW);
    if (HWND mark = GetDlgItem(s.sheet, IDC_PROPSHEET_WATERMARK))
        ShowWindow(mark, hidden ? SW_SHOW : SW_HIDE);
    SetDlgItemTextW(s.sheet, IDC_PROPSHEET_HEADER_TITLE, s.titles[static_cast<std::size_t>(index)].c_str());
    SetDlgItemTextW(s.sheet, IDC_PROPSHEET_HEADER_SUBTITLE, s.subtitles[static_cast<std::size_t>(index)].c_str());
}

// Shows the page; false when a wizard's page answered PSN_SETACTIVE with -1
// (it is hidden again and the one shown before stays).
bool ShowPage(SheetState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.pages.size()))
        return false;
    HWND window = MakePage(s, index);
    if (s.wizard)
    {
        if (!window)
            return false;
        const int before = s.current;
        s.current = index;
        if (Tell(s, index, PSN_SETACTIVE) == -1)
        {
            s.current = before;
            return false;
        }
        if (before >= 0 && before != index)
            if (HWND old = s.pages[static_cast<std::size_t>(before)].window)
                ShowWindow(old, SW_HIDE);
        ShowHeader(s, index);
        ShowWindow(window, SW_SHOW);
        return true;
    }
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
    return true;
}

// The index of the page made from template `id`; -1 when none is.
int PageOfTemplate(const SheetState& s, LRESULT id)
{
    for (std::size_t i = 0; i < s.pages.size(); ++i)
    {
        const PROPSHEETPAGEW& r = s.pages[i].record;
        if (!(r.dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(r.pszTemplate) &&
            reinterpret_cast<ULONG_PTR>(r.pszTemplate) == static_cast<ULONG_PTR>(id))
            return static_cast<int>(i);
    }
    return -1;
}

// Ends the sheet: a modal one returns `result`; a modeless one goes, its
// result noted first (what it hears as it goes may ask PSM_GETRESULT).
void EndSheet(SheetState& s, INT_PTR result)
{
    EndDialog(s.sheet, result);
    if (s.modeless)
        DestroyWindow(s.sheet);
}

// Next or Back: the page's answer says where to; the page left may refuse.
void WizardStep(SheetState& s, int direction)
{
    if (s.current < 0)
        return;
    const LRESULT answer = Tell(s, s.current, direction > 0 ? PSN_WIZNEXT : PSN_WIZBACK);
    if (answer == -1)
        return;
    int target = answer == 0 ? s.current + direction : PageOfTemplate(s, answer);
    if (target < 0 || target >= static_cast<int>(s.pages.size()))
        return;
    if (Tell(s, s.current, PSN_KILLACTIVE))
        return;
    // A page that will not be shown is passed over in the same direction.
    while (target >= 0 && target < static_cast<int>(s.pages.size()) && !ShowPage(s, target))
        target += direction;
}

void WizardCancel(SheetState& s)
{
    if (s.current >= 0 && Tell(s, s.current, PSN_QUERYCANCEL))
        return;
    for (int i = 0; i < static_cast<int>(s.pages.size()); ++i)
        Tell(s, i, PSN_RESET);
    EndSheet(s, 0);
}

void WizardFinish(SheetState& s)
{
    if (s.current >= 0 && Tell(s, s.current, PSN_WIZFINISH))
        return;
    EndSheet(s, ID_WIZFINISH);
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
    case WM_NCDESTROY:
        if (s && s->modeless)
        {
            SetWindowLongPtrW(sheet, DWLP_USER, 0);
            delete s;
        }
        return FALSE;
    case WM_INITDIALOG:
    {
        s = reinterpret_cast<SheetState*>(lParam);
        SetWindowLongPtrW(sheet, DWLP_USER, lParam);
        s->sheet = sheet;
        s->tab = GetDlgItem(sheet, IDC_PROPSHEET_TAB);
        if (s->callback)
            s->callback(sheet, PSCB_INITIALIZED, 0);
        if (s->wizard)
        {
            if (s->header)
                SendDlgItemMessageW(sheet, IDC_PROPSHEET_HEADER_BITMAP, STM_SETIMAGE, IMAGE_BITMAP,
                                    reinterpret_cast<LPARAM>(s->header));
            if (s->watermark)
                SendDlgItemMessageW(sheet, IDC_PROPSHEET_WATERMARK, STM_SETIMAGE, IMAGE_BITMAP,
                                    reinterpret_cast<LPARAM>(s->watermark));
            ShowWizardButtons(*s);
            int first = static_cast<int>(std::min<std::size_t>(s->startPage, s->pages.size() - 1));
            while (first < static_cast<int>(s->pages.size()) && !ShowPage(*s, first))
                ++first;
            return TRUE;
        }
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
        if (s->wizard)
            switch (LOWORD(wParam))
            {
            case ID_WIZBACK: WizardStep(*s, -1); return TRUE;
            case ID_WIZNEXT: WizardStep(*s, +1); return TRUE;
            case ID_WIZFINISH: WizardFinish(*s); return TRUE;
            case IDOK:
            {
                // Enter: the button in Next's place, when it may be pressed.
                const int id = static_cast<int>(LOWORD(SendMessageW(sheet, DM_GETDEFID, 0, 0)));
                HWND button = GetDlgItem(sheet, id);
                if (button && IsWindowVisible(button) && IsWindowEnabled(button))
                    SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case IDCANCEL: WizardCancel(*s); return TRUE;
            case IDC_PROPSHEET_HELP:
                if (s->current >= 0)
                    Tell(*s, s->current, PSN_HELP);
                return TRUE;
            default: return FALSE;
            }
        switch (LOWORD(wParam))
        {
        case IDOK:
            if (Apply(*s))
                EndSheet(*s, 1);
            return TRUE;
        case IDC_PROPSHEET_APPLY: Apply(*s); return TRUE;
        case IDCANCEL:
            for (int i = 0; i < static_cast<int>(s->pages.size()); ++i)
                Tell(*s, i, PSN_RESET);
            EndSheet(*s, 0);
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
        int command = IDC_PROPSHEET_HELP;
        switch (wParam)
        {
        case PSBTN_BACK: command = ID_WIZBACK; break;
        case PSBTN_NEXT: command = ID_WIZNEXT; break;
        case PSBTN_FINISH: command = ID_WIZFINISH; break;
        case PSBTN_OK: command = IDOK; break;
        case PSBTN_CANCEL: command = IDCANCEL; break;
        default: break;
        }
        if (s && !s->wizard && (command == ID_WIZBACK || command == ID_WIZNEXT || command == ID_WIZFINISH))
            return TRUE;
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        return TRUE;
    }
    case PSM_SETWIZBUTTONS:
        if (s && s->wizard)
        {
            // A Finish text once set keeps Back and Next hidden.
            s->buttons = static_cast<DWORD>(lParam);
            ShowWizardButtons(*s);
        }
        return TRUE;
    case PSM_SETFINISHTEXTW:
        if (s && s->wizard)
        {
            if (lParam)
                SetDlgItemTextW(sheet, ID_WIZFINISH, reinterpret_cast<LPCWSTR>(lParam));
            s->finishText = true;
            ShowWizardButtons(*s);
        }
        return TRUE;
    case PSM_SETHEADERTITLEW:
    case PSM_SETHEADERSUBTITLEW:
        if (s && s->wizard && wParam < s->pages.size())
        {
            auto& texts = msg == PSM_SETHEADERTITLEW ? s->titles : s->subtitles;
            texts[wParam] = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
            if (static_cast<int>(wParam) == s->current)
                ShowHeader(*s, s->current);
        }
        return TRUE;
    case PSM_GETTABCONTROL:
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(s ? s->tab : nullptr));
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        // None once the sheet ended: a modeless sheet's owner then destroys it.
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT,
                          reinterpret_cast<LONG_PTR>(s && s->current >= 0 && !win::IsDialogEnded(sheet)
                                                         ? s->pages[static_cast<std::size_t>(s->current)].window
                                                         : nullptr));
        return TRUE;
    case PSM_GETRESULT:
    {
        INT_PTR result = -1;
        if (!win::IsDialogEnded(sheet, &result))
            result = -1;
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Modal: the dialog's own loop. Modeless (PSH_MODELESS): the sheet made and
// shown and its window returned, the state then owned by the window.
INT_PTR RunSheet(LPCPROPSHEETHEADERW header, const win::DialogTemplate& sheet, std::unique_ptr<SheetState>& owned)
{
    if (!owned->modeless)
        return DialogBoxIndirectParamW(header->hInstance, &sheet, header->hwndParent, SheetProc,
                                       reinterpret_cast<LPARAM>(owned.get()));
    win::DialogTemplate frame = sheet;
    frame.style &= ~(WS_CHILD | WS_VISIBLE);
    HWND owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    HWND hwnd = CreateDialogIndirectParamW(header->hInstance, &frame, owner, SheetProc,
                                           reinterpret_cast<LPARAM>(owned.get()));
    if (!hwnd)
        return 0;
    owned.release();
    // The sheet's own initialisation may have shown it (maximised, say).
    if (!IsWindowVisible(hwnd) && !win::IsDialogEnded(hwnd))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(hwnd);
}

win::DialogItemTemplate Static(UINT id, DWORD style, const char16_t* text, short x, short y, short cx, short cy)
{
    return win::ShownDialogItem(u"Static", id, text, WS_CHILD | style, x, y, cx, cy);
}

// The sheet's own dialog: a modal frame with the caption and the first page's font.
win::DialogTemplate SheetFrame(LPCPROPSHEETHEADERW header, const SheetState& state)
{
    win::DialogTemplate sheet;
    sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    sheet.exStyle = WS_EX_CONTROLPARENT;
    sheet.caption = header->pszCaption ? header->pszCaption : u"";
    sheet.fontFace = state.pages.front().layout.fontFace;
    sheet.fontPoints = state.pages.front().layout.fontPoints;
    return sheet;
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
// The wizard: the header band (title, subtitle, header bitmap, a line),
// the pages' room, a line, and Back, Next/Finish, Cancel and Help at the right.
INT_PTR WizardSheet(LPCPROPSHEETHEADERW header, std::unique_ptr<SheetState>& owned, short width, short height)
{
    SheetState& state = *owned;
    win::DialogTemplate sheet = SheetFrame(header, state);
    sheet.cx = static_cast<short>(std::max<short>(width + 2 * kWizardInset, 5 * (kButtonWidth + kButtonGap)));
    const short pagesBottom = static_cast<short>(kHeaderHeight + kSeparator + 2 * kWizardInset + height);
    const short buttonsY = static_cast<short>(pagesBottom + kSeparator + kMargin);
    sheet.cy = static_cast<short>(buttonsY + kButtonHeight + kMargin);
    sheet.items.push_back(Static(IDC_PROPSHEET_HEADER_TITLE, SS_LEFT | SS_NOPREFIX, u"", kHeaderTextLeft, 6,
                                 static_cast<short>(sheet.cx - kHeaderTextLeft - kHeaderBitmapWidth - 8), 9));
    sheet.items.push_back(Static(IDC_PROPSHEET_HEADER_SUBTITLE, SS_LEFT | SS_NOPREFIX, u"", kHeaderTextLeft + 8, 16,
                                 static_cast<short>(sheet.cx - kHeaderTextLeft - 8 - kHeaderBitmapWidth - 8), 16));
    sheet.items.push_back(Static(IDC_PROPSHEET_HEADER_BITMAP, SS_BITMAP | SS_CENTERIMAGE, u"",
                                 static_cast<short>(sheet.cx - kHeaderBitmapWidth - 4), 2, kHeaderBitmapWidth,
                                 kHeaderHeight - 4));
    sheet.items.push_back(Static(IDC_PROPSHEET_HEADER_LINE, SS_ETCHEDHORZ | WS_VISIBLE, u"", 0, kHeaderHeight,
                                 sheet.cx, kSeparator));
    sheet.items.push_back(Static(IDC_PROPSHEET_WATERMARK, SS_BITMAP, u"", 0, 0, 82,
                                 static_cast<short>(pagesBottom)));
    sheet.items.push_back(Static(IDC_PROPSHEET_DIVIDER, SS_ETCHEDHORZ | WS_VISIBLE, u"", 0, pagesBottom, sheet.cx,
                                 kSeparator));
    // The hidden tab control over the pages' room (PSM_GETTABCONTROL's answer).
    win::DialogItemTemplate tab;
    tab.className = WC_TABCONTROLW;
    tab.id = IDC_PROPSHEET_TAB;
    tab.style = WS_CHILD | WS_CLIPSIBLINGS;
    tab.x = kWizardInset;
    tab.y = static_cast<short>(kHeaderHeight + kSeparator + kWizardInset);
    tab.cx = width;
    tab.cy = height;
    sheet.items.push_back(tab);
    std::vector<std::pair<UINT, const char16_t*>> buttons = {{ID_WIZBACK, u"< &Back"}, {ID_WIZNEXT, u"&Next >"},
                                                             {IDCANCEL, u"Cancel"}};
    if (header->dwFlags & PSH_HASHELP)
        buttons.emplace_back(IDC_PROPSHEET_HELP, u"&Help");
    short x = static_cast<short>(sheet.cx - kMargin - static_cast<short>(buttons.size()) * (kButtonWidth + kButtonGap) -
                                 kButtonGap);
    for (const auto& [id, text] : buttons)
    {
        win::DialogItemTemplate b = Button(id, text, x, buttonsY, id == ID_WIZNEXT);
        sheet.items.push_back(b);
        if (id == ID_WIZNEXT)
        {
            // Finish sits where Next is and shows instead of it.
            win::DialogItemTemplate finish = Button(ID_WIZFINISH, u"Finish", x, buttonsY, false);
            finish.style &= ~WS_VISIBLE;
            sheet.items.push_back(finish);
        }
        x = static_cast<short>(x + kButtonWidth + (id == ID_WIZBACK ? kWizardButtonGap : kButtonGap + 4));
    }
    return RunSheet(header, sheet, owned);
}
} // namespace

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    const bool modeless = header && (header->dwFlags & PSH_MODELESS);
    if (!header || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp || header->nPages == 0)
        return modeless ? 0 : -1;
    // A modeless sheet's state lives with its window (freed at WM_NCDESTROY).
    auto owned = std::make_unique<SheetState>();
    SheetState& state = *owned;
    state.modeless = modeless;
    state.startPage = header->nStartPage;
    state.flags = header->dwFlags;
    state.wizard = (header->dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
    state.callback = (header->dwFlags & PSH_USECALLBACK) ? header->pfnCallback : nullptr;
    state.watermark = (header->dwFlags & PSH_USEHBMWATERMARK) ? header->hbmWatermark : nullptr;
    state.header = (header->dwFlags & PSH_USEHBMHEADER) ? header->hbmHeader : nullptr;
    short width = 0, height = 0;
    for (UINT i = 0; i < header->nPages; ++i)
    {
        SheetPage page;
        page.record = header->ppsp[i];
        if (page.record.dwFlags & PSP_DLGINDIRECT)
        {
            if (!page.record.pResource)
                return modeless ? 0 : -1;
            page.layout = *page.record.pResource;
        }
        else if (!win::LoadDialogTemplate(page.record.hInstance, page.record.pszTemplate, page.layout))
            return modeless ? 0 : -1;
        width = std::max(width, page.layout.cx);
        height = std::max(height, page.layout.cy);
        state.titles.emplace_back((page.record.dwFlags & PSP_USEHEADERTITLE) && page.record.pszHeaderTitle
                                      ? page.record.pszHeaderTitle
                                      : u"");
        state.subtitles.emplace_back((page.record.dwFlags & PSP_USEHEADERSUBTITLE) && page.record.pszHeaderSubTitle
                                         ? page.record.pszHeaderSubTitle
                                         : u"");
        state.pages.push_back(std::move(page));
    }
    if (state.wizard)
        return WizardSheet(header, owned, width, height);

    // The sheet: the tab control around the pages, the buttons below at the right.
    win::DialogTemplate sheet = SheetFrame(header, state);
    win::DialogItemTemplate tab;
    tab.className = WC_TABCONTROLW;
    tab.id = IDC_PROPSHEET_TAB;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    tab.x = kMargin;
    tab.y = kMargin;
    tab.cx = static_cast<short>(width + 2 * kPageInset);
    tab.cy = static_cast<short>(height + kTabStrip + 2 * kPageInset);
    sheet.items.push_back(tab);
    if (modeless)
    {
        if (state.callback)
            state.callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(&sheet));
        if (sheet.style & WS_CHILD)
        {
            // A control of its parent: the tabs and pages only.
            sheet.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER);
            sheet.style |= DS_CONTROL;
            sheet.caption.clear();
            sheet.cx = static_cast<short>(tab.cx + 2 * kMargin);
            sheet.cy = static_cast<short>(tab.cy + 2 * kMargin);
            HWND made = CreateDialogIndirectParamW(header->hInstance, &sheet, header->hwndParent, SheetProc,
                                                   reinterpret_cast<LPARAM>(&state));
            if (made)
                owned.release();
            return reinterpret_cast<INT_PTR>(made);
        }
    }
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
    return RunSheet(header, sheet, owned);
}
