// win::test::PrivateBus: a dbus-daemon of the test's own, and signals sent on it.

#include "Platform/windows/TestHarness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win::test
{
namespace
{
// Answers and records the method calls to its object paths.
class CallRecorder : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        std::string line = (message.interface() + QStringLiteral(".") + message.member()).toStdString();
        for (const QVariant& argument : message.arguments())
        {
            const QStringList texts = argument.canConvert<QStringList>() ? argument.toStringList()
                                                                           : QStringList{argument.toString()};
            for (const QString& text : texts)
                line += " " + text.toStdString();
        }
        {
            std::lock_guard hold(lock);
            calls.push_back(line);
        }
        connection.send(message.createReply());
        return true;
    }
    mutable std::mutex lock;
    std::vector<std::string> calls;
};
} // namespace

struct PrivateBus::Recorder
{
    QThread thread;
    CallRecorder* object = nullptr; // lives on the thread, deleted as it ends
    QString connectionName;
};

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
    if (recorder)
    {
        QDBusConnection(recorder->connectionName).unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(recorder->connectionName);
        recorder->thread.quit();
        recorder->thread.wait();
        delete recorder->object;
        recorder.reset();
    }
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
bool PrivateBus::RecordCalls(const std::string& name)
{
    if (address.empty() || recorder)
        return false;
    recorder = std::make_unique<Recorder>();
    recorder->connectionName = QStringLiteral("lumio-test-recorder-%1").arg(::getpid());
    recorder->object = new CallRecorder;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), recorder->connectionName);
    if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/"), recorder->object, QDBusConnection::SubPath))
        return false;
    // Registered here, served on the thread: calls are answered while this
    // thread waits in a call of its own.
    recorder->thread.start();
    recorder->object->moveToThread(&recorder->thread);
    return bus.registerService(QString::fromStdString(name));
}

std::vector<std::string> PrivateBus::RecordedCalls() const
{
    if (!recorder || !recorder->object)
        return {};
    std::lock_guard hold(recorder->object->lock);
    return recorder->object->calls;
}
} // namespace win::test
