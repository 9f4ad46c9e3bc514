#include "Common/foundation/WindowState.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Profile.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::u16string Number(long long n) { return win32::Utf8ToUtf16(std::to_string(n)); }

// A leading decimal number with its sign, as the C library reads one; 0 when
// there is none, clamped to the int range.
int LeadingInt(std::u16string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    long long n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        n = std::min<long long>(n * 10 + (s[i] - u'0'), 1LL << 32);
    n = negative ? -n : n;
    return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

std::u16string ReadValue(LPCWSTR section, LPCWSTR key, LPCWSTR fileName, DWORD capacity)
{
    std::vector<WCHAR> buf(capacity + 1, u'\0');
    DWORD n = GetPrivateProfileStringW(section, key, u"", buf.data(), capacity + 1, fileName);
    return std::u16string(buf.data(), n);
}
} // namespace

void ReadIniRecord(const IniRecord* defaultRecord, LPCWSTR section, IniRecord* record, LPCWSTR key,
                   LPCWSTR fileName)
{
    *record = *defaultRecord;
    std::u16string value = ReadValue(section, key, fileName, 256);
    if (value.empty())
        return;
    int* numbers[] = {&record->first, &record->second, &record->third};
    std::size_t pos = 0;
    for (int* number : numbers)
    {
        std::size_t colon = value.find(u':', pos);
        *number = LeadingInt(std::u16string_view(value).substr(pos, colon - pos));
        if (colon == std::u16string::npos)
            return;
        pos = colon + 1;
    }
    std::u16string text = value.substr(pos, 31);
    std::copy(text.begin(), text.end(), record->text);
    record->text[text.size()] = u'\0';
}

bool WriteIniRecord(const IniRecord* record, LPCWSTR section, LPCWSTR key, LPCWSTR fileName)
{
    std::u16string text(record->text, std::find(record->text, record->text + 31, u'\0'));
    std::u16string value =
        Number(record->first) + u":" + Number(record->second) + u":" + Number(record->third) + u":" + text;
    return WritePrivateProfileStringW(section, key, value.c_str(), fileName) != FALSE;
}

COLORREF ReadIniColor(LPCWSTR key, LPCWSTR section, COLORREF defaultColor, LPCWSTR fileName)
{
    std::u16string value = ReadValue(section, key, fileName, 40);
    if (value.empty())
        return defaultColor;
    BYTE parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (BYTE& part : parts)
    {
        while (pos < value.size() && value[pos] == u' ')
            ++pos;
        if (pos >= value.size())
            break;
        std::size_t end = value.find(u' ', pos);
        part = static_cast<BYTE>(std::clamp(LeadingInt(std::u16string_view(value).substr(pos, end - pos)), 0, 255));
        pos = end == std::u16string::npos ? value.size() : end;
    }
    return RGB(parts[0], parts[1], parts[2]);
}

bool WriteIniColor(COLORREF color, LPCWSTR section, LPCWSTR key, LPCWSTR fileName)
{
    auto three = [](BYTE b) {
        std::string s = std::to_string(b);
        return win32::Utf8ToUtf16(std::string(3 - s.size(), '0') + s);
    };
    std::u16string value = three(GetRValue(color)) + u" " + three(GetGValue(color)) + u" " + three(GetBValue(color));
    return WritePrivateProfileStringW(section, key, value.c_str(), fileName) != FALSE;
}

bool WriteIniInt(LPCWSTR section, LPCWSTR key, int value, LPCWSTR fileName)
{
    return WritePrivateProfileStringW(section, key, Number(value).c_str(), fileName) != FALSE;
}

bool ReadIniSection(LPCWSTR section, StringTable& table, LPCWSTR fileName)
{
    table.RemoveAll();
    table.SetOwnsItems(1);
    constexpr DWORD kBuffer = 32768;
    std::vector<WCHAR> buf(kBuffer, u'\0');
    DWORD n = GetPrivateProfileSectionW(section, buf.data(), kBuffer, fileName);
    if (n == 0)
        return false;
    for (const WCHAR* p = buf.data(); p < buf.data() + n && *p; p += wcslen(p) + 1)
    {
        std::size_t len = wcslen(p);
        auto* copy = new WCHAR[len + 1];
        std::memcpy(copy, p, (len + 1) * sizeof(WCHAR));
        table.Add(copy);
    }
    return table.GetCount() > 0;
}

bool WriteIniSection(const StringTable& table, LPCWSTR section, LPCWSTR fileName)
{
    std::u16string block;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        if (const WCHAR* line = table.GetAt(i))
            block += line;
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return WritePrivateProfileSectionW(section, block.c_str(), fileName) != FALSE;
}

// ---- registry lists ---------------------------------------------------------------------

namespace
{
// The value's bytes; false when the key or the value cannot be read.
bool ReadUserValue(LPCWSTR subKey, LPCWSTR valueName, std::vector<BYTE>& bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size);
    if (status == ERROR_SUCCESS)
    {
        bytes.assign(size, 0);
        status = RegQueryValueExW(key, valueName, nullptr, nullptr, bytes.data(), &size);
        bytes.resize(std::min<std::size_t>(size, bytes.size()));
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool WriteUserValue(LPCWSTR subKey, LPCWSTR valueName, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::u16string ProductKey(LPCWSTR productPath)
{
    return std::u16string(u"Software\\Vor Systems\\") + (productPath ? productPath : u"");
}
} // namespace

bool FillComboFromRegistryList(HWND combo, LPCWSTR subKey, LPCWSTR valueName)
{
    std::vector<BYTE> bytes;
    if (!ReadUserValue(subKey, valueName, bytes))
        return false;
    AddComboListBlock(combo, bytes.data(), static_cast<DWORD>(bytes.size()));
    return true;
}

bool SaveComboToRegistryList(HWND combo, BOOL addCurrent, int maxItems, int maxBytes, LPCWSTR subKey,
                             LPCWSTR valueName)
{
    const std::vector<WCHAR> block = PrepareComboList(combo, maxItems, addCurrent, maxBytes);
    return WriteUserValue(subKey, valueName, block.data(), static_cast<DWORD>(block.size() * sizeof(WCHAR)));
}

bool LoadListViewColumnWidths(LPCWSTR valueName, int columns, LPCWSTR productPath, HWND listView)
{
    std::vector<BYTE> bytes;
    if (columns <= 0 || !ReadUserValue(ProductKey(productPath).c_str(), valueName, bytes) ||
        bytes.size() > static_cast<std::size_t>(columns) * 2)
        return false;
    for (std::size_t column = 0; column < bytes.size() / 2; ++column)
    {
        const int width = bytes[2 * column] | (bytes[2 * column + 1] << 8);
        SendMessageW(listView, LVM_SETCOLUMNWIDTH, column, width);
    }
    return true;
}

bool SaveListViewColumnWidths(LPCWSTR valueName, int columns, LPCWSTR productPath, HWND listView)
{
    if (columns <= 0)
        return false;
    std::vector<BYTE> bytes;
    for (int column = 0; column < columns; ++column)
    {
        const auto width = static_cast<unsigned>(SendMessageW(listView, LVM_GETCOLUMNWIDTH, column, 0)) & 0xFFFFu;
        bytes.push_back(static_cast<BYTE>(width & 0xFF));
        bytes.push_back(static_cast<BYTE>(width >> 8));
    }
    return WriteUserValue(ProductKey(productPath).c_str(), valueName, bytes.data(), static_cast<DWORD>(bytes.size()));
}
