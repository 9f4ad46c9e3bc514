// CGlobalOptions: the application as a whole (tray, device detection,
// start-up prompts, association checks, the crash filter, starting with the
// desktop session, where the catalog and the saved searches live). Held by
// the application object, not by an options store. Product key.
//
// Starting with the session is the desktop's autostart entry
// "$XDG_CONFIG_HOME/autostart/Lumio.desktop", whose Exec line is the quoted
// program path followed by " /tray": read at every Load, written or deleted
// by every Save.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <string>

class CGlobalOptions : public COptionsTemplate
{
public:
    static constexpr int kStartupWizardFeature = 4;

    explicit CGlobalOptions(const CString& keyPath);
    ~CGlobalOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    void GetDBPath(CString& out) const { out = dbPath; }
    void SetDBPath(const CString& path) { dbPath = path; }
    void GetSavedSearchesFolder(CString& out) const { out = savedSearchesFolder; }
    void SetSavedSearchesFolder(const CString& path) { savedSearchesFolder = path; }

    // The autostart entry's path, and the program it starts (the running
    // program unless a test sets another).
    static std::string AutostartFile();
    static void SetProgramPathForAutostart(const std::string& path);

    int32_t runInTray = 0;
    int32_t showTrayIcon = 0;
    int32_t showNewDeviceDlg = 1;
    int32_t autoDetectInserts = 1;
    int32_t showScreenCapTips = 1;
    int32_t verifyFileAssocs = 1;
    int32_t runOnStartup = 0;
    int32_t useExceptionFilter = 1;
    int32_t showQuickStart = 1;
    int32_t showStartupWizard = 0;

private:
    CString dbPath;
    CString savedSearchesFolder;
};
