// The archive-folder tests' fixture: a source folder of two pictures and a
// note zipped by `zip`, the standard and zip plug-ins, answerers for the
// password prompt and message boxes, a TMPDIR of the test's own, and a
// data manager that can play a catalog; helpers that read archives back
// through zipinfo and unzip.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/MessageBox.h"
#include "TestPlugIns.h"
#include "FolderIds.h"
#include "TestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace archivefoldertest
{
namespace fs = std::filesystem;

// Gives up the superuser's override of file modes (reading, searching and
// writing whatever the modes say, and acting as any file's owner) for this
// process, which stays the superuser otherwise: its own files and folders
// then answer as any user's do. True when they are given up.
inline bool DropFileModeOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, caps) != 0)
        return false;
    constexpr unsigned kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    caps[0].effective &= ~kOverride;
    caps[0].permitted &= ~kOverride;
    return ::syscall(SYS_capset, &header, caps) == 0;
}

// The result of a change run in a child process bound by the file modes
// (the superuser's override given up); 12345 when the child could not run
// it.
inline int BoundByModes(const std::function<int()>& change)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 12345;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        if (::geteuid() == 0 && !DropFileModeOverride())
            ::_exit(2);
        const int r = change();
        ::_exit(::write(fds[1], &r, sizeof r) == sizeof r ? 0 : 3);
    }
    ::close(fds[1]);
    int r = 12345;
    if (::read(fds[0], &r, sizeof r) != ssize_t(sizeof r))
        r = 12345;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? r : 12345;
}

inline int Sh(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/true); }

inline std::string Output(const std::string& command) { return lumiotest::PeerOutput(command); }

// A key no earlier test of this process registered (the cache lives as long as the process).
inline std::string UniqueKey(const std::string& name)
{
    static int made = 0;
    return "<test " + std::to_string(++made) + ">/" + name;
}

inline std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The members zipinfo lists, sorted.
inline std::vector<std::string> ZipinfoNames(const std::string& zip)
{
    std::vector<std::string> names;
    std::istringstream lines(Output("zipinfo -1 '" + zip + "'"));
    std::string line;
    while (std::getline(lines, line))
        names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

// A data manager with a catalog of its own making once `catalogued` is set:
// one volume, folder ids handed out by (parent, name), and the copies and
// removals of asset records written down.
class CataloguingDataManager : public CDataManager
{
public:
    using CDataManager::CDataManager;
    struct Copy
    {
        INT64 source;
        INT64 folder;
        std::string name;
        bool operator==(const Copy&) const = default;
    };
    INT64 GetRootIDForFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                             int folderKind, BOOL create, int* onNtfs) override
    {
        if (!catalogued)
            return CDataManager::GetRootIDForFolder(rootPath, relativePath, list, folderKind, create, onNtfs);
        return kRoot;
    }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE exclusion,
                          CEntryFolderRec& out) override
    {
        if (!catalogued)
            return CDataManager::GetCatalogFolder(rootId, parentId, name, create, exclusion, out);
        return folders.Get(rootId, parentId, name, create, out);
    }
    INT64 CopyCatalogAsset(INT64 sourceAssetId, INT64 folderId, const WCHAR* name) override
    {
        copies.push_back({sourceAssetId, folderId, win32::Utf16ToUtf8(name)});
        return INT64(1000 + copies.size());
    }
    BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how) override
    {
        EXPECT_EQ(how.tellFrames, 0);
        removed.push_back(win32::Utf16ToUtf8(entry->GetPath(FALSE).GetText()));
        return TRUE;
    }
    // The catalog folder id of a folder entry's path.
    INT64 FolderIdOf(const std::string& path)
    {
        INT64 id = 0;
        const DirEntryRefCountPtr e = GetDirEntry(win32::Utf8ToUtf16(path).c_str());
        if (!e.IsNull())
            e->GetCatalogFolderID(&id, TRUE);
        return id;
    }

    static constexpr INT64 kRoot = 7;
    bool catalogued = false;
    FolderIds folders;
    std::vector<Copy> copies;
    std::vector<std::string> removed;
};

// Gives an entry a catalog record of the asset id.
inline void Catalogue(const DirEntryRefCountPtr& entry, INT64 id)
{
    ASSERT_FALSE(entry.IsNull());
    auto record = std::make_unique<CEntryAssetRec>();
    record->assetId = id;
    entry->GetAsset()->AttachRecord(std::move(record));
}

class AnArchiveFolder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateDIBFactory();
        LoadTestPlugIns(GetPlugInManager(), false);
    }
    void SetUp() override
    {
        // A temporary root of this test's own: test programs running side by
        // side would otherwise see (and clean) each other's folders.
        if (const char* tmp = std::getenv("TMPDIR"))
            previousTmp = tmp;
        ::setenv("TMPDIR", temporary.path.c_str(), 1);
        ASSERT_TRUE(GetPlugInManager().IsArchiveFile(u"x.zip")) << "AM_Zip.lpx";
        lookup = std::make_unique<PlugInManagerLookup>(GetPlugInManager());
        SetImageDecoderLookup(lookup.get());
        dm.Initialize();
        src = scratch.Folder("src");
        ASSERT_EQ(Sh("mkdir -p '" + src + "/a/b' && /usr/bin/convert -size 64x48 gradient:red-blue '" + src +
                      "/a/b/c.jpg' && /usr/bin/convert -size 30x20 gradient:green-white '" + src + "/top.png'"),
                  0);
        scratch.File("src/a/notes.txt", "notes");
        previousPrompt = CArchiveFolder::CPasswordCache::Get().SetPrompt([this](const std::u16string& label,
                                                                                 std::u16string& password) {
            prompts.push_back(win32::Utf16ToUtf8(label));
            if (answers.empty())
                return false;
            password = answers.front();
            answers.erase(answers.begin());
            return !password.empty();
        });
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(win32::Utf16ToUtf8(r.text));
            boxOwners.push_back(r.owner);
            return retry ? IDYES : IDNO;
        });
    }
    void TearDown() override
    {
        CArchiveFolder::CPasswordCache::Get().SetPrompt(previousPrompt);
        win::SetMessageBoxAnswerer(previousBox);
        SetImageDecoderLookup(nullptr);
        Sh("chmod -R u+w '" + scratch.path + "'");
        previousTmp ? ::setenv("TMPDIR", previousTmp->c_str(), 1) : ::unsetenv("TMPDIR");
    }

    // A zip of the source folder made by `zip` with its options; no folder members with -D.
    std::string Zip(const std::string& name, const std::string& options = "-q -D")
    {
        const std::string zip = scratch.Path(name);
        EXPECT_EQ(Sh("cd '" + src + "' && zip " + options + " -r '" + zip + "' ."), 0);
        return zip;
    }

    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    CArchiveFolder* Folder(const DirEntryRefCountPtr& entry)
    {
        return entry.IsNull() ? nullptr : dynamic_cast<CArchiveFolder*>(entry->GetFolder().Get());
    }

    // The names a folder entry lists, sorted, folders with a '/'.
    std::vector<std::string> Listing(const DirEntryRefCountPtr& folder, DWORD flags = 0)
    {
        CDirRefTable table;
        CVirtualFolderPtr f = folder->GetFolder();
        EXPECT_FALSE(f.IsNull());
        if (f.IsNull() || !f->GetEntries(folder, &table, 0, TRUE, flags, nullptr, FALSE))
            return {"(failed)"};
        std::vector<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            DirEntryRefCountPtr e = table.GetAt(i);
            kept.Add(e); // listed entries stay known for the test's later lookups
            names.push_back(N(e->GetFileName()) + (e->IsFolder(FALSE, FALSE, FALSE) ? "/" : ""));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The size of a member picture as the standard decoder reads it from the archive.
    std::pair<int, int> PictureSize(CArchiveFolder* folder, const std::string& path, DWORD flags = 0)
    {
        std::unique_ptr<Image> image(folder->OpenPathImage(W(path).c_str(), flags));
        if (!image)
            return {-1, -1};
        ImageLoadOptions options;
        if (!image->Load(options))
            return {-2, -2};
        CDIBPtr dib = image->GetPageDIB(0);
        return dib.IsNull() ? std::pair{-3, -3} : std::pair{dib->GetWidth(), dib->GetHeight()};
    }

    ScratchFolder scratch;
    ScratchFolder temporary; // TMPDIR while the test runs
    CataloguingDataManager dm{u"", 0};
    CDirRefTable kept;
    std::unique_ptr<PlugInManagerLookup> lookup;
    std::string src;
    std::vector<std::string> prompts;
    std::vector<std::u16string> answers;
    std::vector<std::string> boxes;
    std::vector<HWND> boxOwners;
    bool retry = false;
    CArchiveFolder::CPasswordCache::Prompt previousPrompt;
    win::MessageBoxAnswerer previousBox;
    std::optional<std::string> previousTmp;
};
} // namespace archivefoldertest
