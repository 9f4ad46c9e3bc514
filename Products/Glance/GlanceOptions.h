// CGlanceOptions: the quick viewer's settings, one record for the process.
//
// Stored under HKCU "SOFTWARE\Vor Systems\Lumio\120\Glance\10" (the settings
// key, every value REG_BINARY of its field's size) and, for UseGlance and
// VerifyFileAssocs, the product key "SOFTWARE\Vor Systems\Lumio\120"
// (REG_DWORD). A stored value of any other size than its field is ignored,
// and a GammaFactor that is not a finite number from 0.1 to 3.0 is too: the
// field keeps its value.
//
// The user-interface thread owns the record and runs the options dialog
// (template 4252). Fields that other threads read (the read-ahead's display
// fields) or write (VerifyFileAssocs, from the association check) are
// atomics; the options lock guards only the dialog's open flag and owner.
#pragma once

#include "Platform/win32/Sync.h"
#include "Platform/windows/Dialog.h"

#include <atomic>
#include <cstdint>

// The conversion settings record, seven 32-bit values.
struct ConvertOptions
{
    int32_t values[7] = {3, 0, 0, 2, 1, 1, 0};
};
static_assert(sizeof(ConvertOptions) == 28, "the block is stored as 28 bytes");

// The options dialog's messages and controls.
#define IDD_GLANCE_OPTIONS 4252
#define GLM_APPLYOPTIONS 0x467 // posted to the owner when OK took the dialog's values

class CGlanceOptions
{
public:
    CGlanceOptions();
    ~CGlanceOptions();
    CGlanceOptions(const CGlanceOptions&) = delete;
    CGlanceOptions& operator=(const CGlanceOptions&) = delete;

    void SetDefaults();
    // 1 when both keys were read (or written), else 0.
    int Load(LPCWSTR settingsKeyPath);
    int Save(LPCWSTR settingsKeyPath);
    int LoadConvertOptions(LPCWSTR settingsKeyPath);
    int SaveConvertOptions(LPCWSTR settingsKeyPath);
    COLORREF GetBackgroundColour() const;
    // Runs the dialog modally (a second request while it is open does
    // nothing); always 1.
    int ShowOptionsDialog(HWND owner);
    static INT_PTR OptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

    // Fields, with the stored ones' defaults.
    std::atomic<uint32_t> AutoFitWindow{1};
    uint32_t ActualSize = 0;
    std::atomic<uint32_t> DitherMode8{1};
    std::atomic<uint32_t> DitherMode16{1};
    uint32_t SecondListValue8 = 3;
    uint32_t SecondListValue16 = 1;
    ConvertOptions Convert;
    std::atomic<uint8_t> GammaEnable{0};
    std::atomic<double> GammaFactor{1.2};
    std::atomic<uint8_t> ExtraDisplayFlag{0};
    std::atomic<uint8_t> DisableAnim{0};
    uint32_t FullScreen = 0;
    uint32_t WindowFlag = 0;
    uint32_t ShowToolbar = 1;
    uint32_t ShowStatus = 1;
    std::atomic<uint32_t> VerifyFileAssocs{1};
    uint32_t UseGlance = 1;
    uint32_t HideCursorInFullScreen = 1;
    std::atomic<uint32_t> UseEmbeddedJPEGInRAW{1};
    std::atomic<uint8_t> ReadAheadEnabled{1};
    uint32_t AlwaysOnTop = 0;
    uint32_t PViewWndPos = 3;
    int32_t ViewWndPosX = 0;
    int32_t ViewWndPosY = 0;
    int32_t ViewWndWidth = 640;
    int32_t ViewWndHeight = 480;
    uint32_t DefaultBkClr = 1;
    COLORREF CustomColor = 0;

    HWND GetDialogOwner() const { return owner; }
    bool IsDialogOpen() const;

private:
    HWND owner = nullptr;
    CRITICAL_SECTION lock;
};

// The process's record.
CGlanceOptions& GetGlanceOptions();

// True when the text is a number written with the user's decimal separator
// (digits, at most one separator, nothing else); *value is 0 when false.
bool ParseLocaleNumber(LPCWSTR text, double* value);
// True when each of the count characters is '0' to '9' (true for 0).
bool IsAllDigits(LPCWSTR characters, int count);

// The dialog's controls.
enum GlanceOptionsControl
{
    IDC_OPT_FIT = 1002,
    IDC_OPT_ACTUAL = 1003,
    IDC_OPT_DEFAULT_COLOUR = 1004,
    IDC_OPT_CUSTOM_COLOUR = 1005,
    IDC_OPT_CHOOSE_COLOUR = 1006,
    IDC_OPT_SAMPLE = 1007,
    IDC_OPT_EXTRA_DISPLAY = 4303,
    IDC_OPT_NO_ANIMATION = 4304,
    IDC_OPT_FULL_SCREEN = 4305,
    IDC_OPT_WINDOW_FLAG = 4306,
    IDC_OPT_TOOLBARS = 4307,
    IDC_OPT_STATUS_BAR = 4308,
    IDC_OPT_GAMMA = 4309,
    IDC_OPT_GAMMA_SPIN = 4310,
    IDC_OPT_GAMMA_TEXT = 4311,
    IDC_OPT_USE_GLANCE = 4312,
    IDC_OPT_ON_TOP = 4313,
    IDC_OPT_HIDE_CURSOR = 4314,
    IDC_OPT_FIT_CHECK = 4322,
    IDC_OPT_DITHER = 4328,
    IDC_OPT_DITHER2 = 4329,
};
