// HtmlHelpW over the desktop's open call.

#include "Platform/windows/HtmlHelp.h"

#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/win32/UserFolders.h"

#include <atomic>
#include <string>
#include <sys/stat.h>

#include "Platform/win32/Utf.h"

namespace
{
std::atomic<win::HtmlHelpHandler> handler{nullptr};

bool IsFolder(const std::u16string& path)
{
    struct stat st{};
    return stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::u16string& path)
{
    struct stat st{};
    return stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

// The help file of a bare name is looked for beside the program.
std::u16string Resolved(const std::u16string& file)
{
    if (file.empty() || file[0] == u'/')
        return file;
    return win32::Utf8ToUtf16(win32::ProgramDir()) + u"/" + file;
}

// A help file that is not installed is said so, as the help viewer does,
// rather than left to a desktop that opens nothing.
void SayNotInstalled(HWND caller, const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const std::u16string text = u"The help file \"" + name + u"\" is not installed.";
    // Asked without an owner (a dialog's Help button), the box is owned by
    // the window the user works in, so that it comes above it.
    MessageBoxW(caller ? caller : GetActiveWindow(), text.c_str(), u"Help", MB_OK | MB_ICONINFORMATION);
}
} // namespace

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (win::HtmlHelpHandler h = handler.load())
        return h(caller, file, command, data);
    return win::DesktopHtmlHelp(caller, file, command, data);
}

namespace win
{
HWND DesktopHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (!file || !*file || command == HH_CLOSE_ALL)
        return nullptr;
    std::u16string base(file), topic;
    if (size_t split = base.find(u"::"); split != std::u16string::npos)
    {
        topic = base.substr(split + 2);
        base.resize(split);
    }
    if (command == HH_DISPLAY_TOPIC && data)
        topic = reinterpret_cast<LPCWSTR>(data);
    BOOL shown = FALSE;
    if (win::IsOpenableUrl(base.c_str()))
        shown = win::OpenUrlExternally((base + topic).c_str());
    else if (base.find(u':') != std::u16string::npos && base[0] != u'/')
        shown = FALSE; // an address with a scheme that is not taken
    else if (!Exists(base = Resolved(base)))
        SayNotInstalled(caller, base);
    else if (!topic.empty() && IsFolder(base))
    {
        // Help as a folder of pages: the topic is a page in it.
        if (topic[0] != u'/')
            topic.insert(topic.begin(), u'/');
        bool climbs = topic.find(u"/../") != std::u16string::npos ||
                      (topic.size() >= 3 && topic.compare(topic.size() - 3, 3, u"/..") == 0);
        shown = !climbs && win::OpenFileExternally((base + topic).c_str());
    }
    else
        shown = win::OpenFileExternally(base.c_str());
    if (!shown)
        return nullptr;
    return caller ? caller : reinterpret_cast<HWND>(static_cast<ULONG_PTR>(1));
}

HtmlHelpHandler SetHtmlHelpHandler(HtmlHelpHandler h) { return handler.exchange(h); }
} // namespace win
