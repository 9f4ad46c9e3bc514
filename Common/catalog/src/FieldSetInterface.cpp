#include "Common/catalog/FieldSetInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"
#include "InterfaceSupport.h"
#include "CatalogValues.h"

#include <memory>

namespace
{
constexpr BYTE kUnset = 255;

bool IsExclusive(const CDBConnectionCore* core)
{
    return core && core->GetAccessMode() == CDBConnectionCore::ACCESS_EXCLUSIVE;
}

// Rows marked deleted by a step that may have to be undone, table by table.
class DeletedRows
{
public:
    int Delete(CDBTableBase* table, INT64 id)
    {
        const int status = table->DeleteRecord(id);
        if (status == DB_OK)
            rows.emplace_back(table, id);
        return status;
    }
    // Recalls them, the last first.
    void Recall()
    {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            it->first->UndeleteRecord(it->second);
        rows.clear();
    }

private:
    std::vector<std::pair<CDBTableBase*, INT64>> rows;
};
} // namespace

// ---- definitions ------------------------------------------------------------------------

int CDBFieldSetInterface::GetFieldSetDefnList(CollectionClass<CDBFieldSetDefnRec>* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetFieldSetDefnTable()->GetRecordList(*list);
}

int CDBFieldSetInterface::GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>* map)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!map)
        return DB_BAD_ARGUMENT;
    return m->GetFieldSetDefnTable()->GetIDsOrderByClientID(*map);
}

int CDBFieldSetInterface::AddFieldSetDefn(CDBFieldSetDefnRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFieldSetDefnTable()->AddRecord(*record);
}

int CDBFieldSetInterface::EditFieldSetDefn(CDBFieldSetDefnRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFieldSetDefnTable()->EditRecord(*record);
}

int CDBFieldSetInterface::DeleteFieldSetDefn(INT64 definitionID, int force)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBJoinFieldSetFileTypeTable* typeJoins = m->GetJoinFieldSetFileTypeTable();
    CDBJoinFieldDefnTable* fieldJoins = m->GetJoinFieldDefnTable();
    CDBIDVector typeJoinIDs, fieldJoinIDs;
    if (const int status = typeJoins->GetIDsByDefn(definitionID, typeJoinIDs); status != DB_OK)
        return status;
    if (typeJoinIDs.GetCount() && !force)
        return DB_IN_USE;
    if (const int status = fieldJoins->GetIDsByDefn(definitionID, fieldJoinIDs); status != DB_OK)
        return status;
    if (fieldJoinIDs.GetCount() && !force)
        return DB_IN_USE;
    DeletedRows deleted;
    int status = DB_OK;
    for (INT64 id : typeJoinIDs.Ids())
        if ((status = deleted.Delete(typeJoins, id)) != DB_OK)
            break;
    if (status == DB_OK)
        for (INT64 id : fieldJoinIDs.Ids())
            if ((status = deleted.Delete(fieldJoins, id)) != DB_OK)
                break;
    if (status == DB_OK)
        status = m->GetFieldSetDefnTable()->DeleteRecord(definitionID);
    // The definition keeps its joins unless it went itself.
    if (status != DB_OK)
        deleted.Recall();
    return status;
}

// ---- fields -------------------------------------------------------------------------------

int CDBFieldSetInterface::GetFieldSetFieldList(INT64 definitionID, CollectionClass<CDBFieldSetFieldRec>* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    if (definitionID)
        return m->GetJoinFieldDefnTable()->GetFieldList(definitionID, *list);
    return m->GetFieldSetFieldTable()->GetRecordList(*list);
}

int CDBFieldSetInterface::GetFieldSetFieldIDsOrderByClientID(std::map<int, CDBFieldIDAndType>* map,
                                                             std::vector<std::pair<int, INT64>>* lists)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!map || !lists)
        return DB_BAD_ARGUMENT;
    return m->GetFieldSetFieldTable()->GetIDsOrderByClientID(*map, *lists);
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(INT64 fieldID, CDBFieldSetFieldRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFieldSetFieldTable()->GetRecordByID(fieldID, *record);
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(const CString& displayName, CDBFieldSetFieldRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFieldSetFieldTable()->GetRecordByDisplayName(displayName, *record);
}

int CDBFieldSetInterface::UpdateClientID(CDBFieldSetFieldRec* record, int clientID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFieldSetFieldTable()->UpdateClientID(*record, clientID);
}

int CDBFieldSetInterface::CheckStringLength(const CDBFieldSetFieldRec& field) const
{
    if (field.DATA_TYPE != FV_STRING)
        return DB_OK;
    if ((field.IS_INDEXED == kYes && field.SIZE > MAX_INDEXED_STRING) ||
        (field.IS_INDEXED == kUnset && field.SIZE > MAX_UNINDEXED_STRING))
        return DB_STRING_TOO_LONG;
    return DB_OK;
}

int CDBFieldSetInterface::AddFieldSetFields(CDBFieldSetFieldRec* fields, int fieldCount,
                                            CDBFieldSetFieldPair* pairs, int pairCount)
{
    if (!IsExclusive(core))
        return DB_NEEDS_EXCLUSIVE;
    CATALOG_TABLES_OR_RETURN(m);
    if (!fields && !pairs)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFieldSetFieldTable* table = m->GetFieldSetFieldTable();
    // Copies of the fields made here, in the order their columns are added.
    CollectionClass<CDBFieldSetFieldRec> made;
    auto keep = [&](const CDBFieldSetFieldRec& field)
    {
        auto* copy = new CDBFieldSetFieldRec(field);
        if (made.Add(copy->FLD_SET_ID, copy))
            return DB_OK;
        delete copy;
        return DB_DUPLICATE_KEY;
    };
    int status = DB_OK;
    for (int i = 0; fields && i < fieldCount && status == DB_OK; ++i)
    {
        if ((status = CheckStringLength(fields[i])) != DB_OK)
            break;
        if ((status = table->AddRecord(fields[i], /*nameColumn=*/1)) == DB_OK)
            status = keep(fields[i]);
    }
    for (int i = 0; pairs && i < pairCount && status == DB_OK; ++i)
    {
        CDBFieldSetFieldRec* main = pairs[i].field;
        CDBFieldSetFieldRec* related = pairs[i].related;
        if (!main)
        {
            status = DB_BAD_ARGUMENT;
            break;
        }
        if ((status = table->AddRecord(*main, /*nameColumn=*/1)) != DB_OK)
            break;
        if (related)
        {
            related->REL_ID = main->FLD_SET_ID;
            if ((status = table->AddRecord(*related, /*nameColumn=*/1)) != DB_OK)
            {
                table->DeleteRecord(main->FLD_SET_ID);
                break;
            }
            status = table->SetRelatedField(*main, related->FLD_SET_ID);
            if (status == DB_OK)
                status = keep(*related);
            else
            {
                table->DeleteRecord(related->FLD_SET_ID);
                table->DeleteRecord(main->FLD_SET_ID);
                break;
            }
        }
        if (status == DB_OK)
            status = keep(*main);
    }
    if (status == DB_OK)
        status = m->GetAssetTable()->AddFieldColumns(&made);
    if (status != DB_OK)
        for (CDBFieldSetFieldRec* field : made.Items())
        {
            table->DeleteRecord(field->FLD_SET_ID);
            if (field->REL_ID)
                table->DeleteRecord(field->REL_ID);
        }
    return status;
}

int CDBFieldSetInterface::DeleteFieldSetFields(const INT64* fieldIDs, int count)
{
    if (!IsExclusive(core))
        return DB_NEEDS_EXCLUSIVE;
    CATALOG_TABLES_OR_RETURN(m);
    if (!fieldIDs && count > 0)
        return DB_BAD_ARGUMENT;
    CDBFieldSetFieldTable* table = m->GetFieldSetFieldTable();
    CDBJoinFieldDefnTable* joins = m->GetJoinFieldDefnTable();
    CDBLookupValueItemTable* values = m->GetLookupValueItemTable();
    CollectionClass<CDBFieldSetFieldRec> removed;
    DeletedRows deleted;
    int status = DB_OK;
    for (int i = 0; i < count && status == DB_OK; ++i)
    {
        auto field = std::make_unique<CDBFieldSetFieldRec>();
        if ((status = table->GetRecordByID(fieldIDs[i], *field)) != DB_OK)
            break;
        CDBIDVector joinIDs, valueIDs;
        if ((status = joins->GetIDsByField(field->FLD_SET_ID, joinIDs)) != DB_OK)
            break;
        for (INT64 id : joinIDs.Ids())
            if ((status = deleted.Delete(joins, id)) != DB_OK)
                break;
        if (status == DB_OK)
            status = values->GetValueIDsOfField(field->FLD_SET_ID, valueIDs);
        for (INT64 id : valueIDs.Ids())
            if (status == DB_OK)
                status = deleted.Delete(values, id);
        // A field's row goes with its columns; a date field takes its
        // companion along, row and columns.
        if (status == DB_OK)
            status = deleted.Delete(table, field->FLD_SET_ID);
        std::unique_ptr<CDBFieldSetFieldRec> companion;
        if (status == DB_OK && field->DATA_TYPE == FV_DATETIME && field->REL_ID &&
            !removed.Find(field->REL_ID))
        {
            companion = std::make_unique<CDBFieldSetFieldRec>();
            status = table->GetRecordByID(field->REL_ID, *companion);
            if (status == DB_NOT_FOUND)
                companion.reset(), status = DB_OK; // a companion already gone
            else if (status == DB_OK)
                status = deleted.Delete(table, companion->FLD_SET_ID);
        }
        if (status == DB_OK && !removed.Find(field->FLD_SET_ID))
        {
            removed.Add(field->FLD_SET_ID, field.get());
            field.release();
        }
        if (status == DB_OK && companion)
        {
            removed.Add(companion->FLD_SET_ID, companion.get());
            companion.release();
        }
    }
    if (status == DB_OK)
        status = m->GetAssetTable()->RemoveFieldColumns(&removed);
    if (status != DB_OK)
        deleted.Recall();
    return status;
}

// ---- joins ---------------------------------------------------------------------------------

int CDBFieldSetInterface::AddFieldSetDefnToFileType(INT64 definitionID, INT64 fileTypeID, INT64* joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    INT64 id = 0;
    const int status = m->GetJoinFieldSetFileTypeTable()->AddRecord(definitionID, fileTypeID, id);
    if (joinID)
        *joinID = id;
    return status;
}

int CDBFieldSetInterface::AddFieldSetDefnToFileTypeDirect(INT64 definitionID, INT64 fileTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinFieldSetFileTypeTable()->AddRecordDirect(definitionID, fileTypeID);
}

int CDBFieldSetInterface::RemoveFieldSetDefnFromFileType(INT64 joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinFieldSetFileTypeTable()->DeleteRecord(joinID);
}

int CDBFieldSetInterface::GetFieldSetDefnListForFileType(INT64 fileTypeID, CDBIDVector* definitionIDs)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!definitionIDs)
        return DB_BAD_ARGUMENT;
    return m->GetJoinFieldSetFileTypeTable()->GetDefnIDsForFileType(fileTypeID, *definitionIDs);
}

int CDBFieldSetInterface::RemoveAllFieldSetDefnForFileType(INT64 fileTypeID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBJoinFieldSetFileTypeTable* joins = m->GetJoinFieldSetFileTypeTable();
    CDBIDVector ids;
    if (const int status = joins->GetIDsByFileType(fileTypeID, ids); status != DB_OK)
        return status;
    for (INT64 id : ids.Ids())
        if (const int status = joins->DeleteRecord(id); status != DB_OK)
            return status;
    return DB_OK;
}

int CDBFieldSetInterface::DeleteFSDefnFTJoinRecs()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBJoinFieldSetFileTypeTable* joins = m->GetJoinFieldSetFileTypeTable();
    if (const int status = joins->DeleteAllRecords(); status != DB_OK)
        return status;
    if (const int status = joins->Flush(); status != DB_OK)
        return status;
    return joins->Pack(/*operation=*/0, /*progress=*/nullptr);
}

int CDBFieldSetInterface::AddFieldToFieldDefn(INT64 fieldID, INT64 definitionID, INT64* joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFieldSetFieldRec field;
    if (const int status = m->GetFieldSetFieldTable()->GetRecordByID(fieldID, field); status != DB_OK)
        return status;
    const int defined = m->GetFieldSetDefnTable()->RecordExists(definitionID);
    if (defined != DB_OK)
        return defined == DB_REFERENCE_MISSING ? DB_NOT_FOUND : defined;
    INT64 id = 0;
    const int status = m->GetJoinFieldDefnTable()->AddRecord(fieldID, definitionID, id);
    if (joinID)
        *joinID = id;
    return status;
}

int CDBFieldSetInterface::RemoveFieldFromDefn(INT64 joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinFieldDefnTable()->DeleteRecord(joinID);
}
