#include "Products/Lumio/properties/MultiValueEdit.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

namespace
{
constexpr char16_t kSeparators[] = u",; ";
}

bool CMultiValueEditCtrl::Complete(const std::u16string& text, int caret, const CMultiValueOwner& owner,
                                   std::u16string& out, int& selStart, int& selEnd)
{
    if (caret <= 0 || size_t(caret) > text.size())
        return false;
    const size_t beforeAt = text.find_last_of(kSeparators, size_t(caret) - 1);
    const int before = beforeAt == std::u16string::npos ? -1 : int(beforeAt);
    // Only a word begun left of the caret completes: a separator typed in
    // front of a word must not select that word for the next key to replace.
    if (caret == before + 1)
        return false;
    const size_t afterAt = text.find_first_of(kSeparators, size_t(caret));
    const int after = afterAt == std::u16string::npos ? -1 : int(afterAt);
    const std::u16string word =
        text.substr(size_t(before + 1), after < 0 ? std::u16string::npos : size_t(after - before - 1));
    if (word.empty())
        return false;
    for (int i = 0; i < owner.GetCount(); ++i)
    {
        const std::u16string value = owner.GetValueText(i);
        if (value.compare(0, word.size(), word) != 0 || value.size() < word.size())
            continue;
        out = text.substr(0, size_t(before + 1)) + value + (after < 0 ? std::u16string() : text.substr(size_t(after)));
        selStart = caret;
        selEnd = before + 1 + int(value.size());
        return true;
    }
    return false;
}

int CMultiValueEditCtrl::OnTextChanged()
{
    if (!completionEnabled || completing || !owner)
        return 0;
    if (skipNextChange)
    {
        skipNextChange = 0;
        return 0;
    }
    CString text;
    GetText(text);
    long start = 0, end = 0;
    GetSel(start, end);
    std::u16string completed;
    int selStart = 0, selEnd = 0;
    if (!Complete(text.GetString(), int(start), *owner, completed, selStart, selEnd))
        return 0;
    CString next(completed.c_str());
    ++completing;
    BeforeSetText(next);
    PrepareText(next);
    SetText(next);
    SetSel(selStart, selEnd);
    --completing;
    return 0;
}

std::string CMultiValueRichEditCtrl::ToRtfText(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += '\\', out += char(c);
        else if (c < 128)
            out += char(c);
        else
            out += "\\u" + std::to_string(unsigned(c)) + "?";
    }
    return out;
}

std::string CMultiValueRichEditCtrl::EncodeDocument(const std::u16string& document)
{
    std::string out;
    for (char16_t c : document)
    {
        if (c < 128)
            out += char(c);
        else
            out += "\\u" + std::to_string(unsigned(c)) + "?";
    }
    return out;
}

void CMultiValueRichEditCtrl::PrepareText(CString& text)
{
    // The plain text typed and completed, made a document again.
    text = CString((u"{\\rtf1 " + std::u16string(win32::Utf8ToUtf16(ToRtfText(text.GetString()))) + u"}").c_str());
}

void CMultiValueRichEditCtrl::SetText(const CString& text)
{
    const std::string encoded = EncodeDocument(text.GetString());
    SetTextEx(encoded.c_str(), ST_KEEPUNDO);
}

LRESULT CMultiValueRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every key but the erasing ones switches completion on for the change it makes.
    if (message == WM_KEYDOWN)
        SetCompletionEnabled(wParam != VK_DELETE && wParam != VK_BACK);
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}
