// The develop pages' keyboard hook.
#include "Products/Lumio/edit/developmode/DevelopKeyboard.h"

#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopPage.h"

#include <algorithm>
#include <vector>

namespace
{
// Registration edits this list and KeyboardHook walks it in order of registration, stopping at the
// first page whose HandleKey returns nonzero. Being a function static, it exists by the time the
// first page registers.
std::vector<CDevelopPage*>& LivePages()
{
    static std::vector<CDevelopPage*> pages;
    return pages;
}
HHOOK keyboardHook = nullptr;

LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
    {
        // A copy: a page may go while it handles the key.
        const std::vector<CDevelopPage*> pages = LivePages();
        for (CDevelopPage* page : pages)
            if (page->HandleKey(int(wParam), lParam))
                return 1;
    }
    return CallNextHookEx(keyboardHook, code, wParam, lParam);
}
} // namespace

void RegisterDevelopPage(CDevelopPage* page)
{
    LivePages().push_back(page);
    // The first page brings the hook and the last one to leave takes it away. If installing fails,
    // the handle stays null and the next registration tries again.
    if (!keyboardHook)
        keyboardHook = SetWindowsHookExW(WH_KEYBOARD, &KeyboardHook, nullptr, 0);
}

void UnregisterDevelopPage(CDevelopPage* page)
{
    auto& pages = LivePages();
    // Erasing a page that is not listed changes nothing.
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
    if (pages.empty() && keyboardHook)
    {
        UnhookWindowsHookEx(keyboardHook);
        keyboardHook = nullptr;
    }
}

bool IsDevelopKeyboardHookInstalled() { return keyboardHook != nullptr; }

int GetDevelopPageCount() { return int(LivePages().size()); }
