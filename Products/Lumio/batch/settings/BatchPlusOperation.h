// The base of every batch operation's settings (CBatchPlusOperation): the
// activated flag, the debug info a profile reader collects its complaints
// in, the operation's vocabulary of (word, number) pairs that turns numeric
// settings into the words a profile stores, a second vocabulary with
// unsigned codes, and the dialog flag; and the four virtual operations the
// profile, the engine and the dialogs call on any operation (destruction,
// Dump, GetXMLString, SetDefaults, in this order).
//
//     class CBatchSepia : public CBatchPlusOperation
//     {
//         void Dump() const override;                    // its fields to the debug hook
//         CString GetXMLString(int indent) const override; // its profile element
//     };
//
// The pair lists (CBatchWordList) take the first pair that matches; words
// are compared ignoring case. No locks: an operation guards its own fields
// where it says so.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

// An ordered list of (word, number) pairs held as two parallel lists.
template <class Number>
class CBatchPairList
{
public:
    // What a lookup that finds no pair gives: -1, or all bits set.
    static constexpr Number kNotFound = static_cast<Number>(-1);

    CBatchPairList() = default;
    CBatchPairList(const CBatchPairList& other) { Copy(&other); }
    CBatchPairList& operator=(const CBatchPairList& other)
    {
        if (this != &other)
            Copy(&other);
        return *this;
    }
    std::unique_ptr<CBatchPairList> Clone() const { return std::make_unique<CBatchPairList>(*this); }

    void Add(const CString& word, Number number)
    {
        m_words.push_back(word);
        m_numbers.push_back(number);
    }
    // The number of the first word equal to the text, ignoring case.
    Number GetNumber(const CString& word) const
    {
        for (size_t i = 0; i < m_words.size() && i < m_numbers.size(); ++i)
            if (m_words[i].CompareNoCase(word) == 0)
                return m_numbers[i];
        return kNotFound;
    }
    // The word of the first equal number; empty when none is.
    CString GetWord(Number number) const
    {
        for (size_t i = 0; i < m_numbers.size() && i < m_words.size(); ++i)
            if (m_numbers[i] == number)
                return m_words[i];
        return CString();
    }
    void RemoveAll()
    {
        m_words.clear();
        m_numbers.clear();
    }
    // Emptied, then the other's pairs in order when it holds a word and its
    // two lists are of one length; otherwise this list stays empty.
    void Copy(const CBatchPairList* other)
    {
        RemoveAll();
        if (other && !other->m_words.empty() && other->m_words.size() == other->m_numbers.size())
        {
            m_words = other->m_words;
            m_numbers = other->m_numbers;
        }
    }
    int GetCount() const { return static_cast<int>(m_words.size()); }

    // The two lists; pair i is the i-th number with the i-th word.
    std::vector<Number> m_numbers;
    std::vector<CString> m_words;
};
using CBatchWordList = CBatchPairList<int>;
using CBatchCodeList = CBatchPairList<DWORD>;

class CBatchPlusOperation
{
public:
    // The rule under the header of every dump.
    static constexpr const WCHAR* kDumpRule = u"==================================================";

    CBatchPlusOperation() = default;
    // An empty operation (dialog flag false) that then copies the source.
    CBatchPlusOperation(const CBatchPlusOperation& other) { Copy(&other); }
    CBatchPlusOperation& operator=(const CBatchPlusOperation& other)
    {
        if (this != &other)
            Copy(&other);
        return *this;
    }
    virtual ~CBatchPlusOperation() = default;
    // The fields to the debug hook, a line each.
    virtual void Dump() const = 0;
    // The operation's profile element, each line beginning with indent
    // blanks and ending with a line feed; the base has none.
    virtual CString GetXMLString(int indent) const;
    // The operation's own settings back to their defaults; the base has none.
    virtual void SetDefaults();

    // Nothing for no source; otherwise Clear, then the activated flag, the
    // debug info, the words and the codes of the source. The dialog flag
    // stays.
    void Copy(const CBatchPlusOperation* source);
    // Activated false, no debug info, no words, no codes; the dialog flag stays.
    void Clear();
    int IsActivated() const { return m_bActivated; }
    void SetActivated(int activated) { m_bActivated = activated; }
    const CString& GetDebugInfo() const { return m_strDebugInfo; }
    // The text and a line feed.
    void AddDebugInfo(const CString& text);
    void AddWord(const CString& word, int number) { m_words.Add(word, number); }
    int GetNumberOfWord(const CString& word) const { return m_words.GetNumber(word); }
    CString GetWordOfNumber(int number) const { return m_words.GetWord(number); }
    void AddCode(const CString& word, DWORD code) { m_codes.Add(word, code); }
    DWORD GetCodeOfWord(const CString& word) const { return m_codes.GetNumber(word); }
    CString GetWordOfCode(DWORD code) const { return m_codes.GetWord(code); }
    // Set by an operation dialog that stored its settings here; never
    // written to a profile, copied or reset.
    int IsSetByDialog() const { return m_bSetByDialog; }
    void SetSetByDialog(int set) { m_bSetByDialog = set; }

protected:
    int m_bActivated = 0;
    CString m_strDebugInfo;
    CBatchWordList m_words;
    CBatchCodeList m_codes;
    int m_bSetByDialog = 0;
};
