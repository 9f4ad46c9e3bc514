/*
 * Runs a child dialog with a combo box for the grouping and a check-box list of groups below it.
 * The dialog keeps the chosen grouping and lays out the list, while the parent window supplies the
 * content: selection changes, item changes and the drawing of cells are sent up to it. The
 * parent's replies to list notifications go back to the list through Answer.
 */
#include "Products/Lumio/acquire/ListComboCtrl.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
constexpr int kCountColumnWidth = 50;
}

BOOL CListComboCtrl::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    // Keyboard navigation goes into its controls; it has a sunken edge.
    ::SetWindowLongPtrW(self, GWL_EXSTYLE, ::GetWindowLongPtrW(self, GWL_EXSTYLE) | WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE);
    HWND combo = GetGroupingCombo();
    ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(LoadAppString(IDS_GROUP_BY_DATE).GetString()));
    ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(LoadAppString(IDS_GROUP_BY_TYPE).GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // Set by hand, since CB_SETCURSEL sends no CBN_SELCHANGE. Later the combo's index is stored as
    // the mode, so the strings must be added in the order of the mode values.
    groupingMode = kByDate;
    HWND list = GetGroupList();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT client{};
    ::GetClientRect(list, &client);
    // The name column takes what the count column leaves: a list 300 wide gives 250 and 50. The
    // widths are set only here, not on a later resize.
    LVCOLUMNW name{LVCF_WIDTH, 0, client.right - kCountColumnWidth, nullptr, 0, 0};
    LVCOLUMNW count{LVCF_WIDTH | LVCF_FMT, LVCFMT_RIGHT, kCountColumnWidth, nullptr, 0, 1};
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, LPARAM(&name));
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, LPARAM(&count));
    ::GetClientRect(self, &client);
    Fit(client.right, client.bottom);
    // TRUE leaves it to the dialog manager to set the first focus.
    return TRUE;
}

BOOL CListComboCtrl::PreTranslateMessage(MSG* message)
{
    // Enter and Escape reach the focused control, not the dialog manager.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return FALSE;
    return CDialog::PreTranslateMessage(message);
}

void CListComboCtrl::Fit(int width, int height)
{
    // The group list keeps its left and top edges and reaches the client's right and bottom.
    HWND list = GetGroupList();
    // A WM_SIZE can arrive before the list exists.
    if (!list)
        return;
    RECT r{};
    ::GetWindowRect(list, &r);
    // MoveWindow wants the parent's client coordinates, and GetWindowRect gives screen ones. With
    // the corner at (0, 30), a client of 300 by 200 gives a list of 300 by 170.
    POINT corner{r.left, r.top};
    ::ScreenToClient(GetSafeHwnd(), &corner);
    ::MoveWindow(list, corner.x, corner.y, std::max(0, width - corner.x), std::max(0, height - corner.y), TRUE);
}

// The sender of a message to a dialog gets its reply from DWLP_MSGRESULT, so the value is stored
// there as well as returned.
LRESULT CListComboCtrl::Answer(LRESULT result)
{
    ::SetWindowLongPtrW(GetSafeHwnd(), DWLP_MSGRESULT, result);
    return result;
}

LRESULT CListComboCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = ::GetParent(GetSafeHwnd());
    switch (message)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == kGrouping && HIWORD(wParam) == CBN_SELCHANGE)
        {
            // Stored before the parent is told, so that the parent can already read the new mode
            // while it handles the message.
            groupingMode = int(::SendMessageW(GetGroupingCombo(), CB_GETCURSEL, 0, 0));
            ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(kGrouping, CBN_SELCHANGE), LPARAM(GetGroupingCombo()));
            return 0;
        }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || int(header->idFrom) != kGroups)
            break;
        if (header->code == LVN_ITEMCHANGED)
            return Answer(::SendMessageW(parent, WM_NOTIFY, WPARAM(kGroups), lParam));
        if (header->code == NM_CUSTOMDRAW)
        {
            const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
            // The list sends the drawing stage of single cells only if asked to at the stages
            // before, so these are answered here. The cell stage below is then the parent's to
            // answer.
            if (draw->dwDrawStage == CDDS_PREPAINT || draw->dwDrawStage == CDDS_ITEMPREPAINT)
                return Answer(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW);
            if (draw->dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
                return Answer(::SendMessageW(parent, WM_NOTIFY, WPARAM(kGroups), lParam));
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORLISTBOX:
        // The window colour throughout; the label's text on it.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        // A system brush belongs to Windows and must not be deleted.
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
    case WM_SIZE:
        Fit(LOWORD(lParam), HIWORD(lParam));
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
