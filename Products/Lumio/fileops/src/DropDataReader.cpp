// The drop and paste reader.

#include "Products/Lumio/fileops/DropDataReader.h"

#include "Common/foundation/FileOps.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
std::string ReaderUtf8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// A block of exactly one value (a block of another size is not that format's).
template <typename T> bool ReadBlockValue(const std::string* block, T& value)
{
    // A null block is allowed, so the result of a lookup can be passed straight in; on false the
    // value keeps what the caller put there.
    if (!block || block->size() != sizeof(T))
        return false;
    std::memcpy(&value, block->data(), sizeof(T)); // little-endian, as the formats are
    return true;
}

bool ReaderIsFolder(const std::u16string& path)
{
    struct stat st{};
    return ::stat(ReaderUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the file system allows, by the permission bits as well (the
// super-user's access() allows everything).
bool ReaderReadable(const std::u16string& path)
{
    struct stat st{};
    const std::string p = ReaderUtf8(path);
    return ::stat(p.c_str(), &st) == 0 && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0 &&
           ::access(p.c_str(), R_OK) == 0;
}
// Asked about a folder, because moving a file away changes the folder's entries and not the file.
// A volume mounted read-only counts as not writable whatever its permission bits say.
bool ReaderWritable(const std::u16string& folder)
{
    struct stat st{};
    struct statvfs volume{};
    const std::string p = ReaderUtf8(folder);
    return ::stat(p.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(p.c_str(), W_OK) == 0 && ::statvfs(p.c_str(), &volume) == 0 && !(volume.f_flag & ST_RDONLY);
}

std::u16string ReaderFolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    // "/x/a" gives "/x", "/a" gives "/", and a bare "a" gives ".", so the result can always be
    // passed to the file checks.
    return slash == std::u16string::npos ? u"." : slash == 0 ? u"/" : path.substr(0, slash);
}

// A virtual file's name as a path below the folder: '\' read as '/'; empty
// for a name that would leave the folder (absolute, or with a ".." component).
std::u16string SafeRelativeName(std::u16string name)
{
    std::replace(name.begin(), name.end(), u'\\', u'/');
    if (name.empty() || name[0] == u'/')
        return {};
    std::u16string out;
    size_t at = 0;
    // The bound includes the size itself, so a name ending in a slash has one last, empty part,
    // which is dropped below. For "a\.\b//c" the parts "a", "b" and "c" remain and give "a/b/c".
    while (at <= name.size())
    {
        size_t next = name.find(u'/', at);
        if (next == std::u16string::npos)
            next = name.size();
        const std::u16string part = name.substr(at, next - at);
        // Refused outright rather than resolved, even where the name as a whole would stay inside,
        // as in "a/../b".
        if (part == u"..")
            return {};
        if (!part.empty() && part != u".")
            out += (out.empty() ? u"" : u"/") + part;
        at = next + 1;
    }
    return out;
}

// Writes the bytes to `path` below `root`, making the folders between; the
// file must not exist and no link is followed.
bool WriteBelowFolder(const std::u16string& root, const std::u16string& relative, const std::string& bytes)
{
    std::u16string folder = root;
    size_t at = 0;
    for (size_t slash; (slash = relative.find(u'/', at)) != std::u16string::npos; at = slash + 1)
    {
        folder += u"/" + relative.substr(at, slash - at);
        // A folder that already exists is fine, as several files may share it: "a/b/c.jpg" makes
        // "a" and then "a/b", and a later "a/d.jpg" meets "a" again.
        if (::mkdir(ReaderUtf8(folder).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st{};
        // mkdir reports EEXIST for a file or a link too, so lstat confirms that a real folder
        // stands there before the path goes deeper.
        if (::lstat(ReaderUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    const std::string path = ReaderUtf8(root + u"/" + relative);
    // O_EXCL makes a second file of the same name fail instead of overwriting the first, which in
    // turn fails the whole set in ReadVirtualFiles.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();)
    {
        // write may take only part of the bytes, so the loop goes on from where it stopped. An
        // interrupted call is repeated, while any other error or a count of zero ends the loop as
        // a failure.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    // The close comes first in the condition so that it happens even after a failed write; an
    // error it reports counts as a failed file too.
    return ::close(fd) == 0 && ok;
}
} // namespace

namespace fileops
{
// Reads a DROPFILES block into its paths. A block that is too short, or whose text offset lies
// inside the header or beyond the end, gives an empty list.
std::vector<std::u16string> PathsOfDropFiles(const std::string& block)
{
    std::vector<std::u16string> paths;
    DROPFILES header{};
    if (block.size() < sizeof header)
        return paths;
    std::memcpy(&header, block.data(), sizeof header);
    if (header.pFiles < sizeof header || header.pFiles >= block.size())
        return paths;
    if (header.fWide)
    {
        // An odd last byte is dropped. A 26-byte block with its text at 20 holds 3 units, for
        // instance 'a' and two NULs, and gives the single path "a".
        const size_t units = (block.size() - header.pFiles) / 2;
        std::u16string text(units, u'\0');
        std::memcpy(text.data(), block.data() + header.pFiles, units * 2);
        // The list ends at an empty string, so the loop stops at the first NUL found where a path
        // should begin, or at the end of the text if that is missing.
        for (size_t at = 0; at < text.size() && text[at];)
        {
            const size_t end = text.find(u'\0', at);
            if (end == std::u16string::npos)
                break; // not ended: damaged
            paths.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
    else
    {
        const std::string text = block.substr(header.pFiles);
        for (size_t at = 0; at < text.size() && text[at];)
        {
            const size_t end = text.find('\0', at);
            if (end == std::string::npos)
                break;
            paths.push_back(win32::Utf8ToUtf16(text.substr(at, end - at)));
            at = end + 1;
        }
    }
    return paths;
}

// The counterpart of PathsOfDropFiles, in the wide form. For "/a" alone the block takes 20 + 6 + 2
// = 28 bytes. Empty paths are left out, since one of them would end the list for the reader.
std::string DropFilesOf(const std::vector<std::u16string>& paths)
{
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::u16string& path : paths)
        if (!path.empty())
            block.append(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * 2);
    block.append(2, '\0');
    return block;
}

// Adds what the clipboard holds to `out`, which is not emptied first. Each block is copied while
// the clipboard is open, because its handles belong to the clipboard and must not be used after
// closing.
bool ReadClipboardData(HWND owner, win::DragData& out)
{
    if (!OpenClipboard(owner))
        return false;
    if (HANDLE drop = GetClipboardData(CF_HDROP))
    {
        const UINT count = DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i)
        {
            // The length comes back without the final NUL, so the buffer gets one unit more and is
            // cut back afterwards.
            const UINT length = DragQueryFileW(static_cast<HDROP>(drop), i, nullptr, 0);
            std::u16string path(length + 1, u'\0');
            DragQueryFileW(static_cast<HDROP>(drop), i, path.data(), length + 1);
            path.resize(length);
            out.files.push_back(path);
        }
    }
    for (const char16_t* name :
         {CDropDataReader::kDragDropFormat, CDropDataReader::kFilesToCategoryFormat, CDropDataReader::kCustomSortFormat,
          CDropDataReader::kCategoryDropFormat, CDropDataReader::kRatingDropFormat,
          CDropDataReader::kPreferredDropEffectFormat, CDropDataReader::kFileGroupDescriptorFormat,
          CDropDataReader::kOnlineFilesFormat})
        if (HANDLE block = GetClipboardData(RegisterClipboardFormatW(name)))
            if (const void* bytes = GlobalLock(block))
            {
                out.Set(name, std::string(static_cast<const char*>(bytes), GlobalSize(block)));
                GlobalUnlock(block);
            }
    CloseClipboard();
    return true;
}
} // namespace fileops

CDropDataReader::~CDropDataReader() { ReleaseMedia(); }

// Takes a copy of the data and lets go of the earlier set, its temporary folder included. The
// return value tells only whether online files are present; the paths and values come from
// ResolveFiles, which has to be called next.
BOOL CDropDataReader::ReadDataObject(const win::DragData& given)
{
    ReleaseMedia();
    data = given;
    haveData = true;
    return data.Find(kOnlineFilesFormat) != nullptr;
}

BOOL CDropDataReader::HasAcceptableData() const
{
    if (!haveData)
        return FALSE;
    if (!data.files.empty())
        return TRUE;
    // The preferred effect says how to drop, not what, so on its own it is nothing to accept.
    for (const auto& [name, bytes] : data.blocks)
        if (name != kPreferredDropEffectFormat)
            return TRUE;
    return FALSE;
}

BOOL CDropDataReader::GetPreferredDropEffect(DWORD* effect) const
{
    DWORD value = 0;
    // The caller's value is written only on success, so a default set beforehand survives a
    // missing or wrongly sized block.
    if (!haveData || !effect || !ReadBlockValue(data.Find(kPreferredDropEffectFormat), value))
        return FALSE;
    *effect = value;
    return TRUE;
}

// With `write` set, the files are made in a temporary folder; without it, only the paths they
// would have are listed and nothing exists there yet. One failed file fails the set, and the files
// already written stay until the next ResolveFiles or ReleaseMedia.
bool CDropDataReader::ReadVirtualFiles(bool write)
{
    const std::string* group = data.Find(kFileGroupDescriptorFormat);
    UINT32 count = 0;
    if (!group || group->size() < sizeof count)
        return false;
    std::memcpy(&count, group->data(), sizeof count);
    // Set before the folder is filled, so the clean-up also finds a set that failed half-way.
    flags |= DropVirtualFiles | DropTempFiles;
    if (tempFolder.empty())
    {
        std::string pattern = win32::UserTempDir() + "/" + kTempFolderPrefix + "XXXXXX";
        std::filesystem::create_directories(win32::UserTempDir());
        if (!::mkdtemp(pattern.data()))
            return false;
        tempFolder = win32::Utf8ToUtf16(pattern);
    }
    bool failed = false;
    for (UINT32 i = 0; i < count; ++i)
    {
        // The records follow the 4-byte count, so record i begins at 4 + i * kDescriptorSize. The
        // count comes from the other program, and the loop ends at the first record that does not
        // fit the block whole.
        const size_t record = sizeof(UINT32) + size_t(i) * kDescriptorSize;
        if (record + kDescriptorSize > group->size())
            break;
        std::u16string name(kDescriptorNameLength, u'\0');
        std::memcpy(name.data(), group->data() + record + kDescriptorNameOffset, kDescriptorNameLength * 2);
        // Cuts the fixed-size field at its first NUL. A field filled to the end has none, and the
        // string's own terminator then stops the search.
        name.resize(std::char_traits<char16_t>::length(name.c_str()));
        const std::string* contents = data.FindIndexed(kFileContentsFormat, int(i));
        if (!contents)
            continue; // no stream for it: skipped
        const std::u16string relative = SafeRelativeName(name);
        if (relative.empty())
            continue; // it would land outside the folder
        if (!write)
        {
            fileNames.push_back(tempFolder + u"/" + relative);
            continue;
        }
        if (!WriteBelowFolder(tempFolder, relative, *contents))
            failed = true;
    }
    if (failed)
    {
        fileNames.clear();
        return false;
    }
    if (write)
    {
        // Only the top level is listed, as a folder brings its content along: "a/b.jpg" and
        // "a/c.jpg" yield one path ending in "/a". Without `write` the same two names are listed
        // one by one.
        std::vector<std::u16string> top;
        if (DIR* folder = ::opendir(ReaderUtf8(tempFolder).c_str()))
        {
            while (const dirent* e = ::readdir(folder))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    top.push_back(tempFolder + u"/" + win32::Utf8ToUtf16(e->d_name));
            ::closedir(folder);
        }
        // readdir returns names in no fixed order, so sorting makes the result repeatable.
        std::sort(top.begin(), top.end());
        fileNames.insert(fileNames.end(), top.begin(), top.end());
    }
    return true;
}

// Tries the sources in a fixed order and takes the first that yields something. All earlier
// results are reset first, so it can be called again on the same data, say first without and then
// with writing the virtual files.
BOOL CDropDataReader::ResolveFiles(BOOL writeVirtualFiles, BOOL acceptCategoryList)
{
    // The virtual files written by an earlier resolve go first.
    if (flags & DropTempFiles)
    {
        DeleteFolderTree(tempFolder.c_str());
        tempFolder.clear();
    }
    fileNames.clear();
    flags = 0;
    categoryId = 0;
    rating = -1;
    customSort = 0;
    if (!haveData)
        return FALSE;
    // Data that carries one of these lists skips step 1 and its file-system checks; its plain
    // files serve only as a fallback when the lists give no path.
    const bool ownLists = data.Find(kDragDropFormat) || data.Find(kFilesToCategoryFormat);
    bool found = false;
    // 1. Other programs' files, with what the file system allows.
    const UINT wia = RegisterClipboardFormatW(kWiaItemNamesFormat);
    if (!ownLists && !data.files.empty() && !IsClipboardFormatAvailable(wia))
    {
        for (const std::u16string& path : data.files)
        {
            // The flags describe the whole set: a single unreadable file is enough for DropNoCopy,
            // and a single folder that cannot be written for DropNoMove.
            fileNames.push_back(path);
            if (ReaderIsFolder(path))
                flags |= DropHasFolder;
            if (!ReaderReadable(path))
                flags |= DropNoCopy;
            if (!ReaderWritable(ReaderFolderOf(path)))
                flags |= DropNoMove;
        }
        found = !fileNames.empty();
    }
    // 2-4. The file lists.
    const auto takeList = [&](const std::string* block) {
        // The first list that yields a path wins, so the order of the calls below is the order of
        // preference.
        if (found || !block)
            return;
        fileNames = fileops::PathsOfDropFiles(*block);
        found = !fileNames.empty();
    };
    if (acceptCategoryList)
        takeList(data.Find(kFilesToCategoryFormat));
    takeList(data.Find(kDragDropFormat));
    if (!found && ownLists && !data.files.empty())
    {
        fileNames = data.files;
        found = true;
    }
    // 5. Virtual files.
    bool virtualFound = false;
    if (!found && data.Find(kFileGroupDescriptorFormat))
        virtualFound = found = ReadVirtualFiles(writeVirtualFiles != FALSE);
    // 6. A category, else a rating.
    if (!found && !virtualFound)
    {
        UINT32 halves[2] = {0, 0};
        INT32 value = 0;
        if (const std::string* block = data.Find(kCategoryDropFormat); block && block->size() == sizeof halves)
        {
            std::memcpy(halves, block->data(), sizeof halves);
            // The low half comes first in the block: halves of 5 and 1 give (1 << 32) | 5 =
            // 4294967301.
            categoryId = INT64((UINT64(halves[1]) << 32) | halves[0]);
            found = true;
        }
        else if (ReadBlockValue(data.Find(kRatingDropFormat), value))
        {
            rating = value;
            found = true;
        }
    }
    // 7. The custom-sort value.
    INT32 sort = 0;
    // Read whatever was found above, because this value can accompany a file list.
    if (ReadBlockValue(data.Find(kCustomSortFormat), sort))
        customSort = sort;
    constexpr int kLowestRating = 0, kHighestRating = 5;
    // A category or sort value of 0 counts as nothing, and so does a rating outside 0 to 5; the -1
    // set at the start therefore means that no rating was dropped.
    return !fileNames.empty() || categoryId != 0 || customSort != 0 ||
           (rating >= kLowestRating && rating <= kHighestRating);
}

// Also run by the destructor and by ReadDataObject, so paths to virtual files are good only until
// then. The folder is deleted before the flags and its name are cleared, as both are needed to
// find it.
void CDropDataReader::ReleaseMedia()
{
    // The temporary folder goes with everything in it (sub-folders of
    // virtual files, a set that failed half-way), links as links.
    if ((flags & DropTempFiles) && !tempFolder.empty())
        DeleteFolderTree(tempFolder.c_str());
    fileNames.clear();
    data = win::DragData();
    haveData = false;
    flags = 0;
    tempFolder.clear();
}

// Only looks at which data is present: ResolveFiles is not called, so no virtual file is written.
// A clipboard that cannot be opened gives FALSE.
BOOL CanPasteFromClipboard(BOOL filesOnly)
{
    win::DragData clip;
    if (!fileops::ReadClipboardData(nullptr, clip))
        return FALSE;
    CDropDataReader reader;
    reader.ReadDataObject(clip);
    if (reader.HasAcceptableData())
        return TRUE;
    if (clip.Find(CDropDataReader::kCategoryDropFormat))
        return TRUE;
    if (filesOnly)
        return FALSE;
    constexpr UINT kEnhancedMetafile = 14; // CF_ENHMETAFILE
    // Reached only when the caller also accepts pictures; this query works without opening the
    // clipboard, which ReadClipboardData has closed by now.
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(kEnhancedMetafile);
}
