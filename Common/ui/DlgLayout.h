// Two ways of moving a resizable dialog's controls when its size changes.
//
// CDlgPaneLayout cuts the dialog into a chain of panes, each docked to one
// side of its parent pane's area with a size in pixels or per mille, and
// places every registered control in its pane by anchoring its edges or by
// keeping their per-mille positions:
//
//     layout.Init(this, width, height);
//     int bottom = layout.AddPane(0, 40, CDlgPaneLayout::kDockBottom);
//     layout.AddControl(IDOK, bottom, CDlgPaneLayout::kAnchorRight | CDlgPaneLayout::kFixedWidth);
//     ... OnSize: layout.OnSize(cx, cy);
//
// CDlgItemResizer keeps each control's distance to the anchored edges of the
// parent's client area, stretches a control anchored on both sides, and can
// hide a control that would not fit.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CDlgPaneLayout
{
public:
    enum PaneFlags
    {
        kDockTop = 0x1,
        kDockBottom = 0x2,
        kDockLeft = 0x4,
        kDockRight = 0x8,
        kPerMille = 0x10,    // the size is per mille of the area's height (top, bottom) or width
        kParentKeeps = 0x40, // the size is what the parent keeps on the far side
    };
    enum ControlFlags
    {
        kAnchorLeft = 0x1,
        kAnchorRight = 0x2,
        kAnchorTop = 0x4,
        kAnchorBottom = 0x8,
        kFixedWidth = 0x10,
        kFixedHeight = 0x20,
    };

    CDlgPaneLayout();
    ~CDlgPaneLayout();
    CDlgPaneLayout(const CDlgPaneLayout&) = delete;
    CDlgPaneLayout& operator=(const CDlgPaneLayout&) = delete;

    void Init(CWnd* dialog, int width, int height);
    // The new pane's id, or 0 when the parent does not exist or has a child already.
    int AddPane(int parentId, int size, int flags);
    // False when the pane or the dialog's control does not exist.
    bool AddControl(int controlId, int paneId, int flags);
    void OnSize(int width, int height);
    // The pane's area as last laid out (empty for an unknown id).
    CRect GetPaneRect(int paneId) const;

private:
    struct Control
    {
        int id;
        HWND window;
        int flags;
        int left, top, right, bottom;                         // distances from the pane's edges
        int leftMille, topMille, rightMille, bottomMille;     // per-mille positions in the pane
        int width, height;
    };
    struct Pane
    {
        Pane* parent = nullptr;
        std::unique_ptr<Pane> child;
        int id = 0;
        int flags = 0;
        int size = 0;
        CRect rect;
        std::vector<Control> controls;
    };
    Pane* Find(int id) const;
    void Layout(Pane& pane, const CRect& rect, bool moveControls);
    void Place(const Pane& pane, const Control& control);

    CWnd* m_dialog = nullptr;
    Pane m_root;
    int m_nextId = 1;
};

class CDlgItemResizer
{
public:
    enum Flags
    {
        kLeft = 0x1,
        kRight = 0x2,
        kTop = 0x4,
        kBottom = 0x8,
        kHideOutside = 0x10, // hidden while its rectangle does not lie wholly in the client area
    };

    // Ignored with flags 0.
    void Add(CWnd* control, int flags);
    void AddById(CWnd* dialog, int id, int flags);
    void Resize(CWnd* parent);
    // The rectangle recorded for an item; an index outside throws the invalid-argument error.
    CRect GetItemRect(int index) const;

private:
    struct Item
    {
        int flags;
        HWND window;
        CRect rect;
    };
    std::vector<Item> m_items;
    CSize m_size{0, 0};
    bool m_sizeKnown = false;
};
