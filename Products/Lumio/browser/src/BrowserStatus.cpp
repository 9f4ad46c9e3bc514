/*
 * Makes the texts for the browser's status display and adds up a list's file sizes on a background
 * thread. CListSizeWorkers::Start numbers each request, and the thread posts its text to the
 * window together with that number, so the receiver can use IsLatest to drop a result that has
 * been overtaken. A new start asks the earlier sums to quit but doesn't wait for them; the
 * destructor does wait.
 */
#include "Products/Lumio/browser/BrowserStatus.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Message.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/AppServices.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
constexpr UINT kTextOneItem = 995;
constexpr UINT kTextItems = 996;
constexpr UINT kTextSelection = 998;
constexpr UINT kTextNoDate = 860;
constexpr UINT kDateLabels[] = {17059, 17060, 17061, 17074, 861}; // by DateKind
constexpr int kByteSizeChars = 64;
constexpr int kDateChars = 256;
constexpr int kCutName = 56;       // characters kept before "..." without the mark
constexpr int kCutMarkedName = 55; // with the mark

// A text of the program with one %d, and perhaps a %s, put in.
std::u16string Formatted(UINT id, int number, const std::u16string& text = {})
{
    std::u16string format = LoadAppString(id).GetString();
    std::u16string out;
    // Only the format is scanned, so a percent sign inside `text` is copied and never taken for a
    // placeholder. "%d files, %s" with 3 and "2 MB" gives "3 files, 2 MB"; a percent sign before
    // another character stays as it is.
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd')
        {
            out += win32::Utf8ToUtf16(std::to_string(number));
            ++i;
        }
        else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's')
        {
            out += text;
            ++i;
        }
        else
            out += format[i];
    }
    return out;
}

// What one sum needs. Start fills it, and the thread owns and frees it once it runs.
struct SizeJob
{
    HWND window = nullptr;
    CDirRefTable entries;
    UINT message = 0;
    DWORD request = 0;
    // Shared with the store, which asks the thread to quit through it.
    ThreadRecord quit;
};

unsigned SumSizesThread(void* data)
{
    std::unique_ptr<SizeJob> job(static_cast<SizeJob*>(data));
    // The job's entries go before the thread tells its store it is done: the
    // window waits for that as it goes, and the data manager behind the
    // entries may go with it.
    const ThreadRecord quit = job->quit;
    double total = 0;
    for (int i = 0; i < job->entries.GetCount(); ++i)
    {
        // Looked at before each entry, so a request to quit waits for one file's size at most. A
        // sum that quits posts nothing.
        if (quit->IsQuitRequested())
        {
            job.reset();
            quit->Detach();
            return static_cast<unsigned>(-1);
        }
        double size = 0;
        // A null entry or one whose size can't be had adds nothing, and the sum goes on.
        if (const DirEntryRefCountPtr& entry = job->entries.GetAt(i); !entry.IsNull() && entry->GetFileSize(&size, 0))
            total += size;
    }
    const std::u16string text = browserstatus::ByteSizeText(static_cast<LONGLONG>(total));
    // From calloc for two reasons: the zeros end the text, as at most `room` characters are
    // copied, and the buffer is released with free. Without memory no message is sent.
    auto* buffer = static_cast<WCHAR*>(std::calloc(CListSizeWorkers::kTextBytes / sizeof(WCHAR), sizeof(WCHAR)));
    if (buffer)
    {
        const std::size_t room = CListSizeWorkers::kTextBytes / sizeof(WCHAR) - 1;
        std::memcpy(buffer, text.data(), std::min(text.size(), room) * sizeof(WCHAR));
        // The text is the window's once it takes the message; one it never
        // takes (the window is gone, or goes before it does) the layer
        // frees.
        win::PostMessageWithWParamPayload(job->window, job->message, buffer, static_cast<LPARAM>(job->request),
                                          [](void* text) { std::free(text); });
    }
    job.reset();
    quit->Detach();
    return 0;
}

// Gives the place in `latest`; Start and IsLatest must both use it to meet at the same number.
int IndexOf(CListSizeWorkers::Kind kind)
{
    switch (kind)
    {
    case CListSizeWorkers::kImageBasket: return 0;
    case CListSizeWorkers::kBurnBasket: return 1;
    case CListSizeWorkers::kFileList: break;
    }
    return 2;
}
} // namespace

namespace browserstatus
{
std::u16string CountText(int count, const std::u16string& sizeText)
{
    // One item has a text of its own without a number; 0 takes the plural text like 2 and more.
    std::u16string text = count == 1 ? std::u16string(LoadAppString(kTextOneItem).GetString()) : Formatted(kTextItems, count);
    if (!sizeText.empty())
        text += u" (" + sizeText + u")";
    if (text.size() > std::size_t(kCountTextLimit))
        text.resize(kCountTextLimit);
    return text;
}

std::u16string NameText(const std::u16string& name, const std::u16string& target, bool marked)
{
    std::u16string text = target.empty() ? name : name + u" -> " + target;
    // The mark counts towards the limit although it is added last.
    const std::size_t length = text.size() + (marked ? 1 : 0);
    if (length > std::size_t(kNameLimit))
    {
        // Both cuts end at the same length: 56 + 3 dots = 59 unmarked, 55 + 3 dots + the mark = 59
        // marked. Adding the mark after the cut keeps it visible on long names.
        text.resize(marked ? kCutMarkedName : kCutName);
        text.append(u"...");
    }
    if (marked)
        text.push_back(u'*');
    return text;
}

std::u16string DateText(int kind, const FILETIME* date)
{
    // A kind outside the table takes the first label instead of reading past the end.
    const UINT label = kind >= 0 && kind < int(std::size(kDateLabels)) ? kDateLabels[kind] : kDateLabels[0];
    std::u16string text = std::u16string(LoadAppString(label).GetString()) + u": ";
    WCHAR formatted[kDateChars] = {};
    // A FILETIME of zero counts as no date, the same as a null pointer.
    if (date && (date->dwLowDateTime || date->dwHighDateTime))
    {
        FormatFileTimeLocal(*date, formatted, kDateChars, /*withDate=*/TRUE, /*withTime=*/TRUE);
        return text + formatted;
    }
    return text + LoadAppString(kTextNoDate).GetString();
}

// Fills what it can find out and leaves the rest empty. A null entry gives empty texts, and a root
// path gets no size or date.
FocusTexts FocusedEntryTexts(const DirEntryRefCountPtr& entry, int dateKind)
{
    FocusTexts texts;
    if (entry.IsNull())
        return texts;
    CDirEntry& focused = *entry.Get();
    if (!focused.IsRootPath())
    {
        double size = 0;
        if (!focused.IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, FALSE) &&
            focused.GetFileSize(&size, AccessDefault))
            texts.sizeAndDate = ByteSizeText(static_cast<LONGLONG>(size)) + u", ";
        FILETIME date{};
        BOOL has = FALSE;
        switch (dateKind)
        {
        case kCreated: has = focused.GetCreatedTime(&date, AccessDefault); break;
        case kAccessed: has = focused.GetAccessedTime(&date, AccessDefault); break;
        case kCatalogDate: has = focused.GetDatabaseDate(&date, AccessCatalog); break;
        case kDateTaken: has = focused.GetExifDate(&date, AccessDefault); break;
        default: has = focused.GetModifiedTime(&date, AccessDefault); break;
        }
        // A date that can't be read is passed as null, so the label still appears, followed by the
        // "no date" text.
        texts.sizeAndDate += DateText(dateKind, has ? &date : nullptr);
    }
    if (focused.IsImage())
    {
        // A link's picture is its target's.
        CAsset* asset = focused.GetAsset();
        DirEntryRefCountPtr target;
        // The comma runs the lookup first and then tests what it filled in. A link whose target
        // isn't found, or has no asset, keeps its own.
        if (focused.IsShortcut() && (focused.GetShortcutTarget(target, FALSE, FALSE), !target.IsNull()) && target->GetAsset())
            asset = target->GetAsset();
        // Pages, size and depth once the catalog or a scan knows them, else
        // the size the picture's header gives.
        CWideString info;
        if (asset && asset->GetDimensionsText(info, AccessDefault) && info.GetText())
            texts.picture = info.GetText();
        if (texts.picture.empty())
        {
            info = focused.GetDimensionsText(AccessDefault);
            texts.picture = info.GetText() ? info.GetText() : u"";
        }
    }
    const CWideString type = focused.GetTypeName();
    texts.type = type.GetText() ? type.GetText() : u"";
    return texts;
}

std::u16string SelectionText(int files, LONGLONG bytes) { return Formatted(kTextSelection, files, ByteSizeText(bytes)); }

std::u16string ByteSizeText(LONGLONG bytes)
{
    WCHAR text[kByteSizeChars] = {};
    FormatByteSize(AfxGetResourceHandle(), bytes, text, kByteSizeChars);
    return text;
}
} // namespace browserstatus

// Waits for the threads, which still detach from their records in the store as they end.
CListSizeWorkers::~CListSizeWorkers() { store.QuitAll(/*wait=*/true); }

UINT CListSizeWorkers::MessageOf(Kind kind)
{
    switch (kind)
    {
    case kImageBasket: return WM_LIST_SIZE_IMAGEBASKET;
    case kBurnBasket: return WM_LIST_SIZE_BURNBASKET;
    case kFileList: break;
    }
    return WM_LIST_SIZE_FILELIST;
}

DWORD CListSizeWorkers::Start(HWND window, Kind kind, const CDirRefTable& entries)
{
    store.QuitAll(/*wait=*/false);
    // One counter serves all kinds, so a number isn't shared between lists.
    const DWORD request = ++next;
    // Set before the thread can run, so even a very quick result is recognised as the latest.
    latest[IndexOf(kind)] = request;
    auto job = std::make_unique<SizeJob>();
    job->window = window;
    job->entries = entries;
    job->message = MessageOf(kind);
    job->request = request;
    job->quit.Reset(new CThreadStore::CQuitThread);
    // A second reference for the store, taken while the job is still at hand.
    ThreadRecord quit = job->quit;
    const DWORD thread = ThreadLib::CreateThread(&SumSizesThread, job.get());
    // The job is freed here by its unique_ptr. The number returned is valid, but no message will
    // follow for it.
    if (!thread)
        return request;
    // The thread owns the job from its start on.
    store.Add(quit, static_cast<int>(thread));
    // The thread is still suspended, so the store knows it and the job has changed owner before it
    // can run. Started earlier, it could free a job that this function also frees.
    job.release();
    ThreadLib::SetThreadPriority(thread, ThreadLib::PriorityBelowNormal);
    // From here on the job may be gone at any moment and must not be touched.
    ThreadLib::ResumeThread(thread);
    return request;
}

// If a list was started as request 4 and again as 5, a message carrying 4 gives false here and its
// text is out of date.
BOOL CListSizeWorkers::IsLatest(Kind kind, DWORD request) const { return latest[IndexOf(kind)] == request; }
