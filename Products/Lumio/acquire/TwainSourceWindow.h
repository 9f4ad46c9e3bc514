// The scanner's own window, shown when the acquire wizard enables a source
// with its user interface: the scanner's paper source, colour mode, bit
// depth and resolution (the SANE options "source", "mode", "depth",
// "resolution", as the scanner offers them), Scan and Close. Scan makes the
// source's pages ready, Close asks the application to close the source; the
// window goes when the source is disabled.
//
// Installed into the scanner layer while the wizard runs (Install and the
// destructor). User-interface thread only: the layer calls it from the
// wizard's calls into it, and Wake posts to the wizard's window.
//
// A setting chosen goes to the scanner at once and every box is shown again
// from what the scanner then offers: one setting decides whether another
// applies (no bit depth in line-art mode), so a box greys out and comes back
// as the scanner says.
#pragma once

#include "Platform/devices/Twain.h"
#include "Platform/mfc/Dialog.h"

#include <functional>
#include <string>
#include <vector>

struct CTwainSourceWindowOptions
{
    // How the window reads and sets the scanner's settings: through the
    // scanner layer unless a caller has scanners of its own.
    std::function<bool(const TW_IDENTITY&, const std::string&, devices::TwainSourceOption&)> getOption =
        devices::GetTwainSourceOption;
    std::function<bool(const TW_IDENTITY&, const std::string&, const std::string&)> setOption =
        devices::SetTwainSourceOption;
};

class CTwainSourceWindow : public CDialog, public devices::TwainSourceDialog
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT IDD = 204;
    enum Control : int
    {
        kSourceName = 3690,
        kPaperSource = 3691,
        kMode = 3692,
        kDepth = 3695,
        kResolution = 3696,
        kScan = 3697,
        kClose = 3698,
    };
    explicit CTwainSourceWindow(CTwainSourceWindowOptions options = {});
    ~CTwainSourceWindow() override;
    void Install();

    // ---- devices::TwainSourceDialog ----
    void Show(const TW_IDENTITY& source, HWND parent, std::function<void()> scan,
              std::function<void()> close) override;
    void Hide() override;
    void Wake(HWND parent) override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool IsShown() const { return GetSafeHwnd() != nullptr; }

private:
    void Fill(int control, const char* option);
    void Apply(int control, const char* option);
    void FillAll();
    void OnSettingChosen(UINT control);
    void OnScan();
    void OnClose();
    CTwainSourceWindowOptions options;
    TW_IDENTITY source{};
    std::function<void()> scan, close;
    bool installed = false;
};
