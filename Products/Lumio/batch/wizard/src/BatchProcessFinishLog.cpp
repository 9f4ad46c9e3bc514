// The log dialog (BatchProcessFinishLog.h).
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"

#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Platform/mfc/FileDialog.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <algorithm>
#include <fstream>

namespace batchwizard
{
namespace
{
} // namespace

// Shows the batch log in a list and writes it to a CSV file. Both read the caller's log through
// m_log and leave it unchanged. When the dialog opens, it loads the titles, makes the columns from
// them and adds a row for each entry that is not null. The list shows copies shortened here, while
// a saved file gets the full texts.
void ShortenLogTexts(CString (&texts)[kLogColumns])
{
    texts[0].Trim();
    // The first text loses its first word: "a b c" becomes "b c". Trimming comes before this, or a
    // leading blank would count as the end of that word.
    const int blank = texts[0].Find(u' ');
    if (blank >= 0)
        texts[0] = texts[0].Mid(blank + 1);
    const int slash = texts[2].ReverseFind(u'/');
    if (slash >= 0)
        texts[2] = texts[2].Mid(slash + 1);
}

int LogColumnWidth(int column, const CString& title)
{
    return column == kLogColumns - 1 ? kLastColumnWidth : kPixelsPerTitleCharacter * title.GetLength();
}

// A null log gives the title line alone, and null entries are left out.
std::string FormatLogCsv(const CString (&titles)[kLogColumns], const LogList* log)
{
    auto line = [](const CString (&texts)[kLogColumns]) {
        std::string text;
        for (int i = 0; i < kLogColumns; ++i)
            text += (i ? "," : "") + batchtools::CsvField(std::u16string(texts[i].GetString()));
        return text + "\r\n";
    };
    std::string all = line(titles);
    if (log)
        for (const auto& item : *log)
            if (item)
                all += line(item->texts);
    return all;
}
} // namespace batchwizard

using namespace batchwizard;

BEGIN_MESSAGE_MAP(CBatchProcessFinishLog, CDialog)
ON_BN_CLICKED(kLogSave, OnSave)
ON_BN_CLICKED(kLogClose, OnClose)
END_MESSAGE_MAP()

CBatchProcessFinishLog::CBatchProcessFinishLog(CWnd* parent) : CDialog(kLogTemplate, parent) {}

// Returns -1 for no log, which sets it apart from an empty one with 0.
int CBatchProcessFinishLog::GetLogCount() const { return m_log ? static_cast<int>(m_log->size()) : -1; }

// Fills the caller's array with copies, so shortening never touches the log. If it returns false,
// the array is left as it was.
bool CBatchProcessFinishLog::GetLogEntry(int index, CString (&texts)[kLogColumns], bool shorten) const
{
    if (!m_log || index < 0 || index >= static_cast<int>(m_log->size()) || !(*m_log)[static_cast<size_t>(index)])
        return false;
    for (int i = 0; i < kLogColumns; ++i)
        texts[i] = (*m_log)[static_cast<size_t>(index)]->texts[i];
    if (shorten)
        ShortenLogTexts(texts);
    return true;
}

// The title texts must have consecutive ids in column order.
void CBatchProcessFinishLog::LoadTitles()
{
    for (int i = 0; i < kLogColumns; ++i)
        m_titles[i] = WizardText(kTextLogFirstTitle + static_cast<UINT>(i));
}

BOOL CBatchProcessFinishLog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SetWindowTextW(m_hWnd, (m_caption.IsEmpty() ? WizardText(kTextLogCaption) : m_caption).GetString());
    // Has to run before the columns are made, since their captions and widths come from the
    // titles.
    LoadTitles();
    HWND list = ::GetDlgItem(m_hWnd, kLogList);
    for (int i = 0; i < kLogColumns; ++i)
    {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = LogColumnWidth(i, m_titles[i]);
        column.pszText = const_cast<LPWSTR>(m_titles[i].GetString());
        column.iSubItem = i;
        if (::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)) < 0)
            return FALSE;
    }
    // The lower bound of 0 turns the -1 for a missing log into no rows.
    for (int row = 0; row < std::max(GetLogCount(), 0); ++row)
    {
        CString texts[kLogColumns];
        if (!GetLogEntry(row, texts, /*shorten=*/true))
            continue;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(texts[0].GetString());
        // A skipped null entry makes the row number run ahead of the list, which then appends the
        // item. If entry 1 is null, entry 2 asks for place 2 but lands at 1, so the cells below
        // use the returned place.
        const auto at = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int i = 1; i < kLogColumns; ++i)
        {
            LVITEMW cell{};
            cell.iSubItem = i;
            cell.pszText = const_cast<LPWSTR>(texts[i].GetString());
            ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        }
    }
    return TRUE;
}

// Also works before the dialog has been opened: titles not loaded yet are fetched here.
bool CBatchProcessFinishLog::SaveTo(const CString& path) const
{
    CString titles[kLogColumns];
    for (int i = 0; i < kLogColumns; ++i)
        titles[i] = m_titles[i].IsEmpty() ? WizardText(kTextLogFirstTitle + static_cast<UINT>(i)) : m_titles[i];
    // Binary mode keeps the line ends as they are; text mode on Windows would turn "\r\n" into
    // "\r\r\n".
    std::ofstream out(win32::Utf16ToUtf8(std::u16string(path.GetString())), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << FormatLogCsv(titles, m_log);
    // Flushing pushes the buffered bytes out, so a failed write shows in the result.
    return static_cast<bool>(out.flush());
}

void CBatchProcessFinishLog::OnSave()
{
    const CString extension = WizardText(kTextLogExtension), name = WizardText(kTextLogFileName),
                  filter = WizardText(kTextLogFilter);
    // The prompt matters because SaveTo empties an existing file as it opens it.
    CFileDialog dialog(/*bOpenFileDialog=*/FALSE, extension.GetString(), name.GetString(),
                       OFN_OVERWRITEPROMPT | OFN_EXPLORER, filter.GetString(), this);
    if (dialog.DoModal() == IDOK)
        SaveTo(dialog.GetPathName()); // a file that cannot be made ends the save silently
}

void CBatchProcessFinishLog::OnClose() { EndDialog(IDOK); }
