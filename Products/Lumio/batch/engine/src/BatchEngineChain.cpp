// The per-file steps of a batch run before the writer: loading a file into
// the source picture and passing it through the activated operations.
#include "Products/Lumio/batch/engine/BatchEngine.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/batch/engine/src/BatchTexts.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include <algorithm>

namespace
{
// Turns one file into the picture that the run writes. LoadSourceImage decodes the file into the
// source picture; RunChain then either copies it straight to the final picture or, when the
// profile has active operations, lets RunOperations pass it through their filters. Between
// operations the picture moves from work to output and back to work as a copy, each slot under its
// own lock. Success is reported through param->result, failures through the profile's records and
// log. RunChain has to come after LoadSourceImage, since it reads the source picture and path
// stored there.
constexpr int kLoadBits = 64; // 16 bits per sample are kept
constexpr int kLoadMode = 2;  // the full picture, no fitting by the host

// The filter table's type of a profile's operation index (the two orders
// differ only at sharpness and noise removal).
int FilterTypeOf(int operationIndex)
{
    switch (operationIndex)
    {
    case CBatchProfile::kSharpness:
        return kBatchSharpness;
    case CBatchProfile::kNoiseRemoval:
        return kBatchNoiseRemoval;
    default:
        return operationIndex;
    }
}

// The message logged when the operation of the index fails.
int FailureTextOf(int operationIndex)
{
    using namespace batchtext;
    // The position is the operation index, so 1 gives kCropFailed, and anything outside 0 to 12
    // gives kOperationNoOutput. A further operation needs both an entry here and a higher bound
    // below.
    static constexpr int kTexts[] = {kRotateFailed,      kCropFailed,  kResizeFailed,   kColorFailed,
                                     kMixerFailed,       kSepiaFailed, kExposureFailed, kLceFailed,
                                     kSharpnessFailed,   kNoiseFailed, kVignetteFailed, kTextOverlayFailed,
                                     kImageOverlayFailed};
    return operationIndex >= 0 && operationIndex < 13 ? kTexts[operationIndex] : kOperationNoOutput;
}
} // namespace

CString batchtext::Text(int number)
{
    const CWideString text = LoadResourceString(nullptr, static_cast<UINT>(number));
    return text.GetText() ? CString(text.GetText()) : CString();
}

// Without a profile there is nowhere to keep records, so this call, SetResult and Log do nothing
// then.
void CBatchEngine::AddRecord(const CString& path)
{
    if (m_pProfile)
        m_pProfile->m_outputOption.AddRecord(path);
}

void CBatchEngine::SetResult(const CString& path, int code)
{
    if (m_pProfile)
        m_pProfile->m_outputOption.SetRecordCode(path, code);
}

void CBatchEngine::Log(int kind, const CString& path, const CString& category, const CString& message)
{
    if (m_pProfile)
        m_pProfile->m_outputOption.AddLogItem(batchtext::Text(kind), path, category, message);
}

// Category and message are loaded here, while the kind stays a number because the other overload
// turns it into text.
void CBatchEngine::Log(int kind, const CString& path, int category, int message)
{
    Log(kind, path, batchtext::Text(category), batchtext::Text(message));
}

// Decodes the entry's file into m_sourceImage and keeps its decoder, path and date for the steps
// that follow. A missing or undecodable file leaves m_sourceImage null, which RunChain then
// records as a failure.
CDIBPtr CBatchEngine::LoadSourceImage(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return CDIBPtr();
    // A raw file is decoded with its develop settings.
    const bool develop = entry->IsRaw() != FALSE;
    const CWideString wide = entry->GetPath(/*followShortcut=*/FALSE);
    const CString path = wide.GetText() ? CString(wide.GetText()) : CString();

    // The file loaded last: its picture, its decoder and its date serve again.
    if (!m_strSourcePath.IsEmpty() && path == m_strSourcePath && m_pImage)
    {
        // A failed load stores its path but leaves m_pImage null, so a file that failed is tried
        // again and does not end up here.
        m_nOutputAction = kActionNew;
        return GetSourceImage();
    }
    if (::GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES)
    {
        AddRecord(path);
        SetResult(path, kResultFailed);
        {
            std::lock_guard lock(m_sourceLock);
            m_sourceImage = CDIBPtr();
        }
        // The old decoder must not stay beside the new path, or the next call for this path would
        // take the reuse branch and return the null picture.
        m_pImage.reset();
        m_strSourcePath = path;
        return CDIBPtr();
    }
    m_pImage.reset();
    AddRecord(path);
    // Cleared first, so that the date of the file before cannot carry over.
    m_sourceFileTime = FILETIME{};
    GetFileTimeAndSize(path.GetString(), &m_sourceFileTime, nullptr);

    auto image = std::make_unique<Image>(path.GetString(), u"BatchEngine");
    bool decoded = false;
    // Whatever the decoder throws fails this one file only; an exception leaving the worker's
    // thread function would end the whole process.
    try
    {
        if (image->ReadInfo())
        {
            if (develop)
            {
                const CWideString settings = entry->GetDevelopSettings();
                if (settings.GetText() && *settings.GetText())
                    image->SetDevelopSettings(settings.GetText());
                image->SetUseDevelopSize(true);
            }
            ImageLoadOptions options;
            // The size limits are the image's own dimensions, read after the develop size has been
            // switched on for a raw file.
            options.maxWidth = image->GetWidth(-1);
            options.maxHeight = image->GetHeight(-1);
            options.bitsPerPixel = kLoadBits;
            options.keepDeep = true;
            options.mode = kLoadMode;
            options.noHostFit = true;
            decoded = image->Load(options);
        }
    }
    catch (...)
    {
        decoded = false;
    }
    CDIBPtr picture = decoded ? image->GetBestPageDIB(-1) : CDIBPtr();
    if (picture.IsNull())
    {
        {
            std::lock_guard lock(m_sourceLock);
            m_sourceImage = CDIBPtr();
        }
        m_strSourcePath = path;
        return CDIBPtr();
    }
    // Counts real decodes only: a reused picture or a failed load does not get here.
    ++m_nDecodeCount;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    m_previewInfo.m_nLoadedWidth = m_previewInfo.m_nCurrentWidth = m_previewInfo.m_nDisplayWidth = width;
    m_previewInfo.m_nLoadedHeight = m_previewInfo.m_nCurrentHeight = m_previewInfo.m_nDisplayHeight = height;
    // Only the display size is fitted to the limit. The loaded and current sizes keep the full
    // dimensions, which the filters receive.
    if (width > kDisplayLimit || height > kDisplayLimit)
        FitSizeInto(std::min(width, kDisplayLimit), std::min(height, kDisplayLimit),
                    m_previewInfo.m_nDisplayWidth, m_previewInfo.m_nDisplayHeight);
    m_previewInfo.m_nZoomX = m_previewInfo.m_nZoomY = 100;
    const int format = picture->GetPixelFormat();
    // 24-bit and 48-bit RGB pass as they are, and other formats become 24-bit RGB. If that
    // conversion fails, the picture goes on in its own format.
    if (format != PF_RGB24 && format != PF_RGB48)
        if (CDIBPtr converted = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
            !converted.IsNull())
            picture = converted;
    {
        std::lock_guard lock(m_sourceLock);
        m_sourceImage = picture;
    }
    // The decoder is kept only after success, so a non-null m_pImage means that m_sourceImage
    // belongs to m_strSourcePath.
    m_pImage = std::move(image);
    m_strSourcePath = path;
    SetResult(path, kResultNew);
    m_nOutputAction = kActionNew;
    return picture;
}

// Brings the loaded picture to m_finalImage, through the active operations if there are any.
// param->result becomes 1 only when a final picture exists; on every other way out it stays as
// RunThread set it, 0.
void CBatchEngine::RunChain(CBatchEngineThreadParam* param)
{
    using namespace batchtext;
    const CDIBPtr source = GetSourceImage();
    if (source.IsNull() || m_strSourcePath.IsEmpty())
    {
        SetResult(m_strSourcePath, kResultFailed);
        Log(kKindFailure, m_strSourcePath, kCategorySource, kSourceEmpty);
        return;
    }
    if (!param)
        return;
    if (QuitRequested(param))
    {
        Log(kKindStopped, m_strSourcePath, kCategoryStopped, kStoppedByUser);
        Notify(param, CBatchEngineCallbackParam::ID_ENGINE_KILLED);
        return;
    }
    // RunOperation refuses to work without this pointer and passes it to the filters as the
    // progress callback's argument.
    m_pCurrentThread = param;
    m_nMode = kModeRunning;
    std::vector<CString> names;
    if (m_pProfile)
        m_pProfile->GetActiveOperationNames(names);
    if (!names.empty())
    {
        RunOperations(param);
        return;
    }
    // A copy, so that the source picture stays untouched for the same file listed again next.
    CDIBPtr copy = DuplicatePicture(source);
    if (copy.IsNull())
        return;
    // A wanted format of 0 or -1 keeps the picture's own; a missing profile counts as -1.
    const int wanted = m_pProfile ? m_pProfile->m_outputOption.m_nPixelFormat : -1;
    if (wanted != 0 && wanted != -1 && wanted != copy->GetPixelFormat())
        copy = IP_ConvertDIB(copy, wanted, nullptr, nullptr, nullptr, 0);
    {
        // Stored even when the conversion gave null, so that the last file's picture does not stay
        // behind as this one's.
        std::lock_guard lock(m_finalLock);
        m_finalImage = copy;
    }
    if (copy.IsNull())
    {
        Notify(param, CBatchEngineCallbackParam::ID_ENGINE_DETECTED_ERRORS);
        Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_ENGINE);
        SetResult(m_strSourcePath, kResultFailed);
        Log(kKindFailure, m_strSourcePath, kCategoryConversion, kConversionFailed);
        return;
    }
    param->result = 1;
    Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_ENGINE);
}

// Runs the active operations in the order of their names, each on the result of the one before. It
// needs a profile and does not test for one: RunChain comes here only after the profile has named
// at least one operation.
void CBatchEngine::RunOperations(CBatchEngineThreadParam* param)
{
    using namespace batchtext;
    Notify(param, CBatchEngineCallbackParam::ID_OPERATION_SET_STARTED);
    const CDIBPtr copy = DuplicatePicture(GetSourceImage());
    {
        std::lock_guard lock(m_workLock);
        m_workImage = copy;
    }
    if (copy.IsNull())
    {
        Log(kKindFailure, m_strSourcePath, kCategorySource, kSourceNotCopied);
        Notify(param, CBatchEngineCallbackParam::ID_ENGINE_DETECTED_ERRORS);
        Notify(param, CBatchEngineCallbackParam::ID_OPERATION_SET_STOPPED);
        return;
    }
    std::vector<CString> names;
    m_pProfile->GetActiveOperationNames(names);
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i)
    {
        m_nCurrentPosition = i;
        const int index = m_pProfile->GetOperationIndex(names[i]);
        m_nCurrentOperation = index;
        {
            // The record carries both numbers: m_nOperationIndex is the place in this run, from 0
            // to n - 1, and m_nCurrentOperation the profile's index of the operation. Progress
            // goes back to 0 of 1 for each operation.
            std::lock_guard lock(m_notifyLock);
            m_callbackParam.m_nProgressNum = 0;
            m_callbackParam.m_nProgressDen = 1;
            m_callbackParam.m_nOperationCount = n;
            m_callbackParam.m_nOperationIndex = i;
            m_callbackParam.m_strOperationName = names[i];
            m_callbackParam.m_nCurrentOperation = index;
        }
        Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_START_OPERATION);
        if (!RunOperation(index))
        {
            // The file is written as the operations before this one left it.
            SetResult(m_strSourcePath, kResultFailed);
            Log(kKindFailure, m_strSourcePath, names[i], Text(FailureTextOf(index)));
            break;
        }
        Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_OPERATION);
        if (QuitRequested(param))
        {
            // The steps after the loop still build a final picture, but RunThread checks the quit
            // flag after the chain and leaves without writing it.
            Log(kKindStopped, m_strSourcePath, names[i], Text(kStoppedByUser));
            break;
        }
        CDIBPtr output;
        {
            std::lock_guard lock(m_outputLock);
            output = m_outputImage;
        }
        // The next operation works on a copy, so it cannot alter the picture kept in
        // m_outputImage.
        const CDIBPtr next = DuplicatePicture(output);
        if (next.IsNull())
        {
            Notify(param, CBatchEngineCallbackParam::ID_ENGINE_DETECTED_ERRORS);
            Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_ENGINE);
            SetResult(m_strSourcePath, kResultFailed);
            Log(kKindFailure, m_strSourcePath, names[i], Text(kOperationNoOutput));
            return;
        }
        {
            std::lock_guard lock(m_workLock);
            m_workImage = next;
        }
        Notify(param, CBatchEngineCallbackParam::ID_OPERATION_DONE);
    }
    CDIBPtr result;
    {
        // The work picture is the last good state: if the second of three operations fails, it
        // still holds the first one's result, and if the first fails, the plain copy of the
        // source. The output lock is taken before the work lock; code that needs both has to keep
        // this order, or two threads could block each other.
        std::lock_guard outputLock(m_outputLock);
        std::lock_guard workLock(m_workLock);
        m_outputImage = m_workImage;
        m_workImage = CDIBPtr();
        result = m_outputImage;
    }
    const int wanted = m_pProfile->m_outputOption.m_nPixelFormat;
    if (!result.IsNull() && wanted != 0 && wanted != -1 && wanted != result->GetPixelFormat())
    {
        result = IP_ConvertDIB(result, wanted, nullptr, nullptr, nullptr, 0);
        // Returns with param->result still 0, so a file that cannot be brought to the wanted
        // format is not written at all, unlike one whose operation failed.
        if (result.IsNull())
        {
            Notify(param, CBatchEngineCallbackParam::ID_ENGINE_DETECTED_ERRORS);
            Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_ENGINE);
            SetResult(m_strSourcePath, kResultFailed);
            Log(kKindFailure, m_strSourcePath, kCategoryConversion, kConversionFailed);
            return;
        }
        std::lock_guard lock(m_outputLock);
        m_outputImage = result;
    }
    // The final picture is a copy of its own, apart from m_outputImage. If the copy fails, the
    // result stays 0 and the file is neither announced nor written.
    const CDIBPtr final = DuplicatePicture(result);
    {
        std::lock_guard lock(m_finalLock);
        m_finalImage = final;
    }
    if (!final.IsNull())
        param->result = 1;
}

// Points into the profile itself, so the pointer is good only as long as the profile lives. Null
// for no profile or an unknown index, which RunOperation treats as a failure.
CBatchPlusOperation* CBatchEngine::SettingsOf(int operationIndex) const
{
    if (!m_pProfile)
        return nullptr;
    CBatchProfile& p = *m_pProfile;
    switch (operationIndex)
    {
    case CBatchProfile::kRotate:
        return &p.m_rotate;
    case CBatchProfile::kCrop:
        return &p.m_crop;
    case CBatchProfile::kResize:
        return &p.m_resize;
    case CBatchProfile::kColor:
        return &p.m_color;
    case CBatchProfile::kChannelMixer:
        return &p.m_channelMixer;
    case CBatchProfile::kSepia:
        return &p.m_sepia;
    case CBatchProfile::kExposure:
        return &p.m_exposure;
    case CBatchProfile::kShadowHighlight:
        return &p.m_lce;
    case CBatchProfile::kSharpness:
        return &p.m_sharpness;
    case CBatchProfile::kNoiseRemoval:
        return &p.m_noiseRemoval;
    case CBatchProfile::kVignette:
        return &p.m_vignette;
    case CBatchProfile::kTextOverlay:
        return &p.m_textOverlay;
    case CBatchProfile::kImageOverlay:
        return &p.m_imageOverlay;
    default:
        return nullptr;
    }
}

// Runs one operation from m_workImage to m_outputImage and gives 1 on success. Any 0 leaves both
// pictures as they were, which lets RunOperations go on with the last good state.
int CBatchEngine::RunOperation(int operationIndex)
{
    if (!m_pCurrentThread)
        return 0;
    CDIBPtr work;
    {
        // The lock covers only taking the pointer, so others can reach the work picture while a
        // long filter runs.
        std::lock_guard lock(m_workLock);
        work = m_workImage;
    }
    // The filter is found by its translated type, the settings by the profile's own index; mixing
    // them up would pair sharpness with noise removal.
    CBatchBaseFilter* filter = GetFilter(FilterTypeOf(operationIndex));
    CBatchPlusOperation* settings = SettingsOf(operationIndex);
    if (work.IsNull() || !filter || !settings)
        return 0;
    DirEntryRefCountPtr entry =
        m_pDataManager ? m_pDataManager->GetDirEntry(m_strSourcePath.GetString()) : DirEntryRefCountPtr();
    CDIBPtr output;
    int answer = 0;
    if (operationIndex == CBatchProfile::kTextOverlay && m_pOptions)
    {
        // Only the text overlay reads the browser options: they stay locked
        // while it draws.
        LockedRefCountPtr<CBrowserOptions> group = m_pOptions->GetBrowserOptions();
        // The raw pointer passed to Process is valid only while this guard lives, so the call has
        // to stay inside this block.
        auto guard = group.Lock();
        answer = filter->Process(work, output, m_previewInfo.m_nZoomX, m_previewInfo.m_nZoomY, nullptr,
                                 m_previewInfo.m_nCurrentWidth, m_previewInfo.m_nCurrentHeight, nullptr,
                                 &CBatchEngine::ProgressCallback, m_pCurrentThread, settings, entry,
                                 guard.operator->());
    }
    else
        answer = filter->Process(work, output, m_previewInfo.m_nZoomX, m_previewInfo.m_nZoomY, nullptr,
                                 m_previewInfo.m_nCurrentWidth, m_previewInfo.m_nCurrentHeight, nullptr,
                                 &CBatchEngine::ProgressCallback, m_pCurrentThread, settings, entry, nullptr);
    // An answer of 1 without a picture counts as a failure too.
    if (answer != 1 || output.IsNull())
        return 0;
    {
        std::lock_guard lock(m_outputLock);
        m_outputImage = output;
    }
    // The current size is taken from the real output, so the next filter is told the size of the
    // picture it gets.
    m_previewInfo.m_nCurrentWidth = output->GetWidth();
    m_previewInfo.m_nCurrentHeight = output->GetHeight();
    // No display-sized picture is processed here; the filter works out from its settings how the
    // operation would change that size.
    const SIZE display =
        filter->MapSize(m_previewInfo.m_nDisplayWidth, m_previewInfo.m_nDisplayHeight, settings);
    m_previewInfo.m_nDisplayWidth = display.cx;
    m_previewInfo.m_nDisplayHeight = display.cy;
    // At this point m_outputImage holds the result while m_workImage is still the input.
    // RunOperations sends the same id again once the work picture has been replaced.
    Notify(m_pCurrentThread, CBatchEngineCallbackParam::ID_OPERATION_DONE);
    return 1;
}
