/*
 * Runs a search box built on a drop-down combo whose list holds earlier searches, newest first,
 * followed by a separator and two command rows. Enter, or a choice from the list, leads to
 * RunSearch, which carries out a command or moves the text to the top of the history, saves it and
 * calls the owner's search callback. The prompt flag says that there is no history and the edit
 * shows a hint; saving and display depend on it, so it must be set before they run. Between fills
 * the history is kept in the browser options.
 */
#include "Products/Lumio/browse/QuickSearch.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemParameters.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "ProgramText.h"

#include <algorithm>

COLORREF CQSCustomColors::GetQuickSearchTextColor() { return GetSchemeColor<155>(); }

// ---- the quick-search box ---------------------------------------------------------------------

namespace
{
using browse_text::LoadText;
} // namespace

CQuickSearch::CQuickSearch(const QuickSearchOptions& options) : options(options) {}

CQuickSearch::~CQuickSearch()
{
    // The window goes while the members still stand, so WM_DESTROY reaches this class's WindowProc
    // and the font is deleted there.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CQuickSearch::Create(CWnd* parent, UINT id) { return CreateBox(parent, id, kWidth, kHeight); }

int CQuickSearch::OnCreate()
{
    if (!combo.CreateDropDown(this, kComboId, kWidth, kDropHeight))
        return -1;
    promptText = LoadText(kPromptText);
    optionsText = LoadText(kOptionsItemText);
    clearText = LoadText(kClearItemText);
    current = promptText;
    FillList(FALSE);
    combo.UseMessageFont(font, this);
    return 0;
}

int CQuickSearch::GetHistoryCount() const
{
    // The command rows that FillList puts at the end do not count as history; the lower bound of 0
    // covers an error result from the combo.
    return combo.GetSafeHwnd() ? std::max(0, combo.GetCount() - kCommandItems) : 0;
}

CString CQuickSearch::EditText() const
{
    CString text;
    combo.GetWindowText(text);
    return text;
}

void CQuickSearch::FillList(BOOL clear)
{
    combo.ResetContent();
    std::vector<CString> history;
    if (options.host)
        if (COptions* store = options.host->GetOptions())
        {
            auto browser = store->GetBrowserOptions();
            history = browser.Lock()->GetSimpleSearchHistory();
        }
    if (clear || history.empty())
    {
        prompt = true;
        current = promptText;
    }
    else
    {
        prompt = false;
        for (const CString& text : history)
            combo.AddString(text.GetString());
    }
    combo.AddString(kSeparatorText);
    combo.AddString(optionsText.GetString());
    combo.AddString(clearText.GetString());
    // prompt was set above, so SaveHistory writes an empty list here; that is what clears the
    // stored history.
    if (clear)
        SaveHistory();
    if (prompt)
    {
        combo.SetCurSel(-1);
        if (!clear)
            combo.SetWindowText(current.GetString());
    }
    else
        combo.SetCurSel(0);
}

void CQuickSearch::SaveHistory()
{
    if (!options.host)
        return;
    COptions* store = options.host->GetOptions();
    if (!store)
        return;
    std::vector<CString> history;
    if (!prompt)
    {
        // New searches go in at row 0, so cutting at the limit drops the oldest ones.
        const int count = std::min(kHistoryLimit, GetHistoryCount());
        for (int i = 0; i < count; ++i)
        {
            CString text;
            combo.GetLBText(i, text);
            history.push_back(text);
        }
    }
    auto browser = store->GetBrowserOptions();
    browser.Lock()->SetSimpleSearchHistory(&history);
}

void CQuickSearch::AddToHistory(const CString& text)
{
    current = text;
    const int count = GetHistoryCount();
    // Walking from the end keeps the remaining indices valid while rows are deleted. Searching for
    // dog with cat, dog in the list gives dog, cat, without a duplicate.
    for (int i = count - 1; i >= 0; --i)
    {
        CString item;
        combo.GetLBText(i, item);
        if (item == text)
            combo.DeleteString(static_cast<UINT>(i));
    }
    combo.InsertString(0, text.GetString());
    prompt = false;
    combo.SetCurSel(0);
}

void CQuickSearch::ShowPromptOrFirst()
{
    if (prompt)
    {
        combo.SetCurSel(-1);
        combo.SetWindowText(current.GetString());
    }
    else
        combo.SetCurSel(0);
}

void CQuickSearch::RunSearch()
{
    const int count = combo.GetCount();
    const int chosen = combo.GetCurSel();
    // A row counts as chosen while the list is open or after CBN_SELENDOK; otherwise the edit's
    // text is the search. With 8 rows, 7 clears the history, 6 opens the options, 5 is the
    // separator and 0 to 4 are earlier searches.
    if ((combo.GetDroppedState() || selectionEnded) && chosen >= 0)
    {
        if (chosen == count - 1)
            FillList(TRUE);
        else if (chosen == count - 2)
        {
            if (options.showQuickSearchOptions)
                options.showQuickSearchOptions();
            ShowPromptOrFirst();
        }
        else if (chosen == count - 3)
            combo.SetCurSel(-1);
        else
        {
            CString text;
            combo.GetLBText(chosen, text);
            if (!text.IsEmpty())
            {
                AddToHistory(text);
                SaveHistory();
                if (options.runQuickSearch)
                    options.runQuickSearch(text);
            }
        }
    }
    else
    {
        const CString text = EditText();
        // The hint is no search while the prompt shows; with a history present the same words can
        // be searched for.
        if (!text.IsEmpty() && !(prompt && text == promptText))
        {
            AddToHistory(text);
            SaveHistory();
            if (options.runQuickSearch)
                options.runQuickSearch(text);
            // Start 0 and end -1 select the whole text, so the next typing replaces it.
            combo.SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        }
    }
    // Left set, the flag would make the next Enter take the selected row instead of the typed
    // text.
    selectionEnded = false;
    if (options.host)
        if (HWND hostWindow = options.host->GetHostWindow())
            ::SetTimer(hostWindow, kHostTimer, kHostTimerMs, nullptr);
}

int CQuickSearch::GetDropDownItemHeight() const
{
    RECT client{};
    if (combo.GetSafeHwnd())
        combo.GetClientRect(&client);
    return client.bottom - client.top;
}

void CQuickSearch::ShowDropDown(BOOL show)
{
    combo.SetFocus();
    combo.ShowDropDown(show);
}

void CQuickSearch::SetItemHeight(int index, int height) { combo.SetItemHeight(index, static_cast<UINT>(height)); }

bool CQuickSearch::HasFocusWithin() const
{
    HWND focus = ::GetFocus();
    return focus && m_hWnd && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

void CQuickSearch::GetState(std::vector<CString>& history, int& index) const
{
    history.clear();
    const int count = GetHistoryCount();
    for (int i = 0; i < count; ++i)
    {
        CString text;
        combo.GetLBText(i, text);
        history.push_back(text);
    }
    // -1 stands for the prompt; SetState takes it back by showing current instead of a row.
    index = prompt ? -1 : combo.GetCurSel();
}

void CQuickSearch::SetState(const std::vector<CString>& history, int index)
{
    for (int i = GetHistoryCount() - 1; i >= 0; --i)
        combo.DeleteString(static_cast<UINT>(i));
    for (std::size_t i = 0; i < history.size(); ++i)
        combo.InsertString(static_cast<int>(i), history[i].GetString());
    prompt = history.empty();
    combo.SetCurSel(index);
    if (index == -1)
        combo.SetWindowText(current.GetString());
}

void CQuickSearch::OnLeftBox()
{
    if (HasFocusWithin())
        return;
    if (!prompt)
    {
        const int chosen = combo.GetCurSel();
        if (!EditText().IsEmpty() && (chosen < 0 || chosen >= combo.GetCount() - kCommandItems))
            combo.SetCurSel(0);
    }
    else
    {
        combo.SetCurSel(-1);
        combo.SetWindowText(current.GetString());
    }
}

void CQuickSearch::OnComboNotify(UINT code)
{
    switch (code)
    {
    case CBN_DROPDOWN:
        cancelled = false;
        selectionEnded = false;
        break;
    case CBN_SELENDOK:
        if (!cancelled)
        {
            selectionEnded = true;
            RunSearch();
        }
        break;
    case CBN_SELENDCANCEL:
        if (!selectionEnded)
        {
            // A cancelled list stays cancelled until it is next opened, so a late CBN_SELENDOK
            // starts no search.
            cancelled = true;
            if (combo.GetDroppedState())
                SetFocus();
        }
        break;
    // Posted, so that OnLeftBox looks at the focus after it has moved; a move to another part of
    // this box is then ignored.
    case CBN_KILLFOCUS: PostMessage(kLeftBoxMessage); break;
    default: break;
    }
}

LRESULT CQuickSearch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY: font.DeleteObject(); break;
    case kLeftBoxMessage: OnLeftBox(); return 0;
    case kRunSearchMessage: RunSearch(); return 0;
    default: break;
    }
    return CPathBarBox::WindowProc(message, wParam, lParam);
}

BOOL CQuickSearch::PreTranslateMessage(MSG* msg)
{
    // A click into the box removes the hint, and FALSE lets the click itself go on to the control.
    if (msg->message == WM_LBUTTONDOWN && prompt && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
    {
        combo.SetWindowText(u"");
        return FALSE;
    }
    if (msg->message != WM_KEYDOWN || !HasFocusWithin())
        return CPathBarBox::PreTranslateMessage(msg);
    switch (msg->wParam)
    {
    case VK_TAB:
        if (options.host)
            options.host->FocusNextPane((GetKeyState(VK_SHIFT) & 0x8000) ? 0 : 1);
        return TRUE;
    case VK_RETURN: PostMessage(kRunSearchMessage); return TRUE;
    case VK_F4:
        if (!combo.GetDroppedState())
        {
            ShowDropDown(TRUE);
            return TRUE;
        }
        // F4 on an open list closes it as Escape does, and the text goes back to the prompt or the
        // latest search.
        [[fallthrough]];
    case VK_ESCAPE:
        if (combo.GetDroppedState())
        {
            combo.ShowDropDown(FALSE);
            SetFocus();
        }
        ShowPromptOrFirst();
        return TRUE;
    default:
        // Other keys are dispatched here and reported as handled, so the caller's further
        // handling, such as accelerators, does not see them.
        TranslateMessage(msg);
        DispatchMessageW(msg);
        return TRUE;
    }
}
