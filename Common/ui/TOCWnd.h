// The table-of-contents pop-up of a long grouped list: one two-line entry per
// section (its name, then its number of files), the part of the list that is
// scrolled into view shown as a band over the entries with quarter-entry
// precision and soft ends, and arrow buttons that scroll while the pointer
// rests on them.
//
// CTOCWnd is the pop-up; it owns CTOCListBox (the owner-drawn entries) and
// two CTOCButtons. All three talk to the owner window given at construction:
//
//   WM_TOC_ITEMCHOSEN      posted   wParam = the chosen entry's value
//   WM_TOC_MOUSELEFT       posted   the pointer left the pop-up; hide it
//   WM_TOC_GETCOUNTFORMATS sent     wParam = CString* plural format,
//                                   lParam = CString* singular format (one %d each)
//   WM_TOC_GETEMPTYTEXT    sent     wParam = CString* the text of an empty list
//
// The owner creates the pop-up once, fills the list, places and shows it,
// moves the band with SetRange as its own view scrolls and hides it on
// WM_TOC_MOUSELEFT or after WM_TOC_ITEMCHOSEN. User-interface thread only.
#pragma once

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Wnd.h"

#include <memory>

#define WM_TOC_ITEMCHOSEN (WM_USER + 11)      // 1035
#define WM_TOC_MOUSELEFT (WM_USER + 14)       // 1038
#define WM_TOC_GETCOUNTFORMATS (WM_USER + 19) // 1043
#define WM_TOC_GETEMPTYTEXT (WM_USER + 21)    // 1045

struct TOCItem_Tag
{
    int value; // handed back to the owner when the entry is chosen
    int count; // the number of files of the second line
};
static_assert(sizeof(TOCItem_Tag) == 8);

class CTOCButton;

class CTOCListBox : public CListBox
{
public:
    static constexpr int kItemHeight = 36;
    static constexpr UINT kControlId = 1;

    explicit CTOCListBox(HWND owner);
    ~CTOCListBox() override;

    // Reserves room for n entries.
    void SetItemCapacity(int n);
    // Appends an entry; the list's index of it, or LB_ERR.
    int AddItem(const TOCItem_Tag& item, LPCWSTR text);
    void ResetContent();
    // The band: the first and last entries it touches and where inside them
    // it begins and ends (quarters 1 to 4; see DrawItem). Repaints and scrolls
    // the band into view when anything changed.
    void SetRange(int start, int startQuarter, int end, int endQuarter);
    // Scrolls so that the band shows; TRUE when it scrolled.
    BOOL EnsureRangeVisible();
    // Activates the arrow buttons where there is more to see.
    void UpdateArrows();

    void SetBackColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void SetHotColor(COLORREF c);
    void SetBandColor(COLORREF c);
    COLORREF GetBackColor() const { return backColor; }
    COLORREF GetTextColor() const { return textColor; }
    HFONT GetNormalFont() const { return normalFont; }
    int GetHotItem() const { return hotItem; }
    const TOCItem_Tag& GetItem(int index) const { return items[index]; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

    CTOCButton* upButton = nullptr;
    CTOCButton* downButton = nullptr;

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSelChange();
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void DrawBand(HDC dc, int index, const RECT& r);
    void RedrawItem(int index);

    int hotItem = -1;
    int rangeStart = -1;
    int rangeEnd = -1;
    int startQuarter = 0;
    int endQuarter = 0;
    BOOL tracking = FALSE;
    CArray<TOCItem_Tag> items;
    HWND owner;
    HFONT hotFont = nullptr;
    HFONT boldFont = nullptr;
    HFONT normalFont = nullptr;
    COLORREF backColor;
    COLORREF textColor;
    COLORREF hotColor;
    COLORREF bandColor;
};

class CTOCButton : public CButton
{
public:
    static constexpr UINT kUpId = 2;
    static constexpr UINT kDownId = 3;
    static constexpr UINT kRestInterval = 100; // ms between lines at first
    static constexpr UINT kFastestInterval = 10;

    // up: scrolls the list up (direction 1), else down (0).
    CTOCButton(bool up, HWND list, HWND owner);
    ~CTOCButton() override;

    void SetActive(bool active);
    bool IsActive() const { return active; }
    bool IsHovered() const { return hovered; }
    UINT GetRepeatInterval() const { return repeatInterval; }
    void SetColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow, COLORREF hotFrame,
                   COLORREF background);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    UINT repeatInterval = kRestInterval;
    int direction; // 1 up, 0 down
    bool hovered = false;
    bool active = false;
    HWND list;
    HWND owner;
    HBRUSH backgroundBrush;
    COLORREF arrowColor;
    COLORREF faceColor;
    COLORREF inactiveColor;
    COLORREF hotArrowColor;
    COLORREF hotFrameColor;
};

class CTOCWnd : public CWnd
{
public:
    static constexpr int kArrowHeight = 18;

    explicit CTOCWnd(HWND owner);
    ~CTOCWnd() override;

    // Makes the hidden pop-up at (0, 0, 1000, 1000) with its list and buttons.
    BOOL Create(CWnd* parent);
    // Makes it a visible child of `parent` instead (a side pane's table).
    BOOL CreateChild(CWnd* parent, UINT id, const RECT& rect);

    CTOCListBox* GetList() const { return list.get(); }
    CTOCButton* GetUpButton() const { return upButton.get(); }
    CTOCButton* GetDownButton() const { return downButton.get(); }

    void SetBackColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void SetHotColor(COLORREF c);
    void SetBandColor(COLORREF c);
    void SetButtonColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow, COLORREF hotFrame,
                         COLORREF background);

    // Tells the owner when the pointer is no longer over the pop-up.
    void LeaveTest();
    // Lays the list and the buttons out for the client size.
    void Layout(int width, int height);

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CTOCButton> upButton;
    std::unique_ptr<CTOCButton> downButton;
    std::unique_ptr<CTOCListBox> list;
    int arrowHeight = kArrowHeight;
    HWND owner;
};
