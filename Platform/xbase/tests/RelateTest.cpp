// Relations against SQLite: the same rows go into our tables and into an
// in-memory SQLite database, and each relation shape must walk exactly the
// rows of the matching SQL query, forwards and backwards.
#include "TestSupport.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <random>

namespace relate_test {

using namespace xbtest;

namespace
{

// The catalog's shapes, cut down to the columns the joins use.
const FIELD4INFO kAssetFields[] = {{"NAME", 'C', 30, 0, 0},      {"FOLDER_ID", 'B', 8, 0, 0},
                                   {"FILE_TP_ID", 'B', 8, 0, 0}, {"TAKEN", '7', 8, 0, 0},
                                   {"ASSET_ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kAssetTags[] = {{"ID_TAG", "ASSET_ID", nullptr, r4unique, 0},
                               {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                               {"FOLDERLIVE", "FOLDER_ID", ".NOT. DELETED()", 0, 0},
                               {"LIVE_NAMES", "UPPER(NAME)", ".NOT. DELETED()", 0, 0},
                               {"F_ID_TAG", "FOLDER_ID", nullptr, 0, 0},
                               {"TAKEN_TAG", "TAKEN", nullptr, 0, 0},
                               {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kFolderFields[] = {{"NAME", 'C', 30, 0, 0}, {"FOLD_RT_ID", 'B', 8, 0, 0},
                                    {"FOLDER_ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kFolderTags[] = {{"ID_TAG", "FOLDER_ID", nullptr, r4unique, 0},
                                {"NAME_TAG", "NAME", nullptr, 0, 0},
                                {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kTypeFields[] = {{"EXT", 'C', 8, 0, 0}, {"FILE_TP_ID", 'B', 8, 0, r4autoIncrement},
                                  {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTypeTags[] = {{"ID_TAG", "FILE_TP_ID", nullptr, r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kJoinFields[] = {{"CAT_ID", 'B', 8, 0, 0}, {"ASSET_ID", 'B', 8, 0, 0}, {"SORT_ORDER", 'I', 4, 0, 0},
                                  {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kJoinTags[] = {{"ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()", 0, 0},
                              {"CAT_ID_TAG", "CAT_ID", ".NOT. DELETED()", 0, 0},
                              {"ID_TAG", "ID", nullptr, r4unique, 0},
                              {"ASSET_ALL", "ASSET_ID", nullptr, 0, 0},
                              {"CAT_ALL", "CAT_ID", nullptr, 0, 0},
                              {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kTempFields[] = {{"TEMPID", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTempTags[] = {{"TEMPID_TAG", "TEMPID", nullptr, r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
// A temporary table of names narrower than the folders' (keys of two widths),
// as the lookup values of a search phrase.
const FIELD4INFO kNameFields[] = {{"NAME", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kNameTags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

class Sql
{
public:
    Sql() { sqlite3_open(":memory:", &db_); }
    ~Sql() { sqlite3_close(db_); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    }
    // The first column of every row, as text.
    std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string Id(DATA4* data, const char* column) { return std::to_string(f4int64(d4field(data, column))); }

// The same catalog in our tables and in SQLite (each table with its row
// number and deleted mark).
class Catalog
{
public:
    explicit Catalog(CODE4* code) : code_(code)
    {
        std::string dir = ScratchDir();
        asset = d4create(code, (dir + "/Asset").c_str(), kAssetFields, kAssetTags);
        folder = d4create(code, (dir + "/Folder").c_str(), kFolderFields, kFolderTags);
        type = d4create(code, (dir + "/FileType").c_str(), kTypeFields, kTypeTags);
        join = d4create(code, (dir + "/JoinCategoryAsset").c_str(), kJoinFields, kJoinTags);
        sql.Exec("CREATE TABLE asset(rec INTEGER, del INTEGER, NAME TEXT, FOLDER_ID INTEGER, FILE_TP_ID INTEGER,"
                 " TAKEN INTEGER, ASSET_ID INTEGER);"
                 "CREATE TABLE folder(rec INTEGER, NAME TEXT, FOLD_RT_ID INTEGER, FOLDER_ID INTEGER);"
                 "CREATE TABLE filetype(rec INTEGER, EXT TEXT, FILE_TP_ID INTEGER);"
                 "CREATE TABLE jca(rec INTEGER, del INTEGER, CAT_ID INTEGER, ASSET_ID INTEGER, ID INTEGER);"
                 "CREATE TABLE temp(rec INTEGER, TEMPID INTEGER);");
        std::mt19937 random(7);
        const char* words[] = {"Holiday", "old", "Harbour", "BOLD", "garden", "Gold", "city"};
        for (int i = 1; i <= 40; ++i)
        {
            std::string name = std::string(words[random() % 7]) + " " + std::to_string(i);
            int root = int(random() % 10) + 1;
            d4appendStart(folder);
            d4blank(folder);
            f4assign(d4field(folder, "NAME"), name.c_str());
            f4assignDouble(d4field(folder, "FOLD_RT_ID"), root);
            d4append(folder);
            sql.Exec("INSERT INTO folder VALUES(" + std::to_string(i) + ",'" + name + "'," + std::to_string(root) +
                     "," + std::to_string(i) + ")");
        }
        for (int i = 1; i <= 5; ++i)
        {
            std::string ext = std::string(".") + char('a' + i);
            d4appendStart(type);
            d4blank(type);
            f4assign(d4field(type, "EXT"), ext.c_str());
            d4append(type);
            sql.Exec("INSERT INTO filetype VALUES(" + std::to_string(i) + ",'" + ext + "'," + std::to_string(i) + ")");
        }
        for (int i = 1; i <= 300; ++i)
        {
            std::string name = std::string(words[random() % 7]) + " pic " + std::to_string(random() % 100);
            int folderId = int(random() % 45) + 1; // 41..45 have no folder
            int typeId = int(random() % 8);        // 0, 6, 7 have no file type
            long day = date4julian(2009, 1, 1) + long(random() % 700);
            bool deleted = random() % 9 == 0;
            d4appendStart(asset);
            d4blank(asset);
            f4assign(d4field(asset, "NAME"), name.c_str());
            f4assignDouble(d4field(asset, "FOLDER_ID"), folderId);
            f4assignDouble(d4field(asset, "FILE_TP_ID"), typeId);
            f4assignDateTime(d4field(asset, "TAKEN"), day, 0);
            d4append(asset);
            if (deleted)
            {
                d4delete(asset);
                d4write(asset, i);
            }
            sql.Exec("INSERT INTO asset VALUES(" + std::to_string(i) + "," + std::to_string(deleted) + ",'" + name +
                     "'," + std::to_string(folderId) + "," + std::to_string(typeId) + "," + std::to_string(day) +
                     "," + std::to_string(i) + ")");
        }
        for (int i = 1; i <= 500; ++i)
        {
            int cat = int(random() % 20) + 1, assetId = int(random() % 330) + 1;
            bool deleted = random() % 10 == 0;
            d4appendStart(join);
            d4blank(join);
            f4assignDouble(d4field(join, "CAT_ID"), cat);
            f4assignDouble(d4field(join, "ASSET_ID"), assetId);
            if (deleted)
                d4delete(join);
            d4append(join);
            sql.Exec("INSERT INTO jca VALUES(" + std::to_string(i) + "," + std::to_string(deleted) + "," +
                     std::to_string(cat) + "," + std::to_string(assetId) + "," + std::to_string(i) + ")");
        }
        // The temporary ID table of a query, deleted when it closes.
        temp = d4create(code, nullptr, kTempFields, kTempTags);
        d4aliasSet(temp, "TempID");
        names = d4create(code, nullptr, kNameFields, kNameTags);
        d4aliasSet(names, "TempName");
        sql.Exec("CREATE TABLE names(NAME TEXT)");
    }

    void FillNames(const std::vector<std::string>& list)
    {
        d4zap(names, 1, 1000000000);
        sql.Exec("DELETE FROM names");
        for (const std::string& name : list)
        {
            d4appendStart(names);
            f4assign(d4field(names, "NAME"), name.c_str());
            d4append(names);
            sql.Exec("INSERT INTO names VALUES('" + name + "')");
        }
    }

    void FillTemp(const std::vector<int>& ids)
    {
        d4zap(temp, 1, 1000000000);
        sql.Exec("DELETE FROM temp");
        int rec = 0;
        for (int id : ids)
        {
            d4appendStart(temp);
            f4assignDouble(d4field(temp, "TEMPID"), id);
            d4append(temp);
            sql.Exec("INSERT INTO temp VALUES(" + std::to_string(++rec) + "," + std::to_string(id) + ")");
        }
    }

    DATA4 *asset, *folder, *type, *join, *temp, *names;
    Sql sql;

private:
    CODE4* code_;
};

// Walks a relation forwards and backwards and answers the rows' texts;
// the backward walk must be the forward one reversed.
std::vector<std::string> Walk(RELATE4* relation, const std::function<std::string()>& row)
{
    std::vector<std::string> forward, backward;
    for (int rc = relate4top(relation); rc == r4success; rc = relate4skip(relation, 1))
        forward.push_back(row());
    EXPECT_TRUE(relate4eof(relation));
    for (int rc = relate4bottom(relation); rc == r4success; rc = relate4skip(relation, -1))
        backward.push_back(row());
    EXPECT_TRUE(relate4bof(relation));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward) << "the backward walk meets the same rows";
    EXPECT_EQ(relate4count(relation), long(forward.size()));
    return forward;
}

// One shape of relation: how it is built, the row text of its walk, and the
// SQL query over the same tables that must give the same rows.
struct RelationShape
{
    const char* shape;
    std::function<RELATE4*()> build;
    std::function<std::string()> row;
    std::string sql;
};

// Walks each shape's relation and compares its rows with SQLite's answer.
void ExpectShapesWalkLikeSql(Engine& engine, Catalog& c, const std::vector<RelationShape>& cases)
{
    for (const RelationShape& k : cases)
    {
        SCOPED_TRACE(k.shape);
        RELATE4* relation = k.build();
        ASSERT_NE(relation, nullptr) << error4text(&engine.code);
        std::vector<std::string> ours = Walk(relation, k.row);
        std::vector<std::string> want = c.sql.Rows(k.sql);
        EXPECT_FALSE(want.empty()) << "the fixture must give the shape rows";
        EXPECT_EQ(ours, want);
        EXPECT_EQ(relate4free(relation, 0), r4success);
    }
    expr4calcReset(&engine.code);
}

} // namespace

TEST(ARelation, walksTheRowsOfTheMatchingSqlQueryForEachJoinShape)
{
    Engine engine;
    Catalog c(&engine.code);
    ASSERT_NE(c.temp, nullptr);
    auto assetRow = [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.folder, "NAME"))); };
    // Assets with their folders, walked through a tag (null: in record
    // order) and sorted.
    auto sortedBy = [&](const char* walked, const char* sort) {
        return [&c, walked, sort] {
            d4tagSelect(c.asset, walked ? d4tag(c.asset, walked) : nullptr);
            RELATE4* top = relate4init(c.asset);
            RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
            relate4errorAction(f, relate4skipRec);
            relate4sortSet(top, sort);
            return top;
        };
    };
    const std::string inFolders =
        "SELECT a.ASSET_ID || '|' || f.NAME FROM asset a JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID";
    const std::vector<RelationShape> cases = {
        {"exact, unmatched master rows skipped",
         [&] {
             RELATE4* top = relate4init(c.asset);
             RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
             relate4type(f, relate4exact);
             relate4errorAction(f, relate4skipRec);
             relate4querySet(top, ".NOT. DELETED()");
             return top;
         },
         assetRow,
         "SELECT a.ASSET_ID || '|' || f.NAME FROM asset a JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID"
         " WHERE a.del = 0 ORDER BY a.rec"},
        {"unmatched master rows kept with a blank slave",
         [&] {
             RELATE4* top = relate4init(c.asset);
             relate4createSlave(top, c.type, "FILE_TP_ID", d4tag(c.type, "ID_TAG"));
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.type, "EXT"))) + "|" + Id(c.type, "FILE_TP_ID"); },
         "SELECT a.ASSET_ID || '|' || COALESCE(t.EXT, '') || '|' || COALESCE(t.FILE_TP_ID, 0) FROM asset a"
         " LEFT JOIN filetype t ON t.FILE_TP_ID = a.FILE_TP_ID ORDER BY a.rec"},
        {"one-to-many scan from a temporary ID table",
         [&] {
             c.FillTemp({250, 12, 77, 3, 318, 140, 9});
             d4tagSelect(c.temp, d4tag(c.temp, "TEMPID_TAG"));
             RELATE4* top = relate4init(c.temp);
             RELATE4* j = relate4createSlave(top, c.join, "TEMPID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             relate4errorAction(j, relate4skipRec);
             return top;
         },
         [&] { return Id(c.temp, "TEMPID") + "|" + Id(c.join, "ID") + "|" + Id(c.join, "CAT_ID"); },
         "SELECT t.TEMPID || '|' || j.ID || '|' || j.CAT_ID FROM temp t JOIN jca j ON j.ASSET_ID = t.TEMPID"
         " WHERE j.del = 0 ORDER BY t.TEMPID, j.rec"},
        {"a scan sorted by ALIAS->FIELD of the slave",
         [&] {
             c.FillTemp({250, 12, 77, 3, 318, 140, 9, 41, 42, 43});
             d4tagSelect(c.temp, d4tag(c.temp, "TEMPID_TAG"));
             RELATE4* top = relate4init(c.temp);
             RELATE4* j = relate4createSlave(top, c.join, "TEMPID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             relate4errorAction(j, relate4skipRec);
             relate4sortSet(top, (std::string(d4alias(c.join)) + "->CAT_ID").c_str());
             return top;
         },
         [&] { return Id(c.join, "CAT_ID") + "|" + Id(c.temp, "TEMPID") + "|" + Id(c.join, "ID"); },
         "SELECT j.CAT_ID || '|' || t.TEMPID || '|' || j.ID FROM temp t JOIN jca j ON j.ASSET_ID = t.TEMPID"
         " WHERE j.del = 0 ORDER BY j.CAT_ID, t.TEMPID, j.rec"},
        // Rows met in the order a sort asks for keep it, ties in the
        // order met; others are sorted.
        {"sorted by the ID the rows were appended in", sortedBy(nullptr, "ASSET_ID"), assetRow,
         inFolders + " ORDER BY a.ASSET_ID"},
        {"sorted by the ID while walked in name order", sortedBy("NAME_TAG", "ASSET_ID"), assetRow,
         inFolders + " ORDER BY a.ASSET_ID"},
        {"sorted by a folder ID many rows share, ties in record order", sortedBy(nullptr, "FOLDER_ID"), assetRow,
         inFolders + " ORDER BY a.FOLDER_ID, a.rec"},
        {"sorted by a negated ID, against the order met", sortedBy(nullptr, "-ASSET_ID"), assetRow,
         inFolders + " ORDER BY a.ASSET_ID DESC"},
        {"sorted by a date-time, ties in record order", sortedBy(nullptr, "TAKEN"), assetRow,
         inFolders + " ORDER BY a.TAKEN, a.rec"},
        {"sorted by a text, ties in record order", sortedBy(nullptr, "UPPER(NAME)"), assetRow,
         inFolders + " ORDER BY upper(a.NAME), a.rec"},
        {"two levels: asset to folder to the temporary table of roots",
         [&] {
             c.FillTemp({2, 5, 9});
             d4tagSelect(c.asset, d4tag(c.asset, "NAME_TAG"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
             relate4errorAction(f, relate4skipRec);
             RELATE4* t = relate4createSlave(f, c.temp, "FOLD_RT_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4type(t, relate4skipRec); // the error-action code is taken by relate4type too
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.folder, "NAME"))) + "|" + Id(c.temp, "TEMPID"); },
         "SELECT a.ASSET_ID || '|' || f.NAME || '|' || t.TEMPID FROM asset a JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID"
         " JOIN temp t ON t.TEMPID = f.FOLD_RT_ID ORDER BY upper(a.NAME), a.rec"},
    };
    ExpectShapesWalkLikeSql(engine, c, cases);
}

// Relations whose top rows are narrowed before the walk: by a small table
// every row must match, or by the ranges a query confines a tagged column to.
TEST(ARelation, walksTheRowsOfTheMatchingSqlQueryForEachRestrictedShape)
{
    Engine engine;
    Catalog c(&engine.code);
    ASSERT_NE(c.temp, nullptr);
    auto assetRow = [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.folder, "NAME"))); };
    const std::vector<RelationShape> cases = {
        // A small table that every row must match, joined on what a tag of
        // the master is keyed on: the walk starts from its keys.
        {"restricted to the folders of a temporary ID table, deleted rows kept, in record order",
         [&] {
             c.FillTemp({17, 3, 44, 8});
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = relate4init(c.asset);
             RELATE4* t = relate4createSlave(top, c.temp, "folder_id", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)) + "|" + Id(c.temp, "TEMPID"); },
         "SELECT a.ASSET_ID || '|' || a.del || '|' || t.TEMPID FROM asset a JOIN temp t ON t.TEMPID = a.FOLDER_ID"
         " ORDER BY a.rec"},
        {"restricted to the folders of a temporary ID table, in the order of a tag without deleted rows",
         [&] {
             c.FillTemp({17, 3, 44, 8});
             d4tagSelect(c.asset, d4tag(c.asset, "LIVE_NAMES"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* t = relate4createSlave(top, c.temp, "FOLDER_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)) + "|" + Id(c.temp, "TEMPID"); },
         "SELECT a.ASSET_ID || '|' || a.del || '|' || t.TEMPID FROM asset a JOIN temp t ON t.TEMPID = a.FOLDER_ID"
         " WHERE a.del = 0 ORDER BY upper(a.NAME), a.rec"},
        {"restricted twice, in the order of a selected tag, with a query and a blank slave",
         [&] {
             c.FillTemp({5, 12, 30, 31, 2});
             d4tagSelect(c.asset, d4tag(c.asset, "NAME_TAG"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* t = relate4createSlave(top, c.temp, "FOLDER_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4type(t, relate4scan);
             relate4errorAction(t, relate4skipRec);
             RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
             relate4errorAction(f, relate4skipRec);
             relate4createSlave(top, c.type, "FILE_TP_ID", d4tag(c.type, "ID_TAG"));
             relate4querySet(top, "FILE_TP_ID <> 3");
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.folder, "NAME"))) + "|" + Id(c.type, "FILE_TP_ID"); },
         "SELECT a.ASSET_ID || '|' || f.NAME || '|' || COALESCE(y.FILE_TP_ID, 0) FROM asset a"
         " JOIN temp t ON t.TEMPID = a.FOLDER_ID JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID"
         " LEFT JOIN filetype y ON y.FILE_TP_ID = a.FILE_TP_ID WHERE a.FILE_TP_ID <> 3 ORDER BY upper(a.NAME), a.rec"},
        {"a query through registered calculations over a slave's column",
         [&] {
             d4tagSelect(c.asset, nullptr);
             std::string taken = "(TAKEN >= DATETIME( 2009, 3, 1, 0, 0, 0, 0) .AND. TAKEN <= DATETIME( 2009, 12, 31, 0, 0, 0, 0))"
                                 " .OR. TAKEN >= DATETIME( 2010, 9, 1, 0, 0, 0, 0)";
             EXPECT_EQ(expr4calcCreate(&engine.code, c.asset, "DateExpr", taken.c_str()), r4success);
             std::string word = "UPPER(" + expr4quote("ol") + ") $ UPPER(" + d4alias(c.folder) + "->NAME)";
             EXPECT_EQ(expr4calcCreate(&engine.code, c.folder, "CStringORExp", word.c_str()), r4success);
             RELATE4* top = relate4init(c.asset);
             RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
             relate4errorAction(f, relate4skipRec);
             relate4querySet(top, "DateExpr() .AND. CStringORExp() .AND. .NOT. DELETED()");
             relate4sortSet(top, "ASSET_ID");
             return top;
         },
         assetRow,
         "SELECT a.ASSET_ID || '|' || f.NAME FROM asset a JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID"
         " WHERE a.del = 0 AND instr(upper(f.NAME), 'OL') > 0 AND ((a.TAKEN >= " +
             std::to_string(date4julian(2009, 3, 1)) + " AND a.TAKEN <= " + std::to_string(date4julian(2009, 12, 31)) +
             ") OR a.TAKEN >= " + std::to_string(date4julian(2010, 9, 1)) + ") ORDER BY a.ASSET_ID"},
        // A small table two levels down narrows the top through a large
        // slave: the slave's rows it matches list the top's rows.
        {"restricted through a large scan slave by the categories of a temporary ID table",
         [&] {
             c.FillTemp({7});
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = relate4init(c.asset);
             RELATE4* j = relate4createSlave(top, c.join, "ASSET_ID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             relate4errorAction(j, relate4skipRec);
             RELATE4* t = relate4createSlave(j, c.temp, "CAT_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)) + "|" + Id(c.join, "ID"); },
         "SELECT a.ASSET_ID || '|' || a.del || '|' || j.ID FROM asset a JOIN jca j ON j.ASSET_ID = a.ASSET_ID"
         " AND j.del = 0 JOIN temp t ON t.TEMPID = j.CAT_ID ORDER BY a.rec, j.rec"},
        // Too many of the slave's rows match the small table to narrow the
        // top, but they still leave out the slave's other rows, which the
        // walk skips before placing them.
        {"a large scan slave narrowed by the categories of a temporary ID table, the top walked whole",
         [&] {
             c.FillTemp({2, 4, 6, 9, 13, 17});
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = relate4init(c.asset);
             RELATE4* j = relate4createSlave(top, c.join, "ASSET_ID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             relate4errorAction(j, relate4skipRec);
             RELATE4* t = relate4createSlave(j, c.temp, "CAT_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             relate4createSlave(top, c.type, "FILE_TP_ID", d4tag(c.type, "ID_TAG"));
             return top;
         },
         [&] {
             return Id(c.asset, "ASSET_ID") + "|" + Id(c.join, "ID") + "|" + Id(c.temp, "TEMPID") + "|" +
                    Id(c.type, "FILE_TP_ID");
         },
         "SELECT a.ASSET_ID || '|' || j.ID || '|' || t.TEMPID || '|' || COALESCE(y.FILE_TP_ID, 0) FROM asset a"
         " JOIN jca j ON j.ASSET_ID = a.ASSET_ID AND j.del = 0 JOIN temp t ON t.TEMPID = j.CAT_ID"
         " LEFT JOIN filetype y ON y.FILE_TP_ID = a.FILE_TP_ID ORDER BY a.rec, j.rec"},
        {"restricted through the folders by a temporary table of folder names (text keys)",
         [&] {
             d4top(c.folder);
             const std::string first = Trim(f4str(d4field(c.folder, "NAME")));
             d4go(c.folder, 9);
             c.FillNames({first, Trim(f4str(d4field(c.folder, "NAME"))), "nowhere"});
             d4tagSelect(c.asset, d4tag(c.asset, "NAME_TAG"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
             relate4errorAction(f, relate4skipRec);
             RELATE4* n = relate4createSlave(f, c.names, "NAME", d4tag(c.names, "NAME_TAG"));
             relate4errorAction(n, relate4skipRec);
             return top;
         },
         assetRow,
         "SELECT a.ASSET_ID || '|' || f.NAME FROM asset a JOIN folder f ON f.FOLDER_ID = a.FOLDER_ID"
         " JOIN names n ON n.NAME = f.NAME ORDER BY upper(a.NAME), a.rec"},
        // A query confining a column that a tag of the master is keyed on:
        // the walk starts from the tag's rows in those ranges.
        {"a query of date ranges, both ends and a reversed comparison included, in record order",
         [&] {
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = relate4init(c.asset);
             relate4querySet(top, "(TAKEN >= DATETIME( 2009, 4, 1, 0, 0, 0, 0) .AND. TAKEN <= DATETIME( 2009, 5, 1))"
                                  " .OR. DATETIME( 2010, 6, 10) = TAKEN .OR. DATETIME( 2010, 11, 20) < TAKEN");
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)); },
         "SELECT a.ASSET_ID || '|' || a.del FROM asset a WHERE (a.TAKEN >= " + std::to_string(date4julian(2009, 4, 1)) +
             " AND a.TAKEN <= " + std::to_string(date4julian(2009, 5, 1)) +
             ") OR a.TAKEN = " + std::to_string(date4julian(2010, 6, 10)) +
             " OR a.TAKEN > " + std::to_string(date4julian(2010, 11, 20)) + " ORDER BY a.rec"},
        {"numeric ranges and a restricting slave, in the order of a tag without deleted rows",
         [&] {
             c.FillTemp({17, 3, 44, 8, 21, 30});
             d4tagSelect(c.asset, d4tag(c.asset, "LIVE_NAMES"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* t = relate4createSlave(top, c.temp, "FOLDER_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             relate4querySet(top, "(FOLDER_ID = 3 .OR. FOLDER_ID > -1 + 20 .AND. FOLDER_ID < 44) .AND. FILE_TP_ID <> 2");
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + Id(c.asset, "FOLDER_ID"); },
         "SELECT a.ASSET_ID || '|' || a.FOLDER_ID FROM asset a JOIN temp t ON t.TEMPID = a.FOLDER_ID"
         " WHERE a.del = 0 AND (a.FOLDER_ID = 3 OR a.FOLDER_ID > 19 AND a.FOLDER_ID < 44) AND a.FILE_TP_ID <> 2"
         " ORDER BY upper(a.NAME), a.rec"},
        {"ranges that exclude each other or leave a column free, walked whole",
         [&] {
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = relate4init(c.asset);
             relate4querySet(top, "(FOLDER_ID < 3 .AND. FOLDER_ID > 5) .OR. (TAKEN = DATETIME( 2009, 8, 8) .OR. "
                                  "FILE_TP_ID = FOLDER_ID) .OR. .NOT. FOLDER_ID <> 7");
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)); },
         "SELECT a.ASSET_ID || '|' || a.del FROM asset a WHERE a.TAKEN = " + std::to_string(date4julian(2009, 8, 8)) +
             " OR a.FILE_TP_ID = a.FOLDER_ID OR a.FOLDER_ID = 7 ORDER BY a.rec"},
    };
    ExpectShapesWalkLikeSql(engine, c, cases);
}

// A walk through a tag narrowed to a few rows of a large table: the rows it
// meets, in the tag's order (ties by row), whatever way the walk finds them.
TEST(ARelation, walksFewRestrictedRowsOfALargeTableInTheOrderOfTheTagItWalks)
{
    Engine engine;
    Catalog c(&engine.code);
    ASSERT_NE(c.temp, nullptr);
    // Many more category joins, so that one category holds a small share of
    // them; category 7 also gets assets twice (one of each pair deleted
    // now and then) and assets the catalog lacks.
    std::mt19937 random(11);
    int id = 500;
    const auto addJoin = [&](int cat, int assetId, bool deleted) {
        ++id;
        d4appendStart(c.join);
        d4blank(c.join);
        f4assignDouble(d4field(c.join, "CAT_ID"), cat);
        f4assignDouble(d4field(c.join, "ASSET_ID"), assetId);
        if (deleted)
            d4delete(c.join);
        ASSERT_EQ(d4append(c.join), r4success);
        c.sql.Exec("INSERT INTO jca VALUES(" + std::to_string(id) + "," + std::to_string(deleted) + "," +
                   std::to_string(cat) + "," + std::to_string(assetId) + "," + std::to_string(id) + ")");
    };
    for (int i = 0; i < 4000; ++i)
        addJoin(int(random() % 40) + 21, int(random() % 330) + 1, random() % 10 == 0);
    for (int assetId : {5, 150, 50, 320, 5, 320})
        addJoin(7, assetId, false);
    addJoin(7, 50, true);
    std::vector<int> joinIds; // live and deleted joins of many categories
    for (int i = 0; i < 60; ++i)
        joinIds.push_back(int(random() % 4500) + 1);
    auto joinRow = [&] {
        return Id(c.join, "ID") + "|" + Id(c.join, "ASSET_ID") + "|" + Trim(f4str(d4field(c.asset, "NAME")));
    };
    const std::vector<RelationShape> cases = {
        {"the joins of one category by asset, matched to their assets",
         [&] {
             c.FillTemp({7});
             d4tagSelect(c.join, d4tag(c.join, "ASS_ID_TAG"));
             RELATE4* top = relate4init(c.join);
             RELATE4* a = relate4createSlave(top, c.asset, "ASSET_ID", d4tag(c.asset, "ID_TAG"));
             relate4errorAction(a, relate4skipRec);
             RELATE4* t = relate4createSlave(top, c.temp, "CAT_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         joinRow,
         "SELECT j.ID || '|' || j.ASSET_ID || '|' || a.NAME FROM jca j JOIN asset a ON a.ASSET_ID = j.ASSET_ID"
         " JOIN temp t ON t.TEMPID = j.CAT_ID WHERE j.del = 0 ORDER BY j.ASSET_ID, j.rec"},
        {"listed by an unfiltered tag, walked through one without deleted rows",
         [&] {
             std::vector<int> ids(joinIds.begin(), joinIds.end());
             std::sort(ids.begin(), ids.end());
             ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
             c.FillTemp(ids);
             d4tagSelect(c.join, d4tag(c.join, "ASS_ID_TAG"));
             RELATE4* top = relate4init(c.join);
             RELATE4* t = relate4createSlave(top, c.temp, "ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.join, "ID") + "|" + Id(c.join, "ASSET_ID") + "|" + std::to_string(d4deleted(c.join)); },
         "SELECT j.ID || '|' || j.ASSET_ID || '|' || j.del FROM jca j"
         " WHERE j.del = 0 AND j.ID IN (SELECT TEMPID FROM temp) ORDER BY j.ASSET_ID, j.rec"},
        // Each look-up of a slave whose keys come in order starts from where
        // the one before arrived: keys a few entries on, many entries on,
        // repeated, lacking, and past the last.
        {"the joins of assets whose IDs come in order, near and far apart, lacking ones kept blank",
         [&] {
             c.FillTemp({1, 2, 3, 5, 8, 40, 41, 200, 201, 202, 301, 331, 400});
             d4tagSelect(c.temp, d4tag(c.temp, "TEMPID_TAG"));
             RELATE4* top = relate4init(c.temp);
             RELATE4* j = relate4createSlave(top, c.join, "TEMPID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             return top;
         },
         [&] { return Id(c.temp, "TEMPID") + "|" + Id(c.join, "ID"); },
         "SELECT t.TEMPID || '|' || COALESCE(j.ID, 0) FROM temp t LEFT JOIN jca j ON j.ASSET_ID = t.TEMPID"
         " AND j.del = 0 ORDER BY t.TEMPID, j.rec"},
        // Steps of 3 and 9 asset IDs (some dozens and some hundred entries)
        // land in the leaf the look-up before arrived in, in the next one,
        // and further on, at every place in a leaf.
        {"the joins of every third and every ninth asset, found from where the one before arrived",
         [&] {
             std::vector<int> ids;
             for (int a = 1; a <= 335; a += a < 160 ? 3 : 9)
                 ids.push_back(a);
             c.FillTemp(ids);
             d4tagSelect(c.temp, d4tag(c.temp, "TEMPID_TAG"));
             RELATE4* top = relate4init(c.temp);
             RELATE4* j = relate4createSlave(top, c.join, "TEMPID", d4tag(c.join, "ASS_ID_TAG"));
             relate4type(j, relate4scan);
             return top;
         },
         [&] { return Id(c.temp, "TEMPID") + "|" + Id(c.join, "ID"); },
         "SELECT t.TEMPID || '|' || COALESCE(j.ID, 0) FROM temp t LEFT JOIN jca j ON j.ASSET_ID = t.TEMPID"
         " AND j.del = 0 ORDER BY t.TEMPID, j.rec"},
        {"the joins narrowed to every third and every ninth asset by a restricting slave",
         [&] {
             std::vector<int> ids;
             for (int a = 1; a <= 335; a += a < 160 ? 3 : 9)
                 ids.push_back(a);
             c.FillTemp(ids);
             d4tagSelect(c.join, d4tag(c.join, "ASS_ID_TAG"));
             RELATE4* top = relate4init(c.join);
             RELATE4* t = relate4createSlave(top, c.temp, "ASSET_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.join, "ID") + "|" + Id(c.join, "ASSET_ID"); },
         "SELECT j.ID || '|' || j.ASSET_ID FROM jca j"
         " WHERE j.del = 0 AND j.ASSET_ID IN (SELECT TEMPID FROM temp) ORDER BY j.ASSET_ID, j.rec"},
        {"the assets of one folder in the order of a text tag without deleted rows",
         [&] {
             c.FillTemp({8});
             d4tagSelect(c.asset, d4tag(c.asset, "LIVE_NAMES"));
             RELATE4* top = relate4init(c.asset);
             RELATE4* t = relate4createSlave(top, c.temp, "FOLDER_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.asset, "ASSET_ID") + "|" + Trim(f4str(d4field(c.asset, "NAME"))); },
         "SELECT a.ASSET_ID || '|' || a.NAME FROM asset a WHERE a.FOLDER_ID = 8 AND a.del = 0"
         " ORDER BY upper(a.NAME), a.rec"},
    };
    ExpectShapesWalkLikeSql(engine, c, cases);
}

// A large slave narrowed by a small one of its own narrows its master in
// turn: the pairs of rows that narrowing meets are the slave's matches the
// walk takes for each master row, as its look-ups would find them.
TEST(ARelation, takesTheMatchesItsNarrowingMetAsItsLookUpsWouldFindThem)
{
    Engine engine;
    Catalog c(&engine.code);
    ASSERT_NE(c.temp, nullptr);
    // The category of the fewest joins (few enough beside the assets to
    // narrow them) joins some assets twice or three times (one of them now
    // and then deleted) and assets the catalog lacks.
    const std::string cat = c.sql.Rows("SELECT CAT_ID FROM jca GROUP BY CAT_ID ORDER BY COUNT(*), CAT_ID LIMIT 1")[0];
    int id = 500;
    for (auto [assetId, deleted] : std::vector<std::pair<int, bool>>{
             {5, false}, {5, true}, {150, false}, {150, false}, {150, false}, {320, false}, {12, true}})
    {
        ++id;
        d4appendStart(c.join);
        d4blank(c.join);
        f4assignDouble(d4field(c.join, "CAT_ID"), std::stoi(cat));
        f4assignDouble(d4field(c.join, "ASSET_ID"), assetId);
        if (deleted)
            d4delete(c.join);
        ASSERT_EQ(d4append(c.join), r4success);
        c.sql.Exec("INSERT INTO jca VALUES(" + std::to_string(id) + "," + std::to_string(deleted) + "," + cat + "," +
                   std::to_string(assetId) + "," + std::to_string(id) + ")");
    }
    const auto joinsOf = [&](const char* tag, int type) {
        c.FillTemp({std::stoi(cat)});
        RELATE4* top = relate4init(c.asset);
        RELATE4* j = relate4createSlave(top, c.join, "ASSET_ID", d4tag(c.join, tag));
        relate4type(j, type);
        relate4errorAction(j, relate4skipRec);
        RELATE4* t = relate4createSlave(j, c.temp, "CAT_ID", d4tag(c.temp, "TEMPID_TAG"));
        relate4errorAction(t, relate4skipRec);
        return top;
    };
    const auto row = [&] {
        return Id(c.asset, "ASSET_ID") + "|" + std::to_string(d4deleted(c.asset)) + "|" + Id(c.join, "ID") + "|" +
               std::to_string(d4deleted(c.join));
    };
    const std::vector<RelationShape> cases = {
        {"the slave's deleted rows left out by its tag's filter, in record order",
         [&] {
             d4tagSelect(c.asset, nullptr);
             return joinsOf("ASS_ID_TAG", relate4scan);
         },
         row,
         "SELECT a.ASSET_ID || '|' || a.del || '|' || j.ID || '|' || j.del FROM asset a JOIN jca j"
         " ON j.ASSET_ID = a.ASSET_ID AND j.del = 0 AND j.CAT_ID = " + cat + " ORDER BY a.rec, j.rec"},
        {"the slave's deleted rows in its tag, walked through a text tag",
         [&] {
             d4tagSelect(c.asset, d4tag(c.asset, "NAME_TAG"));
             return joinsOf("ASSET_ALL", relate4scan);
         },
         row,
         "SELECT a.ASSET_ID || '|' || a.del || '|' || j.ID || '|' || j.del FROM asset a JOIN jca j"
         " ON j.ASSET_ID = a.ASSET_ID AND j.CAT_ID = " + cat + " ORDER BY upper(a.NAME), a.rec, j.rec"},
        {"the slave's deleted rows in its tag, with a query and sorted",
         [&] {
             d4tagSelect(c.asset, nullptr);
             RELATE4* top = joinsOf("ASSET_ALL", relate4scan);
             relate4querySet(top, ".NOT. DELETED()");
             relate4sortSet(top, "ASSET_ID");
             return top;
         },
         row,
         "SELECT a.ASSET_ID || '|' || a.del || '|' || j.ID || '|' || j.del FROM asset a JOIN jca j"
         " ON j.ASSET_ID = a.ASSET_ID AND j.CAT_ID = " + cat + " WHERE a.del = 0 ORDER BY a.ASSET_ID, j.rec"},
        // An exact slave takes an asset's first join only: it must be one
        // of the category.
        {"an exact slave, whose first match alone counts",
         [&] {
             d4tagSelect(c.asset, nullptr);
             return joinsOf("ASSET_ALL", relate4exact);
         },
         row,
         "SELECT a.ASSET_ID || '|' || a.del || '|' || j.ID || '|' || j.del FROM asset a JOIN jca j"
         " ON j.rec = (SELECT MIN(rec) FROM jca WHERE ASSET_ID = a.ASSET_ID) AND j.CAT_ID = " + cat + " ORDER BY a.rec"},
        // The narrowed assets are a slave's in turn: each folder's assets
        // take their joins from the narrowing's pairs.
        {"the master of the narrowed slave reached through a slave of its own",
         [&] {
             c.FillTemp({std::stoi(cat)});
             d4tagSelect(c.folder, nullptr);
             RELATE4* top = relate4init(c.folder);
             RELATE4* a = relate4createSlave(top, c.asset, "FOLDER_ID", d4tag(c.asset, "F_ID_TAG"));
             relate4type(a, relate4scan);
             relate4errorAction(a, relate4skipRec);
             RELATE4* j = relate4createSlave(a, c.join, "ASSET_ID", d4tag(c.join, "ASSET_ALL"));
             relate4type(j, relate4scan);
             relate4errorAction(j, relate4skipRec);
             RELATE4* t = relate4createSlave(j, c.temp, "CAT_ID", d4tag(c.temp, "TEMPID_TAG"));
             relate4errorAction(t, relate4skipRec);
             return top;
         },
         [&] { return Id(c.folder, "FOLDER_ID") + "|" + row(); },
         "SELECT f.FOLDER_ID || '|' || a.ASSET_ID || '|' || a.del || '|' || j.ID || '|' || j.del FROM folder f"
         " JOIN asset a ON a.FOLDER_ID = f.FOLDER_ID JOIN jca j ON j.ASSET_ID = a.ASSET_ID AND j.CAT_ID = " + cat +
         " ORDER BY f.rec, a.rec, j.rec"},
    };
    ExpectShapesWalkLikeSql(engine, c, cases);
}

TEST(ARelation, skipsByMoreThanOneRowBothWaysAndStopsAtTheEnds)
{
    Engine engine;
    Catalog c(&engine.code);
    RELATE4* top = relate4init(c.folder);
    relate4querySet(top, "FOLD_RT_ID = 3");
    std::vector<std::string> all = c.sql.Rows("SELECT FOLDER_ID FROM folder WHERE FOLD_RT_ID = 3 ORDER BY rec");
    ASSERT_GE(all.size(), 3u);
    long n = long(all.size());
    ASSERT_EQ(relate4top(top), r4success);
    EXPECT_EQ(relate4skip(top, 2), r4success);
    EXPECT_EQ(Id(c.folder, "FOLDER_ID"), all[2]);
    EXPECT_EQ(relate4skip(top, -1), r4success);
    EXPECT_EQ(Id(c.folder, "FOLDER_ID"), all[1]);
    EXPECT_EQ(relate4skip(top, -5), r4bof);
    EXPECT_EQ(Id(c.folder, "FOLDER_ID"), all[0]) << "stays on the first row";
    EXPECT_EQ(relate4skip(top, n), r4eof);
    EXPECT_TRUE(d4eof(c.folder));
    EXPECT_EQ(relate4skip(top, -1), r4success) << "one back from the end is the last row";
    EXPECT_EQ(Id(c.folder, "FOLDER_ID"), all.back());
    relate4querySet(top, "FOLD_RT_ID = 99");
    EXPECT_EQ(relate4top(top), r4eof);
    EXPECT_EQ(relate4count(top), 0);
    relate4free(top, 0);
}

TEST(ARelation, writesAChangedBufferWhenItMovesAway)
{
    Engine engine;
    Catalog c(&engine.code);
    RELATE4* top = relate4init(c.folder);
    ASSERT_EQ(relate4top(top), r4success);
    long first = d4recNo(c.folder);
    f4assign(d4field(c.folder, "NAME"), "renamed by the walk");
    ASSERT_EQ(relate4skip(top, 1), r4success);
    Engine other;
    DATA4* again = d4open(&other.code, d4fileName(c.folder));
    ASSERT_NE(again, nullptr);
    d4go(again, first);
    EXPECT_EQ(Trim(f4str(d4field(again, "NAME"))), "renamed by the walk");
    relate4free(top, 0);
}

TEST(ARelation, findsItsRowsAsAChangedBufferOfASlaveLeftThem)
{
    Engine engine;
    Catalog c(&engine.code);
    c.FillTemp({2, 5, 9});
    d4tagSelect(c.temp, d4tag(c.temp, "TEMPID_TAG"));
    ASSERT_EQ(d4seekDouble(c.temp, 5), r4success);
    f4assignDouble(d4field(c.temp, "TEMPID"), 7); // changed, not yet written
    c.sql.Exec("UPDATE temp SET TEMPID = 7 WHERE TEMPID = 5");
    d4tagSelect(c.folder, nullptr);
    RELATE4* top = relate4init(c.folder);
    RELATE4* t = relate4createSlave(top, c.temp, "FOLD_RT_ID", d4tag(c.temp, "TEMPID_TAG"));
    relate4errorAction(t, relate4skipRec);
    const std::vector<std::string> ours =
        Walk(top, [&] { return Id(c.folder, "FOLDER_ID") + "|" + Id(c.temp, "TEMPID"); });
    const std::vector<std::string> want =
        c.sql.Rows("SELECT f.FOLDER_ID || '|' || t.TEMPID FROM folder f JOIN temp t ON t.TEMPID = f.FOLD_RT_ID"
                   " ORDER BY f.rec");
    EXPECT_EQ(ours, want);
    EXPECT_NE(std::find_if(want.begin(), want.end(), [](const std::string& r) { return r.ends_with("|7"); }), want.end())
        << "the changed row is met";
    relate4free(top, 0);
}

TEST(ARelation, refusesBadPartsAndFailsAWalkThatMustTerminate)
{
    Engine engine;
    Catalog c(&engine.code);
    RELATE4* top = relate4init(c.asset);
    EXPECT_EQ(relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.type, "ID_TAG")), nullptr)
        << "a tag of another table";
    EXPECT_EQ(relate4createSlave(top, c.folder, "NO_SUCH_COLUMN", d4tag(c.folder, "ID_TAG")), nullptr);
    EXPECT_EQ(error4code(&engine.code), e4expr);
    RELATE4* f = relate4createSlave(top, c.folder, "FOLDER_ID", d4tag(c.folder, "ID_TAG"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(relate4type(f, 999), e4parm);
    EXPECT_EQ(relate4errorAction(f, relate4exact), e4parm);
    EXPECT_LT(relate4querySet(top, "NAME = "), 0);
    EXPECT_LT(relate4sortSet(top, "UPPER("), 0);
    EXPECT_EQ(relate4skip(top, 1), e4info) << "no walk before top";
    relate4errorAction(f, relate4terminate);
    EXPECT_EQ(relate4top(top), e4relate) << "assets 41 to 45 have no folder";
    EXPECT_EQ(relate4master(f), top);
    EXPECT_EQ(relate4data(f), c.folder);
    EXPECT_EQ(relate4free(top, 1), r4success);
    EXPECT_EQ(code4data(&engine.code, "Asset"), nullptr) << "closed with the relation";
    EXPECT_EQ(code4data(&engine.code, "Folder"), nullptr);
}

} // namespace relate_test
