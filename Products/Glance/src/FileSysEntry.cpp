#include "Products/Glance/FileSysEntry.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/ErrorMode.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Products/Glance/Language.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr uint32_t kFormatHidden = 0x4;      // formats the viewer does not show
constexpr uint32_t kFormatHidden8 = 0x8;
constexpr uint32_t kFormatCameraRaw = 0x20;  // a camera RAW format
constexpr int kEntryTextChars = 128;
constexpr int kDateTextMost = 127;
constexpr UINT kTextDateCaption = 141;
constexpr UINT kTextKilobytes = 151;
constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ull;
constexpr ULONGLONG kFileTimeUnitsPerSecond = 10000000ull;

std::u16string Extension(LPCWSTR path)
{
    const std::u16string p(path ? path : u"");
    const std::size_t slash = p.find_last_of(u'/');
    const std::size_t dot = p.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return p.substr(dot + 1);
}

bool IsTiffExtension(const std::u16string& ext)
{
    return _wcsicmp(ext.c_str(), u"tif") == 0 || _wcsicmp(ext.c_str(), u"tiff") == 0;
}

// The flags of the format the decoders list for the file's extension, and
// whether any decoder lists it.
bool FormatFlags(LPCWSTR path, uint32_t& formatId, uint32_t& flags)
{
    CPlugInManager& manager = GetPlugInManager();
    formatId = manager.CanDecodeFile(path);
    int index = -1;
    ID_PlugIn* decoder = manager.FindDecoderPlugIn(formatId, &index);
    const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
    if (!info || index < 0 || index >= static_cast<int>(info->formatList.size()))
        return false;
    flags = info->formatList[static_cast<std::size_t>(index)].format.formatFlags;
    return true;
}

// Opens the file and answers whether the decoder that accepts its content is
// a RAW decoder (its name holds "RAW Plug-in"); -1 when nothing opens it.
int AcceptedByRawDecoder(LPCWSTR path)
{
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    Image image(path, nullptr);
    int answer = -1;
    if (image.OpenDecoder() >= 0)
    {
        const ID_PlugIn* decoder = image.GetDecoderPlugIn();
        const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
        std::string name = info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : "";
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        answer = name.find("raw plug-in") != std::string::npos ? 1 : 0;
        image.CloseDecoder();
    }
    SetErrorMode(oldMode);
    return answer;
}
} // namespace

// ---- the entry ----------------------------------------------------------------------------------

CFileSysEntry::CFileSysEntry(LPCWSTR p) : path(p ? p : u"") {}

CFileSysEntry::~CFileSysEntry() = default;

Image* CFileSysEntry::GetImage()
{
    if (picture && reloadFlag)
    {
        picture.reset();
        reloadFlag = 0;
    }
    if (!picture)
        picture = std::make_unique<Image>(path.c_str(), nullptr);
    return picture.get();
}

int CFileSysEntry::TakeImage(Image* offered)
{
    if (picture && reloadFlag)
        return 0;
    picture.reset(offered);
    return 1;
}

int CFileSysEntry::IsRawFile()
{
    if (rawKind < 0)
        rawKind = path.empty() ? 0 : (IsRawPicture(path.c_str()) ? 1 : 0);
    return rawKind;
}

bool CFileSysEntry::HasRawExtension() const
{
    std::u16string ext = u"." + Extension(path.c_str());
    if (ext.size() > 9)
        ext.resize(9);
    for (const char16_t* raw : {u".NEF", u".CR2", u".DNG"})
        if (_wcsicmp(ext.c_str(), raw) == 0)
            return true;
    return false;
}

LPCWSTR CFileSysEntry::GetSizeText()
{
    if (!sizeText[0])
        GetFileTexts(path.c_str(), dateText, sizeText, displayName);
    return sizeText;
}

LPCWSTR CFileSysEntry::GetDateText()
{
    if (!dateText[0])
        GetFileTexts(path.c_str(), dateText, sizeText, displayName);
    return dateText;
}

LPCWSTR CFileSysEntry::GetDisplayName()
{
    if (!displayName[0])
        GetFileTexts(path.c_str(), dateText, sizeText, displayName);
    return displayName;
}

int STableCompare<CFileSysEntry, CFileSysEntry*>::Compare(const CFileSysEntry* a, const CFileSysEntry* b)
{
    auto name = [](const CFileSysEntry* e) {
        const WCHAR* p = e->GetPath();
        const WCHAR* slash = nullptr;
        for (const WCHAR* c = p; *c; ++c)
            if (*c == u'/')
                slash = c;
        return slash ? slash + 1 : p;
    };
    const WCHAR* x = name(a);
    const WCHAR* y = name(b);
    const int logical = CompareLogical(x, y);
    return logical ? logical : wcscmp(x, y);
}

// ---- the rule ------------------------------------------------------------------------------------

bool IsListedPicture(LPCWSTR path)
{
    if (!path || !*path)
        return false;
    const std::u16string ext = Extension(path);
    if (_wcsicmp(ext.c_str(), u"pdf") == 0)
        return false;
    uint32_t formatId = NO_FORMAT_ID, flags = 0;
    if (FormatFlags(path, formatId, flags))
    {
        if (flags & (kFormatHidden | kFormatHidden8))
            return false;
        if (IsTiffExtension(ext))
        {
            if (AcceptedByRawDecoder(path) != 0)
                return false; // not readable, or a camera's RAW file in a TIFF
        }
        else if (flags & kFormatCameraRaw)
            return false;
    }
    CPlugInManager& manager = GetPlugInManager();
    if (!manager.GetIgnoreFileExtension())
        return formatId != NO_FORMAT_ID;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    Image image(path, nullptr);
    const bool readable = image.ReadInfo();
    SetErrorMode(oldMode);
    return readable;
}

bool IsRawPicture(LPCWSTR path)
{
    uint32_t formatId = NO_FORMAT_ID, flags = 0;
    if (!FormatFlags(path, formatId, flags))
        return false;
    if (IsTiffExtension(Extension(path)))
        return AcceptedByRawDecoder(path) == 1;
    return (flags & kFormatCameraRaw) != 0;
}

void GetFileTexts(LPCWSTR path, LPWSTR date, LPWSTR size, LPWSTR displayName)
{
    struct stat st;
    if (path && ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0)
    {
        std::u16string unit = LoadGlanceString(kTextKilobytes);
        if (unit.empty())
            unit = u"KB";
        swprintf_s(size, kEntryTextChars, u"%.1f %s", static_cast<double>(st.st_size) / 1024.0, unit.c_str());
        const ULONGLONG ticks =
            static_cast<ULONGLONG>(st.st_mtime) * kFileTimeUnitsPerSecond + kUnixEpochAsFileTime;
        FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
        WCHAR when[kEntryTextChars] = {};
        FormatFileTimeLocal(time, when, kEntryTextChars, TRUE, TRUE);
        std::u16string text = LoadGlanceString(kTextDateCaption) + when;
        if (text.size() > kDateTextMost)
            text.resize(kDateTextMost);
        std::copy(text.begin(), text.end(), date);
        date[text.size()] = 0;
    }
    // The display name is the file name: names here show their extensions.
    const std::u16string p(path ? path : u"");
    std::u16string name = p.substr(p.find_last_of(u'/') == std::u16string::npos ? 0 : p.find_last_of(u'/') + 1);
    if (name.size() > 260)
        name.resize(260);
    std::copy(name.begin(), name.end(), displayName);
    displayName[name.size()] = 0;
}
