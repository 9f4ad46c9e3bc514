// The password cache of the archive folders: what the user typed, per
// archive, for the life of the process (memory only; forgotten passwords are
// zeroed before they are let go).
#include "Common/items/ArchiveFolder.h"
#include "Common/items/ItemsTexts.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <cstring>
#include <strings.h>

namespace
{
// Texts of the language resources.
constexpr UINT kRetryText = 17123;
constexpr UINT kTooLongText = 17124;
constexpr UINT kNameExistsText = 17292;
constexpr UINT kNameExistsCaption = 17293;

// The longest password a member record holds (its 40 bytes with the NUL).
constexpr size_t kLongestPassword = sizeof(AMP_FileInfo::password) - 1;

HWND& OwnerWindow()
{
    static HWND owner = nullptr;
    return owner;
}

// Prompts run on the thread of the program's windows: a message-only window
// made there when the owner is registered takes them from other threads.
constexpr UINT kAskMessage = WM_APP + 0x41;
const char16_t* const kPromptClass = u"LumioArchivePrompt";

HWND& PromptWindow()
{
    static HWND window = nullptr;
    return window;
}

struct PromptRequest
{
    const CArchiveFolder::CPasswordCache::Prompt* ask;
    const std::u16string* label;
    std::u16string* typed;
    bool answer;
};

LRESULT PromptWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAskMessage)
    {
        auto* request = reinterpret_cast<PromptRequest*>(lParam);
        request->answer = (*request->ask)(*request->label, *request->typed);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs a prompt on the windows' thread (here when this is that thread or
// no owner was registered).
bool RunPrompt(const CArchiveFolder::CPasswordCache::Prompt& ask, const std::u16string& label, std::u16string& typed)
{
    const HWND helper = PromptWindow();
    if (helper && IsWindow(helper) && GetWindowThreadProcessId(helper, nullptr) != GetCurrentThreadId())
    {
        PromptRequest request{&ask, &label, &typed, false};
        SendMessageW(helper, kAskMessage, 0, reinterpret_cast<LPARAM>(&request));
        return request.answer;
    }
    return ask(label, typed);
}

void Wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// A text of the language resources, or `fallback` without them.
std::u16string ResourceText(UINT id, const char16_t* fallback)
{
    const CWideString text = LoadItemsString(id);
    return text.GetLength() > 0 ? std::u16string(text.GetText()) : std::u16string(fallback);
}

// The application's title for the captions (0xE000).
std::u16string ProgramCaption()
{
    WCHAR text[512] = {};
    return LoadStringW(nullptr, 0xE000, text, 512) > 0 ? std::u16string(text) : std::u16string(u"Lumio");
}

void CopyOut(const std::string& password, int size, char* buffer)
{
    if (!buffer || size <= 0)
        return;
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, password.data(), std::min(password.size(), size_t(size - 1)));
}
} // namespace

void SetArchivePromptOwner(HWND owner)
{
    OwnerWindow() = owner;
    if (!owner || (PromptWindow() && IsWindow(PromptWindow())))
        return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PromptWindowProc;
    wc.lpszClassName = kPromptClass;
    RegisterClassW(&wc);
    PromptWindow() = CreateWindowExW(0, kPromptClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

void WarnArchiveNameExists(const std::u16string& name, HWND owner)
{
    const std::u16string format = ResourceText(kNameExistsText, u"The archive already holds an item named %s.");
    MessageBoxW(owner ? owner : OwnerWindow(), win32::Format(format.c_str(), name.c_str()).c_str(),
                ResourceText(kNameExistsCaption, u"Rename").c_str(), MB_OK | MB_ICONWARNING);
}

// ---- the password dialog ----------------------------------------------------------------------

CArcPasswordDlg::CArcPasswordDlg(HWND owner, const std::u16string& label) : owner(owner), labelText(label) {}

CArcPasswordDlg::~CArcPasswordDlg() { std::fill(password.begin(), password.end(), u'\0'); }

INT_PTR CArcPasswordDlg::DoModal()
{
    return DialogBoxParamW(ItemsLibraryTexts(), MAKEINTRESOURCEW(kTemplate), owner, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CArcPasswordDlg::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CArcPasswordDlg*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    switch (message)
    {
    case WM_INITDIALOG:
    {
        self = reinterpret_cast<CArcPasswordDlg*>(lParam);
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        HWND label = GetDlgItem(dialog, kLabel);
        SetWindowLongPtrW(label, GWL_STYLE, GetWindowLongPtrW(label, GWL_STYLE) | SS_PATHELLIPSIS);
        SetDlgItemTextW(dialog, kLabel, self->labelText.c_str());
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE); // an empty password is never confirmed
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kEdit && HIWORD(wParam) == EN_CHANGE)
        {
            EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kEdit)) > 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK && self)
        {
            HWND edit = GetDlgItem(dialog, kEdit);
            std::u16string typed(size_t(GetWindowTextLengthW(edit)) + 1, u'\0');
            GetWindowTextW(edit, typed.data(), int(typed.size()));
            typed.resize(typed.find(u'\0'));
            if (typed.empty())
                return TRUE;
            self->password = typed;
            std::fill(typed.begin(), typed.end(), u'\0');
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            if (self)
                self->password.clear();
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

CArchiveFolder::CPasswordCache& CArchiveFolder::CPasswordCache::Get()
{
    static CPasswordCache* cache = new CPasswordCache(); // lives until the process ends
    return *cache;
}

CArchiveFolder::CPasswordCache::Prompt CArchiveFolder::CPasswordCache::SetPrompt(Prompt next)
{
    win32::SectionLock hold(&lock);
    Prompt previous = std::move(prompt);
    prompt = std::move(next);
    return previous;
}

int CArchiveFolder::CPasswordCache::Register(const std::string& key, const DirEntryRefCountPtr& entry,
                                             const char* password)
{
    win32::SectionLock hold(&lock);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i]->key.size() == key.size() && strcasecmp(records[i]->key.c_str(), key.c_str()) == 0)
            return int(i);
    auto info = std::make_unique<Info>();
    info->key = key;
    info->password = password ? password : "";
    info->archiveEntry = entry;
    records.push_back(std::move(info));
    return int(records.size() - 1);
}

void CArchiveFolder::CPasswordCache::ForgetPassword(int index)
{
    win32::SectionLock hold(&lock);
    if (index >= 0 && size_t(index) < records.size())
        Wipe(records[size_t(index)]->password);
}

void CArchiveFolder::CPasswordCache::StorePassword(int index, const char* password)
{
    win32::SectionLock hold(&lock);
    if (index < 0 || size_t(index) >= records.size())
        return;
    Wipe(records[size_t(index)]->password);
    records[size_t(index)]->password = password ? password : "";
}

bool CArchiveFolder::CPasswordCache::CopyStoredPassword(int index, int size, char* buffer)
{
    if (!buffer || size <= 0)
        return false;
    std::memset(buffer, 0, size_t(size));
    win32::SectionLock hold(&lock);
    if (index < 0 || size_t(index) >= records.size())
        return false;
    const std::string& password = records[size_t(index)]->password;
    if (password.empty() || password.size() >= size_t(size))
        return false;
    std::memcpy(buffer, password.data(), password.size());
    return true;
}

BOOL CArchiveFolder::CPasswordCache::HasStoredPassword(int index)
{
    win32::SectionLock hold(&lock);
    return index >= 0 && size_t(index) < records.size() && !records[size_t(index)]->password.empty();
}

BOOL CArchiveFolder::CPasswordCache::IsCancelled(int index)
{
    win32::SectionLock hold(&lock);
    return index >= 0 && size_t(index) < records.size() && records[size_t(index)]->cancelled;
}

void CArchiveFolder::CPasswordCache::MarkCancelled(int index)
{
    win32::SectionLock hold(&lock);
    if (index >= 0 && size_t(index) < records.size())
        records[size_t(index)]->cancelled = 1;
}

void CArchiveFolder::CPasswordCache::ClearCancelled(int index)
{
    win32::SectionLock hold(&lock);
    if (index >= 0 && size_t(index) < records.size())
        records[size_t(index)]->cancelled = 0;
}

BOOL CArchiveFolder::CPasswordCache::RenameKey(const std::string& oldKey, const std::string& newKey)
{
    win32::SectionLock hold(&lock);
    for (auto& r : records)
        if (r->key.size() == oldKey.size() && strcasecmp(r->key.c_str(), oldKey.c_str()) == 0)
        {
            r->key = newKey;
            return TRUE;
        }
    return FALSE;
}

void CArchiveFolder::CPasswordCache::RemoveForDataManager(CDataManager* dataManager)
{
    // Records are only appended while the program runs, so indexes stay
    // valid: a removed record is emptied in place.
    win32::SectionLock hold(&lock);
    for (auto& r : records)
        if (!r->archiveEntry.IsNull() && r->archiveEntry->GetDataManager() == dataManager)
        {
            Wipe(r->password);
            r->key.clear();
            r->cancelled = 0;
            r->archiveEntry = DirEntryRefCountPtr();
        }
}

// Asks through the prompt with no lock held; a password longer than a member
// record holds is refused with a message and asked again, never cut.
void CArchiveFolder::CPasswordCache::Ask(int index, bool member, const std::u16string& label, int size, char* buffer)
{
    Prompt ask;
    {
        win32::SectionLock hold(&lock);
        if (index < 0 || size_t(index) >= records.size())
            return;
        Info& r = *records[size_t(index)];
        if (member && r.cancelled)
            return;
        if (!r.password.empty())
        {
            CopyOut(r.password, size, buffer);
            return;
        }
        ask = prompt;
    }
    if (!ask)
        ask = [](const std::u16string& label, std::u16string& typed) {
            CArcPasswordDlg dialog(OwnerWindow(), label);
            if (dialog.DoModal() != IDOK)
                return false;
            typed = dialog.password;
            return true;
        };
    while (true)
    {
        std::u16string typed;
        if (!ask || !RunPrompt(ask, label, typed) || typed.empty())
        {
            if (member)
                MarkCancelled(index);
            return;
        }
        std::string password = win32::Utf16ToUtf8(typed);
        std::fill(typed.begin(), typed.end(), u'\0');
        if (password.size() <= kLongestPassword)
        {
            StorePassword(index, password.c_str());
            CopyOut(password, size, buffer);
            Wipe(password);
            return;
        }
        Wipe(password);
        MessageBoxW(OwnerWindow(),
                    ResourceText(kTooLongText, u"The password is too long: an archive password has at most 39 bytes.")
                        .c_str(),
                    ProgramCaption().c_str(), MB_OK | MB_ICONWARNING);
    }
}

void CArchiveFolder::CPasswordCache::AskMemberPassword(int index, const char* member, int size, char* buffer)
{
    if (buffer && size > 0)
        std::memset(buffer, 0, size_t(size));
    Ask(index, true, win32::Utf8ToUtf16(member ? member : ""), size, buffer);
}

void CArchiveFolder::CPasswordCache::AskArchivePassword(int index, int size, char* buffer)
{
    if (buffer && size > 0)
        std::memset(buffer, 0, size_t(size));
    std::u16string label;
    {
        win32::SectionLock hold(&lock);
        if (index < 0 || size_t(index) >= records.size())
            return;
        const Info& r = *records[size_t(index)];
        const std::string key = r.key;
        const std::string name = key.substr(key.rfind('/') + 1);
        const std::u16string root =
            r.archiveEntry.IsNull() ? u"" : std::u16string(r.archiveEntry->GetAssetFolderPath().GetText());
        label = pathutil::WithTrailingSlash(root) + win32::Utf8ToUtf16(name);
    }
    Ask(index, false, label, size, buffer);
}

int32_t CArchiveFolder::CPasswordCache::Callback(void* cookie, uint32_t flags, const char* member, int32_t size,
                                                 char* buffer)
{
    if (buffer && size > 0)
        std::memset(buffer, 0, size_t(size));
    const int index = int(reinterpret_cast<intptr_t>(cookie));
    CPasswordCache& cache = Get();
    if (flags & AMP_PW_MEMBER)
    {
        if (flags & AMP_PW_WRONG)
            cache.ForgetPassword(index);
        cache.AskMemberPassword(index, member, size, buffer);
    }
    else if (flags & AMP_PW_ARCHIVE)
    {
        if (flags & AMP_PW_WRONG)
            cache.ForgetPassword(index);
        cache.AskArchivePassword(index, size, buffer);
    }
    else if (flags & AMP_PW_ARCHIVE_KEEP)
        cache.AskArchivePassword(index, size, buffer);
    else
        return AMP_UNKNOWN_REQUEST;
    return buffer && size > 0 && buffer[0] ? 0 : AMP_NO_PASSWORD;
}

int32_t CArchiveFolder::CPasswordCache::NoPassword(void*, uint32_t, const char*, int32_t size, char* buffer)
{
    if (buffer && size > 0)
        std::memset(buffer, 0, size_t(size));
    return AMP_NO_PASSWORD;
}

BOOL CArchiveFolder::CPasswordCache::AskRetry()
{
    return MessageBoxW(OwnerWindow(),
                       ResourceText(kRetryText, u"The password is not correct. Do you want to try another one?").c_str(),
                       ProgramCaption().c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}
