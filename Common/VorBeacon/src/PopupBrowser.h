// The library's browser windows, both on dialog template 106:
// `CPopupBrowser`, a plain modal window with one page (CBeacon::ShowPopupBrowser),
// and `CPopupBrowser2`, the full pop-up browser (CBeaconBase::ShowPopupBrowser2)
// with a toolbar (Home, Back, Forward, Refresh, Connect), a banner strip
// showing the library's own "banner.html", the service page and a status bar
// that says whether the program is online. A modeless pop-up tells its owner
// when it closes (0x418) and when the user asks to connect (0x419).
//
// Pages are hosted by `CWebApp`; "res://<library file>/<name>" addresses
// the library's web resources (the banner page, its style sheet and picture).
//
// User-interface thread only.
#pragma once

#include "Common/VorBeacon/Beacon.h"

#include "ToolBar.h"

#include "Platform/mfc/Dialog.h"

#include <memory>
#include <optional>
#include <string>

class CWebApp;

namespace beacon
{
inline constexpr UINT kPopupTemplate = 106;
inline constexpr UINT kPopupPlaceholder = 3012;
inline constexpr UINT kPopupToolbar = 3013;
inline constexpr UINT WM_POPUPCLOSING = WM_USER + 24;  // 0x418
inline constexpr UINT WM_POPUPCONNECT = WM_USER + 25;  // 0x419
inline constexpr UINT WM_IDLEUPDATECMDUI_MSG = 0x036A; // the framework's idle update
inline constexpr UINT ID_POPUP_BACK = 32771;
inline constexpr UINT ID_POPUP_FORWARD = 32772;
inline constexpr UINT ID_POPUP_REFRESH = 32773;
inline constexpr UINT ID_POPUP_CONNECT = 32774;
inline constexpr UINT ID_POPUP_HOME = 32775;
inline constexpr int kToolbarHeight = 31;
inline constexpr int kBannerHeight = 45;
inline constexpr int kStatusHeight = 20;

enum class PopupKind
{
    Plain, // CPopupBrowser
    Full,  // CPopupBrowser2
};
// Where a pop-up opens without a placement on a desktop of width x height.
RECT DefaultPopupPlacement(PopupKind kind, int width, int height);

// The address that shows one of the library's web resources ("banner.html" ...).
std::u16string ResourceAddress(const std::u16string& name);
// The full path of the library's module file.
std::u16string LibraryModulePath();
} // namespace beacon

class CPopupBrowser2 : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CPopupBrowser2(const WCHAR* url, HWND owner, int modal, const RECT* placement, CMagicURL* linkHandler,
                   CBeaconBase* client);
    ~CPopupBrowser2() override;

    // The page host opens `url` now, or at initialisation when it does not exist yet.
    void BrowseTo(const WCHAR* url);
    const std::u16string& GetFirstURL() const { return firstUrl; }
    CWebApp* GetPageHost() const { return pageHost.get(); }
    CWebApp* GetBannerHost() const { return bannerHost.get(); }
    CPopupBrowserToolBar& GetToolBar() { return toolbar; }
    HWND GetStatusBar() const { return statusBar; }
    HWND GetOwnerWindow() const { return ownerWindow; }
    BOOL IsModal() const { return modal != 0; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    void OnSetFocus(CWnd* previous);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnHome();
    void OnBack();
    void OnForward();
    void OnRefresh();
    void OnConnect();
    void OnUpdateConnected(CCmdUI* ui);
    void OnUpdateBack(CCmdUI* ui);
    void OnUpdateForward(CCmdUI* ui);
    void OnUpdateConnect(CCmdUI* ui);

    void UpdateStatus();
    void Layout(int cx, int cy);

    CPopupBrowserToolBar toolbar;
    HWND statusBar = nullptr;
    std::unique_ptr<CWebApp> pageHost;
    std::unique_ptr<CWebApp> bannerHost;
    int modal;
    std::optional<RECT> placement;
    HICON onlineIcon = nullptr;
    HICON offlineIcon = nullptr;
    HICON smallIcon = nullptr;
    std::u16string firstUrl;
    CMagicURL* linkHandler;
    CBeaconBase* client;
    HWND ownerWindow;
    bool settingFocus = false;
};

class CPopupBrowser : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CPopupBrowser(const WCHAR* url, HelpCallback help, const RECT* placement);
    ~CPopupBrowser() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    CWebApp* GetHost() const { return host.get(); }

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);

    std::u16string url;
    HelpCallback help;
    std::optional<RECT> placement;
    std::unique_ptr<CWebApp> host;
    HICON smallIcon = nullptr;
};
