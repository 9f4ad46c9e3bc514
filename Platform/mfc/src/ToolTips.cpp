// Tool tips of a window's own areas: EnableToolTips, OnToolHitTest and the
// filter every mouse message to such a window passes. The tooltip controls
// live in a table beside the windows' objects, so an object without tips
// carries nothing.

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
struct ToolTipState
{
    CToolTipCtrl tip;
    INT_PTR lastHit = -1;
    TTTOOLINFOW lastTool{};
};

std::mutex tableMutex;

std::unordered_map<const CWnd*, std::unique_ptr<ToolTipState>>& Table()
{
    static std::unordered_map<const CWnd*, std::unique_ptr<ToolTipState>> table;
    return table;
}

ToolTipState* StateOf(const CWnd* wnd)
{
    std::lock_guard lock(tableMutex);
    auto it = Table().find(wnd);
    return it == Table().end() ? nullptr : it->second.get();
}
} // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    if (!bEnable)
    {
        std::unique_ptr<ToolTipState> gone;
        {
            std::lock_guard lock(tableMutex);
            auto it = Table().find(this);
            if (it == Table().end())
                return TRUE;
            gone = std::move(it->second);
            Table().erase(it);
        }
        return TRUE; // the tooltip window goes with `gone`
    }
    if (StateOf(this))
        return TRUE;
    auto state = std::make_unique<ToolTipState>();
    if (!state->tip.Create(this, TTS_ALWAYSTIP))
        return FALSE;
    std::lock_guard lock(tableMutex);
    Table()[this] = std::move(state);
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint, TTTOOLINFOW*) const { return -1; }

HWND CWnd::GetToolTipWindow() const
{
    ToolTipState* state = StateOf(this);
    return state ? state->tip.m_hWnd : nullptr;
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    ToolTipState* state = StateOf(this);
    if (!state || !pMsg || pMsg->hwnd != m_hWnd || !state->tip.m_hWnd)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    const INT_PTR hit = OnToolHitTest(CPoint(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)), &tool);
    if (hit != state->lastHit)
    {
        if (state->lastHit != -1)
            state->tip.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&state->lastTool));
        if (hit != -1)
        {
            state->tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            state->lastTool = tool;
        }
        state->lastHit = hit;
    }
    if (hit != -1)
        state->tip.RelayEvent(pMsg);
}
