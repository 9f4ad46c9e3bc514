// win::test::PrivateBus: a dbus-daemon of the test's own, and signals sent on it.

#include "Platform/windows/TestHarness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win::test
{
PrivateBus::PrivateBus()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumio-bus-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    folder = pattern;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string listen = "--address=unix:dir=" + folder;
    std::vector<std::string> argv{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", listen};
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "dbus-daemon", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0)
    {
        ::close(fds[0]);
        return;
    }
    pid = child;
    // The daemon prints its address once it listens: read up to the line's end.
    std::string line;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fds[0]);
    address = line;
}

namespace
{
QString ConnectionName(size_t index)
{
    return QStringLiteral("lumio-test-bus-%1-%2").arg(::getpid()).arg(index);
}
} // namespace

PrivateBus::~PrivateBus()
{
    for (size_t i = 0; i < owners.size(); ++i)
        QDBusConnection::disconnectFromBus(ConnectionName(i));
    if (pid > 0)
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    if (!folder.empty())
    {
        std::error_code e;
        std::filesystem::remove_all(folder, e);
    }
}

bool PrivateBus::Own(const std::string& name)
{
    if (address.empty())
        return false;
    for (const std::string& owner : owners)
    {
        if (owner == name)
            return true;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), ConnectionName(owners.size()));
    owners.push_back(name);
    if (!bus.isConnected())
        return false;
    return name.empty() || bus.registerService(QString::fromStdString(name));
}

bool PrivateBus::EmitBool(const std::string& owner, const std::string& path, const std::string& interface,
                          const std::string& member, bool value)
{
    if (!Own(owner))
        return false;
    const size_t index = static_cast<size_t>(std::find(owners.begin(), owners.end(), owner) - owners.begin());
    QDBusConnection bus(ConnectionName(index));
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromStdString(path), QString::fromStdString(interface),
                                                     QString::fromStdString(member));
    signal << value;
    if (!bus.send(signal))
        return false;
    // The bus answers in order: once this reply is here, the signal was routed.
    const QDBusMessage reply = bus.interface()->call(QStringLiteral("GetId"));
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace win::test
