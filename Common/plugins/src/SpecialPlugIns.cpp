#include "Common/plugins/SpecialPlugIns.h"

#include "Common/foundation/SysVersion.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Version.h"
#include "Platform/win32/VersionNote.h"
#include "Platform/win32/WideString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::u16string LastComponent(LPCWSTR path)
{
    std::u16string p(path ? path : u"");
    std::size_t slash = p.find_last_of(u'/');
    return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

} // namespace

bool GetPlugInFileVersion(LPCWSTR path, PlugInFileVersion& version)
{
    version = PlugInFileVersion{};
    if (!path || !*path)
        return false;
    std::vector<win32::ElfNote> notes;
    if (!win32::ReadElfNotes(win32::Utf16ToUtf8(path), LUMIO_NOTE_OWNER, notes))
        return false;
    for (const auto& note : notes)
        if (note.type == LPX_VERSION_NOTE_TYPE && note.descriptor.size() == sizeof(uint16_t) * 4)
        {
            uint16_t parts[4];
            std::memcpy(parts, note.descriptor.data(), sizeof parts);
            version.major = parts[0];
            version.minor = parts[1];
            version.build = parts[2];
            version.revision = parts[3];
            return true;
        }
    return false;
}

bool IsPlugInFileNamed(LPCWSTR path, LPCWSTR fileName)
{
    return path && _wcsicmp(LastComponent(path).c_str(), fileName) == 0;
}

bool IsRawDecoderPlugIn(const PlugIn* plugIn)
{
    return plugIn && IsPlugInFileNamed(plugIn->path, RAW_DECODER_FILE);
}

bool IsNegFileEncoderPlugIn(const PlugIn* plugIn)
{
    return plugIn && IsPlugInFileNamed(plugIn->path, NEGFILE_ENCODER_FILE);
}

bool GetRawDecoderFolder(LPWSTR folder)
{
    // Straight from the table, retired and unusable decoders included.
    CPlugInManager& manager = GetPlugInManager();
    for (int i = 0; i < manager.decoderTable.GetCount(); ++i)
    {
        ID_PlugIn* p = manager.decoderTable.GetAt(i);
        if (!IsRawDecoderPlugIn(p))
            continue;
        std::u16string path(p->path);
        std::size_t slash = path.find_last_of(u'/');
        std::u16string dir = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
        std::size_t n = dir.size() < MAX_PATH - 1 ? dir.size() : MAX_PATH - 1;
        std::copy(dir.begin(), dir.begin() + n, folder);
        folder[n] = 0;
        return true;
    }
    return false;
}

bool IsObsoleteCratePlugIn(LPCWSTR path)
{
    if (!IsPlugInFileNamed(path, CRATE_ARCHIVE_FILE))
        return false;
    PlugInFileVersion v;
    return GetPlugInFileVersion(path, v) && v.major == 1 && v.minor == 1 && v.build == 0;
}

// QuickTime and DirectX are components of another system; nothing on this
// one provides them.
int IsQuickTime6OrLater()
{
    return 0;
}

int IsDirectX9OrLater()
{
    return 0;
}

int IsGhostscript7Or8Installed()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\AFPL Ghostscript", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    int answer = 0;
    for (DWORD index = 0;; ++index)
    {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        double number = std::atof(win32::Utf16ToUtf8(name).c_str());
        if (number < 7 || number >= 8.99)
            continue;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS)
        {
            answer = 1;
            RegCloseKey(sub);
        }
        break;
    }
    RegCloseKey(key);
    return answer;
}

namespace
{
bool IsExactly(DWORD major, DWORD minor)
{
    return IsOSVersionAtLeast(major, minor) && !IsOSVersionAtLeast(major, minor + 1);
}
} // namespace

bool IsWindowsVersion40() { return IsExactly(4, 0); }
bool IsWindows98() { return IsExactly(4, 10); }
bool IsWindowsMe() { return IsExactly(4, 90); }
bool IsWindowsXP() { return IsExactly(5, 1); }

int ReadFileExactly(LPCWSTR path, void* buffer, DWORD count)
{
    // OPEN_EXISTING: reading never makes a file that is not there.
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    DWORD read = 0;
    BOOL ok = ReadFile(file, buffer, count, &read, nullptr);
    CloseHandle(file);
    return ok && read == count ? 1 : -1;
}
