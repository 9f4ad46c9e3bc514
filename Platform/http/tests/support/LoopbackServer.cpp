#include "LoopbackServer.h"
#include "Platform/win32/tests/TempFolder.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace http::testing
{
namespace
{
// How often a blocked read looks whether the server is stopping.
constexpr int kPollMilliseconds = 50;
constexpr std::size_t kLargestRequest = 16 * 1024 * 1024;
constexpr unsigned char kTlsHandshakeRecord = 0x16;
} // namespace

// ---- certificates -------------------------------------------------------------------------------

Certificates::Certificates()
{
    folder = lumiotest::MakeTempFolder("http");
    if (folder.empty())
        return;
    caFile = folder + "/ca.pem";
    caKeyFile = folder + "/ca.key";
    serverCertFile = folder + "/server.pem";
    serverKeyFile = folder + "/server.key";
    otherCaFile = folder + "/other-ca.pem";
    {
        std::ofstream ext(folder + "/server.ext");
        ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
               "basicConstraints=CA:FALSE\n"
               "keyUsage=digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n";
    }
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    ok = Openssl("req -x509 " + key + " -keyout ca.key -out ca.pem -days 3 -subj '/CN=Lumio Test CA'") &&
         Openssl("req " + key + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'") &&
         Openssl("x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3 "
                 "-extfile server.ext") &&
         Openssl("req -x509 " + key + " -keyout other-ca.key -out other-ca.pem -days 3 -subj '/CN=Other CA'");
}

Certificates::~Certificates()
{
    if (!folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

bool Certificates::Openssl(const std::string& arguments) const
{
    const std::string command = "cd '" + folder + "' && openssl " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// ---- requests -----------------------------------------------------------------------------------

std::string ReceivedRequest::Header(const std::string& name) const
{
    std::size_t at = 0;
    while (at < headers.size())
    {
        std::size_t end = headers.find("\r\n", at);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(at, end - at);
        const std::size_t colon = line.find(':');
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
        {
            std::size_t from = colon + 1;
            while (from < line.size() && line[from] == ' ')
                ++from;
            return line.substr(from);
        }
        at = end + 2;
    }
    return {};
}

// ---- the server ---------------------------------------------------------------------------------

struct LoopbackServer::Tls
{
    SSL_CTX* context = nullptr;
    ~Tls()
    {
        if (context)
            SSL_CTX_free(context);
    }
};

namespace
{
// One connection, plain or TLS, whose reads give up when the server stops.
class Connection
{
public:
    Connection(int fd, SSL_CTX* context, const int& stopFd) : fd(fd), stopFd(stopFd)
    {
        timeval wait{0, kPollMilliseconds * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (context)
        {
            ssl = SSL_new(context);
            SSL_set_fd(ssl, fd);
        }
    }
    ~Connection()
    {
        if (ssl)
        {
            if (handshaken)
                SSL_shutdown(ssl);
            SSL_free(ssl);
        }
    }

    bool Stopping() const
    {
        pollfd stop{stopFd, POLLIN, 0};
        return ::poll(&stop, 1, 0) > 0;
    }

    bool Handshake()
    {
        if (!ssl)
            return true;
        while (!Stopping())
        {
            const int result = SSL_accept(ssl);
            if (result == 1)
                return handshaken = true;
            const int error = SSL_get_error(ssl, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
        }
        return false;
    }

    // Bytes read (0 at the end or when stopping).
    int Read(char* buffer, int size)
    {
        while (!Stopping())
        {
            if (ssl)
            {
                const int got = SSL_read(ssl, buffer, size);
                if (got > 0)
                    return got;
                const int error = SSL_get_error(ssl, got);
                if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                    continue;
                return 0;
            }
            const ssize_t got = ::recv(fd, buffer, size, 0);
            if (got >= 0)
                return static_cast<int>(got);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return 0;
        }
        return 0;
    }

    bool Send(const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size())
        {
            const int chunk = static_cast<int>(data.size() - sent);
            const long wrote = ssl ? SSL_write(ssl, data.data() + sent, chunk)
                                   : ::send(fd, data.data() + sent, chunk, MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // Waits until the server stops or the client goes away.
    void WaitForStop()
    {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLRDHUP, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR)
        {
        }
    }

private:
    int fd;
    const int& stopFd;
    SSL* ssl = nullptr;
    bool handshaken = false;
};

const char* StatusText(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

LoopbackServer::LoopbackServer(const Options& options)
{
    if (options.tls && options.certificates)
    {
        tls = std::make_unique<Tls>();
        tls->context = SSL_CTX_new(TLS_server_method());
        if (tls->context)
        {
            SSL_CTX_use_certificate_chain_file(tls->context, options.certificates->serverCertFile.c_str());
            SSL_CTX_use_PrivateKey_file(tls->context, options.certificates->serverKeyFile.c_str(), SSL_FILETYPE_PEM);
        }
    }
    if (::pipe2(stopPipe, O_CLOEXEC) != 0)
        return;
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer()
{
    if (stopPipe[1] >= 0)
    {
        const char stop = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(stopPipe[1], &stop, 1);
    }
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close(listener);
    for (int fd : stopPipe)
        if (fd >= 0)
            ::close(fd);
}

void LoopbackServer::SetHandler(Handler newHandler)
{
    std::lock_guard guard(lock);
    handler = std::move(newHandler);
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const
{
    std::lock_guard guard(lock);
    return requests;
}

void LoopbackServer::Serve()
{
    for (;;)
    {
        pollfd fds[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++connections;
        Answer(client);
        ::close(client);
    }
}

void LoopbackServer::Answer(int client)
{
    Connection connection(client, tls ? tls->context : nullptr, stopPipe[0]);
    if (!connection.Handshake())
        return;
    std::string data;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kLargestRequest)
    {
        const int got = connection.Read(buffer, sizeof buffer);
        if (got <= 0)
            return;
        data.append(buffer, got);
        // A TLS hello sent to a plain server: refuse it as a web server would.
        if (!tls && static_cast<unsigned char>(data[0]) == kTlsHandshakeRecord)
            return;
    }
    if (headerEnd == std::string::npos)
        return;
    ReceivedRequest request;
    const std::size_t firstLineEnd = data.find("\r\n");
    const std::string firstLine = data.substr(0, firstLineEnd);
    const std::size_t space = firstLine.find(' ');
    request.method = firstLine.substr(0, space);
    request.path = firstLine.substr(space + 1, firstLine.rfind(' ') - space - 1);
    request.headers = data.substr(firstLineEnd + 2, headerEnd - firstLineEnd - 2 + 2);
    const std::size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length)
    {
        const int got = connection.Read(buffer, sizeof buffer);
        if (got <= 0)
            return;
        request.body.append(buffer, got);
    }
    Handler current;
    {
        std::lock_guard guard(lock);
        requests.push_back(request);
        current = handler;
    }
    Reply reply = current ? current(request) : Reply{.status = 404, .contentType = "text/plain", .body = "no handler"};
    if (reply.mode == Reply::Mode::Silent)
    {
        connection.WaitForStop();
        return;
    }
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) + "\r\n";
    answer += "Content-Type: " + reply.contentType + "\r\n";
    if (!reply.noLength)
        answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& line : reply.headers)
        answer += line + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (reply.mode == Reply::Mode::Truncated)
        answer += reply.body.substr(0, reply.body.size() / 2);
    else
        answer += reply.body;
    connection.Send(answer);
}
} // namespace http::testing
