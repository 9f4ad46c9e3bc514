/*
 * Implements the Windows colour management calls on top of Little CMS: opening ICC profiles,
 * describing colour spaces, building transforms and translating bitmaps through them. A profile
 * handle stands for a copy of the profile's bytes, parsed afresh by each call that needs the
 * engine; a transform handle holds its own copies of the chain and builds an engine transform for
 * a pixel format pair when a translation first asks for it. Handles live in locked sets, one per
 * kind, and a call looks its handle up before using it. Translation splits the picture into bands
 * shared among threads.
 */
#include "Platform/icm/Icm.h"

#include "MatrixShaper.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
const char16_t kSystemColorDirectory[] = u"/usr/share/color/icc";

// ---- handle objects ------------------------------------------------------------------

struct ProfileObject
{
    std::vector<uint8_t> bytes;
};

// One profile of a transform's chain: its bytes, or the built-in sRGB.
struct ChainProfile
{
    // Left empty when builtinSRGB is set; EngineProfile then ignores it and lets the engine make
    // the profile.
    std::vector<uint8_t> bytes;
    bool builtinSRGB = false;
};

struct TransformObject
{
    // Copies of the bytes, not handles, so a profile may be closed as soon as the transform has
    // been created.
    std::vector<ChainProfile> chain;
    std::vector<cmsUInt32Number> intents; // one per profile, as the engine takes them
    cmsUInt32Number flags = 0;
    // A proofing transform: the chain is source, destination, target; the
    // target's intent is the last one.
    bool proofing = false;

    std::mutex lock; // guards engines
    // Keyed by engine input and output format. A null value records a pair the engine refused,
    // which is why the destructor tests before deleting.
    std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> engines;

    ~TransformObject()
    {
        for (auto& e : engines)
            if (e.second)
                cmsDeleteTransform(e.second);
    }
};

// Live handles: a handle is valid while it is in its set.
template <class T> class HandleSet
{
public:
    // Takes ownership: from here on the object is freed by Remove, and its address serves as the
    // handle.
    HANDLE Add(std::unique_ptr<T> object)
    {
        std::lock_guard<std::mutex> hold(lock);
        T* raw = object.release();
        live.insert(raw);
        return raw;
    }
    // The handle is only compared with the stored pointers and not followed, so a null, closed or
    // foreign value gives nullptr. The lock covers the look-up alone; the returned pointer is good
    // until Remove is called for that handle.
    T* Find(HANDLE handle)
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = live.find(static_cast<T*>(handle));
        return it == live.end() ? nullptr : *it;
    }
    bool Remove(HANDLE handle)
    {
        T* object = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock);
            auto it = live.find(static_cast<T*>(handle));
            if (it == live.end())
                return false;
            object = *it;
            live.erase(it);
        }
        // Deleted after the lock is released, so that a slow destructor, such as one freeing
        // several engine transforms, does not hold up other look-ups. The entry is already gone
        // from the set, so a second Remove of the same handle finds nothing and returns false.
        delete object;
        return true;
    }

private:
    std::mutex lock;
    std::unordered_set<T*> live;
};

// The set is a function-local static, so it is built on first use, and by one thread only,
// whatever the order in which other static objects start up.
HandleSet<ProfileObject>& Profiles()
{
    static HandleSet<ProfileObject> set;
    return set;
}

HandleSet<TransformObject>& Transforms()
{
    static HandleSet<TransformObject> set;
    return set;
}

struct ColorSpaceObject
{
    LOGCOLORSPACEW description;
};

HandleSet<ColorSpaceObject>& ColorSpaces()
{
    static HandleSet<ColorSpaceObject> set;
    return set;
}

// Sets the last error and hands back the failure value, so that a failing path is a single return
// statement.
template <class R> R Fail(DWORD error, R result)
{
    SetLastError(error);
    return result;
}

// ---- profile bytes ----------------------------------------------------------------------

// A profile parsed from bytes; null when the engine cannot read them.
struct EngineProfile
{
    // The engine copies the memory block when it opens it for reading, so the ChainProfile need
    // not outlive this constructor. Callers rely on that when they pass a temporary.
    explicit EngineProfile(const ChainProfile& p)
        : handle(p.builtinSRGB ? cmsCreate_sRGBProfileTHR(icm::detail::EngineContext())
                               : cmsOpenProfileFromMemTHR(icm::detail::EngineContext(), p.bytes.data(),
                                                          cmsUInt32Number(p.bytes.size())))
    {
    }
    ~EngineProfile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
    // Not copyable, because two owners of one handle would close it twice.
    EngineProfile(const EngineProfile&) = delete;
    EngineProfile& operator=(const EngineProfile&) = delete;
    cmsHPROFILE handle;
};

bool Parses(const std::vector<uint8_t>& bytes)
{
    ChainProfile p{bytes, false};
    return EngineProfile(p).handle != nullptr;
}

// Reads a whole profile file through the file layer (share modes hold).
DWORD ReadProfileFile(const std::u16string& path, DWORD shareMode, std::vector<uint8_t>& out)
{
    // The caller's share mode goes straight to CreateFileW, so a conflict with another opener
    // comes back as that call's error. The function returns an error code and does not set the
    // last error itself; on failure the contents of `out` are not to be used.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        // A failed open must not be reported as ERROR_SUCCESS, so a last error of zero is
        // replaced.
        return error ? error : ERROR_FILE_NOT_FOUND;
    }
    LARGE_INTEGER size{};
    DWORD result = ERROR_SUCCESS;
    if (!GetFileSizeEx(file, &size))
        result = GetLastError();
    else if (size.QuadPart <= 0 || size.QuadPart > LONGLONG(kMaxProfileBytes))
        result = ERROR_INVALID_PROFILE;
    else
    {
        // The size is checked before this allocation, so an empty or oversized file costs no
        // memory.
        out.resize(size_t(size.QuadPart));
        size_t done = 0;
        // One ReadFile may deliver less than was asked for, so reading goes on until the buffer is
        // full. A read of zero bytes means the file ended before its reported size; the loop then
        // stops and the short count becomes ERROR_READ_FAULT.
        while (done < out.size())
        {
            DWORD read = 0;
            if (!ReadFile(file, out.data() + done, DWORD(out.size() - done), &read, nullptr) || read == 0)
                break;
            done += read;
        }
        if (done != out.size())
            result = ERROR_READ_FAULT;
    }
    CloseHandle(file);
    return result;
}

std::u16string NameOf(const PROFILE& profile)
{
    const auto* text = static_cast<const WCHAR*>(profile.pProfileData);
    // cbDataSize counts bytes, not characters: 20 bytes allow at most 10 characters, and an
    // earlier NUL ends the name sooner. With a size of zero the name must be NUL-terminated, since
    // nothing else bounds the scan.
    size_t limit = profile.cbDataSize ? profile.cbDataSize / sizeof(WCHAR) : size_t(-1);
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return std::u16string(text, n);
}

// ---- engine formats --------------------------------------------------------------------

struct FormatInfo
{
    // The layout handed to the engine. With packedWords it describes the packed copy of three
    // words, while pixelBytes still gives the size of a pixel in the caller's bitmap.
    cmsUInt32Number engineFormat;
    DWORD pixelBytes;
    // Four 16-bit words of which the engine sees the first three, packed
    // (its own routines for three words are much faster than for four).
    bool packedWords = false;
};

// Returns false for a format that has no engine counterpart here, and leaves `info` untouched.
bool EngineFormat(BMFORMAT format, FormatInfo& info)
{
    switch (format)
    {
    // The two sides name the channels in opposite order: the BM_ names start at the most
    // significant byte, the engine's at the lowest address. RGB triplets therefore lie in memory
    // as blue, green, red.
    case BM_RGBTRIPLETS: info = {TYPE_BGR_8, 3}; return true;
    case BM_BGRTRIPLETS: info = {TYPE_RGB_8, 3}; return true;
    case BM_xRGBQUADS: info = {TYPE_BGRA_8, 4}; return true;
    case BM_xBGRQUADS: info = {TYPE_RGBA_8, 4}; return true;
    case BM_16b_RGB: info = {TYPE_BGR_16, 6}; return true;
    // The bitmap pixel has 8 bytes but the engine is told of 6, so bits in this format must pass
    // through PackWords or UnpackWords and cannot go to the engine directly.
    case BM_16b_xBGRQUADS: info = {TYPE_RGB_16, 8, true}; return true;
    }
    return false;
}

cmsUInt32Number EngineFlags(DWORD flags)
{
    // Only the mode bits choose the precision; other flag bits have no effect, and a mode not
    // listed gets the engine's default.
    switch (flags & TRANSFORM_MODE_MASK)
    {
    case PROOF_MODE: return cmsFLAGS_LOWRESPRECALC;
    case BEST_MODE: return cmsFLAGS_HIGHRESPRECALC;
    default: return 0;
    }
}

// The engine's transform of a format pair, made on first use.
cmsHTRANSFORM EngineFor(TransformObject& t, cmsUInt32Number in, cmsUInt32Number out)
{
    // Held while the transform is built, so two threads that ask for the same new pair build it
    // once and share the result.
    std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.engines.find({in, out});
    if (found != t.engines.end())
        return found->second;
    // Owns the opened profiles for the length of this call, while `handles` merely borrows from
    // it. The finished engine transform does not need them, so they close on return. A profile
    // that fails to open ends the call without leaving an entry in the map.
    std::vector<std::unique_ptr<EngineProfile>> opened;
    std::vector<cmsHPROFILE> handles;
    for (const ChainProfile& p : t.chain)
    {
        opened.push_back(std::make_unique<EngineProfile>(p));
        if (!opened.back()->handle)
            return nullptr;
        handles.push_back(opened.back()->handle);
    }
    std::vector<cmsBool> blackPoint(handles.size(), FALSE);
    // A negative value asks the engine for its current adaptation state without changing it.
    std::vector<cmsFloat64Number> adaptation(handles.size(), cmsSetAdaptationStateTHR(icm::detail::EngineContext(), -1));
    // Without the engine's one-pixel cache: its check costs more than it
    // saves on photographs, and the workers of one picture share the transform.
    cmsUInt32Number flags = t.flags | cmsFLAGS_NOCACHE;
    // The engine skips extra channels unless told to copy them, so without this flag the fourth
    // byte of a quad would not reach the destination.
    if (T_EXTRA(in) || T_EXTRA(out))
        flags |= cmsFLAGS_COPY_ALPHA;
    // Proofing relies on the order in the chain: 0 is the source, 1 the destination, 2 the
    // simulated target. Of the intents only the first and the third are read here; the extended
    // call reads one for each profile.
    cmsHTRANSFORM engine =
        t.proofing ? cmsCreateProofingTransformTHR(icm::detail::EngineContext(), handles[0], in, handles[1], out,
                                                   handles[2], t.intents[0], t.intents[2],
                                                   flags | cmsFLAGS_SOFTPROOFING)
                   : cmsCreateExtendedTransform(icm::detail::EngineContext(), cmsUInt32Number(handles.size()),
                                                handles.data(), blackPoint.data(), t.intents.data(),
                                                adaptation.data(), nullptr, 0, in, out, flags);
    // A pair that cannot be made is remembered too, so it fails at once next time.
    t.engines[{in, out}] = engine;
    return engine;
}

// No engine transform is built here, as the pixel formats are not known yet. A chain the engine
// cannot link therefore still gets a handle, and the failure appears as ERROR_INVALID_TRANSFORM
// from TranslateBitmapBits.
HTRANSFORM AddTransform(std::vector<ChainProfile> chain, std::vector<cmsUInt32Number> intents, DWORD flags,
                        bool proofing = false)
{
    auto t = std::make_unique<TransformObject>();
    t->proofing = proofing;
    t->chain = std::move(chain);
    t->intents = std::move(intents);
    t->flags = EngineFlags(flags);
    return Transforms().Add(std::move(t));
}

// Translates the LCS_GM_ values of a LOGCOLORSPACEW, which are numbered differently from the
// engine's INTENT_ values. It returns false for anything else and leaves `intent` unset.
bool EngineIntent(LONG gamutMatch, cmsUInt32Number& intent)
{
    switch (gamutMatch)
    {
    case LCS_GM_IMAGES: intent = INTENT_PERCEPTUAL; return true;
    case LCS_GM_GRAPHICS: intent = INTENT_RELATIVE_COLORIMETRIC; return true;
    case LCS_GM_BUSINESS: intent = INTENT_SATURATION; return true;
    case LCS_GM_ABS_COLORIMETRIC: intent = INTENT_ABSOLUTE_COLORIMETRIC; return true;
    default: return false;
    }
}

// Copies rows of four-word pixels to rows of their first three words. Each
// pixel moves as one 64-bit word whose last two bytes the next pixel
// overwrites, so `to` needs one word of room past the rows.
void PackWords(const uint8_t* from, uint64_t fromStride, uint16_t* to, DWORD width, DWORD rows)
{
    auto* out = reinterpret_cast<uint8_t*>(to);
    for (DWORD y = 0; y < rows; ++y)
    {
        const uint8_t* row = from + y * fromStride;
        for (DWORD x = 0; x < width; ++x, out += 6)
        {
            uint64_t pixel;
            std::memcpy(&pixel, row + 8 * size_t(x), 8);
            // Writes 8 bytes but the pointer moves on by 6: pixel 0 fills bytes 0 to 7 and pixel 1
            // starts at byte 6, over the unwanted fourth word. The last pixel has no successor, so
            // its two spare bytes land past the rows.
            std::memcpy(out, &pixel, 8);
        }
    }
}

// Writes packed three-word pixels back into four-word rows; the fourth word
// comes from the source rows when they have one, else stays as it was.
// `from` needs one word of room past the rows.
void UnpackWords(const uint16_t* from, uint8_t* to, uint64_t toStride, const uint8_t* source, uint64_t sourceStride,
                 bool sourceHasFourth, DWORD width, DWORD rows)
{
    static_assert(std::endian::native == std::endian::little, "the fourth word is the high one");
    constexpr uint64_t kThreeWords = 0x0000FFFFFFFFFFFFull;
    const auto* in = reinterpret_cast<const uint8_t*>(from);
    for (DWORD y = 0; y < rows; ++y)
    {
        uint8_t* row = to + y * toStride;
        // Without a fourth word in the source, the destination row supplies it, so the caller's
        // existing destination bits are read here as well as written.
        const uint8_t* fourthFrom = sourceHasFourth ? source + y * sourceStride : row;
        for (DWORD x = 0; x < width; ++x, in += 6)
        {
            uint64_t colour, kept;
            std::memcpy(&colour, in, 8);
            std::memcpy(&kept, fourthFrom + 8 * size_t(x), 8);
            // The low 48 bits are this pixel's three words, and the top 16 read from `in` belong
            // to the next pixel. With colour 0xAAAA333322221111 and a kept fourth word of 0xFFFF
            // the result is 0xFFFF333322221111.
            colour = (colour & kThreeWords) | (kept & ~kThreeWords);
            std::memcpy(row + 8 * size_t(x), &colour, 8);
        }
    }
}

// Zero means one thread per processor. It is atomic because the setting may change while another
// thread is translating; WorkerCount reads it once for each translation.
std::atomic<int> translationThreads{0};

// Workers for a translation: one for small pictures, else the setting (one
// per processor by default), never more than there are bands.
unsigned WorkerCount(uint64_t pixels, DWORD bands)
{
    constexpr uint64_t kPixelsPerWorker = 1u << 18; // below this a thread costs more than it saves
    if (pixels < 2 * kPixelsPerWorker)
        return 1;
    int setting = translationThreads.load();
    // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of one.
    unsigned n = setting > 0 ? unsigned(setting) : std::max(1u, std::thread::hardware_concurrency());
    // A picture of 4000 by 3000 has 12,000,000 pixels, enough for 45 workers, so on 8 processors
    // the processor count decides and 8 are used. One of 600,000 pixels gets at most 2, even when
    // the setting asks for more.
    n = unsigned(std::min<uint64_t>({n, pixels / kPixelsPerWorker, bands}));
    return std::max(1u, n);
}

bool IsFile(const std::u16string& path)
{
    // The overload with an error code makes a missing or unreadable path count as "not a file"
    // instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(std::filesystem::path(win32::Utf16ToUtf8(path)), ignored);
}
} // namespace

// ---- the colour directories --------------------------------------------------------------

namespace icm
{
void SetTranslationThreads(int threads)
{
    // Negative values are stored as 0, so GetTranslationThreads returns 0 after a call with -3.
    translationThreads = std::max(0, threads);
}

int GetTranslationThreads()
{
    return translationThreads.load();
}

std::u16string UserColorDirectory()
{
    return win32::Utf8ToUtf16(win32::UserDataDir() + "/icc");
}

std::u16string HomeColorDirectory()
{
    return win32::Utf8ToUtf16(win32::UserHomeDir() + "/.color/icc");
}

// Returns the path of an existing regular file, or an empty string when there is none; it does not
// open the file or check that it holds a profile.
std::u16string LocateColorProfile(LPCWSTR name)
{
    if (!name || !*name)
        return {};
    const std::u16string given(name);
    // A name with a slash is taken as a path exactly as given, and the colour directories are not
    // searched for it.
    if (given.find(u'/') != std::u16string::npos)
        return IsFile(given) ? given : std::u16string();
    // The order decides which of several files with the same name wins: the user's own folders
    // come before the system directory.
    for (const std::u16string& folder : {UserColorDirectory(), HomeColorDirectory(), std::u16string(kSystemColorDirectory)})
        if (IsFile(folder + u"/" + given))
            return folder + u"/" + given;
    // The system directory's sub-folders, the first match in name order.
    namespace fs = std::filesystem;
    // The error code is shared by the iterator and the loop. A system directory that does not
    // exist sets it at once, the loop body does not run, and the result is empty.
    std::error_code error;
    std::vector<fs::path> matches;
    const std::string wanted = win32::Utf16ToUtf8(given);
    fs::recursive_directory_iterator it(win32::Utf16ToUtf8(kSystemColorDirectory),
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == wanted && it->is_regular_file(error))
            matches.push_back(it->path());
    if (matches.empty())
        return {};
    // Directory iteration has no fixed order, so all matches are gathered and the smallest path is
    // taken. With the same file name in sub-folders a and b, the one in a is returned each time.
    return win32::Utf8ToUtf16(std::min_element(matches.begin(), matches.end())->string());
}
} // namespace icm

// ---- profiles -----------------------------------------------------------------------------

HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD desiredAccess, DWORD shareMode, DWORD creationMode)
{
    if (!profile || !profile->pProfileData)
        return Fail<HPROFILE>(ERROR_INVALID_PARAMETER, nullptr);
    // Profiles can only be read here, so any access other than exactly PROFILE_READ is refused.
    if (desiredAccess != PROFILE_READ)
        return Fail<HPROFILE>(ERROR_NOT_SUPPORTED, nullptr);
    auto object = std::make_unique<ProfileObject>();
    switch (profile->dwType)
    {
    case PROFILE_FILENAME: {
        if (creationMode != OPEN_EXISTING)
            return Fail<HPROFILE>(ERROR_NOT_SUPPORTED, nullptr);
        // The name is resolved before opening, so a bare file name reaches the same folders as one
        // in a LOGCOLORSPACEW.
        const std::u16string path = icm::LocateColorProfile(NameOf(*profile).c_str());
        if (path.empty())
            return Fail<HPROFILE>(ERROR_FILE_NOT_FOUND, nullptr);
        const DWORD error = ReadProfileFile(path, shareMode, object->bytes);
        if (error != ERROR_SUCCESS)
            return Fail<HPROFILE>(error, nullptr);
        break;
    }
    case PROFILE_MEMBUFFER: {
        if (profile->cbDataSize == 0 || profile->cbDataSize > kMaxProfileBytes)
            return Fail<HPROFILE>(ERROR_INVALID_PROFILE, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(profile->pProfileData);
        // Copies the caller's buffer, which may be freed or changed once this call returns.
        object->bytes.assign(bytes, bytes + profile->cbDataSize);
        break;
    }
    default:
        return Fail<HPROFILE>(ERROR_INVALID_PARAMETER, nullptr);
    }
    // Both sources pass this check, so a live profile handle holds bytes the engine could open.
    // The calls below build on that.
    if (!Parses(object->bytes))
        return Fail<HPROFILE>(ERROR_INVALID_PROFILE, nullptr);
    SetLastError(ERROR_SUCCESS);
    return Profiles().Add(std::move(object));
}

BOOL CloseColorProfile(HPROFILE profile)
{
    return Profiles().Remove(profile) ? TRUE : Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
}

BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid)
{
    ProfileObject* object = Profiles().Find(profile);
    if (!object || !valid)
        return Fail<BOOL>(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, FALSE);
    // Opening works on a temporary copy that is gone after this line, which is fine because the
    // engine has its own.
    EngineProfile engine(ChainProfile{object->bytes, false});
    *valid = FALSE;
    // One intent supported in either direction is enough. A profile with none is an answer and not
    // a failure: the call still returns TRUE, with *valid set to FALSE.
    for (cmsUInt32Number intent = INTENT_PERCEPTUAL; engine.handle && intent <= INTENT_ABSOLUTE_COLORIMETRIC; ++intent)
        if (cmsIsIntentSupported(engine.handle, intent, LCMS_USED_AS_INPUT) ||
            cmsIsIntentSupported(engine.handle, intent, LCMS_USED_AS_OUTPUT))
            *valid = TRUE;
    return TRUE;
}

BOOL GetColorProfileFromHandle(HPROFILE profile, PBYTE buffer, PDWORD size)
{
    ProfileObject* object = Profiles().Find(profile);
    if (!object || !size)
        return Fail<BOOL>(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, FALSE);
    const DWORD needed = DWORD(object->bytes.size());
    // The needed size is written back in both cases. To learn it, pass a null buffer: the call
    // fails with ERROR_INSUFFICIENT_BUFFER and leaves the byte count in *size.
    const bool fits = buffer && *size >= needed;
    *size = needed;
    if (!fits)
        return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER, FALSE);
    std::memcpy(buffer, object->bytes.data(), needed);
    return TRUE;
}

// ---- header and tags ---------------------------------------------------------------------

namespace
{
// Needs four bytes from `at` on; the caller checks the length. ICC files store numbers with the
// high byte first, so 00 00 02 0C reads as 524 on any host.
DWORD BigEndianAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return DWORD(bytes[at]) << 24 | DWORD(bytes[at + 1]) << 16 | DWORD(bytes[at + 2]) << 8 | DWORD(bytes[at + 3]);
}

constexpr size_t kHeaderBytes = 128;
// 21 words are 84 bytes, and the rest of the 128-byte header is copied as it stands.
constexpr size_t kHeaderWords = 21; // the four-byte fields before the profile identifier
} // namespace

BOOL GetColorProfileHeader(HPROFILE profile, PPROFILEHEADER header)
{
    ProfileObject* object = Profiles().Find(profile);
    if (!object || !header)
        return Fail<BOOL>(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, FALSE);
    if (object->bytes.size() < kHeaderBytes) // the engine refuses such bytes; kept for safety
        return Fail<BOOL>(ERROR_INVALID_PROFILE, FALSE);
    // The words are copied over the structure as one block, so its fields must fill exactly 84
    // bytes up to phReserved. A change of layout stops the build here instead of shifting the
    // fields.
    static_assert(offsetof(PROFILEHEADER, phReserved) == kHeaderWords * 4, "the words before the identifier");
    DWORD words[kHeaderWords];
    for (size_t i = 0; i < kHeaderWords; ++i)
        words[i] = BigEndianAt(object->bytes, 4 * i);
    std::memcpy(header, words, sizeof words);
    // Taken over in file order without swapping, as these are plain bytes and not numbers.
    std::memcpy(header->phReserved, object->bytes.data() + sizeof words, sizeof header->phReserved);
    return TRUE;
}

BOOL IsColorProfileTagPresent(HPROFILE profile, TAGTYPE tag, BOOL* present)
{
    ProfileObject* object = Profiles().Find(profile);
    if (!object || !present)
        return Fail<BOOL>(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, FALSE);
    EngineProfile engine(ChainProfile{object->bytes, false});
    if (!engine.handle)
        return Fail<BOOL>(ERROR_INVALID_PROFILE, FALSE);
    *present = cmsIsTag(engine.handle, cmsTagSignature(tag)) ? TRUE : FALSE;
    return TRUE;
}

// Copies part of a raw tag. On input *size is the room in the buffer, on output the bytes copied;
// with a null buffer it receives the size of the whole tag, and `offset` plays no part.
BOOL GetColorProfileElement(HPROFILE profile, TAGTYPE tag, DWORD offset, PDWORD size, PVOID buffer, BOOL* reference)
{
    ProfileObject* object = Profiles().Find(profile);
    if (!object || !size || !reference)
        return Fail<BOOL>(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, FALSE);
    EngineProfile engine(ChainProfile{object->bytes, false});
    if (!engine.handle)
        return Fail<BOOL>(ERROR_INVALID_PROFILE, FALSE);
    const auto signature = cmsTagSignature(tag);
    if (!cmsIsTag(engine.handle, signature))
        return Fail<BOOL>(ERROR_TAG_NOT_FOUND, FALSE);
    // A null buffer makes the engine return the size of the tag without reading its data.
    const cmsUInt32Number whole = cmsReadRawTag(engine.handle, signature, nullptr, 0);
    *reference = cmsTagLinkedTo(engine.handle, signature) != cmsTagSignature(0) ? TRUE : FALSE;
    if (!buffer)
    {
        *size = whole;
        return TRUE;
    }
    if (offset > whole)
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // The engine reads a raw tag only from its start, so the whole tag is fetched and the part
    // wanted is cut out afterwards.
    std::vector<uint8_t> bytes(whole);
    if (whole && cmsReadRawTag(engine.handle, signature, bytes.data(), whole) != whole)
        return Fail<BOOL>(ERROR_INVALID_PROFILE, FALSE);
    // For a tag of 100 bytes, offset 90 and room for 50, 10 bytes are copied. An offset equal to
    // the tag's size is allowed and copies nothing.
    const DWORD copied = std::min<DWORD>(*size, whole - offset);
    std::memcpy(buffer, bytes.data() + offset, copied);
    *size = copied;
    return TRUE;
}

namespace icm
{
// The tag must be one that holds text, because the engine's result is cast to a text object
// without a check of its type. On failure `text` is left empty.
bool GetProfileText(HPROFILE profile, TAGTYPE tag, std::u16string& text)
{
    text.clear();
    ProfileObject* object = Profiles().Find(profile);
    if (!object)
        return Fail<bool>(ERROR_INVALID_HANDLE, false);
    EngineProfile engine(ChainProfile{object->bytes, false});
    if (!engine.handle)
        return Fail<bool>(ERROR_INVALID_PROFILE, false);
    // The engine reads all three stored forms into one multi-localised text.
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(engine.handle, cmsTagSignature(tag)));
    if (!mlu)
        return Fail<bool>(ERROR_TAG_NOT_FOUND, false);
    // Sizes here are in bytes and include the terminating NUL: three characters of four bytes each
    // need 16. The text object belongs to the opened profile, so it must be copied out before
    // `engine` closes.
    const cmsUInt32Number bytes = cmsMLUgetWide(mlu, "en", "US", nullptr, 0);
    if (bytes < sizeof(wchar_t))
        return Fail<bool>(ERROR_TAG_NOT_FOUND, false);
    std::vector<wchar_t> wide(bytes / sizeof(wchar_t));
    cmsMLUgetWide(mlu, "en", "US", wide.data(), bytes);
    // wchar_t holds whole code points here.
    for (wchar_t c : wide)
    {
        if (!c)
            break;
        // Code points above U+FFFF need two UTF-16 units, so the characters cannot simply be
        // narrowed one by one.
        win32::AppendUtf16(text, char32_t(c));
    }
    return true;
}

HCOLORSPACE StockColorSpace()
{
    // Created once, on first call, and the same handle is returned from then on. DeleteColorSpace
    // leaves it in the set, so it stays valid for other holders.
    static const HCOLORSPACE stock = [] {
        auto object = std::make_unique<ColorSpaceObject>();
        LOGCOLORSPACEW& d = object->description;
        // Clearing the structure also empties lcsFilename, so CreateColorTransformW goes by the
        // sRGB type when given this description.
        std::memset(&d, 0, sizeof d);
        d.lcsSignature = LCS_SIGNATURE;
        d.lcsVersion = 0x400;
        d.lcsSize = sizeof d;
        d.lcsCSType = LCS_sRGB;
        d.lcsIntent = LCS_GM_IMAGES;
        return static_cast<HCOLORSPACE>(ColorSpaces().Add(std::move(object)));
    }();
    return stock;
}
} // namespace icm

// ---- colour spaces --------------------------------------------------------------------------

HCOLORSPACE CreateColorSpaceW(const LOGCOLORSPACEW* colorSpace)
{
    if (!colorSpace || colorSpace->lcsSignature != DWORD(LCS_SIGNATURE) || colorSpace->lcsVersion < 0x400 ||
        colorSpace->lcsSize < sizeof(LOGCOLORSPACEW))
        return Fail<HCOLORSPACE>(ERROR_INVALID_PARAMETER, nullptr);
    // A result of MAX_PATH means the array has no terminating NUL, and the name could not be
    // passed on as a string.
    const size_t nameLength = wcsnlen(colorSpace->lcsFilename, MAX_PATH);
    if (nameLength == MAX_PATH)
        return Fail<HCOLORSPACE>(ERROR_INVALID_PARAMETER, nullptr);
    if (nameLength > 0)
    {
        const std::u16string path = icm::LocateColorProfile(colorSpace->lcsFilename);
        if (path.empty())
            return Fail<HCOLORSPACE>(ERROR_FILE_NOT_FOUND, nullptr);
        // The file is read and parsed only to report a bad name now. The bytes are dropped at the
        // end of the block and the handle keeps the description alone.
        std::vector<uint8_t> bytes;
        const DWORD error = ReadProfileFile(path, FILE_SHARE_READ, bytes);
        if (error != ERROR_SUCCESS)
            return Fail<HCOLORSPACE>(error, nullptr);
        if (!Parses(bytes))
            return Fail<HCOLORSPACE>(ERROR_INVALID_PROFILE, nullptr);
    }
    else if (colorSpace->lcsCSType != LCS_sRGB && colorSpace->lcsCSType != LCS_WINDOWS_COLOR_SPACE)
        return Fail<HCOLORSPACE>(ERROR_NOT_SUPPORTED, nullptr);
    auto object = std::make_unique<ColorSpaceObject>();
    object->description = *colorSpace;
    // The caller may pass a larger structure; only the part known here is stored, so the stored
    // size is set to match.
    object->description.lcsSize = sizeof(LOGCOLORSPACEW);
    SetLastError(ERROR_SUCCESS);
    return static_cast<HCOLORSPACE>(ColorSpaces().Add(std::move(object)));
}

BOOL DeleteColorSpace(HCOLORSPACE colorSpace)
{
    // The stock object is shared, so deleting it reports success and does nothing.
    if (colorSpace && colorSpace == icm::StockColorSpace())
        return TRUE;
    return ColorSpaces().Remove(colorSpace) ? TRUE : Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
}

BOOL GetLogColorSpaceW(HCOLORSPACE colorSpace, LOGCOLORSPACEW* buffer, DWORD size)
{
    ColorSpaceObject* object = ColorSpaces().Find(colorSpace);
    // A live handle with a null buffer also reports ERROR_INSUFFICIENT_BUFFER.
    if (!object || !buffer || size < sizeof(LOGCOLORSPACEW))
        return Fail<BOOL>(object ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_HANDLE, FALSE);
    *buffer = object->description;
    return TRUE;
}

// ---- transforms ----------------------------------------------------------------------------

HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* colorSpace, HPROFILE destProfile, HPROFILE targetProfile,
                                 DWORD flags)
{
    if (!colorSpace || colorSpace->lcsSignature != DWORD(LCS_SIGNATURE) || colorSpace->lcsVersion < 0x400 ||
        colorSpace->lcsSize < sizeof(LOGCOLORSPACEW))
        return Fail<HTRANSFORM>(ERROR_INVALID_PARAMETER, nullptr);
    cmsUInt32Number intent;
    if (!EngineIntent(colorSpace->lcsIntent, intent))
        return Fail<HTRANSFORM>(ERROR_INVALID_PARAMETER, nullptr);
    ProfileObject* dest = Profiles().Find(destProfile);
    // The target is optional, but a handle that is given and not live is an error; it is not
    // treated as no target.
    ProfileObject* target = targetProfile ? Profiles().Find(targetProfile) : nullptr;
    if (!dest || (targetProfile && !target))
        return Fail<HTRANSFORM>(ERROR_INVALID_HANDLE, nullptr);

    ChainProfile source;
    const size_t nameLength = wcsnlen(colorSpace->lcsFilename, MAX_PATH);
    if (nameLength == MAX_PATH) // no terminating NUL
        return Fail<HTRANSFORM>(ERROR_INVALID_PARAMETER, nullptr);
    // A file name takes precedence over lcsCSType, which is looked at only when the name is empty.
    if (nameLength > 0)
    {
        const std::u16string path = icm::LocateColorProfile(colorSpace->lcsFilename);
        if (path.empty())
            return Fail<HTRANSFORM>(ERROR_FILE_NOT_FOUND, nullptr);
        const DWORD error = ReadProfileFile(path, FILE_SHARE_READ, source.bytes);
        if (error != ERROR_SUCCESS)
            return Fail<HTRANSFORM>(error, nullptr);
        if (!Parses(source.bytes))
            return Fail<HTRANSFORM>(ERROR_INVALID_PROFILE, nullptr);
    }
    else if (colorSpace->lcsCSType == LCS_sRGB || colorSpace->lcsCSType == LCS_WINDOWS_COLOR_SPACE)
        source.builtinSRGB = true;
    else // a space given by end points and gammas alone
        return Fail<HTRANSFORM>(ERROR_NOT_SUPPORTED, nullptr);

    std::vector<ChainProfile> chain;
    // One intent each for source and destination; the target adds a third, which EngineFor picks
    // out by its index.
    std::vector<cmsUInt32Number> intents{intent, intent};
    chain.push_back(std::move(source));
    chain.push_back(ChainProfile{dest->bytes, false});
    if (target)
    {
        // Proofing: shown as the target would render the colours.
        chain.push_back(ChainProfile{target->bytes, false});
        intents.push_back(INTENT_RELATIVE_COLORIMETRIC);
    }
    SetLastError(ERROR_SUCCESS);
    return AddTransform(std::move(chain), std::move(intents), flags, target != nullptr);
}

// Links two or more profiles in the order given. The intents are already the engine's INTENT_
// values, not LCS_GM_ ones, so EngineIntent is not used. The last parameter is ignored.
HTRANSFORM CreateMultiProfileTransform(const HPROFILE* profiles, DWORD profileCount, const DWORD* intents,
                                       DWORD intentCount, DWORD flags, DWORD)
{
    if (!profiles || profileCount < 2 || !intents || (intentCount != 1 && intentCount != profileCount - 1))
        return Fail<HTRANSFORM>(ERROR_INVALID_PARAMETER, nullptr);
    std::vector<ChainProfile> chain;
    for (DWORD i = 0; i < profileCount; ++i)
    {
        ProfileObject* p = Profiles().Find(profiles[i]);
        if (!p)
            return Fail<HTRANSFORM>(ERROR_INVALID_HANDLE, nullptr);
        chain.push_back(ChainProfile{p->bytes, false});
    }
    // The engine takes one intent per profile; the step into profile i uses intent i.
    std::vector<cmsUInt32Number> engineIntents(profileCount);
    for (DWORD i = 0; i < profileCount; ++i)
    {
        // With three profiles and the intents 0 and 1, the engine gets 0, 0, 1: the first profile
        // has no step leading into it and borrows the first intent. A single intent is repeated
        // for each profile.
        const DWORD step = intentCount == 1 ? intents[0] : intents[i == 0 ? 0 : i - 1];
        if (step > INTENT_ABSOLUTE_COLORIMETRIC)
            return Fail<HTRANSFORM>(ERROR_INVALID_PARAMETER, nullptr);
        engineIntents[i] = step;
    }
    SetLastError(ERROR_SUCCESS);
    return AddTransform(std::move(chain), std::move(engineIntents), flags);
}

BOOL DeleteColorTransform(HTRANSFORM transform)
{
    return Transforms().Remove(transform) ? TRUE : Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
}

// ---- translation ---------------------------------------------------------------------------

BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID srcBits, BMFORMAT srcFormat, DWORD width, DWORD height,
                         DWORD inputStride, PVOID destBits, BMFORMAT destFormat, DWORD outputStride,
                         PBMCALLBACKFN callback, LPARAM callbackData)
{
    TransformObject* t = Transforms().Find(transform);
    if (!t)
        return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    FormatInfo in, out;
    if (!srcBits || !destBits || width == 0 || height == 0 || !EngineFormat(srcFormat, in) ||
        !EngineFormat(destFormat, out))
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // Computed in 64 bits, because a large width times 8 bytes would overflow a DWORD.
    const uint64_t inRow = uint64_t(width) * in.pixelBytes, outRow = uint64_t(width) * out.pixelBytes;
    // A stride of zero means rows padded to a multiple of four bytes: 5 pixels of 3 bytes make 15,
    // rounded up to 16.
    const uint64_t inStride = inputStride ? inputStride : (inRow + 3) & ~uint64_t(3);
    const uint64_t outStride = outputStride ? outputStride : (outRow + 3) & ~uint64_t(3);
    // The engine takes its strides as 32-bit values, so longer rows are refused before they could
    // be cut short.
    if (inStride < inRow || outStride < outRow || inStride > 0xFFFFFFFFu || outStride > 0xFFFFFFFFu)
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // Translating in place works pixel by pixel, so only over the same layout.
    if (srcBits == destBits && (in.pixelBytes != out.pixelBytes || inStride != outStride))
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    cmsHTRANSFORM engine = EngineFor(*t, in.engineFormat, out.engineFormat);
    if (!engine)
        return Fail<BOOL>(ERROR_INVALID_TRANSFORM, FALSE);
    // Bands of about 256 KB of source, so that packed words are written back
    // while their rows are still in the processor's cache.
    const DWORD kBandRows = DWORD(std::clamp<uint64_t>((256u << 10) / std::max<uint64_t>(inRow, 1), 1, 64));

    // Bands of rows, shared out to the workers as each becomes free; the
    // calling thread works too and alone reports to the callback, so a
    // callback sees rising counts and can stop the work between bands.
    const DWORD bands = (height + kBandRows - 1) / kBandRows;
    const unsigned workers = WorkerCount(uint64_t(width) * height, bands);
    const auto* src = static_cast<const uint8_t*>(srcBits);
    auto* dst = static_cast<uint8_t*>(destBits);
    std::atomic<DWORD> nextBand{0}, rowsDone{0};
    std::atomic<bool> stopped{false};
    // Written and read by the calling thread alone, so it needs no atomic.
    DWORD reported = 0; // the last count the callback saw
    auto work = [&](bool reports) {
        // They live outside the loop so that their memory is reused from band to band.
        std::vector<uint16_t> packedIn, packedOut; // this worker's band of packed words
        // Relaxed order is enough because the flag carries no data with it. A worker that misses
        // it for a moment just finishes one more band.
        while (!stopped.load(std::memory_order_relaxed))
        {
            // The atomic step gives each band to exactly one worker, so no two workers write the
            // same rows. Running past the end is how a worker learns that nothing is left.
            const DWORD band = nextBand.fetch_add(1);
            if (band >= bands)
                return;
            const DWORD row = band * kBandRows, rows = std::min(kBandRows, height - row);
            const uint8_t* from = src + row * inStride;
            uint8_t* to = dst + row * outStride;
            if (!in.packedWords && !out.packedWords)
                cmsDoTransformLineStride(engine, from, to, width, rows, cmsUInt32Number(inStride),
                                         cmsUInt32Number(outStride), 0, 0);
            else
            {
                const uint64_t packedStride = uint64_t(width) * 6;
                // One word of room past the rows for the 64-bit moves.
                if (in.packedWords)
                {
                    // Three words per pixel plus four spare: 1000 pixels by 32 rows need 96,004
                    // words. Without the spare word the last 64-bit move would write past the end.
                    packedIn.resize(size_t(packedStride / 2) * rows + 4);
                    PackWords(from, inStride, packedIn.data(), width, rows);
                }
                if (out.packedWords)
                    packedOut.resize(size_t(packedStride / 2) * rows + 4);
                cmsDoTransformLineStride(engine, in.packedWords ? static_cast<const void*>(packedIn.data()) : from,
                                         out.packedWords ? static_cast<void*>(packedOut.data()) : to, width, rows,
                                         cmsUInt32Number(in.packedWords ? packedStride : inStride),
                                         cmsUInt32Number(out.packedWords ? packedStride : outStride), 0, 0);
                // Comes after the engine has read the source band. When translating in place,
                // source and destination rows are the same, and UnpackWords reads each fourth word
                // before it writes that pixel.
                if (out.packedWords)
                    UnpackWords(packedOut.data(), to, outStride, from, inStride, in.packedWords, width, rows);
            }
            // Counts rows finished by all workers in whatever order, so `done` is a measure of
            // progress and does not mean that the first `done` rows of the picture are complete.
            const DWORD done = rowsDone.fetch_add(rows) + rows;
            if (!reports || !callback)
                continue;
            reported = done;
            if (!callback(done, height, callbackData))
                stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread is the first worker; with a count of one no thread is
    // created.
    for (unsigned i = 1; i < workers; ++i)
        helpers.emplace_back(work, false);
    work(true);
    // The helpers use this function's locals and the caller's bitmaps by reference, so they must
    // have ended before anything is returned, on cancellation too.
    for (std::thread& helper : helpers)
        helper.join();
    // Bands already translated stay in the destination, which may then be a mix of old and new
    // rows.
    if (stopped)
        return Fail<BOOL>(ERROR_CANCELLED, FALSE);
    // The helpers may have finished the last bands after the last report.
    if (callback && reported < height && !callback(height, height, callbackData))
        return Fail<BOOL>(ERROR_CANCELLED, FALSE);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// ---- the colour directory ---------------------------------------------------------------

namespace
{
std::u16string& TestColorDirectory()
{
    static std::u16string folder;
    return folder;
}
// Must be held for each access to the folder above. GetColorDirectoryW copies the string under it
// and works on the copy.
std::mutex& TestColorDirectoryLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

// Sizes are in bytes and include the terminating NUL: the default directory has 20 characters and
// needs 42 bytes. As with GetColorProfileFromHandle, *size receives the needed size even when the
// call fails for lack of room.
BOOL GetColorDirectoryW(LPCWSTR machine, LPWSTR buffer, PDWORD size)
{
    if (machine && *machine)
        return Fail<BOOL>(ERROR_NOT_SUPPORTED, FALSE);
    if (!size)
        return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    std::u16string folder;
    {
        std::lock_guard<std::mutex> hold(TestColorDirectoryLock());
        folder = TestColorDirectory();
    }
    if (folder.empty())
        folder = kSystemColorDirectory;
    const DWORD needed = DWORD((folder.size() + 1) * sizeof(char16_t));
    const bool fits = buffer && *size >= needed;
    *size = needed;
    if (!fits)
        return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER, FALSE);
    std::memcpy(buffer, folder.c_str(), needed);
    return TRUE;
}

// An empty string brings back the system directory. This changes only what GetColorDirectoryW
// reports; LocateColorProfile goes on searching its own fixed list of folders.
void icm::SetColorDirectoryForTests(const std::u16string& folder)
{
    std::lock_guard<std::mutex> hold(TestColorDirectoryLock());
    TestColorDirectory() = folder;
}
