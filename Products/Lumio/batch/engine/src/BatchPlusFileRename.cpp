// Rename template expansion (BatchPlusFileRename.h).
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"

#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Platform/win32/ShellPath.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int kLetterDigits = 26;
constexpr int kMaxRun = BatchPlusFileRename::kLetterBufferSize - 1;

// The characters that start a template's special parts.
bool IsSpecial(WCHAR c) { return c == u'\\' || c == u'#' || c == u'*'; }

// The text from the last "." to the end, or nothing.
CString LastExtension(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot);
}

// The counter zero-padded to the width, as "%0*d" gives it (a sign
// counts into the width).
CString Decimal(int counter, int width)
{
    long long value = counter;
    WCHAR digits[24];
    int count = 0;
    for (long long rest = value < 0 ? -value : value; count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<WCHAR>(u'0' + rest % 10);
    CString text;
    if (value < 0)
        text += u'-';
    for (int pad = width - count - (value < 0 ? 1 : 0); pad > 0; --pad)
        text += u'0';
    while (count > 0)
        text += digits[--count];
    return text;
}
} // namespace

int GetLetterDigitCount(int value)
{
    if (value <= 0)
        return 0;
    int digits = 0;
    for (long long power = 1; value >= power; power *= kLetterDigits)
        ++digits;
    return digits;
}

void BatchPlusFileRename::FormatLetters(WCHAR* buffer, int width, int counter)
{
    if (!buffer)
        return;
    const int value = std::max(counter, 0);
    const int digits = std::max(1, GetLetterDigitCount(value));
    const int length = std::min(std::max(width, digits), kMaxRun);
    int rest = value;
    for (int i = length - 1; i >= 0; --i)
    {
        buffer[i] = static_cast<WCHAR>(u'A' + rest % kLetterDigits);
        rest /= kLetterDigits;
    }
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
                output += Decimal(counter, run);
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
    {
        if (m_dataManager && m_options && !entry.IsNull())
        {
            MetadataExpansion how;
            CString dateFormat, timeFormat;
            {
                auto browser = m_options->GetBrowserOptions();
                auto guard = browser.Lock(); // the group's lock while the three are read
                how.givenFormats = guard->outputCustomFormatSelected != 0;
                dateFormat = guard->GetOutputDateFormat();
                timeFormat = guard->GetOutputTimeFormat();
            }
            how.dateFormat = dateFormat.IsEmpty() ? nullptr : dateFormat.GetString();
            how.timeFormat = timeFormat.IsEmpty() ? nullptr : timeFormat.GetString();
            CWideString expanded;
            CMetadataUtility::ExpandMetadataTags(m_dataManager->GetMetadataHandler(), output.GetString(), expanded,
                                                 entry, how);
            output = expanded.GetText() ? CString(expanded.GetText()) : CString();
        }
        CString valid;
        for (int i = 0; i < output.GetLength(); ++i)
            valid += (PathGetCharTypeW(output[i]) & GCT_LFNCHAR) ? output[i] : u'-';
        output = valid;
    }

    if (templateText.Find(u'.') < 0)
        output += LastExtension(name);
    else if (length > 0 && templateText[length - 1] == u'.' && output.GetLength() > 0)
        output = output.Left(output.GetLength() - 1);

    const int dot = output.ReverseFind(u'.');
    if (dot >= 0 && dot == output.GetLength() - 1)
        output = output.Left(dot);
}
