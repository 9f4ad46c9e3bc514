// The Asset table's part of the catalog XML document: its chosen assets as
// Asset elements (with their keywords, categories and the folder roots they
// lie in) and Asset elements read back into this catalog.
#include "Common/catalog/AssetTable.h"

#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"
#include "CatalogValues.h"

#include <vector>

namespace
{
constexpr INT64 kKeywordList = 3;
// The file type of a name no file type lists.
// The columns read for an element: every Asset column, and of the second
// word RAWDATE, RPP, RPPUSED, ISTHMBROT, VORDBUPOFF, HASVORDBSC, IMGEDITED
// and DEVELOPED.
constexpr DWORD kXmlColumns1 = 0x87ffffff;
constexpr DWORD kXmlColumns2 = 495;

const char16_t kDocumentsPlaceholder[] = u"%MyDocuments%";
const char16_t kDesktopPlaceholder[] = u"%Desktop%";

CString WithSlash(const CString& path)
{
    if (path.IsEmpty() || path[path.GetLength() - 1] == u'/')
        return path;
    return path + u"/";
}

// The folder text with a leading documents or desktop folder written as
// its placeholder (compared exactly, at a folder boundary).
CString Placeheld(const CString& folder, const CString& documents, const CString& desktop)
{
    for (auto [path, placeholder] : {std::pair{&documents, kDocumentsPlaceholder}, std::pair{&desktop, kDesktopPlaceholder}})
    {
        if (path->IsEmpty())
            continue;
        const CString prefix = WithSlash(*path);
        if (folder.Left(prefix.GetLength()) == prefix)
            return CString(placeholder) + u"/" + folder.Mid(prefix.GetLength());
    }
    return folder;
}

// The placeholder of a folder text replaced by the caller's folder.
CString Resolved(const CString& folder, const CString& documents, const CString& desktop)
{
    for (auto [path, placeholder] : {std::pair{&documents, kDocumentsPlaceholder}, std::pair{&desktop, kDesktopPlaceholder}})
    {
        const CString mark(placeholder);
        if (folder.Left(mark.GetLength()) != mark)
            continue;
        CString base = *path;
        while (!base.IsEmpty() && base[base.GetLength() - 1] == u'/')
            base = base.Left(base.GetLength() - 1);
        CString rest = folder.Mid(mark.GetLength());
        if (!rest.IsEmpty() && rest[0] != u'/')
            rest = u"/" + rest;
        return base + rest;
    }
    return folder;
}

bool AllOpen(std::initializer_list<CDBTableBase*> tables)
{
    for (CDBTableBase* table : tables)
        if (!table || !table->IsOpen())
            return false;
    return true;
}

// The folders below the root of "A/B/C/" + name, refusing pieces that would
// leave it ("", ".", "..") and a name holding "/".
int SplitImportPath(const CString& below, const CString& name, std::vector<CString>& folders)
{
    if (name.IsEmpty() || name == u"." || name == u".." || name.Find(u'/') >= 0)
        return DB_BAD_LOCATION;
    int start = 0;
    while (start < below.GetLength())
    {
        int at = below.Find(u'/', start);
        if (at < 0)
            at = below.GetLength();
        const CString piece = below.Mid(start, at - start);
        if (piece.IsEmpty() || piece == u"." || piece == u"..")
            return DB_BAD_LOCATION;
        folders.push_back(piece);
        start = at + 1;
    }
    return DB_OK;
}
} // namespace

int CDBAssetTable::CollectSelection(int kind, const INT64* selection, int count,
                                    std::vector<std::pair<INT64, INT64>>& chosenRows)
{
    if (!data)
        return NotOpen();
    CDBFolderTable* folders = GetManager()->GetFolderTable();
    if (kind == 0)
        kind = SELECT_BY_ASSET;
    CDBIDSet chosen;
    if (count > 0 && kind == SELECT_BY_ASSET)
    {
        CDBIDVector expanded;
        if (const int status = ExpandAssetIDArray(selection, count, expanded); status != DB_OK)
            return status;
        for (INT64 id : expanded.Ids())
            chosen.Insert(id);
    }
    else
        for (int i = 0; selection && i < count; ++i)
            chosen.Insert(selection[i]);

    std::vector<std::pair<INT64, INT64>> rows; // asset, folder
    const int walked = ForEachLiveRow([&] {
        rows.emplace_back(GetInt64("ASSET_ID"), GetInt64("FOLDER_ID"));
        return true;
    });
    if (walked != DB_OK)
        return walked;
    std::map<INT64, INT64> rootOfFolder;
    for (const auto& [asset, folderID] : rows)
    {
        bool take = count <= 0;
        if (!take && kind == SELECT_BY_ASSET)
            take = chosen.Contains(asset);
        else if (!take && kind == SELECT_BY_FOLDER)
            take = chosen.Contains(folderID);
        else if (!take && kind == SELECT_BY_ROOT)
        {
            auto it = rootOfFolder.find(folderID);
            if (it == rootOfFolder.end())
            {
                CDBFolderRec record;
                record.FOLDER_ID = folderID;
                const INT64 root = folders->GetRecord(record) == DB_OK ? record.FOLD_RT_ID : 0;
                it = rootOfFolder.emplace(folderID, root).first;
            }
            take = chosen.Contains(it->second);
        }
        if (take)
            chosenRows.emplace_back(asset, folderID);
    }
    return DB_OK;
}

int CDBAssetTable::ExportToXML(int kind, const INT64* selection, int count, CXMLVorDatabase* document,
                               const CString& myDocuments, const CString& desktop)
{
    if (!document)
        return DB_BAD_ARGUMENT;
    CDBTableManager* manager = GetManager();
    CDBFolderTable* folders = manager->GetFolderTable();
    CDBFileTypeTable* fileTypes = manager->GetFileTypeTable();
    CDBLookupListItemTable* items = manager->GetLookupListItemTable();
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    CDBCategoryTable* categories = manager->GetCategoryTable();
    if (!AllOpen({folders, fileTypes, items, values, joins, categories}))
        return DB_TABLE_MISSING;

    std::vector<std::pair<INT64, INT64>> rows;
    if (const int status = CollectSelection(kind, selection, count, rows); status != DB_OK)
        return status;
    CDBFolderRootList roots;
    if (const int status = manager->GetFolderRootTable()->GetRootList(&roots, 0); status != DB_OK)
        return status;
    INT64 keywordField = 0;
    if (const int status = manager->GetKeywordFieldID(keywordField); status != DB_OK)
        return status;

    CDBFolderPath paths(GetCore());
    std::vector<INT64> usedRoots;
    std::map<INT64, CString> typeNames;
    for (const auto& [assetID, folderID] : rows)
    {
        CDBAssetRec record;
        const DWORD mask[2] = {kXmlColumns1, kXmlColumns2};
        if (const int status = SeekLiveID(assetID); status != DB_OK)
            return status;
        if (const int status = ReadRecord(record, mask); status != DB_OK)
            return status;
        // An asset whose folder is gone has no place to be written from.
        if (paths.FillAssetFolder(record) != DB_OK)
            continue;
        const CDBFolderRootRec* root = roots.Find(record.FOLD_RT_ID);
        if (!root)
            continue;

        auto element = std::make_unique<CXMLAsset>();
        element->Name = record.NAME;
        element->Folder = Placeheld(u"<" + root->GetRootKey() + u">/" + record.folderPath, myDocuments, desktop);
        auto type = typeNames.find(record.FILE_TP_ID);
        if (type == typeNames.end())
        {
            CDBFileTypeRec fileType;
            CString name;
            if (fileTypes->SeekLiveID(record.FILE_TP_ID) == DB_OK)
            {
                fileTypes->ReadRecord(fileType);
                name = fileType.NAME;
            }
            type = typeNames.emplace(record.FILE_TP_ID, name).first;
        }
        element->FileType = type->second;
        if (record.IMAGE_TYPE > 0)
        {
            CDBLookupListItemRec item;
            if (items->GetItemByID(record.IMAGE_TYPE, item) == DB_OK)
                element->ImageType = Widen(item.KEY);
        }
        element->SortOrder = record.SORT_ORDER;
        element->CRC = record.CRC;
        if (!record.VORDATE.IsNull())
            element->DBDate = Widen(record.VORDATE.ToText());
        element->Caption = record.CAPTION;
        element->Author = record.AUTHOR;
        element->Notes = record.NOTES;
        element->Rating = record.RATING;

        CollectionClass<CDBJoinCategoryAssetRec> assigned;
        if (const int status = joins->GetJoinsByAsset(assetID, assigned); status != DB_OK && status != DB_NOT_FOUND)
            return status;
        for (CDBJoinCategoryAssetRec* join : assigned.Items())
        {
            CString path;
            if (categories->GetCategoryPath(join->CAT_ID, path) != DB_OK)
                break;
            auto category = std::make_unique<CXMLAssetCategory>();
            category->Text = path;
            element->AddCategory(category.release());
        }
        CDBIDVector keywords;
        if (const int status = values->GetItemIDsOfAssetField(assetID, keywordField, keywords);
            status != DB_OK && status != DB_NOT_FOUND)
            return status;
        for (INT64 itemID : keywords.Ids())
        {
            CDBLookupListItemRec item;
            if (items->GetItemByID(itemID, item) != DB_OK)
                continue;
            auto keyword = std::make_unique<CXMLAssetKeyword>();
            keyword->Text = item.VALUE;
            element->AddKeyword(keyword.release());
        }
        document->AddAsset(element.release());
        if (std::find(usedRoots.begin(), usedRoots.end(), root->FOLD_RT_ID) == usedRoots.end())
            usedRoots.push_back(root->FOLD_RT_ID);
    }
    for (INT64 rootID : usedRoots)
    {
        const CDBFolderRootRec* root = roots.Find(rootID);
        auto element = std::make_unique<CXMLFolderRoot>();
        element->Name = root->NAME;
        element->DiscID = root->DISC_ID;
        element->RootType = root->ROOT_TYPE;
        element->SysPath = root->SYS_PATH;
        element->VolumeLabel = root->VOL_NAME;
        element->FileSystemType = root->FS_TYPE;
        element->DBRootPath = root->GetRootKey();
        document->AddFolderRoot(element.release());
    }
    return DB_OK;
}

namespace
{
// The element's keywords as the record's keyword values; words the list
// lacks are added to it.
int ImportKeywords(CDBLookupListItemTable* items, INT64 keywordField, const CXMLAsset& element, CDBAssetRec& record)
{
    if (element.GetKeywordCount() == 0)
        return DB_OK;
    CDBIDVector keywordIDs;
    for (int k = 0; k < element.GetKeywordCount(); ++k)
    {
        const CString& text = element.GetKeyword(k)->Text;
        INT64 itemID = 0;
        int status = items->FindItemByValue(kKeywordList, text, itemID);
        if (status == DB_NOT_FOUND)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = kKeywordList;
            item.VALUE = text;
            status = items->AddRecord(1, item);
            itemID = item.LLITEM_ID;
        }
        if (status != DB_OK)
            return status;
        keywordIDs.Add(itemID);
    }
    if (!record.fieldValues)
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
    auto* keywords = new CDBFieldValueMultiLookupList(keywordField);
    keywords->SetIDs(keywordIDs);
    keywords->SetModified();
    if (!record.fieldValues->Add(keywordField, keywords))
        delete keywords;
    return DB_OK;
}

// The element's categories, made where missing, replace the asset's joins.
int ImportCategories(CDBCategoryTable* categories, CDBJoinCategoryAssetTable* joins, int categoryFlag,
                     const CXMLAsset& element, INT64 assetID)
{
    if (element.GetCategoryCount() == 0)
        return DB_OK;
    // The new categories exist before the old joins go.
    std::vector<INT64> chosen;
    for (int c = 0; c < element.GetCategoryCount(); ++c)
    {
        INT64 categoryID = 0;
        int made = 0;
        if (const int status =
                categories->FindOrCreateByPath(element.GetCategory(c)->Text, categoryFlag, made, categoryID);
            status != DB_OK)
            return status;
        chosen.push_back(categoryID);
    }
    if (const int status = joins->DeleteJoinsOfAsset(assetID); status != DB_OK && status != DB_NOT_FOUND)
        return status;
    for (INT64 categoryID : chosen)
    {
        CDBJoinCategoryAssetRec join;
        join.ASSET_ID = assetID;
        join.CAT_ID = categoryID;
        if (const int status = joins->AddRecord(join, 0); status != DB_OK && status != DB_EXISTS)
            return status;
    }
    return DB_OK;
}
} // namespace

int CDBAssetTable::ImportFromXML(IProgress* progress, CXMLVorDatabase* document, int, int categoryFlag,
                                 const CString& myDocuments, const CString& desktop, TextIDMap* keyMap)
{
    if (!document)
        return DB_BAD_ARGUMENT;
    CDBTableManager* manager = GetManager();
    CDBFolderTable* folders = manager->GetFolderTable();
    CDBFileTypeTable* fileTypes = manager->GetFileTypeTable();
    CDBLookupListItemTable* items = manager->GetLookupListItemTable();
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    CDBCategoryTable* categories = manager->GetCategoryTable();
    if (!AllOpen({folders, fileTypes, items, joins, categories}))
        return DB_TABLE_MISSING;
    INT64 keywordField = 0;
    if (const int status = manager->GetKeywordFieldID(keywordField); status != DB_OK)
        return status;
    CDBFolderRootList roots;
    if (const int status = manager->GetFolderRootTable()->GetRootList(&roots, 0); status != DB_OK)
        return status;
    CDBTimestamp now;
    now.SetNow();
    if (myDocuments.Find(u">/") < 0 || desktop.Find(u">/") < 0)
        return DB_BAD_ARGUMENT;

    for (int i = 0; i < document->GetAssetCount(); ++i)
    {
        const CXMLAsset& element = *document->GetAsset(i);
        if (progress && !progress->Step(1))
            return DB_CANCELLED;
        const CString folderText = Resolved(element.Folder, myDocuments, desktop);
        const int marker = folderText.Find(u">/");
        if (folderText.IsEmpty() || folderText[0] != u'<' || marker < 1)
            return DB_BAD_LOCATION;
        const CString key = folderText.Mid(1, marker - 1);
        INT64 rootID = keyMap ? keyMap->Find(key.str()) : 0;
        const CDBFolderRootRec* root = rootID > 0 ? roots.Find(rootID) : roots.FindByRootKey(key);
        if (!root)
            return DB_XML_MISMATCH;
        rootID = root->FOLD_RT_ID;
        std::vector<CString> pieces;
        if (const int status = SplitImportPath(folderText.Mid(marker + 2), element.Name, pieces); status != DB_OK)
            return status;
        CString below;
        for (const CString& piece : pieces)
            below += piece + u"/";
        INT64 folderID = 0;
        int created = 0;
        if (const int status = folders->GetFolderByPath(rootID, below, 1, 0, created, folderID, this); status != DB_OK)
            return status;
        if (folders->IsExcluded(folderID))
            continue;

        CDBAssetRec record;
        INT64 assetID = 0;
        const int lookup = FindAssetByFolderAndName(folderID, element.Name, assetID);
        if (lookup != DB_OK && lookup != DB_NOT_FOUND)
            return lookup;
        const bool found = lookup == DB_OK;
        if (found)
        {
            const DWORD mask[2] = {kXmlColumns1, kXmlColumns2};
            if (const int status = ReadRecord(record, mask); status != DB_OK)
                return status;
        }
        else
        {
            record.NAME = element.Name;
            record.FOLDER_ID = folderID;
            CDBFileTypeRec fileType;
            const int byName = element.FileType.IsEmpty() ? int(DB_NOT_FOUND)
                                                          : fileTypes->GetRecordByName(element.FileType, fileType);
            if (byName == DB_OK)
                record.FILE_TP_ID = fileType.FILE_TP_ID;
            else if (byName != DB_NOT_FOUND)
                return byName;
            else
            {
                record.FILE_TP_ID = kOtherFileType;
                const int point = element.Name.ReverseFind(u'.');
                if (point >= 0 && point + 1 < element.Name.GetLength())
                {
                    CollectionClass<CDBFileTypeRec> list;
                    if (const int status = fileTypes->GetRecordList(element.Name.Mid(point + 1).GetString(), list);
                        status != DB_OK && status != DB_NOT_FOUND)
                        return status;
                    if (list.GetCount() > 0)
                        record.FILE_TP_ID = list.Items().front()->FILE_TP_ID;
                }
            }
            if (!element.ImageType.IsEmpty())
            {
                const int status = items->FindItemByKey(kImageTypeList, element.ImageType, record.IMAGE_TYPE);
                if (status != DB_OK && status != DB_NOT_FOUND)
                    return status;
            }
            else if (const int status = GetImageTypeItem(element.Name, record.IMAGE_TYPE); status != DB_OK)
                return status;
            if (root->ROOT_TYPE == u"ShelfDisc")
            {
                record.ISREADONLY = kYes;
                record.HASEXIFSCN = kYes;
                record.HASVORDBSC = kYes;
                record.writeMask[0] |= ASSET_ISREADONLY | ASSET_HASEXIFSCN;
                record.writeMask[1] |= ASSET2_HASVORDBSC;
            }
            record.writeMask[0] |= ASSET_NAME | ASSET_FOLDER_ID | ASSET_FILE_TP_ID | ASSET_IMAGE_TYPE;
        }
        record.SORT_ORDER = element.SortOrder;
        record.CRC = element.CRC;
        record.VORDATE = CDBTimestamp();
        if (!element.DBDate.IsEmpty())
            record.VORDATE.FromText(element.DBDate.GetString());
        record.CAPTION = element.Caption;
        record.AUTHOR = element.Author;
        record.NOTES = element.Notes;
        record.RATING = element.Rating;
        record.LMTSCNCMPL = now;
        record.writeMask[0] |= ASSET_SORT_ORDER | ASSET_CRC | ASSET_VORDATE | ASSET_CAPTION | ASSET_AUTHOR |
                               ASSET_NOTES | ASSET_RATING | ASSET_LMTSCNCMPL;
        if (const int status = ImportKeywords(items, keywordField, element, record); status != DB_OK)
            return status;
        if (const int status = found ? EditRecord(record) : AddRecord(record); status != DB_OK)
            return status;
        assetID = record.ASSET_ID;

        if (const int status = ImportCategories(categories, joins, categoryFlag, element, assetID); status != DB_OK)
            return status;
    }
    return DB_OK;
}
