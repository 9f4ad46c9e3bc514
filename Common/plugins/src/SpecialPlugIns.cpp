#include "Common/plugins/SpecialPlugIns.h"

#include "Common/foundation/SysVersion.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::u16string LastComponent(LPCWSTR path)
{
    std::u16string p(path ? path : u"");
    std::size_t slash = p.find_last_of(u'/');
    return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, uint64_t offset, void* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::pread(fd, static_cast<char*>(out) + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

template <class T> T Get(const std::vector<uint8_t>& b, std::size_t at)
{
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// Looks for the version note among the notes of one note section.
bool FindNote(const std::vector<uint8_t>& notes, PlugInFileVersion& version)
{
    std::size_t at = 0;
    while (notes.size() - at >= 12)
    {
        uint32_t nameSize = Get<uint32_t>(notes, at);
        uint32_t descSize = Get<uint32_t>(notes, at + 4);
        uint32_t type = Get<uint32_t>(notes, at + 8);
        std::size_t nameBytes = (static_cast<std::size_t>(nameSize) + 3) & ~std::size_t{3};
        std::size_t descBytes = (static_cast<std::size_t>(descSize) + 3) & ~std::size_t{3};
        if (nameBytes > notes.size() - at - 12 || descBytes > notes.size() - at - 12 - nameBytes)
            return false;
        const uint8_t* name = notes.data() + at + 12;
        if (type == LPX_VERSION_NOTE_TYPE && nameSize == 6 && std::memcmp(name, "Lumio", 6) == 0 && descSize == 8)
        {
            uint16_t parts[4];
            std::memcpy(parts, name + nameBytes, sizeof parts);
            version.major = parts[0];
            version.minor = parts[1];
            version.build = parts[2];
            version.revision = parts[3];
            return true;
        }
        at += 12 + nameBytes + descBytes;
    }
    return false;
}
} // namespace

bool GetPlugInFileVersion(LPCWSTR path, PlugInFileVersion& version)
{
    version = PlugInFileVersion{};
    if (!path || !*path)
        return false;
    std::string file = win32::Utf16ToUtf8(path);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool found = false;
    do
    {
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            break;
        const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
        uint8_t ident[16];
        if (!ReadAt(fd, 0, ident, sizeof ident) || std::memcmp(ident, "\x7f" "ELF", 4) != 0 || ident[5] != 1)
            break; // not ELF, or not little-endian
        const bool wide = ident[4] == 2;
        if (!wide && ident[4] != 1)
            break;
        // Section header table: offset, entry size, count.
        std::vector<uint8_t> header(wide ? 64 : 52);
        if (!ReadAt(fd, 0, header.data(), header.size()))
            break;
        uint64_t shoff = wide ? Get<uint64_t>(header, 40) : Get<uint32_t>(header, 32);
        uint16_t shentsize = Get<uint16_t>(header, wide ? 58 : 46);
        uint16_t shnum = Get<uint16_t>(header, wide ? 60 : 48);
        const std::size_t minEntry = wide ? 64 : 40;
        if (shoff == 0 || shnum == 0 || shentsize < minEntry || shoff > fileSize ||
            static_cast<uint64_t>(shentsize) * shnum > fileSize - shoff)
            break;
        std::vector<uint8_t> entry(shentsize);
        for (uint16_t i = 0; i < shnum && !found; ++i)
        {
            if (!ReadAt(fd, shoff + static_cast<uint64_t>(i) * shentsize, entry.data(), entry.size()))
                break;
            uint32_t type = Get<uint32_t>(entry, 4);
            if (type != 7) // SHT_NOTE
                continue;
            uint64_t offset = wide ? Get<uint64_t>(entry, 24) : Get<uint32_t>(entry, 16);
            uint64_t size = wide ? Get<uint64_t>(entry, 32) : Get<uint32_t>(entry, 20);
            if (offset > fileSize || size > fileSize - offset || size > (1u << 20))
                continue;
            std::vector<uint8_t> notes(static_cast<std::size_t>(size));
            if (!ReadAt(fd, offset, notes.data(), notes.size()))
                continue;
            found = FindNote(notes, version);
        }
    } while (false);
    ::close(fd);
    if (!found)
        version = PlugInFileVersion{};
    return found;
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
