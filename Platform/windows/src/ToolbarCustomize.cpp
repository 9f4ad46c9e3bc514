// The toolbar's Customize dialog (TB_CUSTOMIZE): the buttons the parent
// offers that are not on the bar, beside the bar's own buttons. Everything
// goes through the bar's public messages and the TBN_ notifications, so the
// parent decides what may be added and removed and hears of every change.

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Toolbar.h"

#include "ControlSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win::controls
{
namespace
{
// The size of the buffer AskOffered lends the parent for each text; the same count goes along in
// cchText.
constexpr int kTextChars = 128;
// Bounds the loop in AskOffered, so a parent that answers TRUE to every index cannot keep it
// running for ever.
constexpr int kMostOffered = 1024;
// Item data of the separator row in the available list. The other rows there carry an index into
// offered, which is 0 or more, so -1 cannot be mistaken for one.
constexpr LPARAM kSeparatorItem = -1;
constexpr const char16_t* kSeparatorText = u"Separator";

struct Offered
{
    TBBUTTON button{};
    std::u16string text;
};

// Lives on the stack of RunToolbarCustomize, and the dialog keeps only a pointer to it. The offer
// is filled before the dialog opens and not altered afterwards, so indexes kept as item data and
// pointers into its texts stay good while the dialog runs.
struct Customize
{
    HWND toolbar = nullptr;
    bool hideHelp = false;
    std::vector<Offered> offered;
};

// Sends one notification and returns the parent's answer. The button is copied into the structure,
// so what the parent writes there reaches the caller only through out.
LRESULT Notify(HWND toolbar, UINT code, int item = 0, const TBBUTTON* button = nullptr, LPWSTR text = nullptr,
               int chars = 0, TBBUTTON* out = nullptr)
{
    NMTOOLBARW nm{};
    nm.hdr = NotifyHeader(toolbar, code);
    nm.iItem = item;
    if (button)
        nm.tbButton = *button;
    nm.pszText = text;
    nm.cchText = chars;
    // Only the header is passed, but it is the start of the whole NMTOOLBARW, which the parent
    // reads and may fill in; nm.tbButton is therefore read after this call.
    const LRESULT answer = SendNotify(toolbar, nm.hdr);
    if (out)
        *out = nm.tbButton;
    return answer;
}

// What the parent offers, by index until it answers FALSE.
std::vector<Offered> AskOffered(HWND toolbar)
{
    std::vector<Offered> offered;
    for (int i = 0; i < kMostOffered; ++i)
    {
        WCHAR text[kTextChars] = {};
        TBBUTTON button{};
        if (!Notify(toolbar, TBN_GETBUTTONINFOW, i, nullptr, text, kTextChars, &button))
            break;
        offered.push_back(Offered{button, text});
    }
    return offered;
}

int ButtonCount(HWND toolbar)
{
    return static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
}

TBBUTTON ButtonAt(HWND toolbar, int index)
{
    TBBUTTON b{};
    SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return b;
}

// Separators and command 0 never match, since neither identifies one particular button. With
// duplicate commands the first offer wins.
const Offered* OfferedOf(const Customize& c, int command)
{
    for (const Offered& o : c.offered)
        if (command != 0 && o.button.idCommand == command && !(o.button.fsStyle & BTNS_SEP))
            return &o;
    return nullptr;
}

std::u16string CurrentText(const Customize& c, const TBBUTTON& b)
{
    if (b.fsStyle & BTNS_SEP)
        return kSeparatorText;
    if (const Offered* o = OfferedOf(c, b.idCommand))
        return o->text;
    // iString holds either a string index or a pointer. Values up to 0xFFFF are taken as indexes
    // and not dereferenced: 3 gives an empty text.
    return b.iString > 0xFFFF ? std::u16string(reinterpret_cast<LPCWSTR>(b.iString)) : std::u16string();
}

int Selection(HWND dialog, int list)
{
    return static_cast<int>(SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0));
}

void AddItem(HWND dialog, int list, const std::u16string& text, LPARAM data)
{
    const LRESULT at =
        SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, list, LB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// The range check comes before the parent is asked. It turns away -1, meaning no selection, and
// the empty last line, whose index equals the button count.
bool MayDelete(const Customize& c, int index)
{
    if (index < 0 || index >= ButtonCount(c.toolbar))
        return false;
    const TBBUTTON b = ButtonAt(c.toolbar, index);
    return Notify(c.toolbar, TBN_QUERYDELETE, index, &b) != FALSE;
}

// With three buttons the current list has rows 0 to 3. Row 2 can move up but not down, as 2 + 1 is
// not below 3; row 3, the empty line, can be neither moved nor removed.
void UpdateButtons(HWND dialog, const Customize& c)
{
    const int current = Selection(dialog, kToolbarCustomizeCurrent);
    const int count = ButtonCount(c.toolbar);
    EnableWindow(GetDlgItem(dialog, kToolbarCustomizeRemove), MayDelete(c, current));
    EnableWindow(GetDlgItem(dialog, kToolbarCustomizeMoveUp), current > 0 && current < count);
    EnableWindow(GetDlgItem(dialog, kToolbarCustomizeMoveDown), current >= 0 && current + 1 < count);
    EnableWindow(GetDlgItem(dialog, kToolbarCustomizeAdd),
                 Selection(dialog, kToolbarCustomizeAvailable) >= 0);
}

// Both lists again from the bar and the offer; the current list ends with
// an empty line to insert at the end.
void Fill(HWND dialog, const Customize& c, int currentSelection)
{
    SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_RESETCONTENT, 0, 0);
    // Put in whatever the bar holds, so separators can be added repeatedly, and the available list
    // always has a row to select.
    AddItem(dialog, kToolbarCustomizeAvailable, kSeparatorText, kSeparatorItem);
    const int count = ButtonCount(c.toolbar);
    std::vector<int> onBar;
    for (int i = 0; i < count; ++i)
    {
        const TBBUTTON b = ButtonAt(c.toolbar, i);
        onBar.push_back(b.idCommand);
        // Rows are added in bar order, so a row's position in this list is also the button's index
        // on the bar; the add, remove and move steps rely on that.
        AddItem(dialog, kToolbarCustomizeCurrent, CurrentText(c, b), i);
    }
    AddItem(dialog, kToolbarCustomizeCurrent, u"", count);
    for (std::size_t i = 0; i < c.offered.size(); ++i)
    {
        const TBBUTTON& b = c.offered[i].button;
        // Separators already have their own row at the top, and command 0 could not be told apart
        // from other buttons without a command.
        if ((b.fsStyle & BTNS_SEP) || b.idCommand == 0)
            continue;
        if (std::find(onBar.begin(), onBar.end(), b.idCommand) == onBar.end())
            AddItem(dialog, kToolbarCustomizeAvailable, c.offered[i].text, static_cast<LPARAM>(i));
    }
    SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_SETCURSEL, 0, 0);
    // The wish is clamped to the rows that exist: with four buttons, 5 becomes 4, the empty line,
    // and -1 becomes 0.
    SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_SETCURSEL,
                        static_cast<WPARAM>(std::min(std::max(currentSelection, 0), count)), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the push buttons have to be brought up to date here.
    UpdateButtons(dialog, c);
}

// Call this after the bar has been altered: the parent is told first, then the lists are read
// afresh from the bar.
void Changed(HWND dialog, const Customize& c, int select)
{
    Notify(c.toolbar, TBN_TOOLBARCHANGE);
    Fill(dialog, c, select);
}

// Add: the chosen button goes in before the chosen place, if the parent agrees.
void AddChosen(HWND dialog, Customize& c)
{
    const int available = Selection(dialog, kToolbarCustomizeAvailable);
    // With nothing selected in the current list, LB_GETCURSEL gives -1 and the button goes to the
    // front.
    const int at = std::max(0, Selection(dialog, kToolbarCustomizeCurrent));
    if (available < 0)
        return;
    const LPARAM which = SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_GETITEMDATA,
                                             static_cast<WPARAM>(available), 0);
    TBBUTTON b{};
    if (which == kSeparatorItem)
        b.fsStyle = BTNS_SEP;
    else if (which >= 0 && static_cast<std::size_t>(which) < c.offered.size())
    {
        b = c.offered[static_cast<std::size_t>(which)].button;
        // The text comes from the copy kept in offered, replacing whatever iString the parent
        // supplied.
        b.iString = reinterpret_cast<INT_PTR>(c.offered[static_cast<std::size_t>(which)].text.c_str());
    }
    else
        return;
    if (!Notify(c.toolbar, TBN_QUERYINSERT, at, &b))
        return;
    SendMessageW(c.toolbar, TB_INSERTBUTTONW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&b));
    // Keeps the selection on the same place to insert before. Adding at 2 pushes the old button 2
    // to 3, and 3 is selected, so buttons added in turn end up in that order.
    Changed(dialog, c, at + 1);
}

void RemoveChosen(HWND dialog, Customize& c)
{
    const int at = Selection(dialog, kToolbarCustomizeCurrent);
    if (!MayDelete(c, at))
        return;
    SendMessageW(c.toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at), 0);
    // The same index now holds the following button, or the empty line if the last one went.
    Changed(dialog, c, at);
}

void MoveChosen(HWND dialog, Customize& c, int by)
{
    const int at = Selection(dialog, kToolbarCustomizeCurrent);
    const int to = at + by;
    if (at < 0 || at >= ButtonCount(c.toolbar) || to < 0 || to >= ButtonCount(c.toolbar))
        return;
    TBBUTTON b = ButtonAt(c.toolbar, at);
    // Copied before the delete, because the string may belong to the button that is about to go.
    std::u16string text = b.iString > 0xFFFF ? std::u16string(reinterpret_cast<LPCWSTR>(b.iString)) : u"";
    b.iString = text.empty() ? 0 : reinterpret_cast<INT_PTR>(text.c_str());
    SendMessageW(c.toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at), 0);
    // The target needs no correction for the delete. Moving B from 1 to 2 in A B C D leaves A C D,
    // and inserting at 2 gives A C B D.
    SendMessageW(c.toolbar, TB_INSERTBUTTONW, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(&b));
    Changed(dialog, c, to);
}

INT_PTR CustomizeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* c = reinterpret_cast<Customize*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (msg == WM_INITDIALOG)
    {
        c = reinterpret_cast<Customize*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (c->hideHelp)
            ShowWindow(GetDlgItem(dialog, kToolbarCustomizeHelp), SW_HIDE);
        Fill(dialog, *c, 0);
        return TRUE;
    }
    // Some messages arrive before WM_INITDIALOG has stored the pointer, so c can still be null
    // here.
    if (!c || msg != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    switch (id)
    {
    case kToolbarCustomizeAvailable:
    case kToolbarCustomizeCurrent:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            UpdateButtons(dialog, *c);
        return TRUE;
    case kToolbarCustomizeAdd:
        AddChosen(dialog, *c);
        return TRUE;
    case kToolbarCustomizeRemove:
        RemoveChosen(dialog, *c);
        return TRUE;
    case kToolbarCustomizeMoveUp:
        MoveChosen(dialog, *c, -1);
        return TRUE;
    case kToolbarCustomizeMoveDown:
        MoveChosen(dialog, *c, +1);
        return TRUE;
    case kToolbarCustomizeReset:
        Notify(c->toolbar, TBN_RESET);
        // The parent may have rebuilt the bar in answer to TBN_RESET, so both lists are read
        // again; the offer itself is not asked for again.
        Fill(dialog, *c, 0);
        return TRUE;
    case kToolbarCustomizeHelp:
        Notify(c->toolbar, TBN_CUSTHELP);
        return TRUE;
    case kToolbarCustomizeClose:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// Positions and sizes are in dialog units. The order of the items is the tab order, and each label
// stands directly before its list so that the label's access key moves the focus there.
DialogTemplate CustomizeTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 340;
    t.cy = 150;
    t.caption = u"Customize Toolbar";
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    // LBS_NOTIFY is what makes the lists send LBN_SELCHANGE. LBS_SORT must stay out, since sorted
    // rows would no longer match the bar's indexes.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    auto add = [&](const char16_t* cls, int id, const char16_t* text, DWORD style, short x, short y, short cx,
                   short cy)
    {
        DialogItemTemplate item;
        item.className = cls;
        item.id = static_cast<UINT>(id);
        item.text = text;
        item.style = style;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        t.items.push_back(item);
    };
    constexpr int kNoId = -1;
    add(u"Static", kNoId, u"A&vailable toolbar buttons:", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 110, 9);
    add(u"ListBox", kToolbarCustomizeAvailable, u"", list, 4, 15, 110, 128);
    add(u"Button", kToolbarCustomizeAdd, u"&Add ->", button, 120, 50, 46, 14);
    add(u"Button", kToolbarCustomizeRemove, u"<- &Remove", button, 120, 70, 46, 14);
    add(u"Static", kNoId, u"&Toolbar buttons:", WS_CHILD | WS_VISIBLE | SS_LEFT, 172, 4, 110, 9);
    add(u"ListBox", kToolbarCustomizeCurrent, u"", list, 172, 15, 110, 128);
    add(u"Button", kToolbarCustomizeClose, u"&Close", button | BS_DEFPUSHBUTTON, 288, 15, 48, 14);
    add(u"Button", kToolbarCustomizeReset, u"R&eset", button, 288, 33, 48, 14);
    add(u"Button", kToolbarCustomizeHelp, u"&Help", button, 288, 51, 48, 14);
    add(u"Button", kToolbarCustomizeMoveUp, u"Move &Up", button, 288, 87, 48, 14);
    add(u"Button", kToolbarCustomizeMoveDown, u"Move &Down", button, 288, 105, 48, 14);
    return t;
}
} // namespace

void RunToolbarCustomize(HWND toolbar)
{
    Customize c;
    c.toolbar = toolbar;
    Notify(toolbar, TBN_BEGINADJUST);
    const LRESULT init = Notify(toolbar, TBN_INITCUSTOMIZE);
    // The parent can refuse the dialog here. TBN_ENDADJUST is still sent below, so it pairs with
    // TBN_BEGINADJUST either way.
    if (!(init & TBNRF_ENDCUSTOMIZE))
    {
        c.hideHelp = (init & TBNRF_HIDEHELP) != 0;
        c.offered = AskOffered(toolbar);
        const DialogTemplate t = CustomizeTemplate();
        // Modal: the call returns only once the dialog has ended, which keeps c and t alive for as
        // long as they are used.
        DialogBoxIndirectParamW(nullptr, &t, GetParent(toolbar), CustomizeProc, reinterpret_cast<LPARAM>(&c));
    }
    // The parent handles messages while the dialog is open and may have destroyed the bar by now.
    if (IsWindow(toolbar))
        Notify(toolbar, TBN_ENDADJUST);
}
} // namespace win::controls
