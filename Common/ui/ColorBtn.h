// CColorBtn: an owner-drawn push button showing a colour swatch and a drop
// arrow. A click shows CColorBtnDlg, a borderless pop-up of 20 colours
// (template 5100) with an other-colour button; on OK the picked colour
// becomes the button's and the parent's own BN_CLICKED handler, which runs
// afterwards, finds it in `currentcolor`. Every colour button of the process
// shares one table of colours and their most-recently-used ranks (rank 1 the
// most recent, 20 the least; always a permutation of 1..20).
//
//     DDX_Control(pDX, IDC_BACKCOLOR, m_backColor);   // an owner-drawn "Button" in the template
//     m_backColor.currentcolor = settings.back;
//     ...
//     void CMyPage::OnBackColor() { settings.back = m_backColor.currentcolor; }
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"

class CColorBtn;

class CColorBtnDlg : public CDialog
{
public:
    enum
    {
        IDD = 5100
    };
    static constexpr UINT kFirstSwatchId = 5101; // 5101..5120
    static constexpr UINT kLastSwatchId = 5120;
    static constexpr UINT kOtherId = 5121;
    static constexpr int kColorCount = 20;

    explicit CColorBtnDlg(CWnd* pParent = nullptr);

    CColorBtn* parent = nullptr;
    int colorindex = -1;
    int fullOpen = 1;
    int allowOther = 1;

    // The shared table and its ranks.
    static COLORREF colors[kColorCount];
    static BYTE used[kColorCount];
    // Gives entry p rank 1; the entries more recent than it move one down.
    static void UpdateRanks(int p);
    // The table as a process starts with it.
    static void ResetTable();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void OnColor(UINT id);
    void OnOther();
    void PassPress(CPoint point);
};

class CColorBtn : public CButton
{
public:
    CColorBtn();
    ~CColorBtn() override;

    // Stores or loads the shared table: 80 bytes of colours, then the 20 ranks.
    void Serialize(CArchive& ar) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF currentcolor = RGB(255, 255, 255);
    CColorBtnDlg dlg;

protected:
    BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    HGDIOBJ oldpen = nullptr;
    HGDIOBJ oldbrush = nullptr;
    HGDIOBJ blackpen;
    HPEN dkgray;
    HGDIOBJ whitepen;
    HBRUSH backbrush;
    HGDIOBJ nullbrush;
    HGDIOBJ nullpen;
};
