// The fancy slider: the style table, building the parts, keeping them in
// step, and painting the few pixels of its own.

#include "Common/ui/FancySlider.h"
#include "Common/ui/ControlsResources.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr LPCWSTR kClassName = u"CFancySlider";
constexpr UINT kGripCursor = 7004;
constexpr int kEditWidth = 35;
constexpr int kEditTop = 5;
constexpr int kEditBottom = 23;
constexpr int kVerticalEditHeight = 16;
constexpr int kHorizontalHeight = 24;
constexpr int kMinimumChannel = 40; // the narrowest channel a narrow parent gets
// Styles numbered from here up get the flat edit colour and the flat spin button.
constexpr int kFlatStyles = 31;
constexpr COLORREF kFlatFace = 0xF6F6F6;
constexpr COLORREF kEditTopLine = 0xFFBCB7;
constexpr UINT kEditBehaviourFlags = 0xFF;

// Number; channel, active channel, thumb, active thumb; vertical, show value;
// width, height; spin, edit, frame.
const SliderStyle kStyles[] = {
    {0, 3602, 3603, 3604, 3605, 0, 0, 170, 24, 1, 1, 0},   {1, 3608, 3606, 3604, 3605, 0, 1, 105, 16, 0, 0, 0},
    {2, 3610, 3609, 3604, 3605, 0, 1, 105, 17, 0, 0, 0},   {3, 3612, 3611, 3604, 3605, 0, 1, 105, 17, 0, 0, 0},
    {4, 3618, 3619, 3604, 3605, 0, 1, 170, 24, 1, 1, 0},   {5, 3624, 3625, 3604, 3605, 0, 1, 170, 17, 0, 0, 0},
    {6, 7023, 7022, 3604, 3605, 0, 0, 170, 24, 1, 1, 0},   {7, 7025, 7024, 3604, 3605, 0, 0, 170, 24, 1, 1, 0},
    {8, 7027, 7026, 3604, 3605, 0, 0, 170, 24, 1, 1, 0},   {9, 3626, 3626, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {10, 19013, 19013, 3628, 3629, 1, 0, 105, 35, 0, 1, 0}, {11, 19014, 19014, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {12, 19015, 19015, 3628, 3629, 1, 0, 105, 35, 0, 1, 0}, {13, 19016, 19016, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {14, 19017, 19017, 3628, 3629, 1, 0, 105, 35, 0, 1, 0}, {15, 19018, 19018, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {16, 19019, 19019, 3628, 3629, 1, 0, 105, 35, 0, 1, 0}, {17, 19020, 19020, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {18, 7029, 7029, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {19, 7037, 7037, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {20, 7035, 7035, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {21, 7030, 7030, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {22, 7033, 7033, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {23, 7031, 7031, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {24, 7032, 7032, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {25, 7036, 7036, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},
    {26, 7034, 7034, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {27, 7040, 7040, 3628, 3629, 1, 0, 220, 35, 0, 1, 0},
    {28, 7041, 7041, 3628, 3629, 1, 0, 220, 35, 0, 1, 0},   {29, 7039, 7039, 3628, 3629, 1, 0, 220, 35, 0, 1, 0},
    {30, 7042, 7042, 3628, 3629, 1, 0, 105, 35, 0, 1, 0},   {31, 7043, 7043, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},
    {32, 7044, 7044, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},   {33, 7045, 7046, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},
    {34, 7047, 7048, 3604, 3605, 0, 1, 105, 24, 0, 0, 1},   {35, 7045, 7046, 3604, 3605, 0, 1, 170, 17, 0, 0, 1},
    {36, 7049, 7053, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},   {37, 7051, 7055, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},
    {38, 7050, 7054, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},   {39, 7052, 7056, 3604, 3605, 0, 0, 170, 24, 1, 1, 1},
};

// Runs for each slider constructed; registering a known class again would fail, so a lookup comes
// first.
void RegisterFancySliderClass()
{
    WNDCLASSW existing{};
    if (GetClassInfoW(nullptr, kClassName, &existing))
        return;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc))
        AfxThrowResourceException();
}

// The leading integer of a text, as the C library reads one (0 for none).
int LeadingInteger(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The value stops at 0x7FFFFFFF, so a long row of digits cannot overflow the int returned.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), 0x7FFFFFFF);
    return static_cast<int>(negative ? -value : value);
}
} // namespace

// An unknown number falls back to style 0. The reference points into the static table and stays
// valid.
const SliderStyle& GetSliderStyle(int number)
{
    for (const SliderStyle& s : kStyles)
        if (s.number == number)
            return s;
    return kStyles[0];
}

// ---- the flat spin button ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFancySpinButtonCtrl, CSpinButtonCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CFancySpinButtonCtrl::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area, so erasing first would only add flicker.
    return TRUE;
}

void CFancySpinButtonCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kFlatFace);
    const CPoint c = client.CenterPoint();
    // Two arrowheads around the centre: the upper has its tip at c.y - 5, the lower at c.y + 4.
    // LineTo leaves out the end point, so the right arm stops one pixel short of c.x + 3.
    dc.MoveTo(c.x - 3, c.y - 2);
    dc.LineTo(c.x, c.y - 5);
    dc.LineTo(c.x + 3, c.y - 2);
    dc.MoveTo(c.x - 3, c.y + 1);
    dc.LineTo(c.x, c.y + 4);
    dc.LineTo(c.x + 3, c.y + 1);
}

// ---- the fancy slider ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFancySlider, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_ENABLE()
ON_WM_SETFOCUS()
ON_MESSAGE(kBitmapSliderMoved, OnSliderMoved)
ON_NOTIFY(UDN_DELTAPOS, kFancySliderSpinId, OnSpinDelta)
ON_CONTROL(EN_CHANGE, kFancySliderPartId, OnEditChange)
END_MESSAGE_MAP()

CFancySlider::CFancySlider() : m_style(kStyles[0])
{
    RegisterFancySliderClass();
    m_arrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_gripCursor = LoadCursorW(ControlsResources(), MAKEINTRESOURCEW(kGripCursor));
}

CFancySlider::~CFancySlider()
{
    // The part windows are destroyed while their C++ objects still exist.
    if (m_edit && m_edit->m_hWnd)
        m_edit->DestroyWindow();
    m_edit.reset();
    if (m_spin && m_spin->m_hWnd)
        m_spin->DestroyWindow();
    m_spin.reset();
    if (m_gripCursor)
        DestroyCursor(m_gripCursor);
}

// Stores what Create later reads, so it belongs before Create; the caption goes straight to the
// slider. A value outside the range, or kKeepSliderValue, leaves the previous start value.
void CFancySlider::SetParams(const FancySliderParams& params)
{
    m_slider.SetCaption(params.caption);
    m_minimum = m_outMinimum = params.minimum;
    m_maximum = m_outMaximum = params.maximum;
    if (params.value != kKeepSliderValue && params.value >= params.minimum && params.value <= params.maximum)
        m_value = params.value;
    m_floatMode = params.floatMode;
}

// A page is a tenth of the range, or of the longer side when the range spans zero: 0 to 255 gives
// 25, -100 to 50 gives 10.
int CFancySlider::PageSize() const
{
    if (m_minimum < 0 && m_maximum > 0)
        return static_cast<int>(std::max(-m_minimum, m_maximum) / 10);
    return static_cast<int>((m_maximum - m_minimum) / 10);
}

// Builds the parts inside a window that must exist already, and returns FALSE without one. Range,
// value, step and float mode should be set before, as they are read here.
BOOL CFancySlider::Create(int styleNumber, const SliderCacheStyle* cacheStyle)
{
    if (!m_hWnd)
        return FALSE;
    m_style = GetSliderStyle(styleNumber);
    const bool horizontal = !m_style.vertical;
    const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);

    // The window centred on where it was, as wide as its parts. Where that
    // would stick out of the parent (a narrow panel), the window keeps to the
    // place it was given instead and the channel gives up its middle to fit,
    // so that caption, value and the controls beside it stay in view.
    int channelWidth = m_style.width;
    if (horizontal)
    {
        CRect old;
        GetWindowRect(&old);
        CRect room;
        CWnd* parent = GetParent();
        if (parent)
        {
            parent->ScreenToClient(&old);
            parent->GetClientRect(&room);
        }
        // The extra pixel is room for the frame line on the right when an edit or spin follows the
        // channel.
        const int parts = (m_style.edit ? kEditWidth : 0) + (m_style.spin ? scrollWidth : 0) +
                          (m_style.frame && (m_style.edit || m_style.spin) ? 1 : 0);
        const CPoint centre = old.CenterPoint();
        int left = centre.x - (channelWidth + parts) / 2;
        if (parent && room.Width() > 0 && (left < 0 || left + channelWidth + parts > room.right))
        {
            // Example with style 0 and a scroll bar width of 17: parts is 52, so 222 pixels are
            // wanted. A slot of 150 in a parent 160 wide leaves the channel 98, and left may be at
            // most 10.
            const int span = std::min(old.Width(), room.Width());
            channelWidth = std::clamp(span - parts, kMinimumChannel, m_style.width);
            left = std::clamp(static_cast<int>(old.left), 0,
                              std::max(0, static_cast<int>(room.right) - channelWidth - parts));
        }
        SetWindowPos(nullptr, left, centre.y - kHorizontalHeight / 2, channelWidth + parts, kHorizontalHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Read after the move, as the parts are placed from the new size.
    CRect client;
    GetClientRect(&client);

    m_slider.Create(u"", WS_CHILD | WS_VISIBLE, client, this, kFancySliderPartId);
    m_slider.SetChannelBitmaps(m_style.channel, m_style.activeChannel, FALSE, kMaskFromPixel, 0, 0, cacheStyle);
    m_slider.SetThumbBitmaps(m_style.thumb, m_style.activeThumb, TRUE, kMaskFromPixel, 0, 0);
    m_slider.SetShowValue(m_style.showValue);
    m_slider.SetVertical(m_style.vertical);
    if (channelWidth < m_style.width)
        m_slider.NarrowChannel(channelWidth);
    m_slider.SetFocusRectShown(FALSE);
    m_slider.SetRange(static_cast<int>(m_minimum), static_cast<int>(m_maximum));
    m_slider.SetPageSize(PageSize());
    if (m_step > 1)
        m_slider.SetStep(m_step, m_logarithmic);

    if (m_style.edit)
    {
        const CRect editRect = horizontal ? CRect(channelWidth, client.top + kEditTop, channelWidth + kEditWidth,
                                                  client.top + kEditBottom)
                                          : CRect(0, client.bottom - kVerticalEditHeight, client.right, client.bottom);
        // The slider works in whole numbers in both modes; OnEditChange drops decimals typed into
        // the numeric edit.
        if (m_floatMode)
            m_edit = std::make_unique<CAMSNumericEdit>(9, 4);
        else
            m_edit = std::make_unique<CAMSIntegerEdit>(9);
        if (m_edit->Create(WS_CHILD | WS_VISIBLE | (horizontal ? ES_RIGHT : ES_CENTER), editRect, this,
                           kFancySliderPartId))
        {
            auto* numeric = dynamic_cast<CAMSEdit::NumericBehavior*>(m_edit.get());
            numeric->SetRange(m_minimum, m_maximum);
            numeric->ModifyFlags(kEditBehaviourFlags, 0);
            if (m_minimum >= 0)
                numeric->AllowNegative(false);
            m_edit->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
            if (m_style.number >= kFlatStyles)
            {
                m_edit->SetBackgroundColor(kFlatFace);
                m_flatLook = TRUE;
            }
            // The spin is made for every style with an edit, even where the table has no spin. In
            // the vertical styles it lies right of the client area and is clipped away, but Follow
            // still needs its position to keep the edit in step.
            if (m_flatLook)
                m_spin = std::make_unique<CFancySpinButtonCtrl>();
            else
                m_spin = std::make_unique<CSpinButtonCtrl>();
            CRect e;
            m_edit->GetWindowRect(&e);
            ScreenToClient(&e);
            const CRect spinRect = m_style.frame ? CRect(e.right, client.top + 1, e.right + scrollWidth, client.top + 23)
                                                 : CRect(e.right, client.top - 1, e.right + scrollWidth, client.top + 25);
            if (m_spin->Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, spinRect, this, kFancySliderSpinId))
            {
                // As buddy with UDS_SETBUDDYINT the edit gets its text from the spin, thousands
                // separators included, which OnEditChange takes out again.
                m_spin->SetBuddy(m_edit.get());
                m_spin->SetRange32(static_cast<int>(std::lround(m_minimum)), static_cast<int>(m_maximum));
                if (m_step > 1)
                {
                    // One entry at 0 seconds makes the first click already move by m_step.
                    UDACCEL accel{0, static_cast<UINT>(m_step)};
                    m_spin->SetAccel(1, &accel);
                }
            }
            else
                m_spin.reset();
        }
        else
            m_edit.reset();
    }

    if (horizontal)
        m_slider.SetMargins(2, 3, 2, 0);
    else
        m_slider.SetMargins(0, 0, 0, 0);
    const int position = static_cast<int>(m_value);
    m_slider.SetPos(position);
    m_lastReported = position;
    // The edit gets the position read back from the slider, so the EN_CHANGE this raises finds
    // both equal and OnEditChange moves nothing.
    WriteEdit(m_slider.GetPos());
    if (m_style.frame)
        m_slider.SetFrameLines(TRUE, !m_style.edit && !m_style.spin);
    return TRUE;
}

// Replaces range and start value and returns the position after clamping; a null caption keeps the
// old one. The slider must have its new range before SetPos, which clamps to it.
int CFancySlider::SetRange(float minimum, float maximum, float value, LPCWSTR caption)
{
    if (caption)
        m_slider.SetCaption(caption);
    m_minimum = m_outMinimum = minimum;
    m_maximum = m_outMaximum = maximum;
    m_value = value;
    m_slider.SetRange(static_cast<int>(minimum), static_cast<int>(maximum));
    m_slider.SetPageSize(PageSize());
    if (m_edit)
    {
        auto* numeric = dynamic_cast<CAMSEdit::NumericBehavior*>(m_edit.get());
        numeric->SetRange(minimum, maximum);
        // A new range below zero takes negative numbers again.
        numeric->AllowNegative(minimum < 0);
    }
    // The spin takes the whole 32-bit range: a 16-bit one would wrap maxima above 32767.
    if (m_spin)
        m_spin->SetRange32(static_cast<int>(minimum), static_cast<int>(maximum));
    SetPos(static_cast<int>(value));
    m_lastReported = GetPos();
    return m_lastReported;
}

// Maps the slider's range linearly onto the outer range: position 50 in 0 to 100 becomes 128 in 0
// to 255, rounded from 127.5. Equal ranges pass the position through; otherwise a slider range of
// a single value gives 0, since the division would be by zero.
int CFancySlider::GetPos()
{
    const int position = m_slider.GetPos();
    if (m_outMinimum == m_minimum && m_outMaximum == m_maximum)
        return position;
    if (m_minimum == m_maximum)
        return 0;
    const float out = m_outMinimum + (position - m_minimum) / (m_maximum - m_minimum) * (m_outMaximum - m_outMinimum);
    return static_cast<int>(std::lround(out));
}

void CFancySlider::SetPos(int value)
{
    // std::clamp needs low <= high; with a reversed range the upper bound becomes the minimum.
    value = std::clamp(value, m_slider.GetMinimum(), std::max(m_slider.GetMinimum(), m_slider.GetMaximum()));
    // The edit is written while the slider still has its old position, so its EN_CHANGE leads
    // OnEditChange to move the slider and call Report.
    WriteEdit(value);
    m_slider.SetPos(value);
}

void CFancySlider::WriteEdit(int value)
{
    if (!m_edit || !m_edit->m_hWnd)
        return;
    CString text;
    text.Format(u"%d", value);
    m_edit->SetWindowText(text);
}

void CFancySlider::ReloadChannel(const SliderCacheStyle& cacheStyle)
{
    m_slider.SetChannelBitmaps(m_style.channel, m_style.activeChannel, FALSE, kMaskFromPixel, 0, 0, &cacheStyle);
    m_slider.Invalidate();
}

void CFancySlider::SetStep(int step, BOOL logarithmic, BOOL apply)
{
    // Without apply the step is only stored, for Create to pass on to the parts.
    m_step = step;
    m_logarithmic = logarithmic;
    if (!apply || step <= 1)
        return;
    m_slider.SetStep(step, logarithmic);
    if (m_spin)
    {
        UDACCEL accel{0, static_cast<UINT>(step)};
        m_spin->SetAccel(1, &accel);
    }
}

// Measured from windows that exist, so a part not yet created adds nothing. Horizontal styles add
// edit and spin to the width; vertical ones add the edit to the height and leave out the clipped
// spin.
CSize CFancySlider::GetTotalSize() const
{
    CSize size(m_style.vertical ? m_style.width : m_slider.HasChannel() ? m_slider.GetChannelWidth() : m_style.width,
               m_style.height);
    if (!m_style.vertical && m_edit && m_edit->m_hWnd)
    {
        CRect e;
        m_edit->GetWindowRect(&e);
        size.cx += e.Width() + 1;
    }
    if (!m_style.vertical && m_style.spin && m_spin && m_spin->m_hWnd)
    {
        CRect s;
        m_spin->GetWindowRect(&s);
        size.cx += s.Width();
    }
    if (m_style.vertical && m_edit && m_edit->m_hWnd)
    {
        CRect e;
        m_edit->GetWindowRect(&e);
        size.cy += e.Height();
    }
    return size;
}

// ---- keeping the parts in step ----------------------------------------------------------------

void CFancySlider::Report(bool always)
{
    // The message carries the window handle and no value, so the parent has to ask GetPos. With
    // always set, the comparison with the last report is skipped, but m_notifyParent still counts.
    const int value = GetPos();
    if (!m_notifyParent || (!always && value == m_lastReported))
        return;
    // Set before sending, so a parent that calls back into the control does not cause the same
    // value to be reported again.
    m_lastReported = value;
    if (CWnd* parent = GetParent())
        parent->SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Carries a new slider position to spin, edit and parent. OnEditChange passes false, so the text
// being typed, and the caret in it, stay as they are.
void CFancySlider::Follow(bool rewriteEdit)
{
    const int position = m_slider.GetPos();
    if (rewriteEdit && m_edit && m_spin && m_spin->GetPos32() != position)
    {
        // SetPos32 makes the spin write its own form of the number into the edit; WriteEdit then
        // puts plain digits there.
        m_spin->SetPos32(position);
        WriteEdit(position);
    }
    Report(false);
}

LRESULT CFancySlider::OnSliderMoved(WPARAM, LPARAM)
{
    Follow(true);
    return 0;
}

void CFancySlider::OnSpinDelta(NMHDR* pNMHDR, LRESULT* pResult)
{
    // UDN_DELTAPOS arrives before the spin moves, so the new position is the sum; result 0 lets
    // the move go on, and the spin then updates the edit.
    const auto* change = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    m_slider.SetPos(change->iPos + change->iDelta);
    *pResult = 0;
    Report(false);
}

void CFancySlider::OnEditChange()
{
    if (!m_edit)
        return;
    CString text;
    m_edit->GetWindowText(text);
    std::u16string t(text.GetString());
    WCHAR decimal = u'.', group = u',';
    dynamic_cast<CAMSEdit::NumericBehavior*>(m_edit.get())->GetSeparators(&decimal, &group);
    // The decimals go first, then the group separators: 1,234.56 becomes 1,234, then 1234, so the
    // fraction is cut and not rounded.
    const std::size_t cut = t.rfind(decimal);
    if (cut != std::u16string::npos)
        t.erase(cut);
    t.erase(std::remove(t.begin(), t.end(), group), t.end());
    const int value = LeadingInteger(t);
    // Values below the minimum are left alone so that partial input can be typed.
    if (value >= static_cast<int>(m_minimum) && value != m_slider.GetPos())
    {
        m_slider.SetPos(value);
        Follow(false);
    }
}

BOOL CFancySlider::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    // One notch is WHEEL_DELTA, 120, so 240 moves by 2; with Shift and a page size of 25 it moves
    // by 50.
    int notches = zDelta / WHEEL_DELTA;
    if (nFlags & MK_SHIFT)
        notches *= m_slider.GetPageSize();
    m_slider.SetPos(m_slider.GetPos() + notches);
    Follow(true);
    return TRUE;
}

// Goes back to the value given by SetParams or SetRange and reports it even if nothing moved.
void CFancySlider::ResetToDefault()
{
    SetPos(static_cast<int>(m_value));
    Report(true);
}

BOOL CFancySlider::PreTranslateMessage(MSG* pMsg)
{
    // Queued messages for the edit and the other children come through here before they are
    // dispatched, so with m_resetOnRightClick a right click resets the value instead of opening
    // the edit's menu. The release is caught as well as the press, as the menu comes with the
    // release.
    const bool rightButton = pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONUP;
    const bool menuKey = pMsg->message == WM_CONTEXTMENU || (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS);
    if (m_resetOnRightClick && (rightButton || menuKey) && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        ResetToDefault();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CFancySlider::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A press beside the bitmap slider is a press on it.
    ClientToScreen(&point);
    m_slider.ScreenToClient(&point);
    m_slider.SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CFancySlider::OnMouseMove(UINT, CPoint)
{
    if (m_gripCursor)
        SetCursor(m_gripCursor);
    // TME_LEAVE works once per request: OnMouseLeave clears the flag, and the next move asks
    // again. A failed request leaves the flag clear, so it is retried.
    if (!m_trackingMouse)
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_trackingMouse = TrackMouseEvent(&track);
    }
    if (m_hoverNotify)
        if (CWnd* parent = GetParent())
            parent->SendMessage(kFancySliderHover, reinterpret_cast<WPARAM>(m_hWnd), m_hoverParam);
}

void CFancySlider::OnMouseLeave()
{
    m_trackingMouse = FALSE;
}

void CFancySlider::OnEnable(BOOL bEnable)
{
    // Disabling a parent window blocks input to its children but does not grey them, so the parts
    // are told one by one.
    m_slider.EnableSlider(bEnable);
    if (m_edit && m_edit->m_hWnd)
        m_edit->EnableWindow(bEnable);
    if (m_spin && m_spin->m_hWnd)
        m_spin->EnableWindow(bEnable);
    Invalidate();
}

void CFancySlider::OnSetFocus(CWnd*)
{
    // The focus moves on to the edit with all its text selected; a slider without one keeps it.
    if (!m_edit || !m_edit->m_hWnd)
        return;
    m_edit->SetFocus();
    m_edit->SetSel(0, -1);
    m_edit->SendMessage(EM_SCROLLCARET);
}

// ---- painting ------------------------------------------------------------------------------------

void CFancySlider::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Colour 0 means not sampled yet. An unreadable or black pixel leaves it 0, so nothing is
    // filled and the next paint samples again.
    if (m_backgroundColour == 0)
    {
        // The parent's pixel just left of the control, half-way down.
        if (CWnd* parent = GetParent())
        {
            CRect mine;
            GetWindowRect(&mine);
            parent->ScreenToClient(&mine);
            CClientDC parentDC(parent);
            const COLORREF sampled = parentDC.GetPixel(mine.left - 1, mine.top + mine.Height() / 2);
            m_backgroundColour = sampled == CLR_INVALID ? 0 : sampled;
        }
    }
    if (m_backgroundColour != 0)
        dc.FillSolidRect(&client, m_backgroundColour);
    if (!m_style.vertical && m_edit && m_edit->m_hWnd)
    {
        CRect e;
        m_edit->GetWindowRect(&e);
        ScreenToClient(&e);
        CRect editClient;
        m_edit->GetClientRect(&editClient);
        const bool enabled = m_edit->IsWindowEnabled();
        // The edit starts kEditTop pixels down, so the gap above it is filled in a matching
        // background colour to look like one field.
        const COLORREF strip = m_flatLook ? kFlatFace : enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
        dc.FillSolidRect(e.left, e.top - kEditTop, editClient.Width(), kEditTop, strip);
        if (enabled)
        {
            // The line ends before spin and frame: for style 0 with a client 222 wide and a spin
            // of 17 it stops at 205, where the edit ends.
            int right = client.right - (m_style.frame ? 1 : 0);
            if (m_style.spin)
                right -= GetSystemMetrics(SM_CXVSCROLL);
            CPen pen(PS_SOLID, 1, kEditTopLine);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(client.left, client.top);
            dc.LineTo(right, client.top);
            dc.SelectObject(old);
        }
    }
    // Drawn last, so that the frame lies over the strip and the line above.
    if (m_style.frame)
    {
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(&client, &black);
    }
}
