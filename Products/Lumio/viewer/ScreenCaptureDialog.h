// Screen capture from the viewer, the browser and the tray (2396, feature
// 13): the dialog (template 4505) keeps its settings under HKCU
// "Software\Vor Systems\VorScreenCapture", checks the start and hands a
// request to the capture layer (Platform/capture); the picture comes back
// to one of three callbacks: restore the frames (the clipboard), save it
// through the save-as dialog, or write it as a BMP and open it in the
// user's editor.
//
//     ScreenCaptureState& state = GetScreenCaptureState(); ... // frames, editor, folder
//     CScreenCaptureDlg dialog(parent);
//     dialog.DoModal();                  // the capture follows
//
// User-interface thread; the state lives until the next capture command.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

// The registry key of the capture settings (HKEY_CURRENT_USER).
constexpr const WCHAR* kScreenCaptureKey = u"Software\\Vor Systems\\VorScreenCapture";

// What the dialog and the callbacks share, set before the dialog runs.
struct ScreenCaptureState
{
    std::vector<HWND> frames;    // the open frames, restored after a capture
    std::u16string editorPath;   // empty: no editor
    std::u16string captureFolder;
    bool useCaptureFolder = false;
    std::u16string productKey;
    std::u16string helpFile;
    HWND saveParent = nullptr;
};
ScreenCaptureState& GetScreenCaptureState();

// The settings of the dialog as stored.
struct ScreenCaptureSettings
{
    int32_t source = 0;
    int32_t destination = 1;
    int32_t initCapture = 0; // the start kind
    int32_t includeCursor = 0;
    int32_t timerDelay = 5;
    int32_t fixedWidth = 0, fixedHeight = 0;
    uint16_t hotKeyModifiers = 0, virtualKeyCode = 0; // the hot-key control's (HOTKEYF_*)
    int32_t hotkeyEnWin = 1, incMouseCursorEnWin = 1, btnDelEnWin = 0, cbRegionSizeEnWin = 0, editTimerEnWin = 0,
            udEnWin = 0;
    int32_t openInEditor = 0;
    std::vector<std::u16string> regionSizes;
};
// False when the key cannot be opened (the defaults stay).
bool LoadScreenCaptureSettings(ScreenCaptureSettings& settings);
void SaveScreenCaptureSettings(const ScreenCaptureSettings& settings);

// Writes the DIB (freed here) as a BMP file: 0 on success; 1 for a header
// that is not the 40-byte kind or sizes that do not add up, 2 when the
// memory cannot be locked, 3 when the file cannot be made or written (no
// file is left then), 7 without memory. A top-down DIB is written as it is
// (its negative height kept, so it reads upright), its size from the
// height's magnitude.
int WriteDibAsBmpFile(HGLOBAL dib, const std::u16string& path);
constexpr int kBmpWritten = 0, kBmpBadHeader = 1, kBmpNoLock = 2, kBmpNoFile = 3, kBmpNoMemory = 7;

// The callbacks of the three destinations.
int RestoreFramesAfterCapture();
int SaveCapture(HGLOBAL dib, int value);
int OpenCaptureInEditor(HGLOBAL dib, int value);

// 2396 from a frame (the viewer, the browser) or the tray: the frames, the
// default editor, the capture folder (the program's without one) set, the
// dialog run over `parent`; its answer.
INT_PTR RunScreenCaptureCommand(HWND parent, const std::u16string& captureFolder);

// The text a region size is listed with ("%d x %d" with leading spaces below 1000).
std::u16string RegionSizeText(int width, int height);

class CScreenCaptureDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 4505,
        kIncludeCursor = 4507,
        kSource7 = 4508, kSource0 = 4509, kSource1 = 4510, kSource2 = 4511, kSource4 = 4512, kSource3 = 4513,
        kSource5 = 4514, kSource6 = 4515,
        kDestination0 = 4517, kDestination1 = 4518, kDestination2 = 4519,
        kStartOther = 4520, kStartHotKey = 4521, kStartDelay = 4523,
        kHotKey = 4522, kDelay = 4524, kDelaySpin = 4525, kRegionSizes = 4526,
        kDestinationText0 = 4527, kDestinationText1 = 4528, kDestinationText2 = 4529,
        kOpenInEditor = 4531, kDeleteSize = 4535, kHelp = 4504,
    };
    static constexpr DWORD kHelpTopic = 800;
    static constexpr int kFeature = 13;
    // Texts: the region sizes offered, the file names, the save title, the refusals.
    static constexpr UINT kTextFirstSize = 4536, kTextSize1280 = 4540, kTextSize1600 = 4541, kTextOtherSize = 4542,
                          kTextFileName = 4543, kTextSaveTitle = 4544, kTextEditorFileName = 4545,
                          kTextDuplicateSize = 4546, kTextSizeOutside = 4547, kTextNoF12 = 4551, kTextNoKey = 4552,
                          kCaptionProduct = 647;

    explicit CScreenCaptureDlg(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;

    void SetShowTips(int value) { showTips = value; }
    void SetMainWindow(HWND window) { mainWindow = window; }
    // The request handed to the capture layer on OK (tests read it).
    int GetLastStartResult() const { return lastStart; }

    ScreenCaptureSettings settings;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ApplySource(int source);
    void ApplyDestination(int destination);
    void ApplyStart(int start);
    void OnRegionSizeChosen();
    void CollectSettings();
    int showTips = 1;
    HWND mainWindow = nullptr;
    int lastStart = -1;
};

// The size dialog (template 4506): width 4532 and height 4530, both 100 at first.
class CScreenCaptureSizeDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 4506,
        kHeight = 4530,
        kWidth = 4532,
        kWidthSpin = 4533,
        kHeightSpin = 4534,
    };
    explicit CScreenCaptureSizeDlg(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;
    int width = 100, height = 100;
};
