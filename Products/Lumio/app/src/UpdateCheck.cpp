/*
 * Asks the update service over HTTP whether a newer release exists and, if the user agrees, starts
 * the download manager. StartUpdateCheck applies the rules for automatic checks and creates the
 * one current checker, whose worker thread fetches the answer, reads it and records an outcome.
 * Dialogs must run on the thread that made the checker, so the worker sends them as functions to a
 * host window there and waits. That thread therefore has to keep handling messages, and the
 * checker's destructor does so itself while it waits for the worker. EndUpdateCheck stops and
 * removes the checker.
 */
#include "Products/Lumio/app/UpdateCheck.h"

#include "WindowClass.h"

#include "Platform/http/Http.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"


#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
// The answer is read in one piece of at most this many bytes.
constexpr size_t kAnswerLimit = 10000;
constexpr DWORD kLongestServiceAddress = 512;
constexpr long kConnectSeconds = 30;
constexpr long kTransferSeconds = 120;
constexpr const char* kBuiltInServiceAddress = "update.vorsystems.com/lumio/check";
constexpr const char* kUserAgent = "Vor Systems Update Client/12.0";
constexpr UINT kTextManagerFailed = 9687;
constexpr INT_PTR kShellSuccessAbove = 32;

// A message to the window of the thread that started the check: run the
// function its lParam points at, on that thread.
constexpr UINT kRunOnHost = WM_APP + 0x219;
constexpr const WCHAR* kHostClass = u"LumioUpdateHost";

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunOnHost)
    {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHostWindow()
{
    if (!EnsureWindowClass(kHostClass, HostProc))
        return nullptr;
    // Never shown: the style lacks WS_VISIBLE. The window belongs to the calling thread, which is
    // what brings kRunOnHost there.
    return CreateWindowExW(0, kHostClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A DWORD of the settings key, or nothing when it is missing.
std::optional<DWORD> ReadSetting(const CString& keyPath, const WCHAR* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0, size = sizeof value, type = 0;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type counts as missing. One longer than four bytes already fails in the
    // query, as the buffer holds just a DWORD.
    if (status != ERROR_SUCCESS || type != REG_DWORD)
        return std::nullopt;
    return value;
}

// Creates the key when needed. Failures are dropped, so the next read sees the old value or none.
void WriteSetting(const CString& keyPath, const WCHAR* name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.GetString(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The first kAnswerLimit bytes of the page, or nothing when it could not be
// fetched or `stop` was set meanwhile.
std::optional<std::string> FetchAnswer(const std::string& url, const std::atomic<bool>& stop)
{
    // An HTTP error counts as a failed fetch, so an error page is not read as an answer. The
    // progress callback returns false once stop is set, which ends the transfer early.
    http::Request request{.url = url,
                          .userAgent = kUserAgent,
                          .connectSeconds = kConnectSeconds,
                          .totalSeconds = kTransferSeconds,
                          .failOnHttpError = true,
                          .noCache = true,
                          .bodyLimit = kAnswerLimit,
                          .progress = [&stop](std::int64_t, std::int64_t) { return !stop.load(); }};
    http::Response response = http::Perform(request);
    if (response.Failed())
        return std::nullopt;
    return std::move(response.body);
}

// Query values go into the address percent-encoded.
std::string Escape(const std::string& text)
{
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The bytes are taken as unsigned: std::isalnum needs that, and a negative value would index
    // outside kHex. A space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int ReadNumber(const std::string& value)
{
    // Text that does not start with a number gives 0, which Run treats as no update; a fraction is
    // cut off, so 2.7 gives 2.
    return static_cast<int>(std::strtod(value.c_str(), nullptr));
}

// Guards current and updateMutex. It is not recursive, so it must not be held while messages are
// handled.
std::mutex currentLock;
// The running check outlives static destruction: a check still fetching when
// the process ends is left to end with it (its host window belongs to the
// window layer, which may already be gone).
std::unique_ptr<CUpdateChecker>& current = *new std::unique_ptr<CUpdateChecker>;
HANDLE updateMutex = nullptr;
} // namespace

// ---- the dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUpdateAvailableDlg, CDialog)
ON_BN_CLICKED(CUpdateAvailableDlg::kYes, OnYes)
ON_BN_CLICKED(CUpdateAvailableDlg::kNo, OnNo)
END_MESSAGE_MAP()

CUpdateAvailableDlg::CUpdateAvailableDlg(int downloadSize, BOOL autoUpdate, CWnd* parent)
    : CDialog(IDD, parent), m_downloadSize(downloadSize), m_autoUpdate(autoUpdate)
{
}

BOOL CUpdateAvailableDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(kAutoCheck, m_autoUpdate ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CUpdateAvailableDlg::StoreCheck()
{
    // Read before EndDialog, while the check box still exists. Both buttons come through here, so
    // declining the update still keeps the user's choice about automatic checks.
    m_autoUpdate = IsDlgButtonChecked(kAutoCheck) == BST_CHECKED;
}

void CUpdateAvailableDlg::OnYes()
{
    StoreCheck();
    EndDialog(IDOK);
}

void CUpdateAvailableDlg::OnNo()
{
    StoreCheck();
    EndDialog(IDCANCEL);
}

// ---- the answer ---------------------------------------------------------------------------------

std::optional<std::string> ReadUpdateAnswerValue(const std::string& answer, const char* key)
{
    // Takes the text from the key to the end of its line: "num_updates=2" followed by a line feed
    // gives "2". Without a line feed there is no value, so a number cut off at kAnswerLimit is not
    // mistaken for a whole one.
    const size_t at = answer.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t start = at + std::strlen(key);
    const size_t end = answer.find('\n', start);
    if (end == std::string::npos)
        return std::nullopt;
    return answer.substr(start, end - start);
}

// The address comes without a scheme. Only the two texts need escaping: product 5, language de,
// campaign "a b" and revision 12 give ?pid=5&lang=de&cmpg=a%20b&currRev=12.
std::string BuildUpdateQuery(const std::string& address, const UpdateCheckRequest& request)
{
    return "http://" + address + "?pid=" + std::to_string(request.productId) +
           "&lang=" + Escape(request.language.ToUtf8()) + "&cmpg=" + Escape(request.campaign.ToUtf8()) +
           "&currRev=" + std::to_string(request.currentRevision);
}

// A machine-wide registry text replaces the built-in address. A missing, empty or overlong value,
// or one of another type, falls back to the built-in one.
std::string GetUpdateServiceAddress()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LUMIO_UPDATE_SERVICE_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        // One zeroed character more than the query is told of, so a value stored without its
        // terminator still ends.
        WCHAR text[kLongestServiceAddress + 1] = {};
        DWORD size = kLongestServiceAddress * sizeof(WCHAR), type = 0;
        const LSTATUS status =
            RegQueryValueExW(key, LUMIO_UPDATE_SERVICE_VALUE, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        if (status == ERROR_SUCCESS && type == REG_SZ && text[0])
            return win32::Utf16ToUtf8(text);
    }
    return kBuiltInServiceAddress;
}

// ---- the checker --------------------------------------------------------------------------------

struct CUpdateChecker::State
{
    UpdateCheckRequest request;
    UpdateCheckSetup setup;
    std::string address;
    HWND host = nullptr;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false}; // the application ends: no dialog, no waiting for the network
    std::atomic<Outcome> outcome{Outcome::NotRun};

    // Runs `work` on the thread that made the checker and waits for it.
    void OnHost(std::function<void()> work)
    {
        // Without a host window the work is silently skipped, so callers must set their results
        // beforehand to what should hold then.
        if (host && IsWindow(host))
            SendMessageW(host, kRunOnHost, 0, reinterpret_cast<LPARAM>(&work));
    }

    // Runs on the worker thread and sets an outcome on each path before it returns.
    void Run()
    {
        const std::optional<std::string> answer = FetchAnswer(BuildUpdateQuery(address, request), stop);
        if (!answer || stop)
        {
            outcome = Outcome::NoAnswer;
            return;
        }
        const std::optional<std::string> updates = ReadUpdateAnswerValue(*answer, "num_updates=");
        if (!updates || ReadNumber(*updates) == 0)
        {
            outcome = Outcome::NoUpdate;
            return;
        }
        // "apptorun=" names a program to fetch and run: left alone.
        bool takeIt = true;
        if (request.showDialog)
        {
            const DWORD autoUpdate = ReadSetting(request.settingsKey, LUMIO_UPDATE_AUTO_VALUE).value_or(1);
            BOOL chosenAuto = autoUpdate != 0;
            // Stays so if the dialog cannot be shown, and the check then ends as Declined.
            INT_PTR result = IDCANCEL;
            OnHost([&] {
                CUpdateAvailableDlg dialog(/*downloadSize=*/0, autoUpdate != 0);
                result = dialog.DoModal();
                chosenAuto = dialog.GetAutoUpdate();
            });
            // Written only when the user changed it; a missing setting counts as on, here as in
            // StartUpdateCheck.
            if ((chosenAuto != 0) != (autoUpdate != 0))
                WriteSetting(request.settingsKey, LUMIO_UPDATE_AUTO_VALUE, chosenAuto ? 1 : 0);
            takeIt = result == IDOK;
        }
        if (!takeIt)
        {
            outcome = Outcome::Declined;
            return;
        }
        const INT_PTR started = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, u"open", setup.downloadManager.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteW reports success by a value above 32; smaller ones are error codes.
        if (started > kShellSuccessAbove)
        {
            outcome = Outcome::ManagerStarted;
            return;
        }
        outcome = Outcome::ManagerFailed;
        OnHost([] {
            MessageBoxW(nullptr, LoadAppString(kTextManagerFailed).GetString(), LUMIO_PRODUCT_NAME,
                        MB_OK | MB_ICONEXCLAMATION);
        });
    }
};

CUpdateChecker::CUpdateChecker(const UpdateCheckRequest& request, const UpdateCheckSetup& setup)
    : state(std::make_shared<State>())
{
    state->request = request;
    state->setup = setup;
    state->address = GetUpdateServiceAddress();
    state->host = MakeHostWindow();
}

// Must run on the thread that made the checker: only that thread can destroy the host window and
// receive the calls the worker sends to it. A plain join could deadlock, with the worker waiting
// in SendMessageW for this thread.
CUpdateChecker::~CUpdateChecker()
{
    state->stop = true;
    if (state->thread.joinable())
    {
        // The thread may be waiting for this thread to show its dialog.
        // It posts to the host window when it ends, which wakes the wait.
        while (state->running)
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (state->running)
                WaitMessage();
        }
        state->thread.join();
    }
    if (state->host)
        DestroyWindow(state->host);
}

void CUpdateChecker::Start()
{
    // Set before the thread exists, so IsRunning is true as soon as Start returns. Call Start once
    // per checker: assigning over a joinable std::thread ends the process.
    state->running = true;
    state->thread = std::thread([s = state] {
        s->Run();
        // Must precede the post: a destructor woken while running is still true would go back to
        // WaitMessage with nothing left to wake it.
        s->running = false;
        // Wake the creating thread, which may wait for the end.
        if (s->host)
            PostMessageW(s->host, WM_NULL, 0, 0);
    });
}

bool CUpdateChecker::IsRunning() const
{
    return state->running;
}

CUpdateChecker::Outcome CUpdateChecker::GetOutcome() const
{
    return state->outcome;
}

// ---- the entry point ----------------------------------------------------------------------------

BOOL StartUpdateCheck(const UpdateCheckSetup& setup, BOOL manual)
{
    std::unique_lock lock(currentLock);
    // A check still under way is not replaced; a finished one is. TRUE at the end means only that
    // a check was started.
    if (!setup.product || (current && current->IsRunning()))
        return FALSE;
    // Kept for the rest of the process; other programs of the maker look for it.
    if (!updateMutex)
        updateMutex = CreateMutexW(nullptr, TRUE, u"VorUpdateMutex");
    UpdateCheckRequest request;
    // A manual check skips both tests and leaves the stored usage count alone.
    if (!manual)
    {
        if (ReadSetting(request.settingsKey, LUMIO_UPDATE_AUTO_VALUE).value_or(1) == 0)
            return FALSE;
        const std::optional<DWORD> last = ReadSetting(request.settingsKey, LUMIO_UPDATE_COUNT_VALUE);
        // An automatic check needs at least two more uses than at the last one: with 10 stored, 11
        // is refused and 12 goes ahead. The first comparison keeps the subtraction from going
        // below zero. With nothing stored the check runs at once.
        if (last && !(setup.usageCount > *last && setup.usageCount - *last >= 2))
        {
            WriteSetting(request.settingsKey, LUMIO_UPDATE_COUNT_VALUE, *last);
            return FALSE;
        }
        WriteSetting(request.settingsKey, LUMIO_UPDATE_COUNT_VALUE, setup.usageCount);
    }
    const ProductDescription& product = *setup.product;
    request.productId = product.parentProductId;
    request.language = product.languageCode;
    request.currentRevision = product.currentRevision;
    request.campaign = product.tag[0];
    request.showDialog = TRUE;
    std::unique_ptr<CUpdateChecker> previous = std::move(current);
    // The old checker is destroyed and the new one built without the lock, since both deal with
    // windows and so may run message handlers that ask for the current checker.
    lock.unlock();
    previous.reset();
    auto checker = std::make_unique<CUpdateChecker>(request, setup);
    checker->Start();
    lock.lock();
    current = std::move(checker);
    return TRUE;
}

CUpdateChecker* GetCurrentUpdateChecker()
{
    std::lock_guard lock(currentLock);
    // The pointer stays owned by current: it is valid until the next StartUpdateCheck replaces the
    // checker or EndUpdateCheck removes it.
    return current.get();
}

void EndUpdateCheck()
{
    // Declared outside the locked block, so the checker is destroyed after the lock is released.
    // Its destructor may handle messages while it waits, and a handler calling
    // GetCurrentUpdateChecker would otherwise block on the lock this thread holds.
    std::unique_ptr<CUpdateChecker> ending;
    {
        std::lock_guard lock(currentLock);
        ending = std::move(current);
    }
}
