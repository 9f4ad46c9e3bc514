#include "Products/Lumio/edit/panels/ControlWrappers.h"

#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cstdlib>

namespace controlwrappers {

bool LargeDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > kLargeDpiAbove;
}

int ButtonHeight()
{
    return LargeDpi() ? kButtonHeightLarge : kButtonHeightNormal;
}

int TextWidth(HWND measureOn, const std::u16string& text)
{
    HDC dc = ::GetDC(measureOn);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(measureOn, dc);
    return extent.cx;
}

namespace
{
HINSTANCE InstanceOr(HINSTANCE instance)
{
    return instance ? instance : AfxGetInstanceHandle();
}

void SetGuiFont(HWND hwnd)
{
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

// The placeholder's rectangle in its parent's client coordinates, and the parent.
bool PlaceholderRect(HWND placeholder, HWND& parent, RECT& rect)
{
    if (!::IsWindow(placeholder))
        return false;
    parent = ::GetParent(placeholder);
    if (!parent)
        return false;
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rect), 2);
    return true;
}

HMENU IdMenu(int id)
{
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}
} // namespace
} // namespace controlwrappers

using namespace controlwrappers;

// ---- CButtonGroupWrapper ----------------------------------------------------

void CButtonGroupWrapper::Configure(bool hasTitle, bool hasButton1, bool hasButton2, bool hasButton3,
                                    const std::u16string& title, const std::u16string& text1,
                                    const std::u16string& text2, const std::u16string& text3, bool exclusive,
                                    HINSTANCE instance, int value)
{
    hasTitle_ = hasTitle;
    has_[0] = hasButton1;
    has_[1] = hasButton2;
    has_[2] = hasButton3;
    title_ = title;
    texts_[0] = text1;
    texts_[1] = text2;
    texts_[2] = text3;
    exclusive_ = exclusive;
    instance_ = instance;
    configureValue_ = value;
}

void CButtonGroupWrapper::SetInitialStates(bool state1, bool state2, bool state3)
{
    initial_[0] = state1;
    initial_[1] = state2;
    initial_[2] = state3;
}

BOOL CButtonGroupWrapper::ReplacePlaceholder(HWND placeholder, int value, HWND /*unused*/)
{
    HWND parent = nullptr;
    RECT rect{};
    if (!PlaceholderRect(placeholder, parent, rect))
        return FALSE;
    ::DestroyWindow(placeholder);
    return Create(parent, rect, value);
}

BOOL CButtonGroupWrapper::Create(HWND parent, const RECT& rect, int value)
{
    if (created_ || !::IsWindow(parent))
        return FALSE;
    parent_ = parent;
    const HINSTANCE instance = InstanceOr(instance_);
    const int h = ButtonHeight();
    const int firstRow = rect.top + kFirstRowOffset + (LargeDpi() ? 2 : 0);
    static constexpr int kIds[3] = {kWrapperButton1Id, kWrapperButton2Id, kWrapperButton3Id};

    for (int i = 0; i < 3; ++i)
    {
        if (!has_[i])
            continue;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        if (exclusive_)
            style |= BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0);
        else
            style |= BS_AUTOCHECKBOX;
        buttons_[i] = ::CreateWindowExW(0, u"button", texts_[i].c_str(), style, 0, 0, 0, 0, parent, IdMenu(kIds[i]),
                                        instance, nullptr);
        if (!buttons_[i])
            return FALSE;
        SetGuiFont(buttons_[i]);
        buttonCtrls_[i].SubclassWindow(buttons_[i]);
        ::EnableWindow(buttons_[i], TRUE);
    }
    if (hasTitle_)
    {
        frame_ = ::CreateWindowExW(0, u"button", u"caption",
                                   WS_CHILD | WS_VISIBLE | BS_GROUPBOX | (exclusive_ ? WS_GROUP : 0), 0, 0, 0, 0,
                                   parent, nullptr, instance, nullptr);
        if (!frame_)
            return FALSE;
        SetGuiFont(frame_);
        frameCtrl_.SubclassWindow(frame_);
    }

    // One width for every button: the widest text, measured on the frame
    // (on the screen without one).
    int widest = hasTitle_ ? TextWidth(frame_, title_) : 0;
    for (int i = 0; i < 3; ++i)
        widest = std::max(widest, TextWidth(frame_, texts_[i]));
    const int width = widest + kButtonExtraWidth;
    int row = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!has_[i])
            continue;
        ::SetWindowPos(buttons_[i], HWND_BOTTOM, kButtonLeft, firstRow + (h + kRowGap) * row, width, h,
                       SWP_NOACTIVATE);
        SetCheck(i, initial_[i]);
        ++row;
    }
    if (frame_)
    {
        ::SetWindowPos(frame_, HWND_BOTTOM, rect.left, rect.top, kFrameWidth, rect.bottom - rect.top, SWP_NOACTIVATE);
        frameCtrl_.SetCaption(title_.c_str());
    }
    created_ = true;
    createValue_ = value;
    return TRUE;
}

void CButtonGroupWrapper::SetCheck(int index, bool on)
{
    if (!has_[index] || !::IsWindow(buttons_[index]))
        return;
    ::SendMessageW(buttons_[index], BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    if (exclusive_ && on)
        for (int other = 0; other < 3; ++other)
            if (other != index && has_[other] && ::IsWindow(buttons_[other]))
                ::SendMessageW(buttons_[other], BM_SETCHECK, BST_UNCHECKED, 0);
}

int CButtonGroupWrapper::GetCheck(int index) const
{
    if (!has_[index] || !::IsWindow(buttons_[index]))
        return BST_UNCHECKED;
    return ::SendMessageW(buttons_[index], BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
}

// ---- CColorPickerWrapper ----------------------------------------------------

void CColorPickerWrapper::Configure(bool hasCheck, const std::u16string& title, const std::u16string& checkText,
                                    HINSTANCE instance, int value)
{
    hasCheck_ = hasCheck;
    title_ = title;
    checkText_ = checkText;
    instance_ = instance;
    configureValue_ = value;
}

BOOL CColorPickerWrapper::ReplacePlaceholder(HWND placeholder, int value, HWND insertAfter)
{
    HWND parent = nullptr;
    RECT rect{};
    if (!PlaceholderRect(placeholder, parent, rect))
        return FALSE;
    ::DestroyWindow(placeholder);
    return Create(parent, rect, value, insertAfter == placeholder ? nullptr : insertAfter);
}

BOOL CColorPickerWrapper::Create(HWND parent, const RECT& rect, int value, HWND insertAfter)
{
    if (created_ || !::IsWindow(parent))
        return FALSE;
    parent_ = parent;
    const HINSTANCE instance = InstanceOr(instance_);
    RegisterColorPickerClasses(instance);
    const int h = ButtonHeight();

    if (hasCheck_)
    {
        frame_ = ::CreateWindowExW(0, u"button", u"caption", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 0, 0, parent,
                                   nullptr, instance, nullptr);
        if (!frame_)
            return FALSE;
        SetGuiFont(frame_);
        frameCtrl_.SubclassWindow(frame_);
    }
    else
    {
        frame_ = ::CreateWindowExW(0, u"static", u"caption", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                   instance, nullptr);
        if (!frame_)
            return FALSE;
        SetGuiFont(frame_);
    }

    int pickerX = 0;
    const int row = rect.top + kCheckRowOffset + (LargeDpi() ? 2 : 0);
    if (hasCheck_)
    {
        const int checkWidth = TextWidth(frame_, checkText_) + kCheckExtraWidth;
        check_ = ::CreateWindowExW(0, u"button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   kCheckLeft, row, checkWidth, h, parent, IdMenu(kWrapperPickerCheckId), instance,
                                   nullptr);
        if (!check_)
            return FALSE;
        SetGuiFont(check_);
        checkCtrl_.SubclassWindow(check_);
        ::SetWindowTextW(check_, checkText_.c_str());
        pickerX = kCheckLeft + checkWidth + kPickerGapAfterCheck;
    }
    else
        pickerX = TextWidth(frame_, title_) + kPickerGapAfterTitle;

    picker_ = ::CreateWindowExW(0, kColorPickerClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, pickerX, row,
                                kPickerWidth, kPickerHeight, parent, nullptr, instance, nullptr);
    if (!picker_)
        return FALSE;
    if (insertAfter)
    {
        ::SetWindowPos(picker_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (check_)
            ::SetWindowPos(check_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    ::SetWindowPos(frame_, HWND_BOTTOM, rect.left, rect.top, kFrameWidth, rect.bottom - rect.top, SWP_NOACTIVATE);
    if (hasCheck_)
        frameCtrl_.SetCaption(title_.c_str());
    else
        ::SetWindowTextW(frame_, title_.c_str());

    created_ = true;
    if (hasCheck_)
        SetCheck(initialCheck_);
    createValue_ = value;
    return TRUE;
}

void CColorPickerWrapper::SetColor(COLORREF color)
{
    if (::IsWindow(picker_))
        ::SendMessageW(picker_, kColorPickerSetColor, 0, LPARAM(color));
}

COLORREF CColorPickerWrapper::GetColor() const
{
    return ::IsWindow(picker_) ? COLORREF(::SendMessageW(picker_, kColorPickerGetColor, 0, 0)) : 0;
}

void CColorPickerWrapper::SetCheck(bool on)
{
    if (!hasCheck_ || !::IsWindow(check_))
        return;
    ::SendMessageW(check_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    SetPickerState(on ? 0 : 1);
}

int CColorPickerWrapper::GetCheck() const
{
    if (!hasCheck_ || !::IsWindow(check_))
        return BST_UNCHECKED;
    return ::SendMessageW(check_, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
}

void CColorPickerWrapper::SetPickerState(LPARAM state)
{
    if (::IsWindow(picker_))
        ::SendMessageW(picker_, kColorPickerEnable, 0, state);
}

// ---- CAngleCtrlWrapper ------------------------------------------------------

void CAngleCtrlWrapper::Configure(const std::u16string& label, HINSTANCE instance, int layout)
{
    label_text_ = label;
    instance_ = instance;
    layout_ = layout;
    RegisterAngleControlClass(InstanceOr(instance));
}

BOOL CAngleCtrlWrapper::ReplacePlaceholder(HWND placeholder, int value, HWND insertAfter)
{
    HWND parent = nullptr;
    RECT rect{};
    if (!PlaceholderRect(placeholder, parent, rect))
        return FALSE;
    ::DestroyWindow(placeholder);
    return Create(parent, rect, value, insertAfter == placeholder ? nullptr : insertAfter);
}

BOOL CAngleCtrlWrapper::Create(HWND parent, const RECT& rect, int value, HWND insertAfter)
{
    if (created_ || !::IsWindow(parent))
        return FALSE;
    parent_ = parent;
    const HINSTANCE instance = InstanceOr(instance_);
    RegisterAngleControlClass(instance);

    label_ = ::CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, instance,
                               nullptr);
    if (!label_)
        return FALSE;
    SetGuiFont(label_);
    SIZE labelSize{};
    {
        HDC dc = ::GetDC(label_);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        ::GetTextExtentPoint32W(dc, label_text_.c_str(), int(label_text_.size()), &labelSize);
        ::SelectObject(dc, old);
        ::ReleaseDC(label_, dc);
    }
    const int w = labelSize.cx;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    RECT dial{};
    POINT edit{};
    if (layout_ == kStacked)
    {
        dial = RECT{rect.left + w + kDialGap, rect.top, rect.left + w + kDialGap + width, rect.bottom - kEditHeight};
        edit = POINT{rect.left + (width - kEditWidth) / 2, rect.bottom - kEditHeight};
    }
    else
    {
        dial = RECT{rect.left + w + kDialGap, rect.top, rect.left + w + kDialGap + height, rect.top + height};
        edit = POINT{dial.left + height + kDialGap, rect.top + (height - kEditHeight) / 2};
    }

    dial_ = ::CreateWindowExW(0, kAngleControlClass, u"", WS_CHILD | WS_VISIBLE, dial.left, dial.top,
                              dial.right - dial.left, dial.bottom - dial.top, parent, nullptr, instance, nullptr);
    if (!dial_)
        return FALSE;
    ::SendMessageW(dial_, kAngleReportAsDouble, 0, 0);

    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER, edit.x,
                              edit.y, kEditWidth, kEditHeight, parent, IdMenu(kWrapperAngleEditId), instance, nullptr);
    if (!edit_)
        return FALSE;
    editCtrl_.SubclassWindow(edit_);

    spin_ = ::CreateWindowExW(0, UPDOWN_CLASSW, u"",
                              WS_CHILD | WS_VISIBLE | UDS_HOTTRACK | UDS_ARROWKEYS | UDS_AUTOBUDDY | UDS_ALIGNRIGHT |
                                  UDS_SETBUDDYINT | UDS_WRAP,
                              0, 0, kSpinWidth, kEditHeight, parent, nullptr, instance, nullptr);
    if (!spin_)
        return FALSE;
    spinCtrl_.SubclassWindow(spin_);
    ::SendMessageW(spin_, UDM_SETRANGE32, 0, kMaxAngle);

    ::SetWindowPos(label_, nullptr, rect.left, edit.y, labelSize.cx, labelSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowTextW(label_, label_text_.c_str());

    if (insertAfter)
    {
        ::SetWindowPos(dial_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowPos(edit_, dial_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowPos(spin_, edit_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (HWND control : {dial_, edit_, spin_})
        ::SetWindowLongPtrW(control, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));

    created_ = true;
    createValue_ = value;
    ::SendMessageW(edit_, WM_SETFONT, ::SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
    SetAngle(int(initialAngle_ + 0.5), true, true);
    return TRUE;
}

void CAngleCtrlWrapper::SetAngle(int degrees, bool updateEdit, bool updateDial)
{
    busy_ = true;
    angle_ = degrees;
    if (::IsWindow(spin_) && int(::SendMessageW(spin_, UDM_GETPOS32, 0, 0)) != degrees)
        ::SendMessageW(spin_, UDM_SETPOS32, 0, degrees);
    if (updateDial && ::IsWindow(dial_))
    {
        const int shown = int(::SendMessageW(dial_, kAngleGetDegrees, 0, 0));
        if (shown != degrees || shown != degrees % 360)
            ::SendMessageW(dial_, kAngleSetDegrees, 0, degrees);
    }
    if (updateEdit && ::IsWindow(edit_))
    {
        WCHAR text[kEditTextMax + 1] = {};
        ::GetWindowTextW(edit_, text, kEditTextMax + 1);
        if (text[0] == 0 || _wtoi(text) != degrees)
        {
            WCHAR formatted[16] = {};
            swprintf_s(formatted, 16, u"%d", degrees);
            ::SetWindowTextW(edit_, formatted);
        }
    }
    busy_ = false;
}

void CAngleCtrlWrapper::Show(bool on)
{
    const int command = on ? SW_SHOW : SW_HIDE;
    for (HWND control : {edit_, dial_, spin_, label_})
        if (::IsWindow(control))
            ::ShowWindow(control, command);
}

CAngleCtrlWrapper* CAngleCtrlWrapper::FromControl(HWND control)
{
    return ::IsWindow(control) ? reinterpret_cast<CAngleCtrlWrapper*>(::GetWindowLongPtrW(control, GWL_USERDATA))
                               : nullptr;
}
