// The batch tools' frame: the operation base, its questions and checks,
// the sheet, and the progress and finish pages they share.
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/foundation/WindowState.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/app/Browser.h"

#include <algorithm>

namespace batchtools
{
namespace frame
{
constexpr UINT kQuestionTemplate = 4582;
constexpr int kQuestionIcon = 4576, kQuestionText = 4577;
// QuestionProc maps these four buttons to the answers; no other control ends the question.
constexpr int kButtonSkip = 4578, kButtonSkipAll = 4579, kButtonWrite = 4580, kButtonWriteAll = 4581;
constexpr int kExistIcon = 4700, kExistText = 4698, kExistApplyAll = 4697, kExistNewName = 4695,
              kExistOverwrite = 4696;
constexpr UINT kSysClose = 0xF060; // SC_CLOSE
// AskMetadataLoss cuts the question to this many characters before it puts the file's title in
// front.
constexpr int kMaxQuestionText = 260;


// The file's title: its name without the extension.
std::u16string FileTitleOf(const std::u16string& path)
{
    // A dot at the start is part of the name, not an extension: "a.b.jpg" gives "a.b", while
    // ".jpg" stays ".jpg".
    std::u16string name = FileNameOfPath(path);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

// GetCurrentDirectoryW returns 0 on failure and the needed size when the buffer is too small. Both
// give an empty string, which RestoreFolder takes as no folder to go back to.
std::u16string CurrentFolder()
{
    WCHAR buffer[4096] = {};
    const DWORD n = ::GetCurrentDirectoryW(4096, buffer);
    return n > 0 && n < 4096 ? std::u16string(buffer, n) : std::u16string();
}


// The modal question's procedure. The caller's QuestionBoxParams travels in the dialog's user slot
// and receives the answer, so it has to live until the dialog has ended.
INT_PTR QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the checks
    // before it is used.
    auto* params = reinterpret_cast<QuestionBoxParams*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message)
    {
    case WM_INITDIALOG:
        params = reinterpret_cast<QuestionBoxParams*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        ::SendDlgItemMessageW(dialog, kQuestionIcon, STM_SETICON,
                              reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_QUESTION)), 0);
        if (params)
        {
            ::SetDlgItemTextW(dialog, kQuestionText, params->message);
            ::SetWindowTextW(dialog, params->title);
        }
        return TRUE;
    case WM_COMMAND:
    {
        // -1 marks a command that is no answer; it is swallowed and the dialog stays open.
        int answer = -1;
        switch (LOWORD(wParam))
        {
        case kButtonWrite: answer = kAnswerWrite; break;
        case kButtonWriteAll: answer = kAnswerWriteAll; break;
        case kButtonSkip: answer = kAnswerSkip; break;
        case kButtonSkipAll: answer = kAnswerSkipAll; break;
        default: break; // Escape and the Close box included: ignored
        }
        if (answer >= 0 && params)
        {
            // The answer goes out twice, in the params, where AskMetadataLoss reads it, and as the
            // dialog's result.
            params->result = answer;
            ::EndDialog(dialog, answer);
        }
        return TRUE;
    }
    // Windows uses the low four bits of this wParam itself, so they are masked off: 0xF063 still
    // counts as 0xF060. Other system commands, such as moving the window, fall through to the
    // default handling.
    case WM_SYSCOMMAND:
        // The Close box closes nothing.
        if ((wParam & 0xFFF0) == kSysClose)
        {
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    // Reported as handled, so that the default handling does not turn it into a cancel.
    case WM_CLOSE: return TRUE;
    default: return FALSE;
    }
}
} // namespace frame
using namespace frame;

// "a/b.jpg" gives "a", "/b.jpg" gives "/" and a bare "b.jpg" gives ".", so a non-empty folder
// comes back in every case.
std::u16string FolderOfPath(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return u".";
    return slash == 0 ? u"/" : path.substr(0, slash);
}

// A path that ends in a slash gives an empty name.
std::u16string FileNameOfPath(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A null entry and an entry without a path both give an empty string, so callers can chain this to
// GetFile without a check.
std::u16string EntryPathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    return path.GetText() ? std::u16string(path.GetText()) : std::u16string();
}

// Quotes a field just when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". Searching the UTF-8 bytes is sound because these ASCII characters do
// not occur inside a multi-byte sequence.
std::string CsvField(const std::u16string& text)
{
    const std::string utf8 = win32::Utf16ToUtf8(text);
    if (utf8.find_first_of(",\"\r\n") == std::string::npos)
        return utf8;
    std::string quoted = "\"";
    for (char c : utf8)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A missing string gives an empty text rather than an error; one longer than 1023 characters is
// cut.
std::u16string ToolText(UINT id)
{
    WCHAR buffer[1024] = {};
    const int n = ::LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n)) : std::u16string();
}

// With "/pics" as current folder, "out" becomes "/pics/out". An empty folder stays empty, and if
// the current folder is unknown the relative path comes back as it was.
std::u16string AbsoluteFolder(const std::u16string& folder)
{
    if (folder.empty() || folder[0] == u'/')
        return folder;
    std::u16string base = CurrentFolder();
    if (!base.empty() && base.back() != u'/')
        base += u'/';
    return base + folder;
}

// A path whose volume cannot be found counts as not being on a CD-ROM.
bool IsOnCDROMDrive(const std::u16string& path)
{
    WCHAR root[kMaxPath * 4] = {};
    if (!::GetVolumePathNameW(path.c_str(), root, static_cast<DWORD>(std::size(root))))
        return false;
    std::u16string r = root;
    // GetDriveTypeW expects the root with its trailing separator.
    if (r.empty() || r.back() != u'/')
        r += u'/';
    return ::GetDriveTypeW(r.c_str()) == DRIVE_CDROM;
}
} // namespace batchtools

using namespace batchtools;

// ---- the question -------------------------------------------------------------------------

void QuestionBoxParams::Set(LPCWSTR text, LPCWSTR caption, HINSTANCE module)
{
    // Clearing both arrays first supplies the terminators, because copy_n below copies up to 256
    // and 80 characters without one. A null text or caption leaves an empty string.
    std::fill(std::begin(message), std::end(message), u'\0');
    std::fill(std::begin(title), std::end(title), u'\0');
    if (text)
        std::copy_n(text, std::min<size_t>(std::char_traits<char16_t>::length(text), 256), message);
    if (caption)
        std::copy_n(caption, std::min<size_t>(std::char_traits<char16_t>::length(caption), 80), title);
    instance = module;
}

// LoadStringW counts the terminator, so 257 and 81 allow the same 256 and 80 characters as Set.
void QuestionBoxParams::Load(UINT messageId, UINT titleId, HINSTANCE module)
{
    ::LoadStringW(module, messageId, message, 257);
    ::LoadStringW(module, titleId, title, 81);
    instance = module;
}

// Returns when one of the four buttons has ended the dialog; the params are reached by pointer the
// whole time.
INT_PTR QuestionBox(QuestionBoxParams* params, HWND parent, HINSTANCE instance)
{
    return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kQuestionTemplate), parent, QuestionProc,
                             reinterpret_cast<LPARAM>(params));
}

// ---- the existing-output question -------------------------------------------------------

BEGIN_MESSAGE_MAP(COutputFileExistMessageBox, CDialog)
ON_BN_CLICKED(4696, OnOverwrite)
ON_BN_CLICKED(4695, OnNewName)
ON_BN_CLICKED(4697, OnApplyToAllClicked)
END_MESSAGE_MAP()

COutputFileExistMessageBox::COutputFileExistMessageBox(CWnd* parent, const CString* message)
    : CDialog(4673, parent), m_text(message)
{
}

// The box and the button are attached so that the members stand for the template's controls. With
// a null message the text from the template stays.
BOOL COutputFileExistMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_applyToAllBox.Attach(::GetDlgItem(m_hWnd, kExistApplyAll));
    m_newNameButton.Attach(::GetDlgItem(m_hWnd, kExistNewName));
    ::SendDlgItemMessageW(m_hWnd, kExistIcon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_QUESTION)),
                          0);
    if (m_text)
        ::SetDlgItemTextW(m_hWnd, kExistText, m_text->GetString());
    return TRUE;
}

// The three ways out are told apart by the dialog's result: 0 to overwrite, IDOK for a new name
// and IDCANCEL to cancel.
void COutputFileExistMessageBox::OnOverwrite() { EndDialog(0); }
void COutputFileExistMessageBox::OnNewName() { EndDialog(IDOK); }
// Does not close the dialog. The state is copied on each click because the box no longer exists
// once the dialog has ended.
void COutputFileExistMessageBox::OnApplyToAllClicked()
{
    m_applyToAll = ::IsDlgButtonChecked(m_hWnd, kExistApplyAll) == BST_CHECKED;
}
void COutputFileExistMessageBox::OnCancel() { EndDialog(IDCANCEL); }

// ---- the sheet -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheetWithHelp, CPropertySheet)
END_MESSAGE_MAP()

CPropertySheetWithHelp::CPropertySheetWithHelp(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP watermark,
                                               HBITMAP header)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage, watermark, nullptr, header)
{
}

// The null between the two bitmaps is the watermark's palette, which the base class expects in
// that place.
CPropertySheetWithHelp::CPropertySheetWithHelp(LPCWSTR caption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP watermark,
                                               HBITMAP header)
    : CPropertySheet(caption, pParentWnd, iSelectPage, watermark, nullptr, header)
{
}

// ---- the operation -------------------------------------------------------------------------

CBatchOperation::CBatchOperation(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                                 LPCWSTR helpFile)
    : m_changed(changed), m_added(added), m_removed(removed), m_host(host)
{
    // Without a host there is no database either, so m_data and m_host are checked before use.
    m_data = host ? host->GetDatabase() : nullptr;
    const std::u16string name = helpFile ? helpFile : u"";
    WCHAR module[4096] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, module, 4096);
    // A result of 4096 means the path was cut. The help file's bare name is then used, as it is
    // when the query fails.
    if (n > 0 && n < 4096)
    {
        std::u16string folder(module, n);
        const size_t slash = folder.rfind(u'/');
        // The help file is looked for beside the program: "/opt/app/tool" and "x.chm" give
        // "/opt/app/x.chm".
        folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
        m_helpPath = folder.empty() ? name : folder + u"/" + name;
    }
    else
        m_helpPath = name;
}

// Covers a run that ended without its own RestoreFolder. After a normal Run this does nothing, as
// the flag is already cleared.
CBatchOperation::~CBatchOperation() { RestoreFolder(); }

int CBatchOperation::GetFileCount() const { return m_files ? m_files->GetCount() : 0; }

// An index out of range or a missing table gives a null pointer, which EntryPathOf turns into an
// empty path.
DirEntryRefCountPtr CBatchOperation::GetFile(int index) const
{
    if (!m_files || index < 0 || index >= m_files->GetCount())
        return {};
    return m_files->GetAt(index);
}

// Builds lines such as "a.jpg : text" from the bare file name. The finish page shows them, and an
// empty list lets the progress page skip that page.
void CBatchOperation::AddErrorText(const std::u16string& text, const std::u16string& path)
{
    std::u16string line = FileNameOfPath(path) + u" : " + text;
    // Leaves room for a terminator within kMaxErrorLine; what is cut is the end of the text, since
    // the file name comes first.
    if (line.size() > kMaxErrorLine - 1)
        line.resize(kMaxErrorLine - 1);
    m_errors.push_back(std::move(line));
}

void CBatchOperation::AddError(UINT textId, const std::u16string& path) { AddErrorText(ToolText(textId), path); }

// A kind that is not listed adds no line.
void CBatchOperation::AddMetadataLossError(int kind, int fileIndex)
{
    UINT text = 0;
    switch (kind)
    {
    case kKindAudio: text = kTextAudioLost; break;
    case kKindExif: text = kTextExifLost; break;
    case kKindTwo: text = kTextKind2Lost; break;
    case kKindProfile: text = kTextProfileLost; break;
    default: return;
    }
    AddError(text, EntryPathOf(GetFile(fileIndex)));
}

// Returns 1 to write the file and 0 to skip it. The two pointers lead to the slot
// CheckMetadataSupport keeps for this kind, so an answer given for all files lasts beyond this
// call.
int CBatchOperation::AskMetadataLoss(int fileIndex, HWND parent, int kind, UINT textId, DWORD* answer,
                                     DWORD* askAgain)
{
    std::u16string question = ToolText(textId);
    if (question.size() > kMaxQuestionText)
        question.resize(kMaxQuestionText);
    const std::u16string message = FileTitleOf(EntryPathOf(GetFile(fileIndex))) + u"\n" + question;
    QuestionBoxParams params;
    params.Set(message.c_str(), ToolText(kTextMetadataTitle).c_str(), AfxGetResourceHandle());
    QuestionBox(&params, parent, AfxGetResourceHandle());
    switch (params.result)
    {
    case kAnswerWrite: *answer = 1; return 1;
    // Clearing the ask-again flag stops the question for this kind; the stored 1 then lets later
    // files pass.
    case kAnswerWriteAll:
        *answer = 1;
        *askAgain = 0;
        return 1;
    case kAnswerSkipAll:
        *askAgain = 0;
        // "Skip all" differs from "Skip" just in the cleared flag; the rest is shared.
        [[fallthrough]];
    default:
        *answer = 0;
        // Any result that is not a write answer lands here and leaves one error line for the file.
        AddMetadataLossError(kind, fileIndex);
        return 0;
    }
}

// Compares what the picture carries with what the target format can hold and asks about each kind
// that would be lost. 1 means write the file, 0 means skip it, with the error line already added.
int CBatchOperation::CheckMetadataSupport(Image* image, int fileIndex, HWND parent, DWORD format)
{
    // What the encoder of the format can store (nothing without one).
    bool keepsAudio = false, keepsExif = false, keepsIptc = false, keepsProfile = false;
    int formatIndex = 0;
    if (IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(format, &formatIndex))
    {
        keepsAudio = encoder->SupportsMetadataKind(format, MDKIND_AUDIO);
        keepsExif = encoder->SupportsMetadataKind(format, MDKIND_EXIF);
        keepsIptc = encoder->SupportsMetadataKind(format, MDKIND_IPTC);
        keepsProfile = encoder->SupportsMetadataKind(format, MDKIND_ICC);
    }
    const bool hasAudio = image && image->HasAudio();
    const bool hasProfile = image && image->HasColorProfile();
    // An Exif or IPTC block without entries does not count, so no question comes up when there is
    // nothing to lose.
    const bool hasExif = image && image->GetExifMetadata(0) && image->GetExifMetadata(0)->GetCount() > 0;
    const bool hasIptc = image && image->GetIptcMetadata(0) && image->GetIptcMetadata(0)->GetCount() > 0;
    const bool audioLost = hasAudio && !keepsAudio;
    const bool profileLost = hasProfile && !keepsProfile;
    // Exif and IPTC share one question and one slot: losing either is enough, and one answer
    // covers both.
    const bool exifLost = (hasExif && !keepsExif) || (hasIptc && !keepsIptc);
    // A skip ends the check at once, so the user is not asked about further kinds of a file that
    // will not be written. A write answer goes on to the next kind.
    if (audioLost && m_askAgain[0] &&
        !AskMetadataLoss(fileIndex, parent, kKindAudio, kTextAskAudio, &m_answers[0], &m_askAgain[0]))
        return 0;
    if (profileLost && m_askAgain[1] &&
        !AskMetadataLoss(fileIndex, parent, kKindProfile, kTextAskProfile, &m_answers[1], &m_askAgain[1]))
        return 0;
    if (exifLost && m_askAgain[2] &&
        !AskMetadataLoss(fileIndex, parent, kKindExif, kTextAskExif, &m_answers[2], &m_askAgain[2]))
        return 0;
    // Answers given for all files: a skip is one error line for this file.
    const struct
    {
        bool lost;
        int slot;
        int kind;
    } remembered[] = {{exifLost, 2, kKindExif}, {audioLost, 0, kKindAudio}, {profileLost, 1, kKindProfile}};
    // After "Skip all" for audio, slot 0 holds ask-again 0 and answer 0, so the next file with
    // audio is skipped here without a question. After "Write all" the answer is 1 and the file
    // passes. The return after the first match keeps it to one line per file.
    for (const auto& r : remembered)
        if (r.lost && !m_askAgain[r.slot] && m_answers[r.slot] == 0)
        {
            AddMetadataLossError(r.kind, fileIndex);
            return 0;
        }
    return 1;
}

// Returns 1 once the folder exists and a file could be created in it, and 0 if the user declines
// or a step fails.
int CBatchOperation::CheckOutputFolder(const std::u16string& path, HWND parent)
{
    HINSTANCE module = AfxGetResourceHandle();
    const std::u16string caption = ToolText(kTextMetadataTitle);
    if (path.empty())
    {
        ::MessageBoxW(parent, ToolText(kTextNoFolder).c_str(), nullptr, MB_OK);
        return 0;
    }
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        if (::MessageBoxW(parent, ToolText(kTextCreateFolder).c_str(), nullptr, MB_OKCANCEL) == IDCANCEL)
            return 0;
        // A failed creation is accepted if the folder exists by now, for instance because another
        // program made it in the meantime.
        if (!CreateDirectoryPath(path.c_str(), nullptr) &&
            ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return 0;
        // The database is asked with a full path, as the user may have entered a relative one.
        const std::u16string absolute = AbsoluteFolder(path);
        if (m_data)
        {
            DirEntryRefCountPtr folder = m_data->GetDirEntry(absolute.c_str());
            RescanFile(folder, /*dropFromCache=*/FALSE, /*scan=*/FALSE);
            DirEntryRefCountPtr parentFolder;
            if (!folder.IsNull())
                folder->GetParent(parentFolder, /*followShortcut=*/FALSE);
            // Tells the host about the new folder under its parent. A missing entry, parent or
            // host skips this but does not fail the check.
            if (!folder.IsNull() && !parentFolder.IsNull() && m_host)
            {
                CDirRefTable added;
                added.Add(folder);
                m_host->EntriesAdded(parentFolder, added, /*option=*/0);
            }
        }
    }
    (void)module;
    (void)caption;
    // The 0 makes GetTempFileNameW create the file instead of just building a name, which tests
    // whether the folder can be written to. The probe is deleted right after.
    WCHAR probe[kMaxPath * 4] = {};
    if (!::GetTempFileNameW(path.c_str(), u"vor", 0, probe))
    {
        ::MessageBoxW(parent, ToolText(kTextFolderNotWritable).c_str(), nullptr, MB_OK);
        return 0;
    }
    ::DeleteFileW(probe);
    return 1;
}

// Returns 0 when the user cancels and also when the database has no entry for the folder or its
// parent. The path may already be filled in by then, so callers must go by the result.
int CBatchOperation::BrowseForFolder(HWND parent, WCHAR* path)
{
    std::u16string title = ToolText(kTextBrowseTitle);
    if (title.size() > 256)
        title.resize(256);
    if (!BrowseForFolderPath(parent, path, title.c_str(), /*newFolderButton=*/true))
        return 0;
    if (!m_data)
        return 0;
    DirEntryRefCountPtr folder = m_data->GetDirEntry(path);
    DirEntryRefCountPtr parentFolder;
    if (!folder.IsNull())
        folder->GetParent(parentFolder, /*followShortcut=*/FALSE);
    if (folder.IsNull() || parentFolder.IsNull())
        return 0;
    // The folder may have just been made with the dialog's new-folder button, so the host is told
    // about it.
    if (m_host)
    {
        CDirRefTable added;
        added.Add(folder);
        m_host->EntriesAdded(parentFolder, added, /*option=*/0);
    }
    return 1;
}

// A null entry is ignored, which lets CheckOutputFolder pass the result of its lookup without a
// check.
void CBatchOperation::RescanFile(const DirEntryRefCountPtr& entry, BOOL dropFromCache, BOOL scan)
{
    if (entry.IsNull())
        return;
    // The thumbnail and properties are read again; the lists learn of the
    // file through the tables the caller applies after the run.
    if (dropFromCache && m_host)
        if (CDataCache* cache = m_host->GetDataCache())
            cache->RemoveEntry(entry);
    (void)scan;
}

// Makes the folder of the first file the current one, so relative paths start there. It keeps a
// single saved folder, so a second call needs a RestoreFolder in between.
void CBatchOperation::EnterFilesFolder()
{
    const std::u16string first = EntryPathOf(GetFile(0));
    const size_t slash = first.rfind(u'/');
    // An empty list ends here too, because its first path is empty and holds no slash.
    if (slash == std::u16string::npos)
        return;
    const std::u16string folder = slash == 0 ? u"/" : first.substr(0, slash);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // The old folder is read before the change, and the flag records whether the change succeeded,
    // so RestoreFolder undoes nothing that did not happen.
    m_savedFolder = CurrentFolder();
    m_folderChanged = ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

// Can be called repeatedly: the cleared flag turns later calls, such as the destructor's, into
// no-ops.
void CBatchOperation::RestoreFolder()
{
    if (m_folderChanged && !m_savedFolder.empty())
        ::SetCurrentDirectoryW(m_savedFolder.c_str());
    m_folderChanged = false;
}

// ---- folder histories ----------------------------------------------------------------------

void FillFolderHistory(HWND combo, const std::u16string& settingsKey, LPCWSTR valueName,
                       const std::u16string& outputFolder)
{
    // The stored list comes first. The current output folder is added just when that list is
    // empty, so the selection of entry 0 below has something to show.
    FillComboFromRegistryList(combo, settingsKey.c_str(), valueName);
    if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) <= 0 && !outputFolder.empty())
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(outputFolder.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

bool SaveFolderHistory(HWND combo, const std::u16string& settingsKey, LPCWSTR valueName)
{
    return SaveComboToRegistryList(combo, /*addCurrent=*/TRUE, kHistoryEntries, kHistoryBytes, settingsKey.c_str(),
                                   valueName);
}

// ---- help and buttons ----------------------------------------------------------------------

void ShowToolHelp(const CBatchOperation& operation, HWND owner, DWORD context)
{
    ::HtmlHelpW(owner, operation.GetHelpPath().c_str(), HH_HELP_CONTEXT, context);
}

// Widens or narrows the button to the left, its right edge staying in place, and returns the new
// left edge. With the right edge at 300 and a text 60 wide, the width is 76 and the result 224.
int FitButtonToText(HWND button, const std::u16string& text)
{
    RECT r{};
    ::GetWindowRect(button, &r);
    // GetWindowRect gives screen coordinates, while SetWindowPos wants those of the parent for a
    // child window.
    HWND parent = ::GetParent(button);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    HDC dc = ::GetDC(button);
    // A fresh device context holds the system font, so the button's own font is selected for the
    // measurement; the old one goes back before the context is released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT measure{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
    // A margin for the button's frame on each side.
    const int width = (measure.right - measure.left) + 16;
    const int left = r.right - width;
    ::SetWindowPos(button, nullptr, left, r.top, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowTextW(button, text.c_str());
    return left;
}

// ---- the progress page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchProgressPage, CPropertyPage)
ON_MESSAGE(kProgressStart, OnStart)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchProgressPage::CBatchProgressPage(CBatchOperation* operation, UINT templateId, UINT title, UINT subtitle,
                                       UINT perFileBar, UINT overallBar, UINT pathText, UINT counterText,
                                       DWORD helpContext)
    : CPropertyPage(templateId, 0, title, subtitle), m_operation(operation), m_fileBarId(perFileBar),
      m_overallBarId(overallBar), m_pathId(pathText), m_counterId(counterText), m_helpContext(helpContext)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

// The base class creates the page's controls state first; the bars are then attached, since
// OnStart and ProgressCallback send to them through these members.
BOOL CBatchProgressPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_fileBar.Attach(::GetDlgItem(m_hWnd, static_cast<int>(m_fileBarId)));
    m_overallBar.Attach(::GetDlgItem(m_hWnd, static_cast<int>(m_overallBarId)));
    return TRUE;
}

BOOL CBatchProgressPage::OnSetActive()
{
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_DISABLEDFINISH);
    // Posted rather than sent, because OnStart runs the whole batch and would otherwise hold up
    // the activation of the page.
    if (!m_started)
        ::PostMessageW(m_hWnd, kProgressStart, 0, 0);
    return CPropertyPage::OnSetActive();
}

// Reached from inside the running batch, when DrainMessages dispatches the click. The flag makes
// ProgressCallback return 0 and ends the loop in OnStart.
void CBatchProgressPage::OnCancel()
{
    m_cancel = 1;
    CPropertyPage::OnCancel();
}

void CBatchProgressPage::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, m_helpContext); }

// The batch runs on the window's own thread, so without this the sheet would neither repaint nor
// react to Cancel until the last file.
void CBatchProgressPage::DrainMessages()
{
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // PeekMessageW has taken WM_QUIT off the queue, so it is posted again for the outer
        // message loop, and the batch is cancelled to let that loop run.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_cancel = 1;
            return;
        }
        HWND sheet = GetSheetWindow();
        // Gives the sheet its keyboard handling, such as Tab and Escape. A message handled here
        // must not be dispatched a second time.
        if (sheet && (msg.hwnd == sheet || ::IsChild(sheet, msg.hwnd)) && ::IsDialogMessageW(sheet, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Returns 1 to go on and 0 to stop. The context is the page itself; a null one means there is
// nothing to show and no way to cancel.
int CBatchProgressPage::ProgressCallback(void* context, int position, int total)
{
    auto* page = static_cast<CBatchProgressPage*>(context);
    if (!page)
        return 1;
    // Messages come before the test, so a Cancel click that is still waiting takes effect in this
    // very call.
    page->DrainMessages();
    if (page->m_cancel)
        return 0;
    if (page->m_fileBar.GetSafeHwnd())
    {
        ::SendMessageW(page->m_fileBar.GetSafeHwnd(), PBM_SETRANGE32, 0, total);
        ::SendMessageW(page->m_fileBar.GetSafeHwnd(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
    return 1;
}

// Runs the batch from start to end in one message, then chooses between the finish page, closing
// the sheet and waiting for Finish.
LRESULT CBatchProgressPage::OnStart(WPARAM, LPARAM)
{
    if (m_started)
        return 0;
    // Set before the loop, because DrainMessages may deliver another start message while the first
    // one is still being handled.
    m_started = true;
    HWND sheet = GetSheetWindow();
    const int count = m_operation->GetFileCount();
    ::SendMessageW(m_fileBar.GetSafeHwnd(), PBM_SETSTEP, 1, 0);
    ::SendMessageW(m_overallBar.GetSafeHwnd(), PBM_SETSTEP, 1, 0);
    ::SendMessageW(m_overallBar.GetSafeHwnd(), PBM_SETRANGE32, 0, count);
    if (BeforeRun())
        for (int i = 0; i < count; ++i)
        {
            DrainMessages();
            // The drained messages may have cancelled the run or destroyed the sheet, so this is
            // tested after them and before the next file is touched.
            if (m_cancel || m_stopped || !::IsWindow(sheet))
                break;
            const CWideString path = m_operation->GetFile(i)->GetPath(/*followShortcut=*/FALSE);
            ::SetDlgItemTextW(m_hWnd, static_cast<int>(m_pathId), path.GetText() ? path.GetText() : u"");
            // Counts from 1 for the reader: the first of three files is shown with the numbers 1
            // and 3.
            const std::u16string counter = win32::Format(ToolText(kTextFileCounter).c_str(), i + 1, count);
            ::SetDlgItemTextW(m_hWnd, static_cast<int>(m_counterId), counter.c_str());
            // The result is not looked at. Problems reach this method through the error list
            // below, and a stop through m_stopped.
            ProcessFile(i);
            ::SendMessageW(m_overallBar.GetSafeHwnd(), PBM_STEPIT, 0, 0);
        }
    // m_stopped is left out on purpose of the flow: a stopped run still reaches the ending below,
    // while a cancelled or destroyed sheet is not touched again.
    if (m_cancel || !::IsWindow(sheet))
        return 0;
    // With error lines the wizard moves on to the finish page, which lists them. Otherwise the
    // sheet closes with ID_WIZFINISH, the result that callers take as completion, or waits for a
    // click on Finish with Cancel disabled.
    if (!m_operation->GetErrorList().empty())
    {
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        ShowWindow(SW_HIDE);
    }
    else if (CloseWhenDone() || m_endAsFinished)
        ::EndDialog(sheet, ID_WIZFINISH);
    else
    {
        if (RetitleFinish())
            ::SendMessageW(sheet, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(ToolText(kTextFinish).c_str()));
        ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
        ::EnableWindow(::GetDlgItem(sheet, IDCANCEL), FALSE);
    }
    return 0;
}

// ---- the finish page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchFinishPage, CPropertyPage)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchFinishPage::CBatchFinishPage(CBatchOperation* operation, UINT templateId, UINT title, UINT subtitle, UINT editId,
                                   DWORD helpContext)
    : CPropertyPage(templateId, 0, title, subtitle), m_operation(operation), m_editId(editId),
      m_helpContext(helpContext)
{
    // Without the header band the page is laid out as a Wizard 97 closing page, which shows the
    // watermark.
    m_psp.dwFlags |= PSP_HASHELP | PSP_HIDEHEADER;
}

// Fills the list on activation rather than on creation, since the error lines are complete just
// after the run. Cancel is disabled because nothing is left to cancel.
BOOL CBatchFinishPage::OnSetActive()
{
    HWND sheet = GetSheetWindow();
    ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
    ::EnableWindow(::GetDlgItem(sheet, IDCANCEL), FALSE);
    HWND edit = ::GetDlgItem(m_hWnd, static_cast<int>(m_editId));
    for (const std::u16string& line : m_operation->GetErrorList())
    {
        // A multi-line edit control needs both characters for a line break. With nothing selected,
        // EM_REPLACESEL inserts at the caret, so the lines follow one another.
        const std::u16string text = line + u"\r\n";
        ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return CPropertyPage::OnSetActive();
}

void CBatchFinishPage::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, m_helpContext); }

// ---- the start label ---------------------------------------------------------------------

namespace
{
// A RECT is laid out as two points, which is why MapWindowPoints is given 2. The result suits
// SetWindowPos on a child of the parent.
RECT RectInParent(HWND window, HWND parent)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
} // namespace

// Gives Next a start text and remembers its old text, its width and the place of Back for Restore.
// A second call does nothing, as it would save the changed state over the original.
void CStartLabel::Apply(HWND sheet, const std::u16string& text, bool moveBack)
{
    if (m_applied)
        return;
    HWND next = ::GetDlgItem(sheet, ID_WIZNEXT), back = ::GetDlgItem(sheet, ID_WIZBACK);
    WCHAR saved[batchtools::kMaxPath] = {};
    ::GetWindowTextW(next, saved, batchtools::kMaxPath);
    m_text = saved;
    // Measured before FitButtonToText moves Next, because the old left edge is needed for the
    // shift below.
    const RECT n = RectInParent(next, sheet), b = RectInParent(back, sheet);
    m_width = n.right - n.left;
    m_backLeft = b.left;
    m_moveBack = moveBack;
    const int left = FitButtonToText(next, text);
    // Back moves by as much as the left edge of Next, which keeps the gap: if Next goes from 225
    // to 205, Back goes 20 to the left. Otherwise it is hidden.
    if (moveBack)
        ::SetWindowPos(back, nullptr, b.left + (left - n.left), b.top, b.right - b.left, b.bottom - b.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    else
        ::ShowWindow(back, SW_HIDE);
    m_applied = true;
}

// Undoes Apply and does nothing without one, so it can be called whenever the page is left.
void CStartLabel::Restore(HWND sheet)
{
    if (!m_applied)
        return;
    HWND next = ::GetDlgItem(sheet, ID_WIZNEXT), back = ::GetDlgItem(sheet, ID_WIZBACK);
    // FitButtonToText kept the right edge of Next, so that edge and the saved width give the old
    // place: 300 and 75 put the left edge back at 225.
    const RECT n = RectInParent(next, sheet), b = RectInParent(back, sheet);
    ::SetWindowPos(next, nullptr, n.right - m_width, n.top, m_width, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowTextW(next, m_text.c_str());
    // Follows the choice made in Apply, so Back is either moved to its saved left edge or shown
    // again.
    if (m_moveBack)
        ::SetWindowPos(back, nullptr, m_backLeft, b.top, b.right - b.left, b.bottom - b.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    else
        ::ShowWindow(back, SW_SHOW);
    // Lets the next Apply save and change the buttons afresh.
    m_applied = false;
}
