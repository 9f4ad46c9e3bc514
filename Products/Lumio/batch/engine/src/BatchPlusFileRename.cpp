// Rename template expansion (BatchPlusFileRename.h).
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"

#include "Products/Lumio/batch/tools/BatchRename.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int kMaxRun = BatchPlusFileRename::kLetterBufferSize - 1;

// The characters that start a template's special parts.
bool IsSpecial(WCHAR c) { return c == u'\\' || c == u'#' || c == u'*'; }

// The text from the last "." to the end, or nothing.
CString LastExtension(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot);
}

} // namespace

int GetLetterDigitCount(int value) { return LettersNeeded(value); }

void BatchPlusFileRename::FormatLetters(WCHAR* buffer, int width, int counter)
{
    if (!buffer)
        return;
    const CString letters = NumberToLetters(counter, std::min(std::max(width, 1), kMaxRun));
    const int length = std::min(letters.GetLength(), kMaxRun);
    std::copy(letters.GetString(), letters.GetString() + length, buffer);
    buffer[length] = 0;
}

void BatchPlusFileRename::ExpandTemplate(const CString& sourceName, const CString& templateText, int counter,
                                         int numbering, CString& output, const DirEntryRefCountPtr& entry,
                                         int metadata) const
{
    // The source name goes in as it is ("50%" stays "50%"): nothing formats
    // the name afterwards.
    const CString& name = sourceName;
    output.Empty();
    const int length = templateText.GetLength();
    for (int at = 0; at < length;)
    {
        int next = at;
        while (next < length && !IsSpecial(templateText[next]))
            ++next;
        output += templateText.Mid(at, next - at);
        if (next >= length)
            break;
        const WCHAR special = templateText[next];
        if (special == u'#')
        {
            int end = next;
            while (end < length && templateText[end] == u'#')
                ++end;
            const int run = std::min(end - next, kMaxRun);
            if (numbering)
                output += SequenceDigits(counter, run);
            else
            {
                WCHAR letters[kLetterBufferSize];
                FormatLetters(letters, run, counter);
                output += letters;
            }
            at = end;
        }
        else if (special == u'*')
        {
            // The name's own last extension is held back (step 4 adds it);
            // a "." of the template's text before the "*" stays.
            const int dot = name.ReverseFind(u'.');
            output += dot < 0 ? name : name.Left(dot);
            at = next + 1;
        }
        else
        {
            // A backslash takes the next character as it is; one at the very
            // end has nothing to take and goes.
            if (next + 1 < length)
                output += templateText[next + 1];
            at = next + 2;
        }
    }

    if (metadata)
        output = ExpandNamePlaceholders(output, m_dataManager, m_options, entry);

    if (templateText.Find(u'.') < 0)
        output += LastExtension(name);
    else if (length > 0 && templateText[length - 1] == u'.' && output.GetLength() > 0)
        output = output.Left(output.GetLength() - 1);

    const int dot = output.ReverseFind(u'.');
    if (dot >= 0 && dot == output.GetLength() - 1)
        output = output.Left(dot);
}
