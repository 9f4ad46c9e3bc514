// lumio_reg: reads and writes single registry values from the command line,
// as an installer does. The hives are the layer's: HKCU per user, HKLM beside
// the installation this tool belongs to (or LUMIO_REGISTRY_DIR).
//
//   lumio_reg set HKLM "SOFTWARE\Vor Systems\Lumio\120" InstallDir sz /opt/lumio/bin/
//   lumio_reg set HKCU "SOFTWARE\Vor Systems\Lumio\120" UseGlance dword 0
//   lumio_reg get HKLM "SOFTWARE\Vor Systems\Lumio\120" InstallDir
//
// Exit codes: 0 done, 1 the registry refused, 2 a wrong command line.
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: lumio_reg set HKLM|HKCU <key> <value name> sz|dword <data>\n"
                         "       lumio_reg get HKLM|HKCU <key> <value name>\n");
    return 2;
}

bool Root(const char* name, HKEY& root)
{
    if (std::strcmp(name, "HKLM") == 0)
        root = HKEY_LOCAL_MACHINE;
    else if (std::strcmp(name, "HKCU") == 0)
        root = HKEY_CURRENT_USER;
    else
        return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return Usage();
    const std::string command = argv[1];
    HKEY root;
    if (!Root(argv[2], root))
        return Usage();
    const std::u16string key = win32::Utf8ToUtf16(argv[3]);
    const std::u16string name = win32::Utf8ToUtf16(argv[4]);
    if (command == "set" && argc == 7)
    {
        HKEY handle = nullptr;
        LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
        if (rc == ERROR_SUCCESS)
        {
            if (std::strcmp(argv[5], "sz") == 0)
            {
                const std::u16string data = win32::Utf8ToUtf16(argv[6]);
                rc = RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
            }
            else if (std::strcmp(argv[5], "dword") == 0)
            {
                char* end = nullptr;
                const unsigned long value = std::strtoul(argv[6], &end, 0);
                if (!end || *end || value > 0xFFFFFFFFul)
                {
                    RegCloseKey(handle);
                    return Usage();
                }
                const DWORD data = static_cast<DWORD>(value);
                rc = RegSetValueExW(handle, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                    sizeof data);
            }
            else
            {
                RegCloseKey(handle);
                return Usage();
            }
            RegCloseKey(handle);
        }
        if (rc != ERROR_SUCCESS)
            std::fprintf(stderr, "lumio_reg: the registry refused the write (%ld)\n", static_cast<long>(rc));
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "get" && argc == 5)
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return 1;
        BYTE data[4096];
        DWORD size = sizeof data - 2;
        DWORD type = 0;
        const LONG rc = RegQueryValueExW(handle, name.c_str(), nullptr, &type, data, &size);
        RegCloseKey(handle);
        if (rc != ERROR_SUCCESS)
            return 1;
        if (type == REG_DWORD && size == 4)
        {
            DWORD v;
            std::memcpy(&v, data, 4);
            std::printf("%u\n", v);
        }
        else if (type == REG_SZ || type == REG_EXPAND_SZ)
        {
            data[size] = data[size + 1] = 0;
            std::printf("%s\n", win32::Utf16ToUtf8(reinterpret_cast<const WCHAR*>(data)).c_str());
        }
        else
            return 1;
        return 0;
    }
    return Usage();
}
