// The engine tests' fixture: a scratch folder of real files, a data manager
// that writes down the catalog records copied and removed, and the engine
// installed as the folders' hook while a test runs.
#pragma once

#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderRecords.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/items/VirtualFolder.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fileopstest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

inline std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Output(const std::string& command) { return lumiotest::PeerOutput(command); }

// A folder of the test's own below `base`, removed with the fixture.
class Scratch
{
public:
    explicit Scratch(const std::string& base = fs::temp_directory_path().string())
    {
        std::string pattern = base + "/lumio-fileops-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~Scratch()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string File(const std::string& name, const std::string& content = "") const
    {
        const std::string full = Path(name);
        fs::create_directories(fs::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << (content.empty() ? "bytes of " + name : content);
        return full;
    }
    std::string Folder(const std::string& name) const
    {
        fs::create_directories(Path(name));
        return Path(name);
    }
    std::string Path(const std::string& name) const { return path + "/" + name; }
    // Every file and folder below, relative, sorted (folders end in '/').
    std::vector<std::string> Tree(const std::string& below = "") const
    {
        std::vector<std::string> names;
        const std::string root = below.empty() ? path : Path(below);
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().string().substr(root.size() + 1) + (it->is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};

// A data manager whose catalog is a list: assets by path, records copied
// and removed written down.
class RecordingDataManager : public CDataManager
{
public:
    using CDataManager::CDataManager;
    struct Copy
    {
        INT64 source;
        std::string name;
        bool operator==(const Copy&) const = default;
    };
    BOOL GetCatalogFolder(INT64, INT64 parentId, const WCHAR* name, BOOL, BYTE, CEntryFolderRec& out) override
    {
        out.folderId = 100 + parentId + INT64(std::u16string(name).size());
        return TRUE;
    }
    INT64 GetRootIDForFolder(const WCHAR*, const WCHAR*, const ItemIDListHolder*, int, BOOL, int*) override
    {
        return 7;
    }
    INT64 CopyCatalogAsset(INT64 sourceAssetId, INT64, const WCHAR* name) override
    {
        copies.push_back({sourceAssetId, win32::Utf16ToUtf8(name)});
        return INT64(1000 + copies.size());
    }
    BOOL HasCatalog() override { return TRUE; }
    BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval&) override
    {
        removed.push_back(win32::Utf16ToUtf8(entry->GetPath(FALSE).GetText()));
        return TRUE;
    }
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

// The installed plug-ins (camera raws, pictures, zip archives) as the
// program finds them, loaded once into the process's manager.
inline void LoadInstalledPlugIns()
{
    CPlugInManager& pm = GetPlugInManager();
    if (pm.CanDecodeExtensionOf(u"x.jpg"))
        return;
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
}

class TheEngine : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadInstalledPlugIns(); }
    void SetUp() override
    {
        dm.Initialize();
        fileops::InstallFileOperationEngine();
    }
    void TearDown() override { SetFileOperationEngine(nullptr); }

    DirEntryRefCountPtr Entry(const std::string& path)
    {
        DirEntryRefCountPtr e = dm.GetDirEntry(W(path).c_str());
        kept.Add(e);
        return e;
    }
    // A request of a kind over paths of the scratch folder (or full paths).
    std::unique_ptr<CFileOperation> Request(int kind, const std::vector<std::string>& paths)
    {
        auto op = std::make_unique<CFileOperation>();
        op->kind = kind;
        for (const std::string& p : paths)
            op->AddEntry(Entry(p.front() == '/' ? p : scratch.Path(p)));
        return op;
    }
    // Runs a request through the target folder's own PerformFileOperation.
    int Run(CFileOperation& op, const std::string& target)
    {
        const DirEntryRefCountPtr folder = Entry(target.front() == '/' ? target : scratch.Path(target));
        if (folder.IsNull() || folder->GetFolder().IsNull())
            return 12345;
        op.targetEntry = folder;
        return folder->GetFolder()->PerformFileOperation(&op, folder->GetPath(FALSE).GetText(), nullptr, folder,
                                                         nullptr);
    }
    // The paths of a table relative to the scratch folder, sorted.
    std::vector<std::string> Names(const CDirRefTable& table)
    {
        std::vector<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
            names.push_back(N(table.GetAt(i)->GetPath(FALSE).GetText()).substr(scratch.path.size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }

    Scratch scratch;
    RecordingDataManager dm{u"", 0};
    CDirRefTable kept;
};
} // namespace fileopstest
