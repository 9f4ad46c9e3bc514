// CMultiValueOwner: the values of one multi-value tag (the catalog keywords,
// tag 22, and list-kind tags like it): the items of the tag's lookup list in
// the catalog, sorted by text without regard to case. It reloads them, adds,
// deletes and renames items, turns typed text into an assignment and writes
// an assignment to one or many entries, where a value only some of the
// entries hold (partial) stays on exactly those.
//
// Value ids are the catalog's 64-bit item ids, whole everywhere.
//
//     CMultiValueOwner keywords(22);
//     keywords.Reload(dataManager);
//     std::vector<AssignedMultiValue> assignment;
//     keywords.ParseText(u"sky, sea", &partialNames, assignment, dataManager, u",;");
//     keywords.ApplyToEntries(/*partialPresent=*/TRUE, selection, assignment, host);
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/metadata/LookupList.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class CDataManager;
class IBrowser;

struct AssignedMultiValue
{
    INT64 valueId = 0;
    int holders = 0; // while a picker fills: the selected entries holding it
    int partial = 0; // held by some, not all: stays on exactly those
};

class CMultiValueOwner
{
public:
    // RenameValue's refusal of a text holding a separator (the text shown).
    static constexpr int kRefusedSeparator = 1536;

    explicit CMultiValueOwner(int tag) : tag(tag) {}
    virtual ~CMultiValueOwner() = default;

    int GetCount() const { return int(values.size()); }
    std::u16string GetValueText(int i) const;
    INT64 GetValueId(int i) const { return values.at(size_t(i)).itemId; }
    int GetTag() const { return tag; }
    // The index of the value with exactly that text (with case), -1 when none.
    int FindValue(const std::u16string& text) const;

    // The tag's lookup-list items again (kept as they are without a data manager).
    void Reload(CDataManager* dataManager);
    // The new item's id, 0 when it could not be added.
    INT64 AddValue(const std::u16string& text, CDataManager* dataManager);
    // 1 when deleted.
    int DeleteValue(INT64 valueId, CDataManager* dataManager);
    // Whether no catalogued file carries the value: true for id 0 (a value
    // not yet in the catalog); false without a data manager or when the
    // catalog cannot tell, so that a value is never taken as free by
    // accident. The whole 64-bit id is asked for.
    virtual bool IsValueUnused(CDataManager* dataManager, INT64 valueId);
    // 1 when renamed; kRefusedSeparator (nothing changed) for a text holding
    // "," or ";", which typed text splits at; 0 when it failed.
    int RenameValue(INT64 valueId, const std::u16string& text, CDataManager* dataManager);
    // Appends the tokens of text (split at any of separators, trimmed of
    // spaces, empty ones skipped) to the assignment: a known value (exact,
    // case-sensitive text) once, partial when partialNames holds it; an
    // unknown one added to the catalog first.
    void ParseText(const std::u16string& text, const std::vector<std::u16string>* partialNames,
                   std::vector<AssignedMultiValue>& assignment, CDataManager* dataManager,
                   const std::u16string& separators);
    // The records of an assignment (a copy of each value, an empty record
    // for an id no longer among the values); none when partialPresent and not
    // exactly one entry, or for an empty assignment.
    std::vector<CMetaLookupItemRec> BuildRecords(const CDirRefTable& entries, BOOL partialPresent,
                                                 const std::vector<AssignedMultiValue>& assignment) const;
    std::vector<CMetaLookupItemRec> BuildRecordsFor(const std::vector<AssignedMultiValue>& assignment) const;
    // Each entry's list becomes the assignment; with partialPresent and
    // several entries a partial value stays only where it was. The host's
    // folder watch is suspended meanwhile. The entries written.
    int ApplyToEntries(BOOL partialPresent, const CDirRefTable& entries, const std::vector<AssignedMultiValue>& assignment,
                       IBrowser* host, CDataManager* dataManager);

private:
    CMetaLookupItemRec RecordFor(INT64 id) const;
    std::vector<CMetaLookupItemRec> values;
    int tag;
};
