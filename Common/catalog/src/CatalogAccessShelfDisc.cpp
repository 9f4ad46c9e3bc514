// CCatalogAccess: importing the catalog a ShelfDisc carries, converted first
// when it is older than this catalog, and the look-ups of ShelfDisc roots.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/DatabaseRequestManager.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "RequestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace
{
const char16_t kShelfDiscRootType[] = u"ShelfDisc";
const char kVersionFile[] = "ver.bin";

// Versions of the first major number by minor number; the ones not listed
// are unknown.
struct MinorVersion
{
    DWORD minor;
    int version;
};
constexpr MinorVersion kMajorOneVersions[] = {{0, 4}, {2, 5}, {3, 7}, {4, 8}, {5, 9}, {6, 11}, {7, 13}};
constexpr int kMajorZeroVersion = 3;

bool SameNoCase(const CString& a, const CString& b) { return a.CompareNoCase(b.GetString()) == 0; }

// Every folder root of the catalog; false when the list cannot be read.
bool ReadFolderRoots(CCatalogAccess& access, std::unique_ptr<CDBFolderRootRec[]>& roots, int& count)
{
    CDBFolderRootRec* list = nullptr;
    count = 0;
    if (!access.GetFolderRootList(&list, &count))
        return false;
    roots.reset(list);
    return true;
}

// Removes a folder made for a conversion with everything in it.
void RemoveFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(win32::Utf16ToUtf8(folder.GetString()), ignored);
}
} // namespace

int ShelfDiscCatalogVersion(DWORD major, DWORD minor)
{
    if (major == 0)
        return kMajorZeroVersion;
    if (major == 1)
        for (const MinorVersion& known : kMajorOneVersions)
            if (known.minor == minor)
                return known.version;
    return SHELF_DISC_VERSION_UNKNOWN;
}

bool ReadShelfDiscVersionFile(const CString& catalogFolder, int& version)
{
    version = SHELF_DISC_VERSION_UNKNOWN;
    const std::filesystem::path file =
        std::filesystem::path(win32::Utf16ToUtf8(catalogFolder.GetString())) / kVersionFile;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    unsigned char bytes[8] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    auto word = [&](int at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
    };
    version = ShelfDiscCatalogVersion(word(0), word(4));
    return true;
}

BOOL CCatalogAccess::ConvertShelfDiscCatalog(const CString& discCatalogFolder, int version,
                                             const CDBConverterIDs& converterIDs, CString& tempFolder)
{
    // A folder of its own: another import running at the same time, in this
    // process or another, has another.
    std::string pattern = win32::UserTempDir() + "/ConvDB-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return FALSE;
    tempFolder = CString(win32::Utf8ToUtf16(pattern + "/").c_str());
    std::unique_ptr<CLocalDatabase> made = operationSet ? std::make_unique<CLocalDatabase>(tempFolder, operationSet)
                                                        : std::make_unique<CLocalDatabase>(tempFolder);
    CLocalDatabase& converted = *made;
    // Creates the empty catalog the conversion fills.
    if (!Done(Requests().ConnectCatalog(&converted)))
        return FALSE;
    const int status = Requests().ConvertDatabase(&converted, version, discCatalogFolder, CString(), converterIDs,
                                                  /*messages=*/nullptr, /*messageCount=*/nullptr);
    Requests().CloseCatalogByName(&converted);
    return Done(status);
}

BOOL CCatalogAccess::ImportShelfDiscCatalog(const CString& discCatalogFolder, const CString& discName,
                                            const CString& discID, const CString& volumeName,
                                            const CDBConverterIDs* converterIDs)
{
    int version = SHELF_DISC_VERSION_UNKNOWN;
    if (!ReadShelfDiscVersionFile(discCatalogFolder, version) || version == SHELF_DISC_VERSION_UNKNOWN)
    {
        int asked = SHELF_DISC_VERSION_UNKNOWN;
        if (Done(Requests().GetShelfDiscVersion(handle.get(), &asked, discCatalogFolder.GetString())))
            version = asked;
    }
    if (version == SHELF_DISC_VERSION_UNKNOWN)
        return FALSE;
    CString source = discCatalogFolder;
    CString tempFolder;
    if (version < SHELF_DISC_VERSION_CURRENT)
    {
        const CDBConverterIDs none;
        const bool converted =
            ConvertShelfDiscCatalog(discCatalogFolder, version, converterIDs ? *converterIDs : none, tempFolder);
        if (!converted)
        {
            // An empty catalog is never imported in its place.
            RemoveFolder(tempFolder);
            return FALSE;
        }
        source = tempFolder;
    }
    CDBFolderRootRec root;
    root.NAME = discName;
    root.DISC_ID = discID;
    root.ROOT_TYPE = kShelfDiscRootType;
    root.SYS_PATH = discName;
    root.VOL_NAME = volumeName;
    const int status = Requests().ImportCatalogFromCD(handle.get(), source, root.NAME, /*value=*/0);
    RemoveFolder(tempFolder);
    return Done(status);
}

BOOL CCatalogAccess::FindShelfDiscRootID(const CString& name, INT64& rootID)
{
    std::unique_ptr<CDBFolderRootRec[]> roots;
    int count = 0;
    if (!ReadFolderRoots(*this, roots, count))
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (roots[i].ROOT_TYPE == kShelfDiscRootType && SameNoCase(roots[i].NAME, name))
        {
            rootID = roots[i].FOLD_RT_ID;
            return TRUE;
        }
    return FALSE;
}

BOOL CCatalogAccess::RenameShelfDiscRoot(const CString& oldName, const CString& newName)
{
    std::unique_ptr<CDBFolderRootRec[]> roots;
    int count = 0;
    if (!ReadFolderRoots(*this, roots, count))
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (roots[i].ROOT_TYPE == kShelfDiscRootType && SameNoCase(roots[i].NAME, oldName))
        {
            roots[i].NAME = newName;
            roots[i].SYS_PATH = newName;
            return Done(EditFolderRoot(&roots[i]));
        }
    return FALSE;
}

BOOL CCatalogAccess::GetFolderRootsOfType(const CString& rootType, std::vector<CDBFolderRootRec>& roots)
{
    roots.clear();
    std::unique_ptr<CDBFolderRootRec[]> list;
    int count = 0;
    if (!ReadFolderRoots(*this, list, count))
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (list[i].ROOT_TYPE == rootType)
            roots.push_back(list[i]);
    return TRUE;
}
