// Dialog data exchange: DoDataExchange moves values between a window's
// member variables and its controls, in both directions, with the DDX_
// routines; the DDV_ routines check what was read.
//
// UpdateData(FALSE) fills the controls from the members; UpdateData(TRUE)
// reads them back and validates. A routine that cannot accept what it reads
// tells the user in a message box, gives the focus to the control that holds
// the value (an edit box gets its text selected) and ends the exchange with
// a CUserException, which UpdateData turns into FALSE: members exchanged
// before the failing control keep their new values, those after it their old.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

// Thrown to end an operation after the user has been told why.
class CUserException : public CSimpleException
{
    DECLARE_DYNAMIC(CUserException)

public:
    CUserException() = default;
};
[[noreturn]] void AfxThrowUserException();

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to members, with validation
    CWnd* m_pDlgWnd;         // the window whose controls are exchanged

    // The control `nIDC` of the window, remembered as the one a failure
    // puts the focus on; NULL when the window has no such control.
    HWND PrepareCtrl(int nIDC);
    // The same for an edit box, whose text a failure selects.
    HWND PrepareEditCtrl(int nIDC);
    // Focus to the last prepared control, then throws CUserException.
    [[noreturn]] void Fail();

    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// ---- exchange ------------------------------------------------------------------------------------
// Edit boxes and any control with text. Numbers are read in the C locale
// with optional sign and surrounding blanks; anything else is a failure.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// UINT is DWORD here: one routine serves both.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// Check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons starting at nIDC (which has WS_GROUP): the index
// of the checked one, -1 when none is.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// List and combo boxes by index (-1: no selection) or by text. Loading a
// text selects the first item that starts with it (the exact item for
// DDX_CBStringExact); a drop-down combo box shows the text even without one.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// Trackbar and scroll bar positions.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Attaches `control` to the window's control nIDC (once; later exchanges
// leave it as it is).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

// ---- validation (after the DDX_ call of the same control) ------------------------------------------
// On loading, DDV_MaxChars limits the edit box; the others check only when saving.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
// Sets the trackbar's range on loading; checks the position on saving.
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
