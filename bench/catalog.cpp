// The catalog beside SQLite (in-process, same machine, same rows, one run).
//
// Adding: 100,000 assets in 100 folders, each with a row in a metadata side
// table, two keyword values and the words of its notes. Ours goes through
// the Asset table's writer in an optimisation bracket; SQLite holds a
// schema of the same shape (assets with their indexes, a side table, list
// values, words and word joins) and does the same steps in one transaction:
// the name check, the row, the side row, the values, each word looked up or
// added and joined, with a page cache large enough for every index.
//
// Querying: the catalog of QueryCatalog.h, 100,000 assets in 1,000 folders, each with one or
// two of 50 categories, two of 100 keywords, two dates and a caption of two
// words, built through the interfaces in an optimisation bracket, and the
// same data in SQLite in one transaction with the indexes its queries need.
// Both answer opening, a folder, a category, a date range, a keyword phrase
// and a full-text word; the answers are checked to be the same assets before
// anything is timed. Each search reads the same columns on both sides (the
// search's default fill: ID, file type, folder, name, sort order).
//
// Opening is also timed in rounds that take turns: each round opens both
// sides in slices of a few openings each, the sides alternating slice by
// slice and the order turning from slice to slice, so that the machine's
// load falls on both alike; the median of the rounds' ratios is the figure
// with the target (at most 2.0).
//
// Ends with the ratios ours / SQLite (targets: at most 2.0 for building and
// opening, 1.0 for the queries) and the sizes on disk of the catalog folder,
// by kind of file, and the SQLite file.
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/Search.h"
#include "Common/catalog/TableManager.h"
#include "Platform/windows/Resource.h"
#include "QueryCatalog.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using namespace benchcatalog;

// Asset i goes into folder i % 100, so 100,000 assets put 1,000 into each folder.
constexpr int kFolders = 100;
constexpr int kKeywords = 20;
const char* const kWords[] = {"beach", "sunset", "family", "holiday", "mountain", "river", "city", "night"};

// The same values for both: the asset's name, folder, notes, keywords.
struct AssetValues
{
    // Unique for each i, which is what lets both loops treat a name that is already there as a
    // fatal error.
    std::string name;
    int folder;
    std::string notes;
    // Positions from 0 to kKeywords - 1, not IDs. Our side maps them through its list of item IDs,
    // and the SQLite side stores the position plus one.
    int keyword[2];
    std::string make;
};
// Derives all values from i alone, so both sides get identical input without storing it. For i =
// 10 this gives IMG_10.JPG, folder 10, notes "family sunset roll10", keywords 10 and 13 (73 % 20),
// and Nikon. The two keywords differ for every i while kKeywords is even, because 7i + 3 and i are
// 6i + 3 apart, which is odd. The notes draw on 508 different words in all, the 8 of kWords and
// roll0 to roll499.
AssetValues ValuesOf(long i)
{
    return {"IMG_" + std::to_string(i) + ".JPG",
            int(i % kFolders),
            std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " roll" + std::to_string(i % 500),
            {int(i % kKeywords), int((i * 7 + 3) % kKeywords)},
            i % 2 ? "Canon" : "Nikon"};
}

// ---- ours -------------------------------------------------------------------------

void OursAddAssets(benchmark::State& state)
{
    const long count = state.range(0);
    for (auto _ : state)
    {
        // Creating the catalog, its folders and its keyword items stays outside the measured time;
        // only the bracket with the assets counts.
        state.PauseTiming();
        const std::string folder = Folder("ours");
        // Removes what an earlier iteration left, so that each run fills an empty catalog.
        std::filesystem::remove_all(folder);
        CDBConnectionCore core;
        if (core.CreateCatalog(Widen(folder).GetString(), 1, 0) != DB_OK)
            Die("cannot create the catalog");
        CDBTableManager* m = core.GetTableManager();
        CDBFolderRootRec root;
        root.NAME = u"/";
        root.ROOT_TYPE = u"Local";
        root.DISC_ID = u"A";
        INT64 rootFolder = 0;
        // The folders below are looked up under root.FOLD_RT_ID, so the root has to be added
        // before that loop.
        m->GetFolderRootTable()->AddRootWithFolder(m->GetFolderTable(), &root, &rootFolder);
        std::vector<INT64> folders;
        for (int f = 0; f < kFolders; ++f)
        {
            int created = 0;
            INT64 id = 0;
            m->GetFolderTable()->GetFolderByPath(root.FOLD_RT_ID, Widen("Roll " + std::to_string(f)), 1,
                                                 0, created, id, nullptr);
            // Kept in order of f, so that the folder number from ValuesOf can serve as the index.
            folders.push_back(id);
        }
        INT64 keywordField = 0;
        m->GetKeywordFieldID(keywordField);
        std::vector<INT64> keywords;
        for (int k = 0; k < kKeywords; ++k)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = 3;
            item.VALUE = Widen("keyword " + std::to_string(k));
            m->GetLookupListItemTable()->AddRecord(1, item);
            // Read after AddRecord, since the ID belongs to the stored item. keywords[k] is then
            // the ID for keyword position k.
            keywords.push_back(item.LLITEM_ID);
        }
        CollectionClass<CDBFieldSetFieldRec> fields;
        m->GetFieldSetFieldTable()->GetRecordList(fields);
        // Takes the first string field with a nonzero FS_TABL_ID and stops there, so the field
        // that receives the camera make depends on the order of the list.
        INT64 makeField = 0;
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID != 0 && f->DATA_TYPE == FV_STRING)
            {
                makeField = f->FLD_SET_ID;
                break;
            }
        CDBAssetTable* assets = m->GetAssetTable();
        state.ResumeTiming();

        // The timer is already running, so opening the bracket counts as part of the cost, as
        // BEGIN does on the SQLite side.
        if (core.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS) != DB_OK)
            Die("no optimisation bracket");
        for (long i = 0; i < count; ++i)
        {
            const AssetValues v = ValuesOf(i);
            CDBAssetRec record;
            record.FOLDER_ID = folders[std::size_t(v.folder)];
            record.FILE_TP_ID = 2;
            record.NAME = Widen(v.name);
            record.NOTES = Widen(v.notes);
            record.writeMask[0] = ASSET_NOTES;
            // The make and the keywords travel with the record in a map keyed by field ID, so the
            // single AddRecord below receives the row, its side value and its list values
            // together.
            record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
            auto* make = new CDBFieldValueString(makeField);
            make->SetValue(Widen(v.make));
            record.fieldValues->Add(makeField, make);
            auto* chosen = new CDBFieldValueMultiLookupList(keywordField);
            CDBIDVector ids;
            ids.Add(keywords[std::size_t(v.keyword[0])]);
            // A repeated item would be listed once, just as the SQLite loop breaks off on one, so
            // both sides store the same number of values.
            if (v.keyword[1] != v.keyword[0])
                ids.Add(keywords[std::size_t(v.keyword[1])]);
            chosen->SetIDs(ids);
            record.fieldValues->Add(keywordField, chosen);
            if (assets->AddRecord(record) != DB_OK)
                Die("an asset was refused");
        }
        // Has to stay within the measured time: work that the bracket puts off until its end
        // belongs to the cost of adding, as COMMIT does for SQLite.
        if (core.EndOptimization() != DB_OK)
            Die("the bracket did not end");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// ---- SQLite -----------------------------------------------------------------------

const char* kSqlSchema =
    "CREATE TABLE asset(ASSET_ID INTEGER PRIMARY KEY, FOLDER_ID INTEGER, FILE_TP_ID INTEGER, NAME TEXT,"
    " CRC INTEGER, SORT_ORDER INTEGER, FTMODIFIED REAL, FTCREATED REAL, FTACCESSED REAL, VORDATE REAL,"
    " EXIFDATE REAL, RECCREDATE REAL, SIZE REAL, WIDTH INTEGER, HEIGHT INTEGER, IMAGE_TYPE INTEGER,"
    " CAPTION TEXT, AUTHOR TEXT, NOTES TEXT, RATING INTEGER, TAGGED INTEGER, VORDBUPOFF INTEGER,"
    " HASVORDBSC INTEGER, VORONLINE INTEGER, TS REAL, DEL INTEGER DEFAULT 0);"
    "CREATE INDEX name_tag ON asset(UPPER(NAME));"
    "CREATE INDEX f_id_tag ON asset(FOLDER_ID);"
    "CREATE INDEX ftypid_tag ON asset(FILE_TP_ID);"
    "CREATE INDEX tagged_tag ON asset(TAGGED) WHERE TAGGED > 0 AND DEL = 0;"
    "CREATE INDEX online_tag ON asset(VORONLINE) WHERE VORONLINE = 1;"
    "CREATE INDEX dbupoff_tag ON asset(VORDBUPOFF) WHERE DEL = 0;"
    "CREATE INDEX hasdbsc_tag ON asset(HASVORDBSC) WHERE DEL = 0;"
    "CREATE INDEX ftmodified ON asset(FTMODIFIED);"
    "CREATE INDEX ftcreated ON asset(FTCREATED);"
    "CREATE INDEX vordate ON asset(VORDATE);"
    "CREATE INDEX exifdate ON asset(EXIFDATE);"
    "CREATE INDEX reccredate ON asset(RECCREDATE);"
    "CREATE INDEX rating ON asset(RATING);"
    "CREATE UNIQUE INDEX id_nd_tag ON asset(ASSET_ID) WHERE DEL = 0;"
    "CREATE TABLE exif(ASSET_ID INTEGER, MAKE TEXT, TS REAL);"
    "CREATE INDEX exif_id ON exif(ASSET_ID);"
    "CREATE TABLE lvi(LV_ITEM_ID INTEGER PRIMARY KEY, FLD_SET_ID INTEGER, ASSET_ID INTEGER, LLITEM_ID INTEGER,"
    " FSF_LLI_CB TEXT, TS REAL, DEL INTEGER DEFAULT 0);"
    "CREATE INDEX lvi_fsf ON lvi(FLD_SET_ID);"
    "CREATE INDEX lvi_ass ON lvi(ASSET_ID);"
    "CREATE INDEX lvi_lli ON lvi(LLITEM_ID);"
    "CREATE INDEX lvi_afsf ON lvi(ASSET_ID, FLD_SET_ID) WHERE DEL = 0;"
    "CREATE INDEX lvi_cb ON lvi(FSF_LLI_CB);"
    "CREATE TABLE word(FTSWORD_ID INTEGER PRIMARY KEY, FTSWORD TEXT, TS REAL);"
    "CREATE UNIQUE INDEX word_tag ON word(FTSWORD);"
    "CREATE TABLE wordjoin(JAFTS_ID INTEGER PRIMARY KEY, ASSET_ID INTEGER, FTSWORD_ID INTEGER, FLD_SET_ID INTEGER,"
    " TS REAL);"
    "CREATE INDEX wj_ass ON wordjoin(ASSET_ID);"
    "CREATE INDEX wj_word ON wordjoin(FTSWORD_ID);"
    "CREATE UNIQUE INDEX wj_all ON wordjoin(ASSET_ID, FTSWORD_ID, FLD_SET_ID);";

// Mirrors OursAddAssets step by step over the same ValuesOf rows. The schema and the prepared
// statements are made with the timer paused, then one transaction holds all the inserts. Each
// statement is bound again on the next asset without a reset here, so the loop relies on Step to
// leave a statement ready for new bindings.
void SqliteAddAssets(benchmark::State& state)
{
    const long count = state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string folder = Folder("sqlite");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        sqlite3* db = nullptr;
        if (sqlite3_open((folder + "catalog.db").c_str(), &db) != SQLITE_OK)
            Die("cannot open the database");
        // A page cache that holds every index, as our bracket holds its rows.
        SqlExec(db, "PRAGMA cache_size = -262144");
        // The indexes exist before the first row, so every insert pays for keeping them up to
        // date. Creating them after the load would measure something else.
        SqlExec(db, kSqlSchema);
        // Comparing UPPER(NAME) lets the expression index name_tag serve the lookup; the further
        // NAME = ?1 then narrows the match to the exact spelling.
        sqlite3_stmt* exists = Prepare(db, "SELECT ASSET_ID FROM asset WHERE UPPER(NAME) = UPPER(?1) AND"
                                           " FOLDER_ID = ?2 AND NAME = ?1 AND DEL = 0");
        // ASSET_ID is left out, so SQLite assigns it as the row ID, and the loop reads it back for
        // the dependent rows.
        sqlite3_stmt* add = Prepare(db, "INSERT INTO asset(FOLDER_ID, FILE_TP_ID, NAME, NOTES, RECCREDATE, TS)"
                                        " VALUES(?1, 2, ?2, ?3, julianday('now'), julianday('now'))");
        sqlite3_stmt* side = Prepare(db, "INSERT INTO exif(ASSET_ID, MAKE, TS) VALUES(?1, ?2, julianday('now'))");
        // FSF_LLI_CB joins both numbers, each padded with zeros to 17 digits, into a text of 34
        // characters. The padding makes text order in the index lvi_cb agree with numeric order:
        // without it, item 10 would sort before item 9.
        sqlite3_stmt* value = Prepare(db, "INSERT INTO lvi(FLD_SET_ID, ASSET_ID, LLITEM_ID, FSF_LLI_CB, TS)"
                                          " VALUES(7, ?1, ?2, printf('%017d%017d', 7, ?2), julianday('now'))");
        sqlite3_stmt* findWord = Prepare(db, "SELECT FTSWORD_ID FROM word WHERE FTSWORD = ?1");
        sqlite3_stmt* addWord = Prepare(db, "INSERT INTO word(FTSWORD, TS) VALUES(?1, julianday('now'))");
        // OR IGNORE works with the unique index wj_all: a word that occurs twice in the notes is
        // joined once. Asset 0 shows it, with the notes "beach beach roll0".
        sqlite3_stmt* join = Prepare(db, "INSERT OR IGNORE INTO wordjoin(ASSET_ID, FTSWORD_ID, FLD_SET_ID, TS)"
                                         " VALUES(?1, ?2, 18, julianday('now'))");
        state.ResumeTiming();

        SqlExec(db, "BEGIN");
        for (long i = 0; i < count; ++i)
        {
            const AssetValues v = ValuesOf(i);
            sqlite3_bind_text(exists, 1, v.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(exists, 2, v.folder);
            // Step yields -1 when the query finds no row, which is the expected answer here.
            if (Step(exists) != -1)
                Die("a duplicate name");
            sqlite3_bind_int(add, 1, v.folder);
            sqlite3_bind_text(add, 2, v.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 3, v.notes.c_str(), -1, SQLITE_TRANSIENT);
            Step(add);
            // Must be read before the next insert, because each insert into a table with row IDs
            // replaces the connection's last row ID. The side row, the values and the word joins
            // all refer to it.
            const sqlite3_int64 asset = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(side, 1, asset);
            sqlite3_bind_text(side, 2, v.make.c_str(), -1, SQLITE_TRANSIENT);
            Step(side);
            for (int k = 0; k < 2; ++k)
            {
                if (k == 1 && v.keyword[1] == v.keyword[0])
                    break;
                sqlite3_bind_int64(value, 1, asset);
                // Shifts positions 0 to 19 to item IDs 1 to 20.
                sqlite3_bind_int(value, 2, v.keyword[k] + 1);
                Step(value);
            }
            // Splits the notes at single spaces. "beach sunset roll8" (asset 8) has 18 characters
            // and gives the ranges 0 to 5, 6 to 12 and 13 to 18; after the last word start becomes
            // 19, which ends the loop.
            std::size_t start = 0;
            while (start < v.notes.size())
            {
                std::size_t end = v.notes.find(' ', start);
                if (end == std::string::npos)
                    end = v.notes.size();
                const std::string word = v.notes.substr(start, end - start);
                start = end + 1;
                sqlite3_bind_text(findWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_int64 id = Step(findWord);
                // Only the first asset with a given word comes through here. For 100,000 assets
                // that is 508 inserts among 300,000 lookups, so the lookup dominates this step.
                if (id == -1)
                {
                    sqlite3_bind_text(addWord, 1, word.c_str(), -1, SQLITE_TRANSIENT);
                    Step(addWord);
                    id = sqlite3_last_insert_rowid(db);
                }
                sqlite3_bind_int64(join, 1, asset);
                sqlite3_bind_int64(join, 2, id);
                Step(join);
            }
        }
        // Timed on purpose: this is where the transaction is made durable.
        SqlExec(db, "COMMIT");

        state.PauseTiming();
        // Statements must be finalized before sqlite3_close, which otherwise returns SQLITE_BUSY
        // and leaves the database open.
        for (sqlite3_stmt* s : {exists, add, side, value, findWord, addWord, join})
            sqlite3_finalize(s);
        sqlite3_close(db);
        // The benchmark loop expects a running timer when an iteration ends, so each pause needs
        // its matching resume, even as the last statement.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}


// Hands the state to BuildOurs with the timer paused, so that the builder can time just the part
// that counts. It has to return with the timer paused again, because ResumeTiming follows.
// EnsureQueryCatalogs calls the same builder with a null state when no time is wanted.
void OursBuildCatalog(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BuildOurs(&state);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQueryAssets);
}


// Follows the same timer contract as OursBuildCatalog: BuildSqlite is entered with the timer
// paused and has to leave it paused.
void SqliteBuildCatalog(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BuildSqlite(&state);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQueryAssets);
}

// ---- the questions

// One search result row, as both sides read it.
struct Found
{
    // The numbers are read so that both sides fetch the same columns, but they can't be compared
    // across the sides, whose IDs differ. Only the names are.
    INT64 id, fileType, folder, sortOrder;
    std::string name;
};

// The values index kQuestionNames and are passed as benchmark arguments, and the loops run from
// Q_FOLDER to Q_WORD. A new question therefore needs a name at the same position, and the loops
// must still end at the last enumerator.
enum Question : int
{
    Q_FOLDER,
    Q_CATEGORY,
    Q_DATES,
    Q_KEYWORD,
    Q_WORD,
};
// These names also form the benchmark names, with "Ours" or "Sqlite" in front, under which main
// looks up the times.
const char* const kQuestionNames[] = {"Folder", "Category", "DateRange", "KeywordPhrase", "FullTextWord"};

// Our answer, read into rows.
std::vector<Found> AskOurs(Question question)
{
    // Needs the open connection in c.core, so EnsureQueryCatalogs must have run first.
    QueryCatalog& c = Catalog();
    CDBQueryInterface* query = c.core->GetQueryInterface();
    CollectionClass<CDBAssetRec> results;
    int status = DB_OK;
    // Reduces GetAssetList to the four filters asked about here, each as a pointer and a count; a
    // filter that isn't used is passed as null and 0. The date field goes along only when there is
    // a range.
    const auto search = [&](const INT64* folders, int folderCount, const INT64* categories, int categoryCount,
                            const CDBDateRangeRec* ranges, int rangeCount, const CDBQueryPhraseRec* phrases,
                            int phraseCount) {
        return query->GetAssetList(nullptr, folders, folderCount, categories, categoryCount, ranges, rangeCount,
                                   rangeCount ? c.exifField : 0, phrases, phraseCount, nullptr, 0, nullptr, 0, nullptr, 0,
                                   0, 0, nullptr, 0, nullptr, &results, nullptr);
    };
    switch (question)
    {
    case Q_FOLDER:
        // Our catalog assigns its own IDs, so the asked position is translated through c.folders.
        // The SQLite query uses the position itself as the ID.
        status = search(&c.folders[kAskedFolder], 1, nullptr, 0, nullptr, 0, nullptr, 0);
        break;
    case Q_CATEGORY:
        status = search(nullptr, 0, &c.categories[kAskedCategory], 1, nullptr, 0, nullptr, 0);
        break;
    case Q_DATES: {
        CDBDateRangeRec range;
        // Both sides derive their limits from the same two day numbers. SQLite's BETWEEN includes
        // both ends, so the range has to include them here too for the answers to agree.
        range.Start = DayStamp(kAskedFirstDay);
        range.End = DayStamp(kAskedLastDay);
        status = search(nullptr, 0, nullptr, 0, &range, 1, nullptr, 0);
        break;
    }
    case Q_KEYWORD: {
        // The phrase takes its field and item IDs as decimal text. Both strings are named locals
        // so that the pointers passed to the phrase stay valid until the search has run;
        // temporaries would be gone after the declaration of phrase.
        const CString field = Widen(std::to_string(c.keywordField));
        const CString item = Widen(std::to_string(c.keywords[kAskedKeyword]));
        const CDBQueryPhraseRec phrase(field.GetString(), QPO_ONE_OF, item.GetString(), nullptr, nullptr);
        status = search(nullptr, 0, nullptr, 0, nullptr, 0, &phrase, 1);
        break;
    }
    case Q_WORD:
        // The one question that doesn't go through GetAssetList. It fills the same collection, so
        // the status check and the copying below serve it as well.
        status = query->FullTextSearch(Widen(kAskedWord).GetString(), 0, CDBIDVector(), nullptr, &results, nullptr);
        break;
    }
    if (status != DB_OK)
        Die(std::string("our ") + kQuestionNames[question] + " search failed: " + std::to_string(status));
    // Copying into Found is part of the measured time on both sides, so each pays for building a
    // vector of rows with a string in each.
    std::vector<Found> rows;
    rows.reserve(results.GetCount());
    for (CDBAssetRec* r : results.Items())
        rows.push_back({r->ASSET_ID, r->FILE_TP_ID, r->FOLDER_ID, r->SORT_ORDER, Narrow(r->NAME.GetString())});
    return rows;
}

// The connection for all SQLite questions: opened once by EnsureQueryCatalogs, borrowed by
// AskSqlite and closed at the end of main.
sqlite3* g_db = nullptr;

// Builds the SQL for one question, then prepares, runs and finalizes it on every call, so a timed
// question includes parsing and planning, not just stepping through the rows. g_db must be open
// already.
std::vector<Found> AskSqlite(Question question)
{
    const char* sql = nullptr;
    sqlite3_int64 a = 0, b = 0;
    const std::string columns = "SELECT a.ASSET_ID, a.FILE_TP_ID, a.FOLDER_ID, a.SORT_ORDER, a.NAME FROM asset a ";
    std::string text;
    switch (question)
    {
    case Q_FOLDER:
        text = columns + "WHERE a.FOLDER_ID = ?1";
        a = kAskedFolder;
        break;
    case Q_CATEGORY:
        text = columns + "JOIN category_asset c ON c.ASSET_ID = a.ASSET_ID WHERE c.CAT_ID = ?1";
        a = kAskedCategory;
        break;
    case Q_DATES:
        text = columns + "WHERE a.EXIFDATE BETWEEN ?1 AND ?2";
        a = DayValue(kAskedFirstDay);
        b = DayValue(kAskedLastDay);
        break;
    case Q_KEYWORD:
        text = columns + "JOIN keyword_asset k ON k.ASSET_ID = a.ASSET_ID WHERE k.ITEM_ID = ?1";
        a = kAskedKeyword;
        break;
    case Q_WORD:
        text = columns + "JOIN word_asset j ON j.ASSET_ID = a.ASSET_ID JOIN word w ON w.WORD_ID = j.WORD_ID"
                         " WHERE w.WORD = ?3";
        break;
    }
    // Points into text, which must therefore stay unchanged until the statement has been prepared.
    sql = text.c_str();
    sqlite3_stmt* statement = Prepare(g_db, sql);
    // The count alone can't tell the word query apart: SQLite reports the highest parameter
    // number, so a query that uses only ?3 gives 3. Without the second condition a number would be
    // bound to ?1, which that query doesn't have.
    if (sqlite3_bind_parameter_count(statement) >= 1 && question != Q_WORD)
        sqlite3_bind_int64(statement, 1, a);
    if (question == Q_DATES)
        sqlite3_bind_int64(statement, 2, b);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the word has to outlive the
    // statement.
    if (question == Q_WORD)
        sqlite3_bind_text(statement, 3, kAskedWord, -1, SQLITE_STATIC);
    std::vector<Found> rows;
    int rc = SQLITE_ROW;
    // The text pointer of a column is valid only until the next step, so the name is copied into
    // the row's string at once.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                        sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, 4))});
    // The loop also stops on an error or a busy database. Only SQLITE_DONE means the answer is
    // complete, and a partial one must not be timed or compared.
    if (rc != SQLITE_DONE)
        Die("sqlite query failed");
    sqlite3_finalize(statement);
    return rows;
}

// Both catalogs built and open, and every question answered alike (by
// asset name, since the IDs are each side's own).
void EnsureQueryCatalogs()
{
    QueryCatalog& c = Catalog();
    // A catalog already built by the build benchmarks is used again. When a filter has left those
    // out, it is built here, before the caller's timed loop.
    if (!c.oursBuilt)
        BuildOurs(nullptr);
    if (!c.sqliteBuilt)
        BuildSqlite(nullptr);
    // This connection stays open for the queries that follow. Shared access lets the opening
    // benchmarks connect to the same folder in the meantime.
    if (!c.core)
    {
        c.core = std::make_unique<CDBConnectionCore>();
        if (c.core->Connect(Widen(c.ours).GetString(), CDBConnectionCore::ACCESS_SHARED) != DB_OK)
            Die("cannot connect to the query catalog");
    }
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    if (!g_db && sqlite3_open_v2(c.sqlite.c_str(), &g_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open the query database");
    // The library may call a benchmark function several times while it looks for an iteration
    // count, so the comparison is done only once per process.
    if (c.checked)
        return;
    for (int q = Q_FOLDER; q <= Q_WORD; ++q)
    {
        // Sorting removes the difference in result order but keeps duplicates, so an asset
        // returned twice by one side still shows up as a mismatch.
        const auto names = [](std::vector<Found> rows) {
            std::vector<std::string> sorted;
            for (const Found& f : rows)
                sorted.push_back(f.name);
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        };
        const std::vector<std::string> ours = names(AskOurs(Question(q))), theirs = names(AskSqlite(Question(q)));
        // An empty answer fails as well, since two empty lists would agree without proving
        // anything and the timing would be of a search that finds nothing.
        if (ours.empty() || ours != theirs)
            Die(std::string(kQuestionNames[q]) + ": ours found " + std::to_string(ours.size()) + " assets, SQLite " +
                std::to_string(theirs.size()) + (ours.empty() ? "" : ", not the same ones"));
        std::printf("%s: %zu assets on both sides\n", kQuestionNames[q], ours.size());
    }
    c.checked = true;
}

void OpenOursOnce(const CString& folder);
void OpenSqliteOnce();

void OursOpen(benchmark::State& state)
{
    // Runs before the loop, so building, connecting and checking don't count as opening.
    EnsureQueryCatalogs();
    const CString folder = Widen(Catalog().ours);
    for (auto _ : state)
        OpenOursOnce(folder);
}

// The schema is read at the first statement.
void SqliteOpen(benchmark::State& state)
{
    EnsureQueryCatalogs();
    for (auto _ : state)
        OpenSqliteOnce();
}

// One opening of each side: connect and disconnect, open and close with the
// schema read.
void OpenOursOnce(const CString& folder)
{
    CDBConnectionCore core;
    if (core.Connect(folder.GetString(), CDBConnectionCore::ACCESS_SHARED) != DB_OK)
        Die("cannot connect");
    // Called explicitly so that closing the connection visibly belongs to the measured opening, as
    // sqlite3_close does on the other side.
    core.Disconnect();
}

void OpenSqliteOnce()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Catalog().sqlite.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open");
    // sqlite3_open_v2 alone doesn't read the schema; preparing a statement forces it. The
    // statement is never stepped, so no rows are read.
    sqlite3_finalize(Prepare(db, "SELECT ASSET_ID FROM asset WHERE FOLDER_ID = 1"));
    sqlite3_close(db);
}

// An odd number of rounds makes the median ratio that of an actual round instead of a mean of two.
constexpr int kOpenRounds = 9;
// With 20 slices of 10, each side is opened 200 times per round. The even number of slices lets
// each side go first in exactly half of them.
constexpr int kOpenSlices = 20;
constexpr int kOpensPerSlice = 10;
// Each round's real time of each side's openings (ours, SQLite), in milliseconds.
std::vector<std::array<double, 2>> g_openRounds;

void InterleavedOpen(benchmark::State& state)
{
    EnsureQueryCatalogs();
    const CString folder = Widen(Catalog().ours);
    // Drops the rounds of an earlier call, so with repetitions main reports the rounds of the last
    // one only.
    g_openRounds.clear();
    for (auto _ : state)
    {
        std::array<double, 2> times{};
        for (int part = 0; part < kOpenSlices; ++part)
            for (int turn = 0; turn < 2; ++turn)
            {
                // The number of finished rounds shifts the start as well. In round 0, slice 0 runs
                // ours (0) and then SQLite (1), and slice 1 the reverse; round 1 begins with
                // SQLite.
                const int side = (int(g_openRounds.size()) + part + turn) % 2;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kOpensPerSlice; ++i)
                    side == 0 ? OpenOursOnce(folder) : OpenSqliteOnce();
                times[side] +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        g_openRounds.push_back(times);
        // The library wants seconds, so the milliseconds of our 200 openings become the time of
        // one: 400 ms gives 0.002 s. SQLite's share isn't reported here; main takes it from
        // g_openRounds.
        state.SetIterationTime(times[0] / 1e3 / (kOpenSlices * kOpensPerSlice));
    }
}

void OursQuery(benchmark::State& state)
{
    EnsureQueryCatalogs();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += AskOurs(Question(state.range(0))).size();
    // Items are the rows returned over all iterations, so the reported rate is in assets found per
    // second, not in queries.
    state.SetItemsProcessed(int64_t(rows));
}

void SqliteQuery(benchmark::State& state)
{
    EnsureQueryCatalogs();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += AskSqlite(Question(state.range(0))).size();
    state.SetItemsProcessed(int64_t(rows));
}

// The bytes of a file, or of the files of a folder whose names end in
// ending (every file for an empty one).
std::uintmax_t SizeOnDisk(const std::string& path, const std::string& ending = "")
{
    // The error code overloads don't throw; a folder that can't be read gives an empty iteration
    // and so a size of 0.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return std::filesystem::file_size(path, error);
    // Counts the files directly in the folder and doesn't descend into subfolders.
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
    {
        const std::string name = entry.path().filename().string();
        // The length test has to come first, because the subtraction is unsigned and would wrap
        // for a name shorter than the ending. For "Asset.dbf" and ".dbf" the comparison starts at
        // 9 - 4 = 5.
        if (entry.is_regular_file(error) && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            total += entry.file_size(error);
    }
    return total;
}

// The files of a folder that hold at least a hundredth of `total` bytes,
// largest first, each with its share: where the room goes.
void PrintLargestFiles(const std::string& folder, double total)
{
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            files.emplace_back(entry.file_size(error), entry.path().filename().string());
    // Sorting through reverse iterators puts the largest pair first; files of equal size fall back
    // to the name, in descending order.
    std::sort(files.rbegin(), files.rend());
    for (const auto& [bytes, name] : files)
        if (total > 0 && double(bytes) >= total / 100)
            std::printf("    %-28s %8.2f MB %5.1f %%\n", name.c_str(), double(bytes) / 1e6, 100.0 * double(bytes) / total);
}

// Takes its values by copy, so sorting leaves the caller's vector in round order. An even count
// averages the middle two (1 and 3 give 2), and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace

int main(int argc, char** argv)
{
    HINSTANCE texts = win::LoadResourceModule(LUMIO_CATALOG_RESOURCES);
    if (!texts)
        Die(std::string("cannot load ") + LUMIO_CATALOG_RESOURCES);
    // Set before any benchmark runs. The module must stay loaded until the last catalog connection
    // is closed at the end of main.
    win::SetDefaultResourceModule(texts);
    constexpr long kAssets = 100000;
    // One iteration suffices, since each run already adds 100,000 assets; left to itself, the
    // library might repeat the whole build.
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    once(benchmark::RegisterBenchmark("OursAddAssets", OursAddAssets)->Arg(kAssets));
    once(benchmark::RegisterBenchmark("SqliteAddAssets", SqliteAddAssets)->Arg(kAssets));
    // Registered ahead of the opening and query benchmarks, which run in this order and can then
    // use the catalogs built here.
    once(benchmark::RegisterBenchmark("OursBuildCatalog", OursBuildCatalog));
    once(benchmark::RegisterBenchmark("SqliteBuildCatalog", SqliteBuildCatalog));
    benchmark::RegisterBenchmark("OursOpen", OursOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SqliteOpen", SqliteOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
    // One iteration is one round. The manual time is what InterleavedOpen sets itself; the
    // library's own clock would mix both sides.
    benchmark::RegisterBenchmark("InterleavedOpen", InterleavedOpen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kOpenRounds);
    for (int q = Q_FOLDER; q <= Q_WORD; ++q)
    {
        benchmark::RegisterBenchmark((std::string("Ours") + kQuestionNames[q]).c_str(), OursQuery)
            ->Arg(q)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Sqlite") + kQuestionNames[q]).c_str(), SqliteQuery)
            ->Arg(q)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nours / SQLite, real time (targets: building and opening at most 2.0, queries at most 1.0)\n");
    // Pairs two benchmarks by their common name after the "Ours" or "Sqlite" prefix, so renaming
    // one means renaming the other. The line is left out unless both have a time above 0, which
    // also covers runs where a filter picked one side.
    const auto ratio = [&](const std::string& what, const std::string& name) {
        const double ours = reporter.Time("Ours" + name), theirs = reporter.Time("Sqlite" + name);
        if (ours > 0 && theirs > 0)
            std::printf("  %-52s %8.2f\n", what.c_str(), ours / theirs);
    };
    ratio("adding 100,000 assets with side rows, values and words", "AddAssets");
    ratio("building the 100,000-asset query catalog", "BuildCatalog");
    ratio("opening it", "Open");
    if (!g_openRounds.empty())
    {
        std::vector<double> ratios, ours, theirs;
        for (const auto& round : g_openRounds)
        {
            // The ratio is taken within each round, where both sides met the same load, before any
            // median. A round of 500 ms against 250 ms gives 2.0, with 2.5 ms and 1.25 ms per
            // opening.
            ratios.push_back(round[0] / round[1]);
            ours.push_back(round[0] / (kOpenSlices * kOpensPerSlice));
            theirs.push_back(round[1] / (kOpenSlices * kOpensPerSlice));
        }
        // These iterators point into ratios, so it must not be changed or sorted before they are
        // printed; Median works on its own copy.
        const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  %-52s %8.2f (rounds %.2f to %.2f; median opening ours %.3f ms, SQLite %.3f ms)\n",
                    "opening it, interleaved rounds (target at most 2.0)", Median(ratios), *least, *most,
                    Median(ours), Median(theirs));
    }
    for (int q = Q_FOLDER; q <= Q_WORD; ++q)
        ratio(std::string("query: ") + kQuestionNames[q], kQuestionNames[q]);
    QueryCatalog& c = Catalog();
    // Sizes are compared only when both catalogs were built in this run, as a filter may have left
    // out everything that needs them.
    if (c.oursBuilt && c.sqliteBuilt)
    {
        const double ours = double(SizeOnDisk(c.ours)), theirs = double(SizeOnDisk(c.sqlite));
        std::printf("\nsize on disk: catalog folder %.1f MB, SQLite file %.1f MB, ours / SQLite %.2f\n", ours / 1e6,
                    theirs / 1e6, theirs > 0 ? ours / theirs : 0.0);
        std::printf("  the catalog's tables (.dbf) %.1f MB, memos (.fpt) %.1f MB, indexes (.cdx) %.1f MB\n",
                    double(SizeOnDisk(c.ours, ".dbf")) / 1e6, double(SizeOnDisk(c.ours, ".fpt")) / 1e6,
                    double(SizeOnDisk(c.ours, ".cdx")) / 1e6);
        PrintLargestFiles(c.ours, ours);
    }
    benchmark::Shutdown();
    // The shared connections close first, ours and then SQLite's, so that no files are in use when
    // the folders are removed and no catalog object outlives the resource module freed below.
    c.core.reset();
    if (g_db)
        sqlite3_close(g_db);
    RemoveBenchFolders();
    win::SetDefaultResourceModule(nullptr);
    win::FreeResourceModule(texts);
    return 0;
}
