/*
 * Answers catalog queries by checking arguments and open tables, then handing the work to
 * CDBSearch, to the asset table or to relations between tables. Results come back as status codes
 * plus a filled collection, ID vector or map, or as batches on a queue that reports progress.
 * Full-text queries are split into terms, each turned into an asset ID set and folded into a
 * running set before records are read. The date queries share one preparation step that resolves
 * field IDs to column names and builds the filter. The last functions attach date conditions and
 * ID-list joins to a relation the caller supplies.
 */
#include "Common/catalog/QueryInterface.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateRangeFilter.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Search.h"
#include "Common/catalog/TempTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/Timing.h"
#include "InterfaceSupport.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <memory>

namespace
{
// The characters a full-text term is trimmed of before its words are looked up.
constexpr char16_t kTermTrim[] = u"~`!@#^&*()+={}[]|-_\\:;'\",<.>/?";

// Strips the listed characters from both ends and keeps those inside, so "(rock'n'roll)!" becomes
// "rock'n'roll". A term made up of nothing else comes back empty.
std::u16string TrimTerm(const std::u16string& term)
{
    const std::size_t first = term.find_first_not_of(kTermTrim);
    // With no character to keep, both searches would give npos and substr would throw, so this
    // case leaves early.
    if (first == std::u16string::npos)
        return std::u16string();
    const std::size_t last = term.find_last_not_of(kTermTrim);
    return term.substr(first, last - first + 1);
}

enum TermOperator : int
{
    // Doubles as "no operator seen yet" while ReadTerms scans the gap before a term.
    TERM_FIRST,
    TERM_AND,
    TERM_OR,
    TERM_NOT,
};

struct Term
{
    TermOperator op = TERM_FIRST;
    std::u16string text;
};

// The terms of a full-text query, up to the first operator error.
std::vector<Term> ReadTerms(const std::u16string& text)
{
    std::vector<Term> terms;
    // Leading blanks are passed over here so that they aren't taken for the implied AND; otherwise
    // " cat" would start with TERM_AND instead of TERM_FIRST.
    std::size_t p = 0;
    while (p < text.size() && text[p] == u' ')
        ++p;
    while (p < text.size())
    {
        // One round reads the gap before a term, then the term. For "cat -dog | bird" the rounds
        // give FIRST cat, NOT dog, OR bird.
        TermOperator op = TERM_FIRST;
        bool blank = false, error = false;
        // Consumes blanks and operators up to the first character of a term. Repeating an operator
        // is harmless, and a minus after a plus turns AND into NOT, but a plus after a minus, or a
        // bar mixed with either, counts as an error.
        for (; p < text.size(); ++p)
        {
            const char16_t c = text[p];
            if (c == u' ')
                blank = true;
            else if (c == u'+')
            {
                if (op == TERM_OR || op == TERM_NOT)
                    error = true;
                op = TERM_AND;
            }
            else if (c == u'-')
            {
                if (op == TERM_OR)
                    error = true;
                op = TERM_NOT;
            }
            else if (c == u'|')
            {
                if (op == TERM_AND || op == TERM_NOT)
                    error = true;
                op = TERM_OR;
            }
            else
                break;
            // The terms read before the bad operator pair still count: "cat |+ dog" searches for
            // cat alone.
            if (error)
                return terms;
        }
        // Operators with no term behind them are dropped, so "cat +" reads the same as "cat".
        if (p >= text.size())
            break;
        // A bare blank between two terms means AND, so "red car" asks for assets that match both.
        if (op == TERM_FIRST && blank)
            op = TERM_AND;
        // A minus doesn't end a term, so "well-known" stays whole while "cat+dog" splits in two.
        // The character at p is neither blank nor operator, so the term has at least one character
        // and the outer loop moves on.
        std::size_t end = p;
        while (end < text.size() && text[end] != u' ' && text[end] != u'+' && text[end] != u'|')
            ++end;
        terms.push_back(Term{terms.empty() && op == TERM_FIRST ? TERM_FIRST : op, text.substr(p, end - p)});
        p = end;
    }
    return terms;
}

// The assets (not online) of the folders whose name begins with the text,
// without regard to case.
int AssetsInNamedFolders(CDBTableManager* m, const std::u16string& text, CDBIDVector& ids)
{
    // Works in two passes: a walk over the folder rows gathers the matching folder IDs, then the
    // asset table is sought once per folder. Matches are appended to ids, which isn't cleared
    // here.
    CDBFolderTable* folders = m->GetFolderTable();
    CDBAssetTable* assets = m->GetAssetTable();
    DATA4* data = folders->GetData();
    if (!data || !assets->GetData())
        return !data ? folders->NotOpen() : assets->NotOpen();
    const std::u16string prefix = win32::Utf16Lower(text);
    std::vector<INT64> named;
    // Without a tag the table is walked in record order, so the scan doesn't depend on an index
    // that an earlier call left selected.
    d4tagSelect(data, nullptr);
    int rc = d4top(data);
    for (; rc == r4success && !d4eof(data); rc = d4skip(data, 1))
    {
        if (d4deleted(data))
            continue;
        const std::u16string name = win32::Utf16Lower(folders->GetString("NAME").GetString());
        // Just the first prefix.size() characters are compared, so "hol" matches "Holiday" but not
        // "My Holiday".
        if (name.compare(0, prefix.size(), prefix) == 0)
            named.push_back(folders->GetInt64("FOLDER_ID"));
    }
    // Reaching the end of the table gives a positive code; a negative one is a real engine error.
    if (rc < 0)
        return folders->MapResult(rc);
    // The seeks below go through the selected tag, so this has to come before the loop.
    if (!assets->SelectTag("F_ID_TAG"))
        return DB_NO_TAG;
    for (INT64 folder : named)
    {
        int seek = assets->SeekDouble(folder);
        // Moves through the rows that share this folder ID. The loop ends on the first code other
        // than success: non-negative means the folder has no more rows, negative is an error
        // passed on below.
        for (; seek == r4success; seek = assets->SeekNextDouble(folder))
            if (!d4deleted(assets->GetData()) && assets->GetInt("VORONLINE") != 1)
                ids.Add(assets->GetInt64("ASSET_ID"));
        if (seek < 0)
            return assets->MapResult(seek);
    }
    return DB_OK;
}

// A new Asset row for a file; the entry gets its ID and created 1.
int AddRowForFile(CDBAssetTable* assets, CDBAssetKeyItem& item)
{
    // The write mask names the three columns that carry values. A failed add leaves the entry as
    // it was, so created is set just for rows that really exist.
    CDBAssetRec record;
    record.FOLDER_ID = item.folderID;
    record.NAME = item.name;
    record.FILE_TP_ID = item.fileTypeID;
    record.writeMask[0] = ASSET_FOLDER_ID | ASSET_FILE_TP_ID | ASSET_NAME;
    const int status = assets->AddRecord(record);
    if (status == DB_OK)
    {
        // AddRecord puts the new row's ID into the record, which is why it can be read from there.
        item.assetID = record.ASSET_ID;
        item.created = 1;
    }
    return status;
}

// Low and High split the 64-bit fill mask into the two 32-bit words the asset table takes;
// 0x0000000300000005 gives 5 and 3. A null pointer selects the default mask, whereas a pointer to
// zero really means no bits.
DWORD Low(const INT64* mask) { return DWORD(UINT64(mask ? *mask : CDBSearch::DEFAULT_FILL_MASK) & 0xFFFFFFFF); }
DWORD High(const INT64* mask) { return DWORD(UINT64(mask ? *mask : CDBSearch::DEFAULT_FILL_MASK) >> 32); }
} // namespace

// ---- searches -------------------------------------------------------------------------------------------

int CDBQueryInterface::GetAssetList(const WCHAR* mask, const INT64* folderIDs, int folderCount,
                                    const INT64* categoryIDs, int categoryCount, const CDBDateRangeRec* ranges,
                                    int rangeCount, INT64 dateFieldID, const CDBQueryPhraseRec* phrases,
                                    int phraseCount, const CDBActivityQueryRec* activities, int activityCount,
                                    const WCHAR* const* words, int wordCount, const INT64* textFieldIDs,
                                    int textFieldCount, INT64 lookupFieldID, int searchFlags,
                                    const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask,
                                    CollectionClass<CDBAssetRec>* results, CQueryResultQueue* queue)
{
    // The scope's line names the criteria, made only when the trace is read.
    const std::u16string name = TraceWatched() ? win32::Format(u"%s,%s,%d,%d,%d", u"CDBQueryInterface::GetAssetList",
                                                               mask ? mask : u"", folderCount, categoryCount, rangeCount)
                                               : std::u16string(u"CDBQueryInterface::GetAssetList");
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetAssetTable()->GetData())
        return DB_TABLE_MISSING;
    // The search object is set up in a fixed order: criteria, then words, then fill options, then
    // the run. Each step is taken only while status is DB_OK, so the first failure is the one
    // reported.
    CDBSearch search(m->GetAssetTable());
    int status = search.Init(mask, folderIDs, folderCount, categoryIDs, categoryCount, ranges, rangeCount, dateFieldID,
                             phrases, phraseCount, activities, activityCount, searchFlags, results, queue);
    if (status == DB_OK)
        status = search.InitStringORSearch(words, wordCount, textFieldIDs, textFieldCount, lookupFieldID);
    if (status == DB_OK)
        status = search.SetFillOptions(fillFieldIDs, fillFieldCount, fillMask);
    if (status == DB_OK)
        status = search.DoSearch();
    // A reader of the queue doesn't see the return value, so a failed search is also announced
    // there, with no payload, the status and progress 100.
    if (status != DB_OK && queue)
        queue->Push(nullptr, status, 100);
    return status;
}

int CDBQueryInterface::GetImageWell(const INT64* fillFieldIDs, int fillFieldCount, const INT64* fillMask,
                                    CollectionClass<CDBAssetRec>* results, CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetAssetTable()->GetData())
        return DB_TABLE_MISSING;
    // Runs the same search steps as GetAssetList, with "*" as name mask and no other criteria, and
    // with the SKIP_FILE_TYPE_1 flag set.
    CDBSearch search(m->GetAssetTable());
    int status = search.Init(u"*", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                             CDBSearch::SKIP_FILE_TYPE_1, results, queue);
    if (status == DB_OK)
        status = search.SetFillOptions(fillFieldIDs, fillFieldCount, fillMask);
    if (status == DB_OK)
        status = search.DoSearch();
    if (status != DB_OK && queue)
        queue->Push(nullptr, status, 100);
    return status;
}

// Collects the assets that match one term as the union of several sources: the word table, which
// is always asked, and the category, asset and folder names, which are asked if their flag is set.
// The first source to fail ends the lookup, and ids may then hold a partial set that the caller
// must not use.
int CDBQueryInterface::TermIDs(const std::u16string& term, int flags, CDBIDVector& ids)
{
    CDBTableManager* m = Tables();
    ids.RemoveAll();
    // The trimmed form is used for the word table alone; the name lookups below get the term as
    // typed. A term of pure punctuation therefore skips the word table but can still match a name.
    const std::u16string trimmed = TrimTerm(term);
    if (!trimmed.empty())
        if (const int status = m->GetJoinAssetFTSWordTable()->GetAssetIDsByWord(trimmed.c_str(), ids); status != DB_OK)
            return status;
    if (flags & FTS_CATEGORY_NAMES)
    {
        CollectionClass<CDBAssetRec> found;
        CDBSearch search(m->GetAssetTable());
        // Only the asset IDs are taken from the records found, so the fill mask is zero rather
        // than null, which elsewhere here stands for the default columns.
        const INT64 none = 0;
        const WCHAR* words[] = {term.c_str()};
        int status = search.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                 CDBSearch::WORDS | CDBSearch::WORDS_CATEGORY_NAMES | CDBSearch::WORDS_WHOLE |
                                     CDBSearch::WORDS_WITHOUT_RESULT,
                                 &found, nullptr);
        // A word search alone has nothing Init counts as a criterion.
        if (status == DB_BAD_ARGUMENT)
            status = search.Init(u"", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                                 CDBSearch::WORDS | CDBSearch::WORDS_CATEGORY_NAMES | CDBSearch::WORDS_WHOLE |
                                     CDBSearch::WORDS_WITHOUT_RESULT,
                                 &found, nullptr);
        // The term is the search's one word, with no text fields and no lookup field.
        if (status == DB_OK)
            status = search.InitStringORSearch(words, 1, nullptr, 0, 0);
        if (status == DB_OK)
            status = search.SetFillOptions(nullptr, 0, &none);
        if (status == DB_OK)
            status = search.DoSearch();
        if (status != DB_OK)
            return status;
        // The records belong to the local collection and go away with it, so their IDs are copied
        // out before they are merged.
        CDBIDVector more;
        for (CDBAssetRec* record : found.Items())
            more.Add(record->ASSET_ID);
        ids.Merge(more);
    }
    if (flags & FTS_NAMES)
    {
        CDBIDVector more;
        if (const int status = m->GetAssetTable()->GetAssetIDsByName(term.c_str(), more); status != DB_OK)
            return status;
        ids.Merge(more);
    }
    if (flags & FTS_FOLDER_NAMES)
    {
        CDBIDVector more;
        if (const int status = AssetsInNamedFolders(m, term, more); status != DB_OK)
            return status;
        ids.Merge(more);
    }
    return DB_OK;
}

// Evaluates the terms from left to right into one ID set, then reads the records of that set. With
// a queue the records leave in batches and the results argument isn't used; without one they go to
// the caller's collection.
int CDBQueryInterface::FullTextSearch(const WCHAR* text, int flags, const CDBIDVector& fillFieldIDs,
                                      const INT64* fillMask, CollectionClass<CDBAssetRec>* results,
                                      CQueryResultQueue* queue)
{
    TraceScope scope(u"CDBQueryInterface::FullTextSearch", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetJoinAssetFTSWordTable())
        return DB_TABLE_MISSING;
    // The batch under construction is owned here until the queue accepts it. Pointing results at
    // it lets the loop below fill either target with the same code.
    std::unique_ptr<CDBAssetBatch> batch;
    if (queue)
    {
        batch = std::make_unique<CDBAssetBatch>();
        results = batch.get();
    }
    else if (results)
        results->RemoveAll();

    CDBIDVector running;
    // No operator binds tighter than another. With a={1,2,3}, b={2,3}, c={7} and d={3}, "a b | c
    // -d" goes {1,2,3}, {2,3}, {2,3,7} and ends as {2,7}.
    for (const Term& term : ReadTerms(text ? text : u""))
    {
        // Intersecting with an empty set or removing from it leaves it empty, so the lookup is
        // saved. An OR still has to run, since it can add assets.
        if ((term.op == TERM_AND || term.op == TERM_NOT) && running.GetCount() == 0)
            continue;
        CDBIDVector ids;
        if (const int status = TermIDs(term.text, flags, ids); status != DB_OK)
            return status;
        switch (term.op)
        {
        case TERM_FIRST: running = ids; break;
        case TERM_AND: running.Intersect(ids); break;
        case TERM_OR: running.Merge(ids); break;
        case TERM_NOT: running.RemoveIDs(ids); break;
        }
    }
    // Still null here means the caller gave neither a queue nor a collection.
    if (!results)
        return DB_BAD_ARGUMENT;

    const DWORD mask[2] = {Low(fillMask), High(fillMask)};
    CDBAssetTable* assets = m->GetAssetTable();
    CDBFolderPath paths(core);
    CDBIsFolderRemovable removable(core);
    const int n = running.GetCount();
    // The assets' rows are found in one pass through the ID tag and read
    // there, each fetched some assets ahead; a row another connection
    // changed since (no longer the asset's live row) is sought again.
    std::vector<long> rows;
    // rows runs parallel to running: rows[k] is the row for the ID at position k, and a value of
    // zero or less means there is no row to go to.
    if (const int status = assets->LiveRowsOf(running.Ids(), rows); status != DB_OK)
        return status;
    DATA4* data = assets->GetData();
    // How far ahead rows are requested. With 20 assets, positions 0 to 11 request rows for
    // positions 8 to 19; the first eight are read without a request, and the test on n keeps the
    // index inside the vector.
    constexpr int kRowsAhead = 8;
    for (int k = 0; k < n; ++k)
    {
        const INT64 id = running.GetAt(k);
        if (k + kRowsAhead < n)
            d4prefetch(data, rows[std::size_t(k + kRowsAhead)]);
        const long row = rows[std::size_t(k)];
        // The row number is trusted just if the table can go there, the row isn't deleted and it
        // still carries this ID. A row number alone doesn't prove which asset it holds.
        const bool placed = row > 0 && d4go(data, row) == r4success && !d4deleted(data) &&
                            assets->GetInt64("ASSET_ID") == id;
        auto record = std::make_unique<CDBAssetRec>();
        // The last argument is 0 when the table already stands on the asset's row and 1 when the
        // record has to be sought by ID.
        if (const int status = assets->GetRecordByID(id, mask, fillFieldIDs, *record, placed ? 0 : 1);
            status != DB_OK)
            return status;
        // Folder path and removable state come from helper objects rather than from GetRecordByID,
        // so they are worked out only when their mask bit asks for them.
        if (mask[0] & ASSET_FOLDER_PATH)
            if (const int status = paths.FillAssetFolder(*record); status != DB_OK)
                return status;
        if (mask[0] & ASSET_REMOVABLE)
            if (const int status = removable.FillAssetRemovable(*record); status != DB_OK)
                return status;
        // The collection takes ownership only when Add accepts the record; otherwise the
        // unique_ptr still holds it and frees it.
        if (results->Add(id, record.get()))
            record.release();
        // A full batch is sent while the loop goes on. Progress counts the assets handled so far:
        // after the 100th of 400, k is 99 and the queue is told 25.
        if (queue && results->GetCount() >= unsigned(CDBSearch::BATCH_SIZE))
        {
            // A refused push means the reader has given up. The batch is still owned here in that
            // case and is freed on return, which is why release comes after the push.
            if (!queue->Push(static_cast<CQueryPayload*>(batch.get()), CDBSearch::BATCH_MORE, 100 * (k + 1) / n))
                return DB_CANCELLED;
            batch.release();
            // The old batch now belongs to the queue, so the next records need a new one and
            // results must be moved to it.
            batch = std::make_unique<CDBAssetBatch>();
            results = batch.get();
        }
    }
    if (queue)
    {
        // Sent even if it's empty, so the reader gets its BATCH_LAST when the query matched
        // nothing or the last full batch has just gone out.
        if (!queue->Push(static_cast<CQueryPayload*>(batch.get()), CDBSearch::BATCH_LAST, 100))
            return DB_CANCELLED;
        batch.release();
    }
    return DB_OK;
}

// Answers membership by searching the categories with the given assets as the starting set, then
// checking which of them were found. On failure the answers are left as they were.
int CDBQueryInterface::AreAssetsInCategories(const CDBIDVector& assetIDs, std::vector<int>* answers,
                                             const CDBIDVector& categoryIDs, int searchFlags)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetAssetTable()->GetData())
        return DB_TABLE_MISSING;
    // The caller sizes the answers to match the assets one for one. An empty vector is refused, so
    // asking about no assets is an error and not an empty answer.
    if (!answers || answers->empty() || answers->size() != std::size_t(assetIDs.GetCount()))
        return DB_BAD_ARGUMENT;
    CollectionClass<CDBAssetRec> found;
    CDBSearch search(m->GetAssetTable());
    const INT64 fillMask = CDBSearch::DEFAULT_FILL_MASK;
    int status = search.Init(nullptr, nullptr, 0, categoryIDs.Ids().data(), categoryIDs.GetCount(), nullptr, 0, 0,
                             nullptr, 0, nullptr, 0, searchFlags, &found, nullptr);
    if (status == DB_OK)
        status = search.SetFillOptions(nullptr, 0, &fillMask);
    // The search starts from a copy; assetIDs keeps the caller's order, which the answers below
    // follow by index.
    CDBIDVector start = assetIDs;
    if (status == DB_OK)
        status = search.SetStartSet(start);
    if (status == DB_OK)
        status = search.DoSearch();
    if (status != DB_OK)
        return status;
    // For assets 5, 9 and 12 with only 9 found, the answers become 0, 1, 0.
    for (int i = 0; i < assetIDs.GetCount(); ++i)
        (*answers)[std::size_t(i)] = found.Find(assetIDs.GetAt(i)) ? 1 : 0;
    return DB_OK;
}

// ---- lists and lookups ---------------------------------------------------------------------------------------

int CDBQueryInterface::GetAssetListByFolder(INT64 folderID, int includeFolderEntries,
                                            CollectionClass<CDBAssetRec>* results)
{
    TraceScope scope(u"CDBQueryInterface::GetAssetListByFolder", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetAssetTable()->GetData())
        return DB_TABLE_MISSING;
    if (!results)
        return DB_BAD_ARGUMENT;
    return m->GetAssetTable()->GetAssetsByFolder(folderID, includeFolderEntries, *results);
}

int CDBQueryInterface::GetAssetListByCategory(INT64 categoryID, CollectionClass<CDBAssetRec>* results)
{
    TraceScope scope(u"CDBQueryInterface::GetAssetListByCategory", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetJoinCategoryAssetTable() || !m->GetJoinCategoryAssetTable()->GetData())
        return DB_TABLE_MISSING;
    if (!results)
        return DB_BAD_ARGUMENT;
    return m->GetAssetTable()->GetAssetsByCategory(categoryID, *results);
}

int CDBQueryInterface::GetAssetID(INT64 folderID, const CString& name, INT64* assetID)
{
    TraceScope scope(u"CDBQueryInterface::GetAssetID", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!m->GetAssetTable() || !m->GetAssetTable()->GetData())
        return DB_TABLE_MISSING;
    if (!assetID)
        return DB_BAD_ARGUMENT;
    // A file without a row is reported as DB_NOT_FOUND here, unlike in GetAssetIDList, where it's
    // a normal outcome.
    return m->GetAssetTable()->FindAssetByFolderAndName(folderID, name, *assetID);
}

int CDBQueryInterface::GetTaggedAssets(const CDBIDVector& fillFieldIDs, const INT64* fillMask,
                                       CollectionClass<CDBAssetRec>* results)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!results)
        return DB_BAD_ARGUMENT;
    // The mask travels as low word first, then high word; a null fillMask becomes the default.
    const DWORD mask[2] = {Low(fillMask), High(fillMask)};
    return m->GetAssetTable()->GetTaggedAssets(fillFieldIDs, mask, *results);
}

// Resolves each entry's folder and name to an asset ID in place. Entries without a row get ID 0
// or, when create is set, a new row through AddRowForFile, which also marks them as created.
int CDBQueryInterface::GetAssetIDList(CDBAssetKeyItem* items, int count, int create)
{
    TraceScope scope(u"CDBQueryInterface::GetAssetIDList", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    CDBAssetTable* assets = m->GetAssetTable();
    if (!assets || !assets->GetData())
        return DB_TABLE_MISSING;
    if (!items && count > 0)
        return DB_BAD_ARGUMENT;
    // Refused before the first entry is looked at, so a read-only catalog doesn't leave the list
    // half resolved.
    if (create && IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    for (int i = 0; i < count; ++i)
    {
        CDBAssetKeyItem& item = items[i];
        INT64 id = 0;
        status = assets->FindAssetByFolderAndName(item.folderID, item.name, id);
        if (status == DB_OK)
        {
            item.assetID = id;
            continue;
        }
        // Any other failure stops the loop; entries already handled keep their IDs.
        if (status != DB_NOT_FOUND)
            return status;
        // A missing file isn't an error. Without the reset, a list whose last entry has no row
        // would make the whole call return DB_NOT_FOUND.
        item.assetID = 0;
        status = DB_OK;
        if (!create)
            continue;
        status = AddRowForFile(assets, item);
    }
    return status;
}

// Looks files up as GetAssetIDList does, but also returns a short record for each one found or
// added. The requested fields are resolved once, before the loop, so a bad field ID fails the call
// before an entry is touched or a row is added.
int CDBQueryInterface::GetBrowseInfo(CDBAssetKeyItem* items, int count, const INT64* fieldIDs, int fieldCount,
                                     int flags, VectorClassBase<CDBAssetBasicRec>* results)
{
    enum : int
    {
        // The first eleven field IDs are positional slots that go to columns; those after them are
        // gathered in extra with their full field description.
        BASIC_COLUMNS = 11,
    };
    TraceScope scope(u"CDBQueryInterface::GetBrowseInfo", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    CDBAssetTable* assets = m->GetAssetTable();
    if (!assets || !assets->GetData())
        return DB_TABLE_MISSING;
    // Browsing reads; only adding rows for new files writes.
    if ((flags & BROWSE_CREATE) && IsReadOnly())
        return DB_READ_ONLY;
    if (!results || (!items && count > 0) || (!fieldIDs && fieldCount > 0))
        return DB_BAD_ARGUMENT;
    std::vector<std::string> columns;
    CollectionClass<CDBFieldSetFieldRec> extra;
    for (int i = 0; i < fieldCount; ++i)
    {
        // An ID of 0 leaves its slot unused but still takes up a place: three IDs with a 0 in the
        // middle give a name, an empty string and a name. Dropping the empty string would shift
        // the later columns. Past the slots, a 0 is looked up like another ID.
        if (i < BASIC_COLUMNS && fieldIDs[i] == 0)
        {
            columns.emplace_back();
            continue;
        }
        auto field = std::make_unique<CDBFieldSetFieldRec>();
        if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(fieldIDs[i], field.get());
            status != DB_OK)
            return status;
        if (i < BASIC_COLUMNS)
        {
            // A slot holds a bare column name, so its field must have a type below FV_BINARY_MEMO
            // and an FS_TABL_ID of 0.
            if (field->DATA_TYPE >= FV_BINARY_MEMO || field->FS_TABL_ID != 0)
                return DB_BAD_ARGUMENT;
            columns.push_back(field->COL_NAME);
            continue;
        }
        // Further fields are held to a looser rule: other tables and higher types are accepted,
        // and just the binary memo is refused.
        if (field->DATA_TYPE == FV_BINARY_MEMO)
            return DB_BAD_ARGUMENT;
        // As with the records of a search, the field is freed here if the collection doesn't take
        // it.
        if (extra.Add(fieldIDs[i], field.get()))
            field.release();
    }
    int status = DB_OK;
    for (int i = 0; i < count; ++i)
    {
        CDBAssetKeyItem& item = items[i];
        INT64 id = 0;
        status = assets->FindAssetByFolderAndName(item.folderID, item.name, id);
        if (status == DB_OK)
        {
            item.assetID = id;
            auto record = std::make_unique<CDBAssetBasicRec>();
            // No ID is passed, so the record is read from the row the lookup has just found. Don't
            // put anything that moves the asset table between the two calls.
            if ((status = assets->ReadBasicRecord(*record, columns, extra, flags & BROWSE_HAS_CATEGORIES)) != DB_OK)
                return status;
            results->Add(record.release());
            continue;
        }
        if (status != DB_NOT_FOUND)
            return status;
        // Without BROWSE_CREATE a missing file adds nothing to results, so results can be shorter
        // than items; match the two by asset ID, not by index.
        item.assetID = 0;
        status = DB_OK;
        if (!(flags & BROWSE_CREATE))
            continue;
        if ((status = AddRowForFile(assets, item)) != DB_OK)
            continue;
        // The new row holds just what the entry supplied, so its record is filled from the entry
        // and not read back.
        auto record = std::make_unique<CDBAssetBasicRec>();
        record->ASSET_ID = item.assetID;
        record->FOLDER_ID = item.folderID;
        record->FILE_TP_ID = item.fileTypeID;
        record->NAME = item.name;
        results->Add(record.release());
    }
    return status;
}

// Offers the distinct source of values that suits the field's type: text and memo fields take them
// from the asset table, lookup and multi-string fields from their lookup list. Other types are a
// bad argument.
int CDBQueryInterface::GetAutoCategoryItems(INT64 fieldID, std::vector<CString>* values)
{
    TraceScope scope(u"CDBQueryInterface::GetAutoCategoryItems", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!values)
        return DB_BAD_ARGUMENT;
    CDBFieldSetFieldRec field;
    if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(fieldID, &field); status != DB_OK)
        return status;
    switch (field.DATA_TYPE)
    {
    case FV_STRING:
    case FV_MEMO: return m->GetAssetTable()->GetAutoCategoryItems(field, *values);
    case FV_SINGLE_LOOKUP:
    case FV_MULTI_LOOKUP:
    case FV_MULTI_STRING: {
        CollectionClass<CDBLookupListItemRec> items;
        if (const int status = m->GetLookupListItemTable()->GetItems(field.LUL_ID, items); status != DB_OK)
            return status;
        // Values are appended; for list fields, whatever the caller's vector already holds stays
        // in front.
        for (const CDBLookupListItemRec* item : items.Items())
            values->push_back(item->VALUE);
        return DB_OK;
    }
    default: return DB_BAD_ARGUMENT;
    }
}

// Hands the asset table's rescan list over to the caller, who owns the vector from then on and has
// to delete it.
int CDBQueryInterface::GetReScanVector(CDBIDVector** ids)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!ids)
        return DB_BAD_ARGUMENT;
    *ids = m->GetAssetTable()->TakeReScanList().release();
    return DB_OK;
}

// Finds the version of a catalog in another folder by reading the first row of its Config table.
// An unreadable or unknown version isn't an error: the call returns DB_OK and the answer stays
// SHELF_UNKNOWN.
int CDBQueryInterface::GetShelfDiscVersion(int* version, const WCHAR* catalogFolder)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!version)
        return DB_BAD_ARGUMENT;
    *version = SHELF_UNKNOWN;
    std::string folder = Narrow(catalogFolder ? catalogFolder : u"");
    // An empty folder gets no slash, since "/Config" would point at the root instead of the
    // current directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // A CODE4 of its own keeps the settings below, and an error from opening the other catalog,
    // away from the connection's engine state.
    CODE4 code;
    code4init(&code);
    // A missing Config table is expected, so d4open should just return null for it. Read-only
    // access that denies nothing to others lets a catalog be read from write-protected media or
    // while in use.
    code.errOpen = 0;
    code.accessMode = OPEN4DENY_NONE;
    code.readOnly = 1;
    DATA4* config = d4open(&code, (folder + "Config").c_str());
    if (config && d4top(config) == r4success && !d4eof(config))
    {
        FIELD4* majorField = d4field(config, "MAJOR_VER");
        FIELD4* minorField = d4field(config, "MINOR_VER");
        // A missing column reads as -1, which matches no known version.
        const int major = majorField ? f4int(majorField) : -1;
        const int minor = minorField ? f4int(minorField) : -1;
        // Major version 0 is accepted whatever the minor is. For major 1 the minor must be listed:
        // 1.3 gives SHELF_V1_3, while 1.1 stays unknown.
        if (major == 0)
            *version = SHELF_V0;
        else if (major == 1)
            switch (minor)
            {
            case 0: *version = SHELF_V1_0; break;
            case 2: *version = SHELF_V1_2; break;
            case 3: *version = SHELF_V1_3; break;
            case 4: *version = SHELF_V1_4; break;
            default: break;
            }
    }
    // Closes what was opened under this CODE4 and frees it. It runs whether or not Config could be
    // opened, so don't add a return between code4init and this call.
    code4initUndo(&code);
    return DB_OK;
}

// ---- dates ----------------------------------------------------------------------------------------------------

struct CDBQueryInterface::DateQuestion
{
    // These strings own the column names that the filter points to. The object must outlive the
    // query, and a copy's filter would still point into the original's strings.
    std::string dateColumn;
    std::string filterColumn;
    CDBAssetTable::DateFilter filter;
};

// Turns the field IDs of a date query into a ready filter. The date field must be an indexed
// date-time and the optional filter field a boolean; otherwise the query ends here.
int CDBQueryInterface::CheckDateFields(INT64 dateFieldID, INT64 filterFieldID, int filterFlag,
                                       const INT64* assetTypeIDs, int assetTypeCount, DateQuestion& question)
{
    CDBFieldSetFieldRec date;
    const int read = core->GetFieldSetInterface()->GetFieldSetFieldInfo(dateFieldID, &date);
    // An unknown field ID and a field of the wrong type both count as the caller's mistake; a real
    // read error is passed on unchanged.
    if (read != DB_OK || date.DATA_TYPE != FV_DATETIME)
        return read == DB_OK || read == DB_NOT_FOUND ? DB_BAD_ARGUMENT : read;
    if (date.IS_INDEXED != 1)
        return DB_NOT_INDEXED;
    question.dateColumn = date.COL_NAME;
    // A filter field ID of 0 means no filter: the column name stays empty, and the filter gets an
    // empty string instead of a null pointer.
    if (filterFieldID)
    {
        CDBFieldSetFieldRec flag;
        if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(filterFieldID, &flag);
            status != DB_OK)
            return status;
        if (flag.DATA_TYPE != FV_BOOLEAN)
            return DB_BAD_ARGUMENT;
        question.filterColumn = flag.COL_NAME;
    }
    // The pointers are taken after both strings have their final value, since a later assignment
    // could leave them dangling. The asset type array isn't copied either, so it must stay valid
    // until the query has run.
    question.filter.column = question.dateColumn.c_str();
    question.filter.flagColumn = question.filterColumn.c_str();
    question.filter.excludeWhenSet = filterFlag;
    question.filter.assetTypes = assetTypeIDs;
    question.filter.assetTypeCount = assetTypeCount;
    return DB_OK;
}

int CDBQueryInterface::GetDateCount(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int,
                                    const CDBTimestamp& start, const CDBTimestamp& end, int unit,
                                    const INT64* assetTypeIDs, int assetTypeCount, CDBDateCountMap* results)
{
    const std::u16string name = win32::Format(u"%s(%s,%d)", u"CDBQueryInterface::GetDateCount",
                                              assetTypeCount ? u"AssetTypes" : u"NoAssetTypes", unit);
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    // A null end leaves the range open; otherwise a start later than the end is refused.
    if (dateFieldID == 0 || (!end.IsNull() && start > end) || !results)
        return DB_BAD_ARGUMENT;
    CATALOG_TABLES_OR_RETURN(m);
    DateQuestion question;
    if (const int status = CheckDateFields(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, question);
        status != DB_OK)
        return status;
    const int status = m->GetAssetTable()->GetDateCount(question.filter, start, end, unit, *results);
    // No asset in the range is a valid answer, not a failure.
    return status == DB_NOT_FOUND ? DB_OK : status;
}

int CDBQueryInterface::GetDateRange(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int,
                                    const CDBTimestamp& start, const CDBTimestamp& end, const INT64* assetTypeIDs,
                                    int assetTypeCount, CDBTimestamp* first, CDBTimestamp* last)
{
    enum : WORD
    {
        NO_FIRST_YEAR = 1995,
        NO_LAST_YEAR = 2004,
    };
    const std::u16string name =
        win32::Format(u"%s(%s)", u"CDBQueryInterface::GetDateRange", assetTypeCount ? u"AssetTypes" : u"NoAssetTypes");
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    if (!first || !last)
        return DB_BAD_ARGUMENT;
    // Without a dated asset the answers stay at this time of 1995 and 2004.
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    // Just the year is replaced, so both fallbacks share today's month, day and time. They are
    // written before the remaining checks, so even a bad range or field leaves defined values
    // behind.
    now.wYear = NO_FIRST_YEAR;
    first->FromSystemTime(now);
    now.wYear = NO_LAST_YEAR;
    last->FromSystemTime(now);
    if (dateFieldID == 0 || (!end.IsNull() && start > end))
        return DB_BAD_ARGUMENT;
    CATALOG_TABLES_OR_RETURN(m);
    DateQuestion question;
    if (const int status = CheckDateFields(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, question);
        status != DB_OK)
        return status;
    // The query works on copies that begin with the fallbacks. They are written back on success
    // alone, so a query that fails or finds nothing can't leave half an answer with the caller.
    FILETIME a = *first, b = *last;
    const int status = m->GetAssetTable()->GetDateRange(question.filter, start, end, a, b);
    if (status == DB_OK)
    {
        *first = a;
        *last = b;
    }
    return status == DB_NOT_FOUND ? DB_OK : status;
}

int CDBQueryInterface::GetNextDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int,
                                   const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from,
                                   CDBTimestamp* next)
{
    TraceScope scope(u"CDBQueryInterface::GetNextDate", /*timed=*/TRUE);
    return GetNeighbourDate(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, from, next, true);
}

int CDBQueryInterface::GetPreviousDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag, int, int,
                                       const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from,
                                       CDBTimestamp* previous)
{
    TraceScope scope(u"CDBQueryInterface::GetPreviousDate", /*timed=*/TRUE);
    return GetNeighbourDate(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, from, previous,
                            false);
}

// Serves both directions; after chooses between the next and the previous date.
int CDBQueryInterface::GetNeighbourDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag,
                                        const INT64* assetTypeIDs, int assetTypeCount, const CDBTimestamp& from,
                                        CDBTimestamp* result, bool after)
{
    if (dateFieldID == 0 || !result)
        return DB_BAD_ARGUMENT;
    CATALOG_TABLES_OR_RETURN(m);
    DateQuestion question;
    if (const int status = CheckDateFields(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, question);
        status != DB_OK)
        return status;
    FILETIME found{};
    const int status = after ? m->GetAssetTable()->GetNextDate(question.filter, from, found)
                             : m->GetAssetTable()->GetPreviousDate(question.filter, from, found);
    // The result is written on success alone. DB_NOT_FOUND is returned as it is, unlike in the
    // count and range queries, so the caller can tell that there's no further date.
    if (status == DB_OK)
        *result = found;
    return status;
}

int CDBQueryInterface::GetAssetsOnDate(INT64 dateFieldID, INT64 filterFieldID, int filterFlag,
                                       const CDBTimestamp* date, const INT64* assetTypeIDs, int assetTypeCount,
                                       CDBIDVector* results)
{
    const std::u16string name = win32::Format(u"%s(%s)", u"CDBQueryInterface::GetAssetsOnDate",
                                              assetTypeCount ? u"AssetTypes" : u"NoAssetTypes");
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    // The day has to be given: a null pointer and a null timestamp are both refused.
    if (dateFieldID == 0 || !date || date->IsNull() || !results)
        return DB_BAD_ARGUMENT;
    CATALOG_TABLES_OR_RETURN(m);
    DateQuestion question;
    if (const int status = CheckDateFields(dateFieldID, filterFieldID, filterFlag, assetTypeIDs, assetTypeCount, question);
        status != DB_OK)
        return status;
    const int status = m->GetAssetTable()->GetAssetsOnDate(question.filter, *date, *results);
    return status == DB_NOT_FOUND ? DB_OK : status;
}

// ---- relations over the Asset table ----------------------------------------------------------

namespace
{
// A table object can exist without its data file being open, so both are tested.
bool IsOpen(const CDBTableBase* table) { return table && table->GetData(); }

// Joins slave to master through masterColumn on the slave's tag, as an exact
// match; master rows without one are left out when skip is set.
RELATE4* JoinExact(RELATE4* master, CDBTableBase* slave, const char* masterColumn, const char* tag, bool skip)
{
    // Null stands for either failure, a missing tag or a slave the engine refused; the callers
    // turn it into a status through RelationFailure.
    TAG4* slaveTag = slave->GetTag(tag);
    if (!slaveTag)
        return nullptr;
    RELATE4* joined = relate4createSlave(master, slave->GetData(), masterColumn, slaveTag);
    if (!joined)
        return nullptr;
    relate4type(joined, relate4exact);
    // With relate4blank a master row without a match stays and sees a blank slave row;
    // relate4skipRec drops the master row from the relation.
    relate4errorAction(joined, skip ? relate4skipRec : relate4blank);
    return joined;
}

// The catalog status of a relation step that failed.
int RelationFailure(CDBConnectionCore* core)
{
    CODE4* code = core ? core->GetCode4() : nullptr;
    // A missing tag may leave no error code in the engine, so e4relate stands in when there's no
    // negative one. Without a core there is nowhere to record the error, and the plain engine
    // status is returned.
    const int rc = code ? error4code(code) : 0;
    return core ? core->SetCodebaseError(rc < 0 ? rc : int(e4relate)) : int(DB_ENGINE_ERROR);
}
} // namespace

// Limits a relation over the asset table to a date range and puts the table in date order.
int CDBQueryInterface::SetDateQuery(RELATE4* relation, const char* dateColumn, const CDBTimestamp& start,
                                    const CDBTimestamp& end)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBAssetTable* assets = m->GetAssetTable();
    if (!IsOpen(assets) || !IsOpen(m->GetJoinAssetTypeFileTypeTable()) || !IsOpen(m->GetFileTypeTable()))
        return DB_TABLE_MISSING;
    if (!relation || !dateColumn || !*dateColumn)
        return DB_BAD_ARGUMENT;
    // The column name is also the name of its tag. The tag is selected even when the range turns
    // out to be open at both ends, so the order applies then too.
    if (!assets->SelectTag(dateColumn))
        return DB_NO_TAG;
    // Nothing to restrict, so the relation is left without a query expression.
    if (start.IsNull() && end.IsNull())
        return DB_OK;
    std::string expression;
    MakeDateRangeFilter(dateColumn, start, end, expression);
    if (const int rc = relate4querySet(relation, expression.c_str()); rc < 0)
        return core->SetCodebaseError(rc);
    return DB_OK;
}

// Chains asset, file type, type join and the temporary ID table, so that the relation keeps assets
// whose type is in the list. An asset with file type 7, joined to asset type 2, stays if 2 is in
// the temporary table.
int CDBQueryInterface::CreateAssetTypeToAssetCompositeRelation(CDBTempIDTable* assetTypes, RELATE4* relation)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBFileTypeTable* types = m->GetFileTypeTable();
    CDBJoinAssetTypeFileTypeTable* joins = m->GetJoinAssetTypeFileTypeTable();
    if (!IsOpen(m->GetAssetTable()) || !IsOpen(types) || !IsOpen(joins) || !IsOpen(assetTypes))
        return DB_TABLE_MISSING;
    if (!relation)
        return DB_BAD_ARGUMENT;
    RELATE4* type = JoinExact(relation, types, "FILE_TP_ID", "ID_TAG", false);
    RELATE4* join = type ? JoinExact(type, joins, "FILE_TP_ID", "FTYPID_TAG", false) : nullptr;
    // Only this last join drops rows. The two before it pass blank rows on, which leaves the
    // decision to the lookup in the ID list.
    if (!join || !JoinExact(join, assetTypes, "ASST_TP_ID", "TEMPID_TAG", true))
        return RelationFailure(core);
    // The engine needs this before a relation can be skipped backwards.
    relate4skipEnable(relation, 1);
    return DB_OK;
}

// The folder counterpart of the asset type relation: asset to folder, then the folder's FOLD_RT_ID
// to the temporary ID table. Again just the last join drops rows, here those whose folder root
// isn't listed.
int CDBQueryInterface::CreateFolderRootToAssetCompositeRelation(CDBTempIDTable* folderRoots, RELATE4* relation)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBFolderTable* folders = m->GetFolderTable();
    if (!IsOpen(m->GetAssetTable()) || !IsOpen(folders) || !IsOpen(folderRoots))
        return DB_TABLE_MISSING;
    if (!relation)
        return DB_BAD_ARGUMENT;
    RELATE4* folder = JoinExact(relation, folders, "FOLDER_ID", "ID_TAG", false);
    if (!folder || !JoinExact(folder, folderRoots, "FOLD_RT_ID", "TEMPID_TAG", true))
        return RelationFailure(core);
    relate4skipEnable(relation, 1);
    return DB_OK;
}
