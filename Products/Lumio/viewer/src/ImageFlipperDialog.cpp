// The image flipper's settings dialog.
#include "Products/Lumio/viewer/ImageFlipperDialog.h"

#include "Common/foundation/HelpBridge.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
// The field's text as a number; false when it holds none.
bool NumberOf(const std::u16string& text, int& value)
{
    if (text.empty())
        return false;
    long long n = 0;
    for (char16_t c : text)
    {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        // Checking after each digit keeps the wider sum far from its own limit: 2147483647 passes
        // and 2147483648 is refused.
        if (n > 0x7FFFFFFF)
            return false;
    }
    value = int(n);
    return true;
}

std::u16string Digits(int n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}
} // namespace

CImageFlipperDlg::CImageFlipperDlg(LockedRefCountPtr<CViewerOptions> options, CWnd* parent)
    : CDialog(IDD, parent), options(std::move(options))
{
}

// Walks up the steps and stops at the first one strictly nearer than its successor, which relies
// on kDelaySteps being in ascending order. A tie goes to the longer delay: between neighbours of
// 1000 and 2000, 1500 moves on to 2000. The long long differences cannot overflow.
int CImageFlipperDlg::NearestDelayStep(int d)
{
    for (int i = 0; i < kLastStep; ++i)
        if (std::llabs(static_cast<long long>(kDelaySteps[size_t(i)]) - d) <
            std::llabs(static_cast<long long>(kDelaySteps[size_t(i) + 1]) - d))
            return i;
    return kLastStep;
}

// Gives the delay, in milliseconds, as a rounded count of one unit in brackets. Anything below a
// second except zero gives an empty text.
std::u16string CImageFlipperDlg::FormatDelayText(int d)
{
    if (d == 0)
        return LoadAppString(kTextNoDelay).GetString();
    // Second, seconds, minute, minutes, hour, hours, day, days.
    std::u16string units[8];
    for (UINT i = 0; i < 8; ++i)
        units[i] = LoadAppString(kTextFirstUnit + i).GetString();
    if (d < 1000)
        return {};
    // Adding half a unit before dividing rounds to the nearest: 1499 gives 1 second, 1500 gives 2,
    // and 90000 gives 2 minutes. The unit is chosen before rounding, so 59999 reads as 60 seconds.
    int n = 0, unit = 0;
    if (d < 60000)
        n = (d + 500) / 1000, unit = 0;
    else if (d < 3600000)
        n = (d + 30000) / 60000, unit = 1;
    else if (d < 86400000)
        n = (d + 1800000) / 3600000, unit = 2;
    else
        n = int((static_cast<long long>(d) + 43200000) / 86400000), unit = 3;
    // The names come in pairs of singular and plural, so 2 minutes (unit 1) takes index 3 and 1
    // minute takes index 2.
    const std::u16string& name = units[unit * 2 + (n == 1 ? 0 : 1)];
    return win32::Format(u"(%d %s", n, name.c_str()) + u")";
}

// Copies the options into members that the controls then edit. The options themselves are not
// written before OnOK, so cancelling discards the changes. Without options the members keep the
// values they had.
BOOL CImageFlipperDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!options.IsNull())
    {
        auto locked = options.Lock();
        order = locked->ssSequenceMode;
        wrap = locked->ssWrap;
        delay = locked->ssFlipDelay;
        playSound = locked->ssPlayAudio;
    }
    // The dialog has one button for random order, so the backward variant is shown, and later
    // saved, as plain random.
    if (order == kOrderRandomBackward)
        order = kOrderRandom;
    const UINT radio = order == kOrderReverse ? kReverse : order == kOrderRandom ? kRandom : kForward;
    CheckDlgButton(radio, BST_CHECKED);
    CheckDlgButton(kWrap, wrap ? BST_CHECKED : BST_UNCHECKED);
    slider.SubclassDlgItem(kSlider, this);
    slider.SetRange(0, kLastStep);
    slider.SetTicFreq(kTickFrequency);
    slider.SetPageSize(kPageSize);
    // The slider goes to the nearest step, while delay keeps the exact stored value for the field
    // and for saving.
    slider.SetPos(NearestDelayStep(delay));
    // Setting the text sends EN_CHANGE back to OnCommand before the call returns, and this flag
    // makes the handler ignore it.
    settingField = true;
    SetDlgItemTextW(m_hWnd, kDelayField, Digits(delay).c_str());
    settingField = false;
    SetDlgItemTextW(m_hWnd, kDelayText, FormatDelayText(delay).c_str());
    CheckDlgButton(kPlaySound, playSound ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CImageFlipperDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id)
    {
    case kForward:
    case kReverse:
    case kRandom:
        if (code == BN_CLICKED)
            order = id == kForward ? kOrderForward : id == kReverse ? kOrderReverse : kOrderRandom;
        return TRUE;
    case kWrap:
        if (code == BN_CLICKED)
            wrap = IsDlgButtonChecked(kWrap) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case kPlaySound:
        if (code == BN_CLICKED)
            playSound = IsDlgButtonChecked(kPlaySound) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case kDelayField:
        if (code == EN_CHANGE && !settingField)
        {
            WCHAR text[32] = {};
            GetDlgItemTextW(m_hWnd, kDelayField, text, 32);
            int typed = 0;
            // A field that holds no number leaves everything as it is.
            if (NumberOf(text, typed))
            {
                // Moving the slider by message sends no WM_HSCROLL, so the typed delay is not
                // replaced by the step's own value.
                const int position = NearestDelayStep(typed);
                ::SendDlgItemMessageW(m_hWnd, kSlider, TBM_SETPOS, TRUE, position);
                slider.SetPos(position);
                SetDlgItemTextW(m_hWnd, kDelayText, FormatDelayText(typed).c_str());
                delay = typed;
            }
        }
        return TRUE;
    case IDHELP: HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpTopic); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CImageFlipperDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a slider, lParam holds its window handle. The second test keeps a scroll message with a
    // null handle from matching a slider that has no window yet.
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == slider.GetSafeHwnd() && slider.GetSafeHwnd())
    {
        // The slider moved: its step's delay into the field and the text.
        const int position = std::clamp(slider.GetPos(), 0, kLastStep);
        delay = kDelaySteps[size_t(position)];
        // Without the flag, the new text would come back through OnCommand as if the user had
        // typed it.
        settingField = true;
        SetDlgItemTextW(m_hWnd, kDelayField, Digits(delay).c_str());
        settingField = false;
        SetDlgItemTextW(m_hWnd, kDelayText, FormatDelayText(delay).c_str());
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Writes the four settings and saves them under a single lock, which is released at the end of the
// block, before the dialog closes.
void CImageFlipperDlg::OnOK()
{
    if (!options.IsNull())
    {
        auto locked = options.Lock();
        locked->ssSequenceMode = order;
        locked->ssWrap = wrap;
        locked->ssFlipDelay = delay;
        locked->ssPlayAudio = playSound;
        locked->Save();
    }
    EndDialog(IDOK);
}
