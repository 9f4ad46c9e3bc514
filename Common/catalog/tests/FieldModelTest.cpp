// The catalog fields: the side tables' columns, the keyword field, fraction
// fields with their three columns, an index rebuilt from the table's own
// tag list, and field changes seen by another connection.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/SubTable.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <set>

namespace field_model_test {

using namespace cattest;

class CatalogFields : public OpenCatalogTest
{
protected:
    CDBAssetTable* Assets() { return manager->GetAssetTable(); }
    CDBFieldSetFieldTable* Fields() { return manager->GetFieldSetFieldTable(); }
    // Adds the fields and their columns of the Asset table; added lists them (borrowed).
    void AddWithColumns(std::initializer_list<CDBFieldSetFieldRec*> fields, CollectionClass<CDBFieldSetFieldRec>& added)
    {
        for (CDBFieldSetFieldRec* field : fields)
        {
            ASSERT_EQ(Fields()->AddRecord(*field, 1), DB_OK) << Narrow(field->DISP_NAME.GetString());
            added.Add(field->FLD_SET_ID, field);
        }
        ASSERT_EQ(Assets()->AddFieldColumns(&added), DB_OK);
    }
    // The folder of a new root "/" for the assets a test adds.
    void AddRootFolder(INT64& folder)
    {
        const INT64 root = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        ASSERT_EQ(manager->GetFolderTable()->FindRootFolder(root, folder), DB_OK);
    }
};

TEST_F(CatalogFields, describeEverySideTableColumnAndTheKeywordsWithoutOne)
{
    CollectionClass<CDBFieldSetFieldRec> fields;
    ASSERT_EQ(Fields()->GetRecordList(fields), DB_OK);
    std::map<INT64, std::set<std::string>> described;
    for (auto* f : fields.Items())
    {
        if (f->DATA_TYPE == FV_MULTI_LOOKUP || f->DATA_TYPE == FV_MULTI_STRING)
            continue;
        described[f->FS_TABL_ID].insert(f->COL_NAME);
        if (f->DATA_TYPE == FV_RATIONAL)
        {
            described[f->FS_TABL_ID].insert(f->COL_NAME + "-N");
            described[f->FS_TABL_ID].insert(f->COL_NAME + "-D");
        }
    }
    ASSERT_EQ(Assets()->GetSideTables().size(), 13u);
    for (const auto& [id, side] : Assets()->GetSideTables())
    {
        SCOPED_TRACE(side->Alias());
        std::set<std::string> columns;
        DATA4* data = side->GetData();
        for (int j = 1; j <= d4numFields(data); ++j)
            columns.insert(f4name(d4fieldJ(data, j)));
        // Every catalog field of the side table, plus its key and stamp.
        std::set<std::string> expected = described[id];
        expected.insert("ASSET_ID");
        expected.insert("TS");
        EXPECT_EQ(columns, expected);
        EXPECT_GT(columns.size(), 2u);
    }
    CDBFieldSetFieldRec keywords;
    ASSERT_EQ(Fields()->GetRecordByDisplayName(LoadCatalogString(22654), keywords), DB_OK);
    EXPECT_EQ(keywords.DATA_TYPE, FV_MULTI_STRING);
    EXPECT_EQ(keywords.FS_TABL_ID, 0);
    EXPECT_EQ(keywords.COL_NAME, "KEYWORDS");
    EXPECT_EQ(d4field(Assets()->GetData(), "KEYWORDS"), nullptr);
}

TEST_F(CatalogFields, keepAFractionInThreeColumnsThatDbfreadReads)
{
    CDBFieldSetFieldRec fraction, other;
    fraction.DISP_NAME = u"Aperture ratio";
    fraction.DATA_TYPE = FV_RATIONAL;
    other.DISP_NAME = u"Count";
    other.DATA_TYPE = FV_INTEGER;
    other.SIZE = 10;
    CollectionClass<CDBFieldSetFieldRec> added(false);
    ASSERT_NO_FATAL_FAILURE(AddWithColumns({&fraction, &other}, added));
    for (const std::string& name : {fraction.COL_NAME, fraction.COL_NAME + "-N", fraction.COL_NAME + "-D"})
        EXPECT_NE(Assets()->GetField(name.c_str()), nullptr) << name;

    INT64 folder = 0;
    ASSERT_NO_FATAL_FAILURE(AddRootFolder(folder));
    CDBAssetRec asset;
    asset.FOLDER_ID = folder;
    asset.FILE_TP_ID = 2;
    asset.NAME = u"a.jpg";
    asset.fieldValues = std::make_unique<CDBFieldValueRecMap>();
    auto* value = new CDBFieldValueRational(fraction.FLD_SET_ID);
    value->SetNumerator(3);
    value->SetDenominator(2);
    asset.fieldValues->Add(fraction.FLD_SET_ID, value);
    ASSERT_EQ(Assets()->AddRecord(asset), DB_OK);
    ASSERT_EQ(Assets()->Flush(), DB_OK);
    const CommandResult read = RunCommand(
        "/usr/bin/python3 -c '" + std::string(kDbfreadParser) +
        "\nfor r in dbfread.DBF(sys.argv[1], parserclass=Parser, ignore_missing_memofile=True):"
        "\n    print(r[sys.argv[2]], r[sys.argv[2] + \"-N\"], r[sys.argv[2] + \"-D\"])' '" +
        Folder("cat") + "Asset.dbf' " + fraction.COL_NAME);
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, "1.5 3 2\n");
    // Read back from the two integer columns.
    CDBAssetRec back;
    CDBIDVector wanted;
    wanted.Add(fraction.FLD_SET_ID);
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(Assets()->GetRecordByID(asset.ASSET_ID, mask, wanted, back, 1), DB_OK);
    auto* got = dynamic_cast<CDBFieldValueRational*>(back.fieldValues->Find(fraction.FLD_SET_ID));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetNumerator(), 3);
    EXPECT_EQ(got->GetDenominator(), 2);

    ASSERT_EQ(Assets()->RemoveFieldColumns(&added), DB_OK);
    for (const std::string& name :
         {fraction.COL_NAME, fraction.COL_NAME + "-N", fraction.COL_NAME + "-D", other.COL_NAME})
        EXPECT_EQ(d4field(Assets()->GetData(), name.c_str()), nullptr) << name;
    EXPECT_NE(d4field(Assets()->GetData(), "NAME"), nullptr);
}

// A row read keeps the fields of its usual columns for the next one: after
// columns are added and removed, the same row reads the same values.
TEST_F(CatalogFields, readAnAssetRowAlikeBeforeAndAfterColumnsAreAddedAndRemoved)
{
    INT64 folder = 0;
    ASSERT_NO_FATAL_FAILURE(AddRootFolder(folder));
    CDBAssetRec asset;
    asset.FOLDER_ID = folder;
    asset.FILE_TP_ID = 2;
    asset.NAME = u"kept name.jpg";
    asset.SORT_ORDER = 17;
    asset.writeMask[0] = ASSET_FOLDER_ID | ASSET_FILE_TP_ID | ASSET_NAME | ASSET_SORT_ORDER;
    ASSERT_EQ(Assets()->AddRecord(asset), DB_OK);
    const DWORD mask[2] = {ASSET_FOLDER_ID | ASSET_FILE_TP_ID | ASSET_NAME | ASSET_SORT_ORDER, 0};
    const auto read = [&] {
        CDBAssetRec back;
        EXPECT_EQ(Assets()->GetRecordByID(asset.ASSET_ID, mask, CDBIDVector(), back, 1), DB_OK);
        return Narrow(back.NAME.GetString()) + "|" + std::to_string(back.ASSET_ID) + "|" +
               std::to_string(back.FOLDER_ID) + "|" + std::to_string(back.FILE_TP_ID) + "|" +
               std::to_string(back.SORT_ORDER) + "|" + std::to_string(back.TS.value);
    };
    const std::string first = read();
    EXPECT_EQ(first.substr(0, first.find('|')), "kept name.jpg");
    CDBFieldSetFieldRec wide, count;
    wide.DISP_NAME = u"Long text";
    wide.DATA_TYPE = FV_STRING;
    wide.SIZE = 200;
    count.DISP_NAME = u"Count";
    count.DATA_TYPE = FV_INTEGER;
    count.SIZE = 10;
    CollectionClass<CDBFieldSetFieldRec> added(false);
    ASSERT_NO_FATAL_FAILURE(AddWithColumns({&wide, &count}, added));
    EXPECT_EQ(read(), first) << "after columns were added";
    ASSERT_EQ(Assets()->RemoveFieldColumns(&added), DB_OK);
    EXPECT_EQ(read(), first) << "after they were removed";
}

TEST_F(CatalogFields, giveAnIndexRebuiltFromTheTagListEqualToTheCreatedOne)
{
    INT64 folder = 0;
    ASSERT_NO_FATAL_FAILURE(AddRootFolder(folder));
    for (int i = 0; i < 30; ++i)
    {
        CDBAssetRec asset;
        asset.FOLDER_ID = folder;
        asset.FILE_TP_ID = 2;
        asset.NAME = Widen("n" + std::to_string((i * 7) % 30) + ".jpg");
        asset.RATING = i % 6;
        asset.writeMask[0] = ASSET_RATING;
        ASSERT_EQ(Assets()->AddRecord(asset), DB_OK);
    }
    std::vector<std::string> tags;
    for (TAG4* tag = d4tagNext(Assets()->GetData(), nullptr); tag; tag = d4tagNext(Assets()->GetData(), tag))
        tags.push_back(t4alias(tag));
    ASSERT_EQ(tags.size(), 18u);
    auto dump = [&] {
        std::string all;
        for (const std::string& tag : tags)
            for (const char* type : {"num", "char"})
            {
                const CommandResult run = RunCommand("index_dump --type " + std::string(type) + " '" + Folder("cat") +
                                                     "Asset.cdx' " + tag + " 2>&1");
                all += tag + " " + type + " " + std::to_string(run.status) + "\n" + run.out;
            }
        return all;
    };
    const std::string created = dump();
    // The index is lost; the next connection rebuilds it from the tag list
    // when it opens the table, at its first use.
    core.reset();
    ASSERT_EQ(std::remove((Folder("cat") + "Asset.cdx").c_str()), 0);
    core = Connect("cat");
    ASSERT_NE(core, nullptr);
    manager = core->GetTableManager();
    ASSERT_TRUE(manager->GetAssetTable()->IsOpen());
    EXPECT_EQ(dump(), created);
    INT64 found = 0;
    EXPECT_EQ(manager->GetAssetTable()->FindAssetByFolderAndName(folder, u"n7.jpg", found), DB_OK);
}

TEST_F(CatalogFields, addedEditedAndDeletedAreSeenByAnotherConnection)
{
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBFieldSetFieldTable* theirs = other->GetTableManager()->GetFieldSetFieldTable();
    CollectionClass<CDBFieldSetFieldRec> before;
    ASSERT_EQ(theirs->GetRecordList(before), DB_OK);

    CDBFieldSetFieldRec field;
    field.DISP_NAME = u"Lens serial";
    field.DATA_TYPE = FV_STRING;
    field.SIZE = 20;
    ASSERT_EQ(Fields()->AddRecord(field, 1), DB_OK);
    CDBFieldSetFieldRec seen;
    ASSERT_EQ(theirs->GetRecordByDisplayName(u"Lens serial", seen), DB_OK);
    EXPECT_EQ(seen.FLD_SET_ID, field.FLD_SET_ID);

    ASSERT_EQ(Fields()->UpdateClientID(field, 4242), DB_OK);
    ASSERT_EQ(theirs->GetRecordByID(field.FLD_SET_ID, seen), DB_OK);
    EXPECT_EQ(seen.CLIENT_ID, 4242);

    ASSERT_EQ(Fields()->DeleteRecord(field.FLD_SET_ID), DB_OK);
    EXPECT_EQ(theirs->GetRecordByID(field.FLD_SET_ID, seen), DB_NOT_FOUND);
    CollectionClass<CDBFieldSetFieldRec> after;
    ASSERT_EQ(theirs->GetRecordList(after), DB_OK);
    EXPECT_EQ(after.GetCount(), before.GetCount());
}

} // namespace field_model_test
