// The preview's progress window.
#include "Products/Lumio/batch/wizard/BatchPopupProgress.h"

#include "Platform/windows/CommonControls.h"

// Without the bar control this does nothing, as do the position calls.
void CBatchProcessPopupProgress::SetRange(int low, int high)
{
    if (HWND bar = ::GetDlgItem(GetSafeHwnd(), kBar))
        ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

// Posted, so the caller does not wait for the window's thread to handle it.
void CBatchProcessPopupProgress::PostPosition(int position)
{
    if (HWND bar = ::GetDlgItem(GetSafeHwnd(), kBar))
        ::PostMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int CBatchProcessPopupProgress::GetPosition() const
{
    HWND bar = ::GetDlgItem(GetSafeHwnd(), kBar);
    return bar ? static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)) : 0;
}

void CBatchProcessPopupProgress::SetText(LPCWSTR text) { ::SetDlgItemTextW(GetSafeHwnd(), kText, text ? text : u""); }

CString CBatchProcessPopupProgress::GetText() const
{
    // Room for 255 characters and the closing zero; longer text comes back cut.
    WCHAR text[256] = {};
    ::GetDlgItemTextW(GetSafeHwnd(), kText, text, 256);
    return CString(text);
}
