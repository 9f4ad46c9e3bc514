// CViewToolInfo: the strip of the viewer's tool bar that shows the current
// tool's icon and title and cross-fades to new content: the old content fades
// out over 0.25 s (steps of 0.03 s), the new one is rendered and fades in.
// A second SetInfo with the same icon and title changes nothing.
#pragma once

#include "Common/foundation/AnimationTimer.h"

#include "Platform/mfc/Wnd.h"

#include <string>

// The fade's step message (wParam 1, lParam the alpha).
inline constexpr UINT kToolInfoFadeStep = WM_USER;

class CViewToolInfo : public CWnd
{
public:
    CViewToolInfo() = default;
    ~CViewToolInfo() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The icon is not owned.
    void SetInfo(HICON icon, const std::u16string& title, const std::u16string& text);
    // The title, or null when it is empty.
    const WCHAR* GetTitleOrNull() const { return title.empty() ? nullptr : title.c_str(); }
    const std::u16string& GetText() const { return text; }
    int GetAlpha() const { return alpha; }
    bool IsFading() const { return fade.IsRunning(); }
    // Draws the content into the bitmap at the client size.
    void Render();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFadeStep(int value);
    void OnPaint();

    HWND tooltip = nullptr;
    std::u16string title;
    std::u16string text;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
    CAnimationTimer fade;
    int alpha = 0;
};
