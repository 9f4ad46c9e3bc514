// Files and addresses handed to the desktop through Qt (QDesktopServices).

#include "Platform/windows/DesktopOpen.h"
#include "QtText.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <mutex>

namespace
{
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

DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    std::lock_guard lock(openerMutex);
    DesktopOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}
} // namespace win
