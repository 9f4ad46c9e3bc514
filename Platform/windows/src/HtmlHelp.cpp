// HtmlHelpW over the desktop's open call.

#include "Platform/windows/HtmlHelp.h"

#include "Platform/windows/DesktopOpen.h"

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
} // namespace

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (win::HtmlHelpHandler h = handler.load())
        return h(caller, file, command, data);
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

namespace win
{
HtmlHelpHandler SetHtmlHelpHandler(HtmlHelpHandler h) { return handler.exchange(h); }
} // namespace win
