#include "Common/VorBeacon/Beacon.h"

#include "Base64Decode.h"
#include "Documents.h"
#include "Module.h"
#include "Strings.h"

#include "Common/foundation/FileOpsUI.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kStagingPattern = ".StaticPages-new-XXXXXX";
constexpr const char* kRetiredPattern = ".StaticPages-old-XXXXXX";

// Removes a tree, read-only parts included; a symbolic link is removed
// itself, never what it points at.
bool RemoveTree(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return error == std::errc::no_such_file_or_directory;
    if (fs::is_directory(status))
    {
        ::chmod(path.c_str(), (static_cast<unsigned>(status.permissions()) & 07777) | S_IRWXU);
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
            if (!RemoveTree(entry.path()))
                return false;
        if (error)
            return false;
    }
    return fs::remove(path, error) && !error;
}

// The page's path below the pages folder, or nothing for a name that would
// leave it: absolute, with a drive, or with a ".." component.
std::optional<fs::path> PagePath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':'))
        return std::nullopt;
    const fs::path relative(name);
    for (const fs::path& part : relative)
        if (part == "..")
            return std::nullopt;
    return relative;
}

// The status numbers a page claims: comma-separated, each read as a leading
// decimal number (a piece without digits gives 0).
std::vector<long> ClaimedStatuses(const std::string& text)
{
    std::vector<long> statuses;
    std::size_t at = 0;
    while (at <= text.size())
    {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        statuses.push_back(std::strtol(text.substr(at, comma - at).c_str(), nullptr, 10));
        at = comma + 1;
    }
    return statuses;
}

std::string MakeUnique(const fs::path& folder, const char* pattern, bool makeFolder)
{
    std::string path = (folder / pattern).string();
    if (makeFolder)
        return ::mkdtemp(path.data()) ? path : std::string();
    // A name for a folder that does not exist yet.
    if (!::mkdtemp(path.data()))
        return {};
    ::rmdir(path.c_str());
    return path;
}
} // namespace

typBCResult CBeaconBase::ParseStaticPageXML(const char* xml)
{
    beacon::DocumentCursor cursor(xml ? xml : "");
    std::unique_ptr<beacon::StaticPageList> package = beacon::ParseStaticPageList(cursor);
    if (!package)
    {
        SetError(BC_GENERALERROR, beacon::IDS_STATIC_PARSE_FAILED);
        return BC_GENERALERROR;
    }
    if (package->files.empty())
        return BC_OK;

    // The new pages go into a folder of their own and replace the old ones,
    // with the new index, only once every page was written: a package that
    // fails half-way keeps the old pages and the index that names them.
    const fs::path base(win32::Utf16ToUtf8(GetStaticPageFolder()));
    const fs::path pages = base / win32::Utf16ToUtf8(beacon::kPagesFolder);
    std::error_code error;
    fs::create_directories(base, error);
    const std::string staging = MakeUnique(base, kStagingPattern, /*makeFolder=*/true);
    auto fail = [&](long code) {
        if (!staging.empty())
            RemoveTree(staging);
        SetError(BC_GENERALERROR, code);
        return BC_GENERALERROR;
    };
    if (staging.empty())
        return fail(beacon::IDS_STATIC_DELETE_FAILED);

    std::map<long, CStaticDefault> index;
    for (const auto& file : package->files)
    {
        const std::optional<fs::path> relative = PagePath(file->filename.value_or(std::string()));
        if (!relative)
            return fail(beacon::IDS_STATIC_WRITE_FAILED);
        const std::u16string finalPath = win32::Utf8ToUtf16((pages / *relative).string());
        for (long status : ClaimedStatuses(file->defaultForStatus.value_or(std::string())))
            if (file->defaultForStatus)
                index.emplace(status, CStaticDefault(status, finalPath));
        if (!file->contents)
            return fail(beacon::IDS_STATIC_NO_CONTENTS);
        const fs::path target = fs::path(staging) / *relative;
        CreateFolderOrReport(target.parent_path().c_str(), /*quiet=*/FALSE);
        const std::string text = file->contents->text.value_or(std::string());
        std::string bytes;
        if (file->contents->encode)
        {
            std::vector<BYTE> decoded(text.size() + 3);
            int count = 0;
            if (beacon::DecodeBase64(decoded.data(), &count, text.data(), static_cast<int>(text.size())) != S_OK)
                return fail(beacon::IDS_BASE64_FAILED);
            bytes.assign(reinterpret_cast<const char*>(decoded.data()), count);
        }
        else
        {
            // A text page: line feeds become line ends of a text file.
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                    bytes += '\r';
                bytes += text[i];
            }
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            return fail(beacon::IDS_STATIC_WRITE_FAILED);
    }

    // Swap the folders, then drop every other sub-folder of the base folder.
    const std::string retired = MakeUnique(base, kRetiredPattern, /*makeFolder=*/false);
    const bool hadPages = fs::exists(fs::symlink_status(pages, error));
    if (retired.empty() || (hadPages && ::rename(pages.c_str(), retired.c_str()) != 0))
        return fail(beacon::IDS_STATIC_DELETE_FAILED);
    if (::rename(staging.c_str(), pages.c_str()) != 0)
    {
        if (hadPages)
            ::rename(retired.c_str(), pages.c_str());
        return fail(beacon::IDS_STATIC_DELETE_FAILED);
    }
    staticIndex = std::move(index);
    SaveStaticPageIndex(GetStaticPageFolder() + u"/" + beacon::kStaticIndexName);
    bool removed = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error))
    {
        const fs::file_status status = entry.symlink_status();
        const bool folderLink = fs::is_symlink(status) && fs::is_directory(fs::status(entry.path(), error));
        if ((fs::is_directory(status) || folderLink) && entry.path() != pages)
            removed = RemoveTree(entry.path()) && removed;
    }
    if (!removed)
    {
        SetError(BC_GENERALERROR, beacon::IDS_STATIC_DELETE_FAILED);
        return BC_GENERALERROR;
    }
    return BC_OK;
}
