// Embedding the catalog's information into the files: the catalog keeps
// what the user edits (caption, date, author, notes, rating, the tagged
// flag, keywords, categories) without touching the files and marks each
// such file (VORDBUPOFF, "catalog newer"); embedding writes those eight
// fields into the file itself or its XMP companion and clears the mark.
//
//     CatalogEmbedLists lists;
//     CollectEmbedPending(dataManager, lists, stop);   // every waiting file
//     EmbedQuestion question{.total = ..., .remote = ...};
//     if (AskEmbedQuestion(owner, question) == IDOK)
//         RunEmbedWorker(owner, {.local = &lists.local, ...}, result);
//     ShowEmbedSummary(owner, offered, result);
//
// The collection and the dialogs run on the user-interface thread; the
// writing runs on a worker thread of the progress dialog, which waits for
// it before it ends. A file that failed keeps its mark (a later run offers
// it again); one that can never take the information (an XMP companion, a
// file in an archive, a private folder or an offline disc, on a CD or DVD)
// loses it.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <string>
#include <vector>

class CDataManager;

// The files to embed into, by where they are: "Remote" folder roots apart.
struct CatalogEmbedLists
{
    CDirRefTable local;
    CDirRefTable remote;
};

// Codes of a file that failed (texts 21826-21833 for 1-8, 21838 for 9).
enum EmbedErrorCode : int
{
    kEmbedWriteFailed = 1,     // the writer failed or raised an error
    kEmbedFileMissing = 2,     // the file is not there
    kEmbedDriveMissing = 3,    // the file's drive is not there
    kEmbedRefused = 5,         // the writer refused the file
    kEmbedNoPlace = 6,         // the format holds none and companions are off
    kEmbedReadOnly = 7,        // the file is read-only
    kEmbedCompanionReadOnly = 8,
};

struct EmbedError
{
    DirEntryRefCountPtr entry;
    int code = 0;
};

// The eight fields, in the order they are written: caption 19, date 18,
// author 17, rating 21, notes 20, tagged 24, keywords 22, categories 23.
inline constexpr int kEmbeddedFields[] = {19, 18, 17, 21, 20, 24, 22, 23};

// Whether the file can ever take the information: not an XMP companion,
// in a folder, not in an archive, a private folder or an offline disc, not
// on a CD or DVD drive.
bool CanTakeCatalogInfo(const DirEntryRefCountPtr& entry);
// Whether the file waits for embedding (its catalog row marked).
bool WaitsForEmbedding(const DirEntryRefCountPtr& entry);

// The chosen entries (a shortcut's target in its place), sorted by their
// folder roots; false, nothing sorted, when none waits for embedding.
bool SortEntriesForEmbedding(CDataManager* data, const CDirRefTable& entries, CatalogEmbedLists& out);
// Every file of the catalog that waits and can be written now (a
// read-only file, or a read-only companion where the companion would be
// written, is left for later); the marks of files that can never take it
// are cleared. False when the catalog cannot be read or `stop` was set.
bool CollectEmbedPending(CDataManager* data, CatalogEmbedLists& out, const std::atomic<bool>& stop);

// One file's eight fields written (into the file, else into its companion
// when `writeSidecar`); the mark cleared when written. With `selection`, a
// file without the mark is skipped. 0 written, -1 not counted (skipped, or
// one that can never take it: its mark cleared), else an EmbedErrorCode.
int EmbedCatalogInfoIntoFile(const DirEntryRefCountPtr& entry, BOOL writeSidecar, BOOL selection);

// ---- the dialogs ----
// The question (dialog 21578): the counts shown, the three check boxes
// exchanged (read before and taken back after, also after Cancel).
struct EmbedQuestion
{
    int total = 0;
    int remote = 0;
    BOOL selection = FALSE; // the chosen files, not every waiting one
    BOOL automatic = FALSE; // asked as the program closes: "do not ask again" shows
    BOOL includeNetwork = TRUE;
    BOOL dontShow = TRUE;
    BOOL writeSidecar = TRUE;
};
INT_PTR AskEmbedQuestion(HWND owner, EmbedQuestion& question);

// The writing behind the progress dialog (21600): the local files, then
// the remote ones when given, until Cancel. IDOK when every file was
// handled, IDCANCEL when stopped.
struct EmbedRun
{
    const CDirRefTable* local = nullptr;
    const CDirRefTable* remote = nullptr;
    BOOL writeSidecar = TRUE;
    BOOL selection = FALSE;
};
struct EmbedResult
{
    int processed = 0;
    std::vector<EmbedError> errors;
};
INT_PTR RunEmbedWorker(HWND owner, const EmbedRun& run, EmbedResult& result);

// The summary (dialog 21835): offered, processed ("%d*"), written, failed;
// its Error Log button (21820, greyed without errors) opens the log.
void ShowEmbedSummary(HWND owner, int offered, const EmbedResult& result);
// The text of an error code.
std::u16string EmbedErrorText(int code);

// ---- the error log (dialog 21836) ----
// A file that failed as the log shows it: its name, the error, its folder.
struct EmbedErrorRow
{
    std::u16string name;
    std::u16string error;
    std::u16string folder;
};
std::vector<EmbedErrorRow> EmbedErrorRows(const std::vector<EmbedError>& errors);
// The log's rows with their three column titles (texts 21821, 21822, 21816),
// in a list, saved (Save, 21818) as text or CSV where the user chooses.
void ShowEmbedErrorLog(HWND owner, const std::vector<EmbedErrorRow>& rows);
enum class EmbedLogForm
{
    kText, // a byte order mark, the columns padded under their titles and a rule of "="
    kCsv,  // the titles, then the rows, by commas, the fields as they are
};
// The saved log's text, every line ending in CR LF.
std::u16string EmbedErrorLogText(const std::vector<EmbedErrorRow>& rows, EmbedLogForm form);
// The text written little-endian into `path`; false when it cannot be written.
bool SaveEmbedErrorLog(const std::u16string& path, const std::vector<EmbedErrorRow>& rows, EmbedLogForm form);
