// HTTP and HTTPS requests over libcurl with OpenSSL, in place of the
// platform's Internet and URL download services.
//
// One call is one request, run to its end on the caller's thread:
//
//     http::Request request{.url = "https://host:8443/service", .method = http::Method::Post,
//                           .headers = {"SOAPAction: ns/Beacon.GetVersion"}, .body = packet};
//     http::Response reply = http::Perform(request);
//     if (reply.Failed()) ... reply.code, reply.tlsFailure, reply.message
//
// Rules every request keeps:
// - only the http and https schemes are fetched, redirects included; any
//   other scheme (file:, ftp: ...) fails with CURLE_UNSUPPORTED_PROTOCOL;
// - certificates are always checked: against the system's CA store, or the
//   CA file the request names; nothing switches the check off;
// - a proxy comes from the environment (http_proxy, https_proxy, no_proxy);
// - the connect time-out and the no-data time-out (no byte for that long)
//   always hold, so a silent server ends the request with CURLE_OPERATION_TIMEDOUT.
//
// Thread-safe: each call makes its own handle; the library is initialised once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace http
{
enum class Method
{
    Get,
    Post,
};

// Default time-outs, in seconds.
constexpr long kDefaultConnectSeconds = 60;
constexpr long kDefaultNoDataSeconds = 30;

// Answers false to stop the transfer (the request then fails with
// CURLE_ABORTED_BY_CALLBACK); total is 0 while unknown.
using ProgressSink = std::function<bool(std::int64_t received, std::int64_t total)>;

struct Request
{
    std::string url;
    Method method = Method::Get;
    // Whole header lines ("Name: value").
    std::vector<std::string> headers;
    std::string body; // sent with Post
    std::string userAgent;
    // Empty: the system's CA store.
    std::string caFile;
    long connectSeconds = kDefaultConnectSeconds;
    long noDataSeconds = kDefaultNoDataSeconds;
    // Whole-transfer limit; 0: none.
    long totalSeconds = 0;
    bool followRedirects = false;
    // An HTTP status of 400 and above fails the request (CURLE_HTTP_RETURNED_ERROR).
    bool failOnHttpError = false;
    // Ask caches on the way for a fresh answer.
    bool noCache = false;
    // Stop keeping the body after this many bytes (0: keep all); the request
    // then ends successfully with `cut` set.
    std::size_t bodyLimit = 0;
    ProgressSink progress;
};

struct Response
{
    // A CURLcode: 0 on success.
    int code = 0;
    // The system's words for the failure.
    std::string message;
    // The failure lies in TLS: a certificate that does not verify, or a
    // handshake that failed.
    bool tlsFailure = false;
    long status = 0; // the HTTP status, 0 when none arrived
    std::string body;
    bool cut = false; // the body reached bodyLimit

    bool Failed() const { return code != 0; }
};

// Runs one request and keeps its body in the response.
Response Perform(const Request& request);

// Runs one request and writes its body to the file at `path` (created or
// truncated). A failed request removes the partial file. The response's body
// stays empty.
Response Download(const Request& request, const std::string& path);

// Whether the URL's scheme is http or https (any case).
bool IsWebUrl(const std::string& url);

// libcurl's code for a transfer that a progress sink stopped, a time-out, and
// an unsupported scheme, for callers that tell them apart.
int AbortedCode();
int TimeoutCode();
int UnsupportedSchemeCode();
} // namespace http
