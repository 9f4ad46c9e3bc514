// CTaskWnd: a child window showing a vertical stack of collapsible groups.
// A group has a caption bar and a body of items: task buttons (one line of
// text, optionally a 16 x 16 icon, posting WM_COMMAND with their command id
// to the window's parent when clicked), owner-drawn items painted by an
// ITaskItemDrawer of the caller's, and hosted child windows the task window
// places inside the group. Clicking a collapsible caption folds or unfolds
// its group; the window scrolls vertically, marks the item under the mouse
// as hot, keeps one keyboard focus item and moves it with the keyboard.
//
// Groups and items live in an NAryTree<CTaskObject>: an item-less root (id
// 1000), the groups as its children and each group's items below it. Every
// operation takes and answers node ids; an id of a missing item or of an
// item of another kind gives 0, FALSE or an empty string and changes nothing.
//
//     CTaskWnd tasks;
//     tasks.Create(this);
//     int group = tasks.AddGroup(u"Pictures", FALSE, nullptr, 0);
//     tasks.AddButton(group, ID_ROTATE, u"Rotate", FALSE, nullptr, -1);
//
// User-interface thread only; nothing locks.
#pragma once

#include "Common/ui/NAryTree.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

class CTaskWnd;

struct TaskColorSet
{
    BOOL splitCaption;
    COLORREF captionColor1;
    COLORREF captionColor2;
    COLORREF bodyColor;
    COLORREF buttonText;
    COLORREF buttonHotText;
    COLORREF buttonDisabledText;
    COLORREF captionText;
    COLORREF captionHotText;
    int glyphFamily; // 0 or 1
    HICON expandedGlyph;
    HICON collapsedGlyph;
};

struct TaskWndStyle
{
    BOOL gradient;
    COLORREF background1;
    COLORREF background2;
    BOOL borderless;
};

// What an owner-drawn item asks its drawer.
class ITaskItemDrawer
{
public:
    virtual ~ITaskItemDrawer() = default;
    virtual int GetItemHeight() = 0;
    virtual void DrawItem(CDC* dc, int left, int top, int right, int bottom) = 0;
};

inline constexpr DWORD kTaskStateHot = 0x01;
inline constexpr DWORD kTaskStateFocused = 0x10;

class CTaskObject
{
public:
    enum Kind : int
    {
        kButton = 0,
        kGroup = 1,
        kOwnerDraw = 2,
        kWindow = 3,
    };
    explicit CTaskObject(CTaskWnd* owner);
    virtual ~CTaskObject();
    CTaskObject(const CTaskObject&) = delete;
    CTaskObject& operator=(const CTaskObject&) = delete;

    virtual BOOL SetVisible(BOOL visible);
    virtual int GetType() const = 0;
    virtual void Draw(CDC* dc, int left, int top, int right, int bottom);
    virtual void Hide();
    virtual void OnClick();
    virtual BOOL HitTest(int x, int y);
    virtual BOOL IsTabStop() const { return TRUE; }
    virtual void CalcRect(RECT* out);

    CTaskWnd* owner;
    BOOL enabled;
    BOOL visible;
    RECT rect{0, 0, 0, 0};
    DWORD state = 0;
    UINT commandId = 0;
    TaskColorSet* colors;
    HBITMAP bitmap = nullptr; // owned
    BOOL borderless;
};

class CTaskButton : public CTaskObject
{
public:
    using CTaskObject::CTaskObject;
    ~CTaskButton() override;
    int GetType() const override { return kButton; }
    void Draw(CDC* dc, int left, int top, int right, int bottom) override;
    void OnClick() override;
    void CalcRect(RECT* out) override;

    CString text;
    HBITMAP icon = nullptr; // owned, 16 x 16 with alpha
    BOOL indent = FALSE;
};

class CTaskGroup : public CTaskObject
{
public:
    using CTaskObject::CTaskObject;
    int GetType() const override { return kGroup; }
    void Draw(CDC* dc, int left, int top, int right, int bottom) override;
    void Hide() override;
    void OnClick() override;
    void CalcRect(RECT* out) override;

    BOOL collapsible = TRUE;
    NAryTree<CTaskObject>* tree = nullptr;
    int nodeId = 0;
    CString caption;
    BOOL expanded = TRUE;

private:
    // How far the caption moves down for a bitmap wider than it is high.
    int BitmapShift() const;
};

class CTaskOwnerDraw : public CTaskObject
{
public:
    using CTaskObject::CTaskObject;
    int GetType() const override { return kOwnerDraw; }
    void Draw(CDC* dc, int left, int top, int right, int bottom) override;
    void CalcRect(RECT* out) override;

    ITaskItemDrawer* drawer = nullptr; // not owned
};

class CTaskWindow : public CTaskObject
{
public:
    using CTaskObject::CTaskObject;
    BOOL SetVisible(BOOL visible) override;
    int GetType() const override { return kWindow; }
    void Draw(CDC* dc, int left, int top, int right, int bottom) override;
    void Hide() override;
    void CalcRect(RECT* out) override;

    CWnd* window = nullptr; // not owned
};

class CTaskWnd : public CWnd
{
public:
    static constexpr int kNoItem = 0x0FFFFFFF;
    static constexpr UINT kControlId = 1000;
    static constexpr int kCornerRadius = 5;
    static constexpr int kSpacing = 7;
    static constexpr int kLineScroll = 50;
    static constexpr int kIconIndent = 20;
    static constexpr int kGlyphSize = 16;

    CTaskWnd();
    ~CTaskWnd() override;

    BOOL Create(CWnd* parent);

    int AddGroup(const CString& caption, BOOL alternateColors, HBITMAP bitmap, int afterId);
    int AddGroup(HINSTANCE module, UINT stringId, BOOL alternateColors, HBITMAP bitmap, int afterId);
    int AddButton(int parentId, UINT commandId, const CString& text, BOOL indent, HINSTANCE iconModule, int iconId);
    int AddButton(int parentId, UINT commandId, UINT stringId, BOOL indent, HINSTANCE iconModule, int iconId);
    int AddOwnerDraw(int parentId, ITaskItemDrawer* drawer);
    int AddWindow(int parentId, CWnd* wnd);
    BOOL RemoveItem(int id);

    void SetGroupExpanded(int id, BOOL expanded);
    BOOL IsGroupExpanded(int id) const;
    BOOL SetItemVisible(int id, BOOL visible, BOOL withChildren);
    BOOL IsItemVisible(int id) const;
    BOOL SetItemEnabled(int id, BOOL enabled);
    BOOL IsItemEnabled(int id) const;
    void SetGroupCaption(int id, const CString& caption);
    void SetGroupCaption(int id, UINT stringId);
    CString GetGroupCaption(int id) const;
    void SetGroupCollapsible(int id, BOOL collapsible);
    BOOL IsGroupCollapsible(int id) const;
    UINT GetItemCommand(int id) const;
    CWnd* GetItemWindow(int id) const;
    BOOL ReplaceItemWindow(int id, CWnd* wnd);
    BOOL SetFocusItem(int id);
    int GetFocusItem() const { return m_focusId; }
    int GetHoverItem() const { return m_hoverId; }
    int GetFirstItem() const;
    int GetNextItem(int id) const;
    int GetFirstChild(int id) const;

    void GetStyle(TaskWndStyle* style) const;
    void GetColorSet(int which, TaskColorSet* set) const;
    void SetStyle(const TaskWndStyle& style, const TaskColorSet& a, const TaskColorSet& b);

    int LockRedraw() { return m_redrawLock++; }
    int UnlockRedraw()
    {
        if (m_redrawLock > 0)
            --m_redrawLock;
        return m_redrawLock;
    }
    BOOL GetDefaultVisible() const { return m_defaultVisible; }
    void SetDefaultVisible(BOOL v) { m_defaultVisible = v; }
    BOOL GetDefaultEnabled() const { return m_defaultEnabled; }
    void SetDefaultEnabled(BOOL e) { m_defaultEnabled = e; }

    // The height of every visible top-level item with the spacing around them.
    int GetTotalHeight();
    int GetScrollPosition() const { return m_scrollPos; }
    int GetCaptionHeight() const { return m_captionHeight; }
    CTaskObject* GetItem(int id) const { return m_tree.GetItem(id); }
    // The item under a client point, or kNoItem.
    int HitTest(CPoint point);

    void Refresh();
    void UpdateScrollBar();
    // The spacing, corner radius and focus rectangle the items draw with.
    static void DrawFocusDots(HDC dc, const RECT& r);
    HFONT GetCaptionFont() const { return m_captionFont; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* newWnd);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDestroy();
    UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    int Insert(CTaskObject* item, int parentId, int afterId);
    template <class T> T* ItemOf(int id, int kind) const
    {
        CTaskObject* item = m_tree.GetItem(id);
        return item && item->GetType() == kind ? static_cast<T*>(item) : nullptr;
    }
    void LoadGlyphs(TaskColorSet& set);
    void DestroyGlyphs(TaskColorSet& set);
    void ScrollBy(int move);
    void LoseFocus();
    bool Focusable(int id) const;
    int NextGroup(int id, bool forward) const;
    int FirstChild(int group) const;
    int LastChild(int group) const;

    NAryTree<CTaskObject> m_tree;
    HCURSOR m_hand;
    int m_focusId = kNoItem;
    int m_hoverId = kNoItem;
    int m_pressedId = kNoItem;
    int m_redrawLock = 0;
    int m_scrollPos = 0;
    BOOL m_tracking = FALSE;
    BOOL m_defaultVisible = TRUE;
    BOOL m_defaultEnabled = TRUE;
    TaskWndStyle m_style{};
    TaskColorSet m_setA{};
    TaskColorSet m_setB{};
    int m_captionHeight;
    HFONT m_captionFont = nullptr;
    friend class CTaskObject;
    friend class CTaskGroup;
};
