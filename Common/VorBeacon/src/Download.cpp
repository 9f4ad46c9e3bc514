#include "Common/VorBeacon/Beacon.h"

#include "Module.h"
#include "Strings.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/http/Http.h"
#include "Platform/win32/Format.h"

namespace
{
constexpr int kByteSizeChars = 260;

std::u16string ByteSize(LONGLONG count)
{
    WCHAR text[kByteSizeChars] = {};
    FormatByteSize(beacon::ResourceModule(), count, text, kByteSizeChars);
    return text;
}
} // namespace

typBCResult CBeacon::DownloadURL(const WCHAR* url, const WCHAR* file, CDownloadURLCallback* callback)
{
    const CStdStrW address = url ? url : u"";
    if (address.empty())
        return BC_OK;
    const CStdStrW target = file ? file : u"";
    http::Request request{.url = beacon::Narrow(address),
                          .userAgent = "VorBeacon",
                          .connectSeconds = static_cast<long>(
                              beacon::ReadProductDword(appInfo, u"BeaconConnectTimeout", http::kDefaultConnectSeconds)),
                          .noDataSeconds = static_cast<long>(
                              beacon::ReadProductDword(appInfo, u"BeaconNoDataTimeout", http::kDefaultNoDataSeconds)),
                          .followRedirects = true,
                          .failOnHttpError = true};
    const std::u16string caFile = beacon::ReadProductString(appInfo, u"BeaconCAFile");
    request.caFile = beacon::Narrow(caFile);
    if (callback)
        request.progress = [callback](std::int64_t received, std::int64_t total) {
            return callback->OnProgress(static_cast<ULONG>(received), static_cast<ULONG>(total), 0, nullptr) != E_ABORT;
        };
    const http::Response response = http::Download(request, beacon::Narrow(target));
    if (!response.Failed() || response.code == http::AbortedCode())
        return BC_OK;
    SetErrorString(BC_CONNECTIONERROR,
                   win32::Format(beacon::LoadText(beacon::IDS_DOWNLOAD_FAILED).c_str(), address.c_str(), target.c_str(),
                                 static_cast<unsigned>(response.code))
                       .c_str());
    return BC_CONNECTIONERROR;
}

CDownloadURLCallback::CDownloadURLCallback(CProgressWindow* window) : window(window) {}

CDownloadURLCallback::~CDownloadURLCallback() = default;

HRESULT CDownloadURLCallback::OnProgress(ULONG received, ULONG total, ULONG, const WCHAR*)
{
    if (!window)
        return S_OK;
    window->PumpMessages();
    if (window->cancelled_)
        return E_ABORT;
    const std::u16string got = ByteSize(received);
    std::u16string message;
    if (total != 0)
        message = win32::Format(beacon::LoadText(beacon::IDS_DOWNLOADED_OF).c_str(), got.c_str(), ByteSize(total).c_str());
    else
        message = win32::Format(beacon::LoadText(beacon::IDS_DOWNLOADED_UNKNOWN).c_str(), got.c_str());
    window->SetText(message.c_str());
    window->SetSubRange(0, static_cast<int>(total), static_cast<int>(total));
    if (total != 0)
        window->SetPos(static_cast<int>(received), static_cast<int>(total));
    else
        window->SetPos(0, 0);
    return S_OK;
}
