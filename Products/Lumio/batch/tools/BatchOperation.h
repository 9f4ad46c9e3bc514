// The frame of the stand-alone batch tools: CBatchOperation (the chosen
// files, the error list, the three tables the calling window applies after
// the run, the metadata-loss questions, the output folder's check, browsing
// and history), the wizard sheet CPropertySheetWithHelp, the four-button
// question QuestionBox, the existing-output question
// COutputFileExistMessageBox, and the progress and finish pages every tool
// shares (CBatchProgressPage, CBatchFinishPage).
//
// A tool is constructed on its caller's stack with the host and three empty
// tables, run once and destroyed; the caller then refreshes the changed
// entries, adds the added ones to their folders and takes out the removed
// ones. Everything runs on the user-interface thread: the progress page
// posts itself kProgressStart and processes the files in that message,
// draining the queue between files and in every progress report, so Cancel
// and repainting work meanwhile.
//
// Texts are the program's by number (the resource module of the tools).
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/PropertySheet.h"

#include <string>
#include <vector>

class CDataManager;
class IBrowser;
class Image;

namespace batchtools
{
// The frame's texts.
enum FrameText : UINT
{
    kTextFinish = 4045,           // the Finish button after a run without errors
    kTextOnOpticalDrive = 4050,   // the output folder is on a CD-ROM drive
    kTextAudioLost = 4056,        // error line: audio annotation not written
    kTextExifLost = 4058,         // error line: EXIF or IPTC not written
    kTextKind2Lost = 4114,        // error line: metadata kind 2
    kTextProfileLost = 4057,      // error line: colour profile not written
    kTextNoFolder = 4062,         // no output folder given
    kTextFolderNotWritable = 4075,
    kTextFileCounter = 4098,      // "%d / %d"
    kTextBrowseTitle = 4099,
    kTextCreateFolder = 4105,     // the folder does not exist: create it?
    kTextAskAudio = 4127,
    kTextAskProfile = 4128,
    kTextAskExif = 4129,
    kTextMetadataTitle = 4270,
};

// The four-button question's answers.
enum QuestionAnswer : int
{
    kAnswerWrite = 0,
    kAnswerWriteAll = 1,
    kAnswerSkip = 2,
    kAnswerSkipAll = 3,
};
// The metadata kinds of the loss questions and their error lines.
enum MetadataKind : int
{
    kKindAudio = 0,
    kKindExif = 1,
    kKindTwo = 2,
    kKindProfile = 3,
};

// The private message the progress page posts itself to start the run.
constexpr UINT kProgressStart = WM_USER + 1; // 0x401
// At most this many characters an error line holds, its terminator included.
constexpr size_t kMaxErrorLine = 500;
// The output-folder histories.
constexpr int kHistoryEntries = 12;
constexpr int kHistoryBytes = 1024;
constexpr int kMaxPath = 260;

// An output folder made absolute against the current folder: a relative one
// joined to it, one starting with "/" kept.
std::u16string AbsoluteFolder(const std::u16string& folder);
// The root of the path's volume is an optical drive.
bool IsOnCDROMDrive(const std::u16string& path);
// A text of the tools' resource module.
std::u16string ToolText(UINT id);
// A path's folder ("/" for a file at the root, "." without one) and file name.
std::u16string FolderOfPath(const std::u16string& path);
std::u16string FileNameOfPath(const std::u16string& path);
// An entry's full path (empty for an empty handle).
std::u16string EntryPathOf(const DirEntryRefCountPtr& entry);
// One field of a comma-separated line in UTF-8: quoted, its quotes doubled,
// when it holds a comma, a quote or a line break (RFC 4180); else as it is.
std::string CsvField(const std::u16string& text);
} // namespace batchtools

// The record of the four-button question (template 4582).
struct QuestionBoxParams
{
    int result = batchtools::kAnswerSkip;
    WCHAR message[257] = {};
    WCHAR title[81] = {};
    HINSTANCE instance = nullptr;

    void Set(LPCWSTR text, LPCWSTR caption, HINSTANCE module);
    void Load(UINT messageId, UINT titleId, HINSTANCE module);
};
// Shows the question modally; only its four buttons close it (Escape and
// the Close box are ignored). The answer is in the record's result.
INT_PTR QuestionBox(QuestionBoxParams* params, HWND parent, HINSTANCE instance);

// The question when an output file exists (template 4673): 0 overwrite,
// IDOK (1) a new unique name, IDCANCEL (2) skip; ApplyToAll afterwards.
class COutputFileExistMessageBox : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    COutputFileExistMessageBox(CWnd* parent, const CString* message);
    BOOL OnInitDialog() override;
    BOOL ApplyToAll() const { return m_applyToAll; }

protected:
    void OnOverwrite();
    void OnNewName();
    void OnApplyToAllClicked();
    void OnCancel() override;

    CButton m_applyToAllBox;
    CButton m_newNameButton;
    CStatic m_message;
    BOOL m_applyToAll = FALSE;
    const CString* m_text = nullptr;
};

// The wizard sheet of the tools: the framework's sheet with a map of
// control numbers to help topics (pairs ended by two zeros).
class CPropertySheetWithHelp : public CPropertySheet
{
    DECLARE_MESSAGE_MAP()
public:
    CPropertySheetWithHelp() = default;
    CPropertySheetWithHelp(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP watermark = nullptr,
                           HBITMAP header = nullptr);
    CPropertySheetWithHelp(LPCWSTR caption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP watermark = nullptr,
                           HBITMAP header = nullptr);
    const DWORD* m_helpMap = nullptr;
};

class CBatchOperation
{
public:
    CBatchOperation(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                    LPCWSTR helpFile);
    virtual ~CBatchOperation();
    CBatchOperation(const CBatchOperation&) = delete;
    CBatchOperation& operator=(const CBatchOperation&) = delete;

    void SetFiles(CDirRefTable* table) { m_files = table; }
    int GetFileCount() const;
    DirEntryRefCountPtr GetFile(int index) const;
    IBrowser* GetHost() const { return m_host; }
    CDataManager* GetDataManager() const { return m_data; }
    std::vector<std::u16string>& GetErrorList() { return m_errors; }
    const std::u16string& GetHelpPath() const { return m_helpPath; }
    CDirRefTable* GetChangedTable() const { return m_changed; }
    CDirRefTable* GetAddedTable() const { return m_added; }
    CDirRefTable* GetRemovedTable() const { return m_removed; }
    std::vector<std::u16string>& GetWrittenFiles() { return m_written; }

    // One line: the path's file name, " : " and the text (cut so that the
    // line with its terminator fits in 500 characters).
    void AddError(UINT textId, const std::u16string& path);
    void AddErrorText(const std::u16string& text, const std::u16string& path);
    void AddMetadataLossError(int kind, int fileIndex);
    // 1 write, 0 skip (the error line added).
    int AskMetadataLoss(int fileIndex, HWND parent, int kind, UINT textId, DWORD* answer, DWORD* askAgain);
    // Whether the encoder of `format` keeps what the image carries; 1 write,
    // 0 skip (recorded in the error list).
    int CheckMetadataSupport(Image* image, int fileIndex, HWND parent, DWORD format);
    // 1 when the folder exists (or was created on the user's word) and a
    // file can be made in it; a message box tells every refusal.
    int CheckOutputFolder(const std::u16string& path, HWND parent = nullptr);
    // The folder browser from the buffer's folder; 1 with the chosen folder in it.
    int BrowseForFolder(HWND parent, WCHAR* path);
    // The host's view of a written entry brought up to date.
    void RescanFile(const DirEntryRefCountPtr& entry, BOOL dropFromCache, BOOL scan);

    // The run sequence's current folder: the first file's folder while the
    // wizard is open (RestoreFolder puts the old one back).
    void EnterFilesFolder();
    void RestoreFolder();

    // The answers of the three questions, in the order audio, profile, EXIF/IPTC.
    DWORD m_askAgain[3] = {1, 1, 1};
    DWORD m_answers[3] = {0, 0, 0};

protected:
    CDirRefTable* m_changed;
    CDirRefTable* m_added;
    CDirRefTable* m_removed;
    std::u16string m_helpPath;
    std::vector<std::u16string> m_written;
    IBrowser* m_host;
    CDataManager* m_data = nullptr;
    std::vector<std::u16string> m_errors;
    CDirRefTable* m_files = nullptr;
    std::u16string m_savedFolder;
    bool m_folderChanged = false;
};

// Folder histories of the output-folder combo boxes: filled from the list
// value under the settings key (the output folder alone when it is empty),
// and stored with the current text first, at most 12 entries and 1024 bytes.
void FillFolderHistory(HWND combo, const std::u16string& settingsKey, LPCWSTR valueName,
                       const std::u16string& outputFolder);
bool SaveFolderHistory(HWND combo, const std::u16string& settingsKey, LPCWSTR valueName);

// The progress page every tool shares: on becoming active it disables
// Finish and posts itself kProgressStart; the run then steps through the
// files, showing each path and "i / n", calling ProcessFile, and ends on
// the finish page (errors), by itself (close when done) or with the Finish
// button titled kTextFinish.
class CBatchProgressPage : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchProgressPage(CBatchOperation* operation, UINT templateId, UINT title, UINT subtitle, UINT perFileBar,
                       UINT overallBar, UINT pathText, UINT counterText, DWORD helpContext);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnCancel() override;

    // The per-file progress callback of the image layer: drains the queue,
    // 0 once cancelled, else the bar shows position of total.
    static int ProgressCallback(void* context, int position, int total);
    bool Cancelled() const { return m_cancel != 0; }
    // No further file starts; the run then ends as after its last file.
    void StopRun() { m_stopped = true; }

protected:
    LRESULT OnStart(WPARAM, LPARAM);
    void OnHelp();
    // What the run does before its loop; false skips the loop.
    virtual bool BeforeRun() { return true; }
    virtual void ProcessFile(int index) = 0;
    virtual bool CloseWhenDone() const = 0;
    // After a run without errors and close-when-done off: the Finish button
    // titled kTextFinish (false: the plain Finish button).
    virtual bool RetitleFinish() const { return true; }
    // Makes the run end as finished without the question of the last step.
    bool m_endAsFinished = false;
    void DrainMessages();

    CBatchOperation* m_operation;
    CProgressCtrl m_fileBar;
    CProgressCtrl m_overallBar;
    UINT m_fileBarId, m_overallBarId, m_pathId, m_counterId;
    DWORD m_helpContext;
    int m_cancel = 0;
    bool m_stopped = false;
    bool m_started = false;
};

// The finish page: the error lines, each followed by "\r\n", in its
// read-only edit control; Finish enabled, Cancel disabled.
class CBatchFinishPage : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchFinishPage(CBatchOperation* operation, UINT templateId, UINT title, UINT subtitle, UINT editId,
                     DWORD helpContext);
    BOOL OnSetActive() override;

protected:
    void OnHelp();
    CBatchOperation* m_operation;
    UINT m_editId;
    DWORD m_helpContext;
};

// Shows HTML help context `context` of the operation's help file.
void ShowToolHelp(const CBatchOperation& operation, HWND owner, DWORD context);
// A sheet button narrowed to its text (DT_CALCRECT), keeping its right
// edge; the new left edge.
int FitButtonToText(HWND button, const std::u16string& text);

// The sheet's Next button titled as the start of the run while a page asks
// for it (resized to the text, keeping its right edge): Apply keeps the
// button's text and width, Restore gives them back. With moveBack the Back
// button moves left by the change of width; without, it is hidden
// meanwhile.
class CStartLabel
{
public:
    void Apply(HWND sheet, const std::u16string& text, bool moveBack);
    void Restore(HWND sheet);
    bool Applied() const { return m_applied; }

private:
    std::u16string m_text;
    int m_width = 0;
    int m_backLeft = 0;
    bool m_moveBack = false;
    bool m_applied = false;
};
