// CResizingDialog: the base of the resizable dialogs (the search dialogs).
// A derived dialog anchors each of its controls: fixed, stretched (the far
// edge follows the dialog), moved (both edges follow) or proportional (the
// near edge keeps its share of the dialog, the size stays). The base keeps
// the dialog no smaller than its template, can forbid growing in either
// direction, keeps a size grip (control 17733) in the lower right corner and
// paints the dialog, its edit fields and lists in the colour scheme.
//
//     BOOL CMySearchDlg::OnInitDialog()
//     {
//         CResizingDialog::OnInitDialog();
//         AddAnchor(IDC_RESULTS, kAnchorStretch, kAnchorStretch);
//         AddAnchor(IDOK, kAnchorMove, kAnchorMove);
//         return TRUE;
//     }
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <vector>

class CResizingDialog : public CDialog
{
public:
    enum AnchorMode
    {
        kAnchorFixed = 0,
        kAnchorStretch = 1,
        kAnchorMove = 2,
        kAnchorProportional = 3,
    };
    static constexpr UINT kGripId = 17733;
    static constexpr int kGripSize = 10;
    // Scheme entries of the colours: edit fields and lists, everything else.
    static constexpr int kEditBackgroundEntry = 54;
    static constexpr int kEditTextEntry = 55;
    static constexpr int kDialogBackgroundEntry = 58;
    static constexpr int kDialogTextEntry = 52;

    struct Anchor
    {
        int id = 0;
        int horizontal = kAnchorFixed;
        int vertical = kAnchorFixed;
        RECT rect{};
        BYTE keepUnpainted = 0;
        double horizontalRatio = 0;
        double verticalRatio = 0;
    };

    explicit CResizingDialog(UINT templateId, CWnd* parent = nullptr);
    ~CResizingDialog() override;

    // Anchors a control of the template (its current rectangle is the start).
    void AddAnchor(int id, int horizontal, int vertical, BOOL keepUnpainted = FALSE);
    void SetResizable(BOOL wider, BOOL taller);
    void HideGrip();

    BOOL OnInitDialog() override;
    const std::vector<Anchor>& GetAnchors() const { return anchors; }
    SIZE GetMinimumSize() const { return SIZE{minWidth, minHeight}; }
    bool IsInitialised() const { return initialised; }
    // The limits the window system asks for with WM_GETMINMAXINFO.
    void OnGetMinMaxInfo(MINMAXINFO* info);
    // Lays the anchored controls out for the window's current size.
    void OnSize();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBackground(HDC dc);
    HBRUSH OnControlColor(HDC dc, HWND control, UINT message);

private:
    std::vector<Anchor> anchors;
    RECT lastWindow{};
    int minWidth = 0;
    int minHeight = 0;
    BOOL mayGrowWider = TRUE;
    BOOL mayGrowTaller = TRUE;
    HWND grip = nullptr;
    HBITMAP gripBitmap = nullptr;
    HBRUSH brush = nullptr;
    bool initialised = false;
};
