// Test support: HTTP and HTTPS servers on the loopback interface, on ports
// the system picks, and a small certificate authority made with the openssl
// tool in a temporary folder. Nothing here touches the real network.
//
//     http::testing::Certificates certificates;            // CA + server certificate
//     http::testing::LoopbackServer server({.tls = true, .certificates = &certificates});
//     server.SetHandler([](const auto& request) { return http::testing::Reply{.body = "ok"}; });
//     request.url = server.Url("/path"); request.caFile = certificates.caFile;
//
// Each server answers one connection at a time on a thread of its own and
// records every request it read. The destructor stops it, also while a
// connection waits in the silent mode.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http::testing
{
// A CA, a server certificate it signed for 127.0.0.1 and localhost, and a
// second, unrelated CA; all in a temporary folder removed by the destructor.
class Certificates
{
public:
    Certificates();
    ~Certificates();
    Certificates(const Certificates&) = delete;
    Certificates& operator=(const Certificates&) = delete;

    // Runs the openssl tool in the folder; true when it exited with 0.
    bool Openssl(const std::string& arguments) const;

    std::string folder;
    std::string caFile;      // PEM
    std::string caKeyFile;
    std::string serverCertFile;
    std::string serverKeyFile;
    std::string otherCaFile; // a CA that signed nothing here
    bool ok = false;
};

struct ReceivedRequest
{
    std::string method;
    std::string path;
    std::string headers; // the header lines as received
    std::string body;
    // The value of a header (name without case), empty when missing.
    std::string Header(const std::string& name) const;
};

struct Reply
{
    enum class Mode
    {
        Normal,
        // Announces the whole body's length but sends only its first half,
        // then closes.
        Truncated,
        // Reads the request and never answers.
        Silent,
    };
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
    // Whole header lines added to the reply.
    std::vector<std::string> headers;
    Mode mode = Mode::Normal;
    // Leave Content-Length out and end the body by closing.
    bool noLength = false;
};

class LoopbackServer
{
public:
    struct Options
    {
        bool tls = false;
        const Certificates* certificates = nullptr; // with tls
    };
    explicit LoopbackServer(const Options& options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    using Handler = std::function<Reply(const ReceivedRequest&)>;
    void SetHandler(Handler handler);

    int Port() const { return port; }
    // "http://127.0.0.1:<port><path>" or https.
    std::string Url(const std::string& path) const;
    std::vector<ReceivedRequest> Requests() const;
    // TCP connections accepted so far, whether or not a request was read.
    int Connections() const { return connections.load(); }

private:
    void Serve();
    void Answer(int client);

    struct Tls;
    std::unique_ptr<Tls> tls;
    int listener = -1;
    int stopPipe[2] = {-1, -1};
    int port = 0;
    std::atomic<int> connections{0};
    std::atomic<int> currentClient{-1};
    mutable std::mutex lock;
    Handler handler;
    std::vector<ReceivedRequest> requests;
    std::thread thread;
};
} // namespace http::testing
