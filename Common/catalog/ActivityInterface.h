// CDBActivityInterface: activities (a kind of work done by a plug-in, such
// as sharing or printing) and which asset took part in which, when.
// Writers answer 1060 on a read-only connection.
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

class CDBActivityInterface : public CDBInterfaceBase
{
public:
    explicit CDBActivityInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    int GetActivityList(CollectionClass<CDBActivityRec>* activities);
    int AddActivity(CDBActivityRec* record);
    // 1031 when the row changed since the record was read.
    int EditActivity(CDBActivityRec* record);
    // The activity with its joins.
    int DeleteActivity(INT64 activityID);
    // The joins of the pair, of the activity, of the asset (whichever IDs
    // are not 0) or every join; none found is success.
    int GetJoinActivityAssetInfo(INT64 activityID, INT64 assetID,
                                 CollectionClass<CDBJoinActivityAssetRec>* joins);
    int GetJoinActivityAssetInfo(INT64 joinID, CDBJoinActivityAssetRec* record);
    // 1030 (count untouched) when either ID is 0.
    int GetJoinActivityAssetCount(INT64 activityID, INT64 assetID, int& count);
    // 1057 for a missing asset or activity.
    int AddJoinActivityAsset(CDBJoinActivityAssetRec* record);
    int EditJoinActivityAsset(CDBJoinActivityAssetRec* record);
    int DeleteJoinActivityAsset(INT64 joinID);
    // The joins of every activity grouped by calendar month (keyed by the
    // month's first join date), each with its assets in date order.
    int GetActivityDateCount(INT64 activityID, CDBDateCountMap* counts);
};
