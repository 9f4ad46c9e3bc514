// CCategoryTreeButton: a small push button drawn inside a heading row of
// the category tree (the categories heading's new-category button and its
// drop-down menu's button, with an arrow). It is
// no window: the tree places it at a distance from the row's right edge,
// hands it the mouse and lets it paint itself while the heading is drawn.
// While the pointer is over it the button is hot and holds the mouse
// capture; pressed and released over it, it sends its command to the tree
// window (WM_COMMAND, the command in the low word, the tree in lParam) and
// lets the capture go (a move over it makes it hot again).
//
//     CCategoryTreeButton button;
//     button.Attach(heading, tree, /*command=*/2083);
//     button.SetImage(/*icon=*/2083, 16, 16);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/TreeView.h"

class CCategoryTreeButton
{
public:
    static constexpr int kDefaultSize = 22;
    static constexpr int kArrowWidth = 7;

    CCategoryTreeButton() = default;
    ~CCategoryTreeButton();
    CCategoryTreeButton(const CCategoryTreeButton&) = delete;
    CCategoryTreeButton& operator=(const CCategoryTreeButton&) = delete;

    void Attach(HTREEITEM heading, CWnd* tree, int command);
    // The arrow widens the button by 7 pixels.
    void SetSize(bool arrow, int width, int height);
    // The icon of the resource library drawn at that size.
    void SetImage(UINT icon, int width, int height);
    // How far its left edge stands from the row's right edge.
    void SetRightOffset(int offset) { rightOffset = offset; }
    int GetRightOffset() const { return rightOffset; }
    int GetCommand() const { return command; }
    int GetWidth() const { return width; }
    HTREEITEM GetItem() const { return item; }
    void SetDisabled(bool disabled) { this->disabled = disabled; }

    // The button in the tree's client co-ordinates: centred in its row.
    RECT GetRect() const;
    void Invalidate() const;
    void Draw(HDC dc) const;
    // Each answers whether it took the event (its state changed).
    bool OnMouseMove(UINT keys, int x, int y);
    bool OnLButtonDown(UINT keys, int x, int y);
    bool OnLButtonUp(UINT keys, int x, int y);
    bool IsHot() const { return hot; }
    bool IsPushed() const { return pushed; }

private:
    bool Inside(int x, int y) const;

    HTREEITEM item = nullptr;
    CWnd* window = nullptr;
    int command = 0;
    bool hot = false;
    bool pushed = false;
    bool disabled = false;
    int width = kDefaultSize;
    int height = kDefaultSize;
    int imageWidth = 16;
    int imageHeight = 16;
    bool arrow = false;
    int rightOffset = kDefaultSize;
    HICON image = nullptr;
};
