// The category tables: "CategoryRoot" (one row per category tree) and
// "Category" (the nodes of every tree; a root's top category has parent 0
// and the root's name). Category paths join the names from the top category
// down with "\"; names compare without case.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

#include <functional>

class CXMLCategory;
class CXMLVorDatabase;
class IProgress;

class CDBCategoryRootTable : public CDBCatalogTable
{
public:
    explicit CDBCategoryRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "CategoryRoot", "CAT_ROOTID") {}

    void EmptyHook() override {}
    // Roots are joined by name without case; unless mode bit 2 only roots
    // whose tree holds an assigned asset in the source are merged.
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int) override { return CopyRecordFrom(source, newID); }
    int MergeFilter(CDBTableBase* source, int& include) override;
    // mode bit 1 and a root ID: the copy leaves that root's rows out.
    virtual int BackupToFolderWithoutRoot(const char* folder, int mode, INT64 rootID, const char* fileName,
                                          IProgress* progress);

    int GetRootList(CollectionClass<CDBCategoryRootRec>* list);
    int AddRecord(CDBCategoryRootRec& record);
    // 1031 when the row changed since the record was read.
    int EditRecord(CDBCategoryRootRec& record);
    int GetRecordByID(CDBCategoryRootRec& record);
    // Exactly that name, case included.
    int GetRootByName(const CString& name, CDBCategoryRootRec& record);
    int ReadRecord(CDBCategoryRootRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;

private:
    int mergeMode = 0;
};

class CDBCategoryTable : public CDBCatalogTable
{
public:
    explicit CDBCategoryTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Category", "CAT_ID") {}

    // Deletes the category's subtree and every assignment of its categories.
    int DeleteRecord(INT64 id) override;
    void EmptyHook() override {}
    // Lays the merged roots' trees over the trees of equal name.
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;
    virtual int BackupToFolderWithoutRoot(const char* folder, int mode, INT64 rootID, const char* fileName,
                                          IProgress* progress);

    int AddRecord(INT64 parentID, CDBCategoryRec& record, int notify);
    // Name and attributes; 1031 when the row changed since it was read.
    int EditRecord(CDBCategoryRec& record);
    // 1030 for a move under the category itself or one of its descendants.
    int MoveTree(INT64 id, INT64 newRootID, INT64 newParentID);
    int GetRecordByID(CDBCategoryRec& record);
    int ReadRecord(CDBCategoryRec& record);
    int GetRootCategory(INT64 rootID, CDBCategoryRec& record);
    int GetChildren(INT64 parentID, CollectionClass<CDBCategoryRec>& children);
    // The category, then its subtree depth first; 1054 on a cycle of parents.
    int GetSubtree(INT64 id, CollectionClass<CDBCategoryRec>& tree);
    int GetSubtreeIDs(INT64 id, CDBIDVector& ids);
    int HasChildren(INT64 id, int& has);
    int SubtreeHasAssets(INT64 id, int& has);
    // Without case (0 when no child has the name).
    int FindChildByName(INT64 parentID, const CString& name, INT64& id);
    int FindChildCategory(INT64 parentID, const CString& name, int& found, INT64& id);
    // Appends "Top\A\B"; 1054 on a cycle of parents.
    int GetCategoryPath(INT64 id, CString& path);
    // Finds or creates every level of "Root\A\B" (a new root with icon).
    int FindOrCreateByPath(const CString& path, int icon, int& created, INT64& id);
    int ExportXML(CXMLVorDatabase* document);
    int ExportXMLChildren(CXMLCategory* element, INT64 id);
    int ImportXML(IProgress* progress, CXMLVorDatabase* document, int mode);
    int ImportXMLChildren(const CXMLCategory* element, int mode, INT64 parentID, INT64 rootID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int Walk(INT64 id, const std::function<int(INT64)>& visit);
};

// Shared by both tables: a copy of the table into a folder without the
// rows of one category root.
int CopyTableWithoutRoot(CDBTableBase& table, CDBTableBase& copy, const char* folder, INT64 rootID,
                         const char* fileName, IProgress* progress);
