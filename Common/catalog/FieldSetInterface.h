// CDBFieldSetInterface: the catalog's field model — fields (each a column,
// or columns, of the Asset table), named field-set definitions grouping
// them, and the definitions that apply to each file type. Adding and
// deleting fields changes the Asset table's structure and needs the
// exclusive access mode (1033 otherwise).
//
//     CDBFieldSetFieldRec field;
//     field.DISP_NAME = u"Lens";
//     field.DATA_TYPE = FV_STRING;
//     field.SIZE = 60;
//     connection.GetFieldSetInterface()->AddFieldSetFields(&field, 1, nullptr, 0);
//     // field.FLD_SET_ID and field.COL_NAME ("COL00042") are filled in
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

#include <map>
#include <utility>
#include <vector>

// A field created with its companion (REL_ID of each names the other).
// Three pointer-size words; the first is not used.
struct CDBFieldSetFieldPair
{
    UINT_PTR reserved = 0;
    CDBFieldSetFieldRec* field = nullptr;
    CDBFieldSetFieldRec* related = nullptr; // may be null
};
static_assert(sizeof(CDBFieldSetFieldPair) == 3 * sizeof(void*), "a pair is three pointer-size words");

class CDBFieldSetInterface : public CDBInterfaceBase
{
public:
    // Strings of an indexed field are at most this long: an index key holds
    // 240 bytes, two per character (indexed 1), or the key of an unindexed
    // field 255 (indexed 255, no tag).
    enum : int
    {
        MAX_INDEXED_STRING = 120,
        MAX_UNINDEXED_STRING = 127,
    };

    explicit CDBFieldSetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // ---- definitions -----------------------------------------------------------
    int GetFieldSetDefnList(CollectionClass<CDBFieldSetDefnRec>* list);
    // Client ID -> definition ID (the later of two in client-ID order wins).
    int GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>* map);
    int AddFieldSetDefn(CDBFieldSetDefnRec* record);
    // Renames; 1031 when the row changed since the record was read.
    int EditFieldSetDefn(CDBFieldSetDefnRec* record);
    // 1018 while it has file-type or field joins, unless forced (the joins
    // go too; the fields stay). A failed step brings the joins back.
    int DeleteFieldSetDefn(INT64 definitionID, int force);

    // ---- fields ----------------------------------------------------------------
    // The definition's fields (0: every field).
    int GetFieldSetFieldList(INT64 definitionID, CollectionClass<CDBFieldSetFieldRec>* list);
    // Client ID -> the first field of it (client ID 0 left out), and every
    // (client ID, lookup list) of such fields.
    int GetFieldSetFieldIDsOrderByClientID(std::map<int, CDBFieldIDAndType>* map,
                                           std::vector<std::pair<int, INT64>>* lists);
    int GetFieldSetFieldInfo(INT64 fieldID, CDBFieldSetFieldRec* record);
    // By display name, exactly.
    int GetFieldSetFieldInfo(const CString& displayName, CDBFieldSetFieldRec* record);
    int UpdateClientID(CDBFieldSetFieldRec* record, int clientID);
    // Creates the fields, then the pairs, then their Asset columns (and tags
    // for fields indexed 1); the field rows added are removed again when a
    // later step fails. 1045 for a string too long for its index.
    int AddFieldSetFields(CDBFieldSetFieldRec* fields, int fieldCount, CDBFieldSetFieldPair* pairs,
                          int pairCount);
    // Removes the fields with their joins, list values and columns (a date
    // field with its companion); a field's row and column go together or
    // neither: on a failure every row removed comes back.
    int DeleteFieldSetFields(const INT64* fieldIDs, int count);

    // ---- joins -----------------------------------------------------------------
    // 1016 for a joined pair, 1058 for a missing definition or file type.
    int AddFieldSetDefnToFileType(INT64 definitionID, INT64 fileTypeID, INT64* joinID);
    // Without any check (catalog conversions).
    int AddFieldSetDefnToFileTypeDirect(INT64 definitionID, INT64 fileTypeID);
    int RemoveFieldSetDefnFromFileType(INT64 joinID);
    int GetFieldSetDefnListForFileType(INT64 fileTypeID, CDBIDVector* definitionIDs);
    int RemoveAllFieldSetDefnForFileType(INT64 fileTypeID);
    // Every file-type join goes, and the table is packed.
    int DeleteFSDefnFTJoinRecs();
    // 1017 for a missing field or definition, 1016 for a joined pair.
    int AddFieldToFieldDefn(INT64 fieldID, INT64 definitionID, INT64* joinID);
    int RemoveFieldFromDefn(INT64 joinID);

private:
    int CheckStringLength(const CDBFieldSetFieldRec& field) const;
};
