// The table manager's export and import of the catalog XML document: the
// keywords, the category trees and a selection of assets with the roots
// they lie in. An export is written beside its file and moved over it only
// once complete, so a cancelled or failed export keeps the earlier file.
#include "Common/catalog/TableManager.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{
enum : UINT
{
    IDS_EXPORTING_KEYWORDS = 22632,
    IDS_EXPORTING_CATEGORIES = 22633,
    IDS_IMPORTING_KEYWORDS = 22634,
    IDS_IMPORTING_CATEGORIES = 22635,
    IDS_EXPORTING_ASSETS = 22751,
    IDS_IMPORTING_ASSETS = 22752,
    IDS_IMPORTING_ROOTS = 22762,
};
constexpr INT64 kKeywordList = 3;

// The step's text; false when the progress refused it (a cancel).
bool Announce(IProgress* progress, UINT textID, bool step)
{
    if (!progress)
        return true;
    const CString text = LoadCatalogString(textID);
    return (step ? progress->SetMessageAndStep(text.GetString(), 1) : progress->SetMessage(text.GetString())) != FALSE;
}

// Removes the file unless it was kept.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path) : path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!kept)
            std::remove(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return path; }
    void Keep() { kept = true; }

private:
    std::string path;
    bool kept = false;
};
} // namespace

int CDBTableManager::ReadCatalogDocument(const CString& fileName, std::unique_ptr<CXMLVorDatabase>& document)
{
    CString error;
    document = ReadCatalogXMLFile(Narrow(fileName.GetString()), error);
    if (!document)
        return DB_XML_MISMATCH;
    CString version;
    if (const int status = config->GetVersionString(version); status != DB_OK)
        return status;
    if (document->Version != version)
    {
        document.reset();
        return DB_XML_MISMATCH;
    }
    return DB_OK;
}

int CDBTableManager::ExportCatalogXML(int mode, int flags, const CString& fileName, const INT64* selection, int count,
                                      const CString& myDocuments, const CString& desktop, IProgress* progress)
{
    if (!(flags & (XML_CATEGORIES | XML_KEYWORDS | XML_ASSETS)))
        return DB_BAD_ARGUMENT;
    const int steps =
        1 + ((flags & XML_CATEGORIES) ? 1 : 0) + ((flags & XML_KEYWORDS) ? 1 : 0) + ((flags & XML_ASSETS) ? 1 : 0);
    if (progress)
        progress->Begin(nullptr, 0, steps, 1, nullptr, TRUE);

    const std::filesystem::path target(Narrow(fileName.GetString()));
    if (target.filename().empty())
        return DB_BAD_ARGUMENT;
    if (target.has_parent_path())
    {
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error)
        {
            errno = error.value();
            return core->SetSystemError();
        }
    }
    // Written beside the file, moved over it once complete.
    TemporaryFile written(target.string() + "." + std::to_string(::getpid()) + ".part");
    if (std::FILE* file = std::fopen(written.Path().c_str(), "wb"))
        std::fclose(file);
    else
        return DB_BAD_ARGUMENT;

    CXMLVorDatabase document;
    if (const int status = config->GetVersionString(document.Version); status != DB_OK)
        return status;
    if (flags & XML_KEYWORDS)
    {
        if (!Announce(progress, IDS_EXPORTING_KEYWORDS, true))
            return DB_CANCELLED;
        if (const int status = lookupListItem->ExportKeywords(&document, kKeywordList); status != DB_OK)
            return status;
    }
    if (flags & XML_CATEGORIES)
    {
        if (!Announce(progress, IDS_EXPORTING_CATEGORIES, true))
            return DB_CANCELLED;
        if (const int status = category->ExportXML(&document); status != DB_OK)
            return status;
    }
    if (flags & XML_ASSETS)
    {
        if (!Announce(progress, IDS_EXPORTING_ASSETS, true))
            return DB_CANCELLED;
        if (const int status = asset->ExportToXML(mode, selection, count, &document, myDocuments, desktop);
            status != DB_OK)
            return status;
    }
    if (!WriteCatalogXMLFile(document, written.Path()))
        return core->SetSystemError();
    if (std::rename(written.Path().c_str(), target.c_str()) != 0)
        return core->SetSystemError();
    written.Keep();
    return DB_OK;
}

int CDBTableManager::ImportCatalogXML(const CString& fileName, int mode, int options, const CString& myDocuments,
                                      const CString& desktop, TextIDMap* relocation, IProgress* progress)
{
    std::unique_ptr<CXMLVorDatabase> document;
    if (const int status = ReadCatalogDocument(fileName, document); status != DB_OK)
        return status;
    if (progress)
        progress->Begin(nullptr, 0,
                        document->GetKeywordCount() + document->GetCategoryCount() + document->GetAssetCount() +
                            document->GetFolderRootCount(),
                        1, nullptr, TRUE);
    TextIDMap ownMap;
    TextIDMap* keys = relocation ? relocation : &ownMap;
    if (!Announce(progress, IDS_IMPORTING_KEYWORDS, false))
        return DB_CANCELLED;
    if (const int status = lookupListItem->ImportKeywords(progress, document.get(), mode, kKeywordList);
        status != DB_OK)
        return status;
    if (!Announce(progress, IDS_IMPORTING_CATEGORIES, false))
        return DB_CANCELLED;
    if (const int status = category->ImportXML(progress, document.get(), mode); status != DB_OK)
        return status;
    if (!Announce(progress, IDS_IMPORTING_ROOTS, false))
        return DB_CANCELLED;
    if (const int status = folderRoot->ImportFromXML(progress, document.get(), mode, keys); status != DB_OK)
        return status;
    if (!Announce(progress, IDS_IMPORTING_ASSETS, false))
        return DB_CANCELLED;
    return asset->ImportFromXML(progress, document.get(), mode, options, myDocuments, desktop, keys);
}

int CDBTableManager::GetXMLImportFolderRoots(const CString& fileName, std::vector<CDBFolderRootRec*>& roots)
{
    std::unique_ptr<CXMLVorDatabase> document;
    if (const int status = ReadCatalogDocument(fileName, document); status != DB_OK)
        return status;
    return folderRoot->GetImportLocalRoots(document.get(), roots);
}
