#include "Common/catalog/Search.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateRangeFilter.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <set>

namespace
{
// A relation freed on every path out.
struct Relation
{
    explicit Relation(DATA4* master) : top(relate4init(master)) {}
    Relation(const Relation&) = delete;
    Relation& operator=(const Relation&) = delete;
    ~Relation()
    {
        if (top)
            relate4free(top, 0);
    }
    RELATE4* top;
};

// The file type left out by SKIP_FILE_TYPE_1.
constexpr INT64 kFolderEntryType = 1;

// Adds the ID unless the table holds it.
int AddOnce(CDBTempIDTable* table, INT64 id)
{
    int found = 0;
    if (const int status = table->Contains(id, found); status != DB_OK)
        return status;
    return found ? int(DB_OK) : table->AddIDArray(&id, 1);
}

void AppendWithAnd(std::string& expression, const std::string& condition)
{
    if (condition.empty())
        return;
    if (!expression.empty())
        expression += " .AND. ";
    expression += condition;
}

std::u16string Lower(std::u16string_view text) { return win32::Utf16Lower(text); }

// Blank and tab separated tokens.
std::vector<std::u16string> Tokens(const std::u16string& text)
{
    std::vector<std::u16string> tokens;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != u' ' && text[end] != u'\t')
            ++end;
        if (end > pos)
            tokens.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}
} // namespace

CDBSearch::CDBSearch(CDBAssetTable* assets) : assets(assets) {}

CDBSearch::~CDBSearch()
{
    if (core && core->GetCode4())
        for (const std::string& name : calculations)
            expr4calcDelete(core->GetCode4(), name.c_str());
}

int CDBSearch::EngineStatus(int rc) const { return rc < 0 ? assets->MapResult(rc) : DB_OK; }

// ---- setting up --------------------------------------------------------------------------------------

int CDBSearch::Init(const WCHAR* mask, const INT64* folders, int folderCount, const INT64* categories,
                    int categoryCount, const CDBDateRangeRec* ranges, int rangeCount, INT64 dateField,
                    const CDBQueryPhraseRec* phraseArray, int phraseCount, const CDBActivityQueryRec* activityArray,
                    int activityCount, int flags, CollectionClass<CDBAssetRec>* collection,
                    CQueryResultQueue* resultQueue)
{
    if (!assets || !assets->GetCore() || !assets->GetManager())
        return DB_TABLE_MISSING;
    core = assets->GetCore();
    manager = assets->GetManager();
    core->TraceTime("CDBSearch::Init", u"Search Init Start");
    folderIDs.AddArray(folders, folderCount);
    categoryIDs.AddArray(categories, categoryCount);
    for (int i = 0; ranges && i < rangeCount; ++i)
        dateRanges.push_back(ranges[i]);
    for (int i = 0; phraseArray && i < phraseCount; ++i)
        phrases.push_back(phraseArray[i]);
    for (int i = 0; activityArray && i < activityCount; ++i)
        activities.push_back(activityArray[i]);
    searchFlags = WORD(flags & 0xFFFF);
    dateFieldID = dateField;
    uncategorized = categoryIDs.GetCount() == 0 && (searchFlags & UNCATEGORIZED);
    taggedOnly = (searchFlags & TAGGED_ONLY) != 0;
    untaggedOnly = (searchFlags & UNTAGGED_ONLY) != 0;
    if (!mask && !folderIDs.GetCount() && !categoryIDs.GetCount() && dateRanges.empty() && phrases.empty() &&
        activities.empty() && !uncategorized)
        return DB_BAD_ARGUMENT;
    queue = resultQueue;
    if (queue)
    {
        ownBatch = std::make_unique<CDBAssetBatch>();
        results = ownBatch.get();
    }
    else
        results = collection;
    int status = DB_OK;
    if (!manager->GetFolderTable() || !manager->GetCategoryTable() || !manager->GetJoinCategoryAssetTable() ||
        !manager->GetLookupValueItemTable() || !manager->GetFileTypeTable() ||
        !manager->GetJoinAssetTypeFileTypeTable() || !manager->GetJoinActivityAssetTable())
        status = DB_TABLE_MISSING;
    // The steps' tables are made by the steps that fill them.
    current = nullptr;
    if (status == DB_OK)
    {
        hasMask = mask != nullptr;
        maskText = mask ? mask : u"";
        ParseMask(mask);
    }
    core->TraceTime("CDBSearch::Init", u"Search Init End");
    return status;
}

void CDBSearch::ParseMask(const WCHAR* mask)
{
    maskWords.clear();
    const std::u16string text = mask ? mask : u"";
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && (text[pos] == u' ' || text[pos] == u';'))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t end;
        std::u16string word;
        if (text[pos] == u'"')
        {
            const std::size_t close = text.find(u'"', pos + 1);
            if (close != std::u16string::npos)
            {
                word = text.substr(pos + 1, close - pos - 1);
                end = close + 1;
            }
            else
            {
                // An unclosed quote starts an ordinary word.
                ++pos;
                end = text.find_first_of(u" ;", pos);
                if (end == std::u16string::npos)
                    end = text.size();
                word = text.substr(pos, end - pos);
            }
        }
        else
        {
            end = text.find_first_of(u" ;\"", pos);
            if (end == std::u16string::npos)
                end = text.size();
            word = text.substr(pos, end - pos);
        }
        if (!word.empty())
            maskWords.push_back(Lower(word));
        pos = end;
    }
}

bool CDBSearch::MatchesMask(const CString& name) const
{
    if (maskWords.empty())
        return true;
    std::u16string lowered = Lower(name.GetString());
    lowered.erase(lowered.find_last_not_of(u' ') + 1);
    for (const std::u16string& word : maskWords)
    {
        const std::u16string pattern = word.find(u'*') == std::u16string::npos ? u"*" + word + u"*" : word;
        if (MatchWildcardSet(lowered.c_str(), pattern.c_str()))
            return true;
    }
    return false;
}

int CDBSearch::InitStringORSearch(const WCHAR* const* words, int wordCount, const INT64* fieldIDs, int fieldCount,
                                  INT64 lookupField)
{
    if (core)
        core->TraceTime("CDBSearch::InitStringORSearch", u"Search SOS Init Start");
    searchWords.clear();
    for (int i = 0; words && i < wordCount; ++i)
        searchWords.emplace_back(words[i] ? words[i] : u"");
    textFieldIDs.assign(fieldIDs, fieldIDs + (fieldIDs && fieldCount > 0 ? fieldCount : 0));
    lookupFieldID = lookupField;
    wordSearch = words && wordCount != 0 && (searchFlags & WORDS);
    if (core)
        core->TraceTime("CDBSearch::InitStringORSearch", u"Search SOS Init End");
    return DB_OK;
}

int CDBSearch::SetFillOptions(const INT64* fieldIDs, int fieldCount, const INT64* mask)
{
    fillFieldIDs.RemoveAll();
    fillFieldIDs.AddArray(fieldIDs, fieldCount);
    if (mask)
        fillMask = *mask;
    return DB_OK;
}

int CDBSearch::SetStartSet(CDBIDVector& assetIDs)
{
    if (startSet)
        return DB_OK;
    if (!core)
        core = assets->GetCore();
    startSet = std::make_unique<CDBTempIDTable>(core);
    int status = startSet->Create();
    if (status == DB_OK)
        status = startSet->AddIDs(assetIDs);
    return status;
}

void CDBSearch::AppendCondition(const std::string& condition) { AppendWithAnd(expression, condition); }

int CDBSearch::NewTempTable(std::unique_ptr<CDBTempIDTable>& table)
{
    if (!table)
        table = std::make_unique<CDBTempIDTable>(core);
    if (table->GetData())
        return table->Clear();
    return table->Create();
}

int CDBSearch::RestrictTo(RELATE4* relation, CDBTempIDTable* table, const char* masterColumn)
{
    if (!table || !table->GetData())
        return DB_OK;
    RELATE4* slave = relate4createSlave(relation, table->GetData(), masterColumn, table->GetTag("TEMPID_TAG"));
    if (!slave)
        return DB_ENGINE_ERROR;
    relate4errorAction(slave, relate4skipRec);
    return DB_OK;
}

// ---- the run -------------------------------------------------------------------------------------------

int CDBSearch::DoSearch()
{
    if (!core || !manager || !results)
        return DB_BAD_ARGUMENT;
    core->TraceTime("CDBSearch::DoSearch", u"Search Do Start");
    const bool nothingElse = dateRanges.empty() && phrases.empty() && activities.empty() && !startSet &&
                             !uncategorized && !wordSearch && !taggedOnly && !untaggedOnly;
    if (!maskText.empty() && !folderIDs.GetCount() && !categoryIDs.GetCount() && nothingElse)
    {
        const int status = MaskSearch();
        core->TraceTime("CDBSearch::DoSearch", u"End of DoSearch(), only doing FileMask search");
        return status;
    }
    if (maskText.empty() && !folderIDs.GetCount() && categoryIDs.GetCount() && nothingElse)
    {
        const int status = CategoryStep(true);
        core->TraceTime("CDBSearch::DoSearch", u"End of DoCategoryQuery(), only doing Category search");
        return status;
    }
    int status = FolderStep();
    if (status == DB_OK)
        status = DateStep();
    if (status == DB_OK)
        status = PhraseStep();
    AppendCondition("VORONLINE = 0");
    // Later steps restrict their walks by the result table; without them the
    // results are filled from the rows the main query found, and the table
    // is not made.
    mainRowsOnly = !taggedOnly && !untaggedOnly && activities.empty() && !uncategorized && !categoryIDs.GetCount() &&
                   !wordSearch;
    if (status == DB_OK)
        status = MainQuery();
    current = result.get();
    const bool onlyWordsFollow = wordSearch && !taggedOnly && !untaggedOnly && activities.empty() && !uncategorized &&
                                 !categoryIDs.GetCount();
    if (status == DB_OK && !mainRowsOnly && !mainRows.empty())
    {
        resultPending = true;
        if (!onlyWordsFollow)
            status = FillPendingResult();
    }
    if (status == DB_OK && taggedOnly)
        status = TaggedStep(true);
    if (status == DB_OK && untaggedOnly)
        status = TaggedStep(false);
    if (status == DB_OK && !activities.empty())
        status = ActivityStep();
    if (status == DB_OK && uncategorized)
        status = UncategorizedStep();
    else if (status == DB_OK && categoryIDs.GetCount())
        status = CategoryStep(false);
    if (status == DB_OK && wordSearch)
        status = WordStep();
    core->TraceTime("CDBSearch::DoSearch", u"Search just before FillAssetRecList");
    if (status == DB_OK && ((mainRowsOnly && current == result.get()) || (current && current->GetData())))
        status = FillStep();
    if (status == DB_OK)
    {
        for (const std::string& name : calculations)
            expr4calcDelete(core->GetCode4(), name.c_str());
        calculations.clear();
    }
    core->TraceTime("CDBSearch::DoSearch", u"Search Do End");
    return status;
}

int CDBSearch::FillPendingResult()
{
    if (!resultPending)
        return DB_OK;
    resultPending = false;
    std::vector<INT64> ids;
    ids.reserve(mainRows.size());
    for (const auto& row : mainRows)
        ids.push_back(row.first);
    return result->AddIDArray(ids.data(), int(ids.size()));
}

int CDBSearch::ReadTempIDs(CDBTempIDTable* table, std::vector<INT64>& ids)
{
    ids.clear();
    DATA4* data = table->GetData();
    d4tagSelect(data, nullptr);
    int rc = d4top(data);
    for (; rc == r4success && !d4eof(data); rc = d4skip(data, 1))
        if (!d4deleted(data))
            ids.push_back(table->GetInt64("TEMPID"));
    if (rc < 0)
        return table->MapResult(rc);
    std::sort(ids.begin(), ids.end());
    return DB_OK;
}

int CDBSearch::FolderStep()
{
    if (!folderIDs.GetCount())
        return DB_OK;
    std::vector<INT64> ids;
    if (!(searchFlags & FOLDER_SUBFOLDERS))
        ids = folderIDs.Ids();
    else
    {
        CDBFolderTable* folders = manager->GetFolderTable();
        for (INT64 id : folderIDs.Ids())
        {
            // A folder the catalog does not hold ends the search as not found.
            if (const int found = folders->RecordExists(id); found != DB_OK)
                return found == DB_REFERENCE_MISSING ? DB_NOT_FOUND : found;
            CDBIDVector tree;
            if (const int status = folders->GetSubtreeIDs(id, tree); status != DB_OK)
                return status;
            ids.insert(ids.end(), tree.Ids().begin(), tree.Ids().end());
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() <= std::size_t(MAX_CONDITION_FOLDERS))
    {
        AppendCondition(FolderCondition(ids));
        return DB_OK;
    }
    if (const int status = NewTempTable(folderSet); status != DB_OK)
        return status;
    return folderSet->AddIDArray(ids.data(), int(ids.size()));
}

std::string CDBSearch::FolderCondition(const std::vector<INT64>& ids)
{
    if (ids.empty())
        return ".F.";
    std::string condition;
    for (INT64 id : ids)
        condition += (condition.empty() ? "(FOLDER_ID = " : " .OR. FOLDER_ID = ") + std::to_string(id);
    return condition + ")";
}

int CDBSearch::DateStep()
{
    if (dateRanges.empty())
        return DB_OK;
    CDBFieldSetFieldRec field;
    if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(dateFieldID, &field); status != DB_OK)
        return status;
    if (field.DATA_TYPE != FV_DATETIME || field.FS_TABL_ID != 0)
        return DB_BAD_ARGUMENT;
    std::string joined;
    for (const CDBDateRangeRec& range : dateRanges)
    {
        std::string condition;
        MakeDateRangeFilter(field.COL_NAME.c_str(), range.Start, range.End, condition);
        if (condition.empty())
            condition = ".T.";
        joined += joined.empty() ? "(" + condition + ")" : " .OR. (" + condition + ")";
    }
    if (const int rc = expr4calcCreate(core->GetCode4(), assets->GetData(), "DateExpr", joined.c_str()); rc < 0)
        return EngineStatus(rc);
    calculations.push_back("DateExpr");
    AppendCondition("DateExpr()");
    return DB_OK;
}

int CDBSearch::PhraseStep()
{
    std::string joined;
    for (CDBQueryPhraseRec& phrase : phrases)
    {
        std::string condition;
        if (const int status = BuildPhraseCondition(phrase, condition); status != DB_OK)
            return status;
        AppendWithAnd(joined, condition);
    }
    AppendCondition(joined);
    return DB_OK;
}

int CDBSearch::MainQuery()
{
    if (mainRowsOnly)
        result.reset();
    else if (const int status = NewTempTable(result); status != DB_OK)
        return status;
    Relation relation(assets->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    int status = RestrictTo(relation.top, folderSet && folderSet->GetData() ? folderSet.get() : nullptr, "FOLDER_ID");
    if (status == DB_OK)
        status = RestrictTo(relation.top, startSet.get(), "ASSET_ID");
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    RELATE4* valueSlave = nullptr;
    if (status == DB_OK && (joinFlags & JOIN_LOOKUP_VALUES))
    {
        valueSlave = relate4createSlave(relation.top, values->GetData(), "ASSET_ID", values->GetTag("ASS_ID_TAG"));
        if (!valueSlave)
            return DB_ENGINE_ERROR;
        relate4type(valueSlave, relate4scan);
        relate4errorAction(valueSlave, relate4skipRec);
        RELATE4* shared = relate4createSlave(valueSlave, sharedLookup->GetData(), "FSF_LLI_CB",
                                             sharedLookup->GetTag("FSFLLVITAG"));
        if (!shared)
            return DB_ENGINE_ERROR;
        relate4errorAction(shared, relate4skipRec);
        for (CDBTempLVITable* table : phraseLookups.Items())
        {
            RELATE4* own = relate4createSlave(valueSlave, table->GetData(), "FSF_LLI_CB", table->GetTag("FSFLLVITAG"));
            if (!own)
                return DB_ENGINE_ERROR;
            relate4errorAction(own, relate4blank);
        }
        joinFlags |= JOIN_FILE_TYPE;
        AppendCondition(std::string("(ASSET_ID = ") + values->Alias() + "->ASSET_ID)");
    }
    RELATE4* typeSlave = nullptr;
    if (status == DB_OK && (joinFlags & JOIN_FILE_TYPE))
    {
        CDBFileTypeTable* types = manager->GetFileTypeTable();
        typeSlave = relate4createSlave(relation.top, types->GetData(), "FILE_TP_ID", types->GetTag("ID_TAG"));
        if (!typeSlave)
            return DB_ENGINE_ERROR;
    }
    CDBJoinAssetTypeFileTypeTable* typeJoins = manager->GetJoinAssetTypeFileTypeTable();
    if (status == DB_OK && (joinFlags & JOIN_ASSET_TYPE))
    {
        if (!typeSlave || !relate4createSlave(typeSlave, typeJoins->GetData(), "FILE_TP_ID", typeJoins->GetTag("FTYPID_TAG")))
            return DB_ENGINE_ERROR;
    }
    for (const auto& [id, side] : sideTables)
    {
        if (status != DB_OK)
            break;
        RELATE4* slave = relate4createSlave(relation.top, side->GetData(), "ASSET_ID", side->GetTag("ID_ND_TAG"));
        if (!slave)
            return DB_ENGINE_ERROR;
        relate4errorAction(slave, relate4blank);
    }
    if (status != DB_OK)
        return status;
    if (const int rc = relate4querySet(relation.top, expression.c_str()); rc < 0)
        return EngineStatus(rc);
    if (const int rc = relate4sortSet(relation.top, "ASSET_ID"); rc < 0)
        return EngineStatus(rc);
    DATA4* data = assets->GetData();
    // The query says which rows qualify; a tag another step left selected
    // must not leave rows out (the result is in ID order either way).
    d4tagSelect(data, nullptr);
    mainRows.clear();
    mainRecords.clear();
    // Without a queue every result is kept to the end anyway, so reading
    // them here holds no more at once; with one, batches go out as they fill.
    constexpr INT64 kOtherTables = ASSET_HAS_CATEGORIES | ASSET_HAS_ANNOTATION;
    const bool readDuringWalk = mainRowsOnly && !queue && !fillFieldIDs.GetCount() && !(fillMask & kOtherTables);
    INT64 previous = 0;
    int rc = relate4top(relation.top);
    // The walk's rows are counted once built: room for them all at once.
    if (const long count = rc == r4success ? relate4count(relation.top) : 0; count > 0)
    {
        mainRows.reserve(std::size_t(count));
        if (readDuringWalk)
            mainRecords.reserve(std::size_t(count));
    }
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        if (d4deleted(data))
            continue;
        if ((joinFlags & JOIN_LOOKUP_VALUES) && d4deleted(values->GetData()))
            continue;
        if ((joinFlags & JOIN_ASSET_TYPE) && d4deleted(typeJoins->GetData()))
            continue;
        const INT64 id = assets->GetRowAssetID();
        if (id != previous)
            phraseLookups.ResetCounts();
        previous = id;
        if (joinFlags & JOIN_LOOKUP_VALUES)
        {
            phraseLookups.CountMatches();
            if (!phraseLookups.AllMatched())
                continue;
        }
        // Rows come in ID order: an asset's further rows follow its first.
        if (!mainRows.empty() && mainRows.back().first == id)
            continue;
        mainRows.emplace_back(id, d4recNo(data));
        if (readDuringWalk)
        {
            std::unique_ptr<CDBAssetRec> record;
            if (const int status = ReadResult(id, d4recNo(data), record); status != DB_OK)
                return status;
            mainRecords.push_back(std::move(record));
        }
    }
    return rc < 0 ? EngineStatus(rc) : DB_OK;
}

int CDBSearch::TaggedStep(bool tagged)
{
    std::unique_ptr<CDBTempIDTable>& out = tagged ? taggedResult : untaggedResult;
    if (const int status = NewTempTable(out); status != DB_OK)
        return status;
    Relation relation(assets->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    if (const int status = RestrictTo(relation.top, current, "ASSET_ID"); status != DB_OK)
        return status;
    d4tagSelect(assets->GetData(), assets->GetTag(tagged ? "TAGGEDTAG" : "ID_ND_TAG"));
    int rc = relate4top(relation.top);
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        if (d4deleted(assets->GetData()))
            continue;
        if (!tagged && assets->GetInt("TAGGED") == 1)
            continue;
        const INT64 id = assets->GetInt64("ASSET_ID");
        if (const int status = out->AddIDArray(&id, 1); status != DB_OK)
            return status;
    }
    if (rc < 0)
        return EngineStatus(rc);
    current = out.get();
    return DB_OK;
}

int CDBSearch::ActivityStep()
{
    if (const int status = NewTempTable(activityResult); status != DB_OK)
        return status;
    CDBJoinActivityAssetTable* joins = manager->GetJoinActivityAssetTable();
    Relation relation(joins->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    if (const int status = RestrictTo(relation.top, current, "ASSET_ID"); status != DB_OK)
        return status;
    std::string query;
    for (const CDBActivityQueryRec& activity : activities)
    {
        SYSTEMTIME first{}, next{};
        first.wYear = WORD(activity.year);
        first.wMonth = WORD(activity.month);
        first.wDay = 1;
        next = first;
        if (activity.month >= 12)
            next.wYear = WORD(activity.year + 1), next.wMonth = 1;
        else
            next.wMonth = WORD(activity.month + 1);
        CDBTimestamp start, end;
        start.FromSystemTime(first);
        end.FromSystemTime(next);
        std::string condition;
        MakeDateRangeFilter("ACT_DATE", start, end, condition);
        condition += " .AND. (ACT_ID = " + std::to_string(activity.activityID) + ")";
        query += query.empty() ? "(" + condition + ")" : " .OR. (" + condition + ")";
    }
    d4tagSelect(joins->GetData(), nullptr);
    if (const int rc = relate4querySet(relation.top, query.c_str()); rc < 0)
        return EngineStatus(rc);
    int rc = relate4top(relation.top);
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        if (d4deleted(joins->GetData()))
            continue;
        const INT64 id = joins->GetInt64("ASSET_ID");
        if (const int status = AddOnce(activityResult.get(), id); status != DB_OK)
            return status;
    }
    if (rc < 0)
        return EngineStatus(rc);
    current = activityResult.get();
    return DB_OK;
}

int CDBSearch::UncategorizedStep()
{
    if (const int status = NewTempTable(categoryResult); status != DB_OK)
        return status;
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    Relation relation(assets->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    if (const int status = RestrictTo(relation.top, current, "ASSET_ID"); status != DB_OK)
        return status;
    RELATE4* slave = relate4createSlave(relation.top, joins->GetData(), "ASSET_ID", joins->GetTag("ASS_ID_TAG"));
    if (!slave)
        return DB_ENGINE_ERROR;
    relate4errorAction(slave, relate4blank);
    d4tagSelect(assets->GetData(), assets->GetTag("ID_TAG"));
    std::string query = std::string(joins->Alias()) + "->ASSET_ID = 0";
    if (searchFlags & SKIP_FILE_TYPE_1)
        query = "FILE_TP_ID <> " + std::to_string(kFolderEntryType) + " .AND. " + query;
    if (const int rc = relate4querySet(relation.top, query.c_str()); rc < 0)
        return EngineStatus(rc);
    int rc = relate4top(relation.top);
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        if (d4deleted(assets->GetData()))
            continue;
        const INT64 id = assets->GetInt64("ASSET_ID");
        if (const int status = categoryResult->AddIDArray(&id, 1); status != DB_OK)
            return status;
    }
    if (rc < 0)
        return EngineStatus(rc);
    current = categoryResult.get();
    return DB_OK;
}

int CDBSearch::CategoryStep(bool filling)
{
    if (const int status = NewTempTable(categoryResult); status != DB_OK)
        return status;
    CDBTempIDTable categorySet(core);
    if (const int status = categorySet.Create(); status != DB_OK)
        return status;
    CDBCategoryTable* categories = manager->GetCategoryTable();
    CollectionClass<CDBTempIDTable> perCategory;
    const bool all = (searchFlags & CATEGORY_ALL) != 0;
    const bool trees = (searchFlags & CATEGORY_SUBCATEGORIES) != 0;
    if (!trees)
    {
        if (const int status = categorySet.AddIDs(categoryIDs); status != DB_OK)
            return status;
    }
    else
        for (INT64 id : categoryIDs.Ids())
        {
            if (const int found = categories->RecordExists(id); found != DB_OK)
                return found == DB_REFERENCE_MISSING ? DB_NOT_FOUND : found;
            CDBIDVector tree;
            if (const int status = categories->GetSubtreeIDs(id, tree); status != DB_OK)
                return status;
            if (const int status = categorySet.AddIDs(tree); status != DB_OK)
                return status;
            if (all && !perCategory.Find(id))
            {
                auto own = std::make_unique<CDBTempIDTable>(core);
                int status = own->Create();
                if (status == DB_OK)
                    status = own->AddIDs(tree);
                if (status != DB_OK)
                    return status;
                if (perCategory.Add(id, own.get()))
                    own.release();
            }
        }
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    Relation relation(joins->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    RELATE4* assetSlave = relate4createSlave(relation.top, assets->GetData(), "ASSET_ID", assets->GetTag("ID_TAG"));
    if (!assetSlave)
        return DB_ENGINE_ERROR;
    relate4errorAction(assetSlave, relate4skipRec);
    if (const int status = RestrictTo(relation.top, filling ? nullptr : current, "ASSET_ID"); status != DB_OK)
        return status;
    if (const int status = RestrictTo(relation.top, &categorySet, "CAT_ID"); status != DB_OK)
        return status;
    std::vector<CDBTempIDTable*> own(perCategory.Items().begin(), perCategory.Items().end());
    for (CDBTempIDTable* table : own)
    {
        RELATE4* slave = relate4createSlave(relation.top, table->GetData(), "CAT_ID", table->GetTag("TEMPID_TAG"));
        if (!slave)
            return DB_ENGINE_ERROR;
        relate4errorAction(slave, relate4blank);
    }
    d4tagSelect(joins->GetData(), joins->GetTag("ASS_ID_TAG"));
    // The walk builds the joined rows once; counting them afterwards reads
    // that count (counting first would build them twice).
    int rc = relate4top(relation.top);
    const long rows = rc == r4success ? relate4count(relation.top) : 0;
    const long setRows = d4recCount(categorySet.GetData());
    INT64 previous = 0;
    long runCount = 0, k = 0;
    std::vector<bool> marks(own.size(), false);
    // The walk goes through the join table's asset tag, so an asset's rows
    // follow each other and assets come in ascending order: those added are
    // kept in order, and one met out of order is looked for among them.
    std::vector<INT64> added;
    std::set<INT64> addedOutOfOrder;
    const auto addOnce = [&](INT64 id) {
        if (added.empty() || id > added.back())
        {
            added.push_back(id);
            return true;
        }
        if (std::binary_search(added.begin(), added.end(), id))
            return false;
        return addedOutOfOrder.insert(id).second;
    };
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        ++k;
        if (d4deleted(joins->GetData()) || d4deleted(assets->GetData()))
            continue;
        const INT64 id = joins->GetInt64("ASSET_ID");
        if (id != previous)
        {
            std::fill(marks.begin(), marks.end(), false);
            runCount = 0;
            previous = id;
        }
        bool qualifies = true;
        if (all && trees)
        {
            for (std::size_t i = 0; i < own.size(); ++i)
                if (!d4eof(own[i]->GetData()))
                    marks[i] = true;
            qualifies = std::all_of(marks.begin(), marks.end(), [](bool m) { return m; });
        }
        else if (all)
            qualifies = ++runCount == setRows;
        if (!qualifies || !addOnce(id))
            continue;
        int status;
        if (filling)
            status = FillOne(id, rows ? int(100 * k / rows) : 100, d4recNo(assets->GetData()));
        else
            status = categoryResult->AddIDArray(&id, 1);
        if (status != DB_OK)
            return status;
    }
    if (rc < 0)
        return EngineStatus(rc);
    current = categoryResult.get();
    return filling ? FinishBatches(DB_OK) : DB_OK;
}

// ---- words -----------------------------------------------------------------------------------------------

std::string CDBSearch::WordCondition(const std::string& column, bool) const
{
    std::string text;
    const std::size_t n = std::min<std::size_t>(searchWords.size(), MAX_CONDITION_WORDS);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i)
            text += (searchFlags & WORDS_ALL) ? " .AND. " : " .OR. ";
        text += "UPPER(" + QuoteLiteral(searchWords[i].c_str()) + ") $ UPPER(" + column + ")";
    }
    return text;
}

bool CDBSearch::HasWholeWord(const CString& text, bool all) const
{
    const std::vector<std::u16string> tokens = Tokens(Lower(text.GetString()));
    auto has = [&](const std::u16string& word) {
        const std::u16string lowered = Lower(word);
        return std::find(tokens.begin(), tokens.end(), lowered) != tokens.end();
    };
    if (searchWords.empty())
        return false;
    return all ? std::all_of(searchWords.begin(), searchWords.end(), has)
               : std::any_of(searchWords.begin(), searchWords.end(), has);
}

namespace
{
// The Asset row's text columns whose words the full-text tables hold.
bool WordsIndexed(const CDBFieldSetFieldRec& field)
{
    return field.FS_TABL_ID == 0 && field.DATA_TYPE == FV_MEMO &&
           (field.COL_NAME == "CAPTION" || field.COL_NAME == "AUTHOR" || field.COL_NAME == "NOTES");
}

// A word the indexed words can answer for: "UPPER(w) $ UPPER(text)" can
// then only hold inside one of the text's words (it holds no blank, "+",
// "|" nor any character a word is trimmed of), and an ASCII letter or digit
// lower-cases alike in the index and the check.
bool AsciiWord(const std::u16string& word, std::string& lowered)
{
    lowered.clear();
    for (char16_t c : word)
    {
        if (c >= u'A' && c <= u'Z')
            lowered += char(c - u'A' + 'a');
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            lowered += char(c);
        else
            return false;
    }
    return !lowered.empty();
}
} // namespace

int CDBSearch::IndexedWordCandidates(std::vector<INT64>& assetIDs, bool& usable)
{
    assetIDs.clear();
    usable = false;
    const std::size_t n = std::min<std::size_t>(searchWords.size(), MAX_CONDITION_WORDS);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::string part;
        if (!AsciiWord(searchWords[i], part))
            return DB_OK;
        parts.push_back(std::move(part));
    }
    CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
    CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
    if (parts.empty() || !words || !joins || !words->GetData() || !joins->GetData())
        return DB_OK;
    std::set<INT64> wordIDs;
    for (const std::string& part : parts)
    {
        CDBIDVector ids;
        if (const int status = words->GetWordIDsThatMayHold(part, ids); status != DB_OK)
            return status;
        wordIDs.insert(ids.Ids().begin(), ids.Ids().end());
    }
    for (INT64 wordID : wordIDs)
    {
        CDBIDVector ids;
        if (const int status = joins->GetAssetIDsByWordID(wordID, ids); status != DB_OK)
            return status;
        assetIDs.insert(assetIDs.end(), ids.Ids().begin(), ids.Ids().end());
    }
    std::sort(assetIDs.begin(), assetIDs.end());
    assetIDs.erase(std::unique(assetIDs.begin(), assetIDs.end()), assetIDs.end());
    usable = true;
    return DB_OK;
}

int CDBSearch::WordQueryOnCandidates(const CDBFieldSetFieldRec& field, const std::vector<INT64>& candidates,
                                     const std::string& query, CDBTempIDTable* out)
{
    std::vector<INT64> ids;
    std::vector<long> rows;
    if (resultPending && current == result.get())
    {
        // The main query's rows, in ID order as the candidates are.
        auto at = mainRows.begin();
        for (INT64 id : candidates)
        {
            at = std::lower_bound(at, mainRows.end(), id,
                                  [](const std::pair<INT64, long>& row, INT64 key) { return row.first < key; });
            if (at == mainRows.end())
                break;
            if (at->first == id)
            {
                ids.push_back(id);
                rows.push_back(at->second);
            }
        }
    }
    else
    {
        const bool restricted = current && current->GetData();
        // A result no larger than a few times the candidates is read whole;
        // a larger one is asked candidate by candidate.
        constexpr long kReadWholeFactor = 4;
        std::vector<INT64> held;
        const bool readWhole =
            restricted && d4recCount(current->GetData()) <= kReadWholeFactor * long(candidates.size());
        if (readWhole)
            if (const int status = ReadTempIDs(current, held); status != DB_OK)
                return status;
        for (INT64 id : candidates)
        {
            int found = 1;
            if (readWhole)
                found = std::binary_search(held.begin(), held.end(), id) ? 1 : 0;
            else if (restricted)
                if (const int status = current->Contains(id, found); status != DB_OK)
                    return status;
            if (found)
                ids.push_back(id);
        }
        if (const int status = assets->LiveRowsOf(ids, rows); status != DB_OK)
            return status;
    }
    DATA4* data = assets->GetData();
    std::unique_ptr<EXPR4, void (*)(EXPR4*)> condition(expr4parse(data, query.c_str()), &expr4free);
    if (!condition)
        return DB_ENGINE_ERROR;
    for (std::size_t k = 0; k < ids.size(); ++k)
    {
        if (rows[k] <= 0)
            continue;
        if (const int rc = d4go(data, rows[k]); rc != r4success)
            return rc < 0 ? EngineStatus(rc) : int(DB_ENGINE_ERROR);
        const int holds = expr4true(condition.get());
        if (holds < 0)
            return EngineStatus(holds);
        if (!holds)
            continue;
        if ((searchFlags & WORDS_WHOLE) && !HasWholeWord(assets->GetMemo(field.COL_NAME.c_str()), searchFlags & WORDS_ALL))
            continue;
        if (const int status = AddOnce(out, ids[k]); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBSearch::WordQueryOnAssets(const std::vector<const CDBFieldSetFieldRec*>& fields, CDBTempIDTable* out)
{
    // The candidates the word tables give, looked for once for every
    // indexed column.
    std::vector<INT64> candidates;
    bool looked = false, usable = false;
    for (const CDBFieldSetFieldRec* field : fields)
    {
        const std::string query = "(" + WordCondition(field->COL_NAME, true) + ") .AND. .NOT. DELETED()";
        if (WordsIndexed(*field))
        {
            if (!looked)
                if (const int status = IndexedWordCandidates(candidates, usable); status != DB_OK)
                    return status;
            looked = true;
            if (usable)
            {
                if (const int status = WordQueryOnCandidates(*field, candidates, query, out); status != DB_OK)
                    return status;
                continue;
            }
        }
        if (const int status = FillPendingResult(); status != DB_OK)
            return status;
        CDBTableBase* table = assets;
        if (field->FS_TABL_ID != 0)
            table = assets->GetSideTable(field->FS_TABL_ID);
        if (!table)
            return DB_TABLE_MISSING;
        Relation relation(table->GetData());
        if (!relation.top)
            return DB_ENGINE_ERROR;
        if (const int status = RestrictTo(relation.top, current && current->GetData() ? current : nullptr, "ASSET_ID");
            status != DB_OK)
            return status;
        d4tagSelect(table->GetData(), nullptr);
        if (const int rc = relate4querySet(relation.top, query.c_str()); rc < 0)
            return EngineStatus(rc);
        int rc = relate4top(relation.top);
        for (; rc == r4success; rc = relate4skip(relation.top, 1))
        {
            if (searchFlags & WORDS_WHOLE)
            {
                const CString text = field->DATA_TYPE == FV_MEMO ? table->GetMemo(field->COL_NAME.c_str())
                                                                 : table->GetString(field->COL_NAME.c_str());
                if (!HasWholeWord(text, searchFlags & WORDS_ALL))
                    continue;
            }
            const INT64 id = table->GetInt64("ASSET_ID");
            if (const int status = AddOnce(out, id); status != DB_OK)
                return status;
        }
        if (rc < 0)
            return EngineStatus(rc);
    }
    return DB_OK;
}

// kind 0: lookup values, 1: folder names, 2: category names.
int CDBSearch::WordQueryByName(int kind, CDBTempIDTable* out)
{
    CDBTableBase* master = nullptr;
    CDBTableBase* named = nullptr;
    const char* link = nullptr;
    const char* textColumn = "NAME";
    const char* calculation = "CStringORExp";
    switch (kind)
    {
    case 0:
        master = manager->GetLookupValueItemTable();
        named = manager->GetLookupListItemTable();
        link = "LLITEM_ID";
        textColumn = "VALUE";
        calculation = "LLIStringORExp";
        break;
    case 1:
        master = assets;
        named = manager->GetFolderTable();
        link = "FOLDER_ID";
        break;
    default:
        master = manager->GetJoinCategoryAssetTable();
        named = manager->GetCategoryTable();
        link = "CAT_ID";
        break;
    }
    if (!master || !named)
        return DB_TABLE_MISSING;
    Relation relation(master->GetData());
    if (!relation.top)
        return DB_ENGINE_ERROR;
    RELATE4* slave = relate4createSlave(relation.top, named->GetData(), link, named->GetTag("ID_TAG"));
    if (!slave)
        return DB_ENGINE_ERROR;
    relate4errorAction(slave, relate4skipRec);
    if (const int status = RestrictTo(relation.top, current && current->GetData() ? current : nullptr, "ASSET_ID");
        status != DB_OK)
        return status;
    const std::string column = std::string(named->Alias()) + "->" + textColumn;
    expr4calcDelete(core->GetCode4(), calculation);
    if (const int rc = expr4calcCreate(core->GetCode4(), master->GetData(), calculation, WordCondition(column, true).c_str());
        rc < 0)
        return EngineStatus(rc);
    calculations.push_back(calculation);
    std::string query = std::string(calculation) + "() .AND. .NOT. DELETED()";
    if (kind == 0)
        query = "FLD_SET_ID = " + std::to_string(lookupFieldID) + " .AND. " + query;
    d4tagSelect(master->GetData(), nullptr);
    if (const int rc = relate4querySet(relation.top, query.c_str()); rc < 0)
        return EngineStatus(rc);
    const bool whole = (searchFlags & WORDS_WHOLE) != 0;
    const bool all = (searchFlags & WORDS_ALL) != 0;
    // With whole words needing all of them, an asset stays only while each
    // of its rows holds one of the words.
    std::set<INT64> scratch;
    int rc = relate4top(relation.top);
    for (; rc == r4success; rc = relate4skip(relation.top, 1))
    {
        const INT64 id = master->GetInt64("ASSET_ID");
        const CString text = named->GetString(textColumn);
        if (whole && all)
        {
            if (HasWholeWord(text, false))
                scratch.insert(id);
            else
                scratch.erase(id);
            continue;
        }
        if (whole && !HasWholeWord(text, false))
            continue;
        if (const int status = AddOnce(out, id); status != DB_OK)
            return status;
    }
    if (rc < 0)
        return EngineStatus(rc);
    for (INT64 id : scratch)
    {
        if (const int status = AddOnce(out, id); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBSearch::WordStep()
{
    if (const int status = NewTempTable(wordResult); status != DB_OK)
        return status;
    std::vector<CDBFieldSetFieldRec> fieldRecords;
    CDBFieldSetInterface* fieldSets = core->GetFieldSetInterface();
    for (std::size_t i = 0; i < textFieldIDs.size() && i < std::size_t(MAX_TEXT_FIELDS); ++i)
    {
        CDBFieldSetFieldRec field;
        if (const int status = fieldSets->GetFieldSetFieldInfo(textFieldIDs[i], &field); status != DB_OK)
            return status;
        if (field.DATA_TYPE != FV_STRING && field.DATA_TYPE != FV_MEMO)
            return DB_BAD_ARGUMENT;
        fieldRecords.push_back(field);
    }
    if (lookupFieldID)
    {
        CDBFieldSetFieldRec field;
        if (const int status = fieldSets->GetFieldSetFieldInfo(lookupFieldID, &field); status != DB_OK)
            return status;
        if (field.DATA_TYPE != FV_MULTI_LOOKUP && field.DATA_TYPE != FV_MULTI_STRING)
            return DB_BAD_ARGUMENT;
    }
    CDBTempIDTable* out = wordResult.get();
    const bool open = current && current->GetData();
    // Rows the main query found and the table does not hold yet count.
    const bool pending = resultPending && current == result.get();
    if (open && !pending && d4recCount(current->GetData()) == 0)
    {
        current = out;
        return DB_OK;
    }
    if (!open && !(searchFlags & WORDS_WITHOUT_RESULT))
    {
        current = out;
        return DB_OK;
    }
    std::vector<const CDBFieldSetFieldRec*> fields;
    for (const CDBFieldSetFieldRec& field : fieldRecords)
        fields.push_back(&field);
    int status = WordQueryOnAssets(fields, out);
    if (status == DB_OK && (lookupFieldID || (searchFlags & (WORDS_FOLDER_NAMES | WORDS_CATEGORY_NAMES))))
        status = FillPendingResult();
    if (status == DB_OK && lookupFieldID)
        status = WordQueryByName(0, out);
    if (status == DB_OK && (searchFlags & WORDS_FOLDER_NAMES))
        status = WordQueryByName(1, out);
    if (status == DB_OK && (searchFlags & WORDS_CATEGORY_NAMES))
        status = WordQueryByName(2, out);
    current = out;
    return status;
}

// ---- filling ------------------------------------------------------------------------------------------------

int CDBSearch::MaskSearch()
{
    DATA4* data = assets->GetData();
    d4tagSelect(data, assets->GetTag("ONLINE_TAG"));
    std::vector<INT64> ids;
    int rc = d4top(data);
    for (; rc == r4success && !d4eof(data); rc = d4skip(data, 1))
    {
        if (d4deleted(data))
            continue;
        if ((searchFlags & SKIP_FILE_TYPE_1) && assets->GetInt64("FILE_TP_ID") == kFolderEntryType)
            continue;
        if (MatchesMask(assets->GetString("NAME")))
            ids.push_back(assets->GetInt64("ASSET_ID"));
    }
    if (rc < 0)
        return EngineStatus(rc);
    const long n = d4recCount(data);
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (const int status = FillOne(ids[k], n ? int(100 * long(k + 1) / n) : 100); status != DB_OK)
            return status;
    return FinishBatches(DB_OK);
}

int CDBSearch::FillStep()
{
    if (mainRowsOnly && current == result.get())
    {
        const std::size_t n = mainRows.size();
        const bool read = mainRecords.size() == n;
        for (std::size_t k = 0; k < n; ++k)
            if (const int status = FillOne(mainRows[k].first, int(100 * (k + 1) / n), mainRows[k].second,
                                           read ? std::move(mainRecords[k]) : nullptr);
                status != DB_OK)
                return status;
        mainRecords.clear();
        return FinishBatches(DB_OK);
    }
    DATA4* data = current->GetData();
    d4tagSelect(data, nullptr);
    std::vector<INT64> ids;
    int rc = d4top(data);
    for (; rc == r4success && !d4eof(data); rc = d4skip(data, 1))
        if (!d4deleted(data))
            ids.push_back(current->GetInt64("TEMPID"));
    if (rc < 0)
        return current->MapResult(rc);
    const std::size_t n = ids.size();
    for (std::size_t k = 0; k < n; ++k)
        if (const int status = FillOne(ids[k], int(100 * (k + 1) / n)); status != DB_OK)
            return status;
    return FinishBatches(DB_OK);
}

int CDBSearch::ReadResult(INT64 assetID, long rowNo, std::unique_ptr<CDBAssetRec>& out)
{
    auto record = std::make_unique<CDBAssetRec>();
    const DWORD mask[2] = {DWORD(fillMask & 0xFFFFFFFF), DWORD(UINT64(fillMask) >> 32)};
    if (fillFieldIDs.GetCount())
    {
        record->fieldValues = std::make_unique<CDBFieldValueRecMap>();
        if (const int status = core->GetAssetInterface()->InitFields(record->fieldValues.get(), fillFieldIDs);
            status != DB_OK)
            return status;
    }
    const DWORD readMask[2] = {mask[0] | ASSET_NAME | ASSET_FILE_TP_ID, mask[1]};
    // The row the search found (read again unless the table is still on it)
    // holds the asset unless another connection packed the table since.
    DATA4* data = assets->GetData();
    bool placed = false;
    if (rowNo > 0)
    {
        if (d4eof(data) || d4recNo(data) != rowNo)
            d4go(data, rowNo);
        placed = !d4eof(data) && d4recNo(data) == rowNo && !d4deleted(data) && assets->GetRowAssetID() == assetID;
    }
    if (const int status = assets->GetRecordByID(assetID, readMask, fillFieldIDs, *record, placed ? 0 : 1);
        status != DB_OK)
        return status;
    out = std::move(record);
    return DB_OK;
}

int CDBSearch::FillOne(INT64 assetID, int percent, long rowNo, std::unique_ptr<CDBAssetRec> record)
{
    if (!record)
        if (const int status = ReadResult(assetID, rowNo, record); status != DB_OK)
            return status;
    const DWORD mask[2] = {DWORD(fillMask & 0xFFFFFFFF), DWORD(UINT64(fillMask) >> 32)};
    if (!MatchesMask(record->NAME))
        return DB_OK;
    if ((searchFlags & SKIP_FILE_TYPE_1) && record->FILE_TP_ID == kFolderEntryType)
        return DB_OK;
    if (mask[0] & ASSET_FOLDER_PATH)
    {
        if (!folderPaths)
            folderPaths = std::make_unique<CDBFolderPath>(core);
        if (const int status = folderPaths->FillAssetFolder(*record); status != DB_OK)
            return status;
    }
    if (mask[0] & ASSET_REMOVABLE)
    {
        if (!removableFolders)
            removableFolders = std::make_unique<CDBIsFolderRemovable>(core);
        if (const int status = removableFolders->FillAssetRemovable(*record); status != DB_OK)
            return status;
    }
    if (!results->Add(assetID, record.get()))
        return DB_OK;
    record.release();
    ++filled;
    if (!queue || results->GetCount() < unsigned(BATCH_SIZE))
        return DB_OK;
    if (!queue->Push(static_cast<CQueryPayload*>(ownBatch.get()), BATCH_MORE, percent))
        return DB_CANCELLED;
    ownBatch.release();
    ownBatch = std::make_unique<CDBAssetBatch>();
    results = ownBatch.get();
    return DB_OK;
}

int CDBSearch::FinishBatches(int status)
{
    if (!queue)
        return status;
    if (!queue->Push(static_cast<CQueryPayload*>(ownBatch.get()), BATCH_LAST, 100))
        return status == DB_OK ? DB_CANCELLED : status;
    ownBatch.release();
    ownBatch = std::make_unique<CDBAssetBatch>();
    results = ownBatch.get();
    return status;
}
