#include "Common/VorBeacon/Beacon.h"

#include "Documents.h"
#include "Module.h"
#include "Strings.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"

#include <cstdio>
#include <fstream>

namespace
{
using beacon::LoadText;

constexpr const char16_t* kHttpsServerValue = u"BeaconServerName";
constexpr const char16_t* kHttpServerValue = u"BeaconServerNameHTTP";
// Used when the library's own texts cannot be found either.
constexpr const char16_t* kBuiltInHttpsEndpoint = u"https://beacon.vorsystems.com/beacon/beacon.wsdl";
constexpr const char16_t* kBuiltInHttpEndpoint = u"http://beacon.vorsystems.com/beacon/beacon.wsdl";
constexpr const char* kLogFolder = "/Vor Systems";
constexpr const char* kLogName = "BeaconErrorLog.txt";

const CStdStrW& ServerName(IAppInfo* info, const WCHAR* name, const WCHAR* value, UINT defaultText,
                           const char16_t* builtIn, CStdStrW& slot)
{
    if (name && *name)
        slot = name;
    else
    {
        slot = beacon::ReadProductString(info, value);
        if (slot.empty())
            slot = LoadText(defaultText);
        if (slot.empty())
            slot = builtIn;
    }
    return slot;
}
} // namespace

void CStaticDefault::Assign(const CStaticDefault& other)
{
    status = other.status;
    path = other.path;
}

const CStdStrW& CBeaconBase::GetHTTPSSoapServerName(IAppInfo* info, const WCHAR* name)
{
    static CStdStrW slot;
    return ServerName(info, name, kHttpsServerValue, beacon::IDS_HTTPS_ENDPOINT, kBuiltInHttpsEndpoint, slot);
}

const CStdStrW& CBeaconBase::GetHTTPSoapServerName(IAppInfo* info, const WCHAR* name)
{
    static CStdStrW slot;
    return ServerName(info, name, kHttpServerValue, beacon::IDS_HTTP_ENDPOINT, kBuiltInHttpEndpoint, slot);
}

CBeaconBase::CBeaconBase(IAppInfo* info, const WCHAR* httpsServer, const WCHAR* httpServer, const WCHAR* dataFolder)
    : CBeacon(info, CStdStrW(GetHTTPSSoapServerName(info, httpsServer)).c_str(),
              CStdStrW(GetHTTPSoapServerName(info, httpServer)).c_str(), dataFolder)
{
    CStdStrW language;
    if (info)
        info->GetLanguage(&language);
    staticFolder = win32::Format(u"%s/%s", dataFolder ? dataFolder : u"", language.c_str());
    LoadStaticPageIndex(staticFolder + u"/" + beacon::kStaticIndexName);
}

// ---- documents ----------------------------------------------------------------------------------

typBCResult CBeaconBase::ParseBannerAdXML(const char*)
{
    // Banner ads are not shown by this client; callers count the download as done.
    return BC_NOTIMPLEMENTED;
}

typBCResult CBeaconBase::GetStatsXML(CStdStrW* xml)
{
    // An empty statistics document: this client counts no banner views.
    std::string text;
    beacon::AppStats().Write(text);
    if (xml)
        *xml = win32::Utf8ToUtf16(text);
    return BC_OK;
}

// ---- errors -------------------------------------------------------------------------------------

int CBeaconBase::HandleBeaconError(typBCResult result, long code, const WCHAR* routine)
{
    SetError(result, code);
    return HandleBeaconErrorSimple(routine);
}

CStdStrW CBeaconBase::GetErrorLogPath()
{
    return win32::Utf8ToUtf16(win32::UserDataDir() + kLogFolder + "/" + kLogName);
}

int CBeaconBase::HandleBeaconErrorSimple(const WCHAR* routineName)
{
    const typBCResult result = GetLastResult();
    if (result == BC_OK)
        return 1;
    const WCHAR* routine = routineName ? routineName : u"";
    const long code = GetLastCode();
    const CStdStrW text = GetLastText();
    CStdStrW message;
    if (result == BC_SERVERERROR)
    {
        const CStdStrW detail = code != 0 ? win32::Format(u"%d", static_cast<int>(code)) : text;
        message = win32::Format(LoadText(beacon::IDS_SERVER_ERROR_MESSAGE).c_str(), detail.c_str());
    }
    else
        message = LoadText(beacon::IDS_CONNECT_FAILED_MESSAGE);
    if (!GetSuppressErrorDisplay())
        MessageBoxW(nullptr, message.c_str(), LoadText(beacon::IDS_ERROR_CAPTION).c_str(), MB_OK | MB_ICONERROR);

    CStdStrW line;
    const int number = static_cast<int>(code);
    auto log = [&](UINT withCode, UINT withText) {
        line = code != 0 ? win32::Format(LoadText(withCode).c_str(), routine, number)
                         : win32::Format(LoadText(withText).c_str(), routine, text.c_str());
    };
    switch (result)
    {
    case BC_NOTIMPLEMENTED: log(beacon::IDS_LOG_NOT_IMPLEMENTED, beacon::IDS_LOG_NOT_IMPLEMENTED_TEXT); break;
    case BC_INVALIDPARAM: log(beacon::IDS_LOG_INVALID_PARAM, beacon::IDS_LOG_INVALID_PARAM_TEXT); break;
    case BC_CONNECTIONERROR: log(beacon::IDS_LOG_CONNECTION, beacon::IDS_LOG_CONNECTION_TEXT); break;
    case BC_SERVERERROR: log(beacon::IDS_LOG_SERVER, beacon::IDS_LOG_SERVER_TEXT); break;
    case BC_GENERALERROR:
        line = code != 0 ? win32::Format(LoadText(beacon::IDS_LOG_GENERAL).c_str(), routine, number,
                                         LoadText(static_cast<UINT>(code)).c_str())
                         : win32::Format(LoadText(beacon::IDS_LOG_GENERAL).c_str(), routine, 0, text.c_str());
        break;
    case BC_APPINFOERROR:
    {
        CStdStrW description;
        if (appInfo)
            appInfo->GetLastErrorDesc(&description);
        line = win32::Format(LoadText(beacon::IDS_LOG_APPINFO).c_str(), routine, number, description.c_str());
        break;
    }
    default: line = message; break;
    }
    const std::string path = win32::Utf16ToUtf8(GetErrorLogPath());
    if (std::FILE* file = std::fopen(path.c_str(), "a"))
    {
        const std::string bytes = win32::Utf16ToUtf8(line);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ClearLastError();
    return 0;
}

// ---- static pages -------------------------------------------------------------------------------

namespace
{
// The status at the start of an index line: up to six characters of an
// optional sign and digits ("%06d" as scanf reads it); nothing when there are no digits.
bool ReadIndexStatus(const std::string& line, long& status, std::size_t& used)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+'))
        negative = line[at++] == '-';
    long value = 0;
    const std::size_t firstDigit = at;
    while (at < line.size() && at < beacon::kIndexStatusWidth && line[at] >= '0' && line[at] <= '9')
        value = value * 10 + (line[at++] - '0');
    if (at == firstDigit)
        return false;
    status = negative ? -value : value;
    used = at;
    return true;
}
} // namespace

void CBeaconBase::LoadStaticPageIndex(const CStdStrW& indexPath)
{
    staticIndex.clear();
    std::ifstream in(win32::Utf16ToUtf8(indexPath), std::ios::binary);
    if (!in)
    {
        const std::size_t slash = indexPath.rfind(u'/');
        const CStdStrW folder = slash == CStdStrW::npos ? CStdStrW() : indexPath.substr(0, slash + 1);
        staticIndex.emplace(beacon::kStatusDeclined,
                            CStaticDefault(beacon::kStatusDeclined, folder + beacon::kPagesFolder + u"/" + beacon::kDeclinedPage));
        staticIndex.emplace(beacon::kStatusDefault,
                            CStaticDefault(beacon::kStatusDefault, folder + beacon::kPagesFolder + u"/" + beacon::kCannotConnectPage));
        SaveStaticPageIndex(indexPath);
        return;
    }
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > beacon::kLongestIndexLine)
            break;
        long status = 0;
        std::size_t used = 0;
        if (!ReadIndexStatus(line, status, used))
            break;
        if (status < beacon::kStatusDeclined)
            continue;
        staticIndex.emplace(status, CStaticDefault(status, win32::Utf8ToUtf16(line.substr(used))));
    }
}

int CBeaconBase::SaveStaticPageIndex(const CStdStrW& indexPath)
{
    std::string text;
    for (const auto& [status, entry] : staticIndex)
    {
        char number[32];
        std::snprintf(number, sizeof number, "%06d", static_cast<int>(status));
        text += number + win32::Utf16ToUtf8(entry.path) + "\r\n";
    }
    // Written beside and renamed over the old index, which a reader thus
    // finds whole or not at all.
    const std::string path = win32::Utf16ToUtf8(indexPath);
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return 1;
    }
    std::rename(fresh.c_str(), path.c_str());
    return 1;
}

typBCResult CBeaconBase::GetBeaconStaticURL(long status, CStdStrW* url)
{
    if (url)
        url->clear();
    auto found = staticIndex.find(status);
    if (found == staticIndex.end())
        found = staticIndex.find(beacon::kStatusDefault);
    if (found == staticIndex.end())
    {
        SetError(BC_GENERALERROR, beacon::IDS_NO_STATIC_PAGE);
        return BC_GENERALERROR;
    }
    if (url)
        *url = found->second.path;
    return BC_OK;
}

int CBeaconBase::StaticConnection(long status, CStdStrW* url)
{
    GetBeaconStaticURL(status, url);
    return HandleBeaconErrorSimple(u"GetBeaconStaticURL");
}
