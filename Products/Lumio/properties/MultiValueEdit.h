// Typing a multi-value field (keywords and the like) as one line of values
// separated by ",", ";" or spaces. CMultiValueEditCtrl completes the word
// being typed from a CMultiValueOwner's values, in their order: the first
// value that begins with the word (with case) replaces it, and what the
// completion added is selected, so the next key typed replaces it.
// CMultiValueRichEditCtrl is the catalog page's keyword box: a rich edit
// control whose text is an RTF document, mixed values in italics.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/RichEditCtrl.h"
#include "Platform/mfc/String.h"

#include <string>

class CMultiValueOwner;

class CMultiValueEditCtrl
{
public:
    virtual ~CMultiValueEditCtrl() = default;

    virtual void GetText(CString& out) = 0;
    virtual void SetText(const CString& text) = 0;
    virtual void GetSel(long& start, long& end) = 0;
    virtual void SetSel(int start, int end) = 0;
    virtual void BeforeSetText(const CString& text) { (void)text; }
    virtual void PrepareText(CString& text) { (void)text; }

    void SetOwner(CMultiValueOwner* value) { owner = value; }
    void SetCompletionEnabled(bool on) { completionEnabled = on ? 1 : 0; }
    void SkipNextChange() { skipNextChange = 1; }
    // Every EN_CHANGE of the control: completes the word under the caret; 0.
    int OnTextChanged();

    // The completed text and selection for a text and caret, or false when
    // nothing completes (the completion's rule on its own).
    static bool Complete(const std::u16string& text, int caret, const CMultiValueOwner& owner, std::u16string& out,
                         int& selStart, int& selEnd);

protected:
    int completionEnabled = 1;
    int skipNextChange = 0;
    CMultiValueOwner* owner = nullptr;
    int completing = 0; // our own change is not completed again
};

class CMultiValueRichEditCtrl : public CRichEditCtrl, public CMultiValueEditCtrl
{
public:
    // The plain text as RTF: units below 128 as they are (a backslash or a
    // brace escaped), any other as "\uN?".
    static std::string ToRtfText(const std::u16string& text);
    // text already a document ("{\rtf1 ...}"): its units above 127 as
    // "\uN?", the rest as it is.
    static std::string EncodeDocument(const std::u16string& document);

    void GetText(CString& out) override { out = GetTextEx(); }
    void SetText(const CString& text) override;
    void GetSel(long& start, long& end) override { CRichEditCtrl::GetSel(start, end); }
    void SetSel(int start, int end) override { CRichEditCtrl::SetSel(start, end); }
    void PrepareText(CString& text) override;
    virtual void SetFrameColor(COLORREF colour) { frameColor = colour; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF frameColor = COLORREF(-1);
};
