// The field-set interface: fields added and deleted with their Asset
// columns (and brought back whole when a step fails), definitions and
// their joins, and the client-ID maps.
#include "CatalogTestSupport.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/LookupListTables.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"

#include <algorithm>
#include <cstdio>

namespace field_set_interface_test {

using namespace cattest;

namespace
{
std::string ColumnOf(INT64 id)
{
    char name[32];
    std::snprintf(name, sizeof name, "COL%05lld", static_cast<long long>(id));
    return name;
}

CDBFieldSetFieldRec Field(const char16_t* name, int type, int size = 0, BYTE indexed = 255)
{
    CDBFieldSetFieldRec field;
    field.DISP_NAME = name;
    field.DATA_TYPE = type;
    field.SIZE = size;
    field.IS_INDEXED = indexed;
    return field;
}
} // namespace

class AFieldSetInterface : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("cat");
        ASSERT_EQ(connection.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE),
                  DB_OK);
    }
    void TearDown() override
    {
        connection.Disconnect();
        CatalogTest::TearDown();
    }
    CDBFieldSetInterface* Fields() { return connection.GetFieldSetInterface(); }
    CDBTableManager* Tables() { return connection.GetCore()->GetTableManager(); }
    bool HasColumn(const std::string& name)
    {
        return d4field(Tables()->GetAssetTable()->GetData(), name.c_str());
    }
    bool FieldLive(INT64 id)
    {
        CDBFieldSetFieldRec record;
        return Fields()->GetFieldSetFieldInfo(id, &record) == DB_OK;
    }

    CDBConnection connection;
};

TEST_F(AFieldSetInterface, refusesStringsTooLongForTheirIndex)
{
    struct Case
    {
        int size;
        BYTE indexed;
        int expected;
    };
    const Case cases[] = {
        {120, 1, DB_OK}, {121, 1, DB_STRING_TOO_LONG}, {127, 255, DB_OK}, {128, 255, DB_STRING_TOO_LONG},
        {500, 0, DB_OK},
    };
    for (const Case& c : cases)
    {
        const CString name = Widen("Text " + std::to_string(c.size) + "/" + std::to_string(c.indexed));
        CDBFieldSetFieldRec field = Field(name.GetString(), FV_STRING, c.size, c.indexed);
        EXPECT_EQ(Fields()->AddFieldSetFields(&field, 1, nullptr, 0), c.expected)
            << c.size << "/" << int(c.indexed);
        if (c.expected == DB_OK)
        {
            EXPECT_TRUE(HasColumn(field.COL_NAME)) << field.COL_NAME;
            EXPECT_EQ(d4tag(Tables()->GetAssetTable()->GetData(), field.COL_NAME.c_str()) != nullptr,
                      c.indexed == 1)
                << "a tag only for a field indexed 1";
        }
        else
            EXPECT_EQ(field.FLD_SET_ID, 0) << "nothing added";
    }
}

TEST_F(AFieldSetInterface, namesTheColumnAfterTheNewFieldID)
{
    // A catalog whose field table starts again from 1.
    connection.Disconnect();
    {
        CODE4 code;
        code4init(&code);
        code.accessMode = OPEN4DENY_RW;
        DATA4* fields = d4open(&code, (Folder("cat") + "FieldSetField").c_str());
        ASSERT_NE(fields, nullptr);
        ASSERT_EQ(d4zap(fields, 1, 1000000), r4success);
        code4initUndo(&code);
        // Its key's auto-increment counter (descriptor bytes 19-22 and
        // 24-27) back to the start.
        const std::string path = Folder("cat") + "FieldSetField.dbf";
        std::string bytes = ReadFile(path);
        bool found = false;
        for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0D'; at += 32)
            if (bytes.compare(at, 10, "FLD_SET_ID") == 0)
            {
                std::fill(bytes.begin() + long(at) + 19, bytes.begin() + long(at) + 23, '\0');
                std::fill(bytes.begin() + long(at) + 24, bytes.begin() + long(at) + 28, '\0');
                found = true;
            }
        ASSERT_TRUE(found);
        WriteFile(path, bytes);
    }
    ASSERT_EQ(connection.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE),
              DB_OK);
    CDBFieldSetFieldRec field = Field(u"Lens", FV_STRING, 40);
    ASSERT_EQ(Fields()->AddFieldSetFields(&field, 1, nullptr, 0), DB_OK);
    EXPECT_EQ(field.COL_NAME, ColumnOf(field.FLD_SET_ID));
    EXPECT_EQ(field.FLD_SET_ID, 1) << "numbering starts again in an emptied table";
    EXPECT_EQ(field.COL_NAME, "COL00001");
    EXPECT_TRUE(HasColumn(field.COL_NAME));
    CDBFieldSetFieldRec read;
    ASSERT_EQ(Fields()->GetFieldSetFieldInfo(u"Lens", &read), DB_OK);
    EXPECT_EQ(read.COL_NAME, field.COL_NAME);
    EXPECT_EQ(Fields()->GetFieldSetFieldInfo(u"lens", &read), DB_NOT_FOUND)
        << "display names compare exactly";
}

TEST_F(AFieldSetInterface, addsAndRemovesTheThreeColumnsOfARationalField)
{
    CDBFieldSetFieldRec field = Field(u"Exposure", FV_RATIONAL, 16);
    field.DECIMALS = 6;
    ASSERT_EQ(Fields()->AddFieldSetFields(&field, 1, nullptr, 0), DB_OK);
    for (const char* suffix : {"", "-N", "-D"})
        EXPECT_TRUE(HasColumn(field.COL_NAME + suffix)) << suffix;
    ASSERT_EQ(Fields()->DeleteFieldSetFields(&field.FLD_SET_ID, 1), DB_OK);
    for (const char* suffix : {"", "-N", "-D"})
        EXPECT_FALSE(HasColumn(field.COL_NAME + suffix)) << suffix;
    EXPECT_FALSE(FieldLive(field.FLD_SET_ID));
}

TEST_F(AFieldSetInterface, removesADateFieldWithItsCompanionAndAnyFieldWithItsRow)
{
    CDBFieldSetFieldRec date = Field(u"Shot", FV_DATETIME), offset = Field(u"Offset", FV_INTEGER, 10);
    CDBFieldSetFieldPair pair{0, &date, &offset};
    ASSERT_EQ(Fields()->AddFieldSetFields(nullptr, 0, &pair, 1), DB_OK);
    EXPECT_EQ(date.REL_ID, offset.FLD_SET_ID);
    EXPECT_EQ(offset.REL_ID, date.FLD_SET_ID);
    EXPECT_TRUE(HasColumn(date.COL_NAME) && HasColumn(offset.COL_NAME));
    ASSERT_EQ(Fields()->DeleteFieldSetFields(&date.FLD_SET_ID, 1), DB_OK);
    EXPECT_FALSE(FieldLive(date.FLD_SET_ID) || FieldLive(offset.FLD_SET_ID));
    EXPECT_FALSE(HasColumn(date.COL_NAME) || HasColumn(offset.COL_NAME)) << "rows and columns go together";

    CDBFieldSetFieldRec main = Field(u"Main", FV_INTEGER, 10), other = Field(u"Other", FV_INTEGER, 10);
    CDBFieldSetFieldPair second{0, &main, &other};
    ASSERT_EQ(Fields()->AddFieldSetFields(nullptr, 0, &second, 1), DB_OK);
    ASSERT_EQ(Fields()->DeleteFieldSetFields(&main.FLD_SET_ID, 1), DB_OK);
    EXPECT_FALSE(FieldLive(main.FLD_SET_ID));
    EXPECT_FALSE(HasColumn(main.COL_NAME)) << "a field without its row has no column either";
    EXPECT_TRUE(FieldLive(other.FLD_SET_ID) && HasColumn(other.COL_NAME))
        << "a companion of a non-date field stays";
}

TEST_F(AFieldSetInterface, bringsBackEveryRowWhenADeletionFails)
{
    CDBFieldSetFieldRec first = Field(u"First", FV_INTEGER, 10), second = Field(u"Second", FV_STRING, 20);
    CDBFieldSetFieldRec both[] = {first, second};
    ASSERT_EQ(Fields()->AddFieldSetFields(both, 2, nullptr, 0), DB_OK);
    CDBFieldSetDefnRec group;
    group.NAME = "Group";
    ASSERT_EQ(Fields()->AddFieldSetDefn(&group), DB_OK);
    INT64 join = 0;
    ASSERT_EQ(Fields()->AddFieldToFieldDefn(both[0].FLD_SET_ID, group.FSD_ID, &join), DB_OK);
    // The list's last ID names no field: what was removed for the first
    // two (rows, join) comes back and every column stays.
    const INT64 ids[] = {both[0].FLD_SET_ID, both[1].FLD_SET_ID, 999999};
    EXPECT_EQ(Fields()->DeleteFieldSetFields(ids, 3), DB_NOT_FOUND);
    EXPECT_TRUE(FieldLive(both[0].FLD_SET_ID) && FieldLive(both[1].FLD_SET_ID));
    EXPECT_TRUE(HasColumn(both[0].COL_NAME) && HasColumn(both[1].COL_NAME));
    CollectionClass<CDBFieldSetFieldRec> members;
    ASSERT_EQ(Fields()->GetFieldSetFieldList(group.FSD_ID, &members), DB_OK);
    EXPECT_EQ(members.GetCount(), 1u) << "the join came back";
}

TEST_F(AFieldSetInterface, changesTheStructureOnlyWhenExclusive)
{
    connection.Disconnect();
    CDBConnection shared;
    ASSERT_EQ(shared.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_SHARED), DB_OK);
    CDBFieldSetFieldRec field = Field(u"x", FV_INTEGER, 10);
    EXPECT_EQ(shared.GetFieldSetInterface()->AddFieldSetFields(&field, 1, nullptr, 0), DB_NEEDS_EXCLUSIVE);
    EXPECT_EQ(shared.GetFieldSetInterface()->AddFieldSetFields(nullptr, 0, nullptr, 0), DB_NEEDS_EXCLUSIVE);
    EXPECT_EQ(shared.GetFieldSetInterface()->DeleteFieldSetFields(nullptr, 0), DB_NEEDS_EXCLUSIVE);
}

TEST_F(AFieldSetInterface, deletesADefinitionInUseOnlyWhenForcedAndKeepsItsFields)
{
    CDBFieldSetFieldRec field = Field(u"Member", FV_INTEGER, 10);
    ASSERT_EQ(Fields()->AddFieldSetFields(&field, 1, nullptr, 0), DB_OK);
    CDBFieldSetDefnRec group;
    group.NAME = "Camera";
    group.CLIENT_ID = 91001;
    ASSERT_EQ(Fields()->AddFieldSetDefn(&group), DB_OK);
    INT64 fieldJoin = 0, typeJoin = 0;
    ASSERT_EQ(Fields()->AddFieldToFieldDefn(field.FLD_SET_ID, group.FSD_ID, &fieldJoin), DB_OK);
    EXPECT_EQ(Fields()->AddFieldToFieldDefn(field.FLD_SET_ID, group.FSD_ID, &fieldJoin), DB_EXISTS);
    EXPECT_EQ(Fields()->AddFieldToFieldDefn(field.FLD_SET_ID, 999999, &fieldJoin), DB_NOT_FOUND);
    ASSERT_EQ(Fields()->AddFieldSetDefnToFileType(group.FSD_ID, 2, &typeJoin), DB_OK);
    EXPECT_EQ(Fields()->AddFieldSetDefnToFileType(group.FSD_ID, 2, &typeJoin), DB_EXISTS);
    EXPECT_EQ(Fields()->AddFieldSetDefnToFileType(group.FSD_ID, 999999, &typeJoin), DB_JOIN_TARGET_MISSING);
    CDBIDVector forType;
    ASSERT_EQ(Fields()->GetFieldSetDefnListForFileType(2, &forType), DB_OK);
    EXPECT_TRUE(forType.Contains(group.FSD_ID));

    EXPECT_EQ(Fields()->DeleteFieldSetDefn(group.FSD_ID, 0), DB_IN_USE);
    CollectionClass<CDBFieldSetDefnRec> groups;
    ASSERT_EQ(Fields()->GetFieldSetDefnList(&groups), DB_OK);
    EXPECT_NE(groups.Find(group.FSD_ID), nullptr);
    ASSERT_EQ(Fields()->DeleteFieldSetDefn(group.FSD_ID, 1), DB_OK);
    CollectionClass<CDBFieldSetDefnRec> after;
    ASSERT_EQ(Fields()->GetFieldSetDefnList(&after), DB_OK);
    EXPECT_EQ(after.Find(group.FSD_ID), nullptr);
    forType.RemoveAll();
    ASSERT_EQ(Fields()->GetFieldSetDefnListForFileType(2, &forType), DB_OK);
    EXPECT_FALSE(forType.Contains(group.FSD_ID));
    EXPECT_TRUE(FieldLive(field.FLD_SET_ID));
    EXPECT_EQ(Fields()->RemoveFieldFromDefn(fieldJoin), DB_NOT_FOUND);
}

TEST_F(AFieldSetInterface, editsADefinitionOnlyFromItsLatestRead)
{
    CDBFieldSetDefnRec group;
    group.NAME = "Before";
    ASSERT_EQ(Fields()->AddFieldSetDefn(&group), DB_OK);
    CDBFieldSetDefnRec stale = group;
    group.NAME = "After";
    ASSERT_EQ(Fields()->EditFieldSetDefn(&group), DB_OK);
    stale.NAME = "Lost";
    EXPECT_EQ(Fields()->EditFieldSetDefn(&stale), DB_CHANGED);
    CollectionClass<CDBFieldSetDefnRec> groups;
    ASSERT_EQ(Fields()->GetFieldSetDefnList(&groups), DB_OK);
    EXPECT_EQ(groups.Find(group.FSD_ID)->NAME, "After");
    EXPECT_EQ(Fields()->GetFieldSetDefnList(nullptr), DB_BAD_ARGUMENT);
}

TEST_F(AFieldSetInterface, mapsClientIDsToTheFirstFieldAndListsTheirLookupLists)
{
    struct Case
    {
        const char16_t* name;
        int client;
        INT64 list;
    };
    const Case cases[] = {
        {u"zero", 0, 3}, {u"five", 90005, 0}, {u"five again", 90005, 4}, {u"seven", 90007, 0}};
    std::vector<INT64> ids;
    for (const Case& c : cases)
    {
        CDBFieldSetFieldRec field = Field(c.name, FV_INTEGER, 10);
        field.CLIENT_ID = c.client;
        field.LUL_ID = c.list;
        ASSERT_EQ(Fields()->AddFieldSetFields(&field, 1, nullptr, 0), DB_OK);
        ids.push_back(field.FLD_SET_ID);
    }
    std::map<int, CDBFieldIDAndType> map;
    std::vector<std::pair<int, INT64>> lists;
    ASSERT_EQ(Fields()->GetFieldSetFieldIDsOrderByClientID(&map, &lists), DB_OK);
    ASSERT_TRUE(map.count(90005) && map.count(90007));
    EXPECT_EQ(map[90005].fieldID, ids[1]) << "the first of two in client order";
    EXPECT_EQ(map[90007].fieldID, ids[3]);
    EXPECT_EQ(map.count(0), 0u);
    int listsOfOurs = 0;
    for (const auto& [client, list] : lists)
    {
        EXPECT_NE(client, 0);
        if (client == 90005)
        {
            EXPECT_EQ(list, 4);
            ++listsOfOurs;
        }
    }
    EXPECT_EQ(listsOfOurs, 1);

    CDBFieldSetFieldRec record;
    ASSERT_EQ(Fields()->GetFieldSetFieldInfo(ids[0], &record), DB_OK);
    ASSERT_EQ(Fields()->UpdateClientID(&record, 90009), DB_OK);
    EXPECT_EQ(record.CLIENT_ID, 90009);
    map.clear();
    lists.clear();
    ASSERT_EQ(Fields()->GetFieldSetFieldIDsOrderByClientID(&map, &lists), DB_OK);
    EXPECT_EQ(map[90009].fieldID, ids[0]);
}

TEST_F(AFieldSetInterface, removesFileTypeJoinsOneAllOrEveryOne)
{
    CDBFieldSetDefnRec a, b;
    a.NAME = "A";
    b.NAME = "B";
    ASSERT_EQ(Fields()->AddFieldSetDefn(&a), DB_OK);
    ASSERT_EQ(Fields()->AddFieldSetDefn(&b), DB_OK);
    INT64 aJoin = 0, bJoin = 0;
    ASSERT_EQ(Fields()->AddFieldSetDefnToFileType(a.FSD_ID, 2, &aJoin), DB_OK);
    ASSERT_EQ(Fields()->AddFieldSetDefnToFileType(b.FSD_ID, 2, &bJoin), DB_OK);
    ASSERT_EQ(Fields()->RemoveFieldSetDefnFromFileType(aJoin), DB_OK);
    EXPECT_EQ(Fields()->RemoveFieldSetDefnFromFileType(aJoin), DB_NOT_FOUND);
    CDBIDVector left;
    ASSERT_EQ(Fields()->GetFieldSetDefnListForFileType(2, &left), DB_OK);
    EXPECT_FALSE(left.Contains(a.FSD_ID));
    EXPECT_TRUE(left.Contains(b.FSD_ID));
    ASSERT_EQ(Fields()->RemoveAllFieldSetDefnForFileType(2), DB_OK);
    left.RemoveAll();
    ASSERT_EQ(Fields()->GetFieldSetDefnListForFileType(2, &left), DB_OK);
    EXPECT_EQ(left.GetCount(), 0);

    ASSERT_EQ(Fields()->AddFieldSetDefnToFileTypeDirect(a.FSD_ID, 2), DB_OK);
    ASSERT_EQ(Fields()->DeleteFSDefnFTJoinRecs(), DB_OK);
    EXPECT_EQ(d4recCount(Tables()->GetJoinFieldSetFileTypeTable()->GetData()), 0) << "packed";
}

} // namespace field_set_interface_test
