// The picture tools' shared output: settings, output names, existing and
// read-only files, one file's processing, and the options dialog.
#include "Products/Lumio/batch/tools/BatchToolOutput.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <algorithm>

using namespace batchtools;

namespace tooloutput
{
// Turns one picture at a time into an output file and holds the choices that steer this. Load and
// Save move those choices between the object and the registry, while the options dialog edits the
// same object in place. ProcessFile derives the output name, settles clashes with existing or
// read-only files, then hands SaveImage a request whose page callback decodes each page and passes
// it to the tool's own step. Answers meant for all files stay in the object, so later files are
// handled without asking. Failures can leave a line in the tool's error list.
constexpr int kLoadMode = 2, kDeepBits = 64;
constexpr int kModeReplace = 4546, kModeBeside = 4544, kModeFolder = 4547, kFolderCombo = 4513, kBrowseButton = 4284,
              kOverwriteList = 4497, kKeepModifiedBox = 4499, kCloseBox = 4504, kRememberBox = 4500,
              kEncoderButton = 4491, kHelpButton = 9;
// The policies' texts: ask, skip, replace, a free name.
constexpr UINT kOverwriteTexts[] = {4097, 4131, 4126, 4124};
// OnInitDialog fills the folder list from this value and OnOK saves it there, so both must use the
// same name. It lies under the tool's own settings key.
constexpr LPCWSTR kHistoryValue = u"BatchRotateHistDstFolders";

// A folder of that name counts as well, so the name is taken either way.
bool Exists(const std::u16string& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool IsReadOnly(const std::u16string& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
// The path without its extension and the extension with its ".", the
// extension only in the file name.
void SplitExtension(const std::u16string& path, std::u16string* stem, std::u16string* extension)
{
    // A dot before the last slash belongs to a folder. In "/pics.old/scan" the dot is at 5 and the
    // slash at 9, so the whole path is the stem and the extension is empty; "/pics/a.b.jpg" splits
    // into "/pics/a.b" and ".jpg".
    const size_t slash = path.rfind(u'/'), dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
    {
        *stem = path;
        extension->clear();
        return;
    }
    *stem = path.substr(0, dot);
    *extension = path.substr(dot);
}
HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        ::EnableWindow(Item(dialog, id), on ? TRUE : FALSE);
}
// The question of the four buttons: its answer.
int Ask(UINT text, UINT title, const std::u16string& name, HWND owner)
{
    QuestionBoxParams params;
    // The text is a format that takes the file name; the title is used as it stands.
    params.Set(win32::Format(ToolText(text).c_str(), name.c_str()).c_str(), ToolText(title).c_str(),
               AfxGetResourceHandle());
    QuestionBox(&params, owner, AfxGetResourceHandle());
    return params.result;
}
// The full-size picture of a page: 16 bits a sample where the decoder gives
// them, else the 8-bit one; empty when it cannot be decoded.
CDIBPtr DecodePage(Image& image, int page, ImageWriteProgress progress, void* context)
{
    // Load takes no page number, so the page must be made current first.
    if (image.SetCurrentPage(page) != 0)
        return {};
    ImageLoadOptions options;
    options.mode = kLoadMode;
    options.bitsPerPixel = kDeepBits;
    options.keepDeep = true;
    options.progress = progress;
    options.progressContext = context;
    if (!image.Load(options))
        return {};
    CDIBPtr picture = image.GetPageDeepDIB(page);
    return picture.IsNull() ? image.GetPageDIB(page) : picture;
}
} // namespace tooloutput

using namespace tooloutput;

// Runs a change on a file that is already written, with its read-only mark lifted for that time,
// and returns the change's own answer. The write time, when wanted, and the mark are put back
// whatever that answer is.
int batchtools::RewriteWrittenFile(const std::u16string& path, bool keepDate, const std::function<int()>& change)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    WIN32_FILE_ATTRIBUTE_DATA before{};
    // Read before the change runs, because the change moves the write time. When the query fails,
    // no time is put back later.
    const bool haveTime = keepDate && ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &before) != FALSE;
    const int answer = change();
    if (haveTime)
    {
        // The file is opened only after the change has returned, so the change is free to replace
        // the file under this path. If the open fails the new time simply stays.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime);
            ::CloseHandle(file);
        }
    }
    // Last, because a file marked read-only could not be opened for writing to set its time.
    if (readOnly)
        ::SetFileAttributesW(path.c_str(), attributes);
    return answer;
}

// ---- the settings ------------------------------------------------------------------------------

CBatchToolOutput::CBatchToolOutput(CBatchOperation* tool, const ToolOutputValues& values)
    : m_tool(tool), m_values(values)
{
}

// Fills the settings from the registry, with a fallback for each value that is not stored, and
// forgets the answers for all existing outputs given earlier. The encoder block is read from the
// same key.
void CBatchToolOutput::Load(const std::u16string& settingsKey, const std::u16string& defaultFolder)
{
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    const auto get = [&](LPCWSTR name, int fallback, int high) {
        // Keeps a stored number inside the range the switches and lists expect. For a high of 1, a
        // stored 7 becomes 1, and 0xFFFFFFFF turns into -1 and then 0.
        return std::clamp(static_cast<int>(key.GetDWORD(name, static_cast<DWORD>(fallback))), 0, high);
    };
    fileOutput = get(m_values.fileOutput, kOutputBesideSource, kOutputInFolder);
    overwrite = get(m_values.overwrite, kOverwriteAsk, kOverwriteFreeName);
    keepLastModified = get(m_values.keepDate, 0, 1);
    closeWhenDone = get(m_values.autoClose, 0, 1);
    keepCatalogInfo = get(m_values.catalog, 1, 1);
    keepMetadata = get(m_values.metadata, 1, 1);
    outputFolder = defaultFolder;
    // The buffer belongs to this method and is freed below, after its text has been copied. A
    // stored but empty folder leaves the default in place.
    if (BYTE* folder = key.GetStringValue(m_values.folder))
    {
        const std::u16string stored(reinterpret_cast<const WCHAR*>(folder));
        if (!stored.empty())
            outputFolder = stored;
        delete[] folder;
    }
    encoderParams.reset(LoadEncoderParams(settingsKey.c_str(), m_values.encoder, kJpegFormatId, HKEY_CURRENT_USER));
    overwriteAll = skipAll = 0;
}

// Writes the plain settings only. The encoder block has its own method, since the dialog stores it
// as soon as it is confirmed, and the answers for all files are not stored.
void CBatchToolOutput::Save(const std::u16string& settingsKey) const
{
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    key.SetDWORD(m_values.fileOutput, static_cast<DWORD>(fileOutput));
    key.SetDWORD(m_values.overwrite, static_cast<DWORD>(overwrite));
    key.SetDWORD(m_values.keepDate, static_cast<DWORD>(keepLastModified));
    key.SetDWORD(m_values.autoClose, static_cast<DWORD>(closeWhenDone));
    key.SetDWORD(m_values.catalog, static_cast<DWORD>(keepCatalogInfo));
    key.SetDWORD(m_values.metadata, static_cast<DWORD>(keepMetadata));
    key.SetString(m_values.folder, outputFolder.c_str());
}

void CBatchToolOutput::SaveEncoderBlock(const std::u16string& settingsKey) const
{
    if (encoderParams)
        SaveEncoderParams(settingsKey.c_str(), m_values.encoder, kJpegFormatId, encoderParams.get(), HKEY_CURRENT_USER);
}

// ---- names and existing files ------------------------------------------------------------------

std::u16string CBatchToolOutput::GetOutputName(const std::u16string& source) const
{
    switch (fileOutput)
    {
    case kOutputBesideSource:
    {
        // For example "/pics/a.jpg" with the suffix "x" becomes "/pics/a_x.jpg". The extension
        // stays as it was, so the name still fits the source's format.
        std::u16string stem, extension;
        SplitExtension(source, &stem, &extension);
        return stem + u"_" + suffix + extension;
    }
    case kOutputInFolder:
    {
        std::u16string folder = AbsoluteFolder(outputFolder);
        // The slash is added only where it is lacking, as a folder such as a root may already end
        // in one.
        if (!folder.empty() && folder.back() != u'/')
            folder += u'/';
        return folder + FileNameOfPath(source);
    }
    // Writing over the source gives the source's own path, which SaveImage recognises as in place
    // by comparing the two.
    default: return source;
    }
}

// Decides whether the output may be written; false means the file is to be skipped. With the free
// name policy the caller's path is changed, so the caller must go on with that path and not with
// the one it passed.
bool CBatchToolOutput::CheckOutputExists(std::u16string* output, HWND owner)
{
    // An output that does not exist needs no policy. An earlier answer to write all is tested
    // before the one to skip all, and both come before the chosen policy.
    if (overwriteAll || !Exists(*output))
        return true;
    if (skipAll)
        return false;
    switch (overwrite)
    {
    case kOverwriteAsk:
        switch (Ask(kTextExistsQuestion, kTextExistsTitle, FileNameOfPath(*output), owner))
        {
        case kAnswerWrite: return true;
        case kAnswerWriteAll: overwriteAll = 1; return true;
        case kAnswerSkipAll: skipAll = 1; return false;
        // Any other answer, a plain skip among them, leaves this file alone and is not remembered.
        default: return false;
        }
    case kOverwriteSkip: return false;
    case kOverwriteReplace: return true;
    case kOverwriteFreeName:
    {
        std::u16string stem, extension;
        SplitExtension(*output, &stem, &extension);
        for (int n = kFirstFreeNumber; n <= kLastFreeNumber; ++n)
        {
            // The number goes before the extension: with n at 5, "/out/a.jpg" is tried as
            // "/out/a_5.jpg". The first name not taken wins.
            const std::u16string candidate = stem + win32::Format(u"_%d", n) + extension;
            if (!Exists(candidate))
            {
                *output = candidate;
                return true;
            }
        }
        // No free name is left: the file is skipped, nothing replaced.
        return false;
    }
    default: return false;
    }
}

// ---- one file ----------------------------------------------------------------------------------

int CBatchToolOutput::ProcessFile(int index, CBatchProgressPage* page, const ToolFileStep& step)
{
    // Returns 1 when the file was written and 0 when it was skipped or failed, so a caller can add
    // up the results. Messages name the source, not the output.
    const DirEntryRefCountPtr entry = m_tool->GetFile(index);
    if (entry.IsNull())
        return 0;
    const std::u16string source = EntryPathOf(entry);
    std::u16string output = GetOutputName(source);
    HWND owner = page ? page->GetSafeHwnd() : nullptr;
    // Belongs to this one file; a value left from the file before would hide this file's failure
    // line.
    m_stepLine = false;
    // An existing output, or a read-only source written over.
    if (fileOutput != kOutputOverSource)
    {
        // The path may come back changed to a free name, so the checks and the request below use
        // it only after this call.
        if (!CheckOutputExists(&output, owner))
        {
            // A step without a text for this case skips the file with no line.
            if (step.existsText)
                m_tool->AddError(step.existsText, source);
            return 0;
        }
    }
    else if (IsReadOnly(source))
    {
        // These two answers are separate from those for existing outputs, so agreeing to replace
        // outputs does not also agree to write over read-only sources.
        if (skipAllReadOnly)
        {
            m_tool->AddError(kTextReadOnlySkipped, source);
            return 0;
        }
        // Writing all is remembered, while an answer for this file alone goes on through the
        // default case and the next read-only source is asked about again. SaveImage lifts the
        // mark for the replacement and puts it back.
        if (!overwriteAllReadOnly)
            switch (Ask(kTextReadOnlyQuestion, kTextReadOnlyTitle, FileNameOfPath(source), owner))
            {
            case kAnswerWriteAll: overwriteAllReadOnly = 1; break;
            case kAnswerSkip: m_tool->AddError(kTextReadOnlySkipped, source); return 0;
            case kAnswerSkipAll:
                skipAllReadOnly = 1;
                m_tool->AddError(kTextReadOnlySkipped, source);
                return 0;
            default: break;
            }
    }
    // Nothing can be written on an optical disc.
    if (IsOnCDROMDrive(FolderOfPath(output)))
    {
        m_tool->AddError(kTextOnOpticalDrive, source);
        return 0;
    }
    // The image is owned here and must outlive SaveImage, since the request and the page callback
    // hold only a pointer or reference to it.
    std::unique_ptr<Image> image(entry->OpenImage(/*flags=*/1));
    if (!image || image->ReadAllPageInfo() != 0)
    {
        if (step.openFailureText)
            m_tool->AddError(step.openFailureText, source);
        return 0;
    }
    SaveImageRequest request;
    request.entry = entry;
    request.sourcePath = source;
    request.targetPath = output;
    request.picture = image.get();
    request.pageCount = image->GetPageCount();
    request.keepDate = keepLastModified != 0;
    request.withMetadata = keepMetadata != 0;
    // The block was loaded for the JPEG encoder, so another format gets none.
    request.encoderParams =
        static_cast<uint32_t>(image->GetImageType()) == kJpegFormatId ? encoderParams.get() : nullptr;
    request.changed = m_tool->GetChangedTable();
    request.added = m_tool->GetAddedTable();
    request.host = m_tool->GetHost();
    request.progress = page ? &CBatchProgressPage::ProgressCallback : nullptr;
    request.progressContext = page;
    // SaveImage calls this for each page while it runs, so the references to locals stay valid. An
    // empty picture makes it give up the file before the target has been touched.
    request.page = [&](int p) -> CDIBPtr {
        if (!m_tool->CheckMetadataSupport(image.get(), index, owner, static_cast<DWORD>(image->GetImageType())))
        {
            m_stepLine = true; // the loss question's answer left its line
            return {};
        }
        CDIBPtr decoded = DecodePage(*image, p, request.progress, request.progressContext);
        if (decoded.IsNull() || !step.picture)
            return {};
        return step.picture(*image, p, decoded);
    };
    SaveImageResult result;
    // An empty error text means a page was not delivered or the original could not be kept. The
    // general failure line is then left out if the metadata question already wrote one or the user
    // cancelled.
    if (!CImageOperationHelper::SaveImage(request, result))
    {
        if (IsOnCDROMDrive(source))
            m_tool->AddError(kTextOnOpticalDrive, source);
        else if (!result.errorText.empty())
            m_tool->AddErrorText(result.errorText, source);
        else if (!m_stepLine && !(page && page->Cancelled()) && step.writeFailureText)
            m_tool->AddError(step.writeFailureText, source);
        return 0;
    }
    // Runs before the rescan, so that the rescan reads the file with the step's last changes in
    // it.
    if (step.afterWrite)
        step.afterWrite(result.written);
    if (CDataManager* data = m_tool->GetDataManager())
    {
        CatalogInfo info;
        // Read before the rescan: when the source was written over, both entries stand for the
        // same file, and its catalog information has to be in hand before the file is read anew.
        const bool haveInfo = keepCatalogInfo && CMetadataUtility::GetCatalogInfo(entry, info);
        const DirEntryRefCountPtr written = data->GetDirEntry(result.written.c_str());
        m_tool->RescanFile(written, TRUE, TRUE);
        // With the setting off, the call still matters: a source written over then has its catalog
        // information cleared.
        CImageOperationHelper::TransferCatalogInfo(entry, result.written, haveInfo ? &info : nullptr,
                                                   keepCatalogInfo != 0, /*addToCatalog=*/false, data);
    }
    m_tool->GetWrittenFiles().push_back(result.written);
    return 1;
}

// ---- the options dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchToolOptionsDialog, CDialog)
ON_BN_CLICKED(4546, OnMode)
ON_BN_CLICKED(4544, OnMode)
ON_BN_CLICKED(4547, OnMode)
ON_BN_CLICKED(4284, OnBrowse)
ON_BN_CLICKED(4491, OnEncoder)
ON_BN_CLICKED(9, OnHelpButton)
END_MESSAGE_MAP()

CBatchToolOptionsDialog::CBatchToolOptionsDialog(const ToolOptionsControls& controls, CBatchOperation* tool,
                                                 CBatchToolOutput* output, const std::u16string& settingsKey,
                                                 int* saveSettings, CWnd* parent)
    : CDialog(controls.templateId, parent), m_controls(controls), m_tool(tool), m_output(output),
      m_settingsKey(settingsKey), m_saveSettings(saveSettings)
{
}

BOOL CBatchToolOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CBatchToolOutput& o = *m_output;
    Check(m_hWnd, kKeepModifiedBox, o.keepLastModified);
    Check(m_hWnd, kCloseBox, o.closeWhenDone);
    Check(m_hWnd, kRememberBox, *m_saveSettings);
    Check(m_hWnd, m_controls.catalogBox, o.keepCatalogInfo);
    Check(m_hWnd, m_controls.metadataBox, o.keepMetadata);
    // The order is that of the output modes, as the index is compared with the stored mode: 0 over
    // the source, 1 beside it, 2 in a folder.
    const int modes[] = {kModeReplace, kModeBeside, kModeFolder};
    for (int i = 0; i < 3; ++i)
        Check(m_hWnd, modes[i], i == std::clamp(o.fileOutput, 0, 2));
    FillFolderHistory(Item(m_hWnd, kFolderCombo), m_settingsKey, kHistoryValue, o.outputFolder);
    HWND list = Item(m_hWnd, kOverwriteList);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // The position in this list is the policy's number, which OnOK reads back as it stands.
    // Reordering the texts would change what a stored setting means.
    for (UINT text : kOverwriteTexts)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(text).c_str()));
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(o.overwrite, 0, 3)), 0);
    // False keeps the folder that was just filled in, instead of selecting the first one of the
    // history.
    UpdateEnabled(false);
    return TRUE;
}

// Makes the controls follow the chosen mode. The folder controls serve the folder mode only, and
// the policy for existing files serves the two modes that write a new file.
void CBatchToolOptionsDialog::UpdateEnabled(bool selectFirstFolder)
{
    const bool beside = Checked(m_hWnd, kModeBeside), folder = Checked(m_hWnd, kModeFolder);
    Enable(m_hWnd, {kFolderCombo, kBrowseButton}, folder);
    Enable(m_hWnd, {kOverwriteList}, folder || beside);
    if (folder && selectFirstFolder)
        ::SendDlgItemMessageW(m_hWnd, kFolderCombo, CB_SETCURSEL, 0, 0);
}

void CBatchToolOptionsDialog::OnMode() { UpdateEnabled(true); }

void CBatchToolOptionsDialog::OnBrowse()
{
    // The buffer goes in with the folder now in the box and comes back with the chosen one, which
    // is then put first in the list and selected. On a cancel the box is left as it was.
    WCHAR path[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, path, kMaxPath);
    if (!m_tool->BrowseForFolder(m_hWnd, path))
        return;
    HWND combo = Item(m_hWnd, kFolderCombo);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CBatchToolOptionsDialog::OnEncoder()
{
    int index = 0;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(kJpegFormatId, &index);
    CBatchToolOutput& o = *m_output;
    // Loaded here only if the settings hold no block yet, so earlier edits are not overwritten by
    // the stored ones.
    if (!o.encoderParams)
        o.encoderParams.reset(
            LoadEncoderParams(m_settingsKey.c_str(), o.Values().encoder, kJpegFormatId, HKEY_CURRENT_USER));
    // The encoder's dialog works directly on the block the settings own; no copy has to be handed
    // back.
    BYTE* block = o.encoderParams.get();
    if (!encoder || !block || encoder->ShowEncodeParamsDialog(kJpegFormatId, m_hWnd, block) == IEP_MISSING)
        return;
    // Stored at once when the encoder's dialog was confirmed.
    if (reinterpret_cast<const DWORD*>(block)[1] & 1)
        o.SaveEncoderBlock(m_settingsKey);
}

void CBatchToolOptionsDialog::OnHelpButton() { ShowToolHelp(*m_tool, m_hWnd, m_controls.helpContext); }

void CBatchToolOptionsDialog::OnOK()
{
    CBatchToolOutput& o = *m_output;
    // With neither the folder nor the beside button checked, the mode is writing over the source.
    const int mode = Checked(m_hWnd, kModeFolder)   ? kOutputInFolder
                     : Checked(m_hWnd, kModeBeside) ? kOutputBesideSource
                                                    : kOutputOverSource;
    WCHAR folder[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, folder, kMaxPath);
    // The controls first: a folder refused keeps them and the dialog.
    o.fileOutput = mode;
    // Without a selection the list answers CB_ERR, which is -1, and the former policy stays.
    const LRESULT policy = ::SendDlgItemMessageW(m_hWnd, kOverwriteList, CB_GETCURSEL, 0, 0);
    if (policy >= 0)
        o.overwrite = static_cast<int>(policy);
    o.keepLastModified = Checked(m_hWnd, kKeepModifiedBox) ? 1 : 0;
    o.closeWhenDone = Checked(m_hWnd, kCloseBox) ? 1 : 0;
    *m_saveSettings = Checked(m_hWnd, kRememberBox) ? 1 : 0;
    o.keepCatalogInfo = Checked(m_hWnd, m_controls.catalogBox) ? 1 : 0;
    o.keepMetadata = Checked(m_hWnd, m_controls.metadataBox) ? 1 : 0;
    // Only the folder mode needs a usable folder, so the other modes neither check it nor change
    // the stored folder and its history.
    if (mode == kOutputInFolder)
    {
        o.outputFolder = folder;
        if (!m_tool->CheckOutputFolder(folder, m_hWnd))
            return;
        // Saved only after the check, so a refused folder does not enter the history.
        SaveFolderHistory(Item(m_hWnd, kFolderCombo), m_settingsKey, kHistoryValue);
    }
    EndDialog(IDOK);
}
