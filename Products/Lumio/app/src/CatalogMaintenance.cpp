/*
 * Carries out the catalog's upkeep: packing the database, exporting and importing it as an XML
 * document, backing it up to a dated folder, restoring such a folder, and deciding when to remind
 * the user of a backup. The catalog work goes through CDatabaseRequestManager on the handle of an
 * open catalog; without one, an operation fails with lastStatus 0. Results are left in lastStatus,
 * lastDocument and restartNeeded, and an operation resets only those it uses. Backup and Restore
 * meet in the "Catalog Backups" folder, whose names sort by time. The reminder stands apart and
 * keeps its state in registry values.
 */
#include "Products/Lumio/app/CatalogMaintenance.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/Records.h"
#include "Platform/win32/Format.h"

#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

// catalogFolder is what Backup copies from and Restore puts a backup in place of. dataFolder is
// only where Restore looks for "Catalog Backups"; Backup is given its folder by the caller.
CDBMaintenance::CDBMaintenance(const std::u16string& catalogFolder, const std::u16string& dataFolder)
    : catalogFolder(catalogFolder), dataFolder(dataFolder)
{
}

// lastStatus is 0 when no request was made, otherwise what OptimizeDB answered. restartNeeded is
// cleared before anything can fail, so a failed pack does not leave an earlier call's TRUE behind.
BOOL CDBMaintenance::Optimize(HWND /*owner*/, CDataManager* dataManager)
{
    restartNeeded = FALSE;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !access->GetHandle())
    {
        lastStatus = 0;
        return FALSE;
    }
    lastStatus = CDatabaseRequestManager::Instance().OptimizeDB(access->GetHandle(),
                                                                CDBMaintenanceInterface::OPTIMIZE_PACK);
    if (lastStatus != PROTOCOL_DONE)
        return FALSE;
    restartNeeded = TRUE;
    return TRUE;
}

namespace catalog_maintenance
{
enum : UINT
{
    kTextDocumentFilter = 22167, // "Catalog documents (*.xml)|*.xml"
    kTextExportTitle = 22163,    // the export's save dialog
};
constexpr int kXmlEverything = 1 | 2 | 4; // categories, keywords, assets

// Null for a null manager, one of another type, or a catalog that is closed or has no access
// object. The handle is borrowed: callers here use it and do not release it.
CLocalDatabase* OpenHandle(CDataManager* dataManager)
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    return access ? access->GetHandle() : nullptr;
}

// A folder's text as the catalog document writes it: "<root key>/path
// below the root", by the catalog's root that holds it (the longest); the
// path itself when no root does.
CString RootedText(CLocalDatabase* handle, const std::u16string& folder)
{
    CDBFolderRootRec* roots = nullptr;
    int count = 0;
    CString text = folder.c_str();
    if (CDatabaseRequestManager::Instance().GetFolderRootList(handle, &roots, &count) != PROTOCOL_DONE || !roots)
        return text;
    size_t longest = 0;
    for (int i = 0; i < count; ++i)
    {
        std::u16string root = roots[i].SYS_PATH.GetString() ? roots[i].SYS_PATH.GetString() : u"";
        while (root.size() > 1 && root.back() == u'/')
            root.pop_back();
        // The character after the root must be a slash, or the root "/data" would also claim
        // "/database". The root "/" is let through separately, because its own slash already ends
        // the match.
        const bool holds = !root.empty() && folder.compare(0, root.size(), root) == 0 &&
                           (folder.size() == root.size() || folder[root.size()] == u'/' || root == u"/");
        // Comparing lengths makes the result independent of the list's order: with "/" and "/data"
        // both listed, "/data/photos" is written below "/data".
        if (!holds || root.size() < longest)
            continue;
        longest = root.size();
        // With the root "/data", the folder "/data/photos" gives substr(6), "photos", and so
        // "<key>/photos". When the folder is the root itself, min() holds the start at 5, the end
        // of the text, leaving "<key>/"; without it substr would throw.
        const std::u16string below = root == u"/" ? folder.substr(1) : folder.substr(std::min(folder.size(), root.size() + 1));
        text = CString(u"<") + roots[i].GetRootKey() + CString(u">/") + CString(below.c_str());
    }
    delete[] roots;
    return text;
}

// The dialogs' filter: NUL-separated, two NULs at the end.
std::u16string DocumentFilter()
{
    const CString text = LoadAppString(kTextDocumentFilter);
    // The text's own bars become the separators. "A|*.xml" first gains a closing bar, then reads
    // A, NUL, *.xml, NUL; the NUL added on return is the second one that ends the list.
    std::u16string filter = std::u16string(text.GetString() ? text.GetString() : u"") + u"|";
    for (char16_t& c : filter)
        if (c == u'|')
            c = u'\0';
    return filter + u'\0';
}

// `chosen` is written only when the answer is true, so a caller's value survives a cancelled
// dialog. A dialog that fails to open also answers false.
bool AskForDocument(HWND owner, bool save, const WCHAR* title, std::u16string& chosen)
{
    WCHAR file[MAX_PATH] = u"Catalog.xml";
    if (!save)
        file[0] = 0;
    // ofn holds bare pointers, so this string and the file buffer must live until the dialog has
    // returned.
    const std::u16string filter = DocumentFilter();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = u"xml";
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                (save ? OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    ofn.lpfnHook = reinterpret_cast<void*>(&win::QuietFileDialogHook);
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)))
        return false;
    chosen = file;
    return true;
}
} // namespace catalog_maintenance

// An empty target asks the user for one. The handle is tested first, so no dialog appears when no
// catalog is open. FALSE with lastStatus 0 after either test means that no export was requested.
BOOL CDBMaintenance::ExportInformation(HWND owner, CDataManager* dataManager, ExportMode mode, const INT64* ids,
                                       int count, const std::u16string& target)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    lastDocument = target;
    const CString title = LoadAppString(cm::kTextExportTitle);
    if (!handle ||
        (lastDocument.empty() && !cm::AskForDocument(owner, /*save=*/true, title.GetString(), lastDocument)))
        return FALSE;
    CDBMaintenanceInterface::ExportRequest request;
    request.kind = CDBMaintenanceInterface::EXPORT_XML;
    request.value = mode;
    request.flags = cm::kXmlEverything;
    request.target = lastDocument.c_str();
    request.selection = ids;
    request.count = count;
    request.myDocuments = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DOCUMENTS")));
    request.desktop = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP")));
    lastStatus = CDatabaseRequestManager::Instance().ExportCatalog(handle, request);
    return lastStatus == PROTOCOL_DONE;
}

// Runs like ExportInformation, with the open dialog in place of the save dialog. The dialog
// insists on an existing file, but a source passed in by the caller goes to ImportCatalog
// unchecked. `title` is a string id and matters only when the dialog is shown.
BOOL CDBMaintenance::Import(HWND owner, CDataManager* dataManager, UINT title, const std::u16string& source)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    replaced = FALSE;
    lastDocument = source;
    const CString titleText = LoadAppString(title);
    if (!handle ||
        (lastDocument.empty() && !cm::AskForDocument(owner, /*save=*/false, titleText.GetString(), lastDocument)))
        return FALSE;
    CDBMaintenanceInterface::ImportRequest request;
    request.kind = CDBMaintenanceInterface::IMPORT_XML;
    request.source = lastDocument.c_str();
    request.myDocuments = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DOCUMENTS")));
    request.desktop = cm::RootedText(handle, win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP")));
    lastStatus = CDatabaseRequestManager::Instance().ImportCatalog(handle, request);
    return lastStatus == PROTOCOL_DONE;
}

// The dataFolder parameter hides the member of the same name. lastDocument is emptied first and
// set only at the end, so after this call it names a folder only if the whole backup succeeded.
BOOL CDBMaintenance::Backup(HWND /*owner*/, const std::u16string& dataFolder, CDataManager* dataManager)
{
    namespace cm = catalog_maintenance;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    lastDocument.clear();
    if (!handle || dataFolder.empty())
        return FALSE;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Fields are padded with zeros and run from year to second, which lets ListBackups sort by
    // name alone: 9 March 2026, 08:05:03 becomes "2026-03-09 08-05-03". Dashes stand in the time
    // where colons would be.
    const std::u16string folder =
        dataFolder + u"/Catalog Backups/" +
        win32::Format(u"%04d-%02d-%02d %02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                      now.wSecond);
    std::error_code error;
    // The error code is tested and not the result, because create_directories also returns false
    // for a folder that already exists.
    std::filesystem::create_directories(std::filesystem::path(win32::Utf16ToUtf8(folder)), error);
    if (error)
        return FALSE;
    CBackupInfo unit;
    unit.sourcePath = catalogFolder.c_str();
    unit.options = CDBMaintenanceInterface::BACKUP_CATALOG_ONLY | CDBMaintenanceInterface::BACKUP_ALL_THUMBNAILS;
    unit.rootFolder = catalogFolder.c_str();
    unit.backupPath = folder.c_str();
    CDatabaseRequestManager& requests = CDatabaseRequestManager::Instance();
    // The unit has to be added first: BackupCatalog is told which unit to copy by unit.unitID. It
    // is skipped when adding fails, so lastStatus keeps the first failure.
    lastStatus = requests.AddBackupUnit(handle, /*previousUnitID=*/0, unit);
    if (lastStatus == PROTOCOL_DONE)
        lastStatus = requests.BackupCatalog(handle, unit.unitID, folder.c_str(), /*skipThumbnails=*/0);
    if (lastStatus != PROTOCOL_DONE)
    {
        // Nothing half-copied stays behind.
        std::filesystem::remove_all(std::filesystem::path(win32::Utf16ToUtf8(folder)), error);
        return FALSE;
    }
    lastDocument = folder;
    return TRUE;
}

// ---- restoring a backup --------------------------------------------------------------------

namespace catalog_restore
{
namespace fs = std::filesystem;
enum : UINT
{
    kRestoreDialog = 6187, // the backups to choose from
    kBackupList = 6372,    // its list, newest first
    kTextNoBackups = 6179, // "%s": the folder looked in
    kTextCaption = 1034,
};

// A folder holding a catalog's tables (a ".dbf" file at least).
bool HoldsCatalog(const fs::path& folder)
{
    // With an error code the iterator of a missing or unreadable folder is simply at its end, so
    // the answer is false and nothing is thrown. Sub-folders are not searched.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        std::string ext = entry.path().extension().string();
        // Lowercased so that "ASSETS.DBF" counts as well. The unsigned char parameter is needed
        // because tolower is undefined for negative char values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        std::error_code kind;
        if (ext == ".dbf" && entry.is_regular_file(kind))
            return true;
    }
    return false;
}

// Every file of `from` copied into the new folder `to` (sub-folders with
// theirs) and written out to the disk; false when one could not be, `to`
// then removed again.
bool CopyFolderDurably(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // create_directory also answers false when `to` already exists. Returning here, ahead of the
    // clean-up at the end, keeps a folder that this call did not create from being deleted.
    if (!fs::create_directory(to, error) || error)
        return false;
    bool copied = true;
    // The walk reaches a folder before its contents, so a file's target folder has been created by
    // the time the file is copied. The first failure ends the loop.
    for (auto it = fs::recursive_directory_iterator(from, error); copied && !error && it != fs::end(it);
         it.increment(error))
    {
        // The path below `from` is kept: with `from` "/b/one", the entry "/b/one/sub/x.dbf" goes
        // to "sub/x.dbf" under `to`.
        const fs::path target = to / fs::relative(it->path(), from, error);
        std::error_code kind;
        if (error)
            copied = false;
        else if (it->is_directory(kind))
            copied = fs::create_directory(target, error) && !error;
        else if (it->is_regular_file(kind))
        {
            copied = CopyFileW(win32::Utf8ToUtf16(it->path().string()).c_str(),
                               win32::Utf8ToUtf16(target.string()).c_str(), /*failIfExists=*/TRUE) != FALSE;
            // The old catalog is deleted once this copy took its place: the
            // copy must be on the disk by then.
            const int fd = copied ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            // A failed copy arrives here with fd -1 and stays false; a copy that cannot be opened
            // again or flushed counts as failed too.
            copied = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
        }
    }
    // A folder that cannot be opened or stepped through ends the loop with `copied` still true, so
    // the error has to be turned into a failure here.
    if (error)
        copied = false;
    if (!copied)
    {
        std::error_code ignored;
        fs::remove_all(to, ignored);
    }
    return copied;
}

// "Restore" beside the catalog's folder, or "Restore1", "Restore2" ... the
// first free one.
fs::path WorkFolder(const fs::path& catalog)
{
    // `catalog` must not end in a slash: the parent of "/a/Catalog/" is "/a/Catalog", which would
    // put the copy inside the catalog. Restore strips the slash beforehand.
    const fs::path parent = catalog.parent_path();
    fs::path work = parent / "Restore";
    std::error_code error;
    // A name that cannot be checked is passed over like a taken one. With "Restore" and "Restore1"
    // present, n = 1 tries "Restore1", n = 2 tries "Restore2", and that is returned. The folder is
    // not created here; CopyFolderDurably does that and fails if the name has been taken
    // meanwhile.
    for (int n = 1; fs::exists(work, error) || error; ++n)
        work = parent / ("Restore" + std::to_string(n));
    return work;
}

// Shows the backups by folder name and yields an index into the vector it was given. Rows are
// added in the vector's order and the row number is used directly as the index, so the list box
// must not sort them itself.
class CRestoreChoiceDialog : public CDialog
{
public:
    CRestoreChoiceDialog(CWnd* parent, const std::vector<std::u16string>& backups)
        : CDialog(kRestoreDialog, parent), backups(backups)
    {
    }
    int GetChoice() const { return choice; }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (HWND list = ::GetDlgItem(m_hWnd, kBackupList))
        {
            for (const std::u16string& backup : backups)
            {
                const std::u16string name =
                    win32::Utf8ToUtf16(fs::path(win32::Utf16ToUtf8(backup)).filename().string());
                ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
            ::SendMessageW(list, LB_SETCURSEL, 0, 0); // the newest
            ::SetFocus(list);
        }
        return FALSE; // the focus is set
    }
    void OnOK() override
    {
        const HWND list = ::GetDlgItem(m_hWnd, kBackupList);
        const LRESULT at = list ? ::SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
        if (at == LB_ERR || at < 0 || size_t(at) >= backups.size())
            return; // nothing chosen: the dialog stays
        choice = int(at);
        CDialog::OnOK();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A double click on a backup chooses it.
        if (message == WM_COMMAND && LOWORD(wParam) == kBackupList && HIWORD(wParam) == LBN_DBLCLK)
        {
            OnOK();
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    // A reference to the caller's vector, which must outlive the dialog and stay unchanged while
    // it is open.
    const std::vector<std::u16string>& backups;
    // Stays -1 until OnOK accepts a row, so a cancelled dialog yields no index.
    int choice = -1;
};
} // namespace catalog_restore

// Returns full paths, ready to be passed to Restore as its source. A missing "Catalog Backups"
// folder gives an empty list, and sub-folders without a table file are left out.
std::vector<std::u16string> CDBMaintenance::ListBackups(const std::u16string& dataFolder)
{
    namespace cr = catalog_restore;
    std::vector<std::u16string> backups;
    if (dataFolder.empty())
        return backups;
    std::error_code error;
    const cr::fs::path folder = cr::fs::path(win32::Utf16ToUtf8(dataFolder)) / "Catalog Backups";
    std::vector<cr::fs::path> found;
    for (const auto& entry : cr::fs::directory_iterator(folder, error))
        if (std::error_code kind; entry.is_directory(kind) && cr::HoldsCatalog(entry.path()))
            found.push_back(entry.path());
    // Their names are their times ("2026-12-30 18-40-12"): the newest last
    // by name, first in the list.
    std::sort(found.begin(), found.end(), [](const cr::fs::path& a, const cr::fs::path& b) { return b < a; });
    for (const cr::fs::path& path : found)
        backups.push_back(win32::Utf8ToUtf16(path.string()));
    return backups;
}

// Works in three steps: settle on a backup, copy it beside the catalog, then have RestoreCatalog
// swap the copy in. lastStatus stays 0 when there is no open catalog, no backup or no choice; it
// is DB_BAD_ARGUMENT when the source is refused or cannot be copied, and otherwise the request's
// own answer.
BOOL CDBMaintenance::Restore(HWND owner, CDataManager* dataManager, const std::u16string& source)
{
    namespace cm = catalog_maintenance;
    namespace cr = catalog_restore;
    CLocalDatabase* handle = cm::OpenHandle(dataManager);
    lastStatus = 0;
    restartNeeded = FALSE;
    lastDocument = source;
    if (!handle || catalogFolder.empty())
        return FALSE;
    if (lastDocument.empty())
    {
        const std::vector<std::u16string> backups = ListBackups(dataFolder);
        if (backups.empty())
        {
            const std::u16string looked = dataFolder + u"/Catalog Backups";
            MessageBoxW(owner, win32::Format(LoadAppString(cr::kTextNoBackups).GetString(), looked.c_str()).c_str(),
                        LoadAppString(cr::kTextCaption).GetString(), MB_OK | MB_ICONINFORMATION);
            return FALSE;
        }
        cr::CRestoreChoiceDialog dialog(CWnd::FromHandle(owner), backups);
        if (dialog.DoModal() != IDOK || dialog.GetChoice() < 0)
            return FALSE;
        lastDocument = backups[size_t(dialog.GetChoice())];
    }
    std::u16string catalog = catalogFolder;
    // WorkFolder takes the parent of this path, which a trailing slash would turn into the
    // catalog's own folder. A lone "/" is kept.
    while (catalog.size() > 1 && catalog.back() == u'/')
        catalog.pop_back();
    const cr::fs::path from(win32::Utf16ToUtf8(lastDocument));
    const cr::fs::path current(win32::Utf16ToUtf8(catalog));
    // equivalent() compares the folders themselves and not their spelling, so a link to the
    // current catalog is refused as well.
    std::error_code error;
    // Only a catalog's backup, and never the catalog itself.
    if (!cr::HoldsCatalog(from) || cr::fs::equivalent(from, current, error))
    {
        lastStatus = DB_BAD_ARGUMENT;
        return FALSE;
    }
    // The catalog takes the place of a copy: the backup stays for another
    // restore.
    const cr::fs::path work = cr::WorkFolder(current);
    if (!cr::CopyFolderDurably(from, work))
    {
        lastStatus = DB_BAD_ARGUMENT;
        return FALSE;
    }
    lastStatus = CDatabaseRequestManager::Instance().RestoreCatalog(handle, win32::Utf8ToUtf16(work.string()).c_str());
    if (lastStatus != PROTOCOL_DONE)
    {
        // The catalog stayed (the swap puts it back when the copy could not
        // take its place); the copy goes.
        cr::fs::remove_all(work, error);
        return FALSE;
    }
    // lastDocument still names the chosen backup here, not the working copy.
    restartNeeded = TRUE;
    return TRUE;
}

// ---- the backup reminder -------------------------------------------------------------------

namespace backup_reminder
{
enum : UINT
{
    kReminderDialog = 6014,
    kReminderText = 6301,
    kBackUpNow = 6298,
    kNotNow = 6299,
    kDontRemind = 6300,
    kTextReminder = 6244, // "%s": the interval's wording
};
// The wording of each interval code.
constexpr UINT kIntervalTexts[] = {6245, 6247, 6249, 6251, 6252, 6254, 6256};
// kIntervalTexts, kMonthsBack and kSecondsBack are all indexed by the interval code and must keep
// the same length. A code with 0 months needs a value in kSecondsBack.
constexpr int kMonthsBack[] = {0, 0, 1, 2, 3, 6, 0}; // by code: months, 0 for the codes counted in seconds
// 7 days, 14 days and 365 days in seconds; the zeros belong to the codes counted in months.
constexpr long long kSecondsBack[] = {604800, 1209600, 0, 0, 0, 0, 31536000};

// A UTC SYSTEMTIME as seconds of the calendar (its fields normalised).
long long Seconds(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0. timegm reads the fields as UTC and carries a
    // day past the month's end: 31 February 2026 becomes 3 March 2026, which IsBackupDue relies
    // on.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<long long>(timegm(&t));
}
long long Seconds(const SYSTEMTIME& s) { return Seconds(s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond); }

// Falls back to the default when the value is missing, too large for a DWORD or of another type.
// The range is not checked here, so callers compare the code with their table's size before using
// it as an index.
DWORD ReadInterval(HKEY key)
{
    DWORD value = CDBMaintenance::kDefaultInterval, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, CDBMaintenance::kIntervalValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = CDBMaintenance::kDefaultInterval;
    return value;
}

// Gives two answers: whether to back up now, through the caller's `choice`, and whether to stop
// reminding, as the dialog's result (1 to stop).
class CBackupReminderDialog : public CDialog
{
public:
    CBackupReminderDialog(CWnd* parent, DWORD interval, int& choice)
        : CDialog(kReminderDialog, parent), interval(interval), choice(choice)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // A code outside the table leaves the wording empty instead of reading past the end.
        const CString wording = interval < std::size(kIntervalTexts) ? LoadAppString(kIntervalTexts[interval]) : CString();
        SetDlgItemTextW(m_hWnd, kReminderText,
                        win32::Format(LoadAppString(kTextReminder).GetString(), wording.GetString()).c_str());
        CheckRadioButton(kBackUpNow, kNotNow, kBackUpNow);
        choice = 1;
        return TRUE;
    }
    void OnOK() override
    {
        choice = IsDlgButtonChecked(kBackUpNow) == BST_CHECKED ? 1 : 0;
        // Ends the dialog itself because CDialog::OnOK would end it with IDOK, which is 1 and
        // would be taken for "don't remind".
        EndDialog(IsDlgButtonChecked(kDontRemind) == BST_CHECKED ? 1 : 0);
    }
    // Cancelling ignores the check box, so the reminder stays on.
    void OnCancel() override
    {
        choice = 0;
        EndDialog(0);
    }

private:
    DWORD interval;
    int& choice;
};
} // namespace backup_reminder

// Stores the SYSTEMTIME as raw bytes, in UTC by default; a caller's `when` should be UTC too, or
// IsBackupDue compares unlike times. A registry failure is silent.
void CDBMaintenance::NoteBackupTime(const WCHAR* productKey, const SYSTEMTIME* when)
{
    SYSTEMTIME now{};
    if (when)
        now = *when;
    else
        GetSystemTime(&now);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, productKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kLastBackupValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof now);
    RegCloseKey(key);
}

// A missing key or an unusable time counts as a first run: the present time is stored and nothing
// is due until a full interval has passed.
BOOL CDBMaintenance::IsBackupDue(const WCHAR* productKey, const SYSTEMTIME* clock)
{
    namespace br = backup_reminder;
    SYSTEMTIME now{};
    if (clock)
        now = *clock;
    else
        GetSystemTime(&now);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, productKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    {
        NoteBackupTime(productKey, &now);
        return FALSE;
    }
    SYSTEMTIME last{};
    DWORD size = sizeof last, type = 0;
    const bool read = RegQueryValueExW(key, kLastBackupValue, nullptr, &type, reinterpret_cast<BYTE*>(&last), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_BINARY && size == sizeof last;
    const DWORD interval = br::ReadInterval(key);
    RegCloseKey(key);
    if (!read)
    {
        // As a first run: the interval starts now.
        NoteBackupTime(productKey, &now);
        return FALSE;
    }
    const long long nowSeconds = br::Seconds(now), lastSeconds = br::Seconds(last);
    // A last backup at or after the present, as when the clock was set back, is not due, and
    // neither is an unknown interval code.
    if (lastSeconds >= nowSeconds || interval >= std::size(br::kMonthsBack))
        return FALSE;
    if (br::kMonthsBack[interval] == 0)
        return nowSeconds - lastSeconds >= br::kSecondsBack[interval];
    // Now less N months: the month goes back (the year with it), the day and
    // the time of day stay, a day past the month's end runs on into the next.
    int month = int(now.wMonth) - br::kMonthsBack[interval];
    int year = now.wYear;
    // One step of 12 is enough because the table goes back 6 months at most: January less 3 is -2,
    // which becomes October of the year before.
    if (month <= 0)
    {
        year -= 1;
        month += 12;
    }
    // Example for code 2, one month: on 31 March 2026 the limit is "31 February", carried to 3
    // March, so a backup made on 3 March by the same time of day is already due.
    return lastSeconds <= br::Seconds(year, month, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

// Returns whether the user wants a backup now; making it, and remembering a FALSE showAgain, is
// left to the caller.
BOOL CDBMaintenance::ShowBackupReminder(HWND owner, const WCHAR* productKey, BOOL& showAgain)
{
    namespace br = backup_reminder;
    DWORD interval = kDefaultInterval;
    if (HKEY key = nullptr; RegOpenKeyExW(HKEY_CURRENT_USER, productKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        interval = br::ReadInterval(key);
        RegCloseKey(key);
    }
    int choice = 0;
    br::CBackupReminderDialog dialog(CWnd::FromHandle(owner), interval, choice);
    const INT_PTR ended = dialog.DoModal();
    // Whatever the answer, the interval starts again.
    NoteBackupTime(productKey);
    // Only the result 1 turns the reminder off. A dialog that could not be shown returns another
    // value, so showAgain is TRUE and, with `choice` still 0, no backup is asked for.
    showAgain = ended != 1;
    return choice == 1;
}
