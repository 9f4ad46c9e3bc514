// CDBMaintenance: the catalog maintenance the browser's catalog commands run,
// as far as the shell uses it: optimising the catalog (its tables packed,
// which rebuilds their indexes, on an exclusive connection); exporting the
// catalog's information on assets into a catalog document (XML) the user
// names, and merging such a document into the catalog.
//
// Packing rewrites the catalog's files under the program's open catalog
// access and caches, so after a pack the maintenance asks for the program to
// start again (IsRestartNeeded).
//
// Runs on the user-interface thread; the catalog work blocks it.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class CDataManager;

class CDBMaintenance
{
public:
    CDBMaintenance(const std::u16string& catalogFolder, const std::u16string& dataFolder);
    // TRUE when the catalog was optimised.
    BOOL Optimize(HWND owner, CDataManager* dataManager);
    BOOL IsRestartNeeded() const { return restartNeeded; }
    // What an export takes: the assets given (none: every asset), or the
    // assets of the catalog folders given.
    enum ExportMode : int
    {
        kExportAssets = 1,
        kExportFolders = 2,
    };
    // The save dialog asks for the document (`target` given: no dialog),
    // then the assets' records with the catalog's categories and keywords
    // are written into it, the user's documents and desktop folders as
    // their placeholders. TRUE when written; FALSE when cancelled or failed.
    BOOL ExportInformation(HWND owner, CDataManager* dataManager, ExportMode mode, const INT64* ids, int count,
                           const std::u16string& target = {});
    // The open dialog (titled with the text `title`) asks for a catalog
    // document, which is merged into the catalog: its keywords, categories,
    // roots and assets added, the assets it names updated. TRUE when
    // imported. A merge never replaces the catalog (IsReplaced).
    BOOL Import(HWND owner, CDataManager* dataManager, UINT title, const std::u16string& source = {});
    BOOL IsReplaced() const { return replaced; }
    // A backup of the catalog's files (its thumbnails included) into a new
    // folder "Catalog Backups/<date and time>" of the data folder, recorded
    // as a unit of its own in the catalog. TRUE when copied; the folder is
    // the last document then.
    BOOL Backup(HWND owner, const std::u16string& dataFolder, CDataManager* dataManager);
    // The backups of the data folder's "Catalog Backups" (each a folder
    // holding a catalog's tables), newest first.
    static std::vector<std::u16string> ListBackups(const std::u16string& dataFolder);
    // The catalog replaced by a backup's: the user picks one of ListBackups
    // (dialog 6187; `source` given: no dialog); its files are copied into a
    // work folder "Restore" beside the catalog's folder, written out to the
    // disk, and that copy takes the catalog's place. The backup itself is
    // left as it was. TRUE when restored: the program's catalog access and
    // caches belong to the old catalog, so the program must start again
    // (IsRestartNeeded). On a failure the catalog stays as it was and no
    // work folder is left; the last status says why (0: cancelled or no
    // backup chosen).
    BOOL Restore(HWND owner, CDataManager* dataManager, const std::u16string& source = {});
    // The backup reminder's values, HKCU under the product key.
    static constexpr WCHAR kLastBackupValue[] = u"VorDBWizLastBackup";  // REG_BINARY, a UTC SYSTEMTIME
    static constexpr WCHAR kIntervalValue[] = u"BackupTimeInterval";    // DWORD 0-6, 2 when missing
    static constexpr DWORD kDefaultInterval = 2;
    // Whether the reminder is due at `now` (UTC; none: the clock's), by the
    // interval code: 0 a week, 1 two weeks, 2 a month, 3 two months, 4 three
    // months, 5 six months, 6 a year since the last reminder or backup;
    // another code never. A last time that cannot be read is written as
    // now (not due); one not before now is not due.
    static BOOL IsBackupDue(const WCHAR* productKey, const SYSTEMTIME* now = nullptr);
    // The reminder (dialog 6014) over `owner`: TRUE when the user chose to
    // back up now; `showAgain` FALSE when the "do not remind me" box was
    // ticked and OK pressed. Whatever the answer, the interval starts again.
    static BOOL ShowBackupReminder(HWND owner, const WCHAR* productKey, BOOL& showAgain);
    // The last reminder or completed backup is `when` (UTC; none: now).
    static void NoteBackupTime(const WCHAR* productKey, const SYSTEMTIME* when = nullptr);
    // The document the last export or import used.
    const std::u16string& GetLastDocument() const { return lastDocument; }
    // The catalog's answer of the last operation (513 when it succeeded).
    int GetLastStatus() const { return lastStatus; }

private:
    std::u16string catalogFolder;
    std::u16string dataFolder;
    BOOL restartNeeded = FALSE;
    BOOL replaced = FALSE;
    int lastStatus = 0;
    std::u16string lastDocument;
};
