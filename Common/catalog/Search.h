// CDBSearch: one catalog search. The criteria a caller collected (file-name
// masks, folders, categories, date ranges on a date field, phrases,
// activities, tagged state, words in text fields) narrow a set of asset IDs
// step by step, each step writing the IDs that pass into a temporary table
// of its own and reading only those of the step before (by relating its
// master table to that table). The final set is read into asset records,
// into the caller's collection or streamed in batches of 100 to a result
// queue. Used once: constructed, initialised, run, destroyed, on the thread
// that holds the connection.
//
//     CDBSearch search(manager->GetAssetTable());
//     int status = search.Init(u"*.jpg", nullptr, 0, ..., CDBSearch::FOLDER_SUBFOLDERS, &results, nullptr);
//     if (status == DB_OK)
//         status = search.DoSearch();
#pragma once

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TempTables.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDBAssetTable;
class CDBConnectionCore;
class CDBTableManager;
class CDBSubTableBase;
struct RELATE4;

// A batch of search results handed to a result queue (released through the
// queue's payload destructor when the consumer never takes it).
class CDBAssetBatch : public CQueryPayload, public CollectionClass<CDBAssetRec>
{
};

class CDBFolderPath;
class CDBIsFolderRemovable;

class CDBSearch
{
public:
    // Search flags (the low 16 bits of Init's flags).
    enum : WORD
    {
        FOLDER_SUBFOLDERS = 0x1,        // folders include all their subfolders
        CATEGORY_SUBCATEGORIES = 0x2,   // categories include their subcategories
        CATEGORY_ALL = 0x4,             // in every given category (tree), not one
        UNCATEGORIZED = 0x8,            // without category IDs: in no category
        WORDS = 0x10,                   // run the word search
        WORDS_CATEGORY_NAMES = 0x20,    // ... also over category names
        WORDS_ALL = 0x40,               // ... needing all words
        WORDS_WHOLE = 0x80,             // ... as whole words only
        WORDS_WITHOUT_RESULT = 0x200,   // ... even without an earlier result
        SKIP_FILE_TYPE_1 = 0x400,       // leave out assets of file type 1
        WORDS_FOLDER_NAMES = 0x800,     // ... also over folder names
        TAGGED_ONLY = 0x1000,
        UNTAGGED_ONLY = 0x2000,
    };
    // Relations the main query needs.
    enum : int
    {
        JOIN_FILE_TYPE = 0x1,
        JOIN_LOOKUP_VALUES = 0x2,
        JOIN_ASSET_TYPE = 0x4,
    };
    // The default fill mask: FILE_TP_ID, FOLDER_ID, NAME, SORT_ORDER.
    static constexpr INT64 DEFAULT_FILL_MASK = 23;
    // Records per streamed batch, and the queue statuses of a batch.
    enum : int
    {
        BATCH_SIZE = 100,
        BATCH_MORE = 0,
        BATCH_LAST = 513,
    };
    // At most this many words and text fields go into the word conditions.
    enum : int
    {
        MAX_CONDITION_WORDS = 10,
        MAX_TEXT_FIELDS = 18,
    };
    // Up to this many folders (subfolders counted) restrict the main query
    // through its condition; the query then reads their rows through the
    // folder tag instead of joining a table of them made for the search.
    enum : int
    {
        MAX_CONDITION_FOLDERS = 8,
    };
    // The condition that holds for assets in one of the folders.
    static std::string FolderCondition(const std::vector<INT64>& folderIDs);

    explicit CDBSearch(CDBAssetTable* assets);
    CDBSearch(const CDBSearch&) = delete;
    CDBSearch& operator=(const CDBSearch&) = delete;
    virtual ~CDBSearch();

    // 1030 when there is nothing to search, 1024 when a table is missing.
    // With a queue the search fills collections of its own.
    int Init(const WCHAR* mask, const INT64* folderIDs, int folderCount, const INT64* categoryIDs,
             int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateFieldID,
             const CDBQueryPhraseRec* phrases, int phraseCount, const CDBActivityQueryRec* activities,
             int activityCount, int flags, CollectionClass<CDBAssetRec>* results, CQueryResultQueue* queue);
    int InitStringORSearch(const WCHAR* const* words, int wordCount, const INT64* textFieldIDs, int textFieldCount,
                           INT64 lookupFieldID);
    int SetFillOptions(const INT64* fieldIDs, int fieldCount, const INT64* fillMask);
    // Restricts the search to these assets (the first call only).
    int SetStartSet(CDBIDVector& assetIDs);
    int DoSearch();

    // The condition of one phrase ("" when it adds none); 1030 for a bad
    // column, 1040 for a phrase its field cannot take. Lookup phrases add
    // their items to the search's lookup tables instead.
    int BuildPhraseCondition(CDBQueryPhraseRec& phrase, std::string& condition);
    // The lower-cased words of the mask text.
    const std::vector<std::u16string>& GetMaskWords() const { return maskWords; }
    // The Asset-table condition the steps built so far.
    const std::string& GetExpression() const { return expression; }

private:
    struct PhraseField;
    int ResolvePhraseField(const CDBQueryPhraseRec& phrase, PhraseField& field);
    int BuildNumberCondition(const CDBQueryPhraseRec& phrase, const std::string& column, std::string& out);
    int BuildStringCondition(CDBQueryPhraseRec& phrase, const std::string& column, int width, std::string& out);
    int BuildMemoCondition(CDBQueryPhraseRec& phrase, const std::string& column, std::string& out);
    int BuildLookupPhrase(const CDBQueryPhraseRec& phrase, INT64 fieldID);
    void ParseMask(const WCHAR* mask);
    bool MatchesMask(const CString& name) const;
    void AppendCondition(const std::string& condition);

    int NewTempTable(std::unique_ptr<CDBTempIDTable>& table);
    int RestrictTo(RELATE4* relation, CDBTempIDTable* table, const char* masterColumn);
    int FolderStep();
    int DateStep();
    int PhraseStep();
    int MainQuery();
    int TaggedStep(bool tagged);
    int ActivityStep();
    int UncategorizedStep();
    int CategoryStep(bool filling);
    int WordStep();
    int WordQueryOnAssets(const std::vector<const CDBFieldSetFieldRec*>& fields, CDBTempIDTable* out);
    // The assets whose Asset-row texts may hold one of the words, from the
    // full-text word tables (the caption, author and notes columns have
    // their words there), ascending; `usable` false when those tables
    // cannot tell (a word that is not all ASCII letters and digits).
    int IndexedWordCandidates(std::vector<INT64>& assetIDs, bool& usable);
    // The word query of one text column evaluated on the candidates' rows
    // only (those of the current result when one is open).
    int WordQueryOnCandidates(const CDBFieldSetFieldRec& field, const std::vector<INT64>& candidates,
                              const std::string& query, CDBTempIDTable* out);
    int WordQueryByName(int kind, CDBTempIDTable* out);
    int MaskSearch();
    int FillStep();
    // Fills one result; rowNo, when not 0, is the asset's row as the search
    // found it (read there while it still holds that asset, else sought);
    // a record read already is taken as it stands.
    int FillOne(INT64 assetID, int percent, long rowNo = 0, std::unique_ptr<CDBAssetRec> read = nullptr);
    // The asset's record as a result holds it, before the mask and type checks.
    int ReadResult(INT64 assetID, long rowNo, std::unique_ptr<CDBAssetRec>& record);
    int FinishBatches(int status);
    bool HasWholeWord(const CString& text, bool all) const;
    std::string WordCondition(const std::string& column, bool upperColumn) const;
    int EngineStatus(int rc) const;

    CDBAssetTable* assets;
    CDBConnectionCore* core = nullptr;
    CDBTableManager* manager = nullptr;

    CollectionClass<CDBAssetRec>* results = nullptr;
    std::unique_ptr<CDBAssetBatch> ownBatch;
    CQueryResultQueue* queue = nullptr;

    std::unique_ptr<CDBTempIDTable> folderSet, result, wordResult, categoryResult, startSet, taggedResult,
        untaggedResult, activityResult;
    CDBTempIDTable* current = nullptr;
    // The main query's assets and rows in ID order, while no later step has
    // needed them in the result table.
    std::vector<std::pair<INT64, long>> mainRows;
    // Their records, read on their rows during the walk when filling needs
    // nothing but the row: filling later would read each row again.
    std::vector<std::unique_ptr<CDBAssetRec>> mainRecords;
    bool mainRowsOnly = false;
    // The main query's rows are not yet in the result table: only the word
    // step follows, and it reads them from mainRows unless a walk it makes
    // needs the table (FillPendingResult).
    bool resultPending = false;
    int FillPendingResult();
    // The IDs of a temporary table, ascending.
    int ReadTempIDs(CDBTempIDTable* table, std::vector<INT64>& ids);
    std::unique_ptr<CDBTempLVITable> sharedLookup;
    CDBTempLVITableMap phraseLookups;

    CDBIDVector folderIDs;
    CDBIDVector categoryIDs;
    std::vector<CDBDateRangeRec> dateRanges;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<CDBActivityQueryRec> activities;
    int joinFlags = 0;
    std::u16string maskText;
    bool hasMask = false;
    INT64 dateFieldID = 0;
    std::vector<std::u16string> maskWords;
    std::vector<std::u16string> searchWords;
    std::vector<INT64> textFieldIDs;
    INT64 lookupFieldID = 0;
    WORD searchFlags = 0;
    bool uncategorized = false;
    bool wordSearch = false;
    bool taggedOnly = false;
    bool untaggedOnly = false;
    CDBIDVector fillFieldIDs;
    INT64 fillMask = DEFAULT_FILL_MASK;
    std::string expression;
    std::map<INT64, CDBSubTableBase*> sideTables;
    // The folders' paths and whether they lie on removable media, each
    // folder asked of the folder table once per search (made at the first fill).
    std::unique_ptr<CDBFolderPath> folderPaths;
    std::unique_ptr<CDBIsFolderRemovable> removableFolders;
    std::vector<std::string> calculations; // registered, removed at the end
    long filled = 0;
};
