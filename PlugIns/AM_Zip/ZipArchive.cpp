// The zip archive plug-in "AM_Zip.lpx": lists, extracts and changes zip
// archives over libzip.
//
// Reading opens the archive with ZIP_CHECKCONS, so an archive whose
// directory disagrees with its entries (overlapping members, one stream under
// several names) is refused. Member names are UTF-8 with '/' (libzip's
// ZIP_FL_ENC_GUESS turns CP437 names into UTF-8) and are not trusted: a name
// with an empty, "." or ".." component, a leading separator or a drive
// prefix, a name too long for the member record, a symbolic link or a member
// of 4 GiB or more is neither listed nor extracted.
//
// Extraction writes "<destination>.part" (never following a link) and renames
// it into place; it never takes more bytes than a member declares, and
// refuses members over the size limit or, beyond 64 MiB, over 1000 times
// their compressed size.
//
// Every change is one commit through zip_close, which writes a temporary file
// beside the archive and renames it over the archive only when complete; a
// failed change discards it and the archive stays as it was.
//
// Threads: the host makes every call on one archive under that archive's
// lock; separate archives are independent.
#include "Common/plugins/PlugInInterface.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kZipFormat = 0x50495Au; // 'Z','I','P'

// Results of this plug-in's own (texts through AMP_GetError). libzip's error
// n is kLibzipBase - n.
enum ZipResult : int32_t
{
    kLibzipBase = -1000,
    kBadRequest = -1100,
    kNoMemory = -1101,
    kTooLarge = -1102,        // over the size limit
    kRatio = -1103,           // beyond 64 MiB and over 1000 times its compressed size
    kLonger = -1104,          // more bytes than the member declares
    kShorter = -1105,         // fewer bytes than the member declares
    kUnsafeName = -1106,      // a name that is not a plain relative path
    kSkippedMembers = -1107,  // how many members the last listing left out
    kCannotWrite = -1108,     // the destination could not be written
    kCancelled = -1109,
    kUnknownMember = -1110,
    kCannotAdd = -1111,       // a source that is neither a file nor a folder
};

constexpr uint64_t kDefaultMemberLimit = uint64_t(1) << 30; // 1 GiB
constexpr uint64_t kRatioFloor = uint64_t(64) << 20;        // 64 MiB
constexpr uint64_t kRatioLimit = 1000;
constexpr size_t kNameBytes = sizeof(AMP_FileInfo::name);  // 264 with the NUL
constexpr size_t kStepBytes = 256 * 1024;
constexpr uint64_t kFileTimeEpoch = 11644473600ull; // seconds from 1601 to 1970

// Members the last listing of any archive left out, for AMP_GetError.
std::atomic<int> lastSkipped{0};

const AMP_FormatInfo kFormats[] = {
    {0, kZipFormat, "Zip archive", "ZIP", "zip\0", "ZIP", 0, 0, nullptr},
};
const AMP_PlugInInfo kInfo = {0, 0, "Vor Systems zip archives", 0, 1, kFormats};

// What the plug-in keeps of a member in the record's plug-in bytes.
struct MemberData
{
    uint64_t index;
    uint64_t compressedSize;
    uint64_t size;
    uint32_t crc;
    uint16_t encryption; // libzip's ZIP_EM_...
};
static_assert(sizeof(MemberData) <= sizeof(AMP_FileInfo::plugInData));

MemberData DataOf(const AMP_FileInfo& info)
{
    MemberData d;
    std::memcpy(&d, info.plugInData, sizeof d);
    return d;
}

int32_t LibzipResult(int code) { return code == ZIP_ER_WRONGPASSWD ? AMP_WRONG_PASSWORD : kLibzipBase - code; }
int32_t LibzipResult(zip_t* za) { return LibzipResult(zip_error_code_zip(zip_get_error(za))); }

// A relative path of plain components: no empty, "." or ".." component, no
// leading separator, no drive prefix, no backslash, short enough for the
// member record. A folder's one trailing '/' is allowed.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.size() >= kNameBytes || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::string body = name;
    if (body.back() == '/')
        body.pop_back();
    size_t start = 0;
    while (true)
    {
        const size_t end = body.find('/', start);
        const std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// A zip handle shared by the archive and its open stepwise decodes, so a
// commit that reopens the archive never pulls it from under a decode.
using ZipHandle = std::shared_ptr<zip_t>;

ZipHandle OpenForReading(const std::string& path, int32_t* result)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za)
    {
        *result = LibzipResult(error);
        return nullptr;
    }
    *result = 0;
    return ZipHandle(za, [](zip_t* z) { zip_discard(z); });
}

struct Archive
{
    std::string path;
    ZipHandle zip;            // null for a new archive without members yet
    bool created = false;     // made by AMP_CreateArchive: the first commit may create the file
    AMP_PasswordProc password = nullptr;
    void* cookie = nullptr;
    uint64_t memberLimit = kDefaultMemberLimit;
    std::vector<AMP_FileInfo> members;
    AMP_ArchiveInfo info{};
    int skipped = 0;
};

constexpr zip_uint16_t kUnixTimestamp = 0x5455; // "UT" extra field: seconds since 1970 (Info-ZIP)

uint32_t Le32(const zip_uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A member's last-write time as 100-ns units since 1601: its Unix timestamp,
// else its DOS time (local time in 2-second steps), as zipinfo, unzip -l and
// unzip's extraction take it.
uint64_t ModifiedTime(zip_t* za, zip_uint64_t index, const zip_stat_t& st)
{
    zip_uint16_t length = 0;
    if (const zip_uint8_t* ut = zip_file_extra_field_get_by_id(za, index, kUnixTimestamp, 0, &length, ZIP_FL_CENTRAL))
        if (length >= 5 && (ut[0] & 1))
            return (uint64_t(int64_t(int32_t(Le32(ut + 1))) + int64_t(kFileTimeEpoch))) * 10000000ull;
    if (st.valid & ZIP_STAT_MTIME)
        return (uint64_t(st.mtime) + kFileTimeEpoch) * 10000000ull;
    return 0;
}

int32_t ReadMembers(Archive& a)
{
    a.members.clear();
    a.skipped = 0;
    if (!a.zip)
        return 0;
    zip_t* za = a.zip.get();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        {
            ++a.skipped;
            continue;
        }
        const std::string name = st.name;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        const bool link = zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
                          system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        const uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (!IsSafeName(name) || link || size > 0xFFFFFFFFull)
        {
            ++a.skipped;
            continue;
        }
        AMP_FileInfo f{};
        if (name.back() == '/')
            f.flags |= AMP_FILE_DIRECTORY;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            f.flags |= AMP_FILE_ENCRYPTED;
        f.size = uint32_t(size);
        const uint64_t ticks = ModifiedTime(za, zip_uint64_t(i), st);
        f.modified.dwLowDateTime = uint32_t(ticks);
        f.modified.dwHighDateTime = uint32_t(ticks >> 32);
        std::memcpy(f.name, name.c_str(), name.size() + 1);
        const MemberData d{uint64_t(i), (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, size,
                           (st.valid & ZIP_STAT_CRC) ? st.crc : 0u,
                           (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : uint16_t(ZIP_EM_NONE)};
        std::memcpy(f.plugInData, &d, sizeof d);
        a.members.push_back(f);
    }
    lastSkipped = a.skipped;
    return 0;
}

// The member's index in `za`: the recorded one when its name still matches,
// else the index of its name.
bool IndexOf(zip_t* za, const AMP_FileInfo& member, zip_uint64_t* index)
{
    const MemberData d = DataOf(member);
    const char* at = zip_get_name(za, d.index, ZIP_FL_ENC_GUESS);
    if (at && std::strncmp(at, member.name, kNameBytes) == 0)
    {
        *index = d.index;
        return true;
    }
    const zip_int64_t found = zip_name_locate(za, member.name, ZIP_FL_ENC_GUESS);
    if (found < 0)
        return false;
    *index = zip_uint64_t(found);
    return true;
}

// The limits on a member's size before anything is read.
int32_t CheckSize(const Archive& a, const MemberData& d)
{
    if (d.size > a.memberLimit)
        return kTooLarge;
    if (d.size > kRatioFloor && (d.compressedSize == 0 || d.size / d.compressedSize >= kRatioLimit))
        return kRatio;
    return 0;
}

// Opens a member for reading; an encrypted one with the record's password or
// the host's answer to a member password request.
int32_t OpenMember(Archive& a, AMP_FileInfo* member, zip_file_t** file, MemberData* data, std::string* used)
{
    if (!a.zip || !member)
        return kBadRequest;
    zip_uint64_t index = 0;
    if (!IndexOf(a.zip.get(), *member, &index))
        return kUnknownMember;
    *data = DataOf(*member);
    data->index = index;
    if (const int32_t r = CheckSize(a, *data))
        return r;
    if (member->flags & AMP_FILE_ENCRYPTED)
    {
        char password[sizeof member->password] = {};
        std::memcpy(password, member->password, sizeof password - 1);
        if (!password[0])
        {
            if (!a.password ||
                a.password(a.cookie, AMP_PW_MEMBER, member->name, int32_t(sizeof password), password) != 0 ||
                !password[0])
                return AMP_NO_PASSWORD;
            password[sizeof password - 1] = 0;
        }
        *file = zip_fopen_index_encrypted(a.zip.get(), index, 0, password);
        used->assign(password);
        std::memset(password, 0, sizeof password);
    }
    else
        *file = zip_fopen_index(a.zip.get(), index, 0);
    return *file ? 0 : LibzipResult(a.zip.get());
}

// A read error of a member: a checksum failure of an encrypted member is
// taken as a wrong password (ZipCrypto's one check byte passes one wrong
// password in 256).
int32_t ReadError(zip_file_t* file, const AMP_FileInfo& member)
{
    const int code = zip_error_code_zip(zip_file_get_error(file));
    if (code == ZIP_ER_CRC && (member.flags & AMP_FILE_ENCRYPTED))
        return AMP_WRONG_PASSWORD;
    return LibzipResult(code);
}

// Reads up to `want` bytes, and at the declared end makes sure nothing more
// follows and the checksum held (libzip checks it at the end of the stream).
int32_t ReadSome(zip_file_t* file, const AMP_FileInfo& member, uint64_t declared, uint64_t done, uint8_t* to,
                 size_t want, size_t* got, bool* atEnd)
{
    *atEnd = false;
    *got = 0;
    if (done < declared)
    {
        const zip_int64_t n = zip_fread(file, to, zip_uint64_t(std::min<uint64_t>(want, declared - done)));
        if (n < 0)
            return ReadError(file, member);
        if (n == 0)
            return kShorter;
        *got = size_t(n);
        done += uint64_t(n);
    }
    if (done == declared)
    {
        uint8_t extra;
        const zip_int64_t n = zip_fread(file, &extra, 1);
        *atEnd = n <= 0;
        if (n < 0)
            return ReadError(file, member);
        if (n > 0)
            return kLonger;
    }
    return 0;
}

struct CloseFile
{
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

void Wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

bool IsAes(uint16_t method)
{
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

// An AE-2 member (AES without a checksum; its stored CRC is 0) is checked by
// its authentication code instead: HMAC-SHA1 over the encrypted bytes with
// the key derived from the password and salt, whose first 10 bytes follow
// the data. libzip 1.7 checks the absent checksum and fails every such
// member, so the end of its stream is judged here.
bool Ae2Authentic(zip_t* za, const MemberData& d, const std::string& password)
{
    const size_t keyBytes = d.encryption == ZIP_EM_AES_128 ? 16 : d.encryption == ZIP_EM_AES_192 ? 24 : 32;
    const size_t saltBytes = keyBytes / 2, head = saltBytes + 2, tail = 10;
    if (d.compressedSize < head + tail)
        return false;
    std::unique_ptr<zip_file_t, CloseFile> raw(zip_fopen_index(za, d.index, ZIP_FL_ENCRYPTED));
    if (!raw)
        return false;
    std::vector<uint8_t> start(head);
    if (zip_fread(raw.get(), start.data(), head) != zip_int64_t(head))
        return false;
    std::vector<uint8_t> keys(2 * keyBytes + 2);
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), start.data(), int(saltBytes), 1000,
                               int(keys.size()), keys.data()) != 1 ||
        std::memcmp(keys.data() + 2 * keyBytes, start.data() + saltBytes, 2) != 0)
        return false;
    std::unique_ptr<EVP_MAC, void (*)(EVP_MAC*)> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX*)> mac(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr,
                                                             EVP_MAC_CTX_free);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    if (!mac || EVP_MAC_init(mac.get(), keys.data() + keyBytes, keyBytes, params) != 1)
        return false;
    std::fill(keys.begin(), keys.end(), 0);
    uint64_t left = d.compressedSize - head - tail;
    std::vector<uint8_t> chunk(kStepBytes);
    while (left > 0)
    {
        const zip_int64_t n = zip_fread(raw.get(), chunk.data(), std::min<uint64_t>(left, chunk.size()));
        if (n <= 0 || EVP_MAC_update(mac.get(), chunk.data(), size_t(n)) != 1)
            return false;
        left -= uint64_t(n);
    }
    uint8_t stored[10], computed[EVP_MAX_MD_SIZE];
    size_t computedBytes = 0;
    return zip_fread(raw.get(), stored, tail) == zip_int64_t(tail) &&
           EVP_MAC_final(mac.get(), computed, &computedBytes, sizeof computed) == 1 && computedBytes >= tail &&
           CRYPTO_memcmp(stored, computed, tail) == 0;
}

// The end of a member's stream: libzip's answer, except that an AE-2 member
// stands or falls by its authentication code.
int32_t EndResult(zip_t* za, const MemberData& d, const std::string& password, int32_t result)
{
    if (result == 0 || !IsAes(d.encryption) || d.crc != 0)
        return result;
    return Ae2Authentic(za, d, password) ? 0 : kLibzipBase - ZIP_ER_CRC;
}

bool Report(const AMP_DecodeRequest* request, const char* name, uint64_t done, uint64_t total)
{
    if (!request || !request->progress || !request->progress->callback)
        return true;
    return request->progress->callback(request->progress->cookie, request->progressValue, name,
                                       uint32_t(done), uint32_t(total)) != 0;
}

// A stepwise decode into the host's buffer.
struct Decode
{
    ZipHandle zip; // keeps the archive's handle alive
    std::unique_ptr<zip_file_t, CloseFile> file;
    AMP_FileInfo member;
    uint8_t* buffer = nullptr;
    uint64_t size = 0;
    uint64_t done = 0;
    bool finished = false;
    MemberData data{};
    std::string password;
    ~Decode() { Wipe(password); }
};

// ---- changes ---------------------------------------------------------------------------------

struct Commit
{
    zip_t* za = nullptr;
    AMP_ProgressProc progress = nullptr;
    void* cookie = nullptr;
    bool stopped = false;
};

int32_t OpenForChange(Archive& a, Commit& c)
{
    int error = 0;
    c.za = zip_open(a.path.c_str(), ZIP_CHECKCONS | (a.created ? ZIP_CREATE : 0), &error);
    if (!c.za)
        return LibzipResult(error);
    if (c.progress)
    {
        zip_register_progress_callback_with_state(
            c.za, 0.01,
            [](zip_t*, double done, void* state) {
                Commit* commit = static_cast<Commit*>(state);
                if (!commit->stopped &&
                    commit->progress(commit->cookie, 0, nullptr, uint32_t(done * 1000.0), 1000u) == 0)
                    commit->stopped = true;
            },
            nullptr, &c);
        zip_register_cancel_callback_with_state(
            c.za, [](zip_t*, void* state) { return static_cast<Commit*>(state)->stopped ? 1 : 0; }, nullptr, &c);
    }
    return 0;
}

// Ends a change: writes it (zip_close renames the finished temporary file
// over the archive) or, after a failure, discards it; then reads the archive
// again.
int32_t Finish(Archive& a, Commit& c, int32_t result)
{
    if (result == 0 && zip_close(c.za) != 0)
        result = c.stopped ? kCancelled : LibzipResult(c.za);
    if (result != 0 || !c.za)
    {
        if (c.za)
            zip_discard(c.za);
    }
    c.za = nullptr;
    if (result == 0)
        a.created = false;
    int32_t reread = 0;
    a.zip = ::access(a.path.c_str(), F_OK) == 0 ? OpenForReading(a.path, &reread) : nullptr;
    ReadMembers(a);
    return result != 0 ? result : reread;
}

int32_t ApplyParams(zip_t* za, zip_uint64_t index, const AMP_AddParams* params)
{
    if (!params)
        return 0;
    const zip_int32_t method = params->compression == AMP_COMPRESS_STORE ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(za, index, method, params->level) != 0)
        return LibzipResult(za);
    if (params->encryption == AMP_ENCRYPT_NONE)
        return 0;
    char password[sizeof params->password] = {};
    std::memcpy(password, params->password, sizeof password - 1);
    if (!password[0])
        return AMP_NO_PASSWORD;
    const zip_uint16_t em = params->encryption == AMP_ENCRYPT_ZIPCRYPTO ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
    const int r = zip_file_set_encryption(za, index, em, password);
    std::memset(password, 0, sizeof password);
    return r == 0 ? 0 : LibzipResult(za);
}

// Adds (or replaces) one file or folder, a folder with everything in it;
// links are never followed and never added.
int32_t AddOne(zip_t* za, const std::string& source, std::string name, const AMP_AddParams* params, int* added)
{
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0)
        return kCannotAdd;
    if (S_ISDIR(st.st_mode))
    {
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        const std::string folder = name + "/";
        if (!IsSafeName(folder))
            return kUnsafeName;
        if (zip_name_locate(za, folder.c_str(), ZIP_FL_ENC_GUESS) < 0)
        {
            const zip_int64_t index = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0)
                return LibzipResult(za);
            zip_file_set_mtime(za, zip_uint64_t(index), st.st_mtime, 0);
            ++*added;
        }
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(source.c_str()), ::closedir);
        if (!dir)
            return kCannotAdd;
        while (const dirent* e = ::readdir(dir.get()))
        {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            struct stat inner;
            const std::string path = source + "/" + e->d_name;
            if (::lstat(path.c_str(), &inner) != 0 || S_ISLNK(inner.st_mode))
                continue;
            if (const int32_t r = AddOne(za, path, folder + e->d_name, params, added))
                return r;
        }
        return 0;
    }
    if (!S_ISREG(st.st_mode))
        return kCannotAdd;
    if (!IsSafeName(name) || name.back() == '/')
        return kUnsafeName;
    zip_source_t* data = zip_source_file(za, source.c_str(), 0, -1);
    if (!data)
        return LibzipResult(za);
    // A member of that name is replaced in the same commit, so a failed
    // change never loses it.
    const zip_int64_t existing = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_GUESS);
    zip_int64_t index = existing;
    if (existing >= 0)
    {
        if (zip_file_replace(za, zip_uint64_t(existing), data, 0) != 0)
        {
            zip_source_free(data);
            return LibzipResult(za);
        }
    }
    else if ((index = zip_file_add(za, name.c_str(), data, ZIP_FL_ENC_UTF_8)) < 0)
    {
        zip_source_free(data);
        return LibzipResult(za);
    }
    ++*added;
    return ApplyParams(za, zip_uint64_t(index), params);
}

const char* OwnText(int32_t code)
{
    switch (code)
    {
    case kBadRequest: return "The request is incomplete.";
    case kNoMemory: return "Out of memory.";
    case kTooLarge: return "The member is larger than the size limit for extraction.";
    case kRatio: return "The member expands too far beyond its compressed size to be extracted.";
    case kLonger: return "The member holds more data than it declares.";
    case kShorter: return "The member holds less data than it declares.";
    case kUnsafeName: return "The name is not a plain path inside the archive.";
    case kCannotWrite: return "The extracted file could not be written.";
    case kCancelled: return "The operation was cancelled.";
    case kUnknownMember: return "The member is not in the archive.";
    case kCannotAdd: return "The file to add is neither a file nor a folder.";
    case AMP_WRONG_PASSWORD: return "Wrong password.";
    case AMP_NO_PASSWORD: return "No password was given.";
    default: return nullptr;
    }
}
} // namespace

extern "C" {

LPX_EXPORT int32_t AMP_Init(PlugInHostBlock*) { return 0; }

LPX_EXPORT int32_t AMP_Free(void) { return 0; }

LPX_EXPORT int32_t AMP_GetPlugInInfo(const AMP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    *info = &kInfo;
    return 0;
}

LPX_EXPORT int32_t AMP_GetError(int32_t code, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return kBadRequest;
    std::string text;
    if (code == kSkippedMembers)
        text = std::to_string(lastSkipped.load()) +
               " members with unsafe names, links or sizes of 4 GB or more were left out of the archive's listing.";
    else if (const char* own = OwnText(code))
        text = own;
    else if (code <= kLibzipBase && code > kLibzipBase - 100)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, kLibzipBase - code);
        text = zip_error_strerror(&error);
        zip_error_fini(&error);
    }
    else
        text = "Unknown error " + std::to_string(code) + ".";
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return 0;
}

LPX_EXPORT int32_t AMP_ShowPlugInDialog(LPX_HWND) { return 0; }

LPX_EXPORT int32_t AMP_OpenArchive(const AMP_OpenRecord* source, LPX_HANDLE* archive)
{
    if (!source || !source->path || !archive)
        return kBadRequest;
    *archive = nullptr;
    std::unique_ptr<Archive> a(new (std::nothrow) Archive);
    if (!a)
        return kNoMemory;
    a->path = source->path;
    a->password = source->password;
    a->cookie = source->cookie;
    if (source->memberLimit)
        a->memberLimit = source->memberLimit;
    int32_t result = 0;
    a->zip = OpenForReading(a->path, &result);
    if (!a->zip)
        return result;
    try
    {
        ReadMembers(*a);
    }
    catch (const std::bad_alloc&)
    {
        return kNoMemory;
    }
    *archive = a.release();
    return 0;
}

LPX_EXPORT int32_t AMP_CloseArchive(LPX_HANDLE archive, void*)
{
    std::unique_ptr<Archive> a(static_cast<Archive*>(archive));
    // An archive made and closed with nothing added is an empty archive on
    // disc (its end record alone), as the host asked for one.
    if (a && a->created && ::access(a->path.c_str(), F_OK) != 0)
    {
        static const unsigned char kEmptyArchive[22] = {0x50, 0x4B, 0x05, 0x06};
        const int fd = ::open(a->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return kCannotWrite;
        const bool written = ::write(fd, kEmptyArchive, sizeof kEmptyArchive) == ssize_t(sizeof kEmptyArchive);
        if (::close(fd) != 0 || !written)
        {
            ::unlink(a->path.c_str());
            return kCannotWrite;
        }
    }
    return 0;
}

LPX_EXPORT int32_t AMP_GetArchiveInfo(void* archive, void** out)
{
    Archive* a = static_cast<Archive*>(archive);
    AMP_ArchiveInfo* info = reinterpret_cast<AMP_ArchiveInfo*>(out);
    if (!a || !info)
        return kBadRequest;
    info->value = uint32_t(a->skipped);
    info->count = int32_t(a->members.size());
    info->files = a->members.data();
    return 0;
}

LPX_EXPORT int32_t AMP_FileDecode(LPX_HANDLE archive, void* entry, void* output)
{
    Archive* a = static_cast<Archive*>(archive);
    AMP_FileInfo* member = static_cast<AMP_FileInfo*>(entry);
    const AMP_DecodeRequest* request = static_cast<const AMP_DecodeRequest*>(output);
    if (!a || !member || !request || !request->path || !request->path[0])
        return kBadRequest;
    zip_file_t* opened = nullptr;
    MemberData d{};
    std::string password;
    if (const int32_t r = OpenMember(*a, member, &opened, &d, &password))
        return r;
    std::unique_ptr<zip_file_t, CloseFile> file(opened);

    // "<destination>.part": a link or file left there is removed, never followed.
    const std::string target = request->path, part = target + ".part";
    ::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return kCannotWrite;
    std::vector<uint8_t> chunk(kStepBytes);
    uint64_t done = 0;
    int32_t result = 0;
    do
    {
        size_t got = 0;
        bool atEnd = false;
        result = ReadSome(file.get(), *member, d.size, done, chunk.data(), chunk.size(), &got, &atEnd);
        if (atEnd)
            result = EndResult(a->zip.get(), d, password, result);
        for (size_t at = 0; result == 0 && at < got;)
        {
            const ssize_t w = ::write(fd, chunk.data() + at, got - at);
            if (w <= 0)
                result = kCannotWrite;
            else
                at += size_t(w);
        }
        done += got;
        if (result == 0 && !Report(request, member->name, done, d.size))
            result = kCancelled;
    } while (result == 0 && done < d.size);
    if (::close(fd) != 0 && result == 0)
        result = kCannotWrite;
    if (result == 0 && ::rename(part.c_str(), target.c_str()) != 0)
        result = kCannotWrite;
    if (result != 0)
        ::unlink(part.c_str());
    Wipe(password);
    return result;
}

LPX_EXPORT int32_t AMP_FileDecodeStart(LPX_HANDLE archive, void* state, void* entry, void* progress)
{
    Archive* a = static_cast<Archive*>(archive);
    LPX_HANDLE* handle = static_cast<LPX_HANDLE*>(state);
    AMP_FileInfo* member = static_cast<AMP_FileInfo*>(entry);
    const AMP_DecodeRequest* request = static_cast<const AMP_DecodeRequest*>(progress);
    if (!a || !handle || !member || !request || (!request->buffer && member->size > 0))
        return kBadRequest;
    *handle = nullptr;
    zip_file_t* opened = nullptr;
    MemberData d{};
    std::string password;
    if (const int32_t r = OpenMember(*a, member, &opened, &d, &password))
        return r;
    std::unique_ptr<Decode> decode(new (std::nothrow) Decode);
    if (!decode)
    {
        zip_fclose(opened);
        return kNoMemory;
    }
    decode->zip = a->zip;
    decode->file.reset(opened);
    decode->member = *member;
    decode->buffer = static_cast<uint8_t*>(request->buffer);
    decode->size = d.size;
    decode->data = d;
    decode->password = password;
    Wipe(password);
    *handle = decode.release();
    return 0;
}

LPX_EXPORT int32_t AMP_FileDecodeStep(LPX_HANDLE decodeHandle, void* state)
{
    Decode* decode = static_cast<Decode*>(decodeHandle);
    AMP_StepState* step = static_cast<AMP_StepState*>(state);
    if (!decode || !step)
        return kBadRequest;
    if (!decode->finished)
    {
        size_t got = 0;
        bool atEnd = false;
        int32_t r = ReadSome(decode->file.get(), decode->member, decode->size, decode->done,
                             decode->buffer + decode->done, kStepBytes, &got, &atEnd);
        if (atEnd)
            r = EndResult(decode->zip.get(), decode->data, decode->password, r);
        if (r != 0)
            return r;
        decode->done += got;
        decode->finished = decode->done == decode->size;
    }
    step->available = uint32_t(decode->done);
    return 0;
}

LPX_EXPORT int32_t AMP_FileDecodeStop(LPX_HANDLE decodeHandle)
{
    delete static_cast<Decode*>(decodeHandle);
    return 0;
}

LPX_EXPORT int32_t AMP_CreateArchive(void* creation, void** result)
{
    const AMP_CreateRecord* request = static_cast<const AMP_CreateRecord*>(creation);
    if (!request || !request->path || !result)
        return kBadRequest;
    *result = nullptr;
    if (::access(request->path, F_OK) == 0)
        return kLibzipBase - ZIP_ER_EXISTS;
    std::unique_ptr<Archive> a(new (std::nothrow) Archive);
    if (!a)
        return kNoMemory;
    a->path = request->path;
    a->created = true;
    *result = a.release();
    return 0;
}

LPX_EXPORT int32_t AMP_DeleteFiles(void* archive, void* entries)
{
    Archive* a = static_cast<Archive*>(archive);
    const AMP_DeleteRequest* request = static_cast<const AMP_DeleteRequest*>(entries);
    if (!a || !request || request->count < 0 || (request->count > 0 && !request->members))
        return kBadRequest;
    Commit c{nullptr, request->progress, request->cookie};
    if (const int32_t r = OpenForChange(*a, c))
        return r;
    int32_t result = 0;
    for (int32_t i = 0; result == 0 && i < request->count; ++i)
    {
        zip_uint64_t index = 0;
        if (!request->members[i] || !IndexOf(c.za, *request->members[i], &index))
            result = kUnknownMember;
        else if (zip_delete(c.za, index) != 0)
            result = LibzipResult(c.za);
    }
    return Finish(*a, c, result);
}

LPX_EXPORT int32_t AMP_AddFiles(void* archive, void* files, void* params, void* resultWord)
{
    Archive* a = static_cast<Archive*>(archive);
    const AMP_AddRequest* request = static_cast<const AMP_AddRequest*>(files);
    const AMP_AddParams* add = static_cast<const AMP_AddParams*>(params);
    if (!a || !request || !request->sources || !request->names)
        return kBadRequest;
    if (add && add->size < sizeof(AMP_AddParams))
        return kBadRequest;
    Commit c{nullptr, request->progress, request->cookie};
    if (const int32_t r = OpenForChange(*a, c))
        return r;
    int added = 0;
    int32_t result = 0;
    for (size_t i = 0; result == 0 && request->sources[i]; ++i)
        result = request->names[i] ? AddOne(c.za, request->sources[i], request->names[i], add, &added) : kBadRequest;
    result = Finish(*a, c, result);
    if (resultWord)
        *static_cast<int32_t*>(resultWord) = result == 0 ? added : 0;
    return result;
}

LPX_EXPORT int32_t AMP_RenameFiles(void* archive, void* renames)
{
    Archive* a = static_cast<Archive*>(archive);
    const AMP_RenameRequest* request = static_cast<const AMP_RenameRequest*>(renames);
    if (!a || !request || request->count < 0 || (request->count > 0 && (!request->members || !request->newNames)))
        return kBadRequest;
    Commit c{nullptr, request->progress, request->cookie};
    if (const int32_t r = OpenForChange(*a, c))
        return r;
    int32_t result = 0;
    const char* name = request->newNames;
    for (int32_t i = 0; result == 0 && i < request->count; ++i, name += std::strlen(name) + 1)
    {
        zip_uint64_t index = 0;
        if (!IsSafeName(name))
            result = kUnsafeName;
        else if (!request->members[i] || !IndexOf(c.za, *request->members[i], &index))
            result = kUnknownMember;
        else if (zip_file_rename(c.za, index, name, ZIP_FL_ENC_UTF_8) != 0)
            result = LibzipResult(c.za);
    }
    return Finish(*a, c, result);
}

LPX_EXPORT int32_t AMP_GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    if (!size)
        return kBadRequest;
    if (formatId != kZipFormat)
        return kBadRequest;
    if (!buffer || *size < sizeof(AMP_AddParams))
    {
        *size = sizeof(AMP_AddParams);
        return AMP_BUFFER_SIZE;
    }
    AMP_AddParams params{};
    params.size = sizeof params;
    params.formatId = kZipFormat;
    params.compression = AMP_COMPRESS_DEFLATE;
    params.encryption = AMP_ENCRYPT_NONE;
    std::memcpy(buffer, &params, sizeof params);
    return 0;
}

LPX_EXPORT int32_t AMP_ShowAddParamsDialog(void) { return 0; }

LPX_EXPORT int32_t AMP_Help(intptr_t, intptr_t, intptr_t) { return 0; }

LPX_EXPORT int32_t AMP_ErrorHandler(int32_t*) { return 0; }

} // extern "C"
