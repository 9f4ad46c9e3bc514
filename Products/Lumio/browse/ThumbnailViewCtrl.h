// CThumbnailViewCtrl: the small thumbnail list the program hands to
// component libraries. A component asks the host for one in a window of its
// own (CreateThumbnailView) and drives it only through IThumbnailView, whose
// slot order and argument lists are a fixed contract between separately
// built libraries: never reorder or insert operations.
//
// There is no controller and no background fetching: each entry's thumbnail
// (at most 85 x 80) is decoded when the entry is added and kept with its
// item; every cell (frame, picture, label, focus) is drawn by the control
// through custom draw. The newest entry comes first. Clicks and selection
// reach the parent as posted messages 0x401 to 0x404.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/RefCountBase.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/ListCtrl.h"

// The interface components hold. Slot 0 is CRefCountBase's DeleteThis.
class IThumbnailView : public CRefCountBase
{
public:
    virtual HWND GetWindow() = 0;                        // 1
    virtual void AddEntry(DirEntryRefCountPtr entry) = 0; // 2
    virtual void RemoveEntry(DirEntryRefCountPtr entry) = 0;
    virtual void RemoveSelected() = 0;
    // The first selected item's entry in *out; non-zero when there was one.
    virtual int GetSelection(DirEntryRefCountPtr* out) = 0; // 5
    virtual int GetCount() = 0;
    virtual void SetTextBackColor(COLORREF color) = 0; // 7
    virtual void SetSelectedTextColor(COLORREF color) = 0;
    virtual void SetSelectedBackColor(COLORREF color) = 0;
    virtual void SetTextColor(COLORREF color) = 0;
    virtual void SetBackColor(COLORREF color) = 0;
    virtual void SetFrameColor(COLORREF color) = 0;
    virtual void SetSelectedFrameColor(COLORREF color) = 0; // 13
    virtual void SetThumbnailSize(int width, int height) = 0;
    virtual void SetThumbnailWidth(int pixels) = 0;
    virtual void SetThumbnailHeight(int pixels) = 0;
    virtual void SetThumbnailOffsetX(int pixels) = 0;
    virtual void SetThumbnailOffsetY(int pixels) = 0;
    virtual void SetLabelHeight(int pixels) = 0;
    virtual void SetFrameWidth(int pixels) = 0;
    virtual void SetExtraValue1(int value) = 0;
    virtual void SetExtraValue2(int value) = 0; // 22

protected:
    virtual ~IThumbnailView() = default;
};

// The item data of every item, owned by the control.
class ThumbnailViewListObject
{
public:
    ThumbnailViewListObject() = default;
    virtual ~ThumbnailViewListObject() = default;
    CDIBPtr picture;
    DirEntryRefCountPtr entry;
    int value1 = -1;
    int value2 = -1;
};

class CThumbnailViewCtrl : public CListCtrl, public IThumbnailView
{
public:
    // Posted to the parent.
    static constexpr UINT kClickMessage = 0x401;
    static constexpr UINT kDoubleClickMessage = 0x402;
    static constexpr UINT kRightClickMessage = 0x403;
    static constexpr UINT kSelectedMessage = 0x404;
    static constexpr int kPictureBoxWidth = 85;
    static constexpr int kPictureBoxHeight = 80;
    static constexpr int kDefaultFrameWidth = 22;
    static constexpr UINT kControlId = 1;
    // DrawItem's kind bits and state flags.
    enum DrawKind : int
    {
        kKindByState = 0x01,
        kKindSelected = 0x02,
        kKindFocused = 0x04,
    };
    enum DrawState : int
    {
        kStateSelected = 0x01,
        kStateFocused = 0x10,
    };

    CThumbnailViewCtrl();

    // The host's side: a new control (reference count 1) with its window over
    // the parent's client area; null when the window cannot be made.
    static IThumbnailView* CreateThumbnailView(HWND parent);

    // ---- IThumbnailView ----
    void DeleteThis() override;
    HWND GetWindow() override { return m_hWnd; }
    void AddEntry(DirEntryRefCountPtr entry) override;
    void RemoveEntry(DirEntryRefCountPtr entry) override;
    void RemoveSelected() override;
    int GetSelection(DirEntryRefCountPtr* out) override;
    int GetCount() override { return GetItemCount(); }
    void SetTextBackColor(COLORREF color) override { textBack = color; }
    void SetSelectedTextColor(COLORREF color) override { selectedText = color; }
    void SetSelectedBackColor(COLORREF color) override { selectedBack = color; }
    void SetTextColor(COLORREF color) override { labelText = color; }
    void SetBackColor(COLORREF color) override { labelBack = color; }
    void SetFrameColor(COLORREF color) override { frame = color; }
    void SetSelectedFrameColor(COLORREF color) override { selectedFrame = color; }
    void SetThumbnailSize(int width, int height) override;
    void SetThumbnailWidth(int pixels) override { thumbWidth = pixels; }
    void SetThumbnailHeight(int pixels) override { thumbHeight = pixels; }
    void SetThumbnailOffsetX(int pixels) override { offsetX = pixels; }
    void SetThumbnailOffsetY(int pixels) override { offsetY = pixels; }
    void SetLabelHeight(int pixels) override { labelHeight = pixels; }
    void SetFrameWidth(int pixels) override { frameWidth = pixels; }
    void SetExtraValue1(int value) override { extra1 = value; }
    void SetExtraValue2(int value) override { extra2 = value; }

    // ---- its own operations ----
    virtual void DeleteAllObjects();
    virtual void ResetView();
    virtual void SetDefaultColors();
    COLORREF GetTextBackColor() const { return textBack; }
    COLORREF GetSelectedTextColor() const { return selectedText; }
    COLORREF GetSelectedBackColor() const { return selectedBack; }
    COLORREF GetTextColor() const { return labelText; }
    COLORREF GetBackColor() const { return labelBack; }
    COLORREF GetFrameColor() const { return frame; }
    COLORREF GetSelectedFrameColor() const { return selectedFrame; }
    int GetExtraValue1() const { return extra1; }
    int GetExtraValue2() const { return extra2; }
    int GetFrameWidth() const { return frameWidth; }
    int GetLabelHeight() const { return labelHeight; }
    SIZE GetThumbnailSize() const { return SIZE{thumbWidth, thumbHeight}; }

    virtual BOOL DrawSelectedItem(int item, HDC dc);
    virtual BOOL DrawNormalItem(int item, HDC dc);
    virtual BOOL DrawNormalBody(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawSelectedBody(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawSelectedFrame(HDC dc, const RECT& cell);
    virtual BOOL DrawNormalFrame(HDC dc, const RECT& cell);
    virtual BOOL DrawSelectedPicture(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawNormalPicture(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawSelectedLabel(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawNormalLabel(int item, HDC dc, const RECT& cell);
    virtual BOOL DrawCellWithoutPicture(int item, HDC dc, const RECT& cell, bool selected);
    virtual void DrawPictureEdge(HDC dc, const RECT& picture);
    virtual void DrawLabelEdge(HDC dc, const RECT& label);
    static RECT CentreRect(const RECT& cell, int width, int height);
    virtual LRESULT OnCustomDrawItem(int item, ThumbnailViewListObject* data, HDC dc, UINT itemState);
    virtual int DrawItem(int item, int kind, int state, HDC dc);
    virtual void DrawFocus(int item, HDC dc);
    // The picture's rectangle in the cell: scaled to fit, never enlarged, centred.
    static RECT FitPicture(const RECT& cell, int pictureWidth, int pictureHeight);
    // The item under the last message's position; false when none.
    virtual bool HitTestMessagePos(int* item, POINT* position);

    void EnableDrawing() { selectionDrawing = focusDrawing = true; }
    bool IsSelectionDrawingOn() const { return selectionDrawing; }
    void SetSelectionDrawing(bool on) { selectionDrawing = on; }
    bool IsFocusDrawingOn() const { return focusDrawing; }
    void SetFocusDrawing(bool on) { focusDrawing = on; }

    RECT GetCellRect(int item);
    RECT GetLabelRect(int item);
    ThumbnailViewListObject* GetObjectAt(int item);

protected:
    ~CThumbnailViewCtrl() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void RebuildSpacing();
    void PostClick(UINT message);
    BOOL DrawLabel(int item, HDC dc, const RECT& cell, bool selected);
    BOOL DrawPicture(int item, HDC dc, const RECT& cell);

private:
    CImageList spacing;
    int offsetX = 2;
    int offsetY = 2;
    int thumbWidth = 85;
    int thumbHeight = 80;
    int labelHeight = 16;
    int frameWidth = kDefaultFrameWidth;
    int extra1 = 10;
    int extra2 = 4;
    bool selectionDrawing = true;
    bool focusDrawing = true;
    COLORREF textBack = 0;
    COLORREF selectedText = 0;
    COLORREF selectedBack = 0;
    COLORREF labelText = 0;
    COLORREF labelBack = 0;
    COLORREF frame = 0;
    COLORREF selectedFrame = 0;
};
