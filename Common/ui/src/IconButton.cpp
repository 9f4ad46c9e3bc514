// The icon button and its tooltip.

#include "Common/ui/IconButton.h"

#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

namespace
{
constexpr UINT_PTR kToolId = 1;
}

CIconButton::~CIconButton()
{
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

void CIconButton::SetIcon(HICON icon) { SetButtonIconThemed(m_hWnd, icon); }
void CIconButton::SetBitmap(HBITMAP bitmap) { SetButtonBitmapThemed(m_hWnd, bitmap); }

void CIconButton::EnsureToolTip()
{
    if (m_toolTip.m_hWnd)
        return;
    m_toolTip.Create(this);
    m_toolTip.Activate(FALSE);
}

void CIconButton::ActivateToolTip(bool activate)
{
    if (m_toolTip.m_hWnd && m_toolTip.GetToolCount() > 0)
        m_toolTip.Activate(activate ? TRUE : FALSE);
}

void CIconButton::SetToolTipText(UINT textId, BOOL activate)
{
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), textId, text, 512);
    if (!text[0])
        return;
    EnsureToolTip();
    if (m_toolTip.GetToolCount() == 0)
    {
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, kToolId);
    }
    m_toolTip.UpdateTipText(text, this, kToolId);
    m_toolTip.Activate(activate);
}

BOOL CIconButton::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    m_toolTip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}
