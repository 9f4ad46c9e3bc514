/*
 * Keeps a word index over asset texts: one table holds the words, the other joins a word to an
 * asset and a field. Text is split by CreateFTSWordList, each word is turned into a fixed-width
 * key, and the key is sought or added in the word table before a join with its ID is written. Both
 * tables keep remembered look-ups tied to the table's generation, which spare seeks while nobody
 * else can write. Where both locks are needed, the word table's is taken before the joins'.
 */
#include "Common/catalog/FTSWordTables.h"

#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/xbase/Field4.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Counts bytes of UTF-8, not characters. The FTSWORD column and its tag expression use the same
// width and must change with it.
constexpr std::size_t kWordWidth = 40;
constexpr WCHAR kDelimiters[] = u" +|";
// These come off the ends of a token only, so the apostrophe in don't and the hyphen in blue-green
// stay.
constexpr WCHAR kTrimSet[] = u"~`!@#^&*(){}[]|-_\\:;'\",<.>/?+=";

// The ASCII characters of a set, one bit each (both sets are ASCII).
struct AsciiSet
{
    // The upper part of the code picks the element and the low six bits the bit: 'A' is 65, so
    // element 1, bit 1. A character of 128 or more would index past the array, which the compiler
    // rejects because the sets are constexpr.
    std::uint64_t bits[2] = {};
    constexpr explicit AsciiSet(const WCHAR* set)
    {
        for (; *set; ++set)
            bits[*set >> 6] |= std::uint64_t(1) << (*set & 63);
    }
    constexpr bool Has(WCHAR c) const { return c < 128 && (bits[c >> 6] >> (c & 63) & 1) != 0; }
};
constexpr AsciiSet kDelimiterSet(kDelimiters), kTrimmedSet(kTrimSet);

bool IsDelimiter(WCHAR c) { return kDelimiterSet.Has(c); }
bool IsTrimmed(WCHAR c) { return kTrimmedSet.Has(c); }
} // namespace

// Splits at delimiters, then trims each token: (red), +blue-green! gives red and blue-green. Words
// keep their case and repeats stay in the list. A token made of trimmed characters alone is added
// as an empty word.
void CreateFTSWordList(const CString& text, CStringList& words)
{
    const WCHAR* s = text.GetString();
    const int n = text.GetLength();
    int at = 0;
    while (at < n)
    {
        while (at < n && IsDelimiter(s[at]))
            ++at;
        if (at >= n)
            break;
        int start = at;
        while (at < n && !IsDelimiter(s[at]))
            ++at;
        // The trim set's characters off both ends of the token, taken once.
        int end = at;
        while (end > start && IsTrimmed(s[end - 1]))
            --end;
        while (start < end && IsTrimmed(s[start]))
            ++start;
        words.AddTail(CString(s + start, end - start));
    }
}

// ---- words -------------------------------------------------------------------------

void CDBFTSSearchWordTable::Columns(CDBFieldList& fields) const { fields.Add("FTSWORD", 'C', 40); }

void CDBFTSSearchWordTable::Tags(CDBTagList& tags) const
{
    tags.Add("FTSWORDTAG", "LEFT(FTSWORD, 40)", ".NOT. DELETED()");
}

// Gives the 40-byte key under which a word is stored and sought: Red becomes red and 37 spaces.
// Words that agree in their first 40 bytes after lower-casing share a key and therefore an ID.
std::string CDBFTSSearchWordTable::WordKey(const CString& word)
{
    // ASCII words (most are) lower-cased and cut byte for character, as
    // the general path below does them.
    const WCHAR* text = word.GetString();
    const std::size_t length = std::size_t(word.GetLength());
    std::string key;
    if (std::all_of(text, text + length, [](WCHAR c) { return c < 0x80; }))
    {
        key.reserve(kWordWidth);
        for (std::size_t i = 0; i < length && i < kWordWidth; ++i)
            key.push_back(char(text[i] >= u'A' && text[i] <= u'Z' ? text[i] + (u'a' - u'A') : text[i]));
    }
    else
    {
        CString lower = word;
        lower.MakeLower();
        // The limit is in bytes, so the cut must not split a character: a four-byte one starting
        // after byte 37 is dropped whole, and spaces fill the rest.
        key = CutUtf8(Narrow(lower), kWordWidth);
    }
    key.resize(kWordWidth, ' ');
    return key;
}

int CDBFTSSearchWordTable::ReadRecord(CDBFTSSearchWordRec& record)
{
    record.FTSWORD_ID = GetInt64("FTSWORD_ID");
    record.FTSWORD = GetString("FTSWORD");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFTSSearchWordTable::GetSearchWordID(const CString& word, INT64& id) { return SeekWordKey(WordKey(word), id); }

// On success the table stands on the word's row, which GetRecordByWord relies on when it calls
// ReadRecord next. In all other cases id is 0.
int CDBFTSSearchWordTable::SeekWordKey(const std::string& key, INT64& id)
{
    id = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("FTSWORDTAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(key);
    if (rc < 0)
        return MapResult(rc);
    if (rc != r4success)
        return DB_NOT_FOUND;
    id = GetInt64("FTSWORD_ID");
    return DB_OK;
}

// Answers from the remembered words if they still fit the table, else seeks and remembers the
// result. A remembered answer doesn't move the table, so the current row must not be read after
// this call. Words not found are not remembered, since they may be added at any time.
int CDBFTSSearchWordTable::FindWordID(const std::string& key, INT64& id)
{
    if (const INT64* known = knownWords.Find(data, Generation(), key))
    {
        id = *known;
        return DB_OK;
    }
    const int status = SeekWordKey(key, id);
    if (status == DB_OK)
        knownWords.Keep(data, Generation(), key, id);
    return status;
}

int CDBFTSSearchWordTable::GetRecordByWord(const CString& word, CDBFTSSearchWordRec& record)
{
    INT64 id = 0;
    if (const int status = GetSearchWordID(word, id); status != DB_OK)
        return status;
    return ReadRecord(record);
}

// Adds a word unless its key is there already. In that case the record gets the existing ID along
// with DB_EXISTS, so a caller that only needs the ID can treat both results alike.
int CDBFTSSearchWordTable::AddRecord(CDBFTSSearchWordRec& record)
{
    // Looked for again under the table's lock: another writer may just have added it.
    CDBCatalogLock::Hold hold(AddLock(), !HeldWhole());
    INT64 existing = 0;
    const int found = GetSearchWordID(record.FTSWORD, existing);
    if (found == DB_OK)
    {
        record.FTSWORD_ID = existing;
        return DB_EXISTS;
    }
    if (found != DB_NOT_FOUND)
        return found;
    // The words found before stay true after this append when nobody else
    // can change the table meanwhile.
    const bool keep = HeldWhole() && knownWords.Current(data, Generation());
    // The remembered words had to be checked against the table before this point, because the
    // append changes it.
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    const std::string key = WordKey(record.FTSWORD);
    SetStringA("FTSWORD", key);
    const int status = CommitAppend("FTSWORD_ID", &record.FTSWORD_ID, &record.TS);
    if (status == DB_OK && keep)
        knownWords.AppendedKeep(data, Generation(), key, record.FTSWORD_ID);
    return status;
}

int CDBFTSSearchWordTable::GetRecord(CDBFTSSearchWordRec* record)
{
    if (!record)
        return DB_BAD_ARGUMENT;
    if (const int found = SeekLiveID(record->FTSWORD_ID); found != DB_OK)
        return found;
    return ReadRecord(*record);
}

// The list is emptied first, so it doesn't mix with records of an earlier call.
int CDBFTSSearchWordTable::GetRecordList(CollectionClass<CDBFTSSearchWordRec>& list)
{
    list.RemoveAll();
    return ListLiveRows(list, [&](CDBFTSSearchWordRec& r) { ReadRecord(r); }, &CDBFTSSearchWordRec::FTSWORD_ID,
                        false);
}

// Lists the words that could contain part, deliberately too many rather than too few, so the
// caller must check the hits against the full text. Only the stored word is lower-cased here; part
// must already be in lower case.
int CDBFTSSearchWordTable::GetWordIDsThatMayHold(const std::string& part, CDBIDVector& ids)
{
    ids.RemoveAll();
    // A key this long may be a longer word cut on a character boundary.
    constexpr std::size_t kMaybeCut = kWordWidth - 3;
    return ForEachLiveRow([&] {
        std::string word = win32::Utf16ToUtf8(GetString("FTSWORD").GetString());
        // Without removing the padding, a short word could count as 40 bytes long and pass the
        // length test below.
        while (!word.empty() && word.back() == ' ')
            word.pop_back();
        bool outsideAscii = false;
        for (char& c : word)
            if (static_cast<unsigned char>(c) >= 0x80)
                outsideAscii = true;
            else if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        // Words outside ASCII are taken unseen, as only A to Z are lowered above. So are words of
        // 37 bytes or more, whose lost tail might hold the part: a cut on a character boundary can
        // leave as few as 37 of the 40 bytes.
        if (outsideAscii || word.size() >= kMaybeCut || word.find(part) != std::string::npos)
            ids.Add(GetInt64("FTSWORD_ID"));
        return true;
    });
}

int CDBFTSSearchWordTable::GetIDList(CDBIDVector& ids)
{
    ids.RemoveAll();
    return ForEachLiveRow([&] {
        ids.Add(GetInt64("FTSWORD_ID"));
        return true;
    });
}

// A word stays while a live join names it, since deleting it would leave that join with an ID that
// leads nowhere.
int CDBFTSSearchWordTable::DeleteRecord(INT64 id)
{
    int used = 0;
    if (const int status = GetManager()->GetJoinAssetFTSWordTable()->IsWordUsed(id, used); status != DB_OK)
        return status;
    if (used)
        return DB_IN_USE;
    return CDBTableBase::DeleteRecord(id);
}

// ---- joins -------------------------------------------------------------------------

void CDBJoinAssetFTSSearchWordTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FTSWORD_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("FLD_SET_ID", 'B', 8);
}

void CDBJoinAssetFTSSearchWordTable::Tags(CDBTagList& tags) const
{
    tags.Add("FTS_ID_TAG", "FTSWORD_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
    // The three numbers make a key of 51 digits with the asset first, so its first 17 digits are
    // enough to ask whether an asset has any join. TripleKey17 and ZeroPaddedKey must build their
    // keys in this same layout.
    tags.Add("JASWFSFTAG", "STRZERO(ASSET_ID,17)+STRZERO(FTSWORD_ID,17)+STRZERO(FLD_SET_ID,17)", ".NOT. DELETED()");
}

int CDBJoinAssetFTSSearchWordTable::ReadRecord(CDBJoinAssetFTSSearchWordRec& record)
{
    record.JAFTS_ID = GetInt64("JAFTS_ID");
    record.FTSWORD_ID = GetInt64("FTSWORD_ID");
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.FLD_SET_ID = GetInt64("FLD_SET_ID");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBJoinAssetFTSSearchWordTable::DoesJoinExist(INT64 assetID, INT64 wordID, INT64 fieldID, int& exists)
{
    exists = 0;
    // SelectTag fails for a closed table as well as for a missing tag; data tells the two apart.
    if (!SelectTag("JASWFSFTAG"))
        return data ? DB_NO_TAG : NotOpen();
    return LookKey("JASWFSFTAG", TripleKey17(assetID, wordID, fieldID), exists);
}

int CDBJoinAssetFTSSearchWordTable::GetRecord(INT64 assetID, INT64 wordID, INT64 fieldID,
                                              CDBJoinAssetFTSSearchWordRec& record)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("JASWFSFTAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(TripleKey17(assetID, wordID, fieldID));
    if (rc < 0)
        return MapResult(rc);
    return rc == r4success ? ReadRecord(record) : DB_NOT_FOUND;
}

// The lock covers both the check and the append, so two writers can't both find the join absent
// and add it twice.
int CDBJoinAssetFTSSearchWordTable::AddRecord(CDBJoinAssetFTSSearchWordRec* record)
{
    if (!record)
        return DB_BAD_ARGUMENT;
    CDBCatalogLock::Hold hold(AddLock(), !HeldWhole());
    int exists = 0;
    if (const int status = DoesJoinExist(record->ASSET_ID, record->FTSWORD_ID, record->FLD_SET_ID, exists);
        status != DB_OK)
        return status;
    if (exists)
        return DB_EXISTS;
    return AppendJoin(*record);
}

// Appends without looking for a duplicate; the caller must have ruled one out, as AddRecord does
// by a seek and AddJoinRecsByAssetID by its list of joins made.
int CDBJoinAssetFTSSearchWordTable::AppendJoin(CDBJoinAssetFTSSearchWordRec& record)
{
    // The bound stays true past this join while nobody else can change the table.
    const INT64* below = HeldWhole() ? joinedBelow.Find(data, Generation(), 0) : nullptr;
    // The value is copied before the append; afterwards below only serves to tell whether there
    // was one.
    const INT64 bound = below ? *below : 0;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    static constexpr const char* kNames[] = {"ASSET_ID", "FTSWORD_ID", "FLD_SET_ID", "JAFTS_ID"};
    // The indexes used on f follow the order of kNames, so the two must change together.
    FIELD4* const* f = FieldsOf(joinColumns, kNames);
    SetInt64Of(f[0], record.ASSET_ID);
    SetInt64Of(f[1], record.FTSWORD_ID);
    SetInt64Of(f[2], record.FLD_SET_ID);
    const int status = CommitAppend(f[3], &record.JAFTS_ID, &record.TS);
    // The bound stays the highest joined asset: with 50 so far, a join for 60 raises it to 60 and
    // one for 40 leaves it.
    if (status == DB_OK && below)
        joinedBelow.AppendedKeep(data, Generation(), 0, std::max(bound, record.ASSET_ID));
    return status;
}

// Gives the highest asset ID that a live join names, or 0 without joins, so an asset above it
// can't have any. The last entry of ASS_ID_TAG answers this in one step.
int CDBJoinAssetFTSSearchWordTable::JoinedAssetsBelow(INT64& bound)
{
    if (const INT64* below = joinedBelow.Find(data, Generation(), 0))
    {
        bound = *below;
        return DB_OK;
    }
    bound = 0;
    if (!SelectTag("ASS_ID_TAG"))
        return data ? DB_NO_TAG : NotOpen();
    const int rc = d4bottom(data);
    if (rc < 0)
        return MapResult(rc);
    if (rc == r4success)
        bound = GetInt64("ASSET_ID");
    joinedBelow.Keep(data, Generation(), 0, bound);
    return DB_OK;
}

// Joins each word of the list to the asset and field, adding words that are new. With known in the
// fresh state, joins are appended directly and repeats are caught in memory; otherwise each goes
// through AddRecord, which seeks first. An error ends the work, and the joins made until then
// stay.
int CDBJoinAssetFTSSearchWordTable::AddJoinRecsByAssetID(INT64 assetID, CStringList& words, INT64 fieldID,
                                                         NewAssetJoins* known)
{
    CDBFTSSearchWordTable* wordTable = GetManager()->GetFTSWordTable();
    if (!words.GetHeadPosition())
        return DB_OK;
    // Both locks once for the whole list, in the order every word takes
    // them (the word's, then the joins'): each take is a file lock. Neither
    // is needed while no other connection can change either table.
    const bool held = wordTable->HeldWhole() && HeldWhole();
    CDBCatalogLock::Hold wordHold(wordTable->WordLock(), !held);
    CDBCatalogLock::Hold joinHold(AddLock(), !held);
    // A new asset's joins are looked for once, by the asset's part of the
    // key: without any, a join exists only if its writer made it.
    if (known && (known->assetID != assetID || !held))
        known->state = NewAssetJoins::unknown;
    if (known && known->state == NewAssetJoins::unchecked)
    {
        // Above every asset a live join names, none is needed.
        INT64 bound = 0;
        if (const int status = JoinedAssetsBelow(bound); status != DB_OK)
            return status;
        int any = 0;
        // With a bound of 50, asset 51 is fresh without a seek, while asset 50 has to be looked
        // up.
        if (assetID <= bound)
            if (const int status = LookKey("JASWFSFTAG", ZeroPaddedKey({assetID}, 17), any); status != DB_OK)
                return status;
        known->state = any ? NewAssetJoins::unknown : NewAssetJoins::fresh;
    }
    for (POSITION at = words.GetHeadPosition(); at;)
    {
        const CString& word = words.GetNext(at);
        INT64 wordID = 0;
        // A word met before for the same new asset keeps its ID: nothing
        // but appends of other words changed the words meanwhile.
        const bool remember = known && known->state == NewAssetJoins::fresh;
        std::string key;
        if (remember)
        {
            // Keys are compared rather than the words themselves, so Red and red count as one
            // word.
            key = CDBFTSSearchWordTable::WordKey(word);
            for (const auto& [text, id] : known->words)
                if (text == key)
                    wordID = id;
        }
        if (!remember)
            key = CDBFTSSearchWordTable::WordKey(word);
        int status = wordID ? DB_OK : wordTable->FindWordID(key, wordID);
        if (status == DB_NOT_FOUND)
        {
            CDBFTSSearchWordRec record;
            record.FTSWORD = word;
            status = wordTable->AddRecord(record);
            if (status == DB_EXISTS)
                status = DB_OK; // another writer added it first: its ID is the one
            // Valid for an added word and for one that was already there, because AddRecord sets
            // the ID in both cases.
            wordID = record.FTSWORD_ID;
        }
        if (status != DB_OK)
            return status;
        if (remember && wordID && std::none_of(known->words.begin(), known->words.end(),
                                               [&](const auto& w) { return w.first == key; }))
            known->words.emplace_back(std::move(key), wordID);
        CDBJoinAssetFTSSearchWordRec join;
        join.ASSET_ID = assetID;
        join.FTSWORD_ID = wordID;
        join.FLD_SET_ID = fieldID;
        if (known && known->state == NewAssetJoins::fresh)
        {
            const std::pair<INT64, INT64> pair(wordID, fieldID);
            // The same word twice in one field is joined once; in another field it makes a
            // different pair and gets its own join.
            if (std::find(known->made.begin(), known->made.end(), pair) != known->made.end())
                continue;
            if ((status = AppendJoin(join)) != DB_OK)
            {
                // After a failed append it is uncertain what the table holds, so later calls must
                // check each join again.
                known->state = NewAssetJoins::unknown;
                return status;
            }
            known->made.push_back(pair);
            // Once either table is no longer held whole, others may add joins too, so the
            // remaining words take the checked path.
            if (!HeldWhole() || !wordTable->HeldWhole())
                known->state = NewAssetJoins::unknown;
            continue;
        }
        status = AddRecord(&join);
        // A join that exists already is the wanted outcome, so repeating a call does no harm.
        if (status != DB_OK && status != DB_EXISTS)
            return status;
    }
    return DB_OK;
}

// Deletes the asset's joins in the given fields; an empty fieldIDs means all fields. The IDs are
// gathered first, because a deletion takes its row out of the very tag being walked.
int CDBJoinAssetFTSSearchWordTable::RemoveJoinRecsByAssetID(INT64 assetID, const CDBIDVector& fieldIDs)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    std::vector<INT64> joins;
    const auto& fields = fieldIDs.Ids();
    int rc = SeekDouble(assetID);
    for (; rc == r4success; rc = SeekNextDouble(assetID))
        if (fields.empty() || std::find(fields.begin(), fields.end(), GetInt64("FLD_SET_ID")) != fields.end())
            joins.push_back(GetInt64("JAFTS_ID"));
    if (rc < 0)
        return MapResult(rc);
    for (INT64 id : joins)
        if (const int status = DeleteRecord(id); status != DB_OK)
            return status;
    return DB_OK;
}

// Finding one live join is enough, so this is a single seek however common the word is.
int CDBJoinAssetFTSSearchWordTable::IsWordUsed(INT64 wordID, int& used)
{
    used = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("FTS_ID_TAG"))
        return DB_NO_TAG;
    const int rc = SeekDouble(wordID);
    if (rc < 0)
        return MapResult(rc);
    used = rc == r4success ? 1 : 0;
    return DB_OK;
}

// A word that isn't in the index gives an empty list and DB_OK, not an error.
int CDBJoinAssetFTSSearchWordTable::GetAssetIDsByWord(const CString& word, CDBIDVector& assetIDs)
{
    assetIDs.RemoveAll();
    INT64 wordID = 0;
    const int found = GetManager()->GetFTSWordTable()->GetSearchWordID(word, wordID);
    if (found == DB_NOT_FOUND)
        return DB_OK;
    if (found != DB_OK)
        return found;
    return GetAssetIDsByWordID(wordID, assetIDs);
}

int CDBJoinAssetFTSSearchWordTable::GetAssetIDsByWordID(INT64 wordID, CDBIDVector& assetIDs)
{
    assetIDs.RemoveAll();
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("FTS_ID_TAG");
    if (!tag)
        return DB_NO_TAG;
    d4tagSelect(data, tag);
    // Each asset once (a word may join an asset through several fields), in
    // the order of its first join. Joins are added asset by asset, so their
    // assets mostly ascend: while they do, a greater ID is new and a smaller
    // one is looked for among them; only those out of order go into a set.
    std::vector<INT64> ascending;
    // For joins of assets 5, 8, 5, 3, 3 the first two ascend, the second 5 is found among them, 3
    // goes into this set and its repeat is dropped, which gives 5, 8, 3.
    CDBIDSet others;
    const auto add = [&](INT64 asset) {
        if (ascending.empty() || asset > ascending.back())
            ascending.push_back(asset);
        else if (std::binary_search(ascending.begin(), ascending.end(), asset) || others.Contains(asset))
            return;
        else
            others.Insert(asset);
        assetIDs.Add(asset);
    };
    // The joins' rows come from one look-up of the word and are read there,
    // each fetched some joins ahead. A row another connection changed since
    // (no longer a live join of the word) sends the joins to be sought
    // again one by one.
    std::vector<long> rows;
    if (const int rc = t4seekAllRowsDouble(tag, double(wordID), rows); rc < 0)
        return MapResult(rc);
    constexpr std::size_t kRowsAhead = 8;
    bool changed = false;
    for (std::size_t k = 0; k < rows.size() && !changed; ++k)
    {
        if (k + kRowsAhead < rows.size())
            d4prefetch(data, rows[k + kRowsAhead]);
        // The tests run in this order because the row can be examined only after d4go has reached
        // it. The word is compared too, as a live row may by now belong to another one.
        changed = d4go(data, rows[k]) != r4success || d4deleted(data) || GetInt64("FTSWORD_ID") != wordID;
        if (!changed)
            add(GetInt64("ASSET_ID"));
    }
    if (!changed)
        return DB_OK;
    // The record of assets already seen must be emptied along with the result; otherwise add would
    // take them for repeats and leave them out of the second pass.
    assetIDs.RemoveAll();
    ascending.clear();
    others = CDBIDSet();
    int rc = SeekDouble(wordID);
    for (; rc == r4success; rc = SeekNextDouble(wordID))
        add(GetInt64("ASSET_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Each turn seeks the word's first join anew: the deleted row drops out of FTS_ID_TAG through its
// filter, so the next one moves up, and the loop ends when none is left.
int CDBJoinAssetFTSSearchWordTable::RemoveJoinRecsByWordID(INT64 wordID)
{
    if (!data)
        return NotOpen();
    int status = DB_OK;
    while (status == DB_OK)
    {
        if (!SelectTag("FTS_ID_TAG"))
            return DB_NO_TAG;
        const int rc = SeekDouble(wordID);
        if (rc != r4success)
        {
            if (rc < 0)
                status = MapResult(rc);
            break;
        }
        if ((status = LockRecord(d4recNo(data))) != DB_OK)
            break;
        // This only marks the row in memory; the write that follows puts the mark into the table.
        d4delete(data);
        status = WriteCurrentRecord();
    }
    return UnlockTable(status);
}

// JAFTS_ID is read from the record to find the row, and the rest is then filled in; on failure the
// record is unchanged.
int CDBJoinAssetFTSSearchWordTable::GetRecordByID(CDBJoinAssetFTSSearchWordRec& record)
{
    if (const int found = SeekLiveID(record.JAFTS_ID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

int CDBJoinAssetFTSSearchWordTable::GetRecordList(CollectionClass<CDBJoinAssetFTSSearchWordRec>& list)
{
    list.RemoveAll();
    return ListLiveRows(list, [&](CDBJoinAssetFTSSearchWordRec& r) { ReadRecord(r); },
                        &CDBJoinAssetFTSSearchWordRec::JAFTS_ID, false);
}
