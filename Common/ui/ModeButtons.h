// Owner-drawn buttons of the browser's bars and the batch wizard:
// - CModeSwitchingButton: the glossy mode-bar button, a two-part gradient
//   face whose colours follow its state (normal, hovering with an inner glow,
//   pressed, current mode);
// - CGroupingButton: the small rounded button of the grouped list's header
//   with a glyph of two triangles or a ball; a press posts its command;
// - CSXButton: a push button with an image and text placed automatically or
//   at fixed offsets, a disabled image, a corner colour tab and default-button
//   handling;
// - CGroupingScrollBar: a scroll bar that hands its context menu to its parent.
#pragma once

#include "Platform/mfc/Controls.h"

#include <array>

class CModeSwitchingButton : public CButton
{
public:
    enum Colour
    {
        kBackground = 0,
        kGlow = 2,
        kUpperTop = 3, kUpperBottom = 4, kLowerTop = 5, kLowerBottom = 6,
        kCurrentUpperTop = 7, kCurrentUpperBottom = 8, kCurrentLowerTop = 9, kCurrentLowerBottom = 10,
        kPressedUpperTop = 11, kPressedUpperBottom = 12, kPressedLowerTop = 13, kPressedLowerBottom = 14,
        kText = 15, kTextHover = 16, kTextPressed = 17, kTextCurrent = 18,
        kColourCount = 19,
    };
    CModeSwitchingButton();

    void SetButtonFont(LOGFONTW font) { m_font = font; }
    // Also sets the glow to a quarter of the margin.
    void SetMarginX(int pixels);
    void SetMarginY(int pixels) { m_marginY = pixels; }
    void SetColors(const DWORD (&colours)[kColourCount]);
    void SetCurrentMode(bool current);
    bool IsCurrentMode() const { return m_current; }
    CRect GetIdealSize();
    int GetGlowWidth() const { return m_glowWidth; }
    bool IsHovering() const { return m_hovering; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CRect MeasureText(HDC dc);

    LOGFONTW m_font{};
    int m_marginX = 0;
    int m_marginY = 0;
    bool m_current = false;
    std::array<DWORD, kColourCount> m_colours{};
    bool m_hovering = false;
    bool m_pressed = false;
    int m_glowWidth = 1;
};

inline constexpr UINT kGroupingUp = WM_USER + 15;     // 0x40F, to the target
inline constexpr UINT kGroupingBall = WM_USER + 16;   // 0x410, to the target
inline constexpr UINT kGroupingDown = WM_USER + 17;   // 0x411, to the parent

class CGroupingButton : public CButton
{
public:
    enum Glyph
    {
        kTrianglesUp = 1,
        kBall = 2,
        kTrianglesDown = 3,
    };
    explicit CGroupingButton(CWnd* target);
    ~CGroupingButton() override;

    void SetGlyph(int glyph) { m_glyph = glyph; }
    void SetActive(bool active);
    void SetColors(COLORREF shadow, COLORREF highlight, COLORREF hoverShadow, COLORREF hoverHighlight, COLORREF text,
                   COLORREF greyText);
    bool IsHovering() const { return m_hovering; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    int m_glyph = kTrianglesUp;
    bool m_active = false;
    bool m_hovering = false;
    bool m_pressed = false;
    CWnd* m_target;
    HBRUSH m_windowBrush;
    COLORREF m_shadow, m_highlight, m_hoverShadow, m_hoverHighlight, m_text, m_greyText;
};

class CSXButton : public CButton
{
public:
    CSXButton();
    ~CSXButton() override;

    bool SetIcon(UINT iconId, int width, int height);
    bool SetBitmap(UINT bitmapId, int width, int height);
    bool SetMaskedBitmap(UINT bitmapId, int width, int height, COLORREF mask);
    // Both switch automatic positioning on and return the previous margin.
    int SetImageMargin(int pixels);
    int SetTextMargin(int pixels);
    // Both switch automatic positioning off and return the previous offset.
    CPoint SetImageOffset(int x, int y);
    CPoint SetTextOffset(int x, int y);
    void SetColorTab(COLORREF colour);
    // Tells the owner (else the parent) that this is its default button; the previous flag.
    bool SetDefaultButton(bool isDefault);
    bool IsAutomatic() const { return m_automatic; }
    // Where the image and the text went at the last drawing (for tests).
    CPoint GetImageOrigin() const { return m_imageAt; }
    // How far in the focus rectangle lies for a button of that size.
    static int FocusInset(int width, int height);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void FreeImages();
    bool MakeBitmaps(UINT bitmapId, int width, int height, bool masked, COLORREF mask);

    bool m_automatic = true;
    CPoint m_imageOffset{0, 0};
    CPoint m_textOffset{0, 0};
    int m_imageMargin = 4;
    int m_textMargin = 8;
    HICON m_icon = nullptr;
    HBITMAP m_normal = nullptr;
    HBITMAP m_disabled = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    bool m_colorTab = false;
    COLORREF m_tabColour = 0;
    bool m_default = false;
    UINT m_lastAction = 0;
    UINT m_lastState = 0;
    CPoint m_imageAt{0, 0};
};

class CGroupingScrollBar : public CScrollBar
{
protected:
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    DECLARE_MESSAGE_MAP()
};
