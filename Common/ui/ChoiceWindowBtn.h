// CChoiceWindowBtn: a push button carrying a list of choices, each a line of
// text with a tick. A click opens CChoiceWindow, a borderless pop-up below
// the button (or beside it, kept inside the work area) listing the choices
// with tick boxes; when the pop-up closes (Enter, Escape, or the focus going
// elsewhere) the ticks are copied back into the button's choices, where the
// owner reads them. Escape keeps the ticks made: it does not cancel.
//
//     m_kinds.AddChoice(u"Pictures", TRUE);
//     m_kinds.AddChoice(u"Videos", FALSE);
//     ...
//     if (m_kinds.GetCheck(1)) ...
//
// With auto-enable on (the default) the button is enabled exactly while it
// has a choice. An index outside the choices is a caller error: GetCheck,
// SetCheck and RemoveChoice raise the invalid-argument exception.
// User-interface thread only.
#pragma once

#include "Common/ui/IconButton.h"
#include "Platform/mfc/ListCtrl.h"

#include <memory>
#include <vector>

class CChoiceWindowBtn;

class CChoiceWindow : public CWnd
{
public:
    static constexpr UINT kListId = 1001;

    CListCtrl m_list;
    BOOL m_beside = FALSE;
    CChoiceWindowBtn* m_button = nullptr;

    // Fills the list from the button's choices and places the pop-up.
    void FillAndPlace();
    // Copies the ticks back to the button and hides the pop-up.
    void Close();

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnListKeyDown(NMHDR* hdr, LRESULT* result);
    void OnListKillFocus(NMHDR* hdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Whether the focus went to a window outside the pop-up.
    bool FocusLeft(HWND to) const;
};

class CChoiceWindowBtn : public CIconButton
{
public:
    struct CChoice
    {
        int ticked;
        CString text;
    };

    CChoiceWindowBtn();
    ~CChoiceWindowBtn() override;

    void AddChoice(const CString& text, BOOL ticked);
    void RemoveChoice(int index);
    void RemoveAllChoices();
    int GetChoiceCount() const { return static_cast<int>(m_choices.size()); }
    BOOL GetCheck(int index) const;
    void SetCheck(int index, BOOL ticked);
    CString GetChoiceText(int index) const;
    CListCtrl* GetChoiceList();
    CChoiceWindow* GetChoiceWindow() const { return m_popup.get(); }

    BOOL m_beside = FALSE;
    BOOL m_autoEnable = TRUE;

    // Opens the pop-up, as a click does.
    void OpenChoices();

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabled();
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<CChoice>> m_choices;
    std::unique_ptr<CChoiceWindow> m_popup;
    friend class CChoiceWindow;
};
