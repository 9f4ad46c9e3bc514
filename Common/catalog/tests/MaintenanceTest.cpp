// The catalog-wide runs over a filled catalog: pack, memo compression,
// reindexing and compaction keep every live row; copies of the whole
// catalog or of chosen assets open as catalogs; another catalog merged in
// arrives with its references translated.
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Profile.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <set>
#include <vector>

#include <sys/resource.h>

namespace maintenance_test {

using namespace cattest;

namespace
{
// Collects the lines of a run; refuses every report after `allowed`.
class RecordingProgress : public IProgress
{
public:
    explicit RecordingProgress(int allowed = 1 << 30) : allowed(allowed) {}
    void Begin(LPCWSTR, int s, int e, int, LPCWSTR, BOOL) override { start = s, end = e; }
    BOOL SetMessage(LPCWSTR text) override
    {
        lines.push_back(Narrow(text));
        return --allowed >= 0;
    }
    BOOL SetMessageAndStep(LPCWSTR text, int count) override { return SetMessage(text) && Step(count); }
    BOOL Step(int) override { return allowed >= 0; }
    BOOL SetPosition(int) override { return allowed >= 0; }
    double GetFraction() override { return 0; }
    BOOL IsCancelled() override { return FALSE; }
    void Show() override {}
    void Hide() override {}
    BOOL Complete() override { return completed = true, TRUE; }

    int allowed;
    int start = -1, end = -1;
    bool completed = false;
    std::vector<std::string> lines;
};

// Every table of a manager by file name: the catalog tables, the side
// tables and the thumbnail tables.
std::map<std::string, CDBTableBase*> AllTables(CDBTableManager* m)
{
    std::map<std::string, CDBTableBase*> tables;
    CDBTableBase* fixed[] = {m->GetAssetTable(),          m->GetCategoryTable(),      m->GetCategoryRootTable(),
                             m->GetConfigTable(),         m->GetSyncDeviceTable(),    m->GetJoinSyncDeviceAssetTable(),
                             m->GetFieldSetDefnTable(),   m->GetFieldSetFieldTable(), m->GetFieldSetTableTable(),
                             m->GetFileTypeTable(),       m->GetAssetTypeTable(),     m->GetJoinAssetTypeFileTypeTable(),
                             m->GetFolderTable(),         m->GetFolderRootTable(),    m->GetJoinCategoryAssetTable(),
                             m->GetJoinFieldDefnTable(),  m->GetJoinFieldSetFileTypeTable(), m->GetLookupListTable(),
                             m->GetLookupListItemTable(), m->GetLookupValueItemTable(), m->GetThumbDefnTable(),
                             m->GetDateInfoTable(),       m->GetActivityTable(),      m->GetJoinActivityAssetTable(),
                             m->GetBackupRootTable(),     m->GetBackupUnitTable(),    m->GetJoinBackupAssetTable(),
                             m->GetFTSWordTable(),        m->GetJoinAssetFTSWordTable()};
    for (CDBTableBase* table : fixed)
        tables[table->Alias()] = table;
    for (const auto& [id, side] : m->GetAssetTable()->GetSideTables())
        tables[side->Alias()] = side.get();
    for (CDBThumbTable* thumbs : m->GetThumbTables().Items())
        tables[thumbs->Alias()] = thumbs;
    return tables;
}

// The live rows of a table as sorted "name=value|..." lines (memos
// included), leaving out the named columns.
std::vector<std::string> LiveRows(CDBTableBase* table, const std::set<std::string>& skip = {})
{
    std::vector<std::string> rows;
    DATA4* data = table->GetData();
    EXPECT_NE(data, nullptr) << table->Alias();
    if (!data)
        return rows;
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        if (d4deleted(data))
            continue;
        std::string row;
        for (int j = 1; j <= d4numFields(data); ++j)
        {
            FIELD4* field = d4fieldJ(data, j);
            if (skip.count(f4name(field)))
                continue;
            const char type = char(f4type(field));
            row += f4name(field);
            row += '=';
            if (type == 'M' || type == 'X')
                row.append(f4memoPtr(field), f4memoLen(field));
            else
                row += f4strTrim(field);
            row += '|';
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every table's live rows; thumbnail rows without their key and stamp,
// since compaction numbers them afresh.
std::map<std::string, std::vector<std::string>> Snapshot(CDBTableManager* m)
{
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& [name, table] : AllTables(m))
        all[name] = name.rfind("Thumb", 0) == 0 && name != "ThumbDefn" ? LiveRows(table, {"THUMB_ID", "TS"})
                                                                       : LiveRows(table);
    return all;
}

// Each table's rows that only one side has (at most a few per table).
std::string Differences(const std::map<std::string, std::vector<std::string>>& a,
                        const std::map<std::string, std::vector<std::string>>& b)
{
    std::string out;
    std::set<std::string> names;
    for (const auto& [name, rows] : a)
        names.insert(name);
    for (const auto& [name, rows] : b)
        names.insert(name);
    for (const std::string& name : names)
    {
        const auto ra = a.count(name) ? a.at(name) : std::vector<std::string>{};
        const auto rb = b.count(name) ? b.at(name) : std::vector<std::string>{};
        std::vector<std::string> onlyA, onlyB;
        std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(onlyA));
        std::set_difference(rb.begin(), rb.end(), ra.begin(), ra.end(), std::back_inserter(onlyB));
        for (std::size_t i = 0; i < onlyA.size() && i < 2; ++i)
            out += name + " - " + onlyA[i].substr(0, 300) + "\n";
        for (std::size_t i = 0; i < onlyB.size() && i < 2; ++i)
            out += name + " + " + onlyB[i].substr(0, 300) + "\n";
    }
    return out;
}

std::string PathUtf8(CDBCategoryTable* cats, INT64 id)
{
    CString path;
    EXPECT_EQ(cats->GetCategoryPath(id, path), DB_OK);
    return Utf8(path);
}
} // namespace

// A catalog whose assets carry every kind of dependent row.
class FilledCatalog : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        Fill(manager, folder);
    }

    CDBFieldSetFieldRec SideField(CDBTableManager* m, int kind)
    {
        CollectionClass<CDBFieldSetFieldRec> fields;
        EXPECT_EQ(m->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID != 0 && f->DATA_TYPE == kind)
                return *f;
        ADD_FAILURE() << "no side field of kind " << kind;
        return {};
    }

    INT64 Keyword(CDBTableManager* m, const char16_t* text)
    {
        INT64 id = 0;
        if (m->GetLookupListItemTable()->FindItemByValue(3, text, id) == DB_OK)
            return id;
        CDBLookupListItemRec item;
        item.LUL_ID = 3;
        item.VALUE = text;
        EXPECT_EQ(m->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
        return item.LLITEM_ID;
    }

    // Adds an asset with a side value, keywords, notes, a category, two
    // thumbnails, a device join, an activity join and a backup mention.
    INT64 AddFull(CDBTableManager* m, INT64 inFolder, const CString& name, int n)
    {
        const CDBFieldSetFieldRec text = SideField(m, FV_STRING);
        INT64 keywordField = 0;
        EXPECT_EQ(m->GetKeywordFieldID(keywordField), DB_OK);
        CDBIDVector keywords;
        keywords.Add(Keyword(m, n % 2 ? u"Sea" : u"Mountain"));
        keywords.Add(Keyword(m, u"Holiday"));
        CDBAssetRec record;
        record.FOLDER_ID = inFolder;
        record.FILE_TP_ID = kOtherFile;
        record.NAME = name;
        record.NOTES = Widen("note number " + std::to_string(n));
        record.RATING = n % 6;
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_NOTES | ASSET_RATING;
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* value = new CDBFieldValueString(text.FLD_SET_ID);
        value->SetValue(Widen("camera " + std::to_string(n)).GetString());
        record.fieldValues->Add(text.FLD_SET_ID, value);
        auto* list = new CDBFieldValueMultiLookupList(keywordField);
        list->SetIDs(keywords);
        record.fieldValues->Add(keywordField, list);
        EXPECT_EQ(m->GetAssetTable()->AddRecord(record), DB_OK) << Utf8(name);
        const INT64 asset = record.ASSET_ID;

        int created = 0;
        INT64 category = 0;
        EXPECT_EQ(m->GetCategoryTable()->FindOrCreateByPath(n % 2 ? u"Places\\Coast" : u"People\\Family", 0, created,
                                                            category),
                  DB_OK);
        CDBJoinCategoryAssetRec join;
        join.CAT_ID = category;
        join.ASSET_ID = asset;
        EXPECT_EQ(m->GetJoinCategoryAssetTable()->AddRecord(join, 0), DB_OK);

        for (INT64 definition : {INT64(1), INT64(2)})
        {
            CDBThumbnailRec thumb;
            thumb.ASSET_ID = asset;
            thumb.WIDTH = definition == 1 ? 240 : 120;
            thumb.HEIGHT = definition == 1 ? 180 : 90;
            thumb.QUALITY = 70;
            const std::string bytes = "thumb " + Utf8(name) + " " + std::to_string(definition);
            thumb.SetData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
            EXPECT_EQ(m->GetThumbTable(definition)->AddRecord(thumb), DB_OK);
        }

        CDBJoinSyncDeviceAssetRec device;
        device.SYNCDEV_ID = deviceID;
        device.ASSET_ID = asset;
        device.DEVFILEPTH = u"/phone/" + name;
        EXPECT_EQ(m->GetJoinSyncDeviceAssetTable()->AddRecord(device), DB_OK);

        CDBJoinActivityAssetRec activity;
        activity.ACT_ID = activityID;
        activity.ASSET_ID = asset;
        SYSTEMTIME st{};
        st.wYear = 2012, st.wMonth = WORD(1 + n % 12), st.wDay = 3, st.wHour = 4, st.wMilliseconds = 125;
        FILETIME when{};
        SystemTimeToFileTime(&st, &when);
        activity.ACT_DATE = when;
        activity.ACT_INFO = u"printed";
        EXPECT_EQ(m->GetJoinActivityAssetTable()->AddRecord(activity), DB_OK);

        CBackupAsset saved;
        saved.ID = asset;
        saved.firstPath = u"Run1/" + name;
        EXPECT_EQ(m->GetJoinBackupAssetTable()->AddAssets(unitID, {saved}), DB_OK);
        return asset;
    }

    void Fill(CDBTableManager* m, INT64 photos)
    {
        CDBSyncDeviceRec device;
        device.NAME = u"Phone";
        device.DEV_IDENT = u"phone-1";
        ASSERT_EQ(m->GetSyncDeviceTable()->AddRecord(device), DB_OK);
        deviceID = device.SYNCDEV_ID;
        CDBActivityRec activity;
        activity.ACT_TYPE = 2;
        activity.DESCR = u"Printed";
        ASSERT_EQ(m->GetActivityTable()->AddRecord(activity), DB_OK);
        activityID = activity.ACT_ID;
        CBackupInfo unit;
        unit.sourcePath = u"Weekly";
        unit.backupPath = u"/media/backup/Run1";
        ASSERT_EQ(m->GetBackupUnitTable()->AddUnit(0, unit), DB_OK);
        unitID = unit.unitID;

        int created = 0;
        ASSERT_EQ(m->GetFolderTable()->GetFolderByPath(root, u"Photos/2012/Summer", 1, 0, created, summer,
                                                        m->GetAssetTable()),
                  DB_OK);
        assets.clear();
        for (int n = 0; n < 6; ++n)
            assets.push_back(AddFull(m, n < 3 ? photos : summer, Widen("pic" + std::to_string(n) + ".jpg"), n));
        CDBDateInfoRec day;
        day.DATEINFDTE = CDBDate(CDBTimestamp(FILETIME{0x2ac18000u, 0x01cd0000u}));
        day.DESC = u"A day out";
        day.ASSET_ID = assets[0];
        ASSERT_EQ(m->GetDateInfoTable()->AddRecord(day), DB_OK);
    }

    INT64 deviceID = 0, activityID = 0, unitID = 0, summer = 0;
    std::vector<INT64> assets;
};

TEST_F(FilledCatalog, keepsEveryLiveRowThroughPackMemoCompressionReindexAndCompaction)
{
    // Deleted rows for the runs to remove.
    ASSERT_EQ(Table()->DeleteAssetRecord(assets[4], 1), DB_OK);
    ASSERT_EQ(manager->GetJoinCategoryAssetTable()->DeleteJoinsOfAsset(assets[1]), DB_OK);
    ASSERT_EQ(manager->GetThumbTable(1)->DeleteByAssetID(assets[4]), DB_OK);
    ASSERT_EQ(manager->GetThumbTable(2)->DeleteByAssetID(assets[4]), DB_OK);
    const auto before = Snapshot(manager);
    ASSERT_EQ(before.at("Asset").size(), 5u + 3u); // the folders' entries too

    RecordingProgress pack, compress, reindex, compact;
    ASSERT_EQ(manager->PackAllTables(7, &pack), DB_OK);
    EXPECT_EQ(Differences(before, Snapshot(manager)), "");
    ASSERT_EQ(manager->CompressAllMemos(8, &compress), DB_OK);
    EXPECT_EQ(Differences(before, Snapshot(manager)), "");
    ASSERT_EQ(manager->ReindexAllTables(9, &reindex), DB_OK);
    EXPECT_EQ(Differences(before, Snapshot(manager)), "");
    ASSERT_EQ(manager->CompactThumbTables(10, &compact), DB_OK);
    EXPECT_EQ(Differences(before, Snapshot(manager)), "");

    // The deleted rows are gone from the files.
    EXPECT_EQ(d4recCount(Table()->GetData()), long(before.at("Asset").size()));
    EXPECT_EQ(d4recCount(manager->GetJoinCategoryAssetTable()->GetData()), 5);

    EXPECT_EQ(pack.end, 39);
    EXPECT_EQ(reindex.end, 41); // two thumbnail tables
    EXPECT_EQ(compress.end, 19);
    for (RecordingProgress* run : {&pack, &compress, &reindex})
    {
        ASSERT_FALSE(run->lines.empty());
        EXPECT_NE(run->lines.back().find("The catalog has been optimized."), std::string::npos);
        EXPECT_TRUE(run->completed);
    }
    EXPECT_EQ(pack.lines.back().substr(0, 2), "7,");
    EXPECT_EQ(reindex.lines.front().substr(0, 2), "9,");
    ASSERT_FALSE(compact.lines.empty());
    EXPECT_EQ(compact.lines.front(), "10,Compacting thumbnails");

    // Another connection reads the rewritten tables.
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Differences(before, Snapshot(other->GetTableManager())), "");
}

TEST_F(FilledCatalog, stopsARunWhoseProgressRefusesALine)
{
    RecordingProgress refusing(3);
    EXPECT_EQ(manager->PackAllTables(1, &refusing), DB_CANCELLED);
    EXPECT_EQ(refusing.lines.size(), 4u);
    RecordingProgress refusingAtOnce(0);
    EXPECT_EQ(manager->ReindexAllTables(1, &refusingAtOnce), DB_CANCELLED);
    EXPECT_EQ(refusingAtOnce.lines.size(), 1u);
}

TEST_F(FilledCatalog, copiesItselfIntoAFolderThatOpensAsTheSameCatalog)
{
    const auto before = Snapshot(manager);
    const std::string target = Folder("copies/full");
    RecordingProgress progress;
    ASSERT_EQ(manager->ExportCatalogCopy(0, target.c_str(), nullptr, 0, 0, u"/home/me/Documents", u"/home/me/Desktop",
                                         &progress),
              DB_OK);
    ASSERT_EQ(manager->WriteVersionFile(target.c_str()), DB_OK);
    WCHAR value[260] = {};
    ::GetPrivateProfileStringW(u"ExportInfo", u"MyDocuments", u"", value, 260,
                               Widen(target + "ExportInfo.ini").GetString());
    EXPECT_EQ(Narrow(value), "/home/me/Documents");
    ::GetPrivateProfileStringW(u"ExportInfo", u"Desktop", u"", value, 260, Widen(target + "ExportInfo.ini").GetString());
    EXPECT_EQ(Narrow(value), "/home/me/Desktop");

    auto copy = Connect("copies/full");
    ASSERT_NE(copy, nullptr);
    CDBTableManager* theirs = copy->GetTableManager();
    // Devices, backups and words go as empty tables.
    auto expected = before;
    for (const char* name : {"SyncDevice", "JoinSyncDeviceAsset", "BackupRoot", "BackupUnit", "JoinBackupAsset",
                             "FTSWordTable", "JoinAssetFTSWordTable"})
        expected.at(name).clear();
    EXPECT_EQ(Differences(expected, Snapshot(theirs)), "");
    // The copy numbers new rows after the old ones.
    INT64 added = 0;
    CDBAssetRec record;
    record.FOLDER_ID = folder;
    record.FILE_TP_ID = kOtherFile;
    record.NAME = u"new.jpg";
    record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
    ASSERT_EQ(theirs->GetAssetTable()->AddRecord(record), DB_OK);
    added = record.ASSET_ID;
    EXPECT_GT(added, *std::max_element(assets.begin(), assets.end()));
}

TEST_F(FilledCatalog, copiesChosenAssetsWithTheirRowsFoldersAndRootsOnly)
{
    const std::string target = Folder("copies/chosen");
    const INT64 chosen[] = {assets[4]};
    ASSERT_EQ(manager->ExportCatalogCopy(1, target.c_str(), chosen, 1, 1, u"/d", u"/k", nullptr), DB_OK);
    ASSERT_EQ(manager->WriteVersionFile(target.c_str()), DB_OK);
    EXPECT_TRUE(std::filesystem::exists(target + "ExportInfo.ini"));
    auto copy = Connect("copies/chosen");
    ASSERT_NE(copy, nullptr);
    CDBTableManager* theirs = copy->GetTableManager();
    const auto ids = [](CDBTableBase* table, const char* column) {
        std::vector<INT64> values;
        EXPECT_EQ(table->ForEachLiveRow([&] { return values.push_back(table->GetInt64(column)), true; }), DB_OK);
        std::sort(values.begin(), values.end());
        return values;
    };
    const std::vector<INT64> one{assets[4]};
    EXPECT_EQ(ids(theirs->GetAssetTable(), "ASSET_ID"), one);
    EXPECT_EQ(ids(theirs->GetLookupValueItemTable(), "ASSET_ID"), (std::vector<INT64>{assets[4], assets[4]}));
    EXPECT_EQ(ids(theirs->GetJoinCategoryAssetTable(), "ASSET_ID"), one);
    EXPECT_EQ(ids(theirs->GetThumbTable(1), "ASSET_ID"), one);
    EXPECT_EQ(ids(theirs->GetThumbTable(2), "ASSET_ID"), one);
    for (const auto& [id, side] : theirs->GetAssetTable()->GetSideTables())
    {
        const auto rows = ids(side.get(), "ASSET_ID");
        EXPECT_TRUE(rows.empty() || rows == one) << side->Alias();
    }
    // The rows of the chosen asset are those of the catalog (thumbnail
    // copies are stamped afresh).
    const auto mine = AllTables(manager);
    for (const auto& [name, table] : AllTables(theirs))
    {
        if (name == "Folder" || name == "FolderRoot")
            continue;
        const std::set<std::string> skip =
            name.rfind("Thumb", 0) == 0 ? std::set<std::string>{"TS"} : std::set<std::string>{};
        for (const std::string& row : LiveRows(table, skip))
        {
            const auto all = LiveRows(mine.at(name), skip);
            EXPECT_TRUE(std::find(all.begin(), all.end(), row) != all.end()) << name << ": " << row;
        }
    }
    // The folder with its ancestors and its root.
    CDBFolderTable* folders = theirs->GetFolderTable();
    std::vector<std::string> paths;
    for (INT64 id : ids(folders, "FOLDER_ID"))
    {
        CString path;
        EXPECT_EQ(folders->GetFolderPath(id, path), DB_OK);
        paths.push_back(Utf8(path));
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"", "Photos/", "Photos/2012/", "Photos/2012/Summer/"}));
    EXPECT_EQ(d4recCount(theirs->GetFolderRootTable()->GetData()), 1);
}

TEST_F(FilledCatalog, mergedIntoAnotherCatalogArrivesWithItsReferencesTranslated)
{
    // The target already has rows, so that IDs differ between the catalogs.
    CreateCatalog("target");
    auto target = Connect("target");
    ASSERT_NE(target, nullptr);
    CDBTableManager* ours = target->GetTableManager();
    Keyword(ours, u"Holiday");
    Keyword(ours, u"Zebra");
    const INT64 ourRoot = AddRoot(ours, RootRecord(u"/other", u"Local", u"Z"));
    const INT64 sameRoot = AddRoot(ours, RootRecord(u"/", u"Local", u"A"));
    int created = 0;
    INT64 ourFolder = 0;
    ASSERT_EQ(ours->GetFolderTable()->GetFolderByPath(ourRoot, u"X", 1, 0, created, ourFolder, ours->GetAssetTable()),
              DB_OK);
    int made = 0;
    INT64 unrelated = 0;
    ASSERT_EQ(ours->GetCategoryTable()->FindOrCreateByPath(u"Unrelated", 0, made, unrelated), DB_OK);

    RecordingProgress progress;
    ASSERT_EQ(ours->MergeCatalog(core.get(), 0, nullptr, 0, nullptr, nullptr, nullptr, &progress), DB_OK);

    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    const CDBFieldSetFieldRec text = SideField(manager, FV_STRING);
    CDBIDVector fields;
    fields.Add(text.FLD_SET_ID);
    fields.Add(keywordField);
    const DWORD mask[2] = {ASSET_NAME | ASSET_NOTES | ASSET_RATING | ASSET_FOLDER_ID, 0};
    for (INT64 asset : assets)
    {
        CDBAssetRec theirs;
        ASSERT_EQ(Table()->GetRecordByID(asset, mask, fields, theirs, 1), DB_OK);
        CString path;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderPath(theirs.FOLDER_ID, path), DB_OK);
        INT64 merged = 0, mergedFolder = 0;
        ASSERT_EQ(ours->GetFolderTable()->GetFolderByPath(sameRoot, path, 0, 0, created, mergedFolder, nullptr), DB_OK)
            << Utf8(path);
        ASSERT_EQ(ours->GetAssetTable()->FindAssetByFolderAndName(mergedFolder, theirs.NAME, merged), DB_OK)
            << Utf8(theirs.NAME);
        CDBAssetRec mine;
        ASSERT_EQ(ours->GetAssetTable()->GetRecordByID(merged, mask, fields, mine, 1), DB_OK);
        EXPECT_EQ(Utf8(mine.NOTES), Utf8(theirs.NOTES));
        EXPECT_EQ(mine.RATING, theirs.RATING);
        auto* side = dynamic_cast<CDBFieldValueString*>(mine.fieldValues->Find(text.FLD_SET_ID));
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(Narrow(side->GetValue().c_str()),
                  Narrow(dynamic_cast<CDBFieldValueString*>(theirs.fieldValues->Find(text.FLD_SET_ID))->GetValue().c_str()));
        // Keywords by their texts.
        const auto words = [](CDBTableManager* m, CDBAssetRec& r, INT64 field) {
            CDBIDVector ids;
            dynamic_cast<CDBFieldValueMultiListBase*>(r.fieldValues->Find(field))->GetIDs(ids);
            std::set<std::string> texts;
            for (INT64 id : ids.Ids())
            {
                CDBLookupListItemRec item;
                EXPECT_EQ(m->GetLookupListItemTable()->GetItemByID(id, item), DB_OK);
                texts.insert(Utf8(item.VALUE));
            }
            return texts;
        };
        EXPECT_EQ(words(ours, mine, keywordField), words(manager, theirs, keywordField));
        EXPECT_EQ(words(ours, mine, keywordField).size(), 2u);
        // Categories by their paths.
        const auto categories = [](CDBTableManager* m, INT64 id) {
            CollectionClass<CDBJoinCategoryAssetRec> joins;
            EXPECT_EQ(m->GetJoinCategoryAssetTable()->GetJoinsByAsset(id, joins), DB_OK);
            std::set<std::string> paths;
            for (auto* join : joins.Items())
                paths.insert(PathUtf8(m->GetCategoryTable(), join->CAT_ID));
            return paths;
        };
        EXPECT_EQ(categories(ours, merged), categories(manager, asset));
        EXPECT_EQ(categories(ours, merged).size(), 1u);
        // Thumbnails by their bytes.
        for (INT64 definition : {INT64(1), INT64(2)})
        {
            CDBThumbnailRec a, b;
            ASSERT_EQ(manager->GetThumbTable(definition)->GetRecordByAssetID(asset, a), DB_OK);
            ASSERT_EQ(ours->GetThumbTable(definition)->GetRecordByAssetID(merged, b), DB_OK);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()),
                      std::string(reinterpret_cast<const char*>(a.GetData()), a.GetLength()));
        }
    }
    // Nothing of the backups travels; our own rows stay.
    EXPECT_EQ(d4recCount(ours->GetBackupUnitTable()->GetData()), 0);
    CDBCategoryRec kept;
    kept.CAT_ID = unrelated;
    EXPECT_EQ(ours->GetCategoryTable()->GetRecordByID(kept), DB_OK);

    // A second merge finds every asset in place.
    long before = 0, after = 0;
    ASSERT_EQ(ours->GetAssetTable()->ForEachLiveRow([&] { return ++before, true; }), DB_OK);
    ASSERT_EQ(ours->MergeCatalog(core.get(), 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), DB_OK);
    ASSERT_EQ(ours->GetAssetTable()->ForEachLiveRow([&] { return ++after, true; }), DB_OK);
    EXPECT_EQ(after, before);
}

// ---- the catalog XML document ---------------------------------------------------------------

namespace
{
// "keywords,|category paths;" of an asset, each part sorted.
std::string KeywordsAndCategories(CDBTableManager* m, INT64 id, INT64 keywordField)
{
    CDBIDVector words;
    EXPECT_EQ(m->GetLookupValueItemTable()->GetItemIDsOfAssetField(id, keywordField, words), DB_OK);
    std::set<std::string> texts;
    for (INT64 word : words.Ids())
    {
        CDBLookupListItemRec item;
        EXPECT_EQ(m->GetLookupListItemTable()->GetItemByID(word, item), DB_OK);
        texts.insert(Utf8(item.VALUE));
    }
    std::string line;
    for (const std::string& text : texts)
        line += text + ",";
    line += "|";
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    const int joined = m->GetJoinCategoryAssetTable()->GetJoinsByAsset(id, joins);
    EXPECT_TRUE(joined == DB_OK || joined == DB_NOT_FOUND) << joined;
    std::set<std::string> paths;
    for (auto* join : joins.Items())
        paths.insert(PathUtf8(m->GetCategoryTable(), join->CAT_ID));
    for (const std::string& p : paths)
        line += p + ";";
    return line;
}

// Each live asset as "folder path + name|notes|rating|keywords|categories",
// sorted: what an XML export carries of it.
std::vector<std::string> DescribeAssets(CDBTableManager* m)
{
    INT64 keywordField = 0;
    EXPECT_EQ(m->GetKeywordFieldID(keywordField), DB_OK);
    CDBAssetTable* table = m->GetAssetTable();
    std::vector<INT64> ids;
    EXPECT_EQ(table->ForEachLiveRow([&] { return ids.push_back(table->GetInt64("ASSET_ID")), true; }), DB_OK);
    std::vector<std::string> out;
    for (INT64 id : ids)
    {
        CDBAssetRec r;
        const DWORD mask[2] = {ASSET_NAME | ASSET_NOTES | ASSET_RATING | ASSET_FOLDER_ID | ASSET_CAPTION |
                                   ASSET_VORDATE | ASSET_SORT_ORDER,
                               0};
        EXPECT_EQ(table->GetRecordByID(id, mask, CDBIDVector(), r, 1), DB_OK);
        CString path;
        EXPECT_EQ(m->GetFolderTable()->GetFolderPath(r.FOLDER_ID, path), DB_OK);
        std::string line = Utf8(path) + Utf8(r.NAME) + "|" + Utf8(r.NOTES) + "|" + std::to_string(r.RATING) + "|" +
                           Utf8(r.CAPTION) + "|" + r.VORDATE.ToText() + "|" + std::to_string(r.SORT_ORDER) + "|";
        line += KeywordsAndCategories(m, id, keywordField);
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

const CString kDocs = u"<Local\\A>/home/ann/Documents";
const CString kDesk = u"<Local\\A>/home/ann/Desktop";
} // namespace

TEST_F(FilledCatalog, exportedAsXmlImportsIntoAFreshCatalogWithTheSameAssetsCategoriesAndKeywords)
{
    // A caption, a catalog date and a sort order travel too.
    CDBAssetRec edit;
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(Table()->GetRecordByID(assets[2], mask, CDBIDVector(), edit, 1), DB_OK);
    edit.CAPTION = u"A <caption> & \"more\"";
    SYSTEMTIME st{};
    st.wYear = 2011, st.wMonth = 7, st.wDay = 9, st.wHour = 10, st.wMinute = 11, st.wSecond = 12, st.wMilliseconds = 345;
    edit.VORDATE.FromSystemTime(st);
    edit.SORT_ORDER = 17;
    edit.writeMask[0] = ASSET_CAPTION | ASSET_VORDATE | ASSET_SORT_ORDER;
    ASSERT_EQ(Table()->EditRecord(edit), DB_OK);

    const std::string file = CatalogTest::root + "/xml/out/catalog.xml";
    RecordingProgress progress;
    ASSERT_EQ(manager->ExportCatalogXML(0, CDBTableManager::XML_CATEGORIES | CDBTableManager::XML_KEYWORDS |
                                               CDBTableManager::XML_ASSETS,
                                        Widen(file), nullptr, 0, kDocs, kDesk, &progress),
              DB_OK);
    EXPECT_EQ(progress.end, 4);
    EXPECT_EQ(progress.lines,
              (std::vector<std::string>{"Exporting keywords", "Exporting categories", "Exporting assets"}));
    const CommandResult lint = RunCommand("iconv -f UTF-16LE -t UTF-8 '" + file + "' > '" + file +
                                          ".utf8' && xmllint --noout '" + file + ".utf8' 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.out;
    const std::string text = RunCommand("cat '" + file + ".utf8'").out;
    EXPECT_NE(text.find("<Folder>&lt;Local\\A&gt;/Photos/2012/Summer/</Folder>"), std::string::npos) << text;
    EXPECT_NE(text.find("<DBDate>20110709 10:11:12.345</DBDate>"), std::string::npos);
    EXPECT_NE(text.find("<DBRootPath>Local\\A</DBRootPath>"), std::string::npos);

    // The document's roots, as an import would offer them.
    std::vector<CDBFolderRootRec*> offered;
    ASSERT_EQ(manager->GetXMLImportFolderRoots(Widen(file), offered), DB_OK);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(Utf8(offered[0]->GetRootKey()), "Local\\A");
    for (CDBFolderRootRec* r : offered)
        delete r;

    CreateCatalog("fresh");
    auto fresh = Connect("fresh");
    ASSERT_NE(fresh, nullptr);
    CDBTableManager* theirs = fresh->GetTableManager();
    TextIDMap roots;
    RecordingProgress importing;
    ASSERT_EQ(theirs->ImportCatalogXML(Widen(file), 0, 0, kDocs, kDesk, &roots, &importing), DB_OK);
    EXPECT_GT(roots.Find(u"Local\\A"), 0);
    const auto mine = DescribeAssets(manager);
    EXPECT_EQ(DescribeAssets(theirs), mine);
    ASSERT_EQ(mine.size(), assets.size() + 3); // with the folders' entries
    // Importing again edits the same assets in place.
    ASSERT_EQ(theirs->ImportCatalogXML(Widen(file), 0, 0, kDocs, kDesk, nullptr, nullptr), DB_OK);
    EXPECT_EQ(DescribeAssets(theirs), mine);

    // A document of another catalog version changes nothing.
    std::string bytes = ReadFile(file);
    const std::size_t at = bytes.find(std::string("1\0.\0" "7\0", 6));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = '9';
    WriteFile(CatalogTest::root + "/xml/other.xml", bytes);
    EXPECT_EQ(theirs->ImportCatalogXML(Widen(CatalogTest::root + "/xml/other.xml"), 0, 0, kDocs, kDesk, nullptr, nullptr),
              DB_XML_MISMATCH);
    EXPECT_EQ(theirs->ImportCatalogXML(Widen(CatalogTest::root + "/xml/none.xml"), 0, 0, kDocs, kDesk, nullptr, nullptr),
              DB_XML_MISMATCH);
    std::vector<CDBFolderRootRec*> none;
    EXPECT_EQ(theirs->GetXMLImportFolderRoots(Widen(CatalogTest::root + "/xml/other.xml"), none), DB_XML_MISMATCH);
}

TEST_F(FilledCatalog, exportedThroughTheMaintenanceInterfaceImportsAsTheSameCatalogBothWays)
{
    CDBMaintenanceInterface* maintenance = core->GetMaintenanceInterface();
    CDBMaintenanceInterface::ExportRequest xml;
    xml.flags = CDBTableManager::XML_CATEGORIES | CDBTableManager::XML_KEYWORDS | CDBTableManager::XML_ASSETS;
    xml.target = Widen(CatalogTest::root + "/out/catalog.xml");
    xml.myDocuments = kDocs;
    xml.desktop = kDesk;
    EXPECT_EQ(maintenance->ExportCatalog(xml), DB_NEEDS_EXCLUSIVE);
    ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    manager = core->GetTableManager(); // the reconnection made new tables
    CDBMaintenanceInterface::ExportRequest nowhere = xml;
    nowhere.target.Empty();
    EXPECT_EQ(maintenance->ExportCatalog(nowhere), DB_BAD_ARGUMENT);
    nowhere = xml;
    nowhere.kind = 2;
    EXPECT_EQ(maintenance->ExportCatalog(nowhere), DB_BAD_ARGUMENT);
    ASSERT_EQ(maintenance->ExportCatalog(xml), DB_OK);
    CDBMaintenanceInterface::ExportRequest copy = xml;
    copy.kind = CDBMaintenanceInterface::EXPORT_TABLE_COPY;
    copy.target = Widen(Folder("out/copy"));
    ASSERT_EQ(maintenance->ExportCatalog(copy), DB_OK);
    const auto mine = DescribeAssets(manager);

    for (int kind : {CDBMaintenanceInterface::IMPORT_XML, CDBMaintenanceInterface::IMPORT_CATALOG_FOLDER})
    {
        const std::string name = "fresh" + std::to_string(kind);
        CreateCatalog(name);
        auto fresh = Connect(name);
        ASSERT_NE(fresh, nullptr);
        CDBMaintenanceInterface::ImportRequest request;
        request.kind = kind;
        request.source = kind == CDBMaintenanceInterface::IMPORT_XML ? xml.target : copy.target;
        if (kind == CDBMaintenanceInterface::IMPORT_XML)
        {
            // The placeholders of the document name the importer's folders.
            request.myDocuments = kDocs;
            request.desktop = kDesk;
        }
        ASSERT_EQ(fresh->GetMaintenanceInterface()->ImportCatalog(request), DB_OK) << kind;
        EXPECT_EQ(DescribeAssets(fresh->GetTableManager()), mine) << kind;
        RecordVector<CDBFolderRootRec> offered;
        ASSERT_EQ(fresh->GetMaintenanceInterface()->GetImportLocalFolderRootList(kind, request.source, &offered), DB_OK);
        EXPECT_EQ(offered.GetCount(), 1u) << kind;
    }
    CDBMaintenanceInterface::ImportRequest other;
    other.source = Widen(CatalogTest::root + "/out/none.xml");
    EXPECT_EQ(maintenance->ImportCatalog(other), DB_XML_MISMATCH);
    other.kind = 5;
    EXPECT_EQ(maintenance->ImportCatalog(other), DB_BAD_ARGUMENT);
}

TEST_F(FilledCatalog, writesADocumentsFolderAsItsPlaceholderAndImportsItUnderAnotherUsersDocuments)
{
    int created = 0;
    INT64 trip = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"home/ann/Documents/Trip", 1, 0, created, trip, Table()),
              DB_OK);
    const INT64 chosen[] = {MustAdd(u"beach.jpg", {}, trip)};
    const std::string file = CatalogTest::root + "/docs.xml";
    ASSERT_EQ(manager->ExportCatalogXML(1, CDBTableManager::XML_ASSETS, Widen(file), chosen, 1, kDocs, kDesk, nullptr),
              DB_OK);
    CString error;
    const auto document = ReadCatalogXMLFile(file, error);
    ASSERT_NE(document, nullptr) << Utf8(error);
    ASSERT_EQ(document->GetAssetCount(), 1);
    EXPECT_EQ(Utf8(document->GetAsset(0)->Folder), "%MyDocuments%/Trip/");
    EXPECT_EQ(document->GetKeywordCount(), 0);
    EXPECT_EQ(document->GetCategoryCount(), 0);

    CreateCatalog("fresh");
    auto fresh = Connect("fresh");
    ASSERT_NE(fresh, nullptr);
    CDBTableManager* theirs = fresh->GetTableManager();
    ASSERT_EQ(theirs->ImportCatalogXML(Widen(file), 0, 0, u"<Local\\A>/home/bob/Docs/", kDesk, nullptr, nullptr),
              DB_OK);
    const auto imported = DescribeAssets(theirs);
    EXPECT_NE(std::find(imported.begin(), imported.end(), "home/bob/Docs/Trip/beach.jpg||0||00000000 00:00:00.000|0||"),
              imported.end())
        << ::testing::PrintToString(imported);
    // Placeholder paths must name a root.
    EXPECT_EQ(theirs->ImportCatalogXML(Widen(file), 0, 0, u"/home/bob/Docs", kDesk, nullptr, nullptr),
              DB_BAD_ARGUMENT);
}

TEST_F(FilledCatalog, refusesADocumentWhoseFoldersLeaveTheirRoot)
{
    CString version;
    ASSERT_EQ(manager->GetConfigTable()->GetVersionString(version), DB_OK);
    for (const char16_t* folder : {u"<Local\\A>/Photos/../../etc/", u"<Local\\A>/./x/", u"<Local\\A>/a//b/",
                                   u"<Local\\A>/..", u"Local\\A/Photos/"})
    {
        CXMLVorDatabase document;
        document.Version = version;
        auto* asset = new CXMLAsset;
        asset->Name = u"passwd";
        asset->Folder = folder;
        document.AddAsset(asset);
        const std::string file = CatalogTest::root + "/evil.xml";
        ASSERT_TRUE(WriteCatalogXMLFile(document, file));
        EXPECT_EQ(manager->ImportCatalogXML(Widen(file), 0, 0, kDocs, kDesk, nullptr, nullptr), DB_BAD_LOCATION)
            << Narrow(folder);
    }
    for (const char16_t* name : {u"..", u"a/b", u""})
    {
        CXMLVorDatabase document;
        document.Version = version;
        auto* asset = new CXMLAsset;
        asset->Name = name;
        asset->Folder = u"<Local\\A>/Photos/";
        document.AddAsset(asset);
        const std::string file = CatalogTest::root + "/evil.xml";
        ASSERT_TRUE(WriteCatalogXMLFile(document, file));
        EXPECT_EQ(manager->ImportCatalogXML(Widen(file), 0, 0, kDocs, kDesk, nullptr, nullptr), DB_BAD_LOCATION)
            << Narrow(name);
    }
    INT64 found = 0;
    EXPECT_EQ(manager->GetFolderTable()->FindChildByName(rootFolder, u"etc", found), DB_OK);
    EXPECT_EQ(found, 0);
    // A root neither given nor in the catalog stops the import after the
    // assets before it.
    CXMLVorDatabase document;
    document.Version = version;
    for (const char16_t* key : {u"<Local\\A>/Photos/", u"<Local\\Q>/x/"})
    {
        auto* asset = new CXMLAsset;
        asset->Name = u"late.jpg";
        asset->Folder = key;
        document.AddAsset(asset);
    }
    const std::string file = CatalogTest::root + "/unknown.xml";
    ASSERT_TRUE(WriteCatalogXMLFile(document, file));
    EXPECT_EQ(manager->ImportCatalogXML(Widen(file), 0, 0, kDocs, kDesk, nullptr, nullptr), DB_XML_MISMATCH);
    INT64 late = 0;
    EXPECT_EQ(Table()->FindAssetByFolderAndName(folder, u"late.jpg", late), DB_OK);
}

TEST_F(FilledCatalog, keepsTheEarlierXmlFileWhenAnExportIsCancelledOrAsksForNothing)
{
    const std::string file = CatalogTest::root + "/keep/catalog.xml";
    ASSERT_EQ(manager->ExportCatalogXML(0, CDBTableManager::XML_CATEGORIES, Widen(file), nullptr, 0, kDocs, kDesk,
                                        nullptr),
              DB_OK);
    const std::string before = ReadFile(file);
    CString error;
    const auto categoriesOnly = ReadCatalogXMLFile(file, error);
    ASSERT_NE(categoriesOnly, nullptr) << Utf8(error);
    EXPECT_EQ(categoriesOnly->GetCategoryCount(), 2);
    EXPECT_EQ(categoriesOnly->GetAssetCount() + categoriesOnly->GetKeywordCount(), 0);

    RecordingProgress cancelAtKeywords(0);
    EXPECT_EQ(manager->ExportCatalogXML(0, 7, Widen(file), nullptr, 0, kDocs, kDesk, &cancelAtKeywords),
              DB_CANCELLED);
    RecordingProgress cancelAtAssets(2);
    EXPECT_EQ(manager->ExportCatalogXML(0, 7, Widen(file), nullptr, 0, kDocs, kDesk, &cancelAtAssets), DB_CANCELLED);
    EXPECT_EQ(manager->ExportCatalogXML(0, 0x8, Widen(file), nullptr, 0, kDocs, kDesk, nullptr), DB_BAD_ARGUMENT);
    EXPECT_EQ(ReadFile(file), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(CatalogTest::root + "/keep"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"catalog.xml"});
    // A file that cannot be created.
    EXPECT_EQ(manager->ExportCatalogXML(0, 7, Widen(CatalogTest::root + "/keep/catalog.xml/inside.xml"), nullptr, 0, kDocs, kDesk,
                                        nullptr),
              DB_SYSTEM_ERROR);
}

namespace
{
// A file-size limit for this process while it lives, with SIGXFSZ ignored so
// that a write past the limit fails with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set = false;

private:
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};
} // namespace

TEST_F(FilledCatalog, answersAFullDiskWith1014AndKeepsTheEarlierXmlFile)
{
    const std::string file = CatalogTest::root + "/full/catalog.xml";
    ASSERT_EQ(manager->ExportCatalogXML(0, CDBTableManager::XML_CATEGORIES, Widen(file), nullptr, 0, kDocs, kDesk,
                                        nullptr),
              DB_OK);
    const std::string before = ReadFile(file);
    const std::string whole = CatalogTest::root + "/whole.xml";
    ASSERT_EQ(manager->ExportCatalogXML(0, 7, Widen(whole), nullptr, 0, kDocs, kDesk, nullptr), DB_OK);
    const std::size_t wholeSize = ReadFile(whole).size();
    ASSERT_GT(wholeSize, before.size() + 512);

    int status = 0;
    {
        // Room for a little more than the earlier file: the whole document
        // cannot be written.
        FileSizeLimit limit(before.size() + 256);
        ASSERT_TRUE(limit.set);
        status = manager->ExportCatalogXML(0, 7, Widen(file), nullptr, 0, kDocs, kDesk, nullptr);
    }
    EXPECT_EQ(status, DB_SYSTEM_ERROR);
    EXPECT_EQ(core->GetLastSystemError(), DWORD(EFBIG));
    EXPECT_EQ(ReadFile(file), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(CatalogTest::root + "/full"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"catalog.xml"});
    // With room again the same export goes through.
    ASSERT_EQ(manager->ExportCatalogXML(0, 7, Widen(file), nullptr, 0, kDocs, kDesk, nullptr), DB_OK);
    EXPECT_EQ(ReadFile(file).size(), wholeSize);
}

// ---- backups ----------------------------------------------------------------------------------

class BackedUpCatalog : public FilledCatalog
{
protected:
    // The work table of a backup of assets[1] and assets[4].
    void Prepare()
    {
        CDBBackupAssetTable* work = manager->GetBackupAssetTable();
        ASSERT_EQ(work->Create(), DB_OK);
        CDBBackupAssetRec records[2];
        records[0].ASSET_ID = assets[1];
        records[0].TARGET_LOC = u"<Backup,1234ABCD,Removable>:/Set/Photos/one.jpg";
        records[1].ASSET_ID = assets[4];
        records[1].TARGET_LOC = u"<Backup,1234ABCD,Removable>:/Set/Summer/four.jpg";
        ASSERT_EQ(work->AddRecords(records, 2), DB_OK);
    }
    // asset name -> "folder path|new ID of the work table|keywords|categories|thumbnail 1"
    std::map<std::string, std::string> Saved(CDBTableManager* m)
    {
        INT64 keywordField = 0;
        EXPECT_EQ(m->GetKeywordFieldID(keywordField), DB_OK);
        std::map<std::string, std::string> out;
        CDBAssetTable* table = m->GetAssetTable();
        std::vector<INT64> ids;
        EXPECT_EQ(table->ForEachLiveRow([&] { return ids.push_back(table->GetInt64("ASSET_ID")), true; }), DB_OK);
        for (INT64 id : ids)
        {
            CDBAssetRec r;
            const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_NOTES | ASSET_FILE_TP_ID, 0};
            EXPECT_EQ(table->GetRecordByID(id, mask, CDBIDVector(), r, 1), DB_OK);
            CString path;
            EXPECT_EQ(m->GetFolderTable()->GetFolderPath(r.FOLDER_ID, path), DB_OK);
            std::string line = Utf8(path) + "|" + std::to_string(r.FILE_TP_ID) + "|" + Utf8(r.NOTES) + "|";
            line += KeywordsAndCategories(m, id, keywordField) + "|";
            CDBThumbnailRec thumb;
            if (m->GetThumbTable(1)->GetRecordByAssetID(id, thumb) == DB_OK)
                line += std::string(reinterpret_cast<const char*>(thumb.GetData()), thumb.GetLength());
            out[Utf8(r.NAME)] = line;
        }
        return out;
    }
};

TEST_F(BackedUpCatalog, writesTheSavedAssetsAsACatalogNumberedAfreshInTheirBackupFolders)
{
    Prepare();
    const std::string target = Folder("backup/run1");
    RecordingProgress progress;
    ASSERT_EQ(manager->BackupCatalogTables(target.c_str(), 0, 0, &progress), DB_OK);
    EXPECT_EQ(progress.end, 41);
    ASSERT_EQ(manager->WriteVersionFile(target.c_str()), DB_OK);

    // The work table knows the new IDs.
    CDBBackupAssetRec one, four;
    ASSERT_EQ(manager->GetBackupAssetTable()->GetRecord(assets[1], one), DB_OK);
    ASSERT_EQ(manager->GetBackupAssetTable()->GetRecord(assets[4], four), DB_OK);
    EXPECT_GT(one.NWASSET_ID, 0);
    EXPECT_NE(one.NWASSET_ID, four.NWASSET_ID);

    auto backup = Connect("backup/run1");
    ASSERT_NE(backup, nullptr);
    CDBTableManager* theirs = backup->GetTableManager();
    const auto saved = Saved(theirs);
    const auto mine = Saved(manager);
    const auto withoutFolder = [](const std::string& line) { return line.substr(line.find('|')); };
    ASSERT_EQ(saved.count("one.jpg"), 1u) << ::testing::PrintToString(saved);
    ASSERT_EQ(saved.count("four.jpg"), 1u);
    EXPECT_EQ(saved.at("one.jpg").substr(0, saved.at("one.jpg").find('|')), "Set/Photos/");
    EXPECT_EQ(saved.at("four.jpg").substr(0, saved.at("four.jpg").find('|')), "Set/Summer/");
    EXPECT_EQ(withoutFolder(saved.at("one.jpg")), withoutFolder(mine.at("pic1.jpg")));
    EXPECT_EQ(withoutFolder(saved.at("four.jpg")), withoutFolder(mine.at("pic4.jpg")));
    // The backup's folders are entries of their parents.
    EXPECT_EQ(saved.size(), 5u) << ::testing::PrintToString(saved);
    EXPECT_EQ(saved.count("Set") + saved.count("Photos") + saved.count("Summer"), 3u);
    INT64 newOne = 0;
    CDBFolderRootList roots;
    ASSERT_EQ(theirs->GetFolderRootTable()->GetRootList(&roots, 0), DB_OK);
    ASSERT_EQ(roots.GetCount(), 1u);
    EXPECT_EQ(Utf8(roots.Items()[0]->DISC_ID), "1234ABCD");
    int created = 0;
    INT64 photos = 0;
    ASSERT_EQ(theirs->GetFolderTable()->GetFolderByPath(roots.Items()[0]->FOLD_RT_ID, u"Set/Photos", 0, 0, created,
                                                        photos, nullptr),
              DB_OK);
    ASSERT_EQ(theirs->GetAssetTable()->FindAssetByFolderAndName(photos, u"one.jpg", newOne), DB_OK);
    EXPECT_EQ(newOne, one.NWASSET_ID);
    // The side value travels with its asset.
    const CDBFieldSetFieldRec text = SideField(theirs, FV_STRING);
    CDBIDVector fields;
    fields.Add(text.FLD_SET_ID);
    CDBAssetRec read;
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(theirs->GetAssetTable()->GetRecordByID(newOne, mask, fields, read, 1), DB_OK);
    auto* side = dynamic_cast<CDBFieldValueString*>(read.fieldValues->Find(text.FLD_SET_ID));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(Narrow(side->GetValue().c_str()), "camera 1");
    // Devices, backups and words go as empty tables.
    for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{
             theirs->GetSyncDeviceTable(), theirs->GetJoinSyncDeviceAssetTable(), theirs->GetBackupUnitTable(),
             theirs->GetJoinBackupAssetTable(), theirs->GetFTSWordTable()})
        EXPECT_EQ(d4recCount(table->GetData()), 0) << table->Alias();
}

TEST_F(BackedUpCatalog, leavesOutACategoryRootAndItsAssignmentsWhenAsked)
{
    Prepare();
    CDBCategoryRootRec places;
    ASSERT_EQ(manager->GetCategoryRootTable()->GetRootByName(u"Places", places), DB_OK);
    const std::string target = Folder("backup/run2");
    ASSERT_EQ(manager->BackupCatalogTables(target.c_str(), 1, places.CAT_ROOTID, nullptr), DB_OK);
    ASSERT_EQ(manager->WriteVersionFile(target.c_str()), DB_OK);
    auto backup = Connect("backup/run2");
    ASSERT_NE(backup, nullptr);
    const auto saved = Saved(backup->GetTableManager());
    // pic1 was in Places\Coast, pic4 in People\Family.
    const auto categories = [](const std::string& line) {
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i)
            at = line.find('|', at) + 1;
        return line.substr(at, line.find('|', at) - at);
    };
    ASSERT_EQ(saved.count("one.jpg"), 1u);
    EXPECT_EQ(categories(saved.at("one.jpg")), "");
    EXPECT_EQ(categories(saved.at("four.jpg")), "People\\Family;");
    CDBCategoryRootRec gone;
    EXPECT_EQ(backup->GetTableManager()->GetCategoryRootTable()->GetRootByName(u"Places", gone), DB_NOT_FOUND);
    // A backup needs its work table.
    ASSERT_EQ(manager->GetBackupAssetTable()->Close(), DB_OK);
    EXPECT_EQ(Table()->ExportBackupAssets(Folder("backup/run3").c_str(), 0, 0, nullptr, nullptr), DB_TABLE_NOT_OPEN);
}

// ---- the peer reads every table ---------------------------------------------------------------

namespace
{
std::string Hex(const char* bytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
    {
        out += digits[(unsigned char)bytes[i] >> 4];
        out += digits[(unsigned char)bytes[i] & 15];
    }
    return out;
}

// One value as the peer script below prints it.
std::string PeerForm(FIELD4* field)
{
    const char type = char(f4type(field));
    const std::string raw = f4str(field);
    const bool blank = raw.find_first_not_of(' ') == std::string::npos;
    switch (type)
    {
    case 'C': {
        const std::string text = f4strTrim(field);
        return Hex(text.data(), text.size());
    }
    case 'M':
    case 'X': return Hex(f4memoPtr(field), f4memoLen(field));
    case 'N':
    case 'F':
    case 'B':
    case 'I': {
        if (blank && type != 'B' && type != 'I')
            return "";
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", f4double(field));
        return text;
    }
    case 'L': return std::string("TtYy").find(raw[0]) != std::string::npos ? "T"
                     : std::string("FfNn").find(raw[0]) != std::string::npos ? "F" : "";
    case 'T':
    case '7': {
        long day = 0, ms = 0;
        f4dateTime(field, &day, &ms);
        // The peer counts days from 1 January of year 1 (Julian day 1721425).
        return day == 0 ? "" : std::to_string(day - 1721425) + ":" + std::to_string(ms);
    }
    case 'D': return blank ? "" : raw;
    default: return "?" + raw;
    }
}

// Every row of the table in record order, live rows first ("L"), then
// deleted ones ("D"), each value in its peer form.
std::string EngineRows(CDBTableBase* table)
{
    DATA4* data = table->GetData();
    std::string live, deleted;
    for (long row = 1; row <= d4recCount(data); ++row)
    {
        EXPECT_EQ(d4go(data, row), r4success);
        std::string line;
        for (int j = 1; j <= d4numFields(data); ++j)
            line += (j > 1 ? "|" : "") + PeerForm(d4fieldJ(data, j));
        (d4deleted(data) ? deleted : live) += (d4deleted(data) ? "D " : "L ") + line + "\n";
    }
    return live + deleted;
}

const char kPeerRows[] = R"PY(
def form(f, v):
    t = f.type
    if v is None:
        return ''
    if t in 'CM':
        return v.encode('utf-8').hex()
    if t == 'X':
        return v.hex()
    if t in 'NFBI':
        return '%.4f' % v
    if t == 'L':
        return 'T' if v else 'F'
    if t in 'T7':
        return '%d:%d' % (v.toordinal(), ((v.hour * 60 + v.minute) * 60 + v.second) * 1000 + round(v.microsecond / 1000))
    if t == 'D':
        return v.strftime('%Y%m%d')
    return '?' + repr(v)

for path in sys.argv[1:]:
    t = dbfread.DBF(path, parserclass=Parser, encoding='utf-8', load=True, ignore_missing_memofile=True)
    print('== ' + path)
    for kind, rows in (('L', t.records), ('D', t.deleted)):
        for r in rows:
            print(kind + ' ' + '|'.join(form(f, r[f.name]) for f in t.fields))
)PY";
} // namespace

TEST_F(FilledCatalog, isReadByDbfreadValueForValueInEveryTable)
{
    // Deleted rows, a caption with quotes and non-ASCII letters, a catalog
    // date with milliseconds.
    ASSERT_EQ(Table()->DeleteAssetRecord(assets[3], 1), DB_OK);
    CDBAssetRec edit;
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(Table()->GetRecordByID(assets[2], mask, CDBIDVector(), edit, 1), DB_OK);
    edit.CAPTION = u"\"Größe\" & 'Ärger' ünd 東京";
    SYSTEMTIME st{};
    st.wYear = 1999, st.wMonth = 12, st.wDay = 31, st.wHour = 23, st.wMinute = 59, st.wSecond = 58, st.wMilliseconds = 999;
    edit.VORDATE.FromSystemTime(st);
    edit.writeMask[0] = ASSET_CAPTION | ASSET_VORDATE;
    ASSERT_EQ(Table()->EditRecord(edit), DB_OK);

    std::string expected, paths;
    std::size_t rows = 0;
    for (const auto& [name, table] : AllTables(manager))
    {
        ASSERT_EQ(table->Flush(), DB_OK) << name;
        const std::string path = CatalogTest::root + "/cat/" + name + ".dbf";
        paths += " '" + path + "'";
        const std::string lines = EngineRows(table);
        rows += std::size_t(std::count(lines.begin(), lines.end(), '\n'));
        expected += "== " + path + "\n" + lines;
    }
    EXPECT_GT(rows, 100u);
    EXPECT_NE(expected.find("\nD "), std::string::npos);
    const std::string script = CatalogTest::root + "/rows.py";
    WriteFile(script, std::string(kDbfreadParser) + kPeerRows);
    const CommandResult peer = RunCommand("/usr/bin/python3 '" + script + "'" + paths + " 2>&1");
    ASSERT_EQ(peer.status, 0) << peer.out;
    EXPECT_EQ(peer.out, expected);
}

} // namespace maintenance_test
