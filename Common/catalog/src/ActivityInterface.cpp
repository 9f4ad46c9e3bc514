/*
 * Takes calls on activities and on their joins to assets through to the two tables that hold them.
 * Each method first gets the table manager or returns, then refuses a null pointer where it takes
 * one, and then, if it writes, refuses a read-only connection; a null record therefore answers
 * DB_BAD_ARGUMENT even on a read-only connection. Finding, locking and stamping rows is left to
 * the tables. What is decided here is the order in which an activity's rows are deleted and how an
 * empty result is answered.
 */
#include "Common/catalog/ActivityInterface.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "InterfaceSupport.h"

int CDBActivityInterface::GetActivityList(CollectionClass<CDBActivityRec>* activities)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!activities)
        return DB_BAD_ARGUMENT;
    return m->GetActivityTable()->GetRecordList(*activities);
}

int CDBActivityInterface::AddActivity(CDBActivityRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetActivityTable()->AddRecord(*record);
}

int CDBActivityInterface::EditActivity(CDBActivityRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetActivityTable()->EditRecord(*record);
}

int CDBActivityInterface::DeleteActivity(INT64 activityID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    // The joins go first and the activity last, so a failure here leaves the activity in place and
    // the call can be repeated, rather than leaving joins of an activity that is gone.
    // DB_NOT_FOUND only means that it had no joins.
    const int joins = m->GetJoinActivityAssetTable()->DeleteRecordsForActivity(activityID);
    if (joins != DB_OK && joins != DB_NOT_FOUND)
        return joins;
    return m->GetActivityTable()->DeleteRecord(activityID);
}

int CDBActivityInterface::GetJoinActivityAssetInfo(INT64 activityID, INT64 assetID,
                                                   CollectionClass<CDBJoinActivityAssetRec>* joins)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!joins)
        return DB_BAD_ARGUMENT;
    CDBJoinActivityAssetTable* table = m->GetJoinActivityAssetTable();
    int status = DB_OK;
    // An ID of 0 means no restriction: 5 and 9 list that pair, 5 and 0 the joins of activity 5, 0
    // and 9 the joins of asset 9, and 0 and 0 the whole table.
    if (activityID && assetID)
        status = table->GetRecordListByPair(activityID, assetID, *joins);
    else if (activityID)
        status = table->GetRecordListByActivity(activityID, *joins);
    else if (assetID)
        status = table->GetRecordListByAsset(assetID, *joins);
    else
        return table->GetRecordList(*joins);
    // The pair lookup answers DB_NOT_FOUND when nothing matches, the lookups by one ID answer
    // DB_OK; callers see DB_OK with nothing added either way.
    return status == DB_NOT_FOUND ? DB_OK : status;
}

int CDBActivityInterface::GetJoinActivityAssetInfo(INT64 joinID, CDBJoinActivityAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetJoinActivityAssetTable()->GetRecordByID(joinID, *record);
}

int CDBActivityInterface::GetJoinActivityAssetCount(INT64 activityID, INT64 assetID, int& count)
{
    CATALOG_TABLES_OR_RETURN(m);
    // Here 0 is not a wildcard as it is in the listing above, and count keeps its old value when
    // the call is refused.
    if (!activityID || !assetID)
        return DB_BAD_ARGUMENT;
    return m->GetJoinActivityAssetTable()->GetRecordCount(activityID, assetID, count);
}

int CDBActivityInterface::AddJoinActivityAsset(CDBJoinActivityAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinActivityAssetTable()->AddRecord(*record);
}

int CDBActivityInterface::EditJoinActivityAsset(CDBJoinActivityAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinActivityAssetTable()->EditRecord(*record);
}

int CDBActivityInterface::DeleteJoinActivityAsset(INT64 joinID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinActivityAssetTable()->DeleteRecord(joinID);
}

int CDBActivityInterface::GetActivityDateCount(INT64, CDBDateCountMap* counts)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!counts)
        return DB_BAD_ARGUMENT;
    // The dates are grouped over the joins of all activities, whatever ID is passed.
    return m->GetJoinActivityAssetTable()->GetActivityDateCount(*counts);
}
