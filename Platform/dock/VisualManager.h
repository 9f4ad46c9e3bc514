// CBCGPVisualManager: the window kit's painter. Every bar of the kit (tool
// bars, the menu bar, the status bar, docking-pane captions, the tasks pane)
// asks the one visual manager of the process to paint its background, its
// buttons, separators and captions, and takes its colours from it. The kit's
// own manager paints with the system colours; a program derives its own,
// replaces the slots it wants and makes it the default by its factory:
//
//     CBCGPVisualManager::SetDefaultManager([] { return std::unique_ptr<CBCGPVisualManager>(new CMyStyle); });
//     CBCGPVisualManager::GetInstance()->OnFillBarBackground(&dc, bar, client, client);
//
// The instance is made on first use and refreshed (OnUpdateSystemColors)
// once then and whenever RefreshAll is called (system colours or the
// program's colour scheme changed); RefreshAll also repaints every live kit
// window. To add a slot: a virtual here with the kit's default painting, a
// call to it from the bar that paints that element.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/Wnd.h"

#include <memory>

class CBCGPToolbarButton;

// How a tool bar button is shown.
enum BCGBUTTON_STATE
{
    ButtonsIsRegular = 0,
    ButtonsIsPressed = 1,
    ButtonsIsHighlighted = 2,
    ButtonsIsChecked = 3,
};

// The kit's two-colour fills.
class CBCGPDrawManager
{
public:
    explicit CBCGPDrawManager(CDC& dc) : m_dc(dc) {}
    // From `first` to `second`: top to bottom when `alongHeight` (the
    // direction of a bar docked at the top or bottom), else left to right.
    void FillGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL alongHeight = TRUE);

private:
    CDC& m_dc;
};

// Each channel times `percent` / 100, fractions dropped.
COLORREF DarkenColor(COLORREF color, int percent);
// `a` mixed with `percentOfB` per cent of `b`, channel by channel.
COLORREF BlendColor(COLORREF a, COLORREF b, int percentOfB);

// What a tasks pane hands the visual manager of a group's caption and of a
// task; a colour of -1 leaves the manager's own.
struct CBCGPTasksGroupInfo
{
    const WCHAR* caption = u"";
    BOOL special = FALSE;     // the pane's highlighted kind of group
    BOOL collapsed = FALSE;
    BOOL canCollapse = TRUE;
    BOOL hot = FALSE;         // the pointer is over the caption
    COLORREF textColor = static_cast<COLORREF>(-1);
    COLORREF hotColor = static_cast<COLORREF>(-1);
    CFont* font = nullptr;    // the caption font
    int textIndent = 10;      // the caption's margin at the left (the kit's)
};
struct CBCGPTaskInfo
{
    const WCHAR* name = u"";
    UINT command = 0;
    BOOL separator = FALSE;
    BOOL hot = FALSE;         // the pointer is over a task with a command
    BOOL wrapText = FALSE;    // the pane breaks task texts into words
    COLORREF textColor = static_cast<COLORREF>(-1);
    COLORREF hotColor = static_cast<COLORREF>(-1);
    CFont* font = nullptr;    // normal
    CFont* hotFont = nullptr; // underlined
    int textIndent = 0;       // from the task's left edge to its text (after its icon)
};

class CBCGPVisualManager
{
public:
    using Factory = std::unique_ptr<CBCGPVisualManager> (*)();

    CBCGPVisualManager();
    virtual ~CBCGPVisualManager();
    CBCGPVisualManager(const CBCGPVisualManager&) = delete;
    CBCGPVisualManager& operator=(const CBCGPVisualManager&) = delete;

    // The manager every bar paints with: made from the default factory on
    // first use (the kit's own without one) and refreshed once.
    static CBCGPVisualManager* GetInstance();
    // The factory of the next instance; the current one is destroyed.
    static void SetDefaultManager(Factory factory);
    static void DestroyInstance();
    // The colours are taken again and every live kit window repaints.
    static void RefreshAll();
    // Kit windows register themselves so that RefreshAll repaints them.
    static void AddKitWindow(HWND hwnd);
    static void RemoveKitWindow(HWND hwnd);

    // The colours the bars are painted with, set by OnUpdateSystemColors.
    struct Colors
    {
        COLORREF barFace = 0;           // plain bar background
        COLORREF barGradientFirst = 0;  // a top or bottom bar's gradient, top colour
        COLORREF barGradientSecond = 0; // ... bottom colour (a side bar's: the other way)
        COLORREF statusBarFill = 0;
        COLORREF editFrame = 0;         // edit and combo fields on bars
        COLORREF taskText = 0;          // default task text
        COLORREF highlightFirst = 0;    // a hot or pressed button's gradient
        COLORREF highlightSecond = 0;
        COLORREF taskCaptionFirst = 0;  // an ordinary task group's caption gradient
        COLORREF taskCaptionSecond = 0;
        COLORREF taskGroupBorder = 0;
        COLORREF taskSpecialCaptionFirst = 0;
        COLORREF taskSpecialCaptionSecond = 0;
        COLORREF taskGroupBack = 0;
        COLORREF customizeFrame = 0;    // the frame of the button being customised
        COLORREF toolBoxFirst = 0;      // a tool box's gradient
        COLORREF toolBoxSecond = 0;
        COLORREF separator = 0;
        COLORREF captionText = 0;       // pane captions and menu text
        COLORREF plainTaskText = 0;
        COLORREF menuLight = 0;         // popup menu colours
        COLORREF menuRarelyUsed = 0;
        COLORREF menuBorder = 0;
        COLORREF menuButtonFrame = 0;   // the frame of an open menu button
        COLORREF popupMenuBack = 0;
        COLORREF menuHighlightFirst = 0;
        COLORREF menuHighlightSecond = 0;
        COLORREF menuHighlightBorder = 0;
        COLORREF menuShadowBase = 0;
        COLORREF checkedBorder = 0;     // the frame of a checked button
        int menuShadowAlpha = 0;
        int menuImageAlpha = 0;
    };
    const Colors& GetColors() const { return m_colors; }

    // ---- the slots the program's manager may replace ----
    // Takes every colour again.
    virtual void OnUpdateSystemColors();
    // A bar's background (`ncArea`: its non-client area).
    virtual void OnFillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, BOOL ncArea = FALSE);
    // The interior and the border of a tool bar button in `state`.
    virtual void OnFillButtonInterior(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state);
    virtual void OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state);
    // A separator on a bar: a vertical line for a horizontal bar.
    virtual void OnDrawSeparator(CDC* dc, CWnd* bar, CRect rect, BOOL horizontal);
    // A button's text colour.
    virtual COLORREF GetToolbarButtonTextColor(CBCGPToolbarButton* button, BCGBUTTON_STATE state);
    // A status-bar pane's border.
    virtual void OnDrawStatusBarPaneBorder(CDC* dc, CWnd* bar, CRect rect, UINT id, UINT style);
    // A docked pane's caption: its background and frame; the text colour.
    virtual COLORREF OnDrawPaneCaption(CDC* dc, CWnd* pane, CRect rect, BOOL active);
    // The tasks pane's groups: the caption, the interior of the tasks'
    // area, its border (left, bottom and right, one pixel inside the area),
    // each task, and the frame round the area.
    virtual void OnDrawTasksGroupCaption(CDC* dc, const CBCGPTasksGroupInfo& group, CRect rect);
    virtual void OnFillTasksGroupInterior(CDC* dc, CRect rect, BOOL special);
    virtual void OnDrawTasksGroupAreaBorder(CDC* dc, CRect rect, BOOL special);
    virtual void OnDrawTask(CDC* dc, const CBCGPTaskInfo& task, CRect rect);
    virtual void OnDrawTasksGroupFrame(CDC* dc, CRect rect);
    // The text colour of an auto-hidden pane's button.
    virtual COLORREF GetAutoHideButtonTextColor(CWnd* pane);
    // The thickness of a popup menu's border.
    virtual int GetMenuBorderSize() const { return 1; }
    // The colour that is transparent in the kit's images.
    virtual COLORREF GetImagesTransparentColor() const { return RGB(192, 192, 192); }
    // Whether the bars paint with the desktop's visual styles.
    virtual BOOL IsVisualStyleActive() const { return FALSE; }

    // The kit's customisation mode (buttons then paint plain).
    static BOOL IsCustomizeMode() { return s_customizeMode; }
    static void SetCustomizeMode(BOOL on) { s_customizeMode = on; }

protected:
    Colors m_colors;

private:
    static BOOL s_customizeMode;
};
