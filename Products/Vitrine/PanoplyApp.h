// CPanoplyApp: the desktop slide show's program object. It reads the command
// line ("/kill", "/nodefaultfolder"), loads the language library, keeps one
// copy running (the mutex "Global\LumioVT12"; a second start brings the first
// one's dialog or hidden window forward and beeps), starts the decoders,
// loads the themes and the settings, and runs the hidden controller's
// message loop inside InitInstance. It also answers what the frames ask of
// the program: the monitors' work areas, frame sizes, the styles, the
// settings, and the quick viewer's path.
#pragma once

#include "Platform/mfc/WinApp.h"
#include "Products/Vitrine/Themes.h"

#include <memory>
#include <string>
#include <vector>

class CHideWnd;

#define VITRINE_NAME u"LumioVT12"                 // the controller's class and title, the profile name
#define VITRINE_MUTEX u"Global\\LumioVT12"
#define VITRINE_REGISTRY_KEY u"Vor Systems\\Lumio\\120"
#define VITRINE_EXCHANGE_KEY u"Software\\Vor Systems\\Lumio\\120\\VitrineExchange"
#define VITRINE_PRODUCT_KEY u"SOFTWARE\\Vor Systems\\Lumio\\120"
#define VITRINE_THEME_FOLDER u"LumioVT Themes"
#define VITRINE_SETTINGS u"Settings"
#define VITRINE_KILL_SWITCH u"/kill"
#define VITRINE_NO_DEFAULT_FOLDER_SWITCH u"/nodefaultfolder"
#define GLANCE_PROGRAM_NAME u"LumioGL12"
#define VITRINE_LICENCE_FILE u"LicenseAgreement.rtf" // beside the program; the about box links to it

// Texts of the language library.
enum VitrineText : UINT
{
    IDS_VITRINE_TITLE = 102,      // the frames' title before their number; the tray's tip
    IDS_NO_STANDARD_DECODER = 104,
    IDS_PAUSE_ITEM = 107,
    IDS_PLAY_ITEM = 108,
    IDS_NO_THEME = 109,
    IDS_OPTIONS_TITLE = 126,
    IDS_ABOUT_DESCRIPTION = 147,  // the about box's description line: 147 then 150
    IDS_ABOUT_PRODUCT = 148,      // after "About " in its caption, and its name line
    IDS_ABOUT_TITLE = 149,
    IDS_ABOUT_DESCRIPTION_END = 150,
};
enum VitrineResource : UINT
{
    IDI_TRAY = 129,
    IDB_ABOUT = 138,
    IDR_TRAY_MENU = 130,
    IDR_FRAME_MENU = 132,
};

// The application-wide settings: the defaults of frames without their own.
struct VitrineSettings
{
    std::u16string imageFolder; // "ImageFolder": the XDG Pictures folder by default
    int includeSub = 1;         // "IncludeSub"
    int skipHidden = 1;         // "SkipHidden"
    int frameOpacity = 95;      // "FrameOpacity", percent
    int slideDuration = 10;     // "SlideDuration", seconds
    int sequence = 0;           // "Sequence"
    int transition = 0;         // "Transition"
    int styleIndex = 0;         // from "StyleName"
    int frameSize = 1;          // "FrameSize", 0..2
    int alwaysOnTop = 0;        // "AlwayOnTop" (spelled so)
    int startup = 0;            // "Startup"
};

// How InitInstance ended when it ran no message loop.
enum VitrineStart : int
{
    VITRINE_RAN = 0,
    VITRINE_KILLED,            // "/kill"
    VITRINE_NO_LANGUAGE,
    VITRINE_NO_MUTEX,
    VITRINE_SECOND_COPY,
    VITRINE_NO_DECODER,
    VITRINE_NO_THEME,
};

class CPanoplyApp : public CWinApp
{
public:
    CPanoplyApp();
    ~CPanoplyApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    VitrineStart GetStartResult() const { return startResult; }

    // ---- services of the frames and the controller ----
    // The monitors' rectangles, then without the taskbar strip of each.
    void BuildMonitorList();
    void ExcludeTaskbar();
    const std::vector<RECT>& GetMonitorList() const { return monitors; }
    SIZE GetFrameSize(int sizeClass) const;
    STYLERES* GetStyle(int index) const { return styles.GetStyle(index); }
    STYLERES* FindStyle(const std::u16string& name) const { return styles.FindStyle(name); }
    int FindStyleIndex(const std::u16string& name) const { return styles.FindStyleIndex(name); }
    STYLERES* GetDefaultStyle() const { return styles.GetDefaultStyle(); }
    const CStyleList& GetStyles() const { return styles; }
    // Themes below the folder (with its final '/'); without one, text 109 in
    // an error box and false.
    bool LoadThemes(const std::u16string& root);
    void LoadSettings();
    VitrineSettings& Settings() { return settings; }
    // "InstallDir" of the main program's key followed by "LumioGL12"; empty without it.
    std::u16string GetGlancePath() const;
    // Writes or deletes the autostart entry and stores the setting.
    void SetStartWithWindows(int on);
    bool GetNoDefaultFolder() const { return noDefaultFolder; }
    void SetNoDefaultFolder(bool on) { noDefaultFolder = on; }
    CHideWnd* GetController() const { return controller.get(); }
    // Text `id` of the language library.
    std::u16string LoadText(UINT id) const;
    HWND FindOptionsDialog() const;
    HWND FindAboutDialog() const;
    // The shared about box with the slide show's texts, picture and licence
    // link, modal over `owner`.
    void ShowAbout(HWND owner);

    // The program's command line as its arguments are joined ("/kill" ...).
    static std::u16string CommandLineOf(int argc, char** argv);
    // The Qt platform to ask for before the GUI starts, from the environment's
    // QT_QPA_PLATFORM, XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY (null:
    // not set). Frames need global positions, which a Wayland session gives
    // only through XWayland: "xcb" there when DISPLAY is set; empty (Qt's own
    // choice) otherwise, and always when the user chose a platform.
    static std::string ChooseQtPlatform(const char* chosen, const char* sessionType, const char* waylandDisplay,
                                        const char* display);

private:
    BOOL StartPlugIns();

    HANDLE instanceMutex = nullptr;
    std::vector<RECT> monitors;
    std::vector<RECT> monitorWork;
    CStyleList styles;
    bool noDefaultFolder = false;
    VitrineSettings settings;
    std::unique_ptr<CHideWnd> controller;
    HINSTANCE language = nullptr;
    bool factoryMade = false;
    bool pluginsStarted = false;
    VitrineStart startResult = VITRINE_RAN;
};

CPanoplyApp* GetPanoplyApp();
// The part of a frame name after its first "Frame" ("Frame12" gives "12").
std::u16string GetFrameNumber(const std::u16string& name);
