// CImporter: the import engine. It walks the checked files of the import
// state's file list in order and, for each, names its target (folder by the
// subfolder scheme, name by the rename template, a numbered variant when the
// path is taken), copies it with its companions, makes the read-only backup
// copy, deletes the source when asked (only after a copy of the same size),
// writes the assigned metadata, catalogues it, turns it upright by its EXIF
// orientation, sets its catalog date and collects every failure in the
// import state's errors. A camera file is downloaded under its own name and
// renamed by the template afterwards.
//
// Progress is in bytes: the checked files' sizes, twice with a backup
// folder (each file counts once for its copy and once for its backup).
//
// Runs on the import thread (CImportBackgroundTask); the user-interface
// thread reaches it only through the import state (cancel) and Pause/Resume.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CImportInfo;
class COptions;
class CDataCache;

// The import's texts (the language library's, by number).
enum : UINT
{
    IDS_IMPORT_NOTHING_TO_IMPORT = 219,       // the checked files add up to 0 bytes
    IDS_IMPORT_CANNOT_DELETE = 658,           // "%s": the source that stays
    IDS_IMPORT_NUMBERED_NAME = 695,           // "%s (%d)%s": stem, number, extension
    IDS_IMPORT_NO_DESTINATION = 21441,        // the destination (or a subfolder) cannot be made
    IDS_IMPORT_CANNOT_COPY = 21443,           // "%s": a file not copied, renamed or backed up
    IDS_IMPORT_NO_BACKUP_FOLDER = 21446,      // the backup folder (or a subfolder) cannot be made
    IDS_IMPORT_TASK_TEXT = 21544,             // "Importing from %s"
};

// Path limits in characters: a folder path stays below 248, a file path
// below 260; a template's result is cut to 259.
constexpr int kImportFolderPathLimit = 248;
constexpr int kImportFilePathLimit = 260;
constexpr int kImportNameLimit = 259;

// Joins a name to a path with one '/': false when the result reaches the
// limit (260 for a file, 248 for a folder) or the path already has 260.
// With no name, true when the path is below the limit.
bool AppendPath(std::u16string& path, const WCHAR* name, bool isFile);

// The name a rename template gives a file: its "<Group:Field>" tags
// expanded for the entry (with the browser options' output formats when
// they ask for them), every "*" replaced by the file's own base name,
// characters a file name cannot hold turned into "-", cut to 259, and each
// run of "#" replaced by the counter with as many digits. False for an
// empty entry.
bool ExpandRenameTemplate(const DirEntryRefCountPtr& entry, COptions* options, const std::u16string& templateText,
                          int counter, std::u16string& out);
// The same with "*" kept as it stands when starIsOwnName is false (the
// acquire side's names have no own name to give).
bool ExpandNameTemplate(const DirEntryRefCountPtr& entry, COptions* options, const std::u16string& templateText,
                        int counter, bool starIsOwnName, std::u16string& out);

// The rotate-file operation the engine turns files upright with: angle 0
// (the decoder shows pictures upright by their EXIF orientation) turns the
// file upright by the orientation it has, 90 and 270 turn it by quarter
// turns (RotateImportedFile of the browser, which installs it). Without
// one no file is turned.
using ImportRotateFile = std::function<int(const DirEntryRefCountPtr& entry, unsigned angle, int orientation)>;
void SetImportRotateFile(ImportRotateFile rotate);

// One checked file of the import (copied whole).
struct CImportFile
{
    std::u16string sourcePath;
    std::u16string pairSubfolder; // the pair subfolder when the RAW+JPEG mode moves this file there
    int isRaw = 0;
    int index = -1; // the file-list index
    UINT64 size = 0; // the size the total counted
};

class CImporter
{
public:
    explicit CImporter(CImportInfo* import);
    virtual ~CImporter();
    CImporter(const CImporter&) = delete;
    CImporter& operator=(const CImporter&) = delete;

    void Run();
    UINT64 GetTotalSize() const;

    // ---- naming ----------------------------------------------------------
    // The folder (made when missing); empty on failure, with the import
    // cancelled and its error recorded.
    std::u16string MakeTargetFolder(int index, bool backup, bool deviceMode);
    bool MakeTargetName(int index, std::u16string& out, bool backup, bool deviceMode);
    bool MakeUniqueName(int index, std::u16string& path) const;

    // Closes and opens the pause gate: the import waits at the start of the
    // next file while it is closed (a copy under way goes on).
    void Pause();
    void Resume();
    // The engine's position in its files (naming reads it).
    void SetCurrentPosition(int position) { currentPosition = position; }
    int GetNameMapHits() const { return nameMapHits; }

private:
    bool CopyToBackup(int index, const DirEntryRefCountPtr& entry, UINT64 start, UINT64 total);
    void ExcludeFolder(const std::u16string& path);
    void AutoRotate(const DirEntryRefCountPtr& entry);
    void Catalogue(const DirEntryRefCountPtr& entry);
    void SetCatalogDate(const DirEntryRefCountPtr& entry);
    const CImportFile* CurrentFile(int index) const;
    void WaitWhilePaused();
    CDataCache& OwnThumbnailCache();

    CImportInfo* import;
    // Key: source path without extension, lower case; value: the new base name.
    std::map<std::u16string, std::u16string> nameMap;
    std::vector<CImportFile> files;
    std::mutex pauseLock;
    std::condition_variable pauseChanged;
    bool paused = false;
    int currentPosition = 0;
    int nameMapHits = 0;
    std::unique_ptr<CDataCache> thumbnailCache;
};
