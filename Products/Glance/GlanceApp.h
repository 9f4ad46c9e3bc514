// The quick viewer's start-up and hand-over: whether the viewer shows the
// picture itself, passes it to a quick viewer already running, or passes the
// whole command line to the main program Lumio12; the application object
// with its language library, plug-ins and options; and the two registry
// hand-over protocols.
//
//   Glance_of_Lumio120   mutex of the first quick viewer, held for its run
//   Lumio120-Instance    mutex of the main program (only looked at)
//   Lumio120-AllowWrite  semaphore a starting main program waits on
//   HKCU ...\Lumio\120\Glance\10   "<tick>" = a second viewer's command line
//   HKCU ...\Lumio\120\XCH         the main program's request key, emptied before a start
//   HKLM ...\Lumio\120 InstallDir  the main program's folder, with its final '/'
#pragma once

#include "Products/Glance/Win.h"

#include <memory>
#include <string>

// Exit codes.
#define GLANCE_HANDED_OVER 0      // to the main program or to a running viewer
#define GLANCE_ENDED 1            // the viewer ran and closed; or no language library
#define GLANCE_NO_DECODER 3       // the standard decoder plug-in is not usable
#define GLANCE_NO_MAIN_PROGRAM 3  // the main program cannot be started

#define GLANCE_SETTINGS_KEY u"SOFTWARE\\Vor Systems\\Lumio\\120\\Glance\\10"
#define GLANCE_FRAME_CLASS u"GLMainFrame-Lumio120"
#define GLANCE_MUTEX u"Glance_of_Lumio120"
#define GLANCE_ASSOCIATION_FILE u"Lumio12.sip"

// The start decision: the exit code of the process for this command line.
int GlanceMain(HINSTANCE instance, const std::u16string& commandLine, int showCommand);

// The command line as the main program gets it: the switches the viewer
// passes on, and every path quoted.
std::u16string GlanceCommandLine(int argc, char** argv);

// False only when the product key holds UseGlance = 0.
bool ReadUseGlanceSwitch();
// 0 when the main program started, else the start error (32 or less) or 3.
int HandOverToMainProgram(const std::u16string& commandLine);

class CMainProgramLink
{
public:
    CMainProgramLink() = default;
    ~CMainProgramLink();
    CMainProgramLink(const CMainProgramLink&) = delete;
    CMainProgramLink& operator=(const CMainProgramLink&) = delete;
    // Whether the main program's mutex exists (it is never held here).
    bool IsMainProgramRunning();
    // ShellExecuteW's result (above 32: started), or 3.
    INT_PTR StartMainProgram(const std::u16string& commandLine);

private:
    HANDLE instanceMutex = nullptr;
    HANDLE writeSemaphore = nullptr;
    HANDLE event = nullptr;
    std::u16string handOverKey = u"Software\\Vor Systems\\Lumio\\120\\XCH";
};

class CLumioGlanceApp : public CApp
{
public:
    CLumioGlanceApp(HINSTANCE instance, const std::u16string& commandLine);
    ~CLumioGlanceApp() override;

    enum InitResult
    {
        Ready = 0,
        NoLanguageLibrary = 1,
        NoStandardDecoder = 3,
    };
    int Initialise();
    void CreateFrame();
    void Shutdown();

    const std::u16string& GetWindowTitle() const { return windowTitle; }
    const std::u16string& GetProductName() const { return productName; }
    const std::u16string& GetCompanyName() const { return companyName; }
    const std::u16string& GetInternalName() const { return internalName; }
    const std::u16string& GetSettingsKeyPath() const { return settingsKeyPath; }
    const std::u16string& GetCommandLine() const { return commandLine; }
    const int* GetFileVersion() const { return fileVersion; }

private:
    int InitPlugIns();

    std::u16string windowTitle;  // text 103
    std::u16string text109;
    std::u16string settingsKeyPath;
    int fileVersion[4] = {};
    std::u16string internalName, companyName, productName; // productName becomes text 104
    std::u16string text40101, text102;
    std::u16string associationFile = GLANCE_ASSOCIATION_FILE;
    std::u16string commandLine;
    bool pluginsStarted = false;
    bool poolMade = false;
    bool threadsStarted = false;
    std::unique_ptr<CMainFrameWnd> frame;
};

// Loads "<program folder>/<language id>/<program name>.lrs"; the identifier
// is HKLM "SOFTWARE\Vor Systems\ResourceLangID" value <program path>, "1033"
// when missing. On success it becomes the language library and the thread
// locale, and the program's folder the current one.
bool LoadLanguageLibrary();
void FreeLanguageLibrary();

// An open request a second viewer left: the command line stored under the
// tick, which is deleted ("" when there is none).
std::u16string TakeOpenRequest(DWORD tick);

// The association check's thread routine: asks the shell-association library
// whether the viewer still is the default for its picture types.
unsigned VerifyFileAssociationsProc(void* unused);

// The program's own path and folder (with its final '/').
std::u16string ProgramPath();
std::u16string ProgramFolder();
