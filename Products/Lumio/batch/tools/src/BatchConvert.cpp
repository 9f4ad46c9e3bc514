// The batch convert tool: its settings, the conversion of one file and its
// wizard pages.
#include "Products/Lumio/batch/tools/BatchConvert.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/WindowState.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/foundation/FileOps.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <algorithm>
#include <cwctype>

using namespace batchtools;

namespace converttool
{
enum ConvertText : UINT
{
    kTextConvertCaption = 4005,
    kTextFinishTitle = 4008,
    kTextFinishSubtitle = 4009,
    kTextFormatTitle = 4010,
    kTextFormatSubtitle = 4011,
    kTextOptionsTitle = 4012,
    kTextOptionsSubtitle = 4013,
    kTextPagesTitle = 4014,
    kTextPagesSubtitle = 4015,
    kTextProgressTitle = 4016,
    kTextProgressSubtitle = 4017,
    kTextScalableSize = 4004,
    kTextScalableCaption = 4076,
    kTextFormatTab = 4091,
    kTextOptionsTab = 4135,
    kTextFormatColumn = 4110,
    kTextDescriptionColumn = 4111,
    kTextConvertExists = 4119,
    kTextConvertExistsTitle = 4120,
    kTextSomeReadOnly = 4123,
    kTextReadOnlyCaption = 4136,
    kTextNotWritten = 4133,
    kTextPageUnreadable = 4055,
    kTextStartLabel = 4237,
};
constexpr UINT kFormatTemplate = 4584, kFormatTabTemplate = 4585, kOptionsPageTemplate = 4586,
               kOptionsTabTemplate = 4587, kPagesTemplate = 4588, kConvertProgressTemplate = 4589,
               kConvertFinishTemplate = 4583, kVectorTemplate = 4590;
constexpr int kTab = 4316, kFormatList = 4533, kFormatOptionsButton = 4314, kScalableButton = 4315;
constexpr int kSkipOptionsBox = 4462, kCloseBox = 4282, kRememberBox = 4510;
constexpr int kFolderCombo = 4496, kExistingCombo = 4497, kBesideRadio = 4548, kFolderRadio = 4547,
              kBrowse = 4284, kClearHistory = 4291, kKeepTimeBox = 4508, kReplaceBox = 4343, kKeepCatalogBox = 4689,
              kKeepMetadataBox = 4690;
constexpr int kFirstPageRadio = 4540, kAllPagesRadio = 4539, kPerSourceRadio = 4332, kPerPageRadio = 4333,
              kAllInOneRadio = 4334;
constexpr int kPerFileBar = 4330, kOverallBar = 4331, kPathText = 4301, kCounterText = 4298, kFinishEdit = 4310;
constexpr int kOwnSizeRadio = 4463, kGivenSizeRadio = 4466, kSizeEdit = 4309, kSizeSpin = 4473, kAntialiasBox = 4280;
// Posted to the format page by a double click in its list. The page's message map spells it as
// WM_USER + 11, so both have to change together.
constexpr UINT kPressNext = WM_USER + 11; // 1035
constexpr DWORD kConvertHelp = 300;
// In the order of m_overwrite, which is also the combo's index: 0 asks, 1 leaves the existing
// file, 2 writes over it, 3 looks for a numbered name.
constexpr UINT kPolicyTexts[] = {4097, 4131, 4126, 4124};
// Bits of a format record's value: the first enables the options button, the second lets several
// pages go into one file.
constexpr DWORD kFlagOptions = 0x1, kFlagMultiPage = 0x2;
// The last number tried for a free name. Counting starts at 2, so up to 97 names are tried.
constexpr int kLastNumber = 98;
constexpr int kPixelsPerMegapixel = 1000000;
constexpr int kLoadMode = 2;
constexpr uint16_t kTagOrientation = 274;
constexpr LPCWSTR kParamsName = u"BatchConvertEncoderParams";

constexpr LPCWSTR kPreserve = u"BatchConvertPreserveTimeStamps", kUseFolder = u"BatchConvertUseOutputFolder",
                  kOverwriteValue = u"BatchConvertOverwrite", kSkip = u"BatchConvertSkipOptions",
                  kAutoClose = u"BatchConvertAutoClose", kReplace = u"BatchConvertReplaceOriginals",
                  kVectorSet = u"BatchConvertVectorSpecificRes", kVectorSize = u"BatchConvertVectorResolution",
                  kVectorAntialias = u"BatchConvertVectorAntialias", kFormatValue = u"BatchConvertFormatID",
                  kSaveDB = u"BatchConvertSaveDBInfo", kSaveMeta = u"BatchConvertSaveMetadata",
                  kFolderValue = u"BatchConvertOutputFolder";

// Compares character by character in lower case. ConvertFile and MakeOutputName use it to tell
// whether an output bears the name of a source.
bool SameNoCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// Also true for a folder of that name, since a folder has attributes too.
bool FileThere(const std::u16string& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Cuts at the last dot of the name itself: /pics/a.b.jpg gives /pics/a.b. A dot in a folder's name
// does not count, and a name such as .name stays whole. Without a slash, npos + 1 wraps to 0, so
// the last test covers a bare .name too.
std::u16string WithoutExtension(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/'), dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) || dot == slash + 1)
        return path;
    return path.substr(0, dot);
}

// A file's title: its name without the extension.
std::u16string TitleOf(const std::u16string& path) { return FileNameOfPath(WithoutExtension(path)); }

// Counts decimal digits: 9 gives 1, 10 gives 2, 120 gives 3. MakeOutputName pads its page numbers
// to this width.
int Digits(int n)
{
    int d = 1;
    while (n >= 10)
    {
        n /= 10;
        ++d;
    }
    return d;
}

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, DWORD on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
} // namespace converttool

using namespace converttool;

// ---- the operation -----------------------------------------------------------------------------

CBatchConvert::CBatchConvert(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                             LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile)
{
    // Both bitmaps belong to this object and are freed in the destructor, after the sheet in Run
    // that shows them is gone.
    m_watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    m_header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
}

// An output still open here is given up and not committed; Run closes a remaining one before it
// returns.
CBatchConvert::~CBatchConvert()
{
    if (m_writer)
        m_writer->Abandon();
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

// Fills the settings for one run. The page choices and the remember box are not stored and start
// afresh: all pages, one file per source, settings remembered. The rest comes from the registry,
// with a default for a value that is missing.
void CBatchConvert::LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                                 CDirRefTable* files)
{
    m_rememberSettings = 1;
    m_historyValue = u"ConvertHistDstFolders";
    m_settingsKey = settingsKey;
    m_multiPageFormat = 0;
    m_pageSelection = kConvertAllPages;
    m_multiPageMode = kFilePerSource;
    SetFiles(files);
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    m_keepModified = key.GetDWORD(kPreserve, 1);
    m_useOutputFolder = key.GetDWORD(kUseFolder, 0);
    // There are four policies, 0 to 3; a larger stored number, say 7, becomes 3.
    m_overwrite = std::min<DWORD>(key.GetDWORD(kOverwriteValue, 0), 3);
    m_skipOptions = key.GetDWORD(kSkip, 0);
    m_closeWhenDone = key.GetDWORD(kAutoClose, 0);
    m_replaceOriginals = key.GetDWORD(kReplace, 0);
    m_scalableSizeSet = key.GetDWORD(kVectorSet, 0);
    // The same range as the dialog's spin control: a stored 0 becomes 1, and 250 becomes 99.
    m_scalableSize = std::clamp<DWORD>(key.GetDWORD(kVectorSize, 1), 1, 99);
    m_antialias = key.GetDWORD(kVectorAntialias, 0);
    m_formatId = key.GetDWORD(kFormatValue, 0);
    m_keepCatalogInfo = key.GetDWORD(kSaveDB, 1);
    m_keepMetadata = key.GetDWORD(kSaveMeta, 1);
    // The caller's folder holds unless a stored one is found that is not empty.
    m_outputFolder = defaultOutputFolder;
    DWORD size = 0;
    // The block returned is this function's to free, which the delete[] below does.
    if (BYTE* folder = key.GetStringValue(kFolderValue, &size))
    {
        const auto* text = reinterpret_cast<const WCHAR*>(folder);
        const std::u16string stored(text, std::char_traits<char16_t>::length(text));
        if (!stored.empty())
            m_outputFolder = stored;
        delete[] folder;
    }
}

// Writes under the names LoadSettings reads, in the key LoadSettings noted. The encoder's
// parameters are not among them: the format list stores those when the encoder's dialog is
// confirmed.
void CBatchConvert::SaveSettings()
{
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kPreserve, m_keepModified);
    key.SetDWORD(kUseFolder, m_useOutputFolder);
    key.SetDWORD(kOverwriteValue, m_overwrite);
    key.SetDWORD(kSkip, m_skipOptions);
    key.SetDWORD(kAutoClose, m_closeWhenDone);
    key.SetDWORD(kReplace, m_replaceOriginals);
    key.SetDWORD(kVectorSet, m_scalableSizeSet);
    key.SetDWORD(kVectorSize, m_scalableSize);
    key.SetDWORD(kVectorAntialias, m_antialias);
    key.SetDWORD(kFormatValue, m_formatId);
    key.SetDWORD(kSaveDB, m_keepCatalogInfo);
    key.SetDWORD(kSaveMeta, m_keepMetadata);
    key.SetString(kFolderValue, m_outputFolder.c_str());
}

// Runs the whole wizard on the files and answers the sheet's result. The settings are loaded
// before the pages are made, because the pages fill their controls from them. The conversion
// itself happens on the progress page while DoModal runs.
INT_PTR CBatchConvert::Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                           CDirRefTable* files)
{
    LoadSettings(settingsKey, defaultOutputFolder, files);
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextConvertCaption, nullptr, 0, m_watermark, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    CConvertFormatDialog format(this);
    CConvertOptionsDialog options(this);
    CConvertPagesDialog pages(this);
    CConvertProgressDialog progress(this);
    CBatchFinishPage finish(this, kConvertFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit,
                            kConvertHelp);
    // The order added is the order Next walks through. The format page can leave out the two pages
    // after it by naming the progress page's template.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&format, &options, &pages, &progress, &finish})
        sheet.AddPage(page);
    EnterFilesFolder();
    const INT_PTR result = sheet.DoModal();
    // A combined output is still open when the run ended before its last file was written. It is
    // committed with the pages it has. No source is passed, so a failure to close it is reported
    // under the output's own name.
    if (m_writer)
        CloseOutput(nullptr, {});
    // Any other end of the wizard leaves the stored settings as they were, and so does a cleared
    // remember box.
    if (result == ID_WIZFINISH && m_rememberSettings)
        SaveSettings();
    RestoreFolder();
    return result;
}

// Finds the encoder of a format and the format's record in it. An output may be null when it is
// not wanted. On false none of them is written: there is no encoder, it gives no information, or
// the index lies outside its formats.
bool CBatchConvert::FormatRecord(DWORD formatId, DWORD* flags, std::u16string* extension, IE_PlugIn** encoder) const
{
    int index = 0;
    IE_PlugIn* plugIn = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    const IEP_PlugInInfo* info = nullptr;
    if (!plugIn || plugIn->GetPlugInInfo(&info, false) != 0 || !info || index < 0 || index >= info->formatCount)
        return false;
    const IEP_FormatInfoS& record = info->formats[index];
    if (flags)
        *flags = record.value;
    if (extension)
    {
        // The field has a fixed size and may be filled to its end without a zero, so strnlen
        // bounds the length.
        std::u16string e = win32::Utf8ToUtf16(std::string(record.extension, strnlen(record.extension, sizeof record.extension)));
        for (char16_t& c : e)
            c = static_cast<char16_t>(std::towlower(c));
        *extension = e;
    }
    if (encoder)
        *encoder = plugIn;
    return true;
}

// Takes the block over and frees the former one. Null just drops it, so that EnsureEncoderParams
// loads the parameters of the present format when they are next needed.
void CBatchConvert::SetEncoderParams(BYTE* block) { m_encoderParams.reset(block); }

// Loads when no block is held. A held block is not compared with m_formatId, so code that changes
// the format has to drop the block first, as CheckSelection and OnOptions do.
void CBatchConvert::EnsureEncoderParams()
{
    if (!m_encoderParams)
        m_encoderParams.reset(LoadEncoderParams(m_settingsKey.c_str(), kParamsName, m_formatId, HKEY_CURRENT_USER));
}

void CBatchConvert::AddDecodeError(int code, const std::u16string& source)
{
    AddErrorText(win32::Format(u"%s %d", ToolText(kTextNotWritten).c_str(), code), source);
}

// Takes the encoder's own text for its last error when the encoder failed and has one; otherwise
// the general text stays. The writer must still exist, so callers report before they reset it.
void CBatchConvert::AddEncodeError(int code, const CImageFileWriter* writer, const std::u16string& source)
{
    std::u16string text = ToolText(kTextNotWritten);
    if (code == kImageWriteEncoderFailed && writer && writer->GetEncoder())
    {
        char buffer[500] = {};
        if (writer->GetEncoder()->GetError(writer->GetLastError(), buffer, sizeof buffer) >= 0 && buffer[0])
            text = win32::Utf8ToUtf16(buffer);
    }
    AddErrorText(text, source);
}

// Builds the output's name for a page and settles what happens when that name exists. 1 means
// write, 0 means that this output is left out. writingName is where the encoder writes and
// finalName where the file ends up; CloseOutput brings the two together.
int CBatchConvert::MakeOutputName(int index, int page, int pageCount, std::u16string* writingName,
                                  std::u16string* finalName, HWND parent)
{
    DWORD flags = 0;
    std::u16string extension;
    FormatRecord(m_formatId, &flags, &extension, nullptr);
    const bool multi = (flags & kFlagMultiPage) != 0;
    const std::u16string source = EntryPathOf(GetFile(index));
    std::u16string base = source;
    if (m_useOutputFolder)
    {
        std::u16string folder = m_outputFolder;
        if (!folder.empty() && folder.back() != u'/')
            folder += u'/';
        base = folder + FileNameOfPath(source);
    }
    base = WithoutExtension(base);
    // Pages are numbered when they go to separate files and there is more than one. For page index
    // 2 of 12 in scan.tif the pattern becomes _p%02d and the base scan_p03, so the files sort in
    // page order.
    if ((!multi || m_multiPageMode == kFilePerPage) && m_pageSelection == kConvertAllPages && pageCount > 1)
    {
        const std::u16string pattern = win32::Format(u"_p%%0%dd", Digits(pageCount));
        base += win32::Format(pattern.c_str(), page + 1);
    }
    // Both names are set before any question is asked, because ConvertFile names the file in its
    // error list also when the answer is 0.
    std::u16string final = base + win32::Format(u".%s", extension.c_str());
    *finalName = final;
    *writingName = final;
    // Policy 2 goes on without asking. m_askOnExisting turns 0 once an answer was given for all
    // files, and m_answerForAll then says whether existing files are written over.
    if (m_overwrite != 2 && FileThere(final))
    {
        if (m_askOnExisting)
        {
            if (m_overwrite == 0)
            {
                const std::u16string message = TitleOf(final) + u"\n" + ToolText(kTextConvertExists);
                QuestionBoxParams params;
                params.Set(message.c_str(), ToolText(kTextConvertExistsTitle).c_str(), AfxGetResourceHandle());
                QuestionBox(&params, parent, AfxGetResourceHandle());
                switch (params.result)
                {
                case kAnswerWrite: break;
                // The break, unlike the answers below, lets this file be written too.
                case kAnswerWriteAll:
                    m_askOnExisting = 0;
                    m_answerForAll = 1;
                    break;
                case kAnswerSkipAll:
                    m_askOnExisting = 0;
                    m_answerForAll = 0;
                    return 0;
                default: return 0;
                }
            }
            else if (m_overwrite == 1)
                return 0;
            else
            {
                std::u16string numbered;
                // With a.jpg and a_2.jpg there, the loop stops at a_3.jpg. When it runs out,
                // numbered holds the name with _98, which the test after the loop finds taken.
                for (int n = 2; n <= kLastNumber; ++n)
                {
                    numbered = base + win32::Format(u"_%d", n) + win32::Format(u".%s", extension.c_str());
                    if (!FileThere(numbered))
                        break;
                }
                // Every number taken: nothing is written over.
                if (FileThere(numbered))
                    return 0;
                final = numbered;
            }
        }
        else if (!m_answerForAll)
            return 0;
    }
    *finalName = final;
    *writingName = final;
    // A name that exists (a source's own among them) is written under a
    // temporary name beside it, and takes its place once complete.
    bool isSource = false;
    // The whole list is searched and not just this file, as the output may bear the name of a
    // source that is still to be read.
    for (int i = 0; i < GetFileCount(); ++i)
        isSource = isSource || SameNoCase(EntryPathOf(GetFile(i)), final);
    if (isSource || FileThere(final))
    {
        WCHAR temporary[kMaxPath * 4] = {};
        const std::u16string prefix = FileNameOfPath(final).substr(0, 3);
        // With 0 as its number the call creates an empty file to claim the name. That file is
        // deleted again, and the writer makes its own.
        if (::GetTempFileNameW(FolderOfPath(final).c_str(), prefix.c_str(), 0, temporary))
        {
            ::DeleteFileW(temporary);
            *writingName = temporary;
        }
    }
    return 1;
}

// Commits the open output: closes the writer, brings the file to its final name, sets its date and
// marks, enters it in table and catalog, and deletes the completed sources last. m_writer must be
// set. Failing to close or to replace clears m_complete, so those sources are kept.
bool CBatchConvert::CloseOutput(HWND parent, const std::u16string& source)
{
    (void)parent;
    // m_writer is empty from here on, whichever way the function ends, so the next page opens a
    // new output.
    std::unique_ptr<CImageFileWriter> writer = std::move(m_writer);
    const int closed = writer->Close(nullptr, nullptr, /*abandon=*/false, nullptr, 0, 0, 0);
    if (closed != kImageWriteOk)
    {
        AddEncodeError(closed, writer.get(), source.empty() ? m_finalName : source);
        m_complete.clear(); // the sources stay
        ::DeleteFileW(m_writingName.c_str());
        return false;
    }
    writer.reset();
    bool replaced = false;
    // The names differ when MakeOutputName chose a temporary one.
    if (m_writingName != m_finalName)
    {
        // A read-only file would refuse to be replaced, so the mark is taken off first.
        if (const DWORD a = ::GetFileAttributesW(m_finalName.c_str()); a != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(m_finalName.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
        if (!ReplaceFileWithBackup(m_finalName.c_str(), m_writingName.c_str()))
        {
            AddError(kTextNotWritten, m_finalName);
            ::DeleteFileW(m_writingName.c_str());
            m_complete.clear();
            return false;
        }
        replaced = true;
    }
    // The newest write time noted since the last commit; zero means that none was noted. This
    // comes before the marks are set below, because a read-only file cannot be opened for writing.
    if (m_keepModified && (m_latestTime.dwLowDateTime || m_latestTime.dwHighDateTime))
    {
        HANDLE file = ::CreateFileW(m_finalName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(file, nullptr, nullptr, &m_latestTime);
            ::CloseHandle(file);
        }
    }
    m_latestTime = FILETIME{};
    // With neither mark set, the attributes stay as the writing left them.
    if (m_sourceReadOnly || m_sourceHidden)
        ::SetFileAttributesW(m_finalName.c_str(), (m_sourceReadOnly ? FILE_ATTRIBUTE_READONLY : 0) |
                                                       (m_sourceHidden ? FILE_ATTRIBUTE_HIDDEN : 0));
    m_sourceReadOnly = m_sourceHidden = false;
    if (m_data)
    {
        DirEntryRefCountPtr written = m_data->GetDirEntry(m_finalName.c_str());
        if (!written.IsNull())
        {
            // An output that took an existing file's place is entered as added too.
            if ((!m_existedBefore || replaced) && m_added)
                m_added->Add(written);
            CatalogInfo info;
            // Read while the source still exists, as DeleteSources comes later. For a combined
            // output it is the information of the file that opened the output.
            const bool haveInfo = m_keepCatalogInfo && !m_outputSource.IsNull() &&
                                  CMetadataUtility::GetCatalogInfo(m_outputSource, info);
            RescanFile(written, TRUE, TRUE);
            CImageOperationHelper::TransferCatalogInfo(m_outputSource, m_finalName, haveInfo ? &info : nullptr,
                                                 m_keepCatalogInfo != 0, /*addToCatalog=*/false, m_data);
        }
    }
    m_written.push_back(m_finalName);
    // Comes last, when the output stands complete under its final name.
    DeleteSources(parent);
    return true;
}

// Deletes the sources gathered in m_complete. The list is emptied whether or not the deleting
// worked, so a source is not tried again at a later commit.
void CBatchConvert::DeleteSources(HWND)
{
    for (const std::u16string& source : m_complete)
    {
        // Looked up before the file goes, for the removed table below.
        DirEntryRefCountPtr entry = m_data ? m_data->GetDirEntry(source.c_str()) : DirEntryRefCountPtr();
        // Windows does not delete a read-only file, so the mark is cleared. BeforeRun has asked
        // the user about such files.
        if (const DWORD a = ::GetFileAttributesW(source.c_str()); a != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(source.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
        // A file that could not be deleted, perhaps because it is in use, is not entered as
        // removed.
        if (::DeleteFileW(source.c_str()) && !entry.IsNull() && m_removed)
            m_removed->Add(entry);
    }
    m_complete.clear();
}

// Converts one file. For each page it decodes, opens an output unless the page belongs to the one
// already open, writes, and commits the output unless more pages are to follow in it. m_writer
// carries an open output over to the next call, which is how several files end up in one.
// everyPageWritten decides whether the source may be deleted.
void CBatchConvert::ConvertFile(int index, HWND progressBar, HWND parent, int* stop)
{
    const DirEntryRefCountPtr entry = GetFile(index);
    if (entry.IsNull())
        return;
    const std::u16string source = EntryPathOf(entry);
    if (m_keepModified)
    {
        // Keeps the later of the two times: with sources of 2001 and 2005 going into one output,
        // 2005 remains.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (::GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data) &&
            ::CompareFileTime(&m_latestTime, &data.ftLastWriteTime) < 0)
            m_latestTime = data.ftLastWriteTime;
    }
    Image image(source.c_str(), u"BatchConvert");
    // An unreadable file is reported and passed over. An output open from earlier files stays open
    // for the next one.
    if (!image.ReadInfo())
    {
        AddDecodeError(image.GetLastResult(), source);
        return;
    }
    image.ReadAllPageInfo();
    if (const DWORD a = ::GetFileAttributesW(source.c_str()); a != INVALID_FILE_ATTRIBUTES)
    {
        // Noted now, because the source may have been replaced by the time CloseOutput sets the
        // marks on the output.
        m_sourceReadOnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
        m_sourceHidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
    }
    DWORD flags = 0;
    if (!FormatRecord(m_formatId, &flags, nullptr, nullptr))
    {
        AddError(kTextNotWritten, source);
        return;
    }
    const bool multi = (flags & kFlagMultiPage) != 0;
    const int pageCount = std::max(1, image.GetPageCount());
    // The index of the last page to convert: for five pages it is 0 with the first page alone and
    // 4 with all pages.
    const int last = m_pageSelection == kConvertFirstPage ? 0 : pageCount - 1;
    const bool lastFile = index == GetFileCount() - 1;
    ::SendMessageW(progressBar, PBM_SETRANGE32, 0, last + 1);
    ::SendMessageW(progressBar, PBM_SETPOS, 0, 0);
    bool everyPageWritten = true;
    for (int p = 0; p <= last; ++p)
    {
        ::SendMessageW(progressBar, PBM_STEPIT, 0, 0);
        // A page that cannot be reached ends the file; the pages after it are not tried.
        if (p > 0 && image.SetCurrentPage(p) != 0)
        {
            AddError(kTextPageUnreadable, source);
            everyPageWritten = false;
            break;
        }
        ImageLoadOptions options;
        options.bitsPerPixel = 64;
        options.ditherMode = 1;
        options.renderMetafile = true;
        // 0 when the pictures keep their own size. A setting of 12 gives 12 * 1000000 = 12000000
        // pixels, and the largest, 99, still fits an int.
        options.maxPixels = m_scalableSizeSet ? static_cast<int>(m_scalableSize) * kPixelsPerMegapixel : 0;
        options.supersample = m_antialias != 0;
        options.mode = kLoadMode;
        options.noHostFit = true;
        options.keepDeep = true;
        if (!image.Load(options))
        {
            // Result -11 ends the file like the others but adds nothing to the error list.
            if (image.GetLastResult() != -11)
                AddDecodeError(image.GetLastResult(), source);
            everyPageWritten = false;
            break;
        }
        // In a multi-page format a page joins the open output when it is a later page of the same
        // source or, with one file for all, not the very first page of the run. The second file's
        // first page has index 1 and p 0, so it is appended. With no output open, the page opens
        // one named after its own file.
        const bool append = m_writer && multi &&
                            ((m_multiPageMode == kFilePerSource && p > 0) ||
                             (m_multiPageMode == kOneFileForAll && (index > 0 || p > 0)));
        if (!append)
        {
            std::u16string writing, final;
            const int named = MakeOutputName(index, p, pageCount, &writing, &final, parent);
            // Tested before the answer of MakeOutputName, so a name on an optical drive is
            // reported with that reason and not with the general text.
            if (IsOnCDROMDrive(FolderOfPath(final)))
            {
                m_errors.push_back(FileNameOfPath(final) + u" - " + ToolText(kTextOnOpticalDrive));
                everyPageWritten = false;
                break;
            }
            if (!named)
            {
                m_errors.push_back(FileNameOfPath(final) + u" - " + ToolText(kTextNotWritten));
                everyPageWritten = false;
                // With a file for each page, the next page has a name of its own and may still be
                // written.
                if (m_multiPageMode == kFilePerPage)
                    continue;
                // Without the combined file the remaining sources have nowhere to go, so the
                // caller is told to end the run.
                if (m_multiPageMode == kOneFileForAll && stop)
                    *stop = 1;
                break;
            }
            // Checked when an output is about to be opened, before the writer creates its file.
            // Appended pages do not come through here.
            if (m_keepMetadata && !CheckMetadataSupport(&image, index, parent, m_formatId))
            {
                everyPageWritten = false;
                break;
            }
            // An output left open by a file that broke off is closed first, while m_writingName
            // and m_finalName still belong to it.
            if (m_writer)
                CloseOutput(parent, source);
            // Looked up before Open, which may create a file of that very name.
            m_existedBefore = FileThere(final);
            m_writer = std::make_unique<CImageFileWriter>();
            if (const int opened = m_writer->Open(m_formatId, writing.c_str()); opened != kImageWriteOk)
            {
                AddEncodeError(opened, m_writer.get(), source);
                m_writer.reset();
                everyPageWritten = false;
                break;
            }
            // Counts the pages of this output, not those of the source.
            m_pagesWritten = 0;
            m_writingName = writing;
            m_finalName = final;
            // The file that opens an output is the one whose catalog information goes with it.
            m_outputSource = entry;
        }
        // The deep picture is preferred; a page that has none is taken in its ordinary form.
        CDIBPtr picture = image.GetPageDeepDIB(p);
        if (picture.IsNull())
            picture = image.GetPageDIB(p);
        if (picture.IsNull())
        {
            everyPageWritten = false;
            break;
        }
        MD_MetadataList* metadata = nullptr;
        if (m_keepMetadata)
        {
            metadata = image.GetMetadata(p, nullptr);
            // In these cases the EXIF orientation is written as 1, the value for an upright
            // picture, so that a program showing the output applies no turn of its own. The change
            // is made in a copy of the page's EXIF data, which is then added to the list the
            // encoder gets.
            if (metadata && (ReadExifRotateSetting() || entry->IsRaw()))
                if (std::unique_ptr<ExifMetadata> exif = image.CopyExifMetadata(p))
                    if (ExifMetadataItem* orientation = exif->Find(kTagOrientation))
                    {
                        orientation->SetShort(1);
                        auto* item = new CExifMetadataItem(exif->ToItemList());
                        metadata->vtbl->Add(metadata, item);
                        item->vtbl->Release(item);
                    }
        }
        EnsureEncoderParams();
        // The record just points at the picture and the metadata. Both have to live until
        // WritePage returns, so the metadata is released after it.
        IEP_ImageRecord record{};
        record.flags = metadata ? IEP_IMAGE_HAS_METADATA : 0;
        record.header = picture->GetInfoHeader();
        record.bits = picture->GetBits();
        record.pixelFormat = picture->GetPixelFormat();
        record.metadata = metadata;
        // m_pagesWritten is the page's number in the output. When a first file has brought pages 0
        // to 2 into a combined output, the next file's first page goes in as 3, although p is 0.
        const int written = m_writer->WritePage(m_pagesWritten, 1, &record, m_encoderParams.get(), nullptr, nullptr, 1);
        if (metadata)
            metadata->vtbl->Release(metadata);
        // Freed page by page, so the pixels of a long document do not pile up in memory.
        image.FreePagePixels(p);
        // A page that cannot be written costs the whole output: it is abandoned and its file
        // deleted, with the pages already in it.
        if (written != kImageWriteOk)
        {
            AddEncodeError(written, m_writer.get(), source);
            m_writer->Abandon();
            m_writer.reset();
            ::DeleteFileW(m_writingName.c_str());
            everyPageWritten = false;
            break;
        }
        ++m_pagesWritten;
        // For a source of three pages the output stays open after p 0 and 1 and is committed at 2.
        // One file for all stays open until the last page of the last file. In a format without
        // several pages each page is committed by itself.
        const bool keepOpen = multi && ((m_multiPageMode == kFilePerSource && p < last) ||
                                        (m_multiPageMode == kOneFileForAll && !(lastFile && p == last)));
        if (keepOpen)
            continue;
        // Before the output is committed, this source counts as complete
        // when every page chosen of it is in the output.
        if (p == last && everyPageWritten && m_replaceOriginals && !SameNoCase(source, m_finalName))
            m_complete.push_back(source);
        if (!CloseOutput(parent, source))
            everyPageWritten = false;
    }
    // A source is deleted only when all its chosen pages were written; one
    // in a combined output waits for that output's commit.
    if (m_writer)
    {
        // Reached with an output still open, as in the middle of a combined one. A source whose
        // name the output takes is left out, because deleting it would delete the output.
        if (everyPageWritten && m_replaceOriginals && !SameNoCase(source, m_finalName))
            m_complete.push_back(source);
        // No later file is there to close it.
        if (lastFile)
            CloseOutput(parent, source);
    }
}

// ---- the format page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertFormatDialog, CPropertyPage)
ON_NOTIFY(TCN_SELCHANGE, 4316, OnTabChanged)
ON_MESSAGE(WM_USER + 11, OnPressNext)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CConvertFormatDialog::CConvertFormatDialog(CBatchConvert* operation)
    : CPropertyPage(kFormatTemplate, 0, kTextFormatTitle, kTextFormatSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

CConvertFormatDialog::~CConvertFormatDialog() = default;

// Builds the two tabs as child dialogs laid over the tab control's inner area. Both exist as long
// as the page does, and one is shown at a time, so the page can read the controls of the hidden
// tab as well.
BOOL CConvertFormatDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    HWND tab = Item(m_hWnd, kTab);
    const std::u16string names[2] = {ToolText(kTextFormatTab), ToolText(kTextOptionsTab)};
    for (int i = 0; i < 2; ++i)
    {
        // A copy, because TCITEMW takes a pointer to text that is not const.
        std::u16string text = names[i];
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    m_formatTab = std::make_unique<CConvertFormatTabDialog>(m_operation, this);
    m_optionsTab = std::make_unique<CConvertOptionsTabDialog>(m_operation, this, this);
    m_formatTab->Create(kFormatTabTemplate, this);
    m_optionsTab->Create(kOptionsTabTemplate, this);
    RECT area{};
    ::GetWindowRect(tab, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 2;
    for (CDialog* child : {static_cast<CDialog*>(m_formatTab.get()), static_cast<CDialog*>(m_optionsTab.get())})
        ::SetWindowPos(child->GetSafeHwnd(), HWND_TOP, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, SWP_NOACTIVATE);
    ::ShowWindow(m_formatTab->GetSafeHwnd(), SW_SHOW);
    ::ShowWindow(m_optionsTab->GetSafeHwnd(), SW_HIDE);
    return TRUE;
}

void CConvertFormatDialog::OnTabChanged(NMHDR*, LRESULT* result)
{
    const LRESULT tab = ::SendMessageW(Item(m_hWnd, kTab), TCM_GETCURSEL, 0, 0);
    ::ShowWindow(m_formatTab->GetSafeHwnd(), tab == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(m_optionsTab->GetSafeHwnd(), tab == 1 ? SW_SHOW : SW_HIDE);
    if (result)
        *result = 0;
}

// With the options skipped, Next starts the conversion at once and its label says so. The button
// belongs to the sheet and is shared by the pages, so the former label has to be put back.
void CConvertFormatDialog::ApplyStartLabel(bool start)
{
    if (start)
        m_startLabel.Apply(GetSheetWindow(), ToolText(kTextStartLabel), /*moveBack=*/false);
    else
        m_startLabel.Restore(GetSheetWindow());
}

BOOL CConvertFormatDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    // Applied at each showing, because OnKillActive has put the former label back.
    if (m_operation->m_skipOptions)
        ApplyStartLabel(true);
    return CPropertyPage::OnSetActive();
}

// Reads the options tab and refreshes what depends on the focused row, but does not store that
// row's format; OnWizardNext does.
BOOL CConvertFormatDialog::OnKillActive()
{
    m_formatTab->CheckSelection(false);
    m_optionsTab->Exchange(true);
    ApplyStartLabel(false);
    return TRUE;
}

// Pressing the button by message makes a double click go the same way as the Next button, through
// OnWizardNext.
LRESULT CConvertFormatDialog::OnPressNext(WPARAM, LPARAM)
{
    ::PostMessageW(GetSheetWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    return 0;
}

// The boxes are read first, since m_skipOptions decides the answer. A template's number sends the
// wizard straight to that page, here the progress page; 0 goes on to the next one. When pages are
// skipped, their settings stay as LoadSettings or an earlier visit left them.
LRESULT CConvertFormatDialog::OnWizardNext()
{
    m_optionsTab->Exchange(true);
    m_formatTab->CheckSelection(true);
    return m_operation->m_skipOptions ? static_cast<LRESULT>(kConvertProgressTemplate) : 0;
}

void CConvertFormatDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kConvertHelp); }

// ---- the format list ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertFormatTabDialog, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, 4533, OnItemChanged)
ON_NOTIFY(NM_DBLCLK, 4533, OnDoubleClick)
ON_BN_CLICKED(4314, OnOptions)
ON_BN_CLICKED(4315, OnScalable)
END_MESSAGE_MAP()

CConvertFormatTabDialog::CConvertFormatTabDialog(CBatchConvert* operation, CWnd* parent)
    : CDialog(kFormatTabTemplate, parent), m_operation(operation)
{
}

// Fills the list with the formats the encoders offer and puts the focus on the one in use. A row's
// number is also its index in m_formats, which CheckSelection and RowFormat rely on, so the list
// must not be sorted.
BOOL CConvertFormatTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = Item(m_hWnd, kFormatList);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const std::pair<UINT, int> columns[] = {{kTextFormatColumn, 50}, {kTextDescriptionColumn, 200}};
    for (int i = 0; i < 2; ++i)
    {
        std::u16string text = ToolText(columns[i].first);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text.data();
        column.cx = columns[i].second;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // The enabled encoders in the manager's order; the first one offering a
    // format gives its row.
    EncoderTable encoders;
    GetPlugInManager().CopyEncoderPlugIns(encoders);
    for (int e = 0; e < encoders.GetCount(); ++e)
    {
        IE_PlugIn* encoder = encoders.GetAt(e);
        const IEP_PlugInInfo* info = nullptr;
        // An encoder that gives no information about itself is left out.
        if (!encoder || encoder->GetPlugInInfo(&info, false) != 0 || !info)
            continue;
        for (int f = 0; f < info->formatCount; ++f)
        {
            const IEP_FormatInfoS& format = info->formats[f];
            if (std::find(m_formats.begin(), m_formats.end(), format.formatId) != m_formats.end())
                continue;
            // Taken before the format is added, so the first one gets row 0.
            const int row = static_cast<int>(m_formats.size());
            m_formats.push_back(format.formatId);
            std::u16string name = win32::Utf8ToUtf16(std::string(format.shortName, strnlen(format.shortName, sizeof format.shortName)));
            std::u16string description =
                win32::Utf8ToUtf16(std::string(format.description, strnlen(format.description, sizeof format.description)));
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row;
            item.pszText = name.data();
            item.lParam = static_cast<LPARAM>(format.formatId);
            ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            LVITEMW second{};
            second.iSubItem = 1;
            second.pszText = description.data();
            ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&second));
        }
    }
    // Row 0 is kept when m_formatId matches none of the rows.
    int selected = 0;
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i] == m_operation->m_formatId)
            selected = static_cast<int>(i);
    if (!m_formats.empty())
    {
        // The focus is set along with the selection because CheckSelection looks for the focused
        // row.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&state));
        ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
    }
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
    // Works out m_optionsAvailable, which the button's state below depends on.
    CheckSelection(false);
    ::EnableWindow(Item(m_hWnd, kFormatOptionsButton), m_optionsAvailable != 0);
    return TRUE;
}

int CConvertFormatTabDialog::RowCount() const { return static_cast<int>(m_formats.size()); }
DWORD CConvertFormatTabDialog::RowFormat(int row) const
{
    // 0 stands for no row, such as the -1 the list answers when nothing has the focus.
    return row >= 0 && row < RowCount() ? m_formats[static_cast<size_t>(row)] : 0;
}

// Brings the operation in line with the focused row. With store the row's format becomes the
// chosen one; without it, just the multi-page mark and m_optionsAvailable follow the row. Without
// a focused row nothing changes.
void CConvertFormatTabDialog::CheckSelection(bool store)
{
    HWND list = Item(m_hWnd, kFormatList);
    const LRESULT row = ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    if (row < 0 || row >= RowCount())
        return;
    const DWORD format = m_formats[static_cast<size_t>(row)];
    // Encoder parameters belong to one format, so they are dropped when it changes. Choosing the
    // same format again keeps what was set in its dialog.
    if (store && format != m_operation->m_formatId)
    {
        m_operation->m_formatId = format;
        m_operation->SetEncoderParams(nullptr);
    }
    DWORD flags = 0;
    IE_PlugIn* encoder = nullptr;
    if (m_operation->FormatRecord(format, &flags, nullptr, &encoder))
    {
        // The pages page reads this to decide which of its choices can be used.
        m_operation->m_multiPageFormat = (flags & kFlagMultiPage) ? 1 : 0;
        m_optionsAvailable = (flags & kFlagOptions) ? 1 : 0;
    }
}

void CConvertFormatTabDialog::OnItemChanged(NMHDR*, LRESULT* result)
{
    CheckSelection(false);
    ::EnableWindow(Item(m_hWnd, kFormatOptionsButton), m_optionsAvailable != 0);
    if (result)
        *result = 0;
}

// Posted and not sent, so this notification is over before the wizard moves on.
void CConvertFormatTabDialog::OnDoubleClick(NMHDR*, LRESULT* result)
{
    ::PostMessageW(::GetParent(m_hWnd), kPressNext, 0, 0);
    if (result)
        *result = 0;
}

// Shows the encoder's own dialog for the focused format. That format is taken over at once and not
// just at Next, because the parameters loaded and stored here are kept for it.
void CConvertFormatTabDialog::OnOptions()
{
    HWND list = Item(m_hWnd, kFormatList);
    const LRESULT row = ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    const DWORD format = RowFormat(static_cast<int>(row));
    IE_PlugIn* encoder = nullptr;
    if (!format || !m_operation->FormatRecord(format, nullptr, nullptr, &encoder) || !encoder)
        return;
    if (format != m_operation->m_formatId)
    {
        m_operation->m_formatId = format;
        m_operation->SetEncoderParams(nullptr);
    }
    m_operation->EnsureEncoderParams();
    // The dialog is given the held block itself, the same one ConvertFile later passes to the
    // writer.
    BYTE* block = m_operation->m_encoderParams.get();
    if (!block)
        return;
    if (encoder->ShowEncodeParamsDialog(format, m_hWnd, block) == IEP_MISSING)
        return;
    // Stored only when the encoder's dialog was confirmed.
    const DWORD confirmed = reinterpret_cast<const DWORD*>(block)[1] & 1;
    if (confirmed)
        SaveEncoderParams(m_operation->m_settingsKey.c_str(), kParamsName, format, block, HKEY_CURRENT_USER);
}

void CConvertFormatTabDialog::OnScalable()
{
    CConvertVectorSettingsDialog dialog(m_operation, this);
    dialog.DoModal();
}

// ---- the options tab ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertOptionsTabDialog, CDialog)
ON_BN_CLICKED(4462, OnSkipOptions)
END_MESSAGE_MAP()

CConvertOptionsTabDialog::CConvertOptionsTabDialog(CBatchConvert* operation, CConvertFormatDialog* page, CWnd* parent)
    : CDialog(kOptionsTabTemplate, parent), m_operation(operation), m_page(page)
{
}

BOOL CConvertOptionsTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Exchange(false);
    return TRUE;
}

// Moves the three boxes to the operation when save is true, and from it otherwise. Without a
// window there is nothing to read, and the settings stay as they are.
void CConvertOptionsTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return;
    if (save)
    {
        m_operation->m_skipOptions = Checked(m_hWnd, kSkipOptionsBox);
        m_operation->m_closeWhenDone = Checked(m_hWnd, kCloseBox);
        m_operation->m_rememberSettings = Checked(m_hWnd, kRememberBox);
        return;
    }
    Check(m_hWnd, kSkipOptionsBox, m_operation->m_skipOptions);
    Check(m_hWnd, kCloseBox, m_operation->m_closeWhenDone);
    Check(m_hWnd, kRememberBox, m_operation->m_rememberSettings);
}

// Stored at the click, so that the label and a later OnSetActive of the page go by the same value.
void CConvertOptionsTabDialog::OnSkipOptions()
{
    m_operation->m_skipOptions = Checked(m_hWnd, kSkipOptionsBox);
    m_page->ApplyStartLabel(m_operation->m_skipOptions != 0);
}

// ---- the scalable-page dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertVectorSettingsDialog, CDialog)
ON_BN_CLICKED(4463, OnChoice)
ON_BN_CLICKED(4466, OnChoice)
END_MESSAGE_MAP()

CConvertVectorSettingsDialog::CConvertVectorSettingsDialog(CBatchConvert* operation, CWnd* parent)
    : CDialog(kVectorTemplate, parent), m_operation(operation)
{
}

BOOL CConvertVectorSettingsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::CheckRadioButton(m_hWnd, kOwnSizeRadio, kGivenSizeRadio, m_operation->m_scalableSizeSet ? kGivenSizeRadio : kOwnSizeRadio);
    Check(m_hWnd, kAntialiasBox, m_operation->m_antialias);
    ::SetDlgItemInt(m_hWnd, kSizeEdit, m_operation->m_scalableSize, FALSE);
    ::SendDlgItemMessageW(m_hWnd, kSizeSpin, UDM_SETRANGE32, 1, 99);
    // No click has happened yet, so the size controls are brought in line with the radio button
    // here.
    OnChoice();
    return TRUE;
}

void CConvertVectorSettingsDialog::OnChoice()
{
    const bool given = Checked(m_hWnd, kGivenSizeRadio);
    ::EnableWindow(Item(m_hWnd, kSizeEdit), given);
    ::EnableWindow(Item(m_hWnd, kSizeSpin), given);
}

// A given size must be a number above 0; otherwise a message appears and the dialog stays open
// with the focus in the edit. With the own size chosen an unreadable number is no obstacle, and
// the former size is kept.
void CConvertVectorSettingsDialog::OnOK()
{
    const bool given = Checked(m_hWnd, kGivenSizeRadio);
    BOOL read = FALSE;
    const UINT size = ::GetDlgItemInt(m_hWnd, kSizeEdit, &read, FALSE);
    m_operation->m_scalableSizeSet = given;
    m_operation->m_antialias = Checked(m_hWnd, kAntialiasBox);
    if (read)
        m_operation->m_scalableSize = size;
    if (given && (!read || size == 0))
    {
        ::MessageBoxW(m_hWnd, ToolText(kTextScalableSize).c_str(), ToolText(kTextScalableCaption).c_str(), MB_OK);
        ::SetFocus(Item(m_hWnd, kSizeEdit));
        return;
    }
    EndDialog(IDOK);
}

// ---- the options page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertOptionsDialog, CPropertyPage)
ON_BN_CLICKED(4548, UpdateFolderControls)
ON_BN_CLICKED(4547, UpdateFolderControls)
ON_BN_CLICKED(4284, OnBrowse)
ON_BN_CLICKED(4291, OnClearHistory)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CConvertOptionsDialog::CConvertOptionsDialog(CBatchConvert* operation)
    : CPropertyPage(kOptionsPageTemplate, 0, kTextOptionsTitle, kTextOptionsSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

BOOL CConvertOptionsDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CBatchConvert& o = *m_operation;
    FillFolderHistory(Item(m_hWnd, kFolderCombo), o.m_settingsKey, o.m_historyValue.c_str(), o.m_outputFolder);
    HWND existing = Item(m_hWnd, kExistingCombo);
    // Added in the order of the policies, so that m_overwrite serves as the index here and
    // CB_GETCURSEL gives it back in OnKillActive.
    for (UINT text : kPolicyTexts)
        ::SendMessageW(existing, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(text).c_str()));
    ::SendMessageW(existing, CB_SETCURSEL, o.m_overwrite, 0);
    ::CheckRadioButton(m_hWnd, kFolderRadio, kBesideRadio, o.m_useOutputFolder ? kFolderRadio : kBesideRadio);
    Check(m_hWnd, kKeepTimeBox, o.m_keepModified);
    Check(m_hWnd, kReplaceBox, o.m_replaceOriginals);
    Check(m_hWnd, kKeepCatalogBox, o.m_keepCatalogInfo);
    Check(m_hWnd, kKeepMetadataBox, o.m_keepMetadata);
    return TRUE;
}

// The folder controls can be used when the output goes to a chosen folder and not beside the
// sources. Runs at each showing of the page and at a click on either radio button.
void CConvertOptionsDialog::UpdateFolderControls()
{
    const bool folder = Checked(m_hWnd, kFolderRadio);
    ::EnableWindow(Item(m_hWnd, kFolderCombo), folder);
    ::EnableWindow(Item(m_hWnd, kBrowse), folder);
}

BOOL CConvertOptionsDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
    UpdateFolderControls();
    return CPropertyPage::OnSetActive();
}

void CConvertOptionsDialog::OnBrowse()
{
    WCHAR path[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, path, kMaxPath);
    if (!m_operation->BrowseForFolder(m_hWnd, path))
        return;
    HWND combo = Item(m_hWnd, kFolderCombo);
    // A folder already in the list is selected there; a new one goes in at the top, so browsing
    // does not list a folder twice.
    LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path));
    if (at < 0)
        at = ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Leaves m_outputFolder as the single entry and selects it, so the combo is not empty after the
// clearing.
void CConvertOptionsDialog::OnClearHistory()
{
    HWND combo = Item(m_hWnd, kFolderCombo);
    SaveComboToRegistryList(combo, TRUE, 1, kHistoryBytes, m_operation->m_settingsKey.c_str(),
                            m_operation->m_historyValue.c_str());
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_operation->m_outputFolder.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// Takes over the page's settings. FALSE keeps the user on the page when the output folder does not
// pass. The boxes have been stored by then and are simply read again at the next try.
BOOL CConvertOptionsDialog::OnKillActive()
{
    CBatchConvert& o = *m_operation;
    o.m_keepModified = Checked(m_hWnd, kKeepTimeBox);
    o.m_replaceOriginals = Checked(m_hWnd, kReplaceBox);
    o.m_keepCatalogInfo = Checked(m_hWnd, kKeepCatalogBox);
    o.m_keepMetadata = Checked(m_hWnd, kKeepMetadataBox);
    o.m_useOutputFolder = Checked(m_hWnd, kFolderRadio);
    const LRESULT policy = ::SendDlgItemMessageW(m_hWnd, kExistingCombo, CB_GETCURSEL, 0, 0);
    // Without a selection the index is negative, and the former policy holds.
    if (policy >= 0)
        o.m_overwrite = static_cast<DWORD>(policy);
    WCHAR folder[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, folder, kMaxPath);
    // A folder that will not be used is not checked, and m_outputFolder keeps its value.
    if (o.m_useOutputFolder)
    {
        if (!o.CheckOutputFolder(folder, m_hWnd))
            return FALSE;
        // Comes after the check, so a refused folder does not get into the history.
        SaveFolderHistory(Item(m_hWnd, kFolderCombo), o.m_settingsKey, o.m_historyValue.c_str());
        // Made absolute, so that it still means the same folder when the current folder changes.
        o.m_outputFolder = AbsoluteFolder(folder);
    }
    return TRUE;
}

void CConvertOptionsDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kConvertHelp); }

// ---- the pages page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConvertPagesDialog, CPropertyPage)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CConvertPagesDialog::CConvertPagesDialog(CBatchConvert* operation)
    : CPropertyPage(kPagesTemplate, 0, kTextPagesTitle, kTextPagesSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

BOOL CConvertPagesDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const std::pair<int, UINT> icons[] = {{kFirstPageRadio, 4635}, {kAllPagesRadio, 4632}, {kPerSourceRadio, 4634},
                                          {kPerPageRadio, 4633}, {kAllInOneRadio, 4636}};
    // LoadIconW gives shared icons, which must not be destroyed. A missing icon leaves its button
    // without a picture.
    for (const auto& [radio, icon] : icons)
        if (HICON picture = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            ::SendDlgItemMessageW(m_hWnd, radio, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(picture));
    return TRUE;
}

// Sets the radio buttons at each showing, because the user may have gone back and chosen another
// format since the last one.
BOOL CConvertPagesDialog::OnSetActive()
{
    CBatchConvert& o = *m_operation;
    HWND sheet = GetSheetWindow();
    ::SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
    ::CheckRadioButton(m_hWnd, kAllPagesRadio, kFirstPageRadio,
                       o.m_pageSelection == kConvertFirstPage ? kFirstPageRadio : kAllPagesRadio);
    // In the order of the values of m_multiPageMode, which start at 1: mode 2 takes the entry at
    // index 1, kPerPageRadio.
    const int modes[] = {kPerSourceRadio, kPerPageRadio, kAllInOneRadio};
    // A format that holds one page per file leaves a file for each page as the single choice. The
    // other two buttons are disabled, and m_multiPageMode itself is not changed.
    if (o.m_multiPageFormat)
    {
        for (int id : modes)
            ::EnableWindow(Item(m_hWnd, id), TRUE);
        ::CheckRadioButton(m_hWnd, kPerSourceRadio, kAllInOneRadio, modes[std::clamp<DWORD>(o.m_multiPageMode, 1, 3) - 1]);
    }
    else
    {
        ::EnableWindow(Item(m_hWnd, kPerSourceRadio), FALSE);
        ::EnableWindow(Item(m_hWnd, kAllInOneRadio), FALSE);
        ::CheckRadioButton(m_hWnd, kPerSourceRadio, kAllInOneRadio, kPerPageRadio);
    }
    // Next reads Start; Back moves left by the change of width.
    m_startLabel.Apply(sheet, ToolText(kTextStartLabel), /*moveBack=*/true);
    return CPropertyPage::OnSetActive();
}

BOOL CConvertPagesDialog::OnKillActive()
{
    CBatchConvert& o = *m_operation;
    o.m_pageSelection = Checked(m_hWnd, kFirstPageRadio) ? kConvertFirstPage : kConvertAllPages;
    // Not taken over for a single-page format, so that a return to a multi-page format finds the
    // earlier choice again.
    if (o.m_multiPageFormat)
        o.m_multiPageMode = Checked(m_hWnd, kPerSourceRadio) ? kFilePerSource
                            : Checked(m_hWnd, kPerPageRadio) ? kFilePerPage
                                                             : kOneFileForAll;
    // The buttons are shared with the other pages, so their look is put back before another page
    // shows.
    m_startLabel.Restore(GetSheetWindow());
    return TRUE;
}

void CConvertPagesDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kConvertHelp); }

// ---- the progress page -------------------------------------------------------------------------

CConvertProgressDialog::CConvertProgressDialog(CBatchConvert* operation)
    : CBatchProgressPage(operation, kConvertProgressTemplate, kTextProgressTitle, kTextProgressSubtitle, kPerFileBar,
                         kOverallBar, kPathText, kCounterText, kConvertHelp),
      m_convert(operation)
{
}

// Prepares the run and can still refuse it. When originals are to be deleted, the first read-only
// one brings up a question: Yes covers the rest too, which is why the loop then ends, and No
// refuses the run before any file is converted.
bool CConvertProgressDialog::BeforeRun()
{
    m_convert->EnsureEncoderParams();
    ::SetDlgItemTextW(m_hWnd, kCounterText,
                      win32::Format(ToolText(kTextFileCounter).c_str(), 0, m_convert->GetFileCount()).c_str());
    if (m_convert->m_replaceOriginals)
        for (int i = 0; i < m_convert->GetFileCount(); ++i)
        {
            const DWORD a = ::GetFileAttributesW(EntryPathOf(m_convert->GetFile(i)).c_str());
            // A file whose attributes cannot be read is no reason to ask.
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY))
                continue;
            if (::MessageBoxW(m_hWnd, ToolText(kTextSomeReadOnly).c_str(), ToolText(kTextReadOnlyCaption).c_str(),
                              MB_YESNO) == IDYES)
                break;
            m_endedByQuestion = 1;
            return false;
        }
    return true;
}

// Converts the file at this index. ConvertFile sets stop when the combined output was refused, and
// the run is then stopped here.
void CConvertProgressDialog::ProcessFile(int index)
{
    int stop = 0;
    m_convert->ConvertFile(index, m_fileBar.GetSafeHwnd(), m_hWnd, &stop);
    if (stop)
        StopRun();
}
