// CPropsDatabaseRequestManager: gathers, on one worker thread, the catalog
// values of the entries selected in the properties pane for its catalog
// page, and posts each field to the page as soon as it is done:
//
//   message                 wParam (heap record, the receiver frees it)     lParam
//   1034 caption            CPropsTextResult                                0
//   1035 catalog date       CPropsDateResult                                0
//   1036 author             CPropsTextResult                                0
//   1037 rating             CPropsRatingResult                              0
//   1041 tagged             CPropsTaggedResult                              1: some entry is a file
//   1038 notes              CPropsTextResult                                0
//   1039 keywords           CPropsKeywordResult                             0
//   1040 categories         CString* (the category rich text)               0
//
// in that order. A result that cannot be posted (the window is gone) is
// freed by the worker. Only the newest request counts: Request replaces a
// waiting one and cancels the gathering in progress, which stops within one
// entry and posts nothing more of the old selection.
//
// Threads: the page's thread calls Start, Request, Clear and Stop; the
// worker reads the entries of the table it took (reference-counted). The
// worker's state is a block shared by the manager and the worker, so a
// worker that outlives Stop (3000 ms, then the manager lets it go: a thread
// cannot be ended safely here) finds its state still there, posts nothing
// and ends at its next poll. Lock order: the block's mutex only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;

struct CPropsTextResult
{
    CString text;
    int differ = 0;
};
struct CPropsDateResult
{
    SYSTEMTIME date{};
    int differ = 0;
};
struct CPropsRatingResult
{
    int rating = 0;
    int differ = 0;
};
struct CPropsTaggedResult
{
    int tagged = 0;
    int differ = 0;
};
struct CPropsKeywordResult
{
    CString rtf;
    // Keyword text -> the number of selected files that carry it (each file
    // counted once, however often its list names the keyword).
    std::map<std::u16string, int> counts;
};

class CPropsDatabaseRequestManager
{
public:
    enum Message : UINT
    {
        kCaptionResult = 0x0400 + 10,    // 1034
        kDateResult = 0x0400 + 11,       // 1035
        kAuthorResult = 0x0400 + 12,     // 1036
        kRatingResult = 0x0400 + 13,     // 1037
        kNotesResult = 0x0400 + 14,      // 1038
        kKeywordsResult = 0x0400 + 15,   // 1039
        kCategoriesResult = 0x0400 + 16, // 1040
        kTaggedResult = 0x0400 + 17,     // 1041
    };
    static constexpr int kKeywordsTag = 22;
    static constexpr UINT kTextMixedValues = 748;
    static constexpr auto kStopWait = std::chrono::milliseconds(3000);

    // What a worker's gathering waits on before each entry (tests slow it
    // down with it); empty: nothing.
    using EntryHook = std::function<void()>;

    explicit CPropsDatabaseRequestManager(CDataManager* dataManager);
    ~CPropsDatabaseRequestManager();
    CPropsDatabaseRequestManager(const CPropsDatabaseRequestManager&) = delete;
    CPropsDatabaseRequestManager& operator=(const CPropsDatabaseRequestManager&) = delete;

    // Starts the worker ("CPropsDatabaseRequestManager-worker") for that window.
    void Start(HWND notifyWindow);
    // The entries to gather next (taken over); false after Stop.
    bool Request(std::unique_ptr<CDirRefTable> entries);
    // Nothing to gather; false after Stop.
    bool Clear();
    // Ends the worker: waits up to 3000 ms for it, then lets it go. True
    // when it ended in time.
    bool Stop();
    void SetEntryHook(EntryHook hook);
    // The requests the worker took so far (tests wait on it).
    int GetTakenCount() const;
    // The worker's shared state, which lives as long as the manager or the
    // worker (tests watch it go).
    std::shared_ptr<const void> GetStateHandle() const { return state; }

    // The gathering of one field over a table, on any thread (the worker's
    // steps, and what tests and the benchmark call). `cancelled` is polled
    // before each entry; a gatherer that finds it set answers false.
    using CancelTest = std::function<bool()>;
    // The catalog rows of the entries read before the fields are gathered,
    // in batches of kRowBatch entries (one catalog read each): the caption,
    // author, notes, date, rating, tagged, read-only and scan columns and
    // the keywords' values become known, so the gatherers read no row
    // entry by entry. Rows read before are not read again; shortcuts and
    // entries whose location vetoes the catalog are left to the gatherers.
    // False when cancelled. A batch holds the locks of its assets while the
    // catalog fills their rows, so it stays small: the user-interface thread
    // waits on one of them at most one short read, and ThreadSanitizer's
    // deadlock detector follows at most 64 locks a thread. Batches of 60 read
    // 10,000 rows as fast as batches of 500 (bench/properties.cpp).
    static constexpr int kRowBatch = 60;
    static bool ReadRows(CDataManager* dataManager, const CDirRefTable& entries, const CancelTest& cancelled);
    static bool GatherText(const CDirRefTable& entries, int field, CPropsTextResult& out, const CancelTest& cancelled);
    static bool GatherDate(const CDirRefTable& entries, CPropsDateResult& out, const CancelTest& cancelled);
    static bool GatherRating(const CDirRefTable& entries, CPropsRatingResult& out, const CancelTest& cancelled);
    static bool GatherTagged(const CDirRefTable& entries, CPropsTaggedResult& out, int& anyFile,
                             const CancelTest& cancelled);
    static bool GatherKeywords(const CDirRefTable& entries, CPropsKeywordResult& out, const CancelTest& cancelled);
    // The categories of the entries as rich text: "{\\rtf1 " and the names
    // in ascending category id, ", " between, one that only some of the
    // files carry in italics, "}". One catalog query for the whole table;
    // read-only entries and entries without a catalog row take no part.
    // Names come from the catalog's category records (an unknown one is
    // empty); "\\", "{" and "}" in a name are escaped.
    static bool GatherCategories(CDataManager* dataManager, const CDirRefTable& entries, CString& out,
                                 const CancelTest& cancelled);
    // The fields 19 caption, 17 author, 20 notes.
    static constexpr int kFieldCaption = 19;
    static constexpr int kFieldAuthor = 17;
    static constexpr int kFieldNotes = 20;

    struct State;

private:
    std::shared_ptr<State> state;
    CDataManager* dataManager;
};
