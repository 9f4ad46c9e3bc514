// The frame's bars: tool bars and the menu bar over the "ToolbarWindow32"
// control, painted by the viewer itself through custom draw in the bar
// palette's colours, and the status bar, whose painting it takes over.
//
// A tool bar's buttons come from a table of ToolButtonDef records and one
// bitmap of the language library: a strip of 24 x 24 images with magenta
// as the transparent colour, one image per button that is not a separator
// (buttons without an image still take their place in the strip). Disabled
// buttons draw the grey copy of their image.
//
// Everything runs on the user-interface thread that made the frame.
#pragma once

#include "Products/Glance/Win.h"

#include "Platform/windows/ImageList.h"
#include "Platform/windows/Toolbar.h"

#include <string>
#include <vector>

// One button of a tool bar (20 bytes, as stored).
struct ToolButtonDef
{
    DWORD style;   // low byte: the control's button style; 1 is a separator
    DWORD state;   // low byte: the control's initial button state
    DWORD command; // command the button sends
    DWORD flags;   // ToolButtonFlags
    DWORD text;    // string resource of the text (with kToolButtonText)
};

enum ToolButtonFlags : DWORD
{
    kToolButtonImage = 0x1,  // shows an image
    kToolButtonText = 0x2,   // shows a text
    kToolButtonLabel = 0x8000, // never enabled, always drawn highlighted
};

enum : DWORD
{
    kToolSeparatorStyle = 1,
};

// Turns every pixel of a 24- or 32-bit DIB section that is not exactly
// magenta grey (0.30 R + 0.59 G + 0.11 B, truncated); other bitmaps stay.
void GreyBitmap(HBITMAP bitmap);

// The framework's tool bar class (Platform/mfc) has this name too, and this
// program links the framework: the viewer's tool bar lives in a namespace of
// its own.
namespace glance
{
class CToolBar : public CWin
{
public:
    ~CToolBar() override;

    HWND Create(HWND parent) override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;

    virtual void EnableButton(UINT command);
    virtual void DisableButton(UINT command);
    // Replaces the buttons by the table's, the images by bitmap `bitmapId` of `module`.
    virtual void SetButtons(HINSTANCE module, int bitmapId, const std::vector<ToolButtonDef>& definitions);
    virtual int GetMaxWidth();
    virtual int GetBarHeight() { return kBarHeight; }
    virtual LRESULT OnCustomDraw(LPARAM customDraw);

    static constexpr int kBarHeight = 32;
    static constexpr int kImageSide = 24;

    const std::vector<ToolButtonDef>& GetDefinitions() const { return definitions; }
    HIMAGELIST GetColourList() const { return colourList; }
    HIMAGELIST GetGreyList() const { return greyList; }

private:
    void DestroyLists();
    void SetButtonEnabled(UINT command, bool enabled);
    HIMAGELIST MakeList(HBITMAP bitmap);

    int count = 0;
    HINSTANCE module = nullptr;
    std::vector<ToolButtonDef> definitions;
    HIMAGELIST colourList = nullptr;
    HIMAGELIST greyList = nullptr;
};
} // namespace glance

// GLM_OPENPOPUP: the menu bar asks itself to open the popup of its hot item.
#define GLM_OPENPOPUP 0x8002

// The menu bar: a tool bar whose buttons are the top-level items of a menu.
// It opens their popups itself (owner-drawn) and behaves as a system menu
// bar: Alt or F10 highlights the first item and a second press leaves; the
// arrows move along the bar, Enter or Down opens the popup, a mnemonic opens
// its popup at once; Escape in a popup closes it and keeps its item
// highlighted; Left and Right in a popup move to the neighbouring popup;
// with the mouse, a click opens an item's popup and moving over the other
// items while one is open switches to theirs. The control's own procedure
// is taken over; what the bar does not consume goes on to it. One menu bar
// per thread (the thread's framework data holds it and, while a popup is
// open, the message-filter hook that watches the popup's menu loop).
class CMenuBar : public CWin
{
public:
    CMenuBar();
    ~CMenuBar() override;

    HWND Create(HWND parent) override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows the top-level items of `menu` (less the commands the viewer does not offer).
    virtual void SetMenu(HMENU menu);
    virtual void ApplyFont();
    virtual void TrackPopup();
    // A message of the open popup's menu loop; nonzero swallows it.
    virtual LRESULT OnMenuLoopMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCustomDraw(LPARAM customDraw);
    virtual void RestoreFocus();
    virtual void SetHotItem(int index);

    HMENU GetMenu() const { return menu; }
    int GetHotItem() const { return hotItem; }
    bool IsKeyboardMode() const { return keyboardMode; }
    bool IsTracking() const { return tracking; }
    int GetItemCount() const { return itemCount; }

private:
    LRESULT PassOn(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void TakeFocus();
    POINT CursorInClient();
    // Closes the open popup and opens the one of the item now hot.
    void SwitchPopup();
    LRESULT OnHotItemChange(const NMTBHOTITEM& change);

    bool keyboardLatch = false;
    bool restoreHot = false;
    bool keyboardMode = false;
    bool tracking = false;
    bool submenuSelected = false;
    HMENU openPopup = nullptr;
    HMENU currentMenu = nullptr;
    HMENU menu = nullptr;
    HWND previousFocus = nullptr;
    int hotItem = -1;
    int itemCount = 0;
    POINT cursor{};
    WNDPROC controlProc = nullptr;
};

// The status bar: the "msctls_statusbar32" control, painted by the viewer:
// up to seven panes of text side by side, each as wide as its text and 10
// pixels, the last reaching the right edge, with separators and a size
// grip (unless the frame is maximised or minimised) in the bar palette. The
// control's own procedure is taken over for painting; the rest goes on to it.
class CStatusBar : public CWin
{
public:
    static constexpr int kPanes = 7;
    static constexpr int kPaneTextLength = 261; // 260 characters and the zero

    ~CStatusBar() override;

    HWND Create(HWND parent) override;
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;

    virtual void ApplyFont();
    // Shows the first `count` panes (0 to 7) and redraws the bar.
    virtual void SetPaneCount(int count);
    virtual void Paint(HDC dc);

    int GetPaneCount() const { return paneCount; }
    // The shown panes' texts, one tab between them: the bar's window text
    // (WM_GETTEXT), as a screen reader reads it.
    std::u16string GetText() const;
    // The panes' texts, written directly by the picture view's frame.
    WCHAR paneText[kPanes][kPaneTextLength] = {};

private:
    int paneCount = 0;
    WNDPROC controlProc = nullptr;
};
