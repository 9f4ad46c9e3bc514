// The full-text word tables: "FTSWordTable" holds every distinct word once,
// lower-cased (the system's one case mapping) and cut at 40 bytes of UTF-8 on
// a character boundary; "JoinAssetFTSWordTable" records which asset holds
// which word in which catalog field.
//
// Adding a word or a join looks for it again under the table's lock, held
// against other connections and processes, so that two writers never add
// one word twice.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Platform/mfc/Collections.h"

#include <string>
#include <utility>
#include <vector>

class CDBFTSSearchWordTable : public CDBCatalogTable
{
public:
    explicit CDBFTSSearchWordTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FTSWordTable", "FTSWORD_ID") {}
    // Words are rebuilt by the merged assets, never merged.
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }
    // 1018 while a join uses the word.
    int DeleteRecord(INT64 id) override;

    // 1016 when the word exists (the record then holds its ID).
    int AddRecord(CDBFTSSearchWordRec& record);
    int GetSearchWordID(const CString& word, INT64& id);
    // The ID of the word of that key (WordKey), answered as GetSearchWordID
    // answers; a word found before is answered without a seek (the table
    // does not move) while the table has not changed since.
    int FindWordID(const std::string& key, INT64& id);
    int GetRecordByWord(const CString& word, CDBFTSSearchWordRec& record);
    // The IDs of the words that may lie under a text holding `part` (ASCII
    // letters and digits, lower-cased) anywhere: those holding it, those with
    // a character outside ASCII (their case mappings are not ASCII's) and
    // those the key may have cut.
    int GetWordIDsThatMayHold(const std::string& part, CDBIDVector& ids);
    int GetRecord(CDBFTSSearchWordRec* record);
    int GetRecordList(CollectionClass<CDBFTSSearchWordRec>& list);
    int GetIDList(CDBIDVector& ids);
    int ReadRecord(CDBFTSSearchWordRec& record);
    // Held from looking a word up to joining an asset to it, and by the
    // clean-up of unused words from its last test to the delete: a word
    // being joined is never deleted.
    CDBCatalogLock& WordLock() { return AddLock(); }

    // The key of a word: lower-cased, UTF-8, cut to 40 bytes on a character
    // boundary and padded with blanks to 40.
    static std::string WordKey(const CString& word);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    int SeekWordKey(const std::string& key, INT64& id);
    // Word IDs by key, as found or added here.
    CDBStampedMemo<std::string, INT64> knownWords;
};

class CDBJoinAssetFTSSearchWordTable : public CDBCatalogTable
{
public:
    explicit CDBJoinAssetFTSSearchWordTable(CDBConnectionCore* core)
        : CDBCatalogTable(core, "JoinAssetFTSWordTable", "JAFTS_ID")
    {
    }
    int MergeFrom(CDBTableBase*, int, IProgress*) override { return DB_OK; }

    // 1016 for an existing join; 1030 for a null record.
    int AddRecord(CDBJoinAssetFTSSearchWordRec* record);
    int GetRecord(INT64 assetID, INT64 wordID, INT64 fieldID, CDBJoinAssetFTSSearchWordRec& record);
    int DoesJoinExist(INT64 assetID, INT64 wordID, INT64 fieldID, int& exists);
    // The joins the lists of one writer make for an asset that had none
    // when its first list came (made one by one from then on): while no
    // other connection can change the joins (both tables held whole at
    // every list and after every join), whether a join exists is read here
    // instead of in the tag. Lives through one write of a new asset's row,
    // in which nothing else changes the joins.
    struct NewAssetJoins
    {
        explicit NewAssetJoins(INT64 asset) : assetID(asset) {}
        INT64 assetID;
        enum State { unchecked, fresh, unknown } state = unchecked;
        std::vector<std::pair<INT64, INT64>> made; // (word, field) in order
        std::vector<std::pair<std::string, INT64>> words; // (key, ID) met
    };
    // Each word of the list joined to the asset once under the field; an
    // engine failure of the word lookup is answered (never joins word 0).
    // known: the joins made so far for a new asset (see NewAssetJoins).
    int AddJoinRecsByAssetID(INT64 assetID, CStringList& words, INT64 fieldID, NewAssetJoins* known = nullptr);
    // The asset's joins of the listed fields (all fields for an empty list).
    int RemoveJoinRecsByAssetID(INT64 assetID, const CDBIDVector& fieldIDs);
    int IsWordUsed(INT64 wordID, int& used);
    int GetAssetIDsByWord(const CString& word, CDBIDVector& assetIDs);
    // The same for the word of that ID (each asset once, in the order of its
    // first join).
    int GetAssetIDsByWordID(INT64 wordID, CDBIDVector& assetIDs);
    int RemoveJoinRecsByWordID(INT64 wordID);
    int GetRecordByID(CDBJoinAssetFTSSearchWordRec& record);
    int GetRecordList(CollectionClass<CDBJoinAssetFTSSearchWordRec>& list);
    int ReadRecord(CDBJoinAssetFTSSearchWordRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

    // An ID no live join's asset is above (the largest such asset's), kept
    // while the table is unchanged but for this opening's own joins, added
    // while nobody else could change it.
    int JoinedAssetsBelow(INT64& bound);

private:
    // Appends the join without looking for it first.
    int AppendJoin(CDBJoinAssetFTSSearchWordRec& record);
    CDBStampedMemo<int, INT64> joinedBelow; // one answer, under key 0
    ColumnSet<4> joinColumns;
};

// Splits a text into words: tokens between blanks, "+" and "|", each trimmed
// of punctuation at both ends (empty tokens stay).
void CreateFTSWordList(const CString& text, CStringList& words);
