// The scanner's own window (see TwainSourceWindow.h).

#include "Products/Lumio/acquire/TwainSourceWindow.h"

#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Frames.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Resolutions offered when the scanner takes any within a range.
constexpr int kWindowCommonResolutions[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200};
constexpr char kWindowSourceOption[] = "source";
constexpr char kWindowModeOption[] = "mode";
constexpr char kWindowDepthOption[] = "depth";
constexpr char kWindowResolutionOption[] = "resolution";

// Each setting box and the scanner option it shows, in the window's order.
struct WindowSetting
{
    int control;
    const char* option;
};
constexpr WindowSetting kWindowSettings[] = {
    {CTwainSourceWindow::kPaperSource, kWindowSourceOption},
    {CTwainSourceWindow::kMode, kWindowModeOption},
    {CTwainSourceWindow::kDepth, kWindowDepthOption},
    {CTwainSourceWindow::kResolution, kWindowResolutionOption},
};
} // namespace

BEGIN_MESSAGE_MAP(CTwainSourceWindow, CDialog)
ON_BN_CLICKED(kScan, OnScan)
ON_BN_CLICKED(kClose, OnClose)
ON_CONTROL_RANGE(CBN_SELCHANGE, kPaperSource, kResolution, OnSettingChosen)
END_MESSAGE_MAP()

CTwainSourceWindow::CTwainSourceWindow(CTwainSourceWindowOptions windowOptions)
    : CDialog(IDD), options(std::move(windowOptions))
{
}

CTwainSourceWindow::~CTwainSourceWindow()
{
    if (installed)
        devices::SetTwainSourceDialog(nullptr);
    if (GetSafeHwnd())
        DestroyWindow();
}

void CTwainSourceWindow::Install()
{
    devices::SetTwainSourceDialog(this);
    installed = true;
}

void CTwainSourceWindow::Show(const TW_IDENTITY& identity, HWND parent, std::function<void()> onScan,
                              std::function<void()> onClose)
{
    source = identity;
    scan = std::move(onScan);
    close = std::move(onClose);
    if (!GetSafeHwnd() && !Create(IDD, CWnd::FromHandle(parent)))
        return;
    ShowWindow(SW_SHOW);
    NoteFrameJournal(win32::Format(u"scanner window shown for %s", win32::Utf8ToUtf16(identity.ProductName).c_str()));
}

void CTwainSourceWindow::Hide()
{
    if (GetSafeHwnd())
        DestroyWindow();
    scan = nullptr;
    close = nullptr;
}

void CTwainSourceWindow::Wake(HWND parent)
{
    // A message through the application's loop reaches its event call.
    ::PostMessageW(parent, WM_NULL, 0, 0);
}

void CTwainSourceWindow::Fill(int control, const char* option)
{
    HWND box = ::GetDlgItem(m_hWnd, control);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    devices::TwainSourceOption info;
    const bool applies = options.getOption(source, option, info);
    // A setting that does not apply now may apply after another changes.
    ::EnableWindow(box, applies ? TRUE : FALSE);
    if (!applies)
        return;
    std::vector<std::string> choices = info.choices;
    if (info.isRange)
        for (int value : kWindowCommonResolutions)
            if (value >= info.low && value <= info.high)
                choices.push_back(std::to_string(value));
    if (choices.empty())
        choices.push_back(info.value);
    int selected = -1;
    for (const std::string& choice : choices)
    {
        const std::u16string text = win32::Utf8ToUtf16(choice);
        const int at = static_cast<int>(::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        if (choice == info.value || (info.isRange && std::atof(choice.c_str()) == std::atof(info.value.c_str())))
            selected = at;
    }
    if (selected < 0 && info.isRange)
    {
        // A value between the offered ones shows as it is; one the scanner
        // reports outside its own range (SANE's test backend starts so)
        // becomes the nearest offered one, which Scan then sets.
        const double current = std::atof(info.value.c_str());
        if (current >= info.low && current <= info.high)
        {
            const std::u16string text = win32::Utf8ToUtf16(info.value);
            selected = static_cast<int>(::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        }
        else
        {
            double best = -1;
            for (size_t i = 0; i < choices.size(); ++i)
            {
                const double distance = std::fabs(std::atof(choices[i].c_str()) - current);
                if (best < 0 || distance < best)
                {
                    best = distance;
                    selected = static_cast<int>(i);
                }
            }
        }
    }
    ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(std::max(selected, 0)), 0);
}

void CTwainSourceWindow::Apply(int control, const char* option)
{
    HWND box = ::GetDlgItem(m_hWnd, control);
    const int selected = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (selected < 0 || !::IsWindowEnabled(box))
        return;
    WCHAR text[128] = {};
    ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    devices::TwainSourceOption info;
    if (options.getOption(source, option, info) && info.value != win32::Utf16ToUtf8(text))
        options.setOption(source, option, win32::Utf16ToUtf8(text));
}

void CTwainSourceWindow::FillAll()
{
    for (const WindowSetting& setting : kWindowSettings)
        Fill(setting.control, setting.option);
}

void CTwainSourceWindow::OnSettingChosen(UINT control)
{
    for (const WindowSetting& setting : kWindowSettings)
        if (setting.control == static_cast<int>(control))
        {
            Apply(setting.control, setting.option);
            // What the others offer may have changed with it; the box
            // itself shows what the scanner took.
            FillAll();
            return;
        }
}

BOOL CTwainSourceWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kSourceName, win32::Utf8ToUtf16(source.ProductName).c_str());
    FillAll();
    return TRUE;
}

void CTwainSourceWindow::OnScan()
{
    // The settings go to the scanner before it scans (a resolution the
    // window chose for one the scanner reported outside its range is set
    // only here); the boxes then show what it took.
    for (const WindowSetting& setting : kWindowSettings)
        Apply(setting.control, setting.option);
    FillAll();
    NoteFrameJournal(u"scanner window scan");
    if (scan)
    {
        auto start = scan; // the call may hide this window
        start();
    }
}

void CTwainSourceWindow::OnClose()
{
    NoteFrameJournal(u"scanner window close");
    if (close)
    {
        auto ask = close;
        ask();
    }
}

void CTwainSourceWindow::OnOK() { OnScan(); }

void CTwainSourceWindow::OnCancel() { OnClose(); }
