/*
 * Finds, stores and applies ICC colour profiles for pictures. A lookup turns the picture's path
 * and write time into a cache file name, returns that file if it exists, and otherwise extracts
 * the embedded profile or remembers the path as having none. Cache folder and colour settings
 * belong to each instance; the list of paths without a profile is shared by the process under one
 * mutex. Colour conversion is a separate route that joins two profile files in a Windows colour
 * transform and passes pixels or a palette through it. It uses the intent, and for display the
 * monitor profile, left by SetSettings, so that call comes first.
 */
#include "Common/metadata/ICCProfileCache.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <unordered_set>

namespace
{
// The list of files without profile and its lock, shared by every instance.
// Made once, on first use, and kept until the process ends, so that no
// instance can outlive it. The list never grows past kNoProfileLimit names
// (it is emptied first), so a set answers as a search of its first
// kNoProfileLimit entries would, without walking them on every picture.
struct NoProfileList
{
    std::mutex lock;
    std::unordered_set<std::u16string> names;
};

NoProfileList& Shared()
{
    static NoProfileList* shared = new NoProfileList();
    return *shared;
}

// h = h * 131 + c over the UTF-16 units, in 32 bits.
DWORD NameHash(const std::u16string& text)
{
    // Overflow simply wraps, as the arithmetic is unsigned. "AB" gives 65 * 131 + 66 = 8581, and
    // an empty text gives 0.
    DWORD h = 0;
    for (char16_t c : text)
        h = h * 131u + DWORD(c);
    return h;
}

// The caller owns the returned array, which is zero-terminated and independent of the string
// passed in.
std::unique_ptr<WCHAR[]> CopyOf(const std::u16string& text)
{
    auto copy = std::make_unique<WCHAR[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = 0;
    return copy;
}

// The gamut match of each rendering-intent setting 0-3; the setting's number
// is also the engine's intent number.
constexpr LONG kGamutMatch[] = {LCS_GM_IMAGES, LCS_GM_GRAPHICS, LCS_GM_BUSINESS, LCS_GM_ABS_COLORIMETRIC};

// A transform from the source profile file to an open destination profile.
// A path too long for the colour space's name field is opened by itself and
// joined to the destination in a two-profile transform (the same colours).
HTRANSFORM SourceTransform(LPCWSTR sourcePath, HPROFILE destination, int intent)
{
    const size_t length = wcslen(sourcePath);
    // At most MAX_PATH - 1 units are copied into lcsFilename, so the zero-filled structure still
    // supplies the terminator.
    if (length < MAX_PATH)
    {
        LOGCOLORSPACEW space{};
        space.lcsSignature = LCS_SIGNATURE;
        space.lcsVersion = 0x400;
        space.lcsSize = sizeof space;
        space.lcsCSType = LCS_CALIBRATED_RGB;
        // The index is not checked here: callers must pass an intent of 0 to 3.
        // TransformForDisplay replaces others with 0 and TransformDIB refuses them.
        space.lcsIntent = kGamutMatch[intent];
        std::copy(sourcePath, sourcePath + length, space.lcsFilename);
        return CreateColorTransformW(&space, destination, nullptr, NORMAL_MODE);
    }
    HPROFILE source = CICCProfileCache::OpenProfile(sourcePath);
    if (!source)
        return nullptr;
    HPROFILE chain[2] = {source, destination};
    const DWORD engineIntent = DWORD(intent);
    HTRANSFORM transform = CreateMultiProfileTransform(chain, 2, &engineIntent, 1, NORMAL_MODE, 0);
    // Only the source handle opened here is closed; the destination stays with the caller, also
    // when the transform could not be made.
    CloseColorProfile(source);
    return transform;
}

// Closes a profile and deletes a transform when the scope ends.
struct IcmHandles
{
    HPROFILE profile = nullptr;
    HTRANSFORM transform = nullptr;
    ~IcmHandles()
    {
        if (transform)
            DeleteColorTransform(transform);
        if (profile)
            CloseColorProfile(profile);
    }
};

bool ValidPath(LPCWSTR path)
{
    return path && *path && win32::PathExists(path);
}

// A name beside `target` for this process and call, for writing before the rename.
std::u16string TemporaryName(const std::u16string& target)
{
    // The atomic counter keeps threads of one process apart and the process id keeps processes
    // apart. The first call in process 412 appends ".412-1.tmp". The file stays in the target's
    // folder, so the later rename does not cross volumes.
    static std::atomic<unsigned> counter{0};
    return target + win32::Format(u".%u-%u.tmp", unsigned(::getpid()), counter.fetch_add(1) + 1);
}
} // namespace

CICCProfileCache::CICCProfileCache()
{
    Shared();
    GetCacheFolder(cacheFolder);
}

CICCProfileCache::~CICCProfileCache() = default;

void CICCProfileCache::SetSettings(LPCWSTR inputProfile_, LPCWSTR monitorProfile_, int intent_, BOOL enabled_,
                                   BOOL useEmbedded_)
{
    inputProfile = inputProfile_ ? inputProfile_ : u"";
    monitorProfile = monitorProfile_ ? monitorProfile_ : u"";
    intent = intent_;
    enabled = enabled_;
    useEmbedded = useEmbedded_;
    // Zero stands for no conversion. Otherwise the upper half is the low 16 bits of the input
    // hash, and the mask clears the three lowest bits to make room for intent + 2, which is 2 to 5
    // for valid intents and so never zero. Hashes 0x12345 and 0x2185 with intent 1 give 0x23450000
    // + 0x2180 + 3 = 0x23452183.
    if (!enabled || !useEmbedded || inputProfile.empty() || monitorProfile.empty())
        settingsStamp = 0;
    else
        settingsStamp = (NameHash(inputProfile) << 16) + (NameHash(monitorProfile) & 0xFFF8u) + DWORD(intent) + 2u;
}

// The path is worked out only while the member is empty. The constructor passes the member itself,
// which fills it for GetCacheFileName; that method appends names directly and so relies on the
// trailing slash.
void CICCProfileCache::GetCacheFolder(std::u16string& folder)
{
    if (cacheFolder.empty())
    {
        const std::string path = win32::UserDataDir() + "/Vor Systems/ICMCache";
        // A folder that cannot be made still gives the names; writing into
        // it then fails and the file goes on the list without profile.
        win32::MakeFolders(path);
        cacheFolder = win32::Utf8ToUtf16(path) + u"/";
    }
    folder = cacheFolder;
}

// The name is the path's hash in hex, then the write time in brackets. Rewriting the picture
// changes the time and so the name, and the earlier cached profile is no longer found. If the time
// cannot be read the brackets stay empty.
std::u16string CICCProfileCache::GetCacheFileName(LPCWSTR imagePath)
{
    const std::u16string path = imagePath ? imagePath : u"";
    std::u16string name = cacheFolder + win32::Format(u"%x", unsigned(NameHash(path))) + u"[";
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SYSTEMTIME t{};
    if (!path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        FileTimeToSystemTime(&data.ftLastWriteTime, &t))
    {
        // The whole time in UTC, to its 100-nanosecond units.
        const ULONGLONG ticks = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime;
        // The remainder is the part below one second: half a second gives 5000000, and 1200 ticks
        // are padded to 0001200.
        name += win32::Format(u"%04d%02d%02d%02d%02d%02d.%07d", int(t.wYear), int(t.wMonth), int(t.wDay),
                              int(t.wHour), int(t.wMinute), int(t.wSecond), int(ticks % 10000000u));
    }
    return name + u"].icm";
}

// Returns a path the caller owns, or null when there is no source name or no profile could be had.
std::unique_ptr<WCHAR[]> CICCProfileCache::GetProfileFile(Image* image)
{
    if (!image || !image->GetSource())
        return nullptr;
    int notAFile = 0;
    const WCHAR* sourceName = image->GetSource()->GetName(&notAFile);
    if (!sourceName || !*sourceName)
        return nullptr;
    const std::u16string path(sourceName);
    const std::u16string cacheName = GetCacheFileName(path.c_str());
    // The cache is asked before the list, so a profile put there by StoreProfile is found even for
    // a path already listed.
    if (win32::PathExists(cacheName.c_str()))
        return CopyOf(cacheName);

    NoProfileList& shared = Shared();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.names.count(path))
            return nullptr;
    }

    // Outside the lock: the image is read and the profile written.
    if (image->HasColorProfile())
    {
        // A profile that already has its own file is returned by that path and not copied into the
        // cache.
        if (const WCHAR* named = image->GetColorProfilePath())
            return CopyOf(named);
        const std::u16string temporary = TemporaryName(cacheName);
        // Extraction goes to a temporary file and is then renamed, so another thread or process
        // never finds a half-written profile under the cache name.
        if (image->ExtractColorProfile(temporary.c_str()) &&
            MoveFileExW(temporary.c_str(), cacheName.c_str(), MOVEFILE_REPLACE_EXISTING))
            return CopyOf(cacheName);
        // Reached when either step failed; the path then goes on the list like one without a
        // profile.
        DeleteFileW(temporary.c_str());
    }

    // The lock was free during extraction, so two threads may have worked on the same path;
    // inserting it twice changes nothing. The key is the path without its time, so an entry stays
    // until ForgetProfile erases it or the full list is emptied.
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.names.size() >= size_t(kNoProfileLimit))
        shared.names.clear();
    shared.names.insert(path);
    return nullptr;
}

// The path always leaves the list. The result tells whether the cache file was deleted if
// deleteFile is set, otherwise whether the path had been listed.
BOOL CICCProfileCache::ForgetProfile(LPCWSTR path, BOOL deleteFile)
{
    if (!path)
        return FALSE;
    bool listed = false;
    {
        NoProfileList& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        listed = shared.names.erase(path) > 0;
    }
    // The name is built from the picture's present write time, so only the file matching that time
    // is deleted.
    if (deleteFile)
        return DeleteFileW(GetCacheFileName(path).c_str());
    return listed ? TRUE : FALSE;
}

// Copies a given profile into the cache as the one for this picture, replacing any earlier one.
// The list is left alone, as GetProfileFile looks in the cache first.
BOOL CICCProfileCache::StoreProfile(LPCWSTR path, LPCWSTR profilePath)
{
    if (!path || !*path || !profilePath || !*profilePath)
        return FALSE;
    const std::u16string cacheName = GetCacheFileName(path);
    const std::u16string temporary = TemporaryName(cacheName);
    if (CopyFileW(profilePath, temporary.c_str(), FALSE) &&
        MoveFileExW(temporary.c_str(), cacheName.c_str(), MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFileW(temporary.c_str());
    return FALSE;
}

int CICCProfileCache::GetNoProfileCount()
{
    NoProfileList& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    return int(shared.names.size());
}

// Returns null for a missing file or one that fails the validity check. The caller must close the
// handle it gets.
HPROFILE CICCProfileCache::OpenProfile(LPCWSTR path)
{
    if (!ValidPath(path))
        return nullptr;
    // The size is in bytes and includes the terminator: a path of 10 units gives 22.
    PROFILE profile{PROFILE_FILENAME, const_cast<WCHAR*>(path), DWORD((wcslen(path) + 1) * sizeof(WCHAR))};
    HPROFILE handle = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    BOOL valid = FALSE;
    if (handle && IsColorProfileValid(handle, &valid) && valid)
        return handle;
    if (handle)
        CloseColorProfile(handle);
    return nullptr;
}

bool CICCProfileCache::TransformForDisplay(const CDIBPtr& source, const CDIBPtr& destination, LPCWSTR sourceProfile)
{
    // Rows are translated in memory order, so both bitmaps must agree in size and in the sign of
    // biHeight; with different signs the picture would come out upside down.
    if (source.IsNull() || destination.IsNull() || source->GetPixelFormat() != PF_RGB24 ||
        destination->GetPixelFormat() != PF_RGB24 || source->GetWidth() != destination->GetWidth() ||
        source->GetHeight() != destination->GetHeight() || source->GetWidth() <= 0 || source->GetHeight() <= 0 ||
        (source->GetInfoHeader()->biHeight < 0) != (destination->GetInfoHeader()->biHeight < 0))
        return false;
    IcmHandles handles;
    handles.profile = OpenProfile(monitorProfile.c_str());
    if (!handles.profile)
        return false;
    // Only a null argument falls back to the input profile from the settings.
    const LPCWSTR from = sourceProfile ? sourceProfile : inputProfile.c_str();
    handles.transform = SourceTransform(from, handles.profile, intent >= 0 && intent <= 3 ? intent : 0);
    return handles.transform &&
           TranslateBitmapBits(handles.transform, source->GetBits(), BM_RGBTRIPLETS, DWORD(source->GetWidth()),
                               DWORD(source->GetHeight()), source->GetStride(), destination->GetBits(),
                               BM_RGBTRIPLETS, destination->GetStride(), nullptr, 0);
}

// Converts into a new bitmap handed back through output, leaving the source as it was. Unlike the
// display route it takes both profiles as arguments and fails on an intent outside 0 to 3.
TransformDIBResult CICCProfileCache::TransformDIB(const CDIBPtr& source, LPCWSTR sourceProfile,
                                                  LPCWSTR destinationProfile, CDIBPtr& output)
{
    if (source.IsNull() || source->GetWidth() <= 0 || source->GetHeight() <= 0 || !ValidPath(sourceProfile) ||
        !ValidPath(destinationProfile))
        return TDR_FAILED;
    const int format = source->GetPixelFormat();
    BMFORMAT pixels;
    switch (format)
    {
    case PF_RGB24: pixels = BM_RGBTRIPLETS; break;
    case PF_RGB48: pixels = BM_16b_xBGRQUADS; break;
    case PF_PAL8: pixels = BM_xRGBQUADS; break; // the colour table's entries
    default:
        output.Release();
        return TDR_UNSUPPORTED_FORMAT;
    }
    IcmHandles handles;
    handles.profile = OpenProfile(destinationProfile);
    if (!handles.profile || intent < 0 || intent > 3)
        return TDR_FAILED;
    handles.transform = SourceTransform(sourceProfile, handles.profile, intent);
    if (!handles.transform)
        return TDR_FAILED;

    {
        // The factory lock lasts only for this block, so it is not held during the slower
        // translation.
        CDIBFactoryLock factory;
        const BITMAPINFOHEADER* header = source->GetInfoHeader();
        // A palette picture keeps its indices; other pictures are written whole.
        if (format == PF_PAL8 || header->biHeight < 0)
            output = factory->DuplicateDIB(source);
        else
            output = factory->GetDIB(source->GetWidth(), source->GetHeight(), source->GetBitCount(), 0, nullptr,
                                     nullptr, FALSE);
    }
    if (output.IsNull())
        return TDR_NO_MEMORY;

    BOOL translated;
    // The colour table is translated as a bitmap one row high, with one pixel per entry: 256
    // colours make 256 by 1. The duplicated indices then point at converted colours.
    if (format == PF_PAL8)
        translated = TranslateBitmapBits(handles.transform, source->GetPalette(), pixels, DWORD(source->GetNumColors()),
                                         1, 0, output->GetPalette(), pixels, 0, nullptr, 0);
    else
        translated = TranslateBitmapBits(handles.transform, source->GetBits(), pixels, DWORD(source->GetWidth()),
                                         DWORD(source->GetHeight()), source->GetStride(), output->GetBits(), pixels,
                                         output->GetStride(), nullptr, 0);
    // The new bitmap holds no complete result, so it is released rather than handed back.
    if (!translated)
    {
        output.Release();
        return TDR_FAILED;
    }
    return TDR_OK;
}
