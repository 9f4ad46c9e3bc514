// The masked edits: single-line edits whose input is filtered and corrected
// while the user types, pastes or leaves the field. Each edit is one object
// that is both the window (CAMSEdit) and its behaviour, which decides which
// characters are taken, what the corrected ("valid") text is and what
// happens when the field loses the focus.
//
//     CAMSNumericEdit edit(9, 2);           // nine whole digits, two decimals
//     edit.Create(WS_CHILD | WS_VISIBLE | ES_RIGHT, rect, parent, id);
//     edit.SetRange(0, 100);
//     edit.ModifyFlags(CAMSEdit::OnKillFocus_Beep_IfInvalid, 0);
//
//     CAMSMaskedEdit date(u"##/##/####");   // typing 1, 2, 3 shows 12/3
//     CAMSDateTimeEdit when;                // 12/31/2024 23:59 as typed
//     CAMSMultiMaskedEdit any;              // switches behaviour by mask
//     any.SetMask(u"##:##");                // now a time field
//
// Every change of the text that does not come through the behaviour's
// keystroke handling (a set text, a paste, a changed setting) is brought
// back to the valid text; a text already valid is never set again, so the
// caret stays. The separators and signs come from the user's regional
// settings (GetLocaleInfoW of Common/foundation).
//
// User-interface thread only.
#pragma once

#include "Common/ui/Edits.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/DateTime.h"
#include "Platform/mfc/String.h"

#include <functional>
#include <memory>
#include <string>

class CAMSMultiMaskedEdit;

class CAMSEdit : public CVorEdit
{
public:
    // Focus-loss flags shared by the behaviours (each says which it honours).
    enum : UINT
    {
        OnKillFocus_Beep_IfInvalid = 0x001,
        OnKillFocus_Beep_IfEmpty = 0x002,
        OnKillFocus_AdjustValue_IfInvalid = 0x004,
        OnKillFocus_AdjustValue_IfEmpty = 0x008,
        OnKillFocus_SetFocus_IfInvalid = 0x010,
        OnKillFocus_SetFocus_IfEmpty = 0x020,
        OnKillFocus_ShowMessage_IfInvalid = 0x040,
        OnKillFocus_ShowMessage_IfEmpty = 0x080,
        OnKillFocus_Max = 0x800, // the last focus-loss bit
    };

    class Behavior;
    class AlphanumericBehavior;
    class MaskedBehavior;
    class NumericBehavior;
    class DateBehavior;
    class TimeBehavior;
    class DateTimeBehavior;

    // Remembers an edit's selection and puts it back when destroyed.
    class SelectionSaver
    {
    public:
        explicit SelectionSaver(CEdit* edit);
        SelectionSaver(CEdit* edit, int start, int end);
        ~SelectionSaver();
        SelectionSaver(const SelectionSaver&) = delete;
        SelectionSaver& operator=(const SelectionSaver&) = delete;
        void Restore();
        void Update();
        void Disable() { m_edit = nullptr; }
        int GetStart() const { return m_start; }
        int GetEnd() const { return m_end; }
        void Set(int start, int end);
        void MoveBy(int startDelta, int endDelta);
        void MoveBy(int delta) { MoveBy(delta, delta); }

    private:
        CEdit* m_edit;
        int m_start = 0;
        int m_end = 0;
    };

    CAMSEdit();
    ~CAMSEdit() override;

    // Sets the valid text when it differs from the window's.
    virtual void Redraw();
    virtual CString GetValidText() const;
    // The hook through which a derived edit may refuse characters.
    virtual bool ShouldEnter(WCHAR c) const;

    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor();
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor();

    CString GetText() const;
    CString GetTrimmedText() const;
    void SetText(LPCWSTR text);
    bool IsReadOnly() const;
    bool IsEnabled() const { return m_enabled != FALSE; }

    // The control's own processing of the message being handled.
    LRESULT CallDefault();
    // The paste every edit shares: the control pastes, then the text is
    // brought to its valid form with the selection put back.
    LRESULT PasteValid();

protected:
    // The behaviour the messages go to (none: the control's processing).
    virtual Behavior* GetCurrentBehavior() { return nullptr; }
    // Which messages reach the behaviour rather than the control.
    enum Routing : UINT
    {
        kRouteChar = 0x1,
        kRouteKeyDown = 0x2,
        kRouteKillFocus = 0x4,
        kRoutePaste = 0x8,
    };
    virtual UINT GetRouting() const { return 0; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    struct CurrentMessage
    {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    LRESULT OnCut();
    LRESULT OnClear();
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnEnableMessage(BOOL enable);

    HBRUSH m_backgroundBrush = nullptr;
    COLORREF m_textColor = 0;
    BOOL m_enabled = TRUE;
    UINT m_internalFlags = 0;
    CurrentMessage m_current;

    friend class Behavior;
};

class CAMSEdit::Behavior
{
public:
    virtual ~Behavior() = default;
    virtual CString GetValidText() const = 0;
    virtual void OnChar(UINT c, UINT repeat, UINT flags) = 0;
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
    virtual LRESULT CallDefault();
    virtual void Redraw();
    virtual bool ShouldEnter(WCHAR c) const;

    // New flags = (old without remove) with add; true (and Redraw) when they
    // changed.
    bool ModifyFlags(UINT add, UINT remove);
    UINT GetFlags() const { return m_uFlags; }
    // One flag set or cleared (Redraw when it changed).
    bool SetFlag(UINT flag, bool on) { return ModifyFlags(on ? flag : 0u, on ? 0u : flag); }

protected:
    explicit Behavior(CAMSEdit* edit) : m_pEdit(edit) {}
    // Types text over the selection start..end as the user would (undoable).
    void ReplaceRange(int start, int end, const CString& text);
    // The edit's selection and text.
    void GetSel(int& start, int& end) const;
    CString Text() const { return m_pEdit->GetText(); }
    static void Beep();
    // Shows the error (and gives the focus back) when not valid; a disabled
    // edit is always valid.
    bool CheckValidity(bool valid, bool showErrorIfNotValid, const std::function<void()>& showError);
    // "Please specify <what> between <minimum> and <maximum>." as a warning.
    void ShowRangeMessage(const CString& what, const CString& minimum, const CString& maximum) const;
    // Backspace before the end only moves the caret left; other control
    // characters go to the control. False for a printable character.
    bool OnControlCharacter(WCHAR c, int selectionEnd, int length);
    // Types over the character at `at` (inserts at the end), undoably.
    void Overwrite(int at, int length, const CString& entered);
    // Delete only where it leaves no hole: at the end of the text.
    void DeleteAtEndOnly();
    // The focus-loss flags 0x001-0x080 for an empty or not valid text.
    void ApplyFocusLossFlags(bool valid, const std::function<void()>& adjustEmpty,
                             const std::function<void()>& adjustInvalid, const std::function<void()>& showError);

    CAMSEdit* m_pEdit;
    UINT m_uFlags = 0;
};

class CAMSEdit::AlphanumericBehavior : public CAMSEdit::Behavior
{
public:
    AlphanumericBehavior(CAMSEdit* edit, int maxCharacters = 0, const CString& characters = u"%'*\"+?><:\\",
                         bool charactersAreForbidden = true);
    void SetMaxCharacters(int count);
    int GetMaxCharacters() const { return m_nMaxChars; }
    void SetCharacters(const CString& characters, bool charactersAreForbidden = true);
    const CString& GetCharacters() const { return m_strChars; }
    bool AreCharactersForbidden() const { return m_bCharsAreForbidden; }

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;

protected:
    bool IsAcceptable(WCHAR c) const;

    int m_nMaxChars;
    bool m_bCharsAreForbidden;
    CString m_strChars;
};

class CAMSEdit::MaskedBehavior : public CAMSEdit::Behavior
{
public:
    using ValidationFunction = int (*)(WCHAR);
    using ConversionFunction = WCHAR (*)(WCHAR);

    class Symbol
    {
    public:
        Symbol() = default;
        Symbol(WCHAR symbol, ValidationFunction validate, ConversionFunction convert = nullptr)
            : m_cSymbol(symbol), m_fnValidation(validate), m_fnConversion(convert)
        {
        }
        virtual ~Symbol() = default;
        Symbol(const Symbol&) = default;
        Symbol& operator=(const Symbol&) = default;
        virtual bool Validate(WCHAR c) const { return !m_fnValidation || m_fnValidation(c) != 0; }
        virtual WCHAR Convert(WCHAR c) const { return m_fnConversion ? m_fnConversion(c) : c; }
        void Set(WCHAR symbol) { m_cSymbol = symbol; }
        WCHAR Get() const { return m_cSymbol; }
        operator WCHAR() const { return m_cSymbol; }

    protected:
        WCHAR m_cSymbol = 0;
        ValidationFunction m_fnValidation = nullptr;
        ConversionFunction m_fnConversion = nullptr;
    };
    using SymbolArray = CArray<Symbol, const Symbol&>;

    MaskedBehavior(CAMSEdit* edit, const CString& mask = u"");
    void SetMask(const CString& mask);
    const CString& GetMask() const { return m_strMask; }
    SymbolArray& GetSymbolArray() { return m_arraySymbols; }
    // The window text with every character but the decimal digits removed.
    CString GetNumericText() const;

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    friend class ::CAMSMultiMaskedEdit; // keeps its last mask here without redrawing
    // The symbol whose character the mask has at a position, or null.
    const Symbol* SymbolAt(int position) const;
    bool IsSymbolCharacter(WCHAR c) const;

    CString m_strMask;
    SymbolArray m_arraySymbols;
};

class CAMSEdit::NumericBehavior : public CAMSEdit::Behavior
{
public:
    // Numeric bits of the flag word.
    enum : UINT
    {
        OnKillFocus_PadWithZerosBeforeDecimal = 0x100,
        OnKillFocus_PadWithZerosAfterDecimal = 0x200,
        OnKillFocus_DontPadWithZerosIfEmpty = 0x400,
        OnKillFocus_RemoveExtraLeadingZeros = 0x800,
        CannotBeNegative = 0x1000,
        AddDecimalAfterMaxWholeDigits = 0x2000,
        PadWithZerosAfterDecimalWhenTextChanges = 0x4000,
        PadWithZerosAfterDecimalWhenTextIsSet = 0x8000,
    };
    // Texts of the language library for ShowErrorMessage.
    enum : UINT
    {
        kNotValidText = 7018,
        kBetweenText = 7019,
        kAtLeastText = 7020,
        kAtMostText = 7021,
    };

    NumericBehavior(CAMSEdit* edit, int maxWholeDigits = 9, int maxDecimalPlaces = 4);

    void SetMaxWholeDigits(int count);
    int GetMaxWholeDigits() const { return m_nMaxWholeDigits; }
    void SetMaxDecimalPlaces(int count);
    int GetMaxDecimalPlaces() const { return m_nMaxDecimalPlaces; }
    void AllowNegative(bool allow = true);
    bool IsNegativeAllowed() const { return !(m_uFlags & CannotBeNegative); }
    void SetDigitsInGroup(int count);
    int GetDigitsInGroup() const { return m_nDigitsInGroup; }
    void SetSeparators(WCHAR decimal, WCHAR group);
    void GetSeparators(WCHAR* decimal, WCHAR* group) const;
    void SetPrefix(const CString& prefix);
    const CString& GetPrefix() const { return m_strPrefix; }
    void SetMask(const CString& mask);
    CString GetMask() const;
    void SetRange(double minimum, double maximum);
    void GetRange(double* minimum, double* maximum) const;
    void SetStep(double step) { m_dStep = step; }

    double GetDouble() const;
    void SetDouble(double value, bool trimTrailingZeros = true);
    int GetInt() const;
    void SetInt(int value);

    virtual bool IsValid() const;
    virtual void ShowErrorMessage() const;
    bool CheckIfValid(bool showErrorIfNotValid = true);
    void AdjustWithinRange();

    // Digits, the first decimal point ('.' in it) and a leading '-'.
    CString GetNumericText(const CString& text, bool useMathSymbols = false) const;

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

protected:
    // Prefix, sign, grouped whole digits, decimal point and decimals.
    CString GetSeparatedText(const CString& numericText) const;
    void AdjustSeparators(int groupSeparatorsBefore);
    int CountGroupSeparators(const CString& text) const;
    static CString FormatDouble(double value, WCHAR decimal, bool trimTrailingZeros);
    bool IsMaxDouble(double value) const;

    int m_nMaxWholeDigits;
    int m_nMaxDecimalPlaces;
    WCHAR m_cNegativeSign;
    WCHAR m_cDecimalPoint;
    WCHAR m_cGroupSeparator;
    int m_nDigitsInGroup = 0;
    CString m_strPrefix;
    double m_dMin;
    double m_dMax;
    double m_dStep = 1.0;
    bool m_bAdjustingSeparators = false;
};


// A date field DD/MM/YYYY or MM/DD/YYYY in the order and with the separator
// of the user's short date, within a range of dates.
class CAMSEdit::DateBehavior : virtual public CAMSEdit::Behavior
{
public:
    enum : UINT
    {
        DayBeforeMonth = 0x1000,
    };
    // The text: first field at 0-1, separator, second field at 3-4,
    // separator, year at 6-9.
    static constexpr int kDateLength = 10;

    explicit DateBehavior(CAMSEdit* edit);

    virtual bool IsValid() const;
    virtual bool IsWithinRange(const COleDateTime& date, bool dateOnly = true) const;
    virtual void ShowErrorMessage() const;
    bool CheckIfValid(bool showErrorIfNotValid = true);

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    COleDateTime GetDate() const;
    // The parts as a local time at midnight; CTime refuses (throws) a year
    // before 1900, a month outside 1-12 or a day outside 1-31.
    CTime GetDateAsCTime() const;
    void SetDate(int year, int month, int day);
    void SetDate(const COleDateTime& date);
    void SetDate(const CTime& date);
    void SetToToday();
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);

    void SetRange(const COleDateTime& minimum, const COleDateTime& maximum);
    // Each limit's local date (at midnight).
    void SetRange(const CTime& minimum, const CTime& maximum);
    void GetRange(COleDateTime* minimum, COleDateTime* maximum) const;
    // Throws for a limit CTime cannot hold.
    void GetRange(CTime* minimum, CTime* maximum) const;
    void SetSeparator(WCHAR separator);
    WCHAR GetSeparator() const { return m_cSep; }
    void ShowDayBeforeMonth(bool dayFirst = true);
    bool IsDayBeforeMonth() const { return (m_uFlags & DayBeforeMonth) != 0; }

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

    static bool IsLeapYear(int year);
    static int GetMaxDayOfMonth(int month, int year);

protected:
    int MonthStart() const { return IsDayBeforeMonth() ? 3 : 0; }
    int DayStart() const { return IsDayBeforeMonth() ? 0 : 3; }
    CString FormatDate(int year, int month, int day) const;
    int ReadField(int start) const;

    // The limits the keystroke rules use, for a given year and month.
    int ValidYear(int year) const;
    int MinMonth(int year) const;
    int MaxMonth(int year) const;
    int MinDay(int year, int month) const;
    int MaxDay(int year, int month) const;
    bool IsWithin(int year, int month, int day) const;
    int GetValidYear() const { return ValidYear(GetYear()); }
    int GetValidMonth() const;
    int GetValidDay() const;
    bool IsValidMonth(int month) const;
    bool IsValidDay(int day) const;
    void AdjustDay();
    void AdjustMonthAndDay();

    // Digit rules: the lowest and highest digit at a field's first or second
    // place (the second after `first`), and a year digit at place i.
    WCHAR MinFirstDigit(bool month) const;
    WCHAR MaxFirstDigit(bool month) const;
    bool IsValidFirstDigit(bool month, WCHAR c) const;
    bool IsValidSecondDigit(bool month, WCHAR first, WCHAR c) const;
    bool IsValidYearDigit(WCHAR c, int place) const;
    CString MinYearDigits() const;
    CString MaxYearDigits() const;

    COleDateTime m_dateMin;
    COleDateTime m_dateMax;
    WCHAR m_cSep = u'/';
};

// A time field HH:MM or HH:MM:SS, in 24-hour form or in 12-hour form with
// a space and the AM/PM designator after it, within a range of times of
// day. The separator, the form and the designators come from the user's
// regional settings. The behaviour keeps no copy of the time: every
// operation reads the window text, from the hour position on (0 here, 11
// in a date-time field).
class CAMSEdit::TimeBehavior : virtual public CAMSEdit::Behavior
{
public:
    enum : UINT
    {
        TwentyFourHourFormat = 0x2000,
        WithSeconds = 0x4000,
    };

    explicit TimeBehavior(CAMSEdit* edit);

    // Valid within the range.
    virtual bool IsValid() const { return IsValid(true); }
    virtual bool IsWithinRange(const COleDateTime& time, bool dateOnly = true) const;
    virtual void ShowErrorMessage() const;
    bool IsValid(bool checkRangeAlso) const;
    bool CheckIfValid(bool showErrorIfNotValid = true);
    void AdjustWithinRange();

    // The hour limited to 0-23 (1-12 in 12-hour form unless the 24-hour
    // range is wanted); minute and second 0-59, missing ones 0.
    int GetHour(bool range24 = false) const;
    int GetMinute() const;
    int GetSecond() const;
    CString GetAMPMText() const;
    // The designator when it is AM or PM; AM otherwise.
    CString GetValidAMPM() const;
    bool IsAM() const { return GetValidAMPM() == m_strAM; }
    // On 1899-12-30.
    COleDateTime GetTime() const;
    // On 1970-01-01, local time.
    CTime GetTimeAsCTime() const;

    void SetTime(int hour, int minute, int second = 0);
    void SetTime(const COleDateTime& time);
    void SetTime(const CTime& time); // its local time of day
    void SetToNow();
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);
    void SetAMPM(bool am);

    void SetRange(const COleDateTime& minimum, const COleDateTime& maximum);
    void SetRange(const CTime& minimum, const CTime& maximum);
    // Each given value keeps its own date and takes the limit's time of day.
    void GetRange(COleDateTime* minimum, COleDateTime* maximum) const;
    void GetRange(CTime* minimum, CTime* maximum) const;
    void SetSeparator(WCHAR separator);
    WCHAR GetSeparator() const { return m_cSep; }
    void Set24HourFormat(bool set = true);
    bool Is24HourFormat() const { return (m_uFlags & TwentyFourHourFormat) != 0; }
    void ShowSeconds(bool show = true);
    bool IsShowingSeconds() const { return (m_uFlags & WithSeconds) != 0; }
    void SetAMPMSymbols(const CString& am, const CString& pm);
    void GetAMPMSymbols(CString* am, CString* pm) const;

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

protected:
    // hh:mm[:ss][ designator]; a designator that is not AM or PM (none
    // given) makes the 12-hour form choose its own from the hour.
    CString FormatTime(int hour, int minute, int second, const CString& ampm = CString()) const;
    static int ConvertTo24Hour(int hour, bool am);
    bool IsValidAMPM(const CString& text) const { return text == m_strAM || text == m_strPM; }
    // The parts as the text has them; -1 when missing.
    int GetHourFromText() const;
    int GetMinuteFromText() const;
    int GetSecondFromText() const;
    int AMPMStart() const { return m_nHourStart + (IsShowingSeconds() ? 9 : 6); }
    bool IsValidHourDigit(WCHAR c, int place, WCHAR first = u'0') const;
    void AdjustAMPM();
    // Typed letters that set, complete or step over the designator.
    void OnAMPMChar(WCHAR c, int start, int end);
    static int SecondsOfDay(const COleDateTime& t);

    COleDateTime m_timeMin;
    COleDateTime m_timeMax;
    WCHAR m_cSep = u':';
    CString m_strAM;
    CString m_strPM;
    int m_nAMPMLength = 2;
    int m_nHourStart = 0;
};

// "date time" (12/31/2024 23:59): the date field, a space and the time
// field, or either alone.
class CAMSEdit::DateTimeBehavior : public CAMSEdit::DateBehavior, public CAMSEdit::TimeBehavior
{
public:
    enum : UINT
    {
        DateOnly = 0x100,
        TimeOnly = 0x200,
    };
    // Where the time starts after the date and its space.
    static constexpr int kTimeStart = 11;

    explicit DateTimeBehavior(CAMSEdit* edit);

    // Keeps the hour position in step with the time-only flag.
    bool ModifyFlags(UINT add, UINT remove);

    bool IsValid() const override;
    bool IsWithinRange(const COleDateTime& when, bool dateOnly = true) const override;
    void ShowErrorMessage() const override;
    bool CheckIfValid(bool showErrorIfNotValid = true);

    void SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetDateTime(const COleDateTime& when);
    void SetDateTime(const CTime& when); // its local date and time
    void SetToNow();
    COleDateTime GetDateTime() const;
    // Local time; the date only at midnight, the time only on 1970-01-01.
    CTime GetDateTimeAsCTime() const;
    void SetRange(const COleDateTime& minimum, const COleDateTime& maximum);
    void SetRange(const CTime& minimum, const CTime& maximum);
    void GetRange(COleDateTime* minimum, COleDateTime* maximum) const;
    void GetRange(CTime* minimum, CTime* maximum) const;
    void SetSeparator(WCHAR separator, bool dateSeparator);
    WCHAR GetSeparator(bool dateSeparator) const;

    CString GetValidText() const override;
    void OnChar(UINT c, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    bool IsDateOnly() const { return (m_uFlags & DateOnly) != 0; }
    bool IsTimeOnly() const { return (m_uFlags & TimeOnly) != 0; }
    CString FormatDateTime(const COleDateTime& when) const;
};

// ---- the edits --------------------------------------------------------------------------------

class CAMSAlphanumericEdit : public CAMSEdit, public CAMSEdit::AlphanumericBehavior
{
public:
    explicit CAMSAlphanumericEdit(int maxCharacters = 0, const CString& characters = u"%'*\"+?><:\\",
                                  bool charactersAreForbidden = true)
        : CAMSEdit::AlphanumericBehavior(this, maxCharacters, characters, charactersAreForbidden)
    {
    }
    CString GetValidText() const override { return CAMSEdit::AlphanumericBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar; }
};

class CAMSMaskedEdit : public CAMSEdit, public CAMSEdit::MaskedBehavior
{
public:
    explicit CAMSMaskedEdit(const CString& mask = u"") : CAMSEdit::MaskedBehavior(this, mask) {}
    CString GetValidText() const override { return CAMSEdit::MaskedBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown; }
};

class CAMSNumericEdit : public CAMSEdit, public CAMSEdit::NumericBehavior
{
public:
    // A negative count of whole digits also forbids negatives.
    CAMSNumericEdit(int maxWholeDigits = 9, int maxDecimalPlaces = 4)
        : CAMSEdit::NumericBehavior(this, maxWholeDigits, maxDecimalPlaces)
    {
    }
    CString GetValidText() const override { return CAMSEdit::NumericBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

    // The window text with every ',' as '.'.
    void GetTextWithDot(CString& text) const;
    // A text with ',' or '.' as its decimal point (0 when it is no number),
    // set without trimming.
    void SetValueFromText(const CString& text);

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown | kRouteKillFocus; }
};

class CAMSDateEdit : public CAMSEdit, public CAMSEdit::DateBehavior
{
public:
    CAMSDateEdit() : CAMSEdit::Behavior(this), CAMSEdit::DateBehavior(this) {}
    CString GetValidText() const override { return CAMSEdit::DateBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown | kRouteKillFocus | kRoutePaste; }
};

class CAMSIntegerEdit : public CAMSNumericEdit
{
public:
    explicit CAMSIntegerEdit(int maxWholeDigits = 9) : CAMSNumericEdit(maxWholeDigits, 0) {}
};

// Prefix, grouping, decimals and separators from the user's currency
// settings; empty stays empty on focus loss.
class CAMSCurrencyEdit : public CAMSNumericEdit
{
public:
    CAMSCurrencyEdit();
};

class CAMSTimeEdit : public CAMSEdit, public CAMSEdit::TimeBehavior
{
public:
    CAMSTimeEdit() : CAMSEdit::Behavior(this), CAMSEdit::TimeBehavior(this) {}
    CString GetValidText() const override { return CAMSEdit::TimeBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown | kRouteKillFocus | kRoutePaste; }
};

class CAMSDateTimeEdit : public CAMSEdit, public CAMSEdit::DateTimeBehavior
{
public:
    CAMSDateTimeEdit() : CAMSEdit::Behavior(this), CAMSEdit::DateTimeBehavior(this) {}
    CString GetValidText() const override { return CAMSEdit::DateTimeBehavior::GetValidText(); }
    void Redraw() override { CAMSEdit::Redraw(); }
    bool ShouldEnter(WCHAR c) const override { return CAMSEdit::ShouldEnter(c); }
    LRESULT CallDefault() override { return CAMSEdit::CallDefault(); }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return this; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown | kRouteKillFocus | kRoutePaste; }
};

// One edit holding an alphanumeric, a numeric, a masked and a date-time
// behaviour; the mask it is given chooses the one in use.
class CAMSMultiMaskedEdit : public CAMSEdit
{
public:
    CAMSMultiMaskedEdit();
    ~CAMSMultiMaskedEdit() override;

    void SetMask(const CString& mask);
    const CString& GetMask() const;
    CString GetValidText() const override;

    CAMSEdit::AlphanumericBehavior& Alphanumeric() { return *m_alphanumeric; }
    CAMSEdit::NumericBehavior& Numeric() { return *m_numeric; }
    CAMSEdit::MaskedBehavior& Masked() { return *m_masked; }
    CAMSEdit::DateTimeBehavior& DateTime() { return *m_dateTime; }
    CAMSEdit::Behavior* GetBehavior() const { return m_current; }

protected:
    CAMSEdit::Behavior* GetCurrentBehavior() override { return m_current; }
    UINT GetRouting() const override { return kRouteChar | kRouteKeyDown | kRouteKillFocus | kRoutePaste; }

private:
    std::unique_ptr<CAMSEdit::AlphanumericBehavior> m_alphanumeric;
    std::unique_ptr<CAMSEdit::NumericBehavior> m_numeric;
    std::unique_ptr<CAMSEdit::MaskedBehavior> m_masked;
    std::unique_ptr<CAMSEdit::DateTimeBehavior> m_dateTime;
    CAMSEdit::Behavior* m_current = nullptr;
};
