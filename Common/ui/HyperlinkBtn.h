// CHyperlinkBtn: an owner-drawn button drawn as a web link, with an optional
// small icon, over a horizontal background gradient. The parent hears
// kHyperlinkBtnEnter and kHyperlinkBtnLeave (posted, lParam the button) as
// the pointer comes and goes; the click is the button's BN_CLICKED.
// CTitleBarButton: an owner-drawn button drawn as a caption's close button.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"

inline constexpr UINT kHyperlinkBtnEnter = WM_USER + 1; // 1025
inline constexpr UINT kHyperlinkBtnLeave = WM_USER + 2; // 1026

class CHyperlinkBtn : public CButton
{
public:
    CHyperlinkBtn();
    ~CHyperlinkBtn() override;

    struct Look
    {
        int iconSize = 16;
        bool bold = false;
        bool underline = true;
    };
    // The icon (0: none) at iconSize from the module's icon resources.
    void Setup(HMODULE module, UINT iconId, LPCWSTR text, const Look& look);
    void SetupById(HMODULE module, UINT iconId, UINT textId, const Look& look);
    void SetText(LPCWSTR text);
    void SetBackgroundColors(COLORREF first, COLORREF second);
    void SetLinkColor(COLORREF colour) { m_linkColor = colour; }
    void SetHoverColor(COLORREF colour) { m_hoverColor = colour; }

    bool IsHovered() const { return m_hovered; }
    int GetHitWidth() const { return m_hitWidth; }
    HFONT GetNormalFont() const { return m_normalFont; }
    HFONT GetHoverFont() const { return m_hoverFont; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void MeasureHitWidth();
    void Leave();
    void FreeResources();

    COLORREF m_backgroundColor1;
    COLORREF m_backgroundColor2;
    COLORREF m_linkColor;
    COLORREF m_hoverColor;
    HBITMAP m_icon = nullptr;
    CString m_text;
    HFONT m_normalFont = nullptr;
    HFONT m_hoverFont = nullptr;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_bold = false;
    int m_hitWidth = 0;
    int m_iconSize = 16;
};

class CTitleBarButton : public CButton
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
