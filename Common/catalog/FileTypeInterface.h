// CDBFileTypeInterface: file types (a name and a list of extensions),
// asset types (a name and a description) and the file types of each asset
// type. Writers answer 1060 on a read-only connection.
//
//     CollectionClass<CDBFileTypeRec> jpegs;
//     connection.GetFileTypeInterface()->GetFileTypeList(&jpegs, u"jpg");
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

class CDBFileTypeInterface : public CDBInterfaceBase
{
public:
    explicit CDBFileTypeInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // The file types whose extension list matches "*filter*" (no case); all
    // for a null or empty filter.
    int GetFileTypeList(CollectionClass<CDBFileTypeRec>* list, const WCHAR* filter);
    int AddFileType(CDBFileTypeRec* record);
    // 1031 when the row changed since the record was read.
    int EditFileType(CDBFileTypeRec* record);
    // 1018 while an asset or a field-set definition uses it; its asset-type
    // joins go with it and come back when a step fails.
    int DeleteFileType(INT64 fileTypeID);
    int GetAssetTypeList(CollectionClass<CDBAssetTypeRec>* list);
    int AddAssetType(CDBAssetTypeRec* record);
    int EditAssetType(CDBAssetTypeRec* record);
    // With its joins; a failed step brings the joins back.
    int DeleteAssetType(INT64 assetTypeID);
    // A pair already joined is success and adds nothing; 1017 for a missing type.
    int AddFileTypeToAssetType(INT64 fileTypeID, INT64 assetTypeID);
    // Removes the live join of the pair; 1017 when there is none.
    int RemoveFileTypeFromAssetType(INT64 fileTypeID, INT64 assetTypeID);
    int GetFileTypeListForAssetType(INT64 assetTypeID, CollectionClass<CDBFileTypeRec>* list);

    // Services of the catalog conversions: no checks.
    int AddFileTypeToAssetTypeDirect(INT64 fileTypeID, INT64 assetTypeID);
    int DeleteAllFileTypes();
    int DeleteAllAssetTypes();
    int DeleteAllAssetTypeFileTypeJoins();
};
