// The clipboard's picture taken and saved through the encoder plug-ins.

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/ClipboardPicture.h"
#include "EncoderLookup.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Resource.h"

#include <cstring>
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
    out.Release();
    if (!OpenClipboard(nullptr))
        return;
    HGLOBAL copy = nullptr;
    if (HANDLE block = GetClipboardData(CF_DIB))
    {
        SIZE_T bytes = GlobalSize(block);
        const void* from = GlobalLock(block);
        if (from && bytes > 0 && (copy = GlobalAlloc(GMEM_MOVEABLE, bytes)) != nullptr)
        {
            std::memcpy(GlobalLock(copy), from, bytes);
            GlobalUnlock(copy);
        }
        if (from)
            GlobalUnlock(block);
    }
    CloseClipboard();
    if (!copy)
        return;
    try
    {
        out.Attach(new CDIB(copy)); // the picture owns the copy
    }
    catch (const std::invalid_argument&)
    {
        GlobalFree(copy);
    }
    catch (const std::bad_alloc&)
    {
        GlobalFree(copy);
    }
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
