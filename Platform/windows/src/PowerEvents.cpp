// logind's PrepareForSleep over Qt DBus, handed to a window as
// WM_POWERBROADCAST.

#include "Platform/windows/PowerEvents.h"

#include "Platform/windows/Message.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>

#include <atomic>

namespace
{
// Turns the system bus's sleep signal into messages posted to a window, and passes requests to
// keep the display on to the session's screen saver service. The PowerEvents constructor chooses a
// bus, connects a receiver object to the signal and records whether that worked; the destructor
// undoes exactly what was set up. SetThreadExecutionState shares no state with that class.
const char kService[] = "org.freedesktop.login1";
const char kPath[] = "/org/freedesktop/login1";
const char kInterface[] = "org.freedesktop.login1.Manager";
const char kSignal[] = "PrepareForSleep";

// Gives each private connection a name of its own: Qt keeps connections by name, and a second one
// under a name in use would be the first one again.
std::atomic<int> connectionCount{0};
} // namespace

namespace win
{
// Receives the signal on the GUI thread (Qt DBus delivers to the receiver's thread).
class PowerSignalReceiver : public QObject
{
    Q_OBJECT
public:
    explicit PowerSignalReceiver(HWND target) : window(target) {}

public Q_SLOTS:
    // logind sends true before the machine sleeps and false once it is awake. The message is
    // posted, so the signal's delivery does not wait for the window procedure.
    void prepareForSleep(bool sleeping)
    {
        PostMessageW(window, WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND, 0);
    }

private:
    HWND window;
};

struct PowerEvents::Impl
{
    std::unique_ptr<PowerSignalReceiver> receiver;
    QString connectionName;
    bool privateBus = false;
    bool listening = false;
};

PowerEvents::PowerEvents(PowerEventOptions options) : impl(std::make_unique<Impl>())
{
    impl->receiver = std::make_unique<PowerSignalReceiver>(options.window);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!options.busAddress.empty())
    {
        impl->privateBus = true;
        impl->connectionName = QStringLiteral("lumio-power-%1").arg(++connectionCount);
        bus = QDBusConnection::connectToBus(QString::fromStdString(options.busAddress), impl->connectionName);
    }
    // Without a bus the object still stands, with `listening` false; the destructor then has at
    // most a private connection name to drop.
    if (!bus.isConnected())
        return;
    // The service name makes Qt (and the bus's match rule) take the signal
    // only from the name's owner.
    impl->listening = bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                  QLatin1String(kSignal), impl->receiver.get(), SLOT(prepareForSleep(bool)));
    if (impl->listening && bus.interface())
    {
        // A round trip: the bus has taken the subscription before this returns.
        bus.interface()->call(QStringLiteral("GetId"));
    }
}

PowerEvents::~PowerEvents()
{
    // Closing the private connection ends its subscription too. The system bus connection is
    // shared by the whole process, so there only this receiver's slot is taken off.
    if (impl->privateBus)
        QDBusConnection::disconnectFromBus(impl->connectionName);
    else if (impl->listening)
        QDBusConnection::systemBus().disconnect(QLatin1String(kService), QLatin1String(kPath),
                                                QLatin1String(kInterface), QLatin1String(kSignal),
                                                impl->receiver.get(), SLOT(prepareForSleep(bool)));
}

bool PowerEvents::IsListening() const
{
    return impl->listening;
}
} // namespace win

#include "PowerEvents.moc"

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags)
{
    if (!(flags & (ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED | ES_CONTINUOUS)))
        return 0;
    if (flags & ES_DISPLAY_REQUIRED)
    {
        // The call is not waited for and its reply is dropped, so a slow screen saver service
        // cannot hold up the caller.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("SimulateUserActivity")));
    }
    return flags;
}
