// The choice button and its pop-up list of ticked choices.

#include "Common/ui/ChoiceWindowBtn.h"

#include "Platform/mfc/Object.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr int kOffScreen = 10000;
} // namespace

// ---- the pop-up -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChoiceWindow, CWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_NOTIFY(LVN_KEYDOWN, CChoiceWindow::kListId, OnListKeyDown)
ON_NOTIFY(NM_KILLFOCUS, CChoiceWindow::kListId, OnListKillFocus)
END_MESSAGE_MAP()

int CChoiceWindow::OnCreate(LPCREATESTRUCTW cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 0, 0), this, kListId))
        return -1;
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    m_list.InsertColumn(0, u"", LVCFMT_LEFT, 0);
    FillAndPlace();
    return 0;
}

void CChoiceWindow::FillAndPlace()
{
    if (!m_list.m_hWnd || !m_button)
        return;
    m_list.SetBkColor(GetSysColor(COLOR_BTNFACE));
    m_list.SetTextBkColor(GetSysColor(COLOR_BTNFACE));
    m_list.DeleteAllItems();
    const auto& choices = m_button->m_choices;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i)
    {
        m_list.InsertItem(i, choices[static_cast<std::size_t>(i)]->text);
        m_list.SetCheck(i, choices[static_cast<std::size_t>(i)]->ticked);
    }

    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int border = 2 * ((window.Width() - client.Width()) / 2);
    CRect first(0, 0, 0, 0), last(0, 0, 0, 0);
    int textWidth = 0;
    if (!choices.empty())
    {
        m_list.GetItemRect(0, &first, LVIR_LABEL);
        m_list.GetItemRect(static_cast<int>(choices.size()) - 1, &last, LVIR_BOUNDS);
        CDC* dc = m_list.GetDC();
        for (const auto& choice : choices)
        {
            SIZE size{};
            GetTextExtentPoint32W(dc->GetSafeHdc(), choice->text, choice->text.GetLength(), &size);
            textWidth = std::max<int>(textWidth, size.cx);
        }
        m_list.ReleaseDC(dc);
    }
    CRect button;
    m_button->GetWindowRect(&button);
    const int height = last.bottom + border;
    const int width = std::max<int>(button.Width(), textWidth + border + first.left);
    CPoint at(button.left, button.bottom);
    if (m_beside)
    {
        at = CPoint(button.right, button.top);
        MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
        if (GetMonitorInfoW(MonitorFromWindow(m_button->m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        {
            if (at.x + width > info.rcWork.right)
                at.x -= at.x + width - info.rcWork.right;
            if (at.y + height > info.rcWork.bottom)
                at.y -= at.y + height - info.rcWork.bottom;
        }
    }
    MoveWindow(at.x, at.y, width, height);
    GetClientRect(&client);
    m_list.MoveWindow(0, 0, client.Width(), client.Height());
    CRect listClient;
    m_list.GetClientRect(&listClient);
    m_list.SetColumnWidth(0, listClient.Width());
}

void CChoiceWindow::Close()
{
    if (m_button && m_list.m_hWnd)
    {
        auto& choices = m_button->m_choices;
        for (int i = 0; i < static_cast<int>(choices.size()) && i < m_list.GetItemCount(); ++i)
            choices[static_cast<std::size_t>(i)]->ticked = m_list.GetCheck(i);
    }
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

bool CChoiceWindow::FocusLeft(HWND to) const { return !to || (to != m_hWnd && !::IsChild(m_hWnd, to)); }

void CChoiceWindow::OnSetFocus(CWnd*)
{
    if (m_list.m_hWnd)
        m_list.SetFocus();
}

void CChoiceWindow::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    if (FocusLeft(newWnd ? newWnd->m_hWnd : nullptr))
        Close();
}

void CChoiceWindow::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_RETURN || ch == VK_ESCAPE)
        Close();
    else
        CWnd::OnChar(ch, repeat, flags);
}

void CChoiceWindow::OnListKeyDown(NMHDR* hdr, LRESULT* result)
{
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(hdr);
    *result = 0;
    if (key->wVKey == VK_RETURN || key->wVKey == VK_ESCAPE)
        Close();
}

void CChoiceWindow::OnListKillFocus(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (FocusLeft(::GetFocus()))
        Close();
}

// ---- the button -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChoiceWindowBtn, CIconButton)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CChoiceWindowBtn::CChoiceWindowBtn() = default;

CChoiceWindowBtn::~CChoiceWindowBtn()
{
    if (m_popup && m_popup->m_hWnd)
        m_popup->DestroyWindow();
}

int CChoiceWindowBtn::OnCreate(LPCREATESTRUCTW cs)
{
    if (CIconButton::OnCreate(cs) == -1)
        return -1;
    if (!m_popup)
        m_popup = std::make_unique<CChoiceWindow>();
    UpdateEnabled();
    return 0;
}

void CChoiceWindowBtn::OnDestroy()
{
    RemoveAllChoices();
    if (m_popup && m_popup->m_hWnd)
        m_popup->DestroyWindow();
    m_popup.reset();
    CIconButton::OnDestroy();
}

void CChoiceWindowBtn::UpdateEnabled()
{
    if (m_autoEnable && m_hWnd)
        EnableWindow(m_choices.empty() ? FALSE : TRUE);
}

void CChoiceWindowBtn::CheckIndex(int index) const
{
    if (index < 0 || index >= GetChoiceCount())
        AfxThrowInvalidArgException();
}

void CChoiceWindowBtn::AddChoice(const CString& text, BOOL ticked)
{
    m_choices.push_back(std::make_unique<CChoice>(CChoice{ticked ? TRUE : FALSE, text}));
    UpdateEnabled();
}

void CChoiceWindowBtn::RemoveChoice(int index)
{
    CheckIndex(index);
    m_choices.erase(m_choices.begin() + index);
    UpdateEnabled();
}

void CChoiceWindowBtn::RemoveAllChoices()
{
    while (!m_choices.empty())
        RemoveChoice(0);
}

BOOL CChoiceWindowBtn::GetCheck(int index) const
{
    CheckIndex(index);
    return m_choices[static_cast<std::size_t>(index)]->ticked;
}

void CChoiceWindowBtn::SetCheck(int index, BOOL ticked)
{
    CheckIndex(index);
    m_choices[static_cast<std::size_t>(index)]->ticked = ticked ? TRUE : FALSE;
}

CString CChoiceWindowBtn::GetChoiceText(int index) const
{
    CheckIndex(index);
    return m_choices[static_cast<std::size_t>(index)]->text;
}

CListCtrl* CChoiceWindowBtn::GetChoiceList()
{
    if (!m_popup)
        m_popup = std::make_unique<CChoiceWindow>();
    return &m_popup->m_list;
}

void CChoiceWindowBtn::OnClicked() { OpenChoices(); }

void CChoiceWindowBtn::OpenChoices()
{
    if (!m_popup)
        m_popup = std::make_unique<CChoiceWindow>();
    m_popup->m_button = this;
    m_popup->m_beside = m_beside;
    if (!m_popup->m_hWnd)
    {
        LPCWSTR windowClass = AfxRegisterWndClass(0);
        if (!m_popup->CreateEx(0, windowClass, u"", WS_POPUP | WS_DLGFRAME, kOffScreen, kOffScreen, kOffScreen,
                               kOffScreen, m_hWnd, nullptr))
            return;
    }
    m_popup->FillAndPlace();
    m_popup->ShowWindow(SW_SHOW);
    m_popup->SetFocus();
}
