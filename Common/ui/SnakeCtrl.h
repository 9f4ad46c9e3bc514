// The snake: an indeterminate progress bar that runs from the left edge to
// the right, shrinks into the end, turns and runs back, one step per call of
// StepIt (its owner calls it from a timer). The head end shows the head
// colour and the tail end the tail colour, whichever way it runs; the span
// between is painted in bands from one colour to the other.
#pragma once

#include "Platform/mfc/Controls.h"

class CEZSnakeCtrl : public CStatic
{
public:
    CEZSnakeCtrl() = default;
    ~CEZSnakeCtrl() override = default;

    void SetSize(int size) { m_size = size; }
    void SetStep(int step) { m_step = step; }
    // A range of 0 or less is refused (painting divides by it).
    void SetMax(int max);
    void SetBackColor(COLORREF color) { m_backColor = color; }
    // Colours of the two ends, arranged for the left-to-right run.
    void SetGradientColors(COLORREF tail, COLORREF head);
    // One tick; invalidates the control and answers the head position.
    int StepIt();
    // Back to the start of a left-to-right run; no repaint.
    void Reset();

    int GetPos() const { return m_head; }
    int GetTailPos() const { return m_tail; }
    int GetStep() const { return m_step; }
    int GetSize() const { return m_size; }
    int GetMax() const { return m_max; }
    COLORREF GetBackColor() const { return m_backColor; }
    COLORREF GetHeadColor() const { return m_headColor; }
    COLORREF GetTailColor() const { return m_tailColor; }
    BOOL IsReversed() const { return m_reversed; }
    BOOL IsAtEnd() const { return m_atEnd; }
    // The colours at the span's right and left ends now.
    COLORREF GetRightEndColor() const { return m_rightEndColor; }
    COLORREF GetLeftEndColor() const { return m_leftEndColor; }

protected:
    void OnPaint();
    // Paints the snake over a client area `width` x `height`.
    void Draw(HDC hdc, int width, int height);
    DECLARE_MESSAGE_MAP()

private:
    void MoveHead();
    void MoveTail();
    int Pixel(int position, int width) const;

    int m_atEnd = 0;
    int m_reversed = 0;
    int m_step = 1;
    int m_head = 0;
    int m_tail = 0;
    int m_size = 40;
    int m_max = 100;
    COLORREF m_backColor = 0x00FFFFFF;
    COLORREF m_headColor = 0x00FFFF00;
    COLORREF m_tailColor = 0x000000FF;
    COLORREF m_rightEndColor = 0x00FFFF00;
    COLORREF m_leftEndColor = 0x000000FF;
};
