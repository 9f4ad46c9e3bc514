// The log dialog (CBatchProcessFinishLog, template 11023): the entries of a
// run's log in a five-column list (the time without its date, the kind,
// the file's name, the step and the message) and saving them as
// comma-separated text: a header line of the column titles, then one line
// per entry with its five texts whole; a text holding a comma, a quote or a
// line break is quoted (RFC 4180); UTF-8 with CR LF line ends.
//
//     CBatchProcessFinishLog log(parentWindow);
//     log.SetLog(&output.GetLog());     // read only; the owner keeps the entries
//     log.DoModal();
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"

#include <memory>
#include <string>
#include <vector>

namespace batchwizard
{
enum LogControl : int
{
    kLogList = 11155,
    kLogSave = 3729,
    kLogClose = 3730,
};
constexpr UINT kLogTemplate = 11023;
enum LogText : UINT
{
    kTextLogCaption = 21037,
    kTextLogFirstTitle = 21038, // 21038-21042, the five columns
    kTextLogExtension = 21043,
    kTextLogFileName = 21044,
    kTextLogFilter = 21045,
};
constexpr int kLogColumns = 5;
constexpr int kPixelsPerTitleCharacter = 12;
constexpr int kLastColumnWidth = 290;

using LogList = std::vector<std::unique_ptr<_LogItem>>;
// The five texts as the list shows them: the first trimmed and cut after its
// first blank, the third after its last "/".
void ShortenLogTexts(CString (&texts)[kLogColumns]);
// A column's width: 12 pixels per character of its title, the fifth 290.
int LogColumnWidth(int column, const CString& title);
// The saved file's text.
std::string FormatLogCsv(const CString (&titles)[kLogColumns], const LogList* log);
} // namespace batchwizard

class CBatchProcessFinishLog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchProcessFinishLog(CWnd* parent);
    void SetCaption(const CString& caption) { m_caption = caption; }
    void SetLog(const batchwizard::LogList* log) { m_log = log; }
    // -1 when no list is set.
    int GetLogCount() const;
    // False outside the list; the first text shortened as the list shows it
    // when `shorten` is set.
    bool GetLogEntry(int index, CString (&texts)[batchwizard::kLogColumns], bool shorten) const;

    BOOL OnInitDialog() override;
    // Writes the file; false when it could not be created.
    bool SaveTo(const CString& path) const;

protected:
    void OnSave();
    void OnClose();
    void LoadTitles();

    CString m_caption;
    const batchwizard::LogList* m_log = nullptr;
    CString m_titles[batchwizard::kLogColumns];
};
