// The picture view's commands on the shown file: turning it and saving the
// turned picture (in place or as a copy, asking first with dialog 125 before
// the view leaves it), saving a copy, and deleting it with its side files to
// the trash; setting it as the desktop's wallpaper.

#include "Products/Glance/PView.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/Language.h"
#include "Products/Lumio/app/Wallpaper.h"

#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr UINT kTextNoneLeft = 139;
constexpr UINT kCaptionNoneLeft = 140;
constexpr UINT kTextCompanionFolder = 40123; // a sub-folder holding a companion of the same name (and its .xmp)
constexpr UINT kTextPreviewFolder = 40124;   // a sub-folder holding "<name>.jpg"
constexpr std::size_t kMostSidePath = 519;   // longer paths have no side files
constexpr std::size_t kMostSidecarPath = MAX_PATH;
constexpr UINT kDialogKeepRotation = 125;    // OK save over the file, 1006 save as, 1007 discard, Cancel
constexpr int kButtonSaveAs = 1006;
constexpr int kButtonDiscard = 1007;
constexpr UINT kTextDeepPicture = 142;       // more than 8 bits per sample: saving may keep fewer
constexpr UINT kCaptionDeepPicture = 143;
constexpr UINT kTextReadOnly = 148;
constexpr UINT kCaptionReadOnly = 149;
constexpr int kNormalPriority = 2;
constexpr int kDeepBitsPerPixel = 64;        // full-size decodes keep 16 bits per sample
constexpr int kRawDecodeMode = 2;
constexpr int kMostBitsPerPixel8 = 32;       // 8 bits per sample, with or without alpha
constexpr uint16_t kOrientationTag = 274; // EXIF Orientation
constexpr uint16_t kOrientationUpright = 1;
constexpr int kFullTurn = 360;
constexpr int kJpegFormat = 0x47504A;       // 'J','P','G'
constexpr int kLosslessBlock = 16;          // sides of whole MCUs at every sampling
constexpr int32_t kTransformQuarter = 5;    // the lossless transforms' codes
constexpr int32_t kTransformHalf = 6;
constexpr int32_t kTransformThreeQuarters = 7;
const char16_t kSettingsKey[] = u"SOFTWARE\\Vor Systems\\Lumio\\120";
const char16_t kSaveOptionsValue[] = u"SaveOptions";
const char16_t kStandardDecoderKey[] = u"Software\\Vor Systems\\PlugIns\\IDE_VorStd";

bool EntryExists(const std::u16string& path)
{
    struct stat st;
    return ::lstat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

bool IsFolderPath(const std::u16string& path)
{
    struct stat st;
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameNoCase(const std::u16string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        const char16_t c = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        if (c != char16_t(b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

// Moves one item to the trash through the shell; true when it went.
bool Recycle(HWND owner, const std::u16string& path, bool confirm)
{
    std::u16string list = path;
    list.push_back(0);
    list.push_back(0);
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = FOF_ALLOWUNDO | (confirm ? 0 : FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT);
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}
// The standard decoder turns pictures upright by their EXIF orientation
// (HKCU ExifRotate; on when the key or value is missing).
bool DecoderTurnsByExif()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kStandardDecoderKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return true;
    DWORD value = 1, type = 0, size = sizeof value;
    const LSTATUS read = RegQueryValueExW(key, u"ExifRotate", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return read != ERROR_SUCCESS || type != REG_DWORD || value != 0;
}

// Marks the metadata's pixels as upright: the EXIF orientation item becomes 1.
void SetUpright(MD_MetadataList* metadata)
{
    for (auto* entry = static_cast<MD_ExifEntry*>(FindMetadataItemByKey(metadata, MDKIND_EXIF)); entry;
         entry = entry->next)
        if (entry->tag == kOrientationTag && entry->count == 1)
            std::memcpy(entry->value.bytes, &kOrientationUpright, sizeof kOrientationUpright);
}

bool IsReadOnly(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

struct KeepRotationDialog
{
    bool raw;
};

INT_PTR KeepRotationProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        const auto* state = reinterpret_cast<const KeepRotationDialog*>(lParam);
        // A RAW file is never written over: save as or discard only.
        if (state->raw)
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        RECT own{}, owner{};
        GetWindowRect(dialog, &own);
        GetWindowRect(GetParent(dialog) ? GetParent(dialog) : GetDesktopWindow(), &owner);
        const int width = own.right - own.left, height = own.bottom - own.top;
        SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                     owner.top + (owner.bottom - owner.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
        case IDCANCEL:
        case kButtonSaveAs:
        case kButtonDiscard: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}
} // namespace

std::vector<std::u16string> PView::GetSideFiles(const std::u16string& path)
{
    std::vector<std::u16string> found;
    if (path.size() > kMostSidePath)
        return found;
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
    const std::u16string extension = hasExtension ? path.substr(dot + 1) : u"";
    const std::u16string stem = hasExtension ? path.substr(0, dot) : path;
    if (SameNoCase(extension, "xmp"))
        return found;
    auto take = [&found](const std::u16string& candidate) {
        if (EntryExists(candidate))
            found.push_back(candidate);
    };
    if (SameNoCase(extension, "crw") || SameNoCase(extension, "avi") || SameNoCase(extension, "mov"))
        take(stem + u".thm");
    const std::u16string sidecar = IsRawPicture(path.c_str()) ? stem + u".xmp" : path + u".xmp";
    if (sidecar.size() <= kMostSidecarPath)
        take(sidecar);
    const std::u16string folder = slash == std::u16string::npos ? u"." : path.substr(0, slash);
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const std::u16string companions = LoadGlanceString(kTextCompanionFolder);
    if (!companions.empty() && IsFolderPath(folder + u"/" + companions))
    {
        const std::u16string companion = folder + u"/" + companions + u"/" + name;
        take(companion);
        take(companion + u".xmp");
    }
    const std::u16string previews = LoadGlanceString(kTextPreviewFolder);
    if (!previews.empty() && IsFolderPath(folder + u"/" + previews))
        take(folder + u"/" + previews + u"/" + name + u".jpg");
    return found;
}

int PView::DeleteCurrent()
{
    if (IsDiscovering() || !listed)
    {
        // The listing changes the list: the delete waits for its end.
        HoldUntilListed([this] { PostCommand(ID_GLANCE_DELETE); });
        return 0;
    }
    const std::u16string path = GetCurrentPath();
    if (path.empty())
        return 0;
    HWND owner = frame->GetFrameWindow();
    if (!Recycle(owner, path, true))
        return 0;
    DropRotation();
    for (const std::u16string& side : GetSideFiles(path))
        Recycle(owner, side, false);
    StopReadAheadIfRunning();
    EnterCriticalSection(&listLock);
    const int index = currentIndex;
    CFileSysEntry* removed = list.GetAt(index);
    if (removed && path == removed->GetPath())
        list.Detach(index);
    else
        removed = nullptr;
    const int left = list.GetCount();
    LeaveCriticalSection(&listLock);
    std::unique_ptr<CFileSysEntry> gone(removed);
    // The image view lets go of the removed entry's picture before the entry goes.
    GiveImageViewNothing(false);
    if (left == 0)
    {
        gone.reset();
        frame->ShowNoPicture();
        MessageBoxW(owner, LoadGlanceString(kTextNoneLeft).c_str(), LoadGlanceString(kCaptionNoneLeft).c_str(), MB_OK);
        // The frame drops this view on the command: nothing of it is touched after.
        SendMessageW(owner, WM_COMMAND, ID_GLANCE_REOPEN, 0);
        return 1;
    }
    // The following picture slid into place; after the last, the one before it.
    OpenAt(index >= left ? left - 1 : index);
    return 1;
}

// ---- turning and saving ----------------------------------------------------------------------------------------

bool PView::DecodeFullSize()
{
    if (!currentPicture)
        return false;
    imageView->StopRenderThread();
    if (currentPicture->IsDecoding())
        currentPicture->EndDecode(true);
    const int page = imageView->GetCurrentPage();
    if (!currentPicture->IsFullSizeDecoded(page))
        currentPicture->FreePagePixels(page);
    const int width = currentPicture->GetOriginalWidth(page), height = currentPicture->GetOriginalHeight(page);
    CDIBPtr have = currentPicture->GetBestPageDIB(page);
    if (!have.IsNull() && have->GetWidth() == width && have->GetHeight() == height)
        return true;
    ImageLoadOptions options;
    options.maxWidth = width;
    options.maxHeight = height;
    options.bitsPerPixel = kDeepBitsPerPixel;
    options.ditherMode = 0;
    options.gamma = 1.0;
    options.mode = kRawDecodeMode;
    return currentPicture->Load(options);
}

int PView::Rotate(int angle)
{
    frame->SetBusy(true);
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    auto done = [&](int result) {
        frame->SetBusy(false);
        SetCursor(old ? old : LoadCursorW(nullptr, IDC_ARROW));
        return result;
    };
    if (!CanReadInfo(currentPicture, imageView))
        return done(0);
    const int origin[2] = {0, 0};
    SendMessageW(imageView->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
    CDIBPtr pixels = rotated;
    if (pixels.IsNull())
    {
        if (DecodeFullSize())
            pixels = currentPicture->GetBestPageDIB(imageView->GetCurrentPage());
        if (pixels.IsNull())
        {
            // The view shows the picture as it was.
            ShowPictureAt(currentIndex);
            return done(0);
        }
    }
    CDIBPtr turned = IP_RotateDIB(pixels, angle, nullptr, nullptr);
    if (turned.IsNull())
        return done(0);
    SendMessageW(imageView->GetWindow(), WM_SETREDRAW, FALSE, 0);
    auto* shown = new Image();
    shown->AttachDIB(turned);
    imageView->SetImage(shown, ImageView::kOwnsImage, 0);
    rotated = turned;
    rotatedAngle = ((rotatedAngle + angle) % kFullTurn + kFullTurn) % kFullTurn;
    if (frame->GetZoomMode() == kZoomFit && !manualZoom)
        FitToWindow(true, false);
    else if (frame->GetZoomMode() != kZoomFit)
        SetZoom(1.0);
    else
        SetZoom(zoom);
    Layout();
    SendMessageW(imageView->GetWindow(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(imageView->GetWindow(), nullptr, FALSE);
    Layout();
    UpdateTitle(false);
    return done(1);
}

void PView::ShowUnrotated()
{
    DropRotation();
    EnterCriticalSection(&listLock);
    if (CFileSysEntry* entry = list.GetAt(currentIndex))
        entry->SetReload(true);
    LeaveCriticalSection(&listLock);
    manualZoom = 0;
    ShowPictureAt(currentIndex);
}

int PView::ConfirmLeave()
{
    if (rotated.IsNull() || !currentPicture)
    {
        manualZoom = 0;
        return 1;
    }
    HWND frameWindow = frame->GetFrameWindow();
    if (!IsZoomed(frameWindow))
        ShowWindow(frameWindow, SW_RESTORE);
    EnterCriticalSection(&listLock);
    CFileSysEntry* entry = list.GetAt(currentIndex);
    const bool raw = entry && entry->IsRawFile() == 1;
    LeaveCriticalSection(&listLock);
    KeepRotationDialog state{raw};
    const INT_PTR answer = DialogBoxParamW(GetLanguageLibrary(), MAKEINTRESOURCEW(kDialogKeepRotation), GetHwnd(),
                                           KeepRotationProc, reinterpret_cast<LPARAM>(&state));
    EnterCriticalSection(&listLock);
    entry = list.GetAt(currentIndex);
    LeaveCriticalSection(&listLock);
    if (!entry)
    {
        DropRotation();
        GiveImageViewNothing(true);
        InvalidateRect(GetHwnd(), nullptr, TRUE);
        return 0;
    }
    int saved = 0;
    switch (answer)
    {
    case IDOK:
        if (IsReadOnly(GetCurrentPath()))
        {
            MessageBoxW(frameWindow, LoadGlanceString(kTextReadOnly).c_str(), LoadGlanceString(kCaptionReadOnly).c_str(),
                        MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        saved = Save(false);
        break;
    case kButtonSaveAs: saved = Save(true); break;
    case kButtonDiscard: ShowUnrotated(); return 1;
    default: return 0;
    }
    if (saved == 1)
        manualZoom = 0;
    return saved;
}

int PView::Save(bool asCopy)
{
    HWND frameWindow = frame->GetFrameWindow();
    auto done = [&](int result) {
        frame->SetBusy(false);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return result;
    };
    if (!CanReadInfo(currentPicture, imageView))
        return done(0);
    const std::u16string path = GetCurrentPath();
    if (path.empty())
        return done(0);
    const int page = imageView->GetCurrentPage();
    auto deepWarningRefused = [&](int bitsPerPixel) {
        return bitsPerPixel > kMostBitsPerPixel8 &&
               MessageBoxW(frameWindow, LoadGlanceString(kTextDeepPicture).c_str(),
                           LoadGlanceString(kCaptionDeepPicture).c_str(), MB_ICONWARNING | MB_OKCANCEL) == IDCANCEL;
    };
    CSaveImageOptions request;
    request.resources = GetLanguageLibrary();
    request.owner = frameWindow;
    request.dialogOwner = frameWindow;
    request.paramsKey = kSettingsKey;
    request.paramsName = kSaveOptionsValue;
    request.sourcePath = path;
    request.quiet = FALSE;
    struct MetadataHold
    {
        MD_MetadataList* list = nullptr;
        ~MetadataHold()
        {
            if (list)
                list->vtbl->Release(list);
        }
    } metadata;
    const bool turned = !rotated.IsNull();
    if (turned)
    {
        if (deepWarningRefused(rotated->GetBitCount()))
            return done(0);
        if (!IsZoomed(frameWindow))
            ShowWindow(frameWindow, SW_RESTORE);
        imageView->StopRenderThread();
        if (currentPicture->IsDecoding())
            currentPicture->EndDecode(true);
        currentPicture->FreePagePixels(page);
        request.bitmap = rotated;
        metadata.list = currentPicture->GetMetadata(page, nullptr);
        request.metadata = metadata.list;
        request.page = page;
        const std::u16string target = path.substr(0, MAX_PATH - 1);
        std::copy(target.begin(), target.end(), request.targetPath);
        request.overwriteSource = asCopy ? FALSE : TRUE;
        if (metadata.list && (IsRawPicture(path.c_str()) || DecoderTurnsByExif()))
            SetUpright(metadata.list); // the saved pixels are upright already
        if (!asCopy)
        {
            // Over its own file: a JPEG keeps its pixels when it can, and
            // nothing asks for a name or whether to replace the file.
            if (SaveTurnLosslessly(path))
            {
                TurnSaved();
                return done(1);
            }
            request.quiet = TRUE;
        }
    }
    else
    {
        int bitsPerPixel = 0;
        bool whole = false;
        {
            // The decode thread may still be stepping the picture.
            const ImageView::ImageLock held(imageView);
            bitsPerPixel = currentPicture->GetDecodedBitCount(page);
            whole = currentPicture->IsPageDecoded(page) && currentPicture->IsComplete();
        }
        if (deepWarningRefused(bitsPerPixel))
            return done(0);
        if (whole)
            request.image = currentPicture;
        else if (DecodeFullSize())
        {
            request.bitmap = currentPicture->GetBestPageDIB(page);
            metadata.list = currentPicture->GetMetadata(page, nullptr);
            request.metadata = metadata.list;
        }
        else
            return done(0);
        request.page = page;
        const std::size_t slash = path.find_last_of(u'/');
        const std::u16string target =
            (lastSaveFolder.empty() ? u"" : lastSaveFolder + u"/") + path.substr(slash + 1);
        const std::u16string kept = target.substr(0, MAX_PATH - 1);
        std::copy(kept.begin(), kept.end(), request.targetPath);
    }
    if (!SaveWithDialog(request))
    {
        if (!turned)
            ShowPictureAt(currentIndex);
        return done(0);
    }
    const std::u16string written = request.targetPath;
    const std::size_t slash = written.find_last_of(u'/');
    if (slash != std::u16string::npos)
        lastSaveFolder = slash == 0 ? u"/" : written.substr(0, slash);
    if (turned)
        TurnSaved();
    else if (!request.image)
        ShowPictureAt(currentIndex);
    return done(1);
}

void PView::TurnSaved()
{
    DropRotation();
    EnterCriticalSection(&listLock);
    if (CFileSysEntry* entry = list.GetAt(currentIndex))
        entry->SetReload(true);
    LeaveCriticalSection(&listLock);
    UpdateTitle(false);
}

bool PView::SaveTurnLosslessly(const std::u16string& path)
{
    if (!currentPicture || rotated.IsNull())
        return false;
    int32_t code = 0;
    switch (rotatedAngle)
    {
    case 90: code = kTransformQuarter; break;
    case 180: code = kTransformHalf; break;
    case 270: code = kTransformThreeQuarters; break;
    default: return false;
    }
    {
        const ImageView::ImageLock held(imageView);
        if (currentPicture->GetImageType() != kJpegFormat || currentPicture->GetPageCount() != 1)
            return false;
        const int width = currentPicture->GetOriginalWidth(0), height = currentPicture->GetOriginalHeight(0);
        if (width <= 0 || height <= 0 || width % kLosslessBlock || height % kLosslessBlock)
            return false;
        // Shown as stored: a turn of the file is a turn of what is shown.
        if (ExifMetadata* exif = currentPicture->GetExifMetadata(0))
            if (ExifMetadataItem* orientation = exif->Find(kOrientationTag))
            {
                int value = 0;
                if (!orientation->GetInteger(&value) || value != kOrientationUpright)
                    return false;
            }
    }
    // The transform writes the file anew; its creation time stays.
    FILETIME created{};
    const bool haveCreated = GetFileCreationTime(path.c_str(), &created);
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, false);
    bool done = false;
    frame->StopFolderWatch();
    for (int i = 0; i < encoders.GetCount() && !done; ++i)
    {
        const int32_t result = encoders.GetAt(i)->JpegTransform(path.c_str(), path.c_str(), code, nullptr, nullptr,
                                                                nullptr);
        if (result == IEP_MISSING || result == IEP_UNUSABLE)
            continue;
        if (result == 0)
            break; // the file stays as it was: the picture is encoded instead
        done = true;
    }
    if (done && haveCreated)
        SetFileCreationTime(path.c_str(), created);
    frame->WatchFolderAgain();
    return done;
}

int PView::SaveWithDialog(CSaveImageOptions& request)
{
    frame->StopFolderWatch();
    if (currentPicture)
    {
        const ImageView::ImageLock held(imageView);
        if (currentPicture->IsDecoding())
            currentPicture->EndDecode(true);
    }
    const int result = RunSaveImageAsDialog(request);
    frame->WatchFolderAgain();
    return result;
}

// ---- the wallpaper ------------------------------------------------------------------------------------------------

int PView::SetWallpaper(int style)
{
    if (style != kWallpaperStyleRestore && !CanReadInfo(currentPicture, imageView))
        return 0;
    const std::u16string path = GetCurrentPath();
    RECT selection = imageView ? imageView->GetSelectionRect(1) : RECT{};
    const bool selected = !IsRectEmpty(&selection);
    const UINT flags = style == kWallpaperStyleTiled    ? UINT(kWallpaperTile)
                       : style == kWallpaperStyleFitted ? UINT(kWallpaperFit)
                                                        : 0u;
    CGlanceOptions& options = GetGlanceOptions();
    const double gamma = options.GammaEnable.load() ? options.GammaFactor.load() : 1.0;
    return SetDesktopWallpaper(GetLanguageLibrary(), GetHwnd(), style == kWallpaperStyleRestore ? nullptr : path.c_str(),
                               nullptr, flags, gamma, selected ? &selection : nullptr);
}
