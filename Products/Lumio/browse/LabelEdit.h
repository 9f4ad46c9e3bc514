// The in-place label editors of renaming.
//
// CLabelEdit is the editor a list window creates over an item's label: it
// grows with its text (a single-line editor stops at its parent's right
// edge), handles the editing keys itself and, when it loses the focus,
// sends its parent 0x433 (wParam the item, lParam 1 when nothing was typed
// or Escape was pressed, else 0). The parent then reads the text and
// destroys the editor. Enter and Escape give the focus back to the parent.
//
// CListViewEdit keeps a list view's own label editor on the label rectangle
// the thumbnail painter computed, wherever the list wants to put it.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/String.h"

class CLabelEdit : public CEdit
{
public:
    static constexpr UINT kEditEndedMessage = 0x433;
    static constexpr int kTextLimit = 260;
    static constexpr int kGrowthMargin = 15;

    explicit CLabelEdit(BOOL selectAll);
    ~CLabelEdit() override;

    int m_item = -1;

    void SetUnchanged(BOOL unchanged) { this->unchanged = unchanged; }
    BOOL IsUnchanged() const { return unchanged; }
    void SetMultiLine(BOOL multiLine) { this->multiLine = multiLine; }
    // Sets the text, selects all of it and fits the editor to it.
    void SetTextAndSelect(const CString& text);
    // The text as it was when editing ended.
    const CString& GetEditedText() const { return text; }
    int GetLineHeight() const { return lineHeight; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void Resize();

private:
    CString text;
    int lineHeight = 0;
    int lineCount = 1;
    BOOL unchanged = TRUE;
    BOOL multiLine = FALSE;
    BOOL selectAll = FALSE;
    CFont font;
};

class CListViewEdit : public CEdit
{
public:
    // The rectangle to keep to, in the list's client co-ordinates.
    void SetRect(const RECT& rect) { target = rect; }
    const RECT& GetTargetRect() const { return target; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    RECT target{};
};
