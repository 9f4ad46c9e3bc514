// The clipboard's picture taken and saved through the encoder plug-ins.

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/foundation/FileOps.h"
#include "Common/imaging/EncoderLookup.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/MessageBox.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kFormatJpeg = 0x0047504Au; // "JPG"
constexpr int kFilterCapacity = 8192;         // 16 KiB of characters' worth of formats

// The file-operation setting of the last format chosen, read and written
// under one guard.
std::mutex optionsGuard;

std::u16string OptionsKey(LPCWSTR keyPath)
{
    std::u16string key = keyPath && *keyPath ? keyPath : u"Software\\Vor Systems\\Lumio";
    return key + u"\\ClipboardSaveOptions";
}

DWORD ReadSaveClipFormatID(LPCWSTR keyPath)
{
    std::lock_guard lock(optionsGuard);
    HKEY key = nullptr;
    DWORD value = 0, type = 0, bytes = sizeof value;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, OptionsKey(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    if (RegQueryValueExW(key, u"SaveClipFormatID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value;
}

void WriteSaveClipFormatID(LPCWSTR keyPath, DWORD value)
{
    std::lock_guard lock(optionsGuard);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, OptionsKey(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, u"SaveClipFormatID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

std::u16string ExtensionOf(const std::u16string& path) { return pathutil::ExtensionOf<char16_t>(path); }

// Writes the picture with the format's encoder and its default settings.
bool WritePicture(IE_PlugIn* encoder, uint32_t formatId, const std::u16string& path, const CDIBPtr& picture)
{
    uint32_t size = 0;
    BYTE* params = encoder->GetDefaultEncodeParamsBlock(formatId, &size);
    IEP_FileRecord file{0, formatId, path.c_str()};
    IEP_TwoValues values{0, 1};
    IEP_ImageRecord image{};
    image.header = picture->GetInfoHeader();
    image.bits = picture->GetBits();
    image.pixelFormat = picture->GetPixelFormat();
    int32_t result = encoder->ImageEncode(&file, params, &values, &image, nullptr);
    delete[] params;
    return result == 0;
}
} // namespace

void GetClipboardDIB(CDIBPtr& out)
{
    out = GetClipboardImage();
}

int SaveClipboardPicture(HWND owner, LPCWSTR keyPath, LPCWSTR initialFolder, LPCWSTR initialFileName,
                         LPWSTR outPath)
{
    CDIBPtr picture;
    GetClipboardDIB(picture);
    if (picture.IsNull())
        return 0;

    WCHAR title[256] = {};
    LoadStringW(nullptr, 644, title, 256);

    // The format chosen last time, else JPEG.
    uint32_t formatId = ReadSaveClipFormatID(keyPath);
    IE_PlugIn* encoder = formatId ? EncoderFor(formatId, &formatId) : nullptr;
    if (!encoder)
    {
        formatId = kFormatJpeg;
        encoder = EncoderFor(formatId, &formatId);
    }
    std::vector<WCHAR> filter(kFilterCapacity, 0);
    int selected = GetPlugInManager().BuildEncoderFilter(filter.data(), kFilterCapacity, formatId, 0);

    WCHAR file[MAX_PATH] = {};
    if (initialFileName && *initialFileName)
    {
        std::u16string name = initialFileName;
        if (ExtensionOf(name).empty())
        {
            std::u16string extension = DefaultExtension(encoder, formatId);
            if (!extension.empty())
                name += u"." + extension;
        }
        if (name.size() < MAX_PATH)
            std::copy(name.begin(), name.end(), file);
    }

    OPENFILENAMEW ofn{sizeof ofn};
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.data();
    ofn.nFilterIndex = static_cast<DWORD>(selected);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = initialFolder;
    ofn.lpstrTitle = title[0] ? title : nullptr;
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (!GetSaveFileNameW(&ofn))
        return 0;

    // The format: the chosen file's extension, else the chosen type's, which
    // the file then gets.
    std::u16string path = file;
    uint32_t chosenId = 0;
    IE_PlugIn* chosen = nullptr;
    std::u16string extension = ExtensionOf(path);
    if (!extension.empty())
        chosen = EncoderForExtension(extension, &chosenId);
    if (!chosen)
    {
        std::u16string typeExtension = FilterExtension(filter.data(), ofn.nFilterIndex);
        if (typeExtension.empty() || !(chosen = EncoderForExtension(typeExtension, &chosenId)))
            return 0;
        path += u"." + typeExtension;
    }
    if (path.size() >= MAX_PATH || !WritePicture(chosen, chosenId, path, picture))
        return 0;

    WriteSaveClipFormatID(keyPath, chosenId);
    if (outPath)
    {
        std::copy(path.begin(), path.end(), outPath);
        outPath[path.size()] = 0;
    }
    return 1;
}

// ---- copying pictures to the clipboard ---------------------------------------------------------------------------

namespace
{
constexpr DWORD kCopyProgressDelay = 500; // ms before the copy's progress window shows
constexpr DWORD kDropEffectCopy = 1;
constexpr int kCopyScaleMethod = 5;

// The turn of the copy's flags: the first bit set wins.
int TurnOf(int flags)
{
    if (flags & COPY_IMAGE_ROTATE_180)
        return 180;
    if (flags & COPY_IMAGE_ROTATE_LEFT)
        return 270; // a quarter turn to the left
    if (flags & COPY_IMAGE_ROTATE_RIGHT)
        return 90;
    return 0;
}

bool SetDropEffect()
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    if (!block)
        return false;
    *static_cast<DWORD*>(GlobalLock(block)) = kDropEffectCopy;
    GlobalUnlock(block);
    if (SetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"), block))
        return true;
    GlobalFree(block);
    return false;
}

// Hands a block to the clipboard, which owns it from then on; freed here when refused.
bool Place(UINT format, HGLOBAL block)
{
    if (!block)
        return false;
    if (SetClipboardData(format, block))
        return true;
    GlobalFree(block);
    return false;
}
} // namespace

int CopyImageToClipboard(Image* image, int page, const RECT* crop, const ImageLoadOptions* size, HINSTANCE module,
                         HWND owner, int flags, LPCWSTR developSettings)
{
    if (!owner || !image)
        return 0;
    // An image over a file is read afresh so that the caller's decoded pixels stay as they are.
    std::unique_ptr<Image> fresh;
    if (ImageSource* source = image->GetSource())
    {
        int notAFile = 1;
        const WCHAR* name = source->GetName(&notAFile);
        if (name && *name && !notAFile)
        {
            fresh = std::make_unique<Image>(name, nullptr);
            image = fresh.get();
        }
    }
    if (developSettings && *developSettings)
        image->SetDevelopSettings(developSettings);
    if (!image->ReadInfo())
        return 0;
    int width = image->GetWidth(-1), height = image->GetHeight(-1);
    if (flags & (COPY_IMAGE_ROTATE_LEFT | COPY_IMAGE_ROTATE_RIGHT))
        std::swap(width, height);
    if (crop && (crop->left < 0 || crop->top < 0 || crop->right >= width || crop->bottom >= height ||
                 crop->left >= crop->right || crop->top >= crop->bottom))
        return 0;

    std::unique_ptr<CProgressWindow> progress = CProgressWindow::Create(module, owner, kCopyProgressDelay, 0, FALSE,
                                                                        FALSE, FALSE);
    progress->SetTitleId(IDS_COPY_IMAGE_CAPTION);
    progress->SetTextId(IDS_COPY_IMAGE_MESSAGE);
    WCHAR format[16] = {};
    image->GetFormatName(format, 16);
    if (_wcsicmp(format, u"GIF") != 0)
        image->SetCurrentPage(page);
    ImageLoadOptions options;
    if (size)
    {
        options.maxWidth = size->maxWidth;
        options.maxHeight = size->maxHeight;
    }
    options.progress = [](void* context, int32_t done, int32_t total) -> int32_t {
        return CProgressWindow::ProgressCallback(context, done, total);
    };
    options.progressContext = progress.get();
    options.renderMetafile = true;
    bool loaded;
    {
        ScopedWaitCursor wait;
        loaded = image->Load(options);
    }
    if (!loaded)
    {
        if (progress->cancelled_)
            return 1;
        progress->Hide();
        WCHAR text[256] = {}, caption[128] = {}, message[320] = {};
        LoadStringW(module, IDS_COPY_IMAGE_ERROR, text, 256);
        LoadStringW(module, IDS_COPY_IMAGE_CAPTION, caption, 128);
        swprintf_s(message, text, image->GetLastResult());
        MessageBoxW(owner, message, caption, MB_OK);
        return 0;
    }
    if (const int turn = TurnOf(flags))
        image->RotatePage(turn);

    HGLOBAL files = nullptr;
    if (ImageSource* source = image->GetSource())
    {
        int notAFile = 1;
        const WCHAR* name = source->GetName(&notAFile);
        if (name && *name && !notAFile)
            files = win::MakeFileListBlock({std::u16string(name)});
    }
    HGLOBAL bitmap = nullptr;
    CDIBPtr picture = image->GetPageDIB(-1);
    if (!picture.IsNull())
    {
        if (crop)
        {
            // The crop is inclusive: right and bottom are the last column and row.
            const RECT cut{crop->left, crop->top, crop->right + 1, crop->bottom + 1};
            picture = IP_CropDIB(picture, cut, nullptr, nullptr);
        }
        if (!picture.IsNull())
            bitmap = picture->CreateGlobalCopy();
    }
    int result = 0;
    if (OpenClipboard(owner))
    {
        EmptyClipboard();
        bool last = false;
        if (bitmap)
            last = Place(CF_DIB, bitmap);
        if (files)
            last = Place(CF_HDROP, files);
        SetDropEffect();
        CloseClipboard();
        result = last ? 1 : 0;
    }
    else
    {
        if (bitmap)
            GlobalFree(bitmap);
        if (files)
            GlobalFree(files);
    }
    progress->Close();
    return result;
}

bool CopyDIBToClipboard(CDIBPtr picture, const RECT* crop, const SIZE* maximum)
{
    if (picture.IsNull())
        return false;
    if (picture->GetPixelFormat() == PF_RGB48)
        picture = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    else if (picture->GetPixelFormat() == PF_GREY16)
        picture = IP_ConvertGrey16To24(picture, nullptr, nullptr);
    if (picture.IsNull())
        return false;
    if (crop)
    {
        picture = IP_CropDIB(picture, *crop, nullptr, nullptr);
        if (picture.IsNull())
            return false;
    }
    const int width = picture->GetWidth(), height = picture->GetHeight();
    if (maximum && (width > maximum->cx || height > maximum->cy) && width > 0 && height > 0)
    {
        const double scale = std::min(double(maximum->cx) / width, double(maximum->cy) / height);
        picture = IP_ScaleDIBCopy(picture, int(width * scale + 0.5), int(height * scale + 0.5), kCopyScaleMethod,
                                  nullptr, nullptr);
        if (picture.IsNull())
            return false;
    }
    HGLOBAL block = picture->CreateGlobalCopy();
    if (!block || !OpenClipboard(nullptr))
    {
        if (block)
            GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool placed = Place(CF_DIB, block);
    CloseClipboard();
    return placed;
}

namespace
{
constexpr uint32_t kPastedJpegFormat = 0x47504Au; // "JPG"

// A copy of the clipboard's picture for a paste (ours to free).
struct PastedPicture
{
    HGLOBAL picture = nullptr;
    ~PastedPicture()
    {
        if (picture)
            GlobalFree(picture);
    }
};

bool ReadPastedPicture(HWND owner, PastedPicture& out)
{
    if (!OpenClipboard(owner))
        return false;
    if (HANDLE dib = GetClipboardData(CF_DIB))
    {
        const SIZE_T bytes = GlobalSize(dib);
        const void* from = GlobalLock(dib);
        if (bytes > 0 && from)
            if ((out.picture = GlobalAlloc(GMEM_MOVEABLE, bytes)))
            {
                std::memcpy(GlobalLock(out.picture), from, bytes);
                GlobalUnlock(out.picture);
            }
        if (from)
            GlobalUnlock(dib);
    }
    CloseClipboard();
    return true;
}

// A 32-bit picture as a 24-bit one (JPEG keeps no alpha); others as they are.
void PastedWithoutAlpha(HGLOBAL& picture)
{
    const auto* from = static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture));
    if (!from || from->biBitCount != 32 || from->biCompression != BI_RGB || from->biSize != sizeof(BITMAPINFOHEADER))
    {
        if (from)
            GlobalUnlock(picture);
        return;
    }
    const int width = from->biWidth, rows = from->biHeight < 0 ? -from->biHeight : from->biHeight;
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    HGLOBAL made = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * size_t(rows));
    if (auto* to = made ? static_cast<BITMAPINFOHEADER*>(GlobalLock(made)) : nullptr)
    {
        *to = *from;
        to->biBitCount = 24;
        to->biSizeImage = DWORD(stride * size_t(rows));
        const BYTE* in = reinterpret_cast<const BYTE*>(from + 1);
        BYTE* out = reinterpret_cast<BYTE*>(to + 1);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(out + size_t(y) * stride + size_t(x) * 3, in + (size_t(y) * width + x) * 4, 3);
        GlobalUnlock(made);
        GlobalUnlock(picture);
        GlobalFree(picture);
        picture = made;
        return;
    }
    GlobalUnlock(picture);
}


} // namespace

std::u16string SaveClipboardPictureAsJpeg(HWND owner, const std::u16string& folder, const WCHAR* name,
                                          WCHAR separator)
{
    PastedPicture clip;
    if (!name || !*name || !ReadPastedPicture(owner, clip) || !clip.picture)
        return {};
    WCHAR unique[MAX_PATH] = {};
    if (!MakeUniqueFileName((folder + u"/" + name).c_str(), unique, MAX_PATH, separator, /*prefixMode=*/0))
        return {};
    PastedWithoutAlpha(clip.picture);
    std::unique_ptr<BYTE[]> params(GetDefaultEncoderParams(kPastedJpegFormat));
    if (WritePackedDIBImage(clip.picture, kPastedJpegFormat, params.get(), unique, nullptr, nullptr) != kImageWriteOk)
        return {};
    return unique;
}
