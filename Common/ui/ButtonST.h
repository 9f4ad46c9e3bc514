// The program's general owner-drawn push button.
//
// CButtonST draws its own face, border, image and title in six state colours;
// shows one or two icons or transparent bitmaps (the "in" image while hovered
// or pressed, the "out" image otherwise); acts as a check box, opens a
// drop-down menu or a URL when clicked; plays a sound on hover and on click;
// shows a tooltip; tracks the pointer for a hover look in flat mode; and can
// paint itself over its parent's pixels. Subclasses change the look by
// replacing DrawBackground, DrawBorder, DrawIcon, DrawBitmap and DrawText.
//
//     CButtonST button;
//     button.SubclassDlgItem(IDC_EXPORT, this);
//     button.SetIcons(icon, kDerivedGreyIcon);   // grey at rest
//     button.SetTooltipText(u"Export the pictures", TRUE);
//
// The button owns its icons, bitmaps, masks, hover cursor, menu, tooltip and
// background cache. Setters answer 0 on success and a small error number
// otherwise (ButtonStResult). User-interface thread only.
#pragma once

#include "Common/ui/BCMenu.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dc.h"

enum ButtonStResult : DWORD
{
    kButtonStOk = 0,
    kButtonStBadResource = 1, // an image, menu, toolbar or cursor could not be loaded or read
    kButtonStBadMask = 2,     // a bitmap mask could not be made
    kButtonStBadIndex = 3,    // a colour index above 5
    kButtonStBadAlignment = 4,
    kButtonStBadParameter = 5, // a shade step outside -255..255, or no background to refresh
    kButtonStBadPressedStyle = 6,
};

// The six state colours.
enum ButtonStColor : int
{
    kFaceHover = 0, // face when hovered or pressed
    kTextHover = 1,
    kFaceRest = 2,
    kTextRest = 3,
    kFaceFocus = 4,
    kTextFocus = 5,
    kStateColorCount = 6,
};

// Where the image sits.
enum ButtonStAlignment : BYTE
{
    kImageLeft = 0,  // left of the title
    kImageAbove = 1, // above the title
    kImageRight = 2, // right of the title
    kImageFree = 3,  // at the client area's top-left corner
};

// Pressed styles: how far image and title move while pressed.
enum ButtonStPressedStyle : int
{
    kPressedDown = 0,      // (1, 1)
    kPressedDownMore = 1,  // (0, 2)
};

// An out image derived from the in image: 25 % darker, or grey.
inline HICON const kDerivedDarkerIcon = reinterpret_cast<HICON>(static_cast<INT_PTR>(-3));
inline HICON const kDerivedGreyIcon = reinterpret_cast<HICON>(static_cast<INT_PTR>(-2));
inline HBITMAP const kDerivedDarkerBitmap = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(-3));
inline HBITMAP const kDerivedGreyBitmap = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(-2));
inline constexpr UINT kDerivedDarkerId = static_cast<UINT>(-3);
inline constexpr UINT kDerivedGreyId = static_cast<UINT>(-2);

class CButtonST : public CButton
{
public:
    CButtonST();
    ~CButtonST() override;

    // ---- images ---------------------------------------------------------------------------------------
    // The out icon may be null, kDerivedDarkerIcon or kDerivedGreyIcon.
    DWORD SetIcons(HICON in, HICON out);
    // Icons of the resource module at these sizes (0: the resource's own).
    DWORD SetIconById(UINT in, int inWidth, int inHeight, UINT out, int outWidth, int outHeight);
    DWORD SetIconById(UINT in, UINT out);
    // Bitmaps drawn without their transparent colour; the out bitmap may be
    // null or derived (taking the in bitmap's transparent colour). The
    // bitmaps' transparent pixels are turned black (the masks hold them).
    DWORD SetBitmaps(HBITMAP in, COLORREF inTransparent, HBITMAP out, COLORREF outTransparent);
    DWORD SetBitmapsById(UINT in, COLORREF inTransparent, UINT out, COLORREF outTransparent);
    // The window takes the in icon's (else the in bitmap's) size; margins 0.
    void SizeToImage();

    // ---- colours ----------------------------------------------------------------------------------------
    DWORD SetStateColor(int index, COLORREF color, BOOL repaint = TRUE);
    DWORD GetStateColor(int index, COLORREF* color) const;
    // One common step on all three channels, kept so that none leaves 0..255.
    DWORD ShiftStateColor(int index, int step, BOOL repaint = TRUE);
    DWORD SetDefaultColors(BOOL repaint = TRUE);

    // ---- looks ------------------------------------------------------------------------------------------
    DWORD SetFlatMode(BOOL on, BOOL repaint = TRUE);
    DWORD SetAlignment(BYTE alignment, BOOL repaint = TRUE);
    DWORD SetPressedStyle(int style, BOOL repaint = TRUE);
    DWORD SetDrawBorder(BOOL on, BOOL repaint = TRUE);
    DWORD SetDrawFlatFocus(BOOL on, BOOL repaint = TRUE);
    DWORD SetAlwaysTrack(BOOL on);
    // A cursor resource shown over the button (0: none).
    DWORD SetHandCursor(UINT cursorId, BOOL repaint = TRUE);
    DWORD SetTransparent(BOOL repaint = TRUE);
    DWORD SetOpaqueWhenPressed(BOOL on, BOOL repaint = TRUE);
    // A transparent button fills with this colour instead of its parent's pixels.
    DWORD SetBackgroundColor(COLORREF color);
    DWORD RefreshBackground(CDC* pDC);

    // ---- check box ---------------------------------------------------------------------------------------
    DWORD SetCheck(int state, BOOL repaint = TRUE);
    int GetCheck() const { return m_checkState; }
    BOOL IsDefaultButton() const { return m_isDefault; }

    // ---- click actions -----------------------------------------------------------------------------------
    // A drop-down menu (menu id 0: none) whose choice goes to `owner` as WM_COMMAND.
    DWORD SetMenu(UINT menuId, HWND owner, BOOL xpStyle = TRUE, UINT toolbarId = 0, int iconWidth = 16,
                  int iconHeight = 15, COLORREF toolbarBackground = RGB(192, 192, 192), BOOL repaint = TRUE);
    // Told before the menu opens: message(sub-menu handle, parameter).
    DWORD SetMenuCallback(HWND hwnd, UINT message, LPARAM lParam = 0);
    // At most 259 characters are kept; null clears.
    DWORD SetUrl(LPCWSTR url);

    // ---- tooltip -------------------------------------------------------------------------------------------
    void SetTooltipText(LPCWSTR text, BOOL activate = TRUE);
    void SetTooltipTextById(UINT textId, BOOL activate = TRUE);
    void ActivateTooltip(BOOL activate = TRUE);
    DWORD EnableBalloonTooltip();

    // ---- sounds ----------------------------------------------------------------------------------------------
    // With a module the name is a WAVE resource of it (kept as given); without,
    // a file name of at most 259 characters (result 1 for a longer one). Null
    // clears the slot (onClick: the click slot, else the hover slot).
    DWORD SetSound(LPCWSTR sound, HMODULE module = nullptr, BOOL onClick = FALSE, BOOL async = TRUE);

    // ---- state (tests, subclasses) ---------------------------------------------------------------------------
    BOOL IsMouseOver() const { return m_mouseOver; }
    BOOL IsMenuShown() const { return m_menuShown; }
    HICON GetInIcon() const { return m_icons[0].icon; }
    HICON GetOutIcon() const { return m_icons[1].icon; }
    HBITMAP GetInBitmap() const { return m_bitmaps[0].bitmap; }
    HBITMAP GetOutBitmap() const { return m_bitmaps[1].bitmap; }
    HBITMAP GetInMask() const { return m_bitmaps[0].mask; }
    CToolTipCtrl& GetTooltip() { return m_tooltip; }
    BCMenu& GetMenu() { return m_menu; }
    POINT GetPressedOffset() const { return POINT{m_pressedOffsetX, m_pressedOffsetY}; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;

    // The look, replaced by subclasses.
    virtual DWORD DrawBackground(CDC* pDC, CRect* rect);
    virtual DWORD DrawBorder(CDC* pDC, CRect* rect);
    virtual DWORD DrawIcon(CDC* pDC, BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, BOOL disabled);
    virtual DWORD DrawBitmap(CDC* pDC, BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, BOOL disabled);
    virtual DWORD DrawText(CDC* pDC, LPCWSTR title, RECT* item, CRect* titleRect, BOOL pressed, BOOL disabled);

    // Where the image goes; the title rectangle gives way to it.
    void PrepareImageRect(BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, DWORD width, DWORD height,
                          CRect* image);
    // 0 when pressed (or hovered, not a check box), else 1 when there is an out image.
    int ImageIndex(int count) const;
    // The parent's pixels (or the fixed colour) behind a transparent button.
    void PaintBackground(CDC* pDC);
    void CancelHover();
    // Repaints when asked; answers kButtonStOk (the end of every setter).
    DWORD Repainted(BOOL repaint);
    void PlaySlot(int slot);
    void FreeResources(bool checkForNull = true);
    void InitToolTip();

    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnSysColorChange();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnEnable(BOOL bEnable);
    void OnCancelMode();
    UINT OnGetDlgCode();
    LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis);
    LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

    struct IconSlot
    {
        HICON icon = nullptr;
        DWORD width = 0;
        DWORD height = 0;
    };
    struct BitmapSlot
    {
        HBITMAP bitmap = nullptr;
        DWORD width = 0;
        DWORD height = 0;
        HBITMAP mask = nullptr;
        COLORREF transparent = 0;
    };
    struct MenuCallback
    {
        HWND hwnd = nullptr;
        UINT message = 0;
        LPARAM reserved = 0;
        LPARAM lParam = 0;
    };
    struct SoundSlot
    {
        WCHAR fileName[260] = {};
        LPCWSTR sound = nullptr; // a resource name, kept as given
        HMODULE module = nullptr;
        DWORD playFlags = 0;
    };

    BOOL m_showDisabledBitmap = TRUE;
    int m_imageMarginX = 3;
    int m_imageMarginY = 3;
    int m_pressedOffsetX = 1;
    int m_pressedOffsetY = 1;
    BOOL m_flat = TRUE;
    BOOL m_mouseOver = FALSE;
    BOOL m_transparent = FALSE;
    BOOL m_opaqueWhenPressed = FALSE;
    BOOL m_pressed = FALSE;
    BOOL m_focused = FALSE;
    BOOL m_disabled = FALSE;
    BOOL m_isDefault = FALSE;
    BOOL m_isCheckBox = FALSE;
    BYTE m_alignment = kImageLeft;
    BOOL m_drawBorder = TRUE;
    BOOL m_drawFlatFocus = FALSE;
    COLORREF m_stateColors[kStateColorCount] = {};
    HWND m_menuOwner = nullptr;
    BOOL m_menuShown = FALSE;
    COLORREF m_fixedBackground = 0;
    BOOL m_useFixedBackground = FALSE;
    BCMenu m_menu;
    HCURSOR m_hoverCursor = nullptr;
    CToolTipCtrl m_tooltip;
    CDC m_backgroundDC;
    CBitmap m_backgroundBitmap;
    HGDIOBJ m_previousBitmap = nullptr;
    BOOL m_alwaysTrack = TRUE;
    int m_checkState = 0;
    int m_buttonType = 31;
    DWORD m_tooltipStyle = 2;
    WCHAR m_url[260] = {};
    IconSlot m_icons[2];
    BitmapSlot m_bitmaps[2];
    MenuCallback m_menuCallback;
    SoundSlot m_sounds[2];
};
