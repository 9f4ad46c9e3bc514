#include "Common/VorBeacon/Beacon.h"

#include "Module.h"
#include "Soap.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Common/foundation/SysVersion.h"
#include "Platform/http/Http.h"
#include "Platform/win32/Format.h"

#include <cstdlib>

namespace
{
using beacon::Narrow;
using beacon::Widen;

constexpr const char* kMethodNamespace = "http://beacon.vorsystems.com/message/";
constexpr const char16_t* kActionPrefix = u"http://beacon.vorsystems.com/action/Beacon.";
constexpr const char* kUserAgent = "VorBeacon";
constexpr const char* kContentType = "Content-Type: text/xml; charset=utf-8";
// The value the service takes as proof that a request comes from this
// client, unless the "BeaconAuthentication" setting names another.
constexpr const char16_t* kBuiltInAuthentication = u"{6E2B4A71-3C8D-4F15-9A02-5B7E1D4C8F36}";
constexpr const char16_t* kAuthenticationValue = u"BeaconAuthentication";
constexpr const char16_t* kConnectTimeoutValue = u"BeaconConnectTimeout";
constexpr const char16_t* kNoDataTimeoutValue = u"BeaconNoDataTimeout";
constexpr const char16_t* kCAFileValue = u"BeaconCAFile";

// The Windows version this platform answers with.
constexpr DWORD kMajorVersion = 6;
constexpr DWORD kMinorVersion = 1;
constexpr DWORD kBuildNumber = 7601;
constexpr const char16_t* kServicePack = u"Service Pack 1";

// Parameters of the operations.
constexpr const char16_t* kAuthentication = u"bsAuthentication";
constexpr const char16_t* kAppProfileID = u"bsAppProfileID";

// The leading decimal number of a text: optional sign, digits; none gives 0.
long LeadingNumber(const std::u16string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    long long value = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
    {
        value = value * 10 + (text[at++] - u'0');
        if (value > 0xFFFFFFFFll)
            break;
    }
    return static_cast<long>(negative ? -value : value);
}

std::u16string Decimal(long value) { return win32::Format(u"%d", static_cast<int>(value)); }

std::u16string& ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::u16string::npos)
    {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}
} // namespace

// ---- construction and errors --------------------------------------------------------------------

CBeacon::CBeacon(IAppInfo* info, const WCHAR* https, const WCHAR* http, const WCHAR*)
    : appInfo(info), httpsEndpoint(https ? https : u""), httpEndpoint(http ? http : u"")
{
    authentication = beacon::ReadProductString(info, kAuthenticationValue);
    if (authentication.empty())
        authentication = kBuiltInAuthentication;
}

CBeacon::~CBeacon() = default;

typBCResult CBeacon::OnBrowserHome(HWND, CStdStrW* url)
{
    if (url)
        url->clear();
    return BC_OK;
}

int CBeacon::GetBypassBeaconDialog() { return 0; }
void CBeacon::SetBypassBeaconDialog(int) {}

void CBeacon::ClearLastError()
{
    errorResult = BC_OK;
    errorCode = 0;
    errorText.clear();
}

void CBeacon::SetError(typBCResult result, long code)
{
    errorResult = result;
    errorCode = code;
    errorText.clear();
}

void CBeacon::SetErrorString(typBCResult result, const WCHAR* text)
{
    errorResult = result;
    errorCode = 0;
    errorText = text ? text : u"";
}

CStdStrW& CBeacon::DecodeString(CStdStrW& text)
{
    ReplaceAll(text, u"&quot;", u"\"");
    return ReplaceAll(text, u"&apos;", u"'");
}

CStdStrW& CBeacon::EncodeString(CStdStrW& text)
{
    ReplaceAll(text, u"&", u"&amp;");
    ReplaceAll(text, u"<", u"&lt;");
    ReplaceAll(text, u">", u"&gt;");
    ReplaceAll(text, u"\"", u"&quot;");
    return ReplaceAll(text, u"'", u"&apos;");
}

int CBeacon::GetSystemVersion(CStdStrW* text)
{
    if (!text)
        return 0;
    *text = win32::Format(u"%s,%d,%d,%d,%d,%s", u"WIN", static_cast<int>(GetPlatformId()), static_cast<int>(kMajorVersion),
                          static_cast<int>(kMinorVersion), static_cast<int>(kBuildNumber), kServicePack);
    return 1;
}

// ---- transport ----------------------------------------------------------------------------------

typBCResult CBeacon::DoTransport(const WCHAR* operation, const ParameterTable& parameters, ResultList& results)
{
    const typBCResult result = DoTransportCore(operation, httpsEndpoint, parameters, results);
    // A failed certificate or handshake is not repeated in the clear: that is
    // exactly when someone may be listening.
    if (result != BC_CONNECTIONERROR || lastTlsFailure)
        return result;
    ClearLastError();
    return DoTransportCore(operation, httpEndpoint, parameters, results);
}

typBCResult CBeacon::DoTransportCore(const WCHAR* operation, const CStdStrW& endpoint, const ParameterTable& parameters,
                                     ResultList& results)
{
    hasConnected = 0;
    lastTlsFailure = false;
    const std::u16string name = operation ? operation : u"";
    beacon::SoapPacket packet;
    packet.SetMethod(Narrow(name), kMethodNamespace);
    packet.SetAction(Narrow(kActionPrefix + name));
    for (const auto& [parameter, value] : parameters)
        packet.AddParameter(Narrow(parameter), Narrow(value));

    http::Request request{.url = Narrow(endpoint),
                          .method = http::Method::Post,
                          .headers = {"SOAPAction: " + packet.Action(), kContentType},
                          .body = packet.BuildRequest(),
                          .userAgent = kUserAgent,
                          .caFile = Narrow(beacon::ReadProductString(appInfo, kCAFileValue)),
                          .connectSeconds = static_cast<long>(
                              beacon::ReadProductDword(appInfo, kConnectTimeoutValue, http::kDefaultConnectSeconds)),
                          .noDataSeconds = static_cast<long>(
                              beacon::ReadProductDword(appInfo, kNoDataTimeoutValue, http::kDefaultNoDataSeconds)),
                          .noCache = true};
    const http::Response response = http::Perform(request);
    // Whatever body arrives is evaluated; an error page does not evaluate.
    long status = response.Failed() ? response.code : packet.EvaluateReply(response.body);
    if (status != 0)
    {
        lastTlsFailure = response.tlsFailure;
        SetError(BC_CONNECTIONERROR, status);
        return BC_CONNECTIONERROR;
    }
    const std::u16string first = Widen(packet.Value(0));
    results.clear();
    if (first.find(u'.') == std::u16string::npos)
    {
        const long code = LeadingNumber(first);
        if (code != 0)
        {
            SetError(BC_SERVERERROR, code);
            return BC_SERVERERROR;
        }
        for (int i = 1; i <= packet.ExtraValueCount(); ++i)
        {
            std::u16string value = Widen(packet.Value(i));
            results.push_back(DecodeString(value));
        }
    }
    else
        results.push_back(first);
    hasConnected = 1;
    return BC_OK;
}

// ---- operations ---------------------------------------------------------------------------------

CBeacon::ParameterTable CBeacon::Authenticated() const { return {{kAuthentication, authentication}}; }

typBCResult CBeacon::AppInfoFailed()
{
    SetError(BC_APPINFOERROR, appInfo ? appInfo->GetLastErrorCode() : 0);
    return BC_APPINFOERROR;
}

typBCResult CBeacon::AddProfileId(ParameterTable& parameters)
{
    CStdStrW id;
    if (!appInfo || appInfo->GetAppProfileID(&id) != AI_OK)
        return AppInfoFailed();
    parameters[kAppProfileID] = id;
    return BC_OK;
}

typBCResult CBeacon::SimpleUrlOperation(const WCHAR* operation, ParameterTable parameters, CStdStrW* url)
{
    if (const typBCResult failed = AddProfileId(parameters); failed != BC_OK)
        return failed;
    ResultList results;
    const typBCResult result = DoTransport(operation, parameters, results);
    if (result == BC_OK && url)
        *url = results.empty() ? CStdStrW() : results.front();
    return result;
}

typBCResult CBeacon::GetServerVersion(CStdStrW* version)
{
    ResultList results;
    const typBCResult result = DoTransport(u"GetVersion", {}, results);
    if (result == BC_OK && version)
        *version = results.empty() ? CStdStrW() : results.front();
    return result;
}

typBCResult CBeacon::GetBeaconFileURL(CStdStrW* url) { return SimpleUrlOperation(u"GetBeaconFileURL", Authenticated(), url); }

typBCResult CBeacon::GetBeaconURL(long status, CStdStrW* url)
{
    ParameterTable parameters = Authenticated();
    parameters[u"nStatus"] = Decimal(status);
    return SimpleUrlOperation(u"GetBeaconURL", parameters, url);
}

typBCResult CBeacon::GetBeaconURLEx(long status, long source, CStdStrW* url)
{
    ParameterTable parameters = Authenticated();
    parameters[u"nStatus"] = Decimal(status);
    parameters[u"nSource"] = Decimal(source);
    return SimpleUrlOperation(u"GetBeaconURLEx", parameters, url);
}

typBCResult CBeacon::GetBannerAdURL(long bannerId, CStdStrW* url)
{
    ParameterTable parameters = Authenticated();
    parameters[u"nBannerAdID"] = Decimal(bannerId);
    return SimpleUrlOperation(u"GetBannerAdURL", parameters, url);
}

typBCResult CBeacon::GetBannerAds()
{
    CStdStrW text;
    const typBCResult result = SimpleUrlOperation(u"DownloadBannerAds", Authenticated(), &text);
    return result == BC_OK ? ParseBannerAdXML(Narrow(text).c_str()) : result;
}

typBCResult CBeacon::GetStaticPages()
{
    CStdStrW text;
    const typBCResult result = SimpleUrlOperation(u"GetStaticPages", Authenticated(), &text);
    return result == BC_OK ? ParseStaticPageXML(Narrow(text).c_str()) : result;
}

typBCResult CBeacon::SendGetServiceList(CStdStrW* xml) { return SimpleUrlOperation(u"GetServicesList", Authenticated(), xml); }
typBCResult CBeacon::SendGetProductList(CStdStrW* xml) { return SimpleUrlOperation(u"GetProductList", Authenticated(), xml); }

typBCResult CBeacon::XMLQuery(const WCHAR* xmlIn, CStdStrW* xmlOut)
{
    ParameterTable parameters = Authenticated();
    parameters[u"bsXMLIn"] = xmlIn ? xmlIn : u"";
    ResultList results;
    const typBCResult result = DoTransport(u"XMLQuery", parameters, results);
    if (result == BC_OK && xmlOut)
        *xmlOut = results.empty() ? CStdStrW() : results.front();
    return result;
}

typBCResult CBeacon::UploadStats()
{
    ParameterTable parameters = Authenticated();
    if (const typBCResult failed = AddProfileId(parameters); failed != BC_OK)
        return failed;
    CStdStrW xml;
    if (const typBCResult built = GetStatsXML(&xml); built != BC_OK)
        return built;
    parameters[u"bsStatsAsXML"] = xml;
    ResultList results;
    return DoTransport(u"UploadStats", parameters, results);
}

typBCResult CBeacon::UploadProductInfo()
{
    ParameterTable parameters = Authenticated();
    if (const typBCResult failed = AddProfileId(parameters); failed != BC_OK)
        return failed;
    CStdStrW xml;
    if (const typBCResult built = GetProductInfoXML(&xml); built != BC_OK)
        return built;
    parameters[u"bsProductInfoTreeAsXML"] = xml;
    ResultList results;
    return DoTransport(u"UploadProductInfoTree", parameters, results);
}

typBCResult CBeacon::UploadProductInfoEx(DWORD* flags)
{
    ParameterTable parameters = Authenticated();
    if (const typBCResult failed = AddProfileId(parameters); failed != BC_OK)
        return failed;
    CStdStrW xml;
    if (const typBCResult built = GetProductInfoXML(&xml); built != BC_OK)
        return built;
    parameters[u"bsProductInfoTreeAsXML"] = xml;
    ResultList results;
    const typBCResult result = DoTransport(u"UploadProductInfoTreeEx", parameters, results);
    if (result == BC_OK && flags)
        *flags = static_cast<DWORD>(LeadingNumber(results.empty() ? CStdStrW() : results.front()));
    return result;
}

typBCResult CBeacon::UploadNewsLetterSignup(const WCHAR* signupXml)
{
    ParameterTable parameters = Authenticated();
    if (const typBCResult failed = AddProfileId(parameters); failed != BC_OK)
        return failed;
    parameters[u"bsSignupXML"] = signupXml ? signupXml : u"";
    ResultList results;
    return DoTransport(u"NewsletterSignup", parameters, results);
}

namespace
{
// "%d%d%02d%04d" of the version's four numbers; zeros when it cannot be read.
std::u16string ProductVersionText(CFileVersionInfo* info)
{
    int version[4] = {0, 0, 0, 0};
    if (info)
        info->GetFixedFileInfo(version);
    return win32::Format(u"%d%d%02d%04d", version[0], version[1], version[2], version[3]);
}
} // namespace

typBCResult CBeacon::UploadProfileEx2(long status, DWORD* flags)
{
    CStdStrW appId, userId, language, tag, campaign;
    long productId = 0, parentId = 0;
    CFileVersionInfo* version = nullptr;
    if (!appInfo || appInfo->GetAppProfileID(&appId) != AI_OK || appInfo->GetUserProfileID(&userId) != AI_OK ||
        appInfo->GetLanguage(&language) != AI_OK || appInfo->GetProductID(&productId) != AI_OK ||
        appInfo->GetParentProductID(&parentId) != AI_OK || appInfo->GetVersionInfo(&version) != AI_OK ||
        appInfo->GetProductTag(&tag, &campaign) != AI_OK)
        return AppInfoFailed();
    CStdStrW system;
    GetSystemVersion(&system);
    ParameterTable parameters = Authenticated();
    parameters[kAppProfileID] = appId;
    parameters[u"bsCampaignID"] = campaign;
    parameters[u"bsLanguage"] = language;
    parameters[u"bsOSVersion"] = system;
    parameters[u"bsProductTag"] = tag;
    parameters[u"bsProductVersion"] = ProductVersionText(version);
    parameters[u"bsUserProfileID"] = userId;
    parameters[u"nParentProductID"] = Decimal(parentId);
    parameters[u"nProductID"] = Decimal(productId);
    parameters[u"nStatus"] = Decimal(status);
    ResultList results;
    const typBCResult result = DoTransport(u"UploadProfileEx2", parameters, results);
    if (result == BC_OK && flags)
        *flags = static_cast<DWORD>(LeadingNumber(results.empty() ? CStdStrW() : results.front()));
    return result;
}

typBCResult CBeacon::UploadProfile(int* firstFlag, int* secondFlag)
{
    CStdStrW appId, userId, language;
    long companyId = 0, productId = 0;
    CFileVersionInfo* version = nullptr;
    if (!appInfo || appInfo->GetAppProfileID(&appId) != AI_OK || appInfo->GetUserProfileID(&userId) != AI_OK ||
        appInfo->GetLanguage(&language) != AI_OK || appInfo->GetCompanyID(&companyId) != AI_OK ||
        appInfo->GetProductID(&productId) != AI_OK || appInfo->GetVersionInfo(&version) != AI_OK)
        return AppInfoFailed();
    CStdStrW system;
    GetSystemVersion(&system);
    ParameterTable parameters = Authenticated();
    parameters[kAppProfileID] = appId;
    parameters[u"bsLanguage"] = language;
    parameters[u"bsOSVersion"] = system;
    parameters[u"bsProductVersion"] = ProductVersionText(version);
    parameters[u"bsUserProfileID"] = userId;
    parameters[u"nCompanyID"] = Decimal(companyId);
    parameters[u"nProductID"] = Decimal(productId);
    ResultList results;
    typBCResult result = DoTransport(u"UploadProfile", parameters, results);
    if (result != BC_OK)
        return result;
    results.resize(std::max<std::size_t>(results.size(), 3));
    if (userId.empty() && appInfo->SetUserProfileID(results[0].c_str()) != AI_OK)
        result = AppInfoFailed();
    if (firstFlag)
        *firstFlag = results[1] == u"true" ? 1 : 0;
    if (secondFlag)
        *secondFlag = results[2] == u"true" ? 1 : 0;
    return result;
}
