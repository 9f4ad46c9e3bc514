// A new catalog: every table file with its columns in order and its tags, the
// first rows, "ver.bin"; its tables read back by peers.
#include "CatalogTestSupport.h"

#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>

namespace new_catalog_test {

using namespace cattest;

namespace
{
struct Column
{
    const char* name;
    char type;
    int len;
    int dec;
};

struct TableSchema
{
    const char* stem;
    std::vector<Column> columns;
    std::vector<const char*> tags;
};

// The key column and "TS" close every table; the two ID tags close its tags.
std::vector<TableSchema> ExpectedSchemas()
{
    auto keyed = [](const char* key) { return std::vector<Column>{{key, 'B', 8, 0}, {"TS", '7', 8, 0}}; };
    auto table = [&](const char* stem, std::vector<Column> columns, const char* key, std::vector<const char*> tags) {
        for (const Column& c : keyed(key))
            columns.push_back(c);
        tags.push_back("ID_TAG");
        tags.push_back("ID_ND_TAG");
        return TableSchema{stem, columns, tags};
    };
    return {
        table("Config",
              {{"MAJOR_VER", 'I', 4, 0}, {"MINOR_VER", 'I', 4, 0}, {"PATCH_VER", 'I', 4, 0}, {"ATTRS", 'I', 4, 0},
               {"BKUP_N_DT", '7', 8, 0}, {"BKUP_N_DYS", 'I', 4, 0}, {"BKUP_I_CNT", 'I', 4, 0}},
              "CONF_ID", {}),
        table("FolderRoot",
              {{"NAME", 'C', 1040, 0}, {"DISC_ID", 'C', 255, 0}, {"ROOT_TYPE", 'C', 255, 0},
               {"SYS_PATH", 'C', 1040, 0}, {"DB_RT_PATH", 'C', 600, 0}, {"VOL_NAME", 'C', 64, 0},
               {"FS_TYPE", 'C', 32, 0}},
              "FOLD_RT_ID", {}),
        table("Folder",
              {{"NAME", 'C', 780, 0}, {"FOLD_RT_ID", 'B', 8, 0}, {"PRNT_ID", 'B', 8, 0}, {"FOLDR_TYPE", 'I', 4, 0},
               {"IS_EXCLUDE", 'I', 4, 0}, {"LASTSCANDT", '7', 8, 0}, {"LAST_PLUS", '7', 8, 0}, {"ATTRS", 'I', 4, 0},
               {"SORT", 'I', 4, 0}, {"ISSORTREV", 'I', 4, 0}, {"GROUPSET", 'I', 4, 0}, {"ISGROUPREV", 'I', 4, 0},
               {"GROUPRES", 'I', 4, 0}},
              "FOLDER_ID", {"NAME_TAG", "FR_IT_TAG", "PRID_TAG", "FR_PR_TAG"}),
        table("BackupRoot", {{"BKR_NAME", 'M', 4, 0}, {"BKR_LOC", 'M', 4, 0}, {"BKR_TYPE", 'I', 4, 0},
                             {"BKR_FLDR", 'M', 4, 0}},
              "BKR_ID", {}),
        table("BackupUnit",
              {{"BKR_ID", 'B', 8, 0}, {"BKU_LOC", 'M', 4, 0}, {"BKU_DATE", '7', 8, 0}, {"BKU_TYPE", 'I', 4, 0},
               {"BKU_LBL", 'M', 4, 0}, {"BKU_SRL", 'I', 4, 0}, {"BKU_SPAN", 'B', 8, 0}},
              "BKU_ID", {"ROOT_TAG", "DATE_TAG"}),
        table("JoinBackupAsset", {{"BKU_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"BKJ_LOC", 'M', 4, 0}}, "ID",
              {"BK_ID_TAG", "ASS_ID_TAG"}),
        table("CategoryRoot", {{"NAME", 'C', 255, 0}, {"ICON_ID", 'I', 4, 0}}, "CAT_ROOTID", {}),
        table("Category",
              {{"NAME", 'C', 255, 0}, {"CAT_ROOTID", 'B', 8, 0}, {"PRNT_ID", 'B', 8, 0}, {"ATTRIBS", 'I', 4, 0},
               {"IS_EXCLUDE", 'I', 4, 0}},
              "CAT_ID", {"CR_ID_TAG", "PRID_TAG", "CR_PR_TAG"}),
        table("JoinCategoryAsset", {{"CAT_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"SORT_ORDER", 'I', 4, 0}}, "ID",
              {"CAT_ID_TAG", "ASS_ID_TAG", "CAJ_TAG", "CAJDELTAG"}),
        table("LookupList",
              {{"NAME", 'C', 255, 0}, {"KEY_NAME", 'C', 255, 0}, {"VALUE_NAME", 'C', 255, 0},
               {"IS_KEY_HD", 'I', 4, 0}, {"IS_KEY_AT", 'I', 4, 0}},
              "LUL_ID", {}),
        table("LookupListItem", {{"LUL_ID", 'B', 8, 0}, {"KEY", 'C', 255, 0}, {"VALUE", 'C', 255, 0}}, "LLITEM_ID",
              {"LL_ID_TAG"}),
        table("LookupValueItem",
              {{"FLD_SET_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"LLITEM_ID", 'B', 8, 0},
               {"FSF_LLI_CB", 'C', 38, 0}},
              "LV_ITEM_ID",
              {"FSF_ID_TAG", "ASS_ID_TAG", "LLI_ID_TAG", "AFSFID_TAG", "AID_ND_TAG", "LLIT_ND_TG", "FSF_LLI_TG"}),
        table("FieldSetTable", {{"NAME", 'C', 240, 0}}, "FS_TABL_ID", {"NAME_TAG"}),
        table("FieldSetDefn", {{"NAME", 'C', 255, 0}, {"CLIENT_ID", 'I', 4, 0}}, "FSD_ID", {"FSC_ID_TAG"}),
        table("FieldSetField",
              {{"COL_NAME", 'C', 10, 0}, {"DISP_NAME", 'C', 100, 0}, {"DATA_TYPE", 'I', 4, 0}, {"LUL_ID", 'B', 8, 0},
               {"REL_ID", 'B', 8, 0}, {"FS_TABL_ID", 'B', 8, 0}, {"CLIENT_ID", 'I', 4, 0}, {"SIZE", 'I', 4, 0},
               {"DECIMALS", 'I', 4, 0}, {"ATTRS", 'I', 4, 0}, {"IS_INDEXED", 'I', 4, 0}, {"IS_FULLTXT", 'I', 4, 0}},
              "FLD_SET_ID", {"D_NAME_TAG", "LL_ID_TAG", "REL_ID_TAG", "FSC_ID_TAG"}),
        table("JoinFieldDefn", {{"FLD_SET_ID", 'B', 8, 0}, {"FSD_ID", 'B', 8, 0}}, "ID", {"FSF_ID_TAG", "FSD_ID_TAG"}),
        table("JoinFieldSetFileType", {{"FSD_ID", 'B', 8, 0}, {"FILE_TP_ID", 'B', 8, 0}}, "ID",
              {"FSD_ID_TAG", "FTYPID_TAG"}),
        table("ThumbDefn",
              {{"WIDTH", 'I', 4, 0}, {"HEIGHT", 'I', 4, 0}, {"QUALITY", 'I', 4, 0}, {"DIB_TYPE", 'I', 4, 0}},
              "THM_DEF_ID", {}),
        table("DateInfo", {{"DATEINFDTE", 'D', 8, 0}, {"DESC", 'C', 255, 0}, {"ASSET_ID", 'B', 8, 0}}, "DATEINFOID",
              {"DATE_TAG", "ASS_ID_TAG"}),
        table("FileType", {{"NAME", 'C', 40, 0}, {"EXT_LIST", 'C', 200, 0}}, "FILE_TP_ID", {}),
        table("AssetType", {{"NAME", 'C', 20, 0}, {"DESCR", 'C', 80, 0}}, "ASST_TP_ID", {"NAME_TAG"}),
        table("JoinAssetTypeFileType", {{"FILE_TP_ID", 'B', 8, 0}, {"ASST_TP_ID", 'B', 8, 0}}, "ID",
              {"ATYPID_TAG", "FTYPID_TAG"}),
        table("SyncDevice",
              {{"NAME", 'C', 80, 0}, {"DEV_IDENT", 'C', 40, 0}, {"IS_PUSH", 'I', 4, 0}, {"IS_PULL", 'I', 4, 0},
               {"LSYNC_INFO", 'C', 40, 0}, {"SYNC_RULES", 'X', 4, 0}, {"SYNC_RSIZE", 'I', 4, 0}},
              "SYNCDEV_ID", {"SYD_IF_TAG"}),
        table("JoinSyncDeviceAsset",
              {{"SYNCDEV_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"FOLDER_ID", 'B', 8, 0},
               {"IS_DELETED", 'I', 4, 0}, {"DEVFILEPTH", 'M', 4, 0}, {"DEVFILEDTE", '7', 8, 0}},
              "ID", {"SYD_ID_TAG", "ASS_ID_TAG", "SAJ_TAG"}),
        table("Activity",
              {{"ACT_TYPE", 'I', 4, 0}, {"DESCR", 'C', 40, 0}, {"ACT_PLUGIN", 'C', 255, 0}, {"ACT_INFO", 'M', 4, 0}},
              "ACT_ID", {}),
        table("JoinActivityAsset",
              {{"ACT_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"ACT_DATE", '7', 8, 0}, {"ACT_INFO", 'M', 4, 0}},
              "ID", {"ACT_ID_TAG", "ASS_ID_TAG", "ACT_DT_TAG", "AAJ_TAG"}),
        table("FTSWordTable", {{"FTSWORD", 'C', 40, 0}}, "FTSWORD_ID", {"FTSWORDTAG"}),
        table("JoinAssetFTSWordTable", {{"FTSWORD_ID", 'B', 8, 0}, {"ASSET_ID", 'B', 8, 0}, {"FLD_SET_ID", 'B', 8, 0}},
              "JAFTS_ID", {"FTS_ID_TAG", "ASS_ID_TAG", "JASWFSFTAG"}),
        table("Thumb1",
              {{"ASSET_ID", 'B', 8, 0}, {"THUMBNAIL", 'X', 4, 0}, {"CRC", 'I', 4, 0}, {"SIZE", 'I', 4, 0},
               {"WIDTH", 'I', 4, 0}, {"HEIGHT", 'I', 4, 0}, {"QUALITY", 'I', 4, 0}, {"CLR_TRFM", 'I', 4, 0},
               {"IS_EMBED", 'I', 4, 0}},
              "THUMB_ID", {"ASS_ID_TAG", "AID_ND_TAG"}),
    };
}

const std::vector<Column> kAssetColumns = {
    {"NAME", 'C', 781, 0},       {"FOLDER_ID", 'B', 8, 0},    {"FILE_TP_ID", 'B', 8, 0},  {"SIZE", 'B', 8, 0},
    {"WIDTH", 'I', 4, 0},        {"HEIGHT", 'I', 4, 0},       {"BPP", 'I', 4, 0},         {"IMAGE_TYPE", 'B', 8, 0},
    {"NUM_PAGES", 'I', 4, 0},    {"ISREADONLY", 'I', 4, 0},   {"ISHIDDEN", 'I', 4, 0},    {"HASASAUDIO", 'I', 4, 0},
    {"HASEMCPROF", 'I', 4, 0},   {"HASEXIFSCN", 'I', 4, 0},   {"SORT_ORDER", 'I', 4, 0},  {"CAPTION", 'M', 4, 0},
    {"RATING", 'I', 4, 0},       {"NOTES", 'M', 4, 0},        {"AUTHOR", 'M', 4, 0},      {"FTMODIFIED", '7', 8, 0},
    {"FTCREATED", '7', 8, 0},    {"FTACCESSED", '7', 8, 0},   {"VORDATE", '7', 8, 0},     {"EXIFDATE", '7', 8, 0},
    {"LMTSCNCMPL", '7', 8, 0},   {"RECCREDATE", '7', 8, 0},   {"CRC", 'I', 4, 0},         {"ATTRS", 'I', 4, 0},
    {"RPP", 'M', 4, 0},          {"RAWDATE", '7', 8, 0},      {"RPPUSED", 'I', 4, 0},     {"ISTHMBROT", 'I', 4, 0},
    {"TAGGED", 'I', 4, 0},       {"RSVDBOOL1", 'I', 4, 0},    {"RSVDBOOL2", 'I', 4, 0},   {"RSVDBOOL3", 'I', 4, 0},
    {"RSVDMEMO1", 'M', 4, 0},    {"RSVDINT1", 'I', 4, 0},     {"RSVDINT2", 'I', 4, 0},    {"RSVDINT3", 'I', 4, 0},
    {"VORDBUPOFF", 'I', 4, 0},   {"HASVORDBSC", 'I', 4, 0},   {"IMGEDITED", 'I', 4, 0},   {"DEVELOPED", 'I', 4, 0},
    {"VORONLINE", 'I', 4, 0},    {"ASSET_ID", 'B', 8, 0},     {"TS", '7', 8, 0},
};

const std::vector<const char*> kAssetTags = {
    "NAME_TAG",   "F_ID_TAG",  "FTYPID_TAG", "IMAGE_TYPE", "SORT_ORDER", "RATING",     "FTMODIFIED",
    "FTCREATED",  "FTACCESSED", "VORDATE",   "EXIFDATE",   "RECCREDATE", "TAGGEDTAG",  "DBUPOFFTAG",
    "HASDBSCTAG", "ONLINE_TAG", "ID_TAG",    "ID_ND_TAG"};

class ANewCatalog : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        code4init(&code);
        code.errOpen = 0;
    }
    void TearDown() override
    {
        code4initUndo(&code);
        CatalogTest::TearDown();
    }
    DATA4* OpenTable(const std::string& stem)
    {
        DATA4* data = d4open(&code, (Folder("cat") + stem).c_str());
        EXPECT_NE(data, nullptr) << stem << ": " << error4text(&code);
        return data;
    }
    // In the index's own order (the compound index keeps its tags sorted by name).
    static std::vector<std::string> TagNames(DATA4* data)
    {
        std::vector<std::string> names;
        for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag))
            names.push_back(t4alias(tag));
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<const char*> tags)
    {
        std::vector<std::string> names(tags.begin(), tags.end());
        std::sort(names.begin(), names.end());
        return names;
    }
    CODE4 code;
};

std::string ExpectedDbfread(const std::vector<Column>& columns)
{
    std::string out;
    for (const Column& c : columns)
    {
        out += std::string(c.name) + " " + std::string(1, c.type) + " " +
               std::to_string(c.len) + " " + std::to_string(c.dec) + "\n";
    }
    return out;
}
} // namespace

TEST_F(ANewCatalog, holdsEveryTableWithItsColumnsInOrderAndItsTags)
{
    for (const TableSchema& expected : ExpectedSchemas())
    {
        SCOPED_TRACE(expected.stem);
        DATA4* data = OpenTable(expected.stem);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(d4numFields(data), int(expected.columns.size()));
        for (int j = 0; j < d4numFields(data); ++j)
        {
            FIELD4* f = d4fieldJ(data, j + 1);
            EXPECT_STREQ(f4name(f), expected.columns[j].name);
            EXPECT_EQ(f4type(f), expected.columns[j].type) << f4name(f);
            EXPECT_EQ(f4len(f), expected.columns[j].len) << f4name(f);
        }
        EXPECT_EQ(TagNames(data), Sorted(expected.tags));
        d4close(data);
    }
    DATA4* asset = OpenTable("Asset");
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(d4numFields(asset), 47);
    for (int j = 0; j < 47; ++j)
    {
        FIELD4* f = d4fieldJ(asset, j + 1);
        EXPECT_STREQ(f4name(f), kAssetColumns[j].name);
        EXPECT_EQ(f4type(f), kAssetColumns[j].type) << f4name(f);
        EXPECT_EQ(f4len(f), kAssetColumns[j].len) << f4name(f);
    }
    EXPECT_EQ(TagNames(asset), Sorted(kAssetTags));
}

TEST_F(ANewCatalog, writesVersionOneSevenZeroIntoVerBin)
{
    const std::string bytes = ReadFile(Folder("cat") + "ver.bin");
    const std::string expected{"\x01\0\0\0\x07\0\0\0\0\0\0\0", 12};
    EXPECT_EQ(bytes, expected);
}

// python3-dbfread reads every table's columns as we wrote them, and
// index_dump's reader (XBase::Index) lists and walks every tag of its
// compound index. Each peer runs once over all tables, so that the test
// stays short on a loaded machine.
TEST_F(ANewCatalog, isReadByDbfreadAndIndexDump)
{
    std::vector<TableSchema> schemas = ExpectedSchemas();
    schemas.push_back(TableSchema{"Asset", kAssetColumns, kAssetTags});
    std::string tables, expectedColumns, expectedTags;
    for (const TableSchema& expected : schemas)
    {
        const std::string stem = Folder("cat") + expected.stem;
        tables += " '" + stem + "'";
        expectedColumns += "== " + std::string(expected.stem) + "\n" + ExpectedDbfread(expected.columns);
        expectedTags += "== " + std::string(expected.stem) + "\n";
        for (const std::string& tag : Sorted(expected.tags))
            expectedTags += tag + " walked\n";
        expectedTags += "NO_SUCH_TAG refused\n";
    }

    const std::string columnsScript = Folder("cat") + "columns.py";
    WriteFile(columnsScript, std::string(kDbfreadParser) +
                                 "import os\n"
                                 "for stem in sys.argv[1:]:\n"
                                 "    t = dbfread.DBF(stem + '.dbf', load=False, parserclass=Parser, "
                                 "ignore_missing_memofile=True)\n"
                                 "    print('== ' + os.path.basename(stem))\n"
                                 "    for f in t.fields: print(f.name, f.type, f.length, f.decimal_count)\n");
    const CommandResult columns = RunCommand("/usr/bin/python3 '" + columnsScript + "'" + tables + " 2>&1");
    ASSERT_EQ(columns.status, 0) << columns.out;
    EXPECT_EQ(columns.out, expectedColumns);

    // The tags as the index lists them (sorted by name), each walked to its
    // end with index_dump's numeric reading; an unknown tag is refused.
    const std::string tagsScript = Folder("cat") + "tags.pl";
    WriteFile(tagsScript, "use strict; use XBase::Index; use File::Basename;\n"
                          "for my $stem (@ARGV) {\n"
                          "  print '== ', basename($stem), \"\\n\";\n"
                          "  my $all = new XBase::Index \"$stem.cdx\", 'type' => 'N' or die XBase::Index->errstr;\n"
                          "  for my $tag (sort $all->tags) {\n"
                          "    my $index = new XBase::Index \"$stem.cdx\", 'tag' => $tag, 'type' => 'N'\n"
                          "      or die \"$tag: \" . XBase::Index->errstr;\n"
                          "    $index->prepare_select or die \"$tag: \" . $index->errstr;\n"
                          "    while (my @row = $index->fetch()) {}\n"
                          "    print \"$tag walked\\n\";\n"
                          "  }\n"
                          "  my $none = new XBase::Index \"$stem.cdx\", 'tag' => 'NO_SUCH_TAG', 'type' => 'N';\n"
                          "  print 'NO_SUCH_TAG ', ($none ? 'opened' : 'refused'), \"\\n\";\n"
                          "}\n");
    const CommandResult tags = RunCommand("perl '" + tagsScript + "'" + tables + " 2>&1");
    ASSERT_EQ(tags.status, 0) << tags.out;
    EXPECT_EQ(tags.out, expectedTags);
}

} // namespace new_catalog_test
