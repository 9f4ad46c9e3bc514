// The masked edits the sliders use: integer and decimal input with a range,
// negatives allowed or not, the user's decimal and group separators, and a
// background colour of their own. The program's other masked-edit features
// complete these classes; what is here is what the sliders use.
//
//     CAMSNumericEdit edit(9, 4);      // nine whole digits, four decimals
//     edit.Create(WS_CHILD | WS_VISIBLE | ES_RIGHT, rect, parent, id);
//     edit.SetRange(0, 100);
//     edit.AllowNegative(false);
#pragma once

#include "Common/ui/Edits.h"

class CAMSEdit : public CVorEdit
{
public:
    class Behavior
    {
    public:
        virtual ~Behavior() = default;
        // Adds and removes flags; true (and the text checked again) when they changed.
        bool ModifyFlags(UINT add, UINT remove);
        UINT GetFlags() const { return m_flags; }

    protected:
        explicit Behavior(CAMSEdit& edit) : m_edit(edit) {}
        // Brings the text in line with the rules (characters, sign, digits).
        virtual void Revalidate() = 0;
        CAMSEdit& m_edit;
        UINT m_flags = 0;
    };

    class NumericBehavior : public Behavior
    {
    public:
        NumericBehavior(CAMSEdit& edit, int maxWholeDigits, int maxDecimalPlaces);
        void SetRange(double minimum, double maximum);
        void AllowNegative(bool allow);
        bool IsNegativeAllowed() const { return m_allowNegative; }
        double GetMinimum() const { return m_minimum; }
        double GetMaximum() const { return m_maximum; }
        // The separators in use (the user's).
        void GetSeparators(WCHAR* decimal, WCHAR* group) const;
        // Whether the character may be typed at `position` of `text`.
        bool Accepts(WCHAR c, const std::u16string& text, int position) const;

    protected:
        void Revalidate() override;
        int m_maxWholeDigits;
        int m_maxDecimalPlaces;
        double m_minimum = -1e300;
        double m_maximum = 1e300;
        bool m_allowNegative = true;
        WCHAR m_decimal;
        WCHAR m_group;
    };

    CAMSEdit() = default;
    ~CAMSEdit() override;
    // Replaces the solid background brush and repaints.
    void SetBackgroundColour(COLORREF colour);
    bool IsEnabled() const { return m_enabled; }

protected:
    virtual NumericBehavior* Numeric() { return nullptr; }
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

    HBRUSH m_backgroundBrush = nullptr;
    COLORREF m_backgroundColour = 0;
    bool m_enabled = true;
};

class CAMSIntegerEdit : public CAMSEdit, public CAMSEdit::NumericBehavior
{
public:
    explicit CAMSIntegerEdit(int maxDigits = 9) : CAMSEdit::NumericBehavior(*this, maxDigits, 0) {}

protected:
    CAMSEdit::NumericBehavior* Numeric() override { return this; }
};

class CAMSNumericEdit : public CAMSEdit, public CAMSEdit::NumericBehavior
{
public:
    CAMSNumericEdit(int maxWholeDigits = 9, int maxDecimalPlaces = 4)
        : CAMSEdit::NumericBehavior(*this, maxWholeDigits, maxDecimalPlaces)
    {
    }

protected:
    CAMSEdit::NumericBehavior* Numeric() override { return this; }
};
