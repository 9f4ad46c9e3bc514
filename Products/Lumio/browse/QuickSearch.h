// CQuickSearch: the quick-search field of the browser's path bar, a
// drop-down combo box (control 101) in which the user types words and
// presses Enter, or picks one of the recent searches, to have the browser
// run a quick search. The recent searches live in the browser option
// "SimpleSearchHistory" (at most 10, most recent first); while there are
// none the field shows a prompt. The list always ends with a separator, the
// options item and the clear-history item.
//
// CQSComboBoxEx is the themed combo box (ThemedComboBox.h) with the quick
// search's text colour.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/PathBarBox.h"
#include "Products/Lumio/browse/ThemedComboBox.h"

#include <functional>
#include <memory>
#include <vector>

class IBrowser;

// The colours of the box: the themed combo box's, the text in scheme 155.
class CQSCustomColors : public CCustomColors
{
public:
    static COLORREF GetQuickSearchTextColor(); // scheme 155
};

// The box's combo: the themed combo box with the quick search's text colour.
class CQSComboBoxEx : public CMyComboBoxEx
{
public:
    CQSComboBoxEx() { SetCustomColors(new CQSCustomColors()); }

protected:
    COLORREF FlatTextColor() override { return CQSCustomColors::GetQuickSearchTextColor(); }
};

// What the box needs of its host besides the browser interface: running the
// quick search and opening its options.
struct QuickSearchOptions
{
    IBrowser* host = nullptr;
    // Runs the quick search for the words (the browser ignores empty words).
    std::function<void(const CString&)> runQuickSearch;
    // Opens the Options dialog on the quick-search page.
    std::function<void()> showQuickSearchOptions;
};

class CQuickSearch : public CPathBarBox
{
public:
    static constexpr UINT kComboId = 101;
    static constexpr UINT kLeftBoxMessage = 0x586;  // the inner control lost the focus
    static constexpr UINT kRunSearchMessage = 0x587; // posted by Enter
    static constexpr UINT kPromptText = 1561;
    static constexpr UINT kOptionsItemText = 21082;
    static constexpr UINT kClearItemText = 21083;
    static constexpr int kHistoryLimit = 10;
    static constexpr int kCommandItems = 3; // separator, options, clear history
    static constexpr UINT_PTR kHostTimer = 10;
    static constexpr UINT kHostTimerMs = 50;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 24;
    static constexpr int kDropHeight = 400;
    static constexpr const WCHAR* kSeparatorText = u"________________________________";

    explicit CQuickSearch(const QuickSearchOptions& options);
    ~CQuickSearch() override;

    BOOL Create(CWnd* parent, UINT id);

    int GetDropDownItemHeight() const;
    void ShowDropDown(BOOL show);
    void SetItemHeight(int index, int height);
    bool HasFocusWithin() const;
    // The history texts in order and the selection (-1 while the prompt shows).
    void GetState(std::vector<CString>& history, int& index) const;
    void SetState(const std::vector<CString>& history, int index);

    void FillList(BOOL clear);
    void SaveHistory();
    void AddToHistory(const CString& text);
    void RunSearch();

    CQSComboBoxEx& GetCombo() { return combo; }
    bool IsPromptShown() const { return prompt; }
    const CString& GetCurrentText() const { return current; }
    int GetHistoryCount() const;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnComboNotify(UINT code) override;
    CMyComboBoxEx& BoxCombo() override { return combo; }
    UINT BoxComboId() const override { return kComboId; }
    void OnLeftBox();
    void ShowPromptOrFirst();
    CString EditText() const;

private:
    QuickSearchOptions options;
    bool cancelled = false;
    bool selectionEnded = false;
    CString current;
    CString promptText;
    CString optionsText;
    CString clearText;
    CQSComboBoxEx combo;
    bool prompt = true;
};
