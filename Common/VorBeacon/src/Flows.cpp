#include "Common/VorBeacon/Beacon.h"

#include "Module.h"
#include "Strings.h"

#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
// Reply flags the library acts on.
constexpr DWORD kFlagStaticPages = 0x02;
constexpr DWORD kFlagBannerAds = 0x04;
constexpr DWORD kFlagUploadStats = 0x08;
constexpr DWORD kFlagProductInfo = 0x10;
constexpr DWORD kFlagNoPage = 0x100;

// Statuses with a meaning in the flows.
constexpr long kStatusDeclined = -1;
constexpr long kStatusLists = 22;
constexpr long kStatusNewsletter = 25;

// The steps of the progress bars.
constexpr int kStandardSteps = 6;
constexpr int kListSteps = 3;
constexpr int kNewsletterSteps = 2;
constexpr int kUploadStepsSkipped = 4;

constexpr const char16_t* kBypassValue = u"BypassBeaconConnect";
constexpr const char* kTempPrefix = "Vor";

bool RunsPagesAgain(long status) { return status == 1 || status == 2 || status == 3 || status == 16; }

// The progress calls of a flow, each doing nothing without a progress object.
class FlowProgress
{
public:
    FlowProgress(IProgress* progress, int steps) : progress(progress)
    {
        if (!progress)
            return;
        const std::u16string title = beacon::LoadText(beacon::IDS_PROGRESS_TITLE);
        const std::u16string message = beacon::LoadText(beacon::IDS_PROGRESS_MESSAGE);
        progress->Begin(title.c_str(), 0, steps, 1, message.c_str(), TRUE);
        progress->Show();
    }
    ~FlowProgress()
    {
        if (progress)
            progress->Hide();
    }
    FlowProgress(const FlowProgress&) = delete;
    FlowProgress& operator=(const FlowProgress&) = delete;

    // Steps while the running result is 1: a cancel makes it 0.
    void StepWhile(int& result, int count = 1)
    {
        if (progress && result == 1)
            result = progress->Step(count) ? 1 : 0;
    }
    // Steps whenever there is a progress object; its answer becomes the result.
    void StepAlways(int& result)
    {
        if (progress)
            result = progress->Step(1) ? 1 : 0;
    }

private:
    IProgress* progress;
};

// The path of a new, empty temporary file named "Vor..." in the temporary folder.
std::string NewTempFile()
{
    std::string pattern = win32::UserTempDir() + "/" + kTempPrefix + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}
} // namespace

int CBeaconBase::StandardConnection(IProgress* progress, long status, long source, CStdStrW* url, int* exchanged,
                                    DWORD* replyFlags, int* pageFound, int force, int noQuestion)
{
    int exchangedLocal = 0, foundLocal = 0;
    DWORD flagsLocal = 0;
    CStdStrW urlLocal;
    int& done = exchanged ? *exchanged : exchangedLocal;
    int& found = pageFound ? *pageFound : foundLocal;
    DWORD& flags = replyFlags ? *replyFlags : flagsLocal;
    CStdStrW& page = url ? *url : urlLocal;

    found = 0;
    int result = 1;
    int agreed = 1;
    int upload = 1;
    int declined = 0;
    if (!GetHasConnected())
    {
        agreed = noQuestion ? 1 : AskToConnect();
        if (agreed)
            done = 0;
        else
        {
            upload = 0;
            declined = 1;
            status = kStatusDeclined;
        }
    }
    else if (done)
    {
        upload = 0;
        if (RunsPagesAgain(status))
            force = 1;
    }
    if (!force && done)
        return 1;

    FlowProgress steps(progress, kStandardSteps);
    if (agreed && upload)
    {
        UploadProfileEx2(status, &flags);
        result = HandleBeaconErrorSimple(u"UploadProfileEx");
    }
    else
        flags = 0;
    steps.StepWhile(result);

    const bool pageWanted = result == 1 && !(flags & kFlagNoPage);
    if (result == 1 && agreed && pageWanted)
    {
        const typBCResult got = GetBeaconURLEx(status, source, &page);
        result = HandleBeaconErrorSimple(u"GetBeaconURLEx");
        if (got == BC_OK && result == 1 && status != kStatusDeclined)
            found = 1;
        steps.StepWhile(result);
    }
    if ((result == 0 || !agreed) && pageWanted)
    {
        agreed = 0;
        const typBCResult got = GetBeaconStaticURL(status, &page);
        result = HandleBeaconErrorSimple(u"GetBeaconStaticURL");
        if (got == BC_OK && (declined || status != kStatusDeclined))
            found = 1;
        steps.StepWhile(result);
    }
    if (agreed && upload)
    {
        if (result == 1 && (flags & kFlagProductInfo))
        {
            DWORD extra = 0;
            UploadProductInfoEx(&extra);
            result = HandleBeaconErrorSimple(u"UploadProductInfoEx");
            flags |= extra;
        }
        steps.StepWhile(result);
        if (result == 1 && (flags & kFlagUploadStats))
        {
            UploadStats();
            result = HandleBeaconErrorSimple(u"UploadStats");
        }
        steps.StepWhile(result);
        if (result == 1 && (flags & kFlagStaticPages))
        {
            GetStaticPages();
            result = HandleBeaconErrorSimple(u"GetStaticPages");
        }
        else
            flags &= ~kFlagStaticPages;
        steps.StepAlways(result);
        if (result == 1 && (flags & kFlagBannerAds))
        {
            // The banner list is not parsed here: its "not implemented" records
            // no error, so the step counts as done.
            GetBannerAds();
            result = HandleBeaconErrorSimple(u"GetBannerAds");
        }
        else
            flags &= ~kFlagBannerAds;
        steps.StepAlways(result);
    }
    else
        steps.StepWhile(result, kUploadStepsSkipped);
    if (result == 1 && pageWanted)
        done = 1;
    return result;
}

int CBeaconBase::GetList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion, bool services)
{
    if (!GetHasConnected() && !noQuestion && !AskToConnect())
        return 0;
    DWORD flagsLocal = 0;
    DWORD& flags = replyFlags ? *replyFlags : flagsLocal;
    CStdStrW listLocal;
    CStdStrW& text = list ? *list : listLocal;
    const WCHAR* flow = services ? u"CBeaconBase::GetServiceList" : u"CBeaconBase::GetProductList";

    FlowProgress steps(progress, kListSteps);
    UploadProfileEx2(kStatusLists, &flags);
    int result = HandleBeaconErrorSimple(u"UploadProfileEx2");
    steps.StepWhile(result);
    if (result == 1)
    {
        if (services)
            SendGetServiceList(&text);
        else
            SendGetProductList(&text);
        result = HandleBeaconErrorSimple(services ? u"SendGetServiceListXML" : u"SendGetProductListXML");
        steps.StepWhile(result);
    }
    if (result == 1 && text.find_first_of(u"<>") == CStdStrW::npos)
    {
        // The reply names a file that holds the list, in UTF-8.
        const std::string temp = NewTempFile();
        DownloadURL(text.c_str(), win32::Utf8ToUtf16(temp).c_str(), nullptr);
        result = HandleBeaconErrorSimple(u"DownloadURL");
        std::ifstream in(temp, std::ios::binary);
        if (!in)
        {
            SetErrorString(BC_GENERALERROR, win32::SystemErrorText(static_cast<DWORD>(errno)).c_str());
            result = HandleBeaconErrorSimple(flow);
        }
        else
        {
            std::stringstream bytes;
            bytes << in.rdbuf();
            text = win32::Utf8ToUtf16(bytes.str());
            in.close();
            ::unlink(temp.c_str());
        }
        steps.StepWhile(result);
    }
    return result;
}

int CBeaconBase::GetServiceList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion)
{
    return GetList(progress, list, replyFlags, noQuestion, /*services=*/true);
}

int CBeaconBase::GetProductList(IProgress* progress, CStdStrW* list, DWORD* replyFlags, int noQuestion)
{
    return GetList(progress, list, replyFlags, noQuestion, /*services=*/false);
}

int CBeaconBase::UploadNewsletterXML(IProgress* progress, const WCHAR* signupXml, DWORD* replyFlags, int noQuestion)
{
    if (!GetHasConnected() && !noQuestion && !AskToConnect())
        return 0;
    DWORD flagsLocal = 0;
    FlowProgress steps(progress, kNewsletterSteps);
    UploadProfileEx2(kStatusNewsletter, replyFlags ? replyFlags : &flagsLocal);
    int result = HandleBeaconErrorSimple(u"UploadProfileEx2");
    steps.StepWhile(result);
    if (result == 1)
    {
        UploadNewsLetterSignup(signupXml);
        result = HandleBeaconErrorSimple(u"UploadNewsLetterSignup");
    }
    return result;
}

// ---- the connect question's bypass --------------------------------------------------------------

int CBeaconBase::GetBypassBeaconDialog()
{
    CStdStrW path;
    if (!appInfo || appInfo->GetParentProductRegPath(&path) != AI_OK)
        return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, kBypassValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return static_cast<int>(value);
}

void CBeaconBase::SetBypassBeaconDialog(int bypass)
{
    CStdStrW path;
    if (!appInfo || appInfo->GetParentProductRegPath(&path) != AI_OK)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(bypass);
    RegSetValueExW(key, kBypassValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}
