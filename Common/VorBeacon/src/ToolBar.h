// The library's toolbars.
//
// `CMyToolBar` keeps, beside the control's buttons, a record per button with
// its label and tip; it loads its buttons from a toolbar resource whose
// command strings give each button's tip, option letters and label
// ("prompt\ntip\noptions\nlabel"), shows labels in one of four modes, picks
// its image list by icon size and colour depth, answers the control's
// Customize dialog and updates its buttons' states through `CMyToolCmdUI`.
// `CMyToolBarEx` paints each button's picture itself from an icon resource
// bound to its command, in a normal, hot or disabled look; the pop-up
// browser's `CPopupBrowserToolBar` is one.
//
//     CPopupBrowserToolBar bar;
//     bar.Create(dialog, 3013, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE, AFX_IDW_TOOLBAR);
//     bar.SetCommandIcon(32771, 3011);
//     bar.BuildPlaceholderImageLists();
//     bar.LoadToolBar();
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/FrameWnd.h"
#include "Platform/mfc/ImageList.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace beacon
{
// Label modes of a toolbar.
enum ToolbarLabelMode : int
{
    kLabelsNone = 0,
    kLabelsRight = 1,
    kLabelsBelow = 2,
    kLabelsRightSelected = 3, // right of the image, on buttons with the "L" option
};

// How CMyToolBarEx paints a picture.
enum IconLook : int
{
    kLookDisabled = 0,
    kLookNormal = 1,
    kLookHot = 2,
};

inline constexpr int kRecordTextChars = 40; // with the terminating zero

// Layout requests of a control bar (CalcDynamicLayout's mode).
inline constexpr DWORD LM_STRETCH = 0x01;
inline constexpr DWORD LM_HORZ = 0x02;
inline constexpr DWORD LM_MRUWIDTH = 0x04;
inline constexpr DWORD LM_HORZDOCK = 0x08;
inline constexpr DWORD LM_VERTDOCK = 0x10;
inline constexpr DWORD LM_LENGTHY = 0x20;
inline constexpr DWORD LM_COMMIT = 0x40;
} // namespace beacon

// One button the toolbar knows, shown or not. It starts with a TBBUTTON so
// that it can be handed to the control as the button's description.
struct ToolButtonRecord
{
    TBBUTTON button; // dwData 1: starts hidden; iString 0
    WCHAR label[beacon::kRecordTextChars];
    WCHAR tooltip[beacon::kRecordTextChars];
    BYTE showLabel; // shown in label mode 3
    BYTE keep;      // may not be removed in the Customize dialog
};
static_assert(offsetof(ToolButtonRecord, button) == 0);

class CMyToolBar : public CToolBar
{
    DECLARE_MESSAGE_MAP()
public:
    CMyToolBar();
    ~CMyToolBar() override;

    // Creates the bar (adjustable, no borders) for toolbar resource `resourceId`.
    BOOL Create(CWnd* parent, UINT resourceId, DWORD controlStyle, DWORD windowStyle, UINT id);
    // The remembered toolbar resource's buttons, with their texts and options
    // from the command strings of the resource module; FALSE without an id,
    // without the resource or when the buttons cannot be set.
    BOOL LoadToolBar();
    void SetTextMode(int mode);
    int GetTextMode() const { return labelMode; }
    // The previous setting.
    BOOL SetLargeIcons(BOOL large);
    BOOL GetLargeIcons() const { return largeIcons; }
    // Takes the lists (any may be null): small and large low-colour, small and large high-colour.
    BOOL SetImageLists(CImageList* smallLow, CImageList* largeLow, CImageList* smallHigh,
                       CImageList* largeHigh);
    // The bitmap resources the lists are made from when none is given.
    void SetBitmapIds(UINT smallLow, UINT largeLow, UINT smallHigh, UINT largeHigh);
    void SelectImageList();
    void SetImageList(CImageList* list);
    void Relayout();
    void UpdateBand();
    int GetButtonWidth(int record);
    // Switches the buttons' state updates on (off after construction).
    void SetUpdateButtonStates(BOOL on) { updateStates = on; }

    // Enables and checks the buttons through `target`'s command routing.
    virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler);
    // Horizontal: the right edge of the last button as width.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Anything but a horizontal dock hides the labels until the bar is
    // docked at the top or bottom again.
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    // The bar floats (a floating bar refuses customisation).
    void SetFloating(BOOL on) { floating = on; }
    BOOL IsFloating() const { return floating; }
    BOOL PreTranslateMessage(MSG* msg) override;

    int GetRecordCount() const { return static_cast<int>(records.size()); }
    const ToolButtonRecord* GetRecord(int i) const;
    CImageList* GetCurrentImageList() const { return current; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy();
    void OnContextMenu(CWnd* window, CPoint point);
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    void OnInitCustomize(NMHDR* header, LRESULT* result);
    void OnGetButtonInfo(NMHDR* header, LRESULT* result);
    void OnQueryInsert(NMHDR* header, LRESULT* result);
    void OnQueryDelete(NMHDR* header, LRESULT* result);
    void OnReset(NMHDR* header, LRESULT* result);
    void OnToolbarChange(NMHDR* header, LRESULT* result);
    void OnNothing(NMHDR* header, LRESULT* result);

    // Sets the control's buttons from the records' commands and shows their labels.
    void SetButtonsFromRecords();
    bool ShowsLabel(const ToolButtonRecord& record) const;
    int ImageWidth() const;
    int ImageHeight() const;
    int TextHeight();
    int TextWidth(const std::u16string& text);

    std::vector<ToolButtonRecord> records;
    UINT resourceId = 0;
    int labelMode = beacon::kLabelsBelow;
    BOOL updateStates = FALSE;
    UINT bitmapIds[4] = {};               // small low, large low, small high, large high
    std::unique_ptr<CImageList> lists[4]; // the same order
    CImageList* current = nullptr;        // owned when none of the four
    std::unique_ptr<CImageList> ownCurrent;
    BOOL largeIcons = TRUE;
    BOOL restorePending = FALSE;
    int savedLabelMode = beacon::kLabelsBelow;
    BOOL floating = FALSE;
};

// A command-update object that sets the toolbar's own buttons.
class CMyToolCmdUI : public CCmdUI
{
public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    CCmdTarget* m_pOther = nullptr; // the toolbar
};

class CMyToolBarEx : public CMyToolBar
{
    DECLARE_MESSAGE_MAP()
public:
    CMyToolBarEx();
    ~CMyToolBarEx() override;

    void SetCommandIcon(UINT command, UINT icon);
    void BuildPlaceholderImageLists();
    void ShowLabels(bool show);
    // The icon's picture at the current size from the library's resources,
    // or null; kept for the bar's life.
    HBITMAP GetCommandBitmap(UINT icon);
    // A new 32-bit bitmap of exactly width x height from the icon, or null.
    static HBITMAP LoadIconBitmap(HINSTANCE module, UINT icon, int width, int height);
    // Paints the picture at (x + 5, y + 5) in the look; zero sizes take the bitmap's.
    static void DrawIconBitmap(CDC* dc, CPoint at, HBITMAP bitmap, int look, int width = 0, int height = 0);
    CSize CalcDynamicLayout(int length, DWORD mode) override;

protected:
    void OnCustomDraw(NMHDR* header, LRESULT* result);

    std::unordered_map<UINT, UINT> commandIcons;
    std::map<UINT, HBITMAP> smallBitmaps; // null: no picture of that size
    std::map<UINT, HBITMAP> largeBitmaps;
};

// The pop-up browser's toolbar: frees its cached pictures with itself.
class CPopupBrowserToolBar : public CMyToolBarEx
{
public:
    ~CPopupBrowserToolBar() override;
};
