// CFileVersionInfo: the version record of a file or of the running program
// (GetFileVersionInfoW, Platform/win32/Version.h).
//
// The constructor reads the whole record once; every failure is kept as the
// object's status, after which string queries answer 0 and numeric queries 1
// without touching their outputs.
//
//     CFileVersionInfo self;                    // the program's own record
//     int v[4];
//     if (self.GetFixedFileInfo(v) == 0) ...    // v = major, minor, build, revision
//     WCHAR company[256] = {};
//     self.GetCompanyName(company, sizeof company);
#pragma once

#include "Platform/win32/Types.h"

#include <memory>

struct VS_FIXEDFILEINFO;

class CFileVersionInfo
{
public:
    enum Status
    {
        StatusUsable = 0,
        StatusNoTranslation = 1,     // the translation table is shorter than one entry
        StatusNoModuleName = 2,      // the module's file name cannot be read
        StatusNoVersionResource = 3, // the file has no version record
        StatusReadFailed = 4,        // GetFileVersionInfoW failed
        StatusQueryFailed = 5,       // VerQueryValueW failed
    };
    // The program's own record.
    CFileVersionInfo();
    explicit CFileVersionInfo(HMODULE module);
    explicit CFileVersionInfo(LPCWSTR path);
    ~CFileVersionInfo();
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    int GetStatus() const { return status; }

    // 0 with {major, minor, build, revision} of the file version (the halves
    // of dwFileVersionMS and dwFileVersionLS, high half first); 1 when the
    // status is not usable, 5 when the fixed record cannot be found.
    int GetFixedFileInfo(int version[4]);
    // The other numbers of the fixed record, answering as GetFixedFileInfo.
    int GetProductVersion(int version[4]);
    int GetFileFlags(DWORD* mask, DWORD* flags);
    int GetFileOS(DWORD* os);
    int GetFileType(DWORD* type);
    int GetFileSubtype(DWORD* subtype);
    int GetFileDate(DWORD* dateMS, DWORD* dateLS);

    // One value of the string table into a buffer of `bufferBytes` bytes:
    // with a buffer, min(bufferBytes, length × 2) bytes are copied (not
    // terminated beyond what is copied) and their number returned; with no
    // buffer or a size of 0, the value's length in characters. 0 when the
    // status is not usable or the value is missing.
    int GetCompanyName(LPWSTR buffer, int bufferBytes);
    int GetProductName(LPWSTR buffer, int bufferBytes);
    int GetInternalName(LPWSTR buffer, int bufferBytes);
    int GetComments(LPWSTR buffer, int bufferBytes);
    int GetLegalCopyright(LPWSTR buffer, int bufferBytes);
    int GetProductVersionString(LPWSTR buffer, int bufferBytes);
    int GetFileDescription(LPWSTR buffer, int bufferBytes);
    int GetLegalTrademarks(LPWSTR buffer, int bufferBytes);
    int GetPrivateBuild(LPWSTR buffer, int bufferBytes);
    int GetFileVersionString(LPWSTR buffer, int bufferBytes);
    int GetOriginalFilename(LPWSTR buffer, int bufferBytes);
    int GetSpecialBuild(LPWSTR buffer, int bufferBytes);

private:
    void Read(LPCWSTR path);
    // 1 when unusable, 5 when the fixed record is missing, else 0 with the record.
    int FixedRecord(VS_FIXEDFILEINFO& out);
    int LookUpString(LPCWSTR key, LPWSTR buffer, int bufferBytes);
    bool ChooseTranslation();

    int status = StatusUsable;
    std::unique_ptr<BYTE[]> data;
    const void* fixedInfo = nullptr;
    bool translationChosen = false;
    WORD language = 0;
    WORD codePage = 0;
};
