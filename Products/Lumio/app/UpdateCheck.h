// The program's own update check: a worker thread asks the maker's update
// service whether a newer build exists and, when one does, the user-interface
// thread offers it in `CUpdateAvailableDlg` and starts the download manager.
//
//     StartUpdateCheck({.product = app.GetProductDescription(), .usageCount = count}, /*manual=*/FALSE);
//
// The automatic check runs only while "DoAutoUpdate" is on and at most every
// second step of the usage counter; a manual check runs regardless. No error
// is shown for a missing network or a strange answer. A program the answer
// names under "apptorun" is never fetched nor run: nothing here can verify
// its origin.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/AppInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The update settings key (HKCU) and its values.
#define LUMIO_UPDATE_SETTINGS_KEY u"Software\\Vor Systems\\LM\\Lumio\\120"
#define LUMIO_UPDATE_AUTO_VALUE u"DoAutoUpdate"
#define LUMIO_UPDATE_COUNT_VALUE u"UpdaterUsageCount"
// The service address (HKLM): host and path without scheme.
#define LUMIO_UPDATE_SERVICE_KEY u"SOFTWARE\\Vor Systems\\Update"
#define LUMIO_UPDATE_SERVICE_VALUE u"URL"

// What the checker asks the service; copied into the checker.
struct UpdateCheckRequest
{
    int32_t productId = 0; // the parent product id
    CString language;      // "en" ...
    int32_t currentRevision = 0;
    CString campaign; // the first product tag
    BOOL showDialog = TRUE;
    CString settingsKey = LUMIO_UPDATE_SETTINGS_KEY;
};

// The dialog that offers an update (template 9405): Yes and No both store the
// check box "check automatically".
class CUpdateAvailableDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 9405,
        kAutoCheck = 9400,
        kYes = 9403,
        kNo = 9404,
    };
    CUpdateAvailableDlg(int downloadSize, BOOL autoUpdate, CWnd* parent = nullptr);
    BOOL GetAutoUpdate() const { return m_autoUpdate; }
    int GetDownloadSize() const { return m_downloadSize; }

protected:
    BOOL OnInitDialog() override;
    void OnYes();
    void OnNo();
    void StoreCheck();

    int m_downloadSize;
    BOOL m_autoUpdate;
};

struct UpdateCheckSetup
{
    // Null: no check at all.
    const ProductDescription* product = nullptr;
    // The application's counter that advances between runs.
    DWORD usageCount = 0;
    // Started with the shell's "open" verb when the user takes the update.
    std::u16string downloadManager = u"VorDownloadManager.exe";
};

// The parts of one answer line: the value behind `key` up to the next line
// feed; nothing when the key is missing or its value has no line feed after it.
std::optional<std::string> ReadUpdateAnswerValue(const std::string& answer, const char* key);
// "http://<address>?pid=<id>&lang=<code>&cmpg=<campaign>&currRev=<revision>"
std::string BuildUpdateQuery(const std::string& address, const UpdateCheckRequest& request);
// The service address of HKLM, else the built-in one.
std::string GetUpdateServiceAddress();

// One check, on a thread of its own. The dialog and the message about the
// download manager are shown by the thread that made the checker, which
// must keep its message loop turning.
class CUpdateChecker
{
public:
    CUpdateChecker(const UpdateCheckRequest& request, const UpdateCheckSetup& setup);
    ~CUpdateChecker(); // waits for the thread
    CUpdateChecker(const CUpdateChecker&) = delete;
    CUpdateChecker& operator=(const CUpdateChecker&) = delete;

    void Start();
    bool IsRunning() const;
    // What the last pass saw (for the log and tests).
    enum class Outcome
    {
        NotRun,
        NoAnswer,        // the fetch failed
        NoUpdate,        // "num_updates=" missing or 0
        Declined,        // the dialog ended with No
        ManagerStarted,  // the download manager started
        ManagerFailed,   // message 9687 shown
    };
    Outcome GetOutcome() const;

private:
    struct State;
    std::shared_ptr<State> state;
};

// The entry point: starts a check unless there is no product description or
// the previous check still runs. `manual` skips the automatic conditions.
// TRUE when a check started.
BOOL StartUpdateCheck(const UpdateCheckSetup& setup, BOOL manual);
// The check StartUpdateCheck last started, or null.
CUpdateChecker* GetCurrentUpdateChecker();
// Ends the current check (waits for its thread) at the application's end.
void EndUpdateCheck();
