// A dialog of the tests that runs a script once it is open (posted after
// its initialisation, so the script finds it shown): the script types,
// presses buttons and reads texts by control id, as messages would.
//
//     Scripted<CSomeDlg> dialog([&](auto& d) { d.Press(IDOK); }, constructorArguments...);
//     dialog.DoModal();
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/Window.h"

#include <functional>
#include <string>
#include <utility>

namespace browsetest
{
template <class Dialog> class Scripted : public Dialog
{
public:
    static constexpr UINT kRunScript = WM_APP + 61;
    template <class... Args>
    explicit Scripted(std::function<void(Scripted&)> script, Args&&... args)
        : Dialog(std::forward<Args>(args)..., nullptr), script(std::move(script))
    {
    }
    explicit Scripted(std::function<void(Scripted&)> script) : script(std::move(script)) {}
    BOOL OnInitDialog() override
    {
        const BOOL r = Dialog::OnInitDialog();
        this->PostMessage(kRunScript);
        return r;
    }
    HWND Item(int id) { return ::GetDlgItem(this->m_hWnd, id); }
    void Press(int id) { this->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
    std::u16string Text(int id)
    {
        std::u16string t(static_cast<size_t>(::GetWindowTextLengthW(Item(id))) + 1, u'\0');
        t.resize(static_cast<size_t>(::GetWindowTextW(Item(id), t.data(), static_cast<int>(t.size()))));
        return t;
    }
    // The edit's text replaced, and its change told to the dialog.
    void Type(int id, const std::u16string& text)
    {
        ::SetWindowTextW(Item(id), text.c_str());
        this->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(Scripted&)> script;
};
} // namespace browsetest
