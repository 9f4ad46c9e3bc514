// The operation settings base (BatchPlusOperation.h).
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <algorithm>

// Base of the batch operations: it holds the activation switch, the debug text and the word and
// code lists, and gives empty defaults for writing and resetting.
CString CBatchPlusOperation::GetXMLString(int) const { return CString(); }

void CBatchPlusOperation::SetDefaults() {}

// The source must be another object, since Clear empties this one first. A null source changes
// nothing.
void CBatchPlusOperation::Copy(const CBatchPlusOperation* source)
{
    if (!source)
        return;
    Clear();
    m_bActivated = source->m_bActivated;
    m_strDebugInfo = source->m_strDebugInfo;
    // Words and numbers are parallel arrays; the shorter one sets how many pairs are copied.
    const size_t words = std::min(source->m_words.m_words.size(), source->m_words.m_numbers.size());
    for (size_t i = 0; i < words; ++i)
        m_words.Add(source->m_words.m_words[i], source->m_words.m_numbers[i]);
    const size_t codes = std::min(source->m_codes.m_words.size(), source->m_codes.m_numbers.size());
    for (size_t i = 0; i < codes; ++i)
        m_codes.Add(source->m_codes.m_words[i], source->m_codes.m_numbers[i]);
}

void CBatchPlusOperation::Clear()
{
    m_bActivated = 0;
    m_strDebugInfo.Empty();
    m_words.RemoveAll();
    m_codes.RemoveAll();
}

void CBatchPlusOperation::AddDebugInfo(const CString& text)
{
    m_strDebugInfo += text;
    m_strDebugInfo += u"\n";
}
