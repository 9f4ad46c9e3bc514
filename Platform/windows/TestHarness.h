// Driving windows in tests: the GUI on the test thread (offscreen under
// QT_QPA_PLATFORM=offscreen), input through the same router as real input,
// pumping until idle, a message clock the test moves, and rendering a window
// with its children to pixels or a PNG.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DEVMODEW;

namespace win::test
{
// Creates the application object on the calling (main) thread.
void InitGui();

// Handles Qt events and dispatches (with TranslateMessage) every message of
// the calling thread until a round finds nothing to do. Returns the number of
// messages dispatched.
int PumpUntilIdle();
// Pumps until `done()` holds; gives up (false) after `limitMs` of real time,
// which only guards against a hang.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000);

// Pointer and keys, at screen positions, through the input router.
enum class Button
{
    Left,
    Right,
    Middle
};
void MouseMove(POINT screen);
void MouseDown(POINT screen, Button button = Button::Left);
void MouseUp(POINT screen, Button button = Button::Left);
void Click(POINT screen, Button button = Button::Left);
void Wheel(POINT screen, int delta);
void KeyDown(int vk);
void KeyUp(int vk);
// Presses and releases the keys that type `text` (letters, digits, space,
// Enter); other characters come as an input method's text (WM_CHAR alone).
void Type(const std::u16string& text);
// The screen position of a client point of a window.
POINT ScreenPoint(HWND hwnd, int x, int y);

// The message clock (timers, hover, double clicks): while on, time moves
// only by AdvanceClock. The kernel side follows it (Platform/win32/TimerQueue.h):
// QueryPerformanceCounter and timeGetTime read it, and AdvanceClock first
// runs every timer-queue callback due on the way, in order.
void UseTestClock(std::uint64_t start = 1000000);
void AdvanceClock(std::uint64_t ms);
void UseRealClock();

// Sizes a shown top-level window as the window manager does while the user
// drags its border (its widget resized, the layer told afterwards); false
// for another window.
bool SizeAsUser(HWND hwnd, int width, int height);

// The work area of monitor `index` (0: the primary) as GetMonitorInfoW
// answers it, in place of Qt's available geometry; null goes back to Qt's.
void SetMonitorWorkArea(int index, const RECT* work);

// What the desktop tells the program through Qt, as it tells it: the
// session manager's request to save (QGuiApplication::commitDataRequest with
// the application's own session manager), and a change of screen `index`'s
// geometry (QScreen::geometryChanged with its geometry). Windows hear of them
// once WatchSessionEnd or WatchDisplayChanges runs. False when the GUI, the
// session manager or the screen is not there.
bool RequestSessionSave();
bool AnnounceScreenChange(int index);

// The screen's dots per inch as GetDeviceCaps(LOGPIXELSX/Y) answers them
// (Qt's logical DPI, 96 offscreen); 0 restores Qt's.
void SetLogicalDpi(int dpi);
// The screen's colour depth as GetDeviceCaps(BITSPIXEL) answers it for the
// DCs of windows and of the screen (4, 8, 16 ...); 0 restores the real one.
void SetScreenBitsPerPixel(int bits);

// The printers GetDefaultPrinterW and EnumPrintersW report instead of the
// print system's (`defaultPrinter` empty: none is the default);
// UseSystemPrinters goes back to the print system's.
struct TestPrinter
{
    std::u16string name;
    std::u16string driver;      // empty: none
    DWORD status = 0;           // PRINTER_STATUS_... (Printers.h)
    std::vector<short> papers;  // paper codes (DMPAPER_...); empty: the file printer's
    short defaultPaper = 0;     // 0: the first of the papers
    bool takesJpeg = false;     // answers CHECKJPEGFORMAT and draws JPEG bytes (Printing.h)
    int rasterCaps = -1;        // GetDeviceCaps(RASTERCAPS) of its DCs (RC_...); -1: what every printer can
};
void SetPrinters(std::vector<TestPrinter> printers, std::u16string defaultPrinter);
void UseSystemPrinters();
// The JPEG files printers took as they are (StretchDIBits with BI_JPEG)
// since the last call, their bytes in the order drawn; the list empties.
std::vector<std::string> TakePrintedJpegs();
// What runs in place of the desktop's printer set-up program: its exit
// status (called on a thread of its own); null: the desktop's program.
void SetPrinterSetup(std::function<int()> setup);
// Answers the print system's page-setup dialog of DocumentPropertiesW: gets
// the DEVMODEW shown, changes it and returns IDOK or IDCANCEL; null: the dialog.
void SetPageSetupAnswer(std::function<int(DEVMODEW& mode)> answer);
// Makes StartPage (call 0) or EndPage (call 1) of printer DCs fail with
// SP_ERROR where `fail` answers true for the document's page (1-based, by
// the pages started); asked on the printing thread. Null: none fail.
using PrinterPageFailures = std::function<bool(int call, int page)>;
void SetPrinterPageFailures(PrinterPageFailures fail);

// Pixels of a rendered window: 0x00RRGGBB values as COLORREF components.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<DWORD> argb; // 0xAARRGGBB, row by row from the top
    COLORREF At(int x, int y) const;
};
// Paints what is due and renders the window with its visible children.
Image RenderWindow(HWND hwnd);
// The pixels of a bitmap (as GetPixel sees them).
Image ReadBitmap(HBITMAP bitmap);
bool SavePng(const Image& image, const std::string& path);

// A layered window's last UpdateLayeredWindow: its premultiplied pixels as
// given (0xAARRGGBB), the constant alpha and how many updates there were
// (0: none; the other fields are then empty).
struct LayeredUpdate
{
    Image pixels;
    int constantAlpha = -1;
    int count = 0;
};
LayeredUpdate LastLayeredUpdate(HWND hwnd);

// A message bus of the test's own: a dbus-daemon started by the object, in a
// folder of its own, ended with it.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // The bus's address; empty when dbus-daemon did not start.
    const std::string& Address() const { return address; }
    // Takes a bus name on a connection of its own (before a watcher looks
    // for the name's owner); false when it could not.
    bool Own(const std::string& name);
    // Sends a signal with one boolean argument from the connection that owns
    // the bus name `owner` (taking it first when needed; empty: a connection
    // without a name). Returns once the bus has routed it; false when the name
    // could not be taken or the signal not sent.
    bool EmitBool(const std::string& owner, const std::string& path, const std::string& interface,
                  const std::string& member, bool value);
    // Takes the bus name `name` on a connection served by a thread of its
    // own, which answers every method call to it (any object path) with an
    // empty reply and records it as "interface.member" followed by its text
    // arguments, each after a blank (lists of texts spread). False when the
    // name could not be taken.
    bool RecordCalls(const std::string& name);
    // The calls recorded so far, in order.
    std::vector<std::string> RecordedCalls() const;

private:
    struct Recorder;
    std::string address;
    std::string folder;
    int pid = -1;
    std::vector<std::string> owners; // one connection each, "" for the nameless one
    std::unique_ptr<Recorder> recorder;
};
Image LoadPng(const std::string& path);
} // namespace win::test
