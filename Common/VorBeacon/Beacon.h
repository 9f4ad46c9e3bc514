// The online-service library VorBeacon71U: the client of the maker's service.
//
// `CBeacon` talks SOAP to the service (one operation per request, HTTPS first
// and the HTTP endpoint after a connection error); `CBeaconBase` adds error
// reports and the log, static pages with their offline fall-back, the
// documents it sends and the multi-step flows. The program derives its own
// client from `CBeaconBase` and keeps one for its whole run:
//
//     CLumioBeacon beacon(&appInfo, nullptr, nullptr, dataFolder);
//     std::u16string url;
//     int exchanged = 0, found = 0;
//     DWORD flags = 0;
//     beacon.StandardConnection(progress, status, source, url, exchanged, flags, found, FALSE, FALSE);
//
// Every operation runs on the caller's thread and returns when its exchange
// is over; the library starts no threads. An operation records its error in
// the client and returns the same `typBCResult`; `HandleBeaconErrorSimple`
// reports it (message box unless suppressed, a line in the log) and clears it.
//
// Settings under the product's registry path (`IAppInfo::GetProductRegPath`,
// per user first, then machine-wide):
//   "BeaconServerName", "BeaconServerNameHTTP"  endpoints (built-in defaults)
//   "BeaconAuthentication"                      client-authentication value (built-in default)
//   "BeaconConnectTimeout", "BeaconNoDataTimeout" seconds (60 and 30)
//   "BeaconCAFile"                              CA file for HTTPS (empty: the system's store)
//   "BeaconPublisherCertificate"                PEM file of the publisher whose signature an
//                                               update must carry (empty: the maker's)
//
// Only the members of `CBeacon`, `CBeaconBase`, `CCheckForUpdates` and
// `CDownloadURLCallback` leave the shared library.
#pragma once

#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#define VORBEACON_API __attribute__((visibility("default")))

class CFileVersionInfo;
class CMagicURL;
class CPopupBrowser2;
class CProgressWindow;
class IProgress;
namespace beacon
{
struct ProductInfo;
}

// The result of every operation of the library.
enum typBCResult : int
{
    BC_OK = 0,
    BC_NOTIMPLEMENTED = 1,
    BC_INVALIDPARAM = 2,
    BC_CONNECTIONERROR = 3,
    BC_SERVERERROR = 4,
    BC_GENERALERROR = 5,
    BC_APPINFOERROR = 6,
};

// Results of IAppInfo operations: 0 is success.
using typAIResult = int;
constexpr typAIResult AI_OK = 0;
constexpr typAIResult AI_NOT_SUPPORTED = 1; // the implementation does not offer the operation

// The string type of the exported signatures.
using CStdStrW = std::u16string;
using CStdStrA = std::string;

// What the library learns of the product it serves; implemented by the
// program and handed to the client, which does not own it.
class IAppInfo
{
public:
    virtual typAIResult GetAppProfileID(CStdStrW* id) = 0;
    virtual typAIResult GetUserProfileID(CStdStrW* id) = 0;
    virtual typAIResult SetUserProfileID(const WCHAR* id) = 0;
    virtual typAIResult GetProductID(long* id) = 0;
    virtual typAIResult GetParentProductID(long* id) = 0;
    virtual typAIResult GetCompanyID(long* id) = 0;
    virtual typAIResult GetCompanyName(CStdStrW* name) = 0;
    virtual typAIResult GetProductName(CStdStrW* name) = 0;
    // The object stays the implementation's.
    virtual typAIResult GetVersionInfo(CFileVersionInfo** info) = 0;
    virtual typAIResult GetLanguage(CStdStrW* language) = 0;
    virtual long GetLastErrorCode() = 0;
    virtual void GetLastErrorDesc(CStdStrW* text) = 0;
    virtual typAIResult GetParentProductName(CStdStrW* name) = 0;
    virtual typAIResult GetProductRegPath(CStdStrW* path) = 0;
    virtual typAIResult GetParentProductRegPath(CStdStrW* path) = 0;
    virtual typAIResult GetProductTag(CStdStrW* tag, CStdStrW* campaign) = 0;

protected:
    ~IAppInfo() = default;
};

using HelpCallback = void (*)(HWND window, UINT topic, unsigned long context);

// The client.
class VORBEACON_API CBeacon
{
public:
    using ParameterTable = std::map<CStdStrW, CStdStrW>;
    using ResultList = std::vector<CStdStrW>;

    // The data folder is accepted and not used.
    CBeacon(IAppInfo* info, const WCHAR* httpsEndpoint, const WCHAR* httpEndpoint, const WCHAR* dataFolder);
    virtual ~CBeacon();
    CBeacon(const CBeacon&) = delete;
    CBeacon& operator=(const CBeacon&) = delete;

    virtual typBCResult ParseStaticPageXML(const char* xml) = 0;
    virtual typBCResult ParseBannerAdXML(const char* xml) = 0;
    virtual typBCResult GetStatsXML(CStdStrW* xml) = 0;
    virtual typBCResult GetProductInfoXML(CStdStrW* xml) = 0;
    virtual int HandleBeaconError(typBCResult result, long code, const WCHAR* routine) = 0;
    virtual typBCResult OnBrowserHome(HWND owner, CStdStrW* url);
    virtual int AskToConnect();
    virtual int GetBypassBeaconDialog();
    virtual void SetBypassBeaconDialog(int bypass);
    virtual void ClearLastError();
    virtual void SetError(typBCResult result, long code);
    virtual void SetErrorString(typBCResult result, const WCHAR* text);
    // A plain modal window with the page at `url` (no parent, the client's
    // help callback); `placement` (screen coordinates) or null for the
    // default place. Returns when it closes.
    virtual void ShowPopupBrowser(const WCHAR* url, const RECT* placement);

    // ---- service operations: one SOAP operation each ----
    typBCResult GetServerVersion(CStdStrW* version);
    typBCResult GetBeaconURL(long status, CStdStrW* url);
    typBCResult GetBeaconURLEx(long status, long source, CStdStrW* url);
    typBCResult GetBannerAdURL(long bannerId, CStdStrW* url);
    typBCResult GetBannerAds();
    typBCResult GetStaticPages();
    typBCResult SendGetServiceList(CStdStrW* xml);
    typBCResult SendGetProductList(CStdStrW* xml);
    typBCResult XMLQuery(const WCHAR* xmlIn, CStdStrW* xmlOut);
    typBCResult UploadStats();
    typBCResult UploadProductInfo();
    typBCResult UploadProductInfoEx(DWORD* flags);
    typBCResult UploadNewsLetterSignup(const WCHAR* signupXml);
    typBCResult UploadProfileEx2(long status, DWORD* flags);
    typBCResult UploadProfile(int* firstFlag, int* secondFlag);

    // ---- downloads ----
    // Copies a web address (http or https only, redirects included) to a
    // local file; progress goes to the callback when one is given.
    typBCResult DownloadURL(const WCHAR* url, const WCHAR* file, class CDownloadURLCallback* callback);
    // Downloads the update the service names and opens it, but only when its
    // detached signature (the address + ".p7s") verifies against the
    // publisher's certificate ("BeaconPublisherCertificate", a PEM file;
    // the maker's by default). BC_OK once downloaded, also when the file was
    // refused or could not be opened: that error stays recorded.
    typBCResult UpdateBeacon(HWND owner);

    // ---- state ----
    void SetHelpCallback(HelpCallback callback) { helpCallback = callback; }
    HelpCallback GetHelpCallback() const { return helpCallback; }
    void SetHasConnected(int connected) { hasConnected = connected; }
    int GetHasConnected() const { return hasConnected; }
    typBCResult GetLastResult() const { return errorResult; }
    long GetLastCode() const { return errorCode; }
    const CStdStrW& GetLastText() const { return errorText; }
    const CStdStrW& GetHTTPSEndpoint() const { return httpsEndpoint; }
    const CStdStrW& GetHTTPEndpoint() const { return httpEndpoint; }
    const CStdStrW& GetClientAuthentication() const { return authentication; }

    // Replaces "&quot;" and "&apos;" by their characters, nothing else.
    static CStdStrW& DecodeString(CStdStrW& text);
    // Escapes & < > " ' for XML.
    static CStdStrW& EncodeString(CStdStrW& text);

protected:
    typBCResult DoTransport(const WCHAR* operation, const ParameterTable& parameters, ResultList& results);
    typBCResult GetBeaconFileURL(CStdStrW* url);
    // "WIN,<platform>,<major>,<minor>,<build>,<service pack>"; 1 on success.
    int GetSystemVersion(CStdStrW* text);

    IAppInfo* appInfo;

private:
    typBCResult DoTransportCore(const WCHAR* operation, const CStdStrW& endpoint, const ParameterTable& parameters,
                                ResultList& results);
    // Reads the application profile id into the table; BC_APPINFOERROR when it fails.
    typBCResult AddProfileId(ParameterTable& parameters);
    typBCResult AppInfoFailed();
    typBCResult SimpleUrlOperation(const WCHAR* operation, ParameterTable parameters, CStdStrW* url);
    ParameterTable Authenticated() const;

    CStdStrW httpsEndpoint;
    CStdStrW httpEndpoint;
    CStdStrW authentication;
    HelpCallback helpCallback = nullptr;
    int hasConnected = 0;
    typBCResult errorResult = BC_OK;
    long errorCode = 0;
    CStdStrW errorText;
    // The last connection error lay in TLS (a certificate or handshake).
    bool lastTlsFailure = false;
};

// One entry of the static-page index.
class CStaticDefault
{
public:
    CStaticDefault() = default;
    CStaticDefault(long status, CStdStrW path) : status(status), path(std::move(path)) {}
    virtual ~CStaticDefault() = default;
    virtual void Assign(const CStaticDefault& other);

    long status = 0;
    CStdStrW path;
};

// The client with the library's own error handling, static pages, documents
// and flows.
class VORBEACON_API CBeaconBase : public CBeacon
{
public:
    // Null or empty server names take the registry's values, else the built-in ones.
    CBeaconBase(IAppInfo* info, const WCHAR* httpsServer, const WCHAR* httpServer, const WCHAR* dataFolder);
    ~CBeaconBase() override;

    typBCResult ParseStaticPageXML(const char* xml) override;
    typBCResult ParseBannerAdXML(const char* xml) override;
    typBCResult GetStatsXML(CStdStrW* xml) override;
    typBCResult GetProductInfoXML(CStdStrW* xml) override;
    int HandleBeaconError(typBCResult result, long code, const WCHAR* routine) override;
    virtual int HandleBeaconErrorSimple(const WCHAR* routine);

    // ---- flows: 1 for success, 0 for failure, refusal or cancellation ----
    int StandardConnection(IProgress* progress, long status, long source, CStdStrW* url, int* exchanged,
                           DWORD* replyFlags, int* pageFound, int force, int noQuestion);
    int GetServiceList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion);
    int GetProductList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion);
    int UploadNewsletterXML(IProgress* progress, const WCHAR* signupXml, DWORD* replyFlags, int noQuestion);

    // The stored "BypassBeaconConnect" of the parent product (per user).
    int GetBypassBeaconDialog() override;
    void SetBypassBeaconDialog(int bypass) override;

    // ---- the pop-up browser ----
    // Opens the full pop-up browser at `url`: modal (owned by `owner`, back
    // when it closes) or modeless (returns at once; the pop-up sends `owner`
    // 0x418 when it closes and 0x419 when the user asks to connect).
    // `placement` (screen coordinates) or null for the default place.
    virtual void ShowPopupBrowser2(const WCHAR* url, HWND owner, int modal, const RECT* placement,
                                   CMagicURL* linkHandler);
    // With an open pop-up: it opens `url` (at once, or when it is ready).
    void BrowseToURL(const WCHAR* url);
    // With an open pop-up: it takes the keyboard focus.
    void SendFocusMsgToBrowser2();
    // With an open pop-up: it refreshes its status bar and toolbar.
    void SendIdleMsgToBrowser2();
    // The open pop-up, null for none.
    CPopupBrowser2* GetPopupBrowser2() const { return popupBrowser; }
    // The pop-up `window` is gone: forgets it if it is the one open.
    void ForgetPopupBrowser2(CPopupBrowser2* window);

    // ---- static pages ----
    typBCResult GetBeaconStaticURL(long status, CStdStrW* url);
    void LoadStaticPageIndex(const CStdStrW& indexPath);
    int SaveStaticPageIndex(const CStdStrW& indexPath);
    int StaticConnection(long status, CStdStrW* url);
    const CStdStrW& GetStaticPageFolder() const { return staticFolder; }
    const std::map<long, CStaticDefault>& GetStaticPageIndex() const { return staticIndex; }

    // ---- state ----
    void SetLastStatus(long status) { lastStatus = status; }
    long GetLastStatus() const { return lastStatus; }
    void SetSuppressErrorDisplay(int suppress) { suppressErrors = suppress; }
    int GetSuppressErrorDisplay() const { return suppressErrors; }

    static const CStdStrW& GetHTTPSSoapServerName(IAppInfo* info, const WCHAR* name);
    static const CStdStrW& GetHTTPSoapServerName(IAppInfo* info, const WCHAR* name);
    // The path of the error log: "<local data>/Vor Systems/BeaconErrorLog.txt".
    static CStdStrW GetErrorLogPath();

protected:
    // The product-information tree: the main program, this library, the inventory.
    void FillLumioProductInfo(beacon::ProductInfo& info);
    void FillBeaconProductInfo(beacon::ProductInfo& info);
    void FillInventoryProductInfo(beacon::ProductInfo& info);

private:
    // The service and product lists: the operation, its routine name and the flow's name.
    int GetList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion, bool services);

    CStdStrW staticFolder;
    std::map<long, CStaticDefault> staticIndex;
    long lastStatus = 0;
    int suppressErrors = 0;
    CPopupBrowser2* popupBrowser = nullptr;
};

// The reminder to look for program updates, and the check itself. The time
// of the last check and the interval live under the parent product's key:
// "BeaconCFULastChecked" (a FILETIME) and "BeaconCFUInterval" (days, 60).
class VORBEACON_API CCheckForUpdates
{
public:
    explicit CCheckForUpdates(IAppInfo* info);
    virtual ~CCheckForUpdates();
    CCheckForUpdates(const CCheckForUpdates&) = delete;
    CCheckForUpdates& operator=(const CCheckForUpdates&) = delete;

    DWORD GetCheckInterval();
    FILETIME GetLastCheckedDate();
    // 1 when the interval has passed since the last check.
    int CheckIfTimeToRemind();
    // Restarts the interval, then asks; 1 when the user chose to check now.
    int ShowReminder(HWND owner);
    // The standard exchange with the update-check status; a success restarts the interval.
    int CheckForUpdates(IProgress* progress, CBeaconBase* beacon, CStdStrW* url, long source);

protected:
    void SetLastCheckedNow();

private:
    IAppInfo* appInfo;
    CStdStrW keyPath; // empty when the information gives none
};

// Bind-status callback of a download: progress into a progress window.
class VORBEACON_API CDownloadURLCallback
{
public:
    explicit CDownloadURLCallback(CProgressWindow* window);
    virtual ~CDownloadURLCallback();
    // S_OK to go on, E_ABORT once the window was cancelled.
    virtual HRESULT OnProgress(ULONG received, ULONG total, ULONG statusCode, const WCHAR* statusText);

private:
    CProgressWindow* window;
};
