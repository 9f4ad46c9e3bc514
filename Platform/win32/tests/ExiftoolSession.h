// exiftool, the metadata peer of many tests, kept running for the test
// process (-stay_open): each run's arguments go to it as lines of its
// argument file and its answer comes back up to a numbered "{ready}". A run
// costs a few milliseconds instead of a new Perl interpreter loading the
// whole ExifTool library (a fifth of a second and more on a busy machine),
// with the same arguments, output, messages and exit status.
//
// The folders' peer helpers (Shell, Output) run their commands through
// PeerSystem and PeerOutput: a plain "exiftool ..." command runs in the
// session, anything else the shell would act on runs as before.
#pragma once

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumiotest
{
// What a run printed, and how it ended (exiftool's exit status: 0 success,
// 1 an error, 2 no file matched a condition).
struct PeerResult
{
    int status = -1;
    std::string out;
    std::string err;
};

// The words of a shell command made of plain words and single-quoted parts
// ('it'\''s' as the tests quote); false where the shell would do more with it
// (variables, globs, pipes, redirections, double quotes, comments, braces).
inline bool SplitPlainCommand(const std::string& command, std::vector<std::string>& words)
{
    words.clear();
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i)
    {
        const char c = command[i];
        if (c == ' ' || c == '\t')
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else if (c == '\'')
        {
            const std::size_t end = command.find('\'', i + 1);
            if (end == std::string::npos)
                return false;
            word.append(command, i + 1, end - i - 1);
            inWord = true;
            i = end;
        }
        else if (c == '\\' && i + 1 < command.size() && command[i + 1] != '\n')
        {
            word.push_back(command[++i]);
            inWord = true;
        }
        else if (std::strchr("\"$`|&;<>()*?[]{}~!\n\\", c) || (c == '#' && !inWord) || (c == '=' && words.empty()))
        {
            return false;
        }
        else
        {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return !words.empty();
}

class ExiftoolSession
{
public:
    // The session of this process (made at its first use, ended at exit).
    static ExiftoolSession& OfThisProcess()
    {
        static ExiftoolSession session;
        return session;
    }
    ~ExiftoolSession() { Stop(); }
    ExiftoolSession(const ExiftoolSession&) = delete;
    ExiftoolSession& operator=(const ExiftoolSession&) = delete;

    // One run with `arguments` (without the program's name); false when the
    // session cannot take them (a forked child, arguments only a command
    // line can carry, no exiftool), and the caller runs the program itself.
    bool Run(const std::vector<std::string>& arguments, PeerResult& result)
    {
        if (::getpid() != owner_ || !Acceptable(arguments))
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        // Relative paths and the environment exiftool reads (TZ, say) are the
        // session's own: a change of either starts a new one.
        const std::string context = Context();
        if (pid_ > 0 && context != context_)
            Stop();
        if (pid_ <= 0 && !Start())
            return false;
        context_ = context;
        const std::string number = std::to_string(++serial_);
        const std::string statusMark = "{status" + number + " ";
        const std::string readyMark = "{ready" + number + "}\n";
        std::string request;
        for (const std::string& a : arguments)
            request += a + "\n";
        request += "-echo4\n" + statusMark + "${status}}\n-execute" + number + "\n";
        if (!WriteAll(request))
        {
            Stop();
            return false;
        }
        std::string out, err;
        std::size_t statusAt = std::string::npos;
        bool ready = false;
        while (!ready || statusAt == std::string::npos || err.find('\n', statusAt) == std::string::npos)
        {
            pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                Stop();
                return false;
            }
            for (int k = 0; k < 2; ++k)
            {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[65536];
                const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) // exiftool ended: the caller runs it afresh
                {
                    Stop();
                    return false;
                }
                (k == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            }
            ready = out.size() >= readyMark.size() &&
                    out.compare(out.size() - readyMark.size(), readyMark.size(), readyMark) == 0;
            statusAt = err.rfind(statusMark);
        }
        out.resize(out.size() - readyMark.size());
        result.status = std::atoi(err.c_str() + statusAt + statusMark.size());
        err.resize(statusAt);
        result.out = std::move(out);
        result.err = std::move(err);
        return true;
    }

private:
    ExiftoolSession() = default;

    // Arguments an argument file carries as a command line does, for one run:
    // no line breaks, no white space at either end and no "#" first (the file
    // trims the one and takes the other for a comment), no standard input,
    // and none of the options that steer the session or the whole program.
    static bool Acceptable(const std::vector<std::string>& arguments)
    {
        for (const std::string& a : arguments)
        {
            if (a.empty() || a == "-" || a.find('\n') != std::string::npos || a.front() == '#' ||
                std::isspace(static_cast<unsigned char>(a.front())) ||
                std::isspace(static_cast<unsigned char>(a.back())))
                return false;
            std::string option = a;
            for (char& c : option)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (option.rfind("-execute", 0) == 0 || option.rfind("-@", 0) == 0)
                return false;
            for (const char* steering : {"-stay_open", "-common_args", "-config", "-k", "-pause"})
                if (option == steering)
                    return false;
        }
        return true;
    }

    static std::string Context()
    {
        std::string context;
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            context = cwd;
        for (char** e = environ; e && *e; ++e)
            (context += '\n') += *e;
        return context;
    }

    bool Start()
    {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(out, O_CLOEXEC) != 0)
        {
            Close(in);
            return false;
        }
        if (::pipe2(err, O_CLOEXEC) != 0)
        {
            Close(in);
            Close(out);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        char program[] = "exiftool", stay[] = "-stay_open", yes[] = "True", file[] = "-@", standardInput[] = "-";
        char* argv[] = {program, stay, yes, file, standardInput, nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        if (spawned != 0)
        {
            ::close(in[1]);
            ::close(out[0]);
            ::close(err[0]);
            return false;
        }
        pid_ = pid;
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        return true;
    }

    void Stop()
    {
        if (pid_ <= 0 || ::getpid() != owner_)
            return;
        (void)WriteAll("-stay_open\nFalse\n");
        ::close(in_);
        ::close(out_);
        ::close(err_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Writes to the session without a SIGPIPE when it has ended.
    bool WriteAll(const std::string& text)
    {
        sigset_t pipe, before;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
        bool ok = true;
        for (std::size_t done = 0; ok && done < text.size();)
        {
            const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR)
                ok = false;
        }
        if (!ok)
        {
            const timespec none{0, 0};
            while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE)
            {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return ok;
    }

    static void Close(int (&fds)[2])
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    std::mutex lock_;
    const pid_t owner_ = ::getpid();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    unsigned serial_ = 0;
    std::string context_;
};

// Runs a plain "exiftool ..." command (see SplitPlainCommand) in the session;
// false for any other command, which the caller gives to the shell.
inline bool RunExiftoolCommand(const std::string& command, PeerResult& result)
{
    std::vector<std::string> words;
    if (!SplitPlainCommand(command, words) || (words[0] != "exiftool" && words[0] != "/usr/bin/exiftool"))
        return false;
    words.erase(words.begin());
    return ExiftoolSession::OfThisProcess().Run(words, result);
}

// The streams a command's last words send to /dev/null (">/dev/null 2>&1",
// "2>/dev/null", ">/dev/null" in any order), taken off the command.
struct NullStreams
{
    bool out = false;
    bool err = false;
};
inline std::string WithoutNullRedirections(std::string command, NullStreams& dropped)
{
    dropped = NullStreams{};
    for (bool more = true; more;)
    {
        more = false;
        const struct
        {
            const char* words;
            bool out, err;
        } endings[] = {{" >/dev/null 2>&1", true, true}, {" 1>/dev/null 2>&1", true, true},
                       {" 2>/dev/null", false, true},     {" >/dev/null", true, false},
                       {" 1>/dev/null", true, false}};
        for (const auto& e : endings)
        {
            const std::size_t n = std::strlen(e.words);
            if (command.size() > n && command.compare(command.size() - n, n, e.words) == 0)
            {
                command.resize(command.size() - n);
                dropped.out = dropped.out || e.out;
                dropped.err = dropped.err || e.err;
                more = true;
                break;
            }
        }
    }
    return command;
}

// The commands " && " joins, where each is a plain command (see
// SplitPlainCommand; a redirection of its streams to /dev/null allowed) that
// leaves the shell as it found it (no cd, export, umask ...), at least one of
// them exiftool; none otherwise.
inline std::vector<std::string> JoinedPeerCommands(const std::string& command)
{
    std::vector<std::string> parts;
    bool quoted = false, exiftool = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= command.size(); ++i)
    {
        const bool end = i == command.size();
        if (!end && command[i] == '\'')
            quoted = !quoted;
        if (!end && (quoted || command.compare(i, 4, " && ") != 0))
            continue;
        parts.push_back(command.substr(from, i - from));
        from = i + 4;
        i += 3;
    }
    if (quoted || parts.size() < 2)
        return {};
    for (const std::string& part : parts)
    {
        NullStreams dropped;
        std::vector<std::string> words;
        if (!SplitPlainCommand(WithoutNullRedirections(part, dropped), words))
            return {};
        for (const char* keeps : {"cd", "pushd", "popd", "export", "unset", "umask", "ulimit", "set", "source", ".",
                                  "eval", "exec", "alias", "trap", "shopt", "readonly", "declare", "local"})
            if (words[0] == keeps)
                return {};
        exiftool = exiftool || words[0] == "exiftool" || words[0] == "/usr/bin/exiftool";
    }
    return exiftool ? parts : std::vector<std::string>{};
}

// A peer command's exit status as std::system gives it, exiftool's in the
// session; quiet drops what it prints (as " >/dev/null 2>&1" would).
// Streams the command sends to /dev/null at its end are dropped likewise;
// of plain commands joined by " && " each runs as long as those before it
// succeeded, as the shell would, the exiftool ones in the session.
inline int PeerSystem(const std::string& command, bool quiet)
{
    if (const std::vector<std::string> parts = JoinedPeerCommands(command); !parts.empty())
    {
        int status = 0;
        for (const std::string& part : parts)
            if (status = PeerSystem(part, quiet); !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                break;
        return status;
    }
    NullStreams dropped;
    PeerResult peer;
    if (!RunExiftoolCommand(WithoutNullRedirections(command, dropped), peer))
        return std::system((quiet ? command + " >/dev/null 2>&1" : command).c_str());
    if (!quiet && !dropped.out)
    {
        std::fwrite(peer.out.data(), 1, peer.out.size(), stdout);
        std::fflush(stdout);
    }
    if (!quiet && !dropped.err)
        std::fwrite(peer.err.data(), 1, peer.err.size(), stderr);
    return W_EXITCODE(peer.status, 0);
}

// What a peer command writes to its standard output (its messages dropped,
// or left to go to the test's) and, where asked, its exit status (-1 when it
// did not exit).
inline std::string PeerOutput(const std::string& command, int* exitStatus = nullptr, bool dropMessages = true)
{
    PeerResult peer;
    NullStreams dropped;
    if (RunExiftoolCommand(WithoutNullRedirections(command, dropped), peer))
    {
        if (!dropMessages && !dropped.err)
            std::fwrite(peer.err.data(), 1, peer.err.size(), stderr);
        if (exitStatus)
            *exitStatus = peer.status;
        return dropped.out ? std::string() : peer.out;
    }
    std::string out;
    FILE* p = ::popen((dropMessages ? command + " 2>/dev/null" : command).c_str(), "r");
    if (!p)
    {
        if (exitStatus)
            *exitStatus = -1;
        return out;
    }
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    const int status = ::pclose(p);
    if (exitStatus)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}
} // namespace lumiotest
