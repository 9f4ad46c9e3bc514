/*
 * Reads a file's version resource into memory once, when the object is built, and answers later
 * questions from that block. The numeric getters go through FixedRecord, which finds the fixed
 * record on first use and keeps a pointer to it. The text getters go through LookUpString, which
 * first has ChooseTranslation pick one language and code page and then keeps that choice. A
 * failure is stored in the shared status, and both paths test it before they touch the block.
 */
#include "Common/foundation/FileVersionInfo.h"

#include "Platform/win32/CodePage.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Version.h"

#include <algorithm>
#include <cstring>

namespace
{
// How well a translation suits the user: the language itself, then its
// primary language, then a neutral one; one more for the ANSI code page.
int Score(WORD language, WORD codePage)
{
    // The code page point only breaks ties between equal language matches, since the language
    // steps are two apart. An exact language with the ANSI code page scores 7, a sister dialect
    // with it 5, a neutral language without it 2, and an unrelated language at most 1.
    const LANGID user = GetUserDefaultLangID();
    int score = 0;
    if (language == user)
        score = 6;
    else if (PRIMARYLANGID(language) == PRIMARYLANGID(user))
        score = 4;
    else if (PRIMARYLANGID(language) == LANG_NEUTRAL)
        score = 2;
    if (codePage == GetACP())
        ++score;
    return score;
}
} // namespace

// The cast selects the HMODULE constructor; a bare nullptr would fit the path constructor equally
// well. A null module stands for the running program's own executable.
CFileVersionInfo::CFileVersionInfo() : CFileVersionInfo(static_cast<HMODULE>(nullptr)) {}

CFileVersionInfo::CFileVersionInfo(HMODULE module)
{
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A result equal to the buffer size means the path was cut off, so it is refused like an
    // outright failure instead of being opened as some other name.
    if (n == 0 || n >= MAX_PATH)
    {
        status = StatusNoModuleName;
        return;
    }
    Read(path);
}

CFileVersionInfo::CFileVersionInfo(LPCWSTR path) { Read(path); }

CFileVersionInfo::~CFileVersionInfo() = default;

void CFileVersionInfo::Read(LPCWSTR path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
    {
        status = StatusNoVersionResource;
        return;
    }
    // The block must live as long as the object, because VerQueryValueW hands out pointers into it
    // and fixedInfo keeps one of them.
    data = std::make_unique<BYTE[]>(size);
    if (!GetFileVersionInfoW(path, handle, size, data.get()))
        status = StatusReadFailed;
}

// Copies the fixed record to out and returns 0, or returns a nonzero code and leaves out
// unwritten. Callers therefore read their local record only after testing for 0.
int CFileVersionInfo::FixedRecord(VS_FIXEDFILEINFO& out)
{
    if (status != StatusUsable)
        return 1;
    if (!fixedInfo)
    {
        LPVOID found = nullptr;
        UINT length = 0;
        // The root path asks for the fixed record. The length test keeps the copy below from
        // reading past a record shorter than the structure.
        if (!VerQueryValueW(data.get(), u"\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO))
        {
            status = StatusQueryFailed;
            return StatusQueryFailed;
        }
        fixedInfo = found;
    }
    std::memcpy(&out, fixedInfo, sizeof out);
    return 0;
}

namespace
{
void Split(DWORD ms, DWORD ls, int version[4])
{
    // Each DWORD carries two 16-bit parts, high word first: ms 0x00060001 with ls 0x1DB10000 gives
    // 6, 1, 7601, 0.
    version[0] = static_cast<int>(ms >> 16);
    version[1] = static_cast<int>(ms & 0xFFFF);
    version[2] = static_cast<int>(ls >> 16);
    version[3] = static_cast<int>(ls & 0xFFFF);
}
} // namespace

// Fills version from most to least significant part, and leaves it as it was when the result is
// not 0.
int CFileVersionInfo::GetFixedFileInfo(int version[4])
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
        Split(fixed.dwFileVersionMS, fixed.dwFileVersionLS, version);
    return result;
}

int CFileVersionInfo::GetProductVersion(int version[4])
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
        Split(fixed.dwProductVersionMS, fixed.dwProductVersionLS, version);
    return result;
}

int CFileVersionInfo::GetFileFlags(DWORD* mask, DWORD* flags)
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
    {
        *mask = fixed.dwFileFlagsMask;
        *flags = fixed.dwFileFlags;
    }
    return result;
}

int CFileVersionInfo::GetFileOS(DWORD* os)
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
        *os = fixed.dwFileOS;
    return result;
}

int CFileVersionInfo::GetFileType(DWORD* type)
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
        *type = fixed.dwFileType;
    return result;
}

int CFileVersionInfo::GetFileSubtype(DWORD* subtype)
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
        *subtype = fixed.dwFileSubtype;
    return result;
}

int CFileVersionInfo::GetFileDate(DWORD* dateMS, DWORD* dateLS)
{
    VS_FIXEDFILEINFO fixed;
    const int result = FixedRecord(fixed);
    if (result == 0)
    {
        *dateMS = fixed.dwFileDateMS;
        *dateLS = fixed.dwFileDateLS;
    }
    return result;
}

bool CFileVersionInfo::ChooseTranslation()
{
    // The choice is made once per object, so all strings come from the same language table.
    if (translationChosen)
        return true;
    LPVOID found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.get(), u"\\VarFileInfo\\Translation", &found, &length))
    {
        status = StatusQueryFailed;
        return false;
    }
    // One translation entry takes four bytes, a language word followed by a code page word;
    // anything shorter holds no entry.
    if (length < 4)
    {
        status = StatusNoTranslation;
        return false;
    }
    const BYTE* entries = static_cast<const BYTE*>(found);
    int best = -1;
    // The bound i + 4 <= length skips an incomplete entry at the end: with length 10, the entries
    // at 0 and 4 are read and the last two bytes are ignored.
    for (UINT i = 0; i + 4 <= length; i += 4)
    {
        WORD pair[2];
        std::memcpy(pair, entries + i, sizeof pair);
        // A lone entry needs no scoring, since 0 already beats the initial best of -1 and it is
        // taken whatever its language.
        const int score = length == 4 ? 0 : Score(pair[0], pair[1]);
        // The strict comparison lets the earliest of equally scored entries win.
        if (score > best)
        {
            best = score;
            language = pair[0];
            codePage = pair[1];
        }
    }
    translationChosen = true;
    return true;
}

int CFileVersionInfo::LookUpString(LPCWSTR key, LPWSTR buffer, int bufferBytes)
{
    if (status != StatusUsable || !ChooseTranslation())
        return 0;
    WCHAR path[128];
    // Language and code page are written as eight hex digits, so 0x0409 with 1200 becomes
    // 040904b0. The fixed part takes 25 characters, which leaves 102 for the key and one for the
    // terminator.
    swprintf_s(path, 128, u"\\StringFileInfo\\%04x%04x\\%s", language, codePage, key);
    LPVOID found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.get(), path, &found, &length))
    {
        status = StatusQueryFailed;
        return 0;
    }
    // Without a buffer the answer is the length that VerQueryValueW reported, which for strings
    // counts characters, not bytes.
    if (length == 0 || !buffer || bufferBytes <= 0)
        return static_cast<int>(length);
    // The length is doubled to get bytes, and the smaller size wins: a length of 6 copies 12 bytes
    // into a 20-byte buffer but 8 into an 8-byte one.
    const int bytes = std::min(bufferBytes, static_cast<int>(length) * 2);
    std::memcpy(buffer, found, static_cast<std::size_t>(bytes));
    return bytes;
}

int CFileVersionInfo::GetCompanyName(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"CompanyName", buffer, bufferBytes);
}

int CFileVersionInfo::GetProductName(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"ProductName", buffer, bufferBytes);
}

int CFileVersionInfo::GetInternalName(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"InternalName", buffer, bufferBytes);
}

int CFileVersionInfo::GetComments(LPWSTR buffer, int bufferBytes) { return LookUpString(u"Comments", buffer, bufferBytes); }

int CFileVersionInfo::GetLegalCopyright(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"LegalCopyright", buffer, bufferBytes);
}

int CFileVersionInfo::GetProductVersionString(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"ProductVersion", buffer, bufferBytes);
}

int CFileVersionInfo::GetFileDescription(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"FileDescription", buffer, bufferBytes);
}

int CFileVersionInfo::GetLegalTrademarks(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"LegalTrademarks", buffer, bufferBytes);
}

int CFileVersionInfo::GetPrivateBuild(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"PrivateBuild", buffer, bufferBytes);
}

int CFileVersionInfo::GetFileVersionString(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"FileVersion", buffer, bufferBytes);
}

int CFileVersionInfo::GetOriginalFilename(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"OriginalFilename", buffer, bufferBytes);
}

int CFileVersionInfo::GetSpecialBuild(LPWSTR buffer, int bufferBytes)
{
    return LookUpString(u"SpecialBuild", buffer, bufferBytes);
}
