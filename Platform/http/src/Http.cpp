#include "Platform/http/Http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace http
{
namespace
{
constexpr const char* kWebSchemes = "http,https";

void InitialiseOnce()
{
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool IsTlsFailure(CURLcode code)
{
    switch (code)
    {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

struct Sink
{
    std::string* body = nullptr;
    std::FILE* file = nullptr;
    std::size_t limit = 0;
    bool cut = false;
};

size_t Write(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->file)
        return std::fwrite(data, 1, bytes, sink->file);
    if (sink->limit == 0)
    {
        sink->body->append(data, bytes);
        return bytes;
    }
    const size_t room = sink->limit - sink->body->size();
    sink->body->append(data, std::min(bytes, room));
    if (bytes <= room)
        return bytes;
    sink->cut = true;
    return 0; // less than offered ends the transfer
}

// Watches the transfer: the caller's progress sink, and the no-data time-out
// (no byte sent or received for that long), which libcurl's speed limit only
// approximates over a window of several seconds.
struct Watch
{
    const ProgressSink* sink = nullptr;
    std::chrono::steady_clock::duration noData{};
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t lastBytes = -1;
    bool timedOut = false;
    bool stopped = false;
};

int Progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* watch = static_cast<Watch*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (received + sent != watch->lastBytes)
    {
        watch->lastBytes = received + sent;
        watch->lastMove = now;
    }
    else if (now - watch->lastMove >= watch->noData)
    {
        watch->timedOut = true;
        return 1;
    }
    if (watch->sink && *watch->sink && !(*watch->sink)(received, total))
    {
        watch->stopped = true;
        return 1;
    }
    return 0;
}

Response Run(const Request& request, Sink& sink)
{
    InitialiseOnce();
    Response response;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
    {
        response.code = CURLE_FAILED_INIT;
        response.message = curl_easy_strerror(CURLE_FAILED_INIT);
        return response;
    }
    CURL* c = curl.get();
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    curl_slist* list = nullptr;
    for (const std::string& line : request.headers)
        list = curl_slist_append(list, line.c_str());
    if (request.noCache)
    {
        list = curl_slist_append(list, "Cache-Control: no-cache");
        list = curl_slist_append(list, "Pragma: no-cache");
    }
    headers.reset(list);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kWebSchemes);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kWebSchemes);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    if (!request.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (list)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    if (request.totalSeconds > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, request.totalSeconds);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, request.failOnHttpError ? 1L : 0L);
    if (request.method == Method::Post)
    {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // No byte for noDataSeconds ends the transfer.
    Watch watch{.sink = &request.progress, .noData = std::chrono::seconds(request.noDataSeconds)};
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
    CURLcode code = curl_easy_perform(c);
    if (code == CURLE_ABORTED_BY_CALLBACK && watch.timedOut)
        code = CURLE_OPERATION_TIMEDOUT;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.cut = sink.cut;
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.cut))
    {
        response.code = code;
        response.message = errorText[0] && !watch.timedOut ? errorText : curl_easy_strerror(code);
        response.tlsFailure = IsTlsFailure(code);
    }
    return response;
}
} // namespace

Response Perform(const Request& request)
{
    Response response;
    Sink sink{.body = &response.body, .limit = request.bodyLimit};
    Response result = Run(request, sink);
    result.body = std::move(response.body);
    return result;
}

Response Download(const Request& request, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        Response response;
        response.code = CURLE_WRITE_ERROR;
        response.message = "cannot create " + path;
        return response;
    }
    Sink sink{.file = file};
    Response response = Run(request, sink);
    const bool closed = std::fclose(file) == 0;
    if (!response.Failed() && !closed)
    {
        response.code = CURLE_WRITE_ERROR;
        response.message = "cannot write " + path;
    }
    if (response.Failed())
        ::unlink(path.c_str());
    return response;
}

bool IsWebUrl(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

int AbortedCode() { return CURLE_ABORTED_BY_CALLBACK; }
int TimeoutCode() { return CURLE_OPERATION_TIMEDOUT; }
int UnsupportedSchemeCode() { return CURLE_UNSUPPORTED_PROTOCOL; }
} // namespace http
