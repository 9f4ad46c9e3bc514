// The snake's ticks and its painting.

#include "Common/ui/SnakeCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Shows activity as a colour gradient that crawls to one end of a static control and back. Head
// and tail are positions on a scale of 0 .. m_max; each StepIt moves them by one tick and
// invalidates the window, and painting scales them to pixels. The caller supplies the ticks, as no
// timer is set here.
BEGIN_MESSAGE_MAP(CEZSnakeCtrl, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CEZSnakeCtrl::SetMax(int max)
{
    // Pixel divides by m_max, so zero and negative values are ignored.
    if (max > 0)
        m_max = max;
}

void CEZSnakeCtrl::SetGradientColors(COLORREF tail, COLORREF head)
{
    m_tailColor = tail;
    m_headColor = head;
    m_leftEndColor = tail;
    m_rightEndColor = head;
}

void CEZSnakeCtrl::MoveHead()
{
    if (!m_reversed)
        m_head = m_head + m_step >= m_max ? m_max : m_head + m_step;
    else
        m_head = m_head - m_step <= 0 ? 0 : m_head - m_step;
}

void CEZSnakeCtrl::MoveTail()
{
    if (!m_reversed)
        m_tail = m_tail + m_step >= m_max ? m_max : m_tail + m_step;
    else
        m_tail = m_tail - m_step <= 0 ? 0 : m_tail - m_step;
}

// One tick of a cycle: grow, travel, rest, draw in the tail, turn. With m_max 100, m_size 30 and
// m_step 10, the tail sets off when the head reaches 30. The head arrives at 100 with the tail at
// 80, one tick rests, two more bring the tail to 100, and the next turns with the head at 90.
int CEZSnakeCtrl::StepIt()
{
    if (m_hWnd)
        Invalidate(TRUE);
    if (!m_reversed)
    {
        if (m_head < m_max)
        {
            MoveHead();
            if (m_atEnd || m_head >= m_size)
                MoveTail();
        }
        else if (!m_atEnd)
        {
            m_head = m_max;
            m_atEnd = 1; // one tick of rest
        }
        else if (m_tail < m_max)
            MoveTail();
        else
        {
            // Turn: the head sets off back to the left.
            m_tail = m_max;
            m_atEnd = 0;
            m_reversed = 1;
            m_head = m_max - m_step;
            // The head now leads on the left, so the end colours change places and the head keeps
            // its own colour.
            m_rightEndColor = m_tailColor;
            m_leftEndColor = m_headColor;
        }
    }
    else
    {
        if (m_head > 0)
        {
            MoveHead();
            if (m_atEnd || m_max - m_head >= m_size)
                MoveTail();
        }
        else if (!m_atEnd)
        {
            m_head = 0;
            m_atEnd = 1;
        }
        else if (m_tail > 0)
            MoveTail();
        else
        {
            m_tail = 0;
            m_atEnd = 0;
            m_reversed = 0;
            m_head = m_step;
            m_rightEndColor = m_headColor;
            m_leftEndColor = m_tailColor;
        }
    }
    return m_head;
}

void CEZSnakeCtrl::Reset()
{
    m_reversed = 0;
    m_head = 0;
    m_tail = 0;
    m_atEnd = 0;
    m_leftEndColor = m_tailColor;
    m_rightEndColor = m_headColor;
}

int CEZSnakeCtrl::Pixel(int position, int width) const
{
    return static_cast<int>(static_cast<float>(position) * static_cast<float>(width) / static_cast<float>(m_max));
}

void CEZSnakeCtrl::Draw(HDC hdc, int width, int height)
{
    // L must be the smaller end: on the way back the head is to the left of the tail.
    const int L = m_reversed ? Pixel(m_head, width) : Pixel(m_tail, width);
    const int R = m_reversed ? Pixel(m_tail, width) : Pixel(m_head, width);
    const COLORREF c0 = m_leftEndColor, c1 = m_rightEndColor;
    const int dr = GetRValue(c1) - GetRValue(c0), dg = GetGValue(c1) - GetGValue(c0), db = GetBValue(c1) - GetBValue(c0);
    // One strip for each step of the channel that changes most, so no channel jumps by more than
    // about one level. From (0,0,0) to (200,100,0) there are 200 strips, and green rises by half a
    // level in each.
    const int n = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    auto fill = [&](int left, int right, COLORREF color) {
        RECT r{left, 0, right, height};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(hdc, &r, brush);
        DeleteObject(brush);
    };
    if (n == 0)
        fill(L, R, c0); // equal end colours: the span in that colour
    else
    {
        const double w = std::abs(R - L) / static_cast<double>(n);
        for (int i = 0; i < n; ++i)
        {
            // Both edges come from the same formula, so each strip begins where the last one
            // ended. Where w is under one pixel some strips are empty.
            const int left = L + static_cast<int>(i * w), right = L + static_cast<int>((i + 1) * w);
            if (left < L || right > R)
                break;
            auto channel = [&](int from, int delta) {
                return static_cast<BYTE>(static_cast<int>(from + i * static_cast<double>(delta) / n));
            };
            fill(left, right, RGB(channel(GetRValue(c0), dr), channel(GetGValue(c0), dg), channel(GetBValue(c0), db)));
        }
    }
    // The ground on both sides is painted after the span, from the same L and R.
    fill(0, L, m_backColor);
    fill(R, width, m_backColor);
}

void CEZSnakeCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc.m_hDC, client.Width(), client.Height());
}
