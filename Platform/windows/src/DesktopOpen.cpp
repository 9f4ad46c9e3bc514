// Files and addresses handed to the desktop through Qt (QDesktopServices).

#include "Platform/windows/DesktopOpen.h"
#include "QtText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <mutex>

namespace
{
// Opens files, folders and web or mail addresses outside the program. The open calls check their
// input, turn it into a QUrl and pass it to Hand, which gives it to an installed opener function
// or, without one, to QDesktopServices. Revealing a file first asks the file manager over D-Bus
// and falls back to opening the folder. The opener and the bus address are shared state, each read
// and written under its own mutex.
std::mutex openerMutex;
win::DesktopOpener& Opener()
{
    static win::DesktopOpener opener;
    return opener;
}

BOOL Hand(const QUrl& url)
{
    if (!url.isValid())
        return FALSE;
    QString text = url.toString(QUrl::FullyEncoded);
    win::DesktopOpener opener;
    {
        // The opener is copied under the lock and called after it, so an opener that itself calls
        // SetDesktopOpener does not deadlock on this non-recursive mutex.
        std::lock_guard lock(openerMutex);
        opener = Opener();
    }
    if (opener)
        return opener(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())))
                   ? TRUE
                   : FALSE;
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}
} // namespace

namespace win
{
bool IsOpenableUrl(LPCWSTR url)
{
    if (!url)
        return false;
    std::u16string text(url);
    size_t colon = text.find(u':');
    // Something must follow the colon, so a bare "mailto:" is refused.
    if (colon == std::u16string::npos || colon + 1 >= text.size())
        return false;
    std::u16string scheme = text.substr(0, colon);
    for (auto& c : scheme)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

BOOL OpenFileExternally(LPCWSTR path)
{
    if (!path || path[0] != u'/')
        return FALSE;
    return Hand(QUrl::fromLocalFile(Q(path)));
}

namespace
{
std::mutex busMutex;
std::string& FileManagerBus()
{
    static std::string address;
    return address;
}
constexpr int kShowItemsTimeout = 5000; // milliseconds a file manager has to answer
} // namespace

void SetFileManagerBusAddress(const std::string& address)
{
    std::lock_guard lock(busMutex);
    FileManagerBus() = address;
}

BOOL RevealFileExternally(LPCWSTR path)
{
    if (!path || path[0] != u'/')
        return FALSE;
    std::string address;
    {
        std::lock_guard lock(busMutex);
        address = FileManagerBus();
    }
    const QString name = QStringLiteral("lumio-file-manager");
    // An empty address means the shared session bus; otherwise a private connection is made under
    // a name, which the disconnect below needs.
    QDBusConnection bus = address.empty() ? QDBusConnection::sessionBus()
                                          : QDBusConnection::connectToBus(QString::fromStdString(address), name);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    bool shown = false;
    // The service counts if it is running already or if the bus can start it on demand.
    if (bus.isConnected() && bus.interface() &&
        (bus.interface()->isServiceRegistered(service).value() ||
         bus.interface()->activatableServiceNames().value().contains(service)))
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(Q(path)).toString(QUrl::FullyEncoded)} << QString();
        // An error reply or a timeout is not a ReplyMessage, so both lead to the folder fallback.
        shown = bus.call(call, QDBus::Block, kShowItemsTimeout).type() == QDBusMessage::ReplyMessage;
    }
    if (!address.empty())
        QDBusConnection::disconnectFromBus(name);
    if (shown)
        return TRUE;
    std::u16string folder(path);
    const size_t slash = folder.rfind(u'/');
    // "/a.txt" gives "/", as cutting at slash 0 would leave an empty path; "/home/x/a.txt" gives
    // "/home/x".
    folder = slash == 0 ? std::u16string(u"/") : folder.substr(0, slash);
    return OpenFileExternally(folder.c_str());
}

BOOL OpenUrlExternally(LPCWSTR url)
{
    if (!IsOpenableUrl(url))
        return FALSE;
    QUrl parsed(Q(url), QUrl::StrictMode);
    if (!parsed.isValid())
        return FALSE;
    // The parsed scheme must still be one of the three.
    QString scheme = parsed.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https") && scheme != QStringLiteral("mailto"))
        return FALSE;
    return Hand(parsed);
}

// Returns the previous opener so a caller can put it back; an empty one restores QDesktopServices.
DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    std::lock_guard lock(openerMutex);
    DesktopOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}
} // namespace win
