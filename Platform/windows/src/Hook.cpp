// Window hooks (WH_CBT, WH_MOUSE, WH_KEYBOARD, WH_MSGFILTER) of each thread.

#include "WindowSystem.h"

#include <algorithm>
#include <atomic>

namespace win
{
namespace
{
struct Hook
{
    HHOOK handle;
    int id;
    HOOKPROC proc;
};
thread_local std::vector<Hook> hooks; // newest first
std::atomic<std::uintptr_t> nextHook{0x300000};
} // namespace

bool CbtRefuses(int code, WPARAM wParam, LPARAM lParam)
{
    for (auto& h : hooks)
        if (h.id == WH_CBT)
            return h.proc(code, wParam, lParam) != 0; // the hook calls the rest with CallNextHookEx
    return false;
}

bool MouseHookSwallows(UINT msg, const MOUSEHOOKSTRUCTEX& info)
{
    for (auto& h : hooks)
        if (h.id == WH_MOUSE)
        {
            // A copy: the hook may unhook and hook again while it runs.
            HOOKPROC proc = h.proc;
            MOUSEHOOKSTRUCTEX copy = info;
            return proc(HC_ACTION, msg, reinterpret_cast<LPARAM>(&copy)) != 0;
        }
    return false;
}
bool KeyboardHookSwallows(WPARAM vk, LPARAM flags)
{
    for (auto& h : hooks)
        if (h.id == WH_KEYBOARD)
        {
            HOOKPROC proc = h.proc;
            return proc(HC_ACTION, vk, flags) != 0;
        }
    return false;
}
} // namespace win

using namespace win;

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if ((idHook != WH_CBT && idHook != WH_MOUSE && idHook != WH_KEYBOARD && idHook != WH_MSGFILTER) || !proc ||
        (threadId != 0 && threadId != ThreadId()))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK h = reinterpret_cast<HHOOK>(nextHook += 4);
    hooks.insert(hooks.begin(), Hook{h, idHook, proc});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
    {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    return TRUE;
}

BOOL CallMsgFilterW(LPMSG msg, int code)
{
    for (auto& h : hooks)
        if (h.id == WH_MSGFILTER)
        {
            // A copy of the procedure: the hook may unhook itself while it runs.
            HOOKPROC proc = h.proc;
            return proc(code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
        }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return 0;
    int id = it->id;
    for (++it; it != hooks.end(); ++it)
        if (it->id == id)
            return it->proc(code, wParam, lParam);
    return 0;
}
