// Listing and ordering a frame's pictures.

#include "Products/Vitrine/FolderScan.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr uint32_t kFormatNotShown = 0x4 | 0x8; // formats a frame does not show

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

using Seen = std::set<std::pair<dev_t, ino_t>>;

bool Walk(const std::u16string& folder, const FolderScanOptions& options, std::vector<std::u16string>& list,
          Seen& seen)
{
    struct stat st;
    if (::stat(win32::Utf16ToUtf8(folder).c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second)
        return true; // a folder already walked adds nothing
    DIR* dir = ::opendir(win32::Utf16ToUtf8(folder).c_str());
    if (!dir)
        return true;
    std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, &::closedir);
    const std::u16string prefix = folder.ends_with(u'/') ? folder : folder + u"/";
    while (const dirent* entry = ::readdir(dir))
    {
        if (options.stop && options.stop->load())
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (options.limited && static_cast<int>(list.size()) >= options.limit)
            return false;
        const std::u16string path = prefix + win32::Utf8ToUtf16(name);
        struct stat child;
        const bool isFolder = ::stat(win32::Utf16ToUtf8(path).c_str(), &child) == 0 && S_ISDIR(child.st_mode);
        if (isFolder && options.includeSubFolders)
        {
            const DWORD attributes = GetFileAttributesW(path.c_str());
            const bool hidden = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
            if (!(options.skipHidden && hidden))
            {
                if (!Walk(path, options, list, seen))
                    return false;
                continue;
            }
        }
        if (IsPictureFile(path))
            list.push_back(path);
    }
    return true;
}
} // namespace

int ComparePaths(const std::u16string& a, const std::u16string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            long long x = 0, y = 0;
            bool overflow = false;
            for (; i < a.size() && IsDigit(a[i]); ++i)
            {
                x = x * 10 + (a[i] - u'0');
                overflow |= x > INT_MAX;
            }
            for (; j < b.size() && IsDigit(b[j]); ++j)
            {
                y = y * 10 + (b[j] - u'0');
                overflow |= y > INT_MAX;
            }
            if (overflow)
                return _wcsicoll(a.c_str(), b.c_str());
            if (x != y)
                return x < y ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
        {
            const int order = _wcsnicoll(a.c_str() + i, b.c_str() + j, 1);
            if (order != 0)
                return order;
        }
        ++i;
        ++j;
    }
    const int ca = i < a.size() ? a[i] : 0;
    const int cb = j < b.size() ? b[j] : 0;
    return ca - cb;
}

void SortPaths(std::vector<std::u16string>& paths)
{
    std::sort(paths.begin(), paths.end(),
              [](const std::u16string& a, const std::u16string& b) { return ComparePaths(a, b) < 0; });
}

bool IsPictureFile(const std::u16string& path)
{
    std::u16string lower = path;
    for (char16_t& c : lower)
    {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (lower.find(u".thm") != std::u16string::npos)
        return false;
    CPlugInManager& manager = GetPlugInManager();
    const uint32_t format = manager.CanDecodeFile(path.c_str());
    if (format == NO_FORMAT_ID)
        return false;
    int formatIndex = -1;
    ID_PlugIn* decoder = manager.FindDecoderPlugIn(format, &formatIndex);
    const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
    if (info && formatIndex >= 0 && static_cast<size_t>(formatIndex) < info->formatList.size() &&
        (info->formatList[static_cast<size_t>(formatIndex)].format.formatFlags & kFormatNotShown))
        return false;
    return true;
}

bool ScanFolder(const std::u16string& folder, const FolderScanOptions& options, std::vector<std::u16string>& list)
{
    Seen seen;
    return Walk(folder, options, list, seen);
}
