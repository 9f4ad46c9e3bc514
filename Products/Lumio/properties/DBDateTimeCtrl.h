// CDBDateTimeCtrl: the catalog page's date and time picker (a
// "SysDateTimePick32" it subclasses). Ctrl+C copies its date to the
// clipboard (the "LumioSYSTEMTIME" record and the date as text in the
// user's regional settings); Ctrl+V takes a date from there (the record, or
// text read by the user's pictures) and hands the focus to the picker and
// back, so the page counts it as touched. Its format tells whether it shows
// the mixed-values text. A picker without a date copies nothing; text that
// reads as no date changes nothing.
//
// CDBDateEdit: the file page's read-only date field (an "Edit" it
// subclasses) showing a date and time in the user's regional settings, or
// "---" without one; Ctrl+C copies the shown date as the picker does.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

class CDBDateTimeCtrl : public CWnd
{
public:
    static constexpr UINT kTextMixed = 748;
    static constexpr UINT kTextNoDate = 213;

    CDBDateTimeCtrl();
    // Sends the picture; showsMixedText when it quotes the mixed-values text. 0.
    int SetFormat(const WCHAR* format);
    bool ShowsMixedText() const { return showsMixedText != 0; }
    // The clipboard commands (Ctrl+C, Ctrl+V, the context menu's 2487 and 2488).
    bool CopyDate();
    bool PasteDate();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int showsMixedText = 0;
    CString mixedText;
    CString noDateText;
};

class CDBDateEdit : public CWnd
{
public:
    static constexpr const WCHAR* kNoDate = u"---";

    // With a date: keeps it and shows `text`, or when that is empty the date
    // and time as the user's settings write them; null: zeros and "---".
    void SetDate(const SYSTEMTIME* date, const CString& text);
    const SYSTEMTIME& GetDate() const { return date; }
    bool HasDate() const { return date.wYear != 0; }
    bool CopyDate();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SYSTEMTIME date{};
};
