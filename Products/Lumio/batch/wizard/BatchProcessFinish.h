// The batch wizard's finish page (CBatchProcessFinish, template 11018): how
// many files the run handled with which outcome, and the follow-ups: show
// the first output in the file manager, copy the outputs to the clipboard
// as an HTML fragment ("HTML Format", also "text/html" on the desktop),
// show the run's log, keep the settings as a profile. Finish deletes the
// batch log file beside the program, asks the host to refresh, remembers
// the profile as "LastUsedProfile" and, when ticked, shows the output
// folder in the host. After the sheet closed the wizard asks
// OutputInHostFolder whether some output landed in the host's folder.
//
//     CBatchProcessFinish finish(&context, &entries, host);
//     sheet.AddPage(&finish);
//     ...
//     const int result = finish.OutputInHostFolder();
//
// The counting, the clipboard text, the log file's name and the folder
// comparison are free functions here. User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishPreset.h"

#include <string>
#include <vector>

class CBatchContext;
class CBatchOutputOption;
class IBrowser;

namespace batchwizard
{
enum FinishControl : int
{
    kFileCountText = 11144,
    kNotReachedText = 11145,
    kFinishedText = 11146,
    kFailedText = 11147,
    kShowInHost = 3479,
    kRevealButton = 3729,
    kCopyHtmlButton = 3730,
    kSaveProfileButton = 3732,
    kShowLogButton = 10403,
};
constexpr UINT kFinishTemplate = 11018;
constexpr UINT kRevealIcon = 2139;
constexpr UINT kProfileIcon = 10420;
constexpr UINT kTextLastUsedKey = 21253; // the key path "LastUsedProfile" is kept under
inline constexpr const WCHAR* kLastUsedValue = u"LastUsedProfile";
inline constexpr const WCHAR* kLogFileSuffix = u"BatchProcess.log";
inline constexpr const WCHAR* kHtmlFormatName = u"HTML Format";
// The host's list whose entries OutputInHostFolder compares (the shown files).
constexpr int kHostListEntries = 5;

// The outcome of each file of the list: written (code 4, or code 0 with its
// output on disk), failed (5), or not reached (no record, or code 0 without
// an output).
struct FinishCounts
{
    int files = 0;
    int finished = 0;
    int failed = 0;
    int other = 0;
};
FinishCounts CountOutcomes(const CBatchOutputOption& output, int entryCount);
// The output path of each file of the list (empty where none was recorded).
std::vector<CString> OutputPaths(const CBatchOutputOption& output, int entryCount);
// The path as a file URI, every byte but letters, digits, "-", ".", "_",
// "~" and "/" percent-encoded ("/a b" gives "file:///a%20b").
std::string FileUri(const CString& path);
// The clipboard's "HTML Format" text in UTF-8: the header with its byte
// offsets, the prefix, one <img src="..."> per path and the suffix. The
// offsets take four digits, or all one wider width when the text is longer.
std::string BuildSummaryHtml(const std::vector<CString>& outputPaths);
// The batch log beside the program: its path without the extension of its
// file name, then "BatchProcess.log" (a dotted folder never counts).
CString BatchLogPath(const CString& programPath);
// The folder part of a path: up to and including its last "/".
CString FolderPart(const CString& path);
// Whether some output lies in the folder of the host's first entry.
bool SomeOutputInFolderOf(const CString& hostFirstPath, const std::vector<CString>& outputPaths);
} // namespace batchwizard

class CBatchProcessFinish : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchProcessFinish(CBatchContext* context, CDirRefTable* entries, IBrowser* host);
    ~CBatchProcessFinish() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    // 1 when the output of some file lies in the folder the host shows.
    int OutputInHostFolder();

    int m_showOutputFolder = 1;
    // How the profile dialog asks for a new name.
    void SetProfileNameAsker(CBatchProcessFinishPreset::NameAsker asker) { m_askName = std::move(asker); }

    // The follow-ups (the buttons' commands).
    void RevealOutput();
    void CopyAsHtml();
    void ShowLog();
    void SaveAsProfile();

protected:
    CBatchOutputOption* Output() const;
    void FillCounts();
    void OnHelp();

    CBatchContext* m_context;
    CDirRefTable* m_entries;
    IBrowser* m_host;
    CBatchProcessFinishPreset::NameAsker m_askName;
    HICON m_revealIcon = nullptr;
    HICON m_profileIcon = nullptr;
};
