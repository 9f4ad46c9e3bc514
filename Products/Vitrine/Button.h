// CTButton: one of a frame's five skinned buttons, a child window of class
// "TButton" (title "Button") that serves only the pointer, the hand cursor
// and the button's tooltip. What the user sees of it is blended into the
// frame's own drawing, which asks for the button's current picture: Normal,
// Hover while the pointer is over it, Down while pressed. Each change of
// picture redraws the frame fully opaque. A release tells the frame with
// WM_LBUTTONUP, wParam the button's window and lParam as received.
#pragma once

#include "Products/Vitrine/Themes.h"
#include "Platform/windows/Window.h"

#define BUTTON_WINDOW_CLASS u"TButton"
#define BUTTON_WINDOW_TITLE u"Button"

class CTFrameWnd;

class CTButton
{
public:
    CTButton() = default;
    ~CTButton(); // the window first, then the pictures
    CTButton(const CTButton&) = delete;
    CTButton& operator=(const CTButton&) = delete;

    // Creates the window invisible as a child of the frame's window, at a
    // place in the frame's client coordinates, as large as the Normal picture.
    bool Create(CTFrameWnd& owner, HWND parent, const BUTTONRES& pictures, POINT at);
    void Destroy();
    HWND GetSafeHwnd() const { return hwnd; }
    // The group's pictures; the current one becomes Normal.
    void SetPictures(const BUTTONRES& pictures);
    // Moves the window there keeping its size (no repaint) and redraws the frame.
    void MoveTo(POINT at);
    // The same move without the frame's redraw (the frame lays its buttons out).
    void Place(POINT at);
    POINT GetPosition() const { return position; }
    const CDIBPtr& GetCurrentPicture() const { return current; }
    bool IsVisible() const;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Show(const CDIBPtr& picture);

    HWND hwnd = nullptr;
    CDIBPtr normal, hover, down;
    POINT position{};
    CTFrameWnd* owner = nullptr; // not owned
    CDIBPtr current;
    HCURSOR replacedCursor = nullptr;
    bool leaveTracked = false;
};
