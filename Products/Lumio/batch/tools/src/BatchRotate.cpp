// The batch rotate tool: its settings, wizard pages and the turning of one file.
#include "Products/Lumio/batch/tools/BatchRotate.h"

#include "Common/foundation/DibView.h"
#include "Common/foundation/FileOps.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"
#include "Products/Lumio/browser/Rotate.h"

#include <algorithm>

using namespace batchtools;

namespace rotatetool
{
// Texts.
enum RotateText : UINT
{
    kTextCaption = 4181,
    kTextFileLabel = 4184,
    kTextFinishTitle = 4185,
    kTextFinishSubtitle = 4186,
    kTextSourceTitle = 4191,
    kTextPictureLabel = 4194,
    kTextNoOperation = 4197,
    kTextProgressTitle = 4198,
    kTextProgressSubtitle = 4199,
    kTextStart = 4200,
    kTextBesideSuffix = 4201,
    kTextSourceSubtitle = 4202,
    kTextBack = 4093,
    kTextNext = 4092,
    kTextExists = 4094,
    kTextExistsTitle = 4095,
    kTextReadOnly = 4003,
    kTextReadOnlyTitle = 4136,
    kTextNothingToDo = 4132,
    kTextReadOnlySkipped = 4073,
    kTextCannotWrite = 4183,
    kTextCannotReplace = 4059,
};
// Templates and controls.
constexpr UINT kSourceTemplate = 4611, kFinishTemplate = 4612, kOptionsTemplate = 4613, kProgressTemplate = 4614;
constexpr int kPreview = 4327, kNoPreview = 4564, kApplyAll = 4501, kAllPagesBox = 4502, kFileText = 4302,
              kIndexText = 4319, kOptionsButton = 4325;
constexpr int kFileBar = 4330, kOverallBar = 4331, kPathText = 4301, kCounterText = 4313, kErrorEdit = 4310;
constexpr int kForceBox = 4506, kModeReplace = 4546, kModeBeside = 4544, kModeFolder = 4547, kFolderCombo = 4513,
              kBrowseButton = 4284, kOverwriteList = 4497, kKeepModifiedBox = 4499, kUsePreviousBox = 4509,
              kCloseBox = 4504, kRememberBox = 4500, kKeepCatalogBox = 4694, kKeepMetadataBox = 4693;
// The position in this list is the policy value itself: the options dialog fills its list in this
// order, selects entry m_overwrite and stores the selected index back. Reordering the texts would
// change what a stored setting means.
constexpr UINT kOverwriteTexts[] = {4097, 4131, 4126, 4124};
constexpr DWORD kHelpContext = 5500, kOptionsHelpContext = 5550;
constexpr int kButtonGapToNext = 5;
constexpr uint32_t kFormatJpeg = 0x47504A; // "JPG"
constexpr uint16_t kTagOrientation = 274;
constexpr int kBlock = 16; // lossless turns need whole blocks of this many pixels
// Bounds the search for a free name in OutputPath, which tries the suffixes _2 to _98.
constexpr int kLastNumber = 98;
constexpr DWORD kOpenThroughFolder = 1;
constexpr int kLoadMode = 2, kDeepBits = 64;
constexpr int kPreviewBits = 24;

// The operation buttons and their icons, by code 1 to 8.
struct OperationButton
{
    // The value kept in m_currentOperation, in the file records and in the settings; the other two
    // fields are resource ids.
    DWORD code;
    int button;
    UINT icon;
};
// Buttons, icons and codes are tied together only here. A new button also needs an id inside the
// ON_COMMAND_RANGE of the source page, or its clicks never reach OnOperation.
constexpr OperationButton kOperationButtons[] = {
    {kRotateLeft, 4493, 4643},      {kRotate180, 4492, 4642},       {kRotateRight, 4494, 4644},
    {kRotateByExif, 4495, 4645},    {kMirrorLeftRight, 4486, 4637}, {kMirrorTopBottom, 4489, 4640},
    {kRotateTranspose, 4487, 4638}, {kRotateTransverse, 4488, 4639},
};

// The settings' value names.
constexpr LPCWSTR kForce = u"BatchRotateForce", kSaveLastModified = u"BatchRotateSaveLastModified",
                  kFileOutput = u"BatchRotateFileOutput", kOverwrite = u"BatchRotateOverwrite",
                  kAutoClose = u"BatchRotateAutoClose", kUsePrevious = u"BatchRotateUsePreviousOperation",
                  kSaveDBInfo = u"BatchRotateSaveDBInfo", kSaveMetadata = u"BatchRotateSaveMetadata",
                  kApplyToAll = u"BatchRotateApplyToAll", kPrevious = u"BatchRotatePreviousOperation",
                  kValueOutputFolder = u"BatchRotateOutputFolder", kHistory = u"BatchRotateHistDstFolders";


// The path without and with its extension (".jpg", or empty).
void SplitExtension(const std::u16string& path, std::u16string* stem, std::u16string* extension)
{
    // A dot counts only within the file name and not as its first character. "a.b/c" has no
    // extension because the dot lies before the slash. Without a slash, npos + 1 wraps to 0, so
    // ".jpg" alone is also taken as a stem. The stem must not be the same string as the path,
    // since it is written before the extension is cut out.
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) || dot == slash + 1)
    {
        *stem = path;
        extension->clear();
        return;
    }
    *stem = path.substr(0, dot);
    *extension = path.substr(dot);
}

// True for folders as well as files. A path whose attributes cannot be read counts as absent.
bool Exists(const std::u16string& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads the first page's EXIF orientation. The result stays 0 when there is no EXIF block or no
// such tag, so callers can tell "not given" from 1, which means upright.
int ExifOrientation(Image& image)
{
    int orientation = 0;
    if (ExifMetadata* exif = image.GetExifMetadata(0))
        if (ExifMetadataItem* item = exif->Find(kTagOrientation))
            item->GetInteger(&orientation);
    return orientation;
}

// Turns are counted clockwise, so a left turn is Rotate270. Codes without a fixed turn give None:
// kRotateByExif has to be resolved first, and kRotateAsShown needs the orientation, which
// LosslessCodeOf takes as a parameter.
JpegTransform TransformOfOperation(DWORD operation)
{
    switch (operation)
    {
    case kRotateLeft: return JpegTransform::Rotate270;
    case kRotate180: return JpegTransform::Rotate180;
    case kRotateRight: return JpegTransform::Rotate90;
    case kMirrorLeftRight: return JpegTransform::MirrorLeftRight;
    case kMirrorTopBottom: return JpegTransform::MirrorTopBottom;
    case kRotateTranspose: return JpegTransform::Transpose;
    case kRotateTransverse: return JpegTransform::Transverse;
    default: return JpegTransform::None;
    }
}

// Operation 4 resolved by the picture's EXIF orientation; 0 when nothing applies.
DWORD ResolveByExif(Image& image)
{
    // With the EXIF rotate setting on, the decoded picture is already upright, so orientations 2
    // to 8 become kRotateAsShown: store what is seen. With it off, the turn must be made
    // explicitly, 6 giving a right turn and 8 a left turn.
    const int orientation = ExifOrientation(image);
    if (ReadExifRotateSetting())
        return orientation > 1 && orientation <= 8 ? kRotateAsShown : kRotateNone;
    if (orientation == 6)
        return kRotateRight;
    if (orientation == 8)
        return kRotateLeft;
    return kRotateNone;
}

// Puts the name into the text's placeholder, shows the question modally over the owner and returns
// the kAnswer code of the chosen button.
int AskFourButtons(HWND owner, UINT textId, const std::u16string& name, UINT titleId)
{
    const std::u16string message = win32::Format(ToolText(textId).c_str(), name.c_str());
    QuestionBoxParams params;
    params.Set(message.c_str(), ToolText(titleId).c_str(), AfxGetResourceHandle());
    QuestionBox(&params, owner, AfxGetResourceHandle());
    return params.result;
}

HBITMAP LoadToolBitmap(UINT id) { return ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }
} // namespace rotatetool

using namespace rotatetool;

// Gives the transform code for the lossless path, or -1 when the operation has none and the
// general path must do the work. kRotateAsShown is tested first because its transform comes from
// the picture's orientation and not from the table of fixed turns.
int LosslessCodeOf(DWORD operation, int exifOrientation)
{
    if (operation == kRotateAsShown)
        return static_cast<int>(JpegTransformOfOrientation(exifOrientation));
    if (operation == kRotateNone || operation == kRotateByExif || operation > kRotateAsShown)
        return -1;
    return static_cast<int>(TransformOfOperation(operation));
}

// ---- the operation ---------------------------------------------------------------------------

CBatchRotate::CBatchRotate(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                           LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile)
{
    // Both bitmaps belong to this object and are lent to the wizard sheet in Run, so they are
    // freed only in the destructor, after the sheet is gone.
    m_watermark = LoadToolBitmap(4277);
    m_header = LoadToolBitmap(4276);
}

CBatchRotate::~CBatchRotate()
{
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

// Sets defaults first, then overlays the stored values, then builds one record per file. The order
// matters: SetFiles must come before GetFileCount is asked, and the previous operation must be
// checked before it is copied into the records.
void CBatchRotate::LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                                CDirRefTable* files)
{
    // This box is not read from the settings; it starts checked on each run.
    m_rememberSettings = 1;
    m_keepCatalogInfo = 1;
    m_keepMetadata = 1;
    // The answers "write all" and "skip all" hold for one run only, so they are cleared here and
    // never stored.
    m_overwriteAll = m_skipAll = m_applyToAll = m_allPages = m_currentOperation = m_closeWhenDone = 0;
    m_outputFolder = defaultOutputFolder;
    m_settingsKey = settingsKey;
    SetFiles(files);
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    // With a single file the flag stays 0 and the stored choice is not consulted.
    if (GetFileCount() > 1)
        m_applyToAll = key.GetDWORD(kApplyToAll, 1);
    m_forceLossless = key.GetDWORD(kForce, 1);
    m_keepLastModified = key.GetDWORD(kSaveLastModified, 0);
    m_outputMode = key.GetDWORD(kFileOutput, kOutputReplace);
    m_overwrite = key.GetDWORD(kOverwrite, kOverwriteAsk);
    m_closeWhenDone = key.GetDWORD(kAutoClose, 0);
    m_usePrevious = key.GetDWORD(kUsePrevious, 1);
    m_keepCatalogInfo = key.GetDWORD(kSaveDBInfo, 1);
    m_keepMetadata = key.GetDWORD(kSaveMetadata, 1);
    m_previousOperation = key.GetDWORD(kPrevious, kRotateNone);
    // Stored numbers may be out of range. The three checks fall back to a default, so later code
    // can use the mode, the policy and the operation as plain codes.
    if (m_outputMode > kOutputFolder)
        m_outputMode = kOutputReplace;
    if (m_overwrite > kOverwriteNumbered)
        m_overwrite = kOverwriteAsk;
    if (m_previousOperation > kRotateTransverse)
        m_previousOperation = kRotateNone;
    DWORD size = 0;
    // The returned buffer is owned here and freed with delete[]. An empty stored folder leaves the
    // caller's default in place.
    if (BYTE* folder = key.GetStringValue(kValueOutputFolder, &size))
    {
        const std::u16string stored(reinterpret_cast<const WCHAR*>(folder),
                                    std::char_traits<char16_t>::length(reinterpret_cast<const WCHAR*>(folder)));
        if (!stored.empty())
            m_outputFolder = stored;
        delete[] folder;
    }
    if (m_usePrevious)
        m_currentOperation = m_previousOperation;
    // Each file starts with the remembered operation, or none, and with only its first page marked
    // for turning. The records are indexed like the file list.
    m_records.assign(static_cast<size_t>(GetFileCount()), RotateFile{m_currentOperation, 0});
}

// Writes the values LoadSettings reads back. Run calls it only after the wizard was finished with
// the remember box checked.
void CBatchRotate::SaveSettings(BOOL moreThanOneFile)
{
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kForce, m_forceLossless);
    key.SetDWORD(kSaveLastModified, m_keepLastModified);
    key.SetDWORD(kFileOutput, m_outputMode);
    key.SetDWORD(kOverwrite, m_overwrite);
    key.SetDWORD(kAutoClose, m_closeWhenDone);
    key.SetDWORD(kUsePrevious, m_usePrevious);
    key.SetDWORD(kSaveDBInfo, m_keepCatalogInfo);
    key.SetDWORD(kSaveMetadata, m_keepMetadata);
    // A single-file run has the box disabled and the flag at 0; writing that would wipe out the
    // choice made for several files.
    if (moreThanOneFile)
        key.SetDWORD(kApplyToAll, m_applyToAll);
    // The operation offered next time is the common one if it applied to all files, otherwise the
    // one recorded for the last file. The emptiness test protects back(), which needs at least one
    // record.
    const DWORD previous = m_applyToAll || m_records.empty() ? m_currentOperation : m_records.back().operation;
    key.SetDWORD(kPrevious, previous);
    key.SetString(kValueOutputFolder, m_outputFolder.c_str());
}

// Loads the settings, shows the wizard and saves the settings if it was finished. The pages live
// on this stack frame and hold a pointer to this object, so they are valid exactly as long as the
// modal loop needs them.
INT_PTR CBatchRotate::Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                          CDirRefTable* files)
{
    LoadSettings(settingsKey, defaultOutputFolder, files);
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, m_watermark, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    CBatchRotateDialog source(this);
    CBatchRotateProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kErrorEdit, kHelpContext);
    sheet.AddPage(&source);
    sheet.AddPage(&progress);
    sheet.AddPage(&finish);
    // A window class must be registered before a dialog that contains such a control is created,
    // so this precedes DoModal.
    RegisterDibViewClass(AfxGetResourceHandle());
    // Paired with RestoreFolder below. Any new early return between the two must restore the
    // folder as well.
    EnterFilesFolder();
    const INT_PTR result = sheet.DoModal();
    if (result == ID_WIZFINISH && m_rememberSettings)
        SaveSettings(files && files->GetCount() > 1);
    RestoreFolder();
    return result;
}

// Works out where the turned file goes and settles conflicts with an existing file, asking the
// user if the policy says so. An empty result means the file is to be skipped. The existed flag is
// set only when a path is returned and says whether that path replaces a file.
std::u16string CBatchRotate::OutputPath(const std::u16string& source, HWND owner, bool* existed)
{
    std::u16string output;
    std::u16string stem, extension;
    SplitExtension(source, &stem, &extension);
    switch (m_outputMode)
    {
    case kOutputBeside: output = stem + ToolText(kTextBesideSuffix) + extension; break;
    case kOutputFolder:
    {
        // Only the file name is carried over, not the source's folder. Two sources of the same
        // name from different folders therefore meet at one target, and the second falls under the
        // overwrite policy once the first is written.
        std::u16string folder = m_outputFolder;
        if (!folder.empty() && folder.back() != u'/')
            folder += u'/';
        output = folder + FileNameOfPath(source);
        break;
    }
    default: output = source; break;
    }
    // Replacing the source is the purpose of its mode, so no question arises there. An earlier
    // "write all" passes the whole block, while an earlier "skip all" ends it before the policy is
    // looked at.
    if (m_outputMode != kOutputReplace && Exists(output) && !m_overwriteAll)
    {
        if (m_skipAll)
            return {};
        switch (m_overwrite)
        {
        case kOverwriteAsk:
            // The two "all" answers are kept in the operation and settle later conflicts without
            // another question. Any answer other than the write ones skips this file.
            switch (AskFourButtons(owner, kTextExists, FileNameOfPath(output), kTextExistsTitle))
            {
            case kAnswerWrite: break;
            case kAnswerWriteAll: m_overwriteAll = 1; break;
            case kAnswerSkipAll: m_skipAll = 1; return {};
            default: return {};
            }
            break;
        case kOverwriteSkip: return {};
        case kOverwriteReplace: break;
        case kOverwriteNumbered:
        {
            // With photo.jpg taken, photo_2.jpg is tried, then photo_3.jpg, and so on up to
            // photo_98.jpg; the first name not in use wins.
            SplitExtension(output, &stem, &extension);
            std::u16string numbered;
            for (int n = 2; n <= kLastNumber; ++n)
            {
                numbered = stem + win32::Format(u"_%d", n) + win32::Format(u"%s", extension.c_str());
                if (!Exists(numbered))
                    break;
            }
            // Every number taken: nothing is written over.
            if (Exists(numbered))
            {
                AddError(kTextCannotWrite, output);
                return {};
            }
            output = numbered;
            break;
        }
        default: break;
        }
    }
    *existed = m_outputMode == kOutputReplace || Exists(output);
    return output;
}

// Handles one file from start to end: picks the operation, opens the picture, resolves the EXIF
// choice, settles the target, asks about read-only files, then tries the lossless path and falls
// back to the general one. The page supplies the owner window, progress and cancelling; it may be
// null, and then no read-only question is asked.
void CBatchRotate::ProcessFile(int index, CBatchRotateProgressDialog* page)
{
    const size_t slot = static_cast<size_t>(index);
    // The common operation wins over the file's own record. An index past the records counts as 0,
    // no operation.
    DWORD operation = m_applyToAll ? m_currentOperation : (slot < m_records.size() ? m_records[slot].operation : 0);
    DirEntryRefCountPtr entry = GetFile(index);
    if (entry.IsNull())
        return;
    const std::u16string source = EntryPathOf(entry);
    if (operation == kRotateNone)
    {
        AddError(kTextNothingToDo, source);
        return;
    }
    std::unique_ptr<Image> image(entry->OpenImage(kOpenThroughFolder));
    // A nonzero result from ReadAllPageInfo is a failure; the page count and sizes used below
    // depend on it.
    if (!image || image->ReadAllPageInfo() != 0)
        return;
    // Taken before anything is written, because the lossless path clears and replaces these marks
    // on the target and needs the source's state to set them at the end.
    const DWORD attributes = ::GetFileAttributesW(source.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    const bool hidden = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
    // Resolved before OutputPath, so a picture that needs no turn does not raise an overwrite
    // question first.
    if (operation == kRotateByExif)
    {
        operation = ResolveByExif(*image);
        if (operation == kRotateNone)
        {
            AddError(kTextNothingToDo, source);
            return;
        }
    }
    HWND owner = page ? page->GetSafeHwnd() : nullptr;
    bool existed = false;
    const std::u16string output = OutputPath(source, owner, &existed);
    if (output.empty())
        return;
    // Nothing can be written on an optical disc.
    if (IsOnCDROMDrive(FolderOfPath(output)))
    {
        AddError(kTextOnOpticalDrive, source);
        return;
    }
    // Only replacing touches the source, so only then does its read-only mark matter. The two
    // "all" answers are kept on the page and apply to the files that follow.
    if (m_outputMode == kOutputReplace && readOnly && page)
    {
        if (page->m_skipReadOnlyAll)
        {
            AddError(kTextReadOnlySkipped, source);
            return;
        }
        if (!page->m_writeReadOnlyAll)
            switch (AskFourButtons(owner, kTextReadOnly, FileNameOfPath(source), kTextReadOnlyTitle))
            {
            case kAnswerWrite: break;
            case kAnswerWriteAll: page->m_writeReadOnlyAll = 1; break;
            // "Skip all" also skips this file, so it runs on into the default branch, which notes
            // the file in the error list.
            case kAnswerSkipAll: page->m_skipReadOnlyAll = 1; [[fallthrough]];
            default: AddError(kTextReadOnlySkipped, source); return;
            }
    }
    if (m_outputMode == kOutputReplace)
        existed = true;
    image->SetCurrentPage(0);
    const int width = image->GetOriginalWidth(0), height = image->GetOriginalHeight(0);
    // Sides of 4000 x 3008 are 250 and 188 whole blocks and pass by themselves. With 4000 x 3000
    // the height is 187.5 blocks, so the picture goes the lossless way only if the user has forced
    // it.
    const bool lossless = image->GetImageType() == static_cast<int>(kFormatJpeg) &&
                          ((width % kBlock == 0 && height % kBlock == 0) || m_forceLossless);
    // True means the file is settled, whether written or given up. Only false lets the general
    // path have a try.
    if (lossless && LosslessFile(index, operation, *image, source, output, existed, readOnly, hidden, page))
        return;
    // A cancelled transform must not be followed by the general path, which would start the same
    // file again and write it.
    if (lossless && page && page->Cancelled())
        return;
    GeneralFile(index, operation, *image, entry, source, output, page);
}

// Steps of the lossless path; false only when no plug-in offers the
// transform (the general path follows). Every failure is told here.
bool CBatchRotate::LosslessFile(int index, DWORD operation, Image& image, const std::u16string& source,
                                const std::u16string& output, bool existed, bool readOnly, bool hidden,
                                CBatchRotateProgressDialog* page)
{
    (void)index;
    // The decoder shows the picture upright: the turn starts from there.
    const int orientation = ExifOrientation(image);
    int code = LosslessCodeOf(operation, orientation);
    if (code < 0)
        return false;
    // The transform works on the stored pixels, but the user chose the turn while looking at the
    // upright picture. The orientation's transform is therefore combined with the chosen one:
    // orientation 6 needs 90 degrees to stand upright, and a right turn on top makes 180. For
    // kRotateAsShown the code already is the orientation's transform, so combining would apply it
    // twice.
    if (ReadExifRotateSetting() && operation != kRotateAsShown)
        code = static_cast<int>(
            ComposeJpegTransforms(JpegTransformOfOrientation(orientation), static_cast<JpegTransform>(code)));
    FILETIME lastWrite{};
    bool haveLastWrite = false;
    // The source's date has to be read now, since the source may be the very file that is replaced
    // below.
    if (m_keepLastModified)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        haveLastWrite = ::GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data) != FALSE;
        lastWrite = data.ftLastWriteTime;
    }
    WCHAR reserved[MAX_PATH * 4] = {};
    // With 0 as the unique number, Windows picks an unused name and creates an empty file under
    // it. Using the target's own folder keeps the new file on the same volume as the file it will
    // replace, and shows early whether the folder can be written.
    if (!::GetTempFileNameW(FolderOfPath(output).c_str(), u"vor", 0, reserved))
    {
        if (IsOnCDROMDrive(FolderOfPath(output)))
            AddError(kTextOnOpticalDrive, source);
        else
            AddError(kTextCannotWrite, output);
        return true;
    }
    // The transform writes the reserved name with the output's extension
    // (the metadata writer chooses by extension); the reserved name goes.
    std::u16string stem, extension;
    SplitExtension(output, &stem, &extension);
    // The extension is appended, not exchanged: a reserved vor1A2B.tmp becomes vor1A2B.tmp.jpg.
    // From here on this file must be deleted on every way out that does not move it into place.
    const std::u16string destination = std::u16string(reserved) + extension;
    ::DeleteFileW(reserved);
    const WCHAR* temporary = destination.c_str();
    std::string failure;
    // The result has three cases: negative means the transform is not offered and the general path
    // may follow, 0 means it failed with a message, and a positive value means the new file is
    // complete.
    const int done = TransformJpegLosslessly(source, temporary, static_cast<JpegTransform>(code),
                                             page ? &CBatchProgressPage::ProgressCallback : nullptr, page, &failure);
    if (done < 0)
    {
        ::DeleteFileW(temporary);
        return false;
    }
    if (done == 0)
    {
        // The message arrives as UTF-8 and is converted for the error list.
        AddErrorText(win32::Utf8ToUtf16(failure), output);
        ::DeleteFileW(temporary);
        return true;
    }
    FILETIME created{};
    bool haveCreated = false;
    // If the target exists, its read-only mark is lifted so that it can be replaced, and its
    // creation time is noted so that the new file can take it over. The full attributes are kept
    // for the failure branches, which put them back. A new target has neither to preserve.
    const DWORD outputAttributes = ::GetFileAttributesW(output.c_str());
    if (outputAttributes != INVALID_FILE_ATTRIBUTES)
    {
        ::SetFileAttributesW(output.c_str(), outputAttributes & ~FILE_ATTRIBUTE_READONLY);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        haveCreated = ::GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &data) != FALSE;
        created = data.ftCreationTime;
    }
    // Only an in-place turn destroys the source, so only then is the original saved. This must
    // come before the replacement, while the old content still exists. If it cannot be saved, the
    // new file is dropped, the marks are restored and the source stays as it was.
    const bool inPlace = output == source;
    COriginalsController* originals = m_data ? m_data->GetOriginalsController() : nullptr;
    if (inPlace && originals && !originals->SaveOriginal(source.c_str(), nullptr, TRUE))
    {
        ::DeleteFileW(temporary);
        if (outputAttributes != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(output.c_str(), outputAttributes);
        return true;
    }
    // The EXIF block is repaired in the new file before it takes the old one's place.
    if (m_keepMetadata)
        RepairTransformedExif(image, temporary);
    if (!ReplaceFileWithBackup(output.c_str(), temporary))
    {
        // The target keeps its old content, so the temporary file is removed and the lifted marks
        // are put back.
        AddError(kTextCannotReplace, output);
        ::DeleteFileW(temporary);
        if (outputAttributes != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(output.c_str(), outputAttributes);
        return true;
    }
    // The controller hears of the replacement only once it has succeeded.
    if (inPlace && originals)
        originals->AfterReplace(source.c_str(), 1);
    if (haveLastWrite || haveCreated)
    {
        // The times are set after the replacement, because the EXIF repair and the transform leave
        // fresh ones on the new file. The creation time comes from the file that was replaced and
        // the last write time from the source; a null pointer leaves that time as it is.
        HANDLE file = ::CreateFileW(output.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(file, haveCreated ? &created : nullptr, nullptr, haveLastWrite ? &lastWrite : nullptr);
            ::CloseHandle(file);
        }
    }
    // The read-only and hidden marks are the source's exactly.
    if (const DWORD now = ::GetFileAttributesW(output.c_str()); now != INVALID_FILE_ATTRIBUTES)
    {
        // Done after the times, since a read-only file cannot be opened for writing. Only these
        // two bits are changed; the target's other attributes stay.
        DWORD wanted = now & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        wanted |= (readOnly ? FILE_ATTRIBUTE_READONLY : 0) | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
        if (wanted != now)
            ::SetFileAttributesW(output.c_str(), wanted);
    }
    if (m_data)
    {
        DirEntryRefCountPtr written = m_data->GetDirEntry(output.c_str());
        if (!written.IsNull())
        {
            // A replaced file is reported as changed and a new one as added. The caller may pass
            // null for a table it does not want.
            CDirRefTable* table = existed ? m_changed : m_added;
            if (table)
                table->Add(written);
        }
        DirEntryRefCountPtr sourceEntry = m_data->GetDirEntry(source.c_str());
        CatalogInfo info;
        // The catalogue data is read before the rescan below, because for an in-place turn the
        // entry being rescanned stands for the same file.
        const bool haveInfo =
            m_keepCatalogInfo && !sourceEntry.IsNull() && CMetadataUtility::GetCatalogInfo(sourceEntry, info);
        RescanFile(written, TRUE, TRUE);
        if (!sourceEntry.IsNull())
            CImageOperationHelper::TransferCatalogInfo(sourceEntry, output, haveInfo ? &info : nullptr,
                                                 m_keepCatalogInfo != 0, /*addToCatalog=*/false, m_data);
    }
    return true;
}

// Decodes the pages, turns the pixels and has SaveImage write the file anew. It serves whatever
// the lossless path does not take. On failure it puts an entry in the error list and returns
// false.
bool CBatchRotate::GeneralFile(int index, DWORD operation, Image& image, const DirEntryRefCountPtr& entry,
                               const std::u16string& source, const std::u16string& output,
                               CBatchRotateProgressDialog* page)
{
    const size_t slot = static_cast<size_t>(index);
    const DWORD allPages = m_applyToAll ? m_allPages : (slot < m_records.size() ? m_records[slot].allPages : 0);
    const int pageCount = image.GetPageCount();
    // Counts the pages to turn from the front. In a five-page file without the all-pages choice it
    // is 1: page 0 is turned, and pages 1 to 4 are still passed on unturned so that the written
    // file keeps them.
    const int turned = allPages ? pageCount : 1;
    HWND owner = page ? page->GetSafeHwnd() : nullptr;
    SaveImageRequest request;
    request.entry = entry;
    request.sourcePath = source;
    request.targetPath = output;
    request.picture = &image;
    request.pageCount = pageCount;
    request.keepDate = m_keepLastModified != 0;
    request.withMetadata = m_keepMetadata != 0;
    // The tables go along with the request, which is why this path does not add to them itself as
    // the lossless one does.
    request.changed = m_changed;
    request.added = m_added;
    request.host = m_host;
    request.progress = page ? &CBatchProgressPage::ProgressCallback : nullptr;
    request.progressContext = page;
    // Supplies one page at a time; an empty picture signals failure. The lambda captures local
    // variables by reference, so it must not be kept beyond this function.
    request.page = [&](int p) -> CDIBPtr {
        if (!CheckMetadataSupport(&image, index, owner, static_cast<DWORD>(image.GetImageType())))
            return {};
        if (image.SetCurrentPage(p) != 0)
            return {};
        ImageLoadOptions options;
        options.mode = kLoadMode;
        // Asks for deep colour so that high-precision pictures are not cut down on the way. The
        // deep picture is preferred below, and the ordinary one serves when there is none.
        options.bitsPerPixel = kDeepBits;
        options.keepDeep = true;
        options.progress = request.progress;
        options.progressContext = request.progressContext;
        if (!image.Load(options))
            return {};
        CDIBPtr picture = image.GetPageDeepDIB(p);
        if (picture.IsNull())
            picture = image.GetPageDIB(p);
        if (picture.IsNull() || p >= turned)
            return picture;
        // For kRotateAsShown the transform is None: the decoded pixels are already upright and are
        // written as they are.
        return TransformPage(picture, TransformOfOperation(operation), request.progress, request.progressContext);
    };
    SaveImageResult result;
    if (!CImageOperationHelper::SaveImage(request, result))
    {
        // The most telling reason comes first: an optical drive, then the saver's own text, then
        // the general message.
        if (IsOnCDROMDrive(FolderOfPath(output)))
            AddError(kTextOnOpticalDrive, source);
        else if (!result.errorText.empty())
            AddErrorText(result.errorText, output);
        else
            AddError(kTextCannotWrite, output);
        return false;
    }
    if (m_data)
    {
        // The path reported by the saver is used here, not the one requested. As in the lossless
        // path, the catalogue data is read before the rescan.
        DirEntryRefCountPtr written = m_data->GetDirEntry(result.written.c_str());
        CatalogInfo info;
        const bool haveInfo = m_keepCatalogInfo && CMetadataUtility::GetCatalogInfo(entry, info);
        RescanFile(written, TRUE, TRUE);
        CImageOperationHelper::TransferCatalogInfo(entry, result.written, haveInfo ? &info : nullptr,
                                             m_keepCatalogInfo != 0, /*addToCatalog=*/false, m_data);
    }
    return true;
}

// ---- the source page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchRotateDialog, CPropertyPage)
ON_COMMAND_RANGE(4486, 4495, OnOperation)
ON_BN_CLICKED(4501, OnApplyToAll)
ON_BN_CLICKED(4502, OnAllPages)
ON_BN_CLICKED(4325, OnOptions)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchRotateDialog::CBatchRotateDialog(CBatchRotate* operation)
    : CPropertyPage(kSourceTemplate, kTextSourceTitle, kTextSourceTitle, kTextSourceSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

CBatchRotateDialog::~CBatchRotateDialog() = default;

BOOL CBatchRotateDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The frame is kept in the page's own coordinates, so ShowPicture can fit each picture into
    // the same area.
    HWND preview = ::GetDlgItem(m_hWnd, kPreview);
    ::GetWindowRect(preview, &m_frame);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_frame), 2);
    // The shorter side limits both dimensions of the preview, so a quarter turn, which swaps width
    // and height, still fits. A frame of 300 x 200 gives pictures of at most 200 x 200.
    m_previewSize = std::min(m_frame.right - m_frame.left, m_frame.bottom - m_frame.top);
    for (const OperationButton& b : kOperationButtons)
        if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(b.icon)))
            ::SendDlgItemMessageW(m_hWnd, b.button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    ::CheckDlgButton(m_hWnd, kApplyAll, m_operation->m_applyToAll ? BST_CHECKED : BST_UNCHECKED);
    if (m_operation->GetFileCount() <= 1)
        ::EnableWindow(::GetDlgItem(m_hWnd, kApplyAll), FALSE);
    m_index = 0;
    ShowFile();
    return TRUE;
}

BOOL CBatchRotateDialog::OnSetActive()
{
    // The wizard buttons belong to the sheet and are shared by its pages, so this page sets its
    // own state again whenever it is shown.
    UpdateButtons();
    return CPropertyPage::OnSetActive();
}

// One page walks through the files, so Next has two meanings: it reads "next" while more files
// follow and "start" on the last one. With one operation for all files there is nothing to walk
// through, so it reads "start" at once and Back is off.
void CBatchRotateDialog::UpdateButtons()
{
    HWND sheet = GetSheetWindow();
    const int count = m_operation->GetFileCount();
    const bool last = m_index >= count - 1;
    DWORD buttons = PSWIZB_NEXT;
    UINT nextText = kTextStart;
    if (!m_operation->m_applyToAll)
    {
        buttons = (m_index > 0 ? PSWIZB_BACK : 0) | PSWIZB_NEXT;
        nextText = last ? kTextStart : kTextNext;
    }
    ::SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, buttons);
    HWND next = ::GetDlgItem(sheet, ID_WIZNEXT), back = ::GetDlgItem(sheet, ID_WIZBACK);
    // Next is fitted first because Back is placed from its left edge. With that edge at 300 and
    // Back 75 wide, Back starts at 300 - 5 - 75 = 220.
    const int nextLeft = FitButtonToText(next, ToolText(nextText));
    // Back sits 5 pixels left of Next.
    const int backLeft = FitButtonToText(back, ToolText(kTextBack));
    // Measured after the fitting above, so the width already suits the text.
    RECT b{};
    ::GetWindowRect(back, &b);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&b), 2);
    const int width = b.right - b.left;
    (void)backLeft;
    ::SetWindowPos(back, nullptr, nextLeft - kButtonGapToNext - width, b.top, width, b.bottom - b.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings the file at m_index onto the page: its record goes into the buttons and the operation's
// current fields, then its preview is loaded. A caller that changes the index must call
// StoreRecord first, or the choices for the file being left are lost.
void CBatchRotateDialog::ShowFile()
{
    UpdateButtons();
    const size_t slot = static_cast<size_t>(m_index);
    const CBatchRotate::RotateFile record =
        slot < m_operation->m_records.size() ? m_operation->m_records[slot] : CBatchRotate::RotateFile{};
    // The buttons must be set before the preview is drawn, because ShowPreview finds the operation
    // by looking for the pressed one.
    for (const OperationButton& b : kOperationButtons)
        ::CheckDlgButton(m_hWnd, b.button, b.code == record.operation ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kAllPagesBox, record.allPages ? BST_CHECKED : BST_UNCHECKED);
    m_operation->m_allPages = record.allPages;
    m_operation->m_currentOperation = record.operation;
    m_image.reset();
    m_source = CDIBPtr();
    m_turned = CDIBPtr();
    const DirEntryRefCountPtr entry = m_operation->GetFile(m_index);
    if (!entry.IsNull())
        m_image.reset(entry->OpenImage(kOpenThroughFolder));
    if (m_image && m_image->ReadAllPageInfo() == 0)
    {
        ::EnableWindow(::GetDlgItem(m_hWnd, kAllPagesBox), m_image->GetPageCount() > 1);
        ImageLoadOptions options;
        // The lower bound of 1 keeps the size limits positive even if the preview frame has no
        // area.
        options.maxWidth = options.maxHeight = std::max(1, m_previewSize);
        options.bitsPerPixel = kPreviewBits;
        if (m_image->SetCurrentPage(0) == 0 && m_image->Load(options))
            m_source = m_image->GetPageDIB(0);
        if (!m_source.IsNull())
            ShowPreview();
    }
    else
        m_image.reset();
    const std::u16string path = EntryPathOf(entry);
    ::SetDlgItemTextW(m_hWnd, kFileText, (ToolText(kTextFileLabel) + u" " + FileNameOfPath(path)).c_str());
    const std::u16string index = ToolText(kTextPictureLabel) + u" " +
                                 win32::Format(u"%d/%d", m_index + 1, m_operation->GetFileCount());
    ::SetDlgItemTextW(m_hWnd, kIndexText, index.c_str());
}

void CBatchRotateDialog::ShowPicture(const CDIBPtr& picture)
{
    // The view stays hidden while its picture and size change, so the steps in between are not
    // seen. An empty picture leaves the view's content as it was.
    HWND preview = ::GetDlgItem(m_hWnd, kPreview);
    ::ShowWindow(preview, SW_HIDE);
    if (!picture.IsNull())
    {
        ::SendMessageW(preview, DVM_SETDIB, reinterpret_cast<WPARAM>(picture->GetInfoHeader()),
                       reinterpret_cast<LPARAM>(picture->GetBits()));
        ::SendMessageW(preview, DVM_FITTORECT, 0, reinterpret_cast<LPARAM>(&m_frame));
    }
    ::ShowWindow(preview, SW_SHOW);
    ::InvalidateRect(preview, nullptr, TRUE);
}

void CBatchRotateDialog::ShowPreview()
{
    ShowPicture(m_source);
    ::ShowWindow(::GetDlgItem(m_hWnd, kNoPreview), SW_HIDE);
    // The pressed button decides, not m_currentOperation; ApplyOperation then draws the turned
    // picture over the plain one shown above.
    DWORD pressed = kRotateNone;
    for (const OperationButton& b : kOperationButtons)
        if (::IsDlgButtonChecked(m_hWnd, b.button) == BST_CHECKED)
            pressed = b.code;
    if (pressed != kRotateNone)
        ApplyOperation(pressed);
    else
        m_operation->m_currentOperation = kRotateNone;
}

// Makes the buttons behave as a radio group, records the choice and redraws the preview. The
// choice is recorded even if no picture could be loaded, so the file can still be given an
// operation.
void CBatchRotateDialog::ApplyOperation(DWORD operation)
{
    for (const OperationButton& b : kOperationButtons)
        ::CheckDlgButton(m_hWnd, b.button, b.code == operation ? BST_CHECKED : BST_UNCHECKED);
    m_operation->m_currentOperation = operation;
    if (m_source.IsNull())
        return;
    JpegTransform how = TransformOfOperation(operation);
    if (operation == kRotateByExif)
    {
        // Mirrors ResolveByExif for the preview: with the setting on, the loaded picture is
        // already upright and stays as it is; otherwise 6 shows a right turn and 8 a left one.
        how = JpegTransform::None;
        if (!ReadExifRotateSetting() && m_image)
        {
            const int orientation = ExifOrientation(*m_image);
            how = orientation == 6 ? JpegTransform::Rotate90
                  : orientation == 8 ? JpegTransform::Rotate270
                                     : JpegTransform::None;
        }
    }
    // The turn starts from m_source each time, so pressing several buttons in a row does not add
    // the turns up. If no turned picture results, the plain one is shown.
    m_turned = TransformPicture(m_source, how, nullptr, nullptr);
    ShowPicture(m_turned.IsNull() ? m_source : m_turned);
}

void CBatchRotateDialog::OnOperation(UINT id)
{
    // The command range also covers ids with no button in the table, such as 4490; those match
    // nothing and are ignored.
    for (const OperationButton& b : kOperationButtons)
        if (static_cast<UINT>(b.button) == id)
            ApplyOperation(b.code);
}

void CBatchRotateDialog::OnApplyToAll()
{
    m_operation->m_applyToAll = ::IsDlgButtonChecked(m_hWnd, kApplyAll) == BST_CHECKED;
    // The text of Next and the state of Back both depend on this box.
    UpdateButtons();
}

void CBatchRotateDialog::OnAllPages()
{
    m_operation->m_allPages = ::IsDlgButtonChecked(m_hWnd, kAllPagesBox) == BST_CHECKED;
}

// Saves the page's choices into the current file's slot. It has to run before m_index changes,
// otherwise they would land in the neighbour's record.
void CBatchRotateDialog::StoreRecord()
{
    m_operation->m_applyToAll = ::IsDlgButtonChecked(m_hWnd, kApplyAll) == BST_CHECKED;
    const size_t slot = static_cast<size_t>(m_index);
    if (slot < m_operation->m_records.size())
        m_operation->m_records[slot] = {m_operation->m_currentOperation, m_operation->m_allPages};
}

// Returning -1 keeps the wizard on this page, 0 lets it go on to the progress page. With three
// files and separate operations, the first two clicks only move the index from 0 to 2; the third
// starts the run, provided at least one file has an operation. With one operation for all, that
// operation alone must be set.
LRESULT CBatchRotateDialog::OnWizardNext()
{
    StoreRecord();
    const int count = m_operation->GetFileCount();
    bool ready = false;
    if (m_operation->m_applyToAll)
        ready = m_operation->m_currentOperation != kRotateNone;
    else if (m_index < count - 1)
    {
        ++m_index;
        ShowFile();
        return -1;
    }
    else
        ready = std::any_of(m_operation->m_records.begin(), m_operation->m_records.end(),
                            [](const CBatchRotate::RotateFile& r) { return r.operation != kRotateNone; });
    if (ready)
        return 0;
    ::MessageBoxW(m_hWnd, ToolText(kTextNoOperation).c_str(), ToolText(kTextCaption).c_str(), MB_ICONWARNING);
    return -1;
}

void CBatchRotateDialog::GoBack()
{
    // The Backspace key arrives here even when the Back button is disabled, so the limits are
    // tested again.
    if (m_index <= 0 || m_operation->m_applyToAll)
        return;
    StoreRecord();
    --m_index;
    ShowFile();
}

LRESULT CBatchRotateDialog::OnWizardBack()
{
    GoBack();
    // Back moves between files and never leaves the page, so the sheet is told to stay.
    return -1;
}

BOOL CBatchRotateDialog::PreTranslateMessage(MSG* pMsg)
{
    // Backspace anywhere on the page is Back.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_BACK)
    {
        GoBack();
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CBatchRotateDialog::OnOptions()
{
    // The dialog writes its choices straight into the operation when OK is pressed; cancelling
    // leaves the operation untouched, so the result needs no check.
    CBatchRotateOptionsDialog options(m_operation, this);
    options.DoModal();
}

void CBatchRotateDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kHelpContext); }

// ---- the options dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchRotateOptionsDialog, CDialog)
ON_BN_CLICKED(4546, OnMode)
ON_BN_CLICKED(4544, OnMode)
ON_BN_CLICKED(4547, OnMode)
ON_BN_CLICKED(4284, OnBrowse)
ON_BN_CLICKED(IDHELP, OnHelpButton)
END_MESSAGE_MAP()

CBatchRotateOptionsDialog::CBatchRotateOptionsDialog(CBatchRotate* operation, CWnd* parent)
    : CDialog(kOptionsTemplate, parent), m_operation(operation)
{
}

BOOL CBatchRotateOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CBatchRotate& o = *m_operation;
    const auto check = [&](int id, DWORD value) { ::CheckDlgButton(m_hWnd, id, value ? BST_CHECKED : BST_UNCHECKED); };
    check(kForceBox, o.m_forceLossless);
    check(kKeepModifiedBox, o.m_keepLastModified);
    check(kUsePreviousBox, o.m_usePrevious);
    check(kCloseBox, o.m_closeWhenDone);
    check(kRememberBox, o.m_rememberSettings);
    check(kKeepCatalogBox, o.m_keepCatalogInfo);
    check(kKeepMetadataBox, o.m_keepMetadata);
    // The array is indexed by the output mode, whose order differs from that of the control ids.
    // The radio group spans the ids from kModeBeside to kModeFolder, and kModeReplace lies between
    // them.
    const int modes[] = {kModeReplace, kModeBeside, kModeFolder};
    ::CheckRadioButton(m_hWnd, kModeBeside, kModeFolder, modes[std::min<DWORD>(o.m_outputMode, 2)]);
    HWND combo = ::GetDlgItem(m_hWnd, kFolderCombo);
    FillFolderHistory(combo, o.m_settingsKey, kHistory, o.m_outputFolder);
    HWND list = ::GetDlgItem(m_hWnd, kOverwriteList);
    for (UINT text : kOverwriteTexts)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(text).c_str()));
    ::SendMessageW(list, CB_SETCURSEL, o.m_overwrite, 0);
    // False keeps the folder that was just filled in; selecting the first entry is meant for a
    // click on a mode button.
    UpdateEnabled(false);
    return TRUE;
}

void CBatchRotateOptionsDialog::UpdateEnabled(bool selectFirstFolder)
{
    const bool beside = ::IsDlgButtonChecked(m_hWnd, kModeBeside) == BST_CHECKED;
    const bool folder = ::IsDlgButtonChecked(m_hWnd, kModeFolder) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, kFolderCombo), folder);
    ::EnableWindow(::GetDlgItem(m_hWnd, kBrowseButton), folder);
    ::EnableWindow(::GetDlgItem(m_hWnd, kOverwriteList), folder || beside);
    if (folder && selectFirstFolder)
        ::SendDlgItemMessageW(m_hWnd, kFolderCombo, CB_SETCURSEL, 0, 0);
}

void CBatchRotateOptionsDialog::OnMode() { UpdateEnabled(true); }

void CBatchRotateOptionsDialog::OnBrowse()
{
    // The buffer goes in with the folder now shown and comes back with the chosen one, which is
    // then put at the top of the list and selected.
    WCHAR path[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, path, kMaxPath);
    if (!m_operation->BrowseForFolder(m_hWnd, path))
        return;
    HWND combo = ::GetDlgItem(m_hWnd, kFolderCombo);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CBatchRotateOptionsDialog::OnHelpButton() { ShowToolHelp(*m_operation, m_hWnd, kOptionsHelpContext); }

void CBatchRotateOptionsDialog::OnOK()
{
    CBatchRotate& o = *m_operation;
    const auto checked = [&](int id) -> DWORD { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0; };
    const DWORD mode = checked(kModeFolder) ? kOutputFolder : checked(kModeBeside) ? kOutputBeside : kOutputReplace;
    WCHAR folder[kMaxPath] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderCombo, folder, kMaxPath);
    // The folder is checked before any setting is stored. If it is refused, the dialog stays open
    // and the operation keeps all its old values. In the other modes the folder text is neither
    // checked nor taken over.
    if (mode == kOutputFolder)
    {
        if (!o.CheckOutputFolder(folder, m_hWnd))
            return;
        SaveFolderHistory(::GetDlgItem(m_hWnd, kFolderCombo), o.m_settingsKey, kHistory);
        o.m_outputFolder = folder;
    }
    o.m_outputMode = mode;
    o.m_forceLossless = checked(kForceBox);
    o.m_keepLastModified = checked(kKeepModifiedBox);
    o.m_usePrevious = checked(kUsePreviousBox);
    o.m_closeWhenDone = checked(kCloseBox);
    o.m_rememberSettings = checked(kRememberBox);
    o.m_keepCatalogInfo = checked(kKeepCatalogBox);
    o.m_keepMetadata = checked(kKeepMetadataBox);
    // The result is negative when nothing is selected; the former policy then stays.
    const LRESULT policy = ::SendDlgItemMessageW(m_hWnd, kOverwriteList, CB_GETCURSEL, 0, 0);
    if (policy >= 0)
        o.m_overwrite = static_cast<DWORD>(policy);
    EndDialog(IDOK);
}

// ---- the progress page -------------------------------------------------------------------------

CBatchRotateProgressDialog::CBatchRotateProgressDialog(CBatchRotate* operation)
    : CBatchProgressPage(operation, kProgressTemplate, kTextProgressTitle, kTextProgressSubtitle, kFileBar,
                         kOverallBar, kPathText, kCounterText, kHelpContext),
      m_rotate(operation)
{
}

bool CBatchRotateProgressDialog::BeforeRun()
{
    // The result is stored in the operation, so OutputPath builds its targets from it and
    // SaveSettings remembers it in this form.
    if (m_rotate->m_outputMode == kOutputFolder)
        m_rotate->m_outputFolder = AbsoluteFolder(m_rotate->m_outputFolder);
    return true;
}

// Passes itself along, so the operation can use this page as owner window, for progress and
// cancelling, and to keep the read-only answers between files.
void CBatchRotateProgressDialog::ProcessFile(int index) { m_rotate->ProcessFile(index, this); }
