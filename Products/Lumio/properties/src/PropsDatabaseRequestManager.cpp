#include "Products/Lumio/properties/PropsDatabaseRequestManager.h"

#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/WideString.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/mfc/WinApp.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <unordered_map>
#include <mutex>
#include <pthread.h>
#include <thread>

struct CPropsDatabaseRequestManager::State
{
    std::mutex lock;
    std::condition_variable wake;    // a request, or the stop
    std::condition_variable stopped; // the worker's last act
    std::unique_ptr<CDirRefTable> pending;
    std::atomic<int> cancel{0};
    std::atomic<int> shutdown{0};
    bool ended = false;
    bool running = false;
    HWND notifyWindow = nullptr;
    EntryHook hook;
    CDataManager* dataManager = nullptr; // outlives the pane's pages
    std::atomic<int> taken{0};
    CString mixedText;
};

namespace
{
using State = CPropsDatabaseRequestManager::State;

// A name as rich text shows it as typed.
std::u16string EscapedName(const WCHAR* name)
{
    std::u16string escaped;
    for (const WCHAR* c = name ? name : u""; *c; ++c)
    {
        if (*c == u'\\' || *c == u'{' || *c == u'}')
            escaped += u'\\';
        escaped += *c;
    }
    return escaped;
}

std::u16string TextOfItem(const CMetaLookupItemRec& item)
{
    const CWideString text = MetadataItemList::TextOf(item);
    return text.GetText() ? text.GetText() : u"";
}

bool Equal(const CWideString& a, const CWideString& b)
{
    const WCHAR* x = a.GetText() ? a.GetText() : u"";
    const WCHAR* y = b.GetText() ? b.GetText() : u"";
    return _wcsicmp(x, y) == 0;
}

CString MixedText()
{
    WCHAR text[256] = {};
    LoadStringW(AfxGetResourceHandle(), CPropsDatabaseRequestManager::kTextMixedValues, text, 256);
    return CString(text);
}

// Posts the record, or frees it when it could not go (the window is gone,
// or the request was cancelled meanwhile).
template <class Record> void PostOrFree(State& state, UINT message, Record* record, LPARAM lParam = 0)
{
    if (state.cancel.load() || state.shutdown.load() ||
        !PostMessageW(state.notifyWindow, message, WPARAM(record), lParam))
        delete record;
}

bool ReadField(CDirEntry& e, int field, CWideString& out)
{
    switch (field)
    {
    case CPropsDatabaseRequestManager::kFieldCaption: return e.GetCaption(out, AccessDefault);
    case CPropsDatabaseRequestManager::kFieldAuthor: return e.GetAuthor(out, AccessDefault);
    default: return e.GetNotes(out, AccessDefault);
    }
}

void Worker(std::shared_ptr<State> state)
{
    pthread_setname_np(pthread_self(), "CPropsDatabaseR"); // the system keeps 15 characters
    using M = CPropsDatabaseRequestManager;
    const M::CancelTest cancelled = [s = state.get()] {
        if (s->hook)
            s->hook();
        return s->cancel.load() != 0 || s->shutdown.load() != 0;
    };
    while (!state->shutdown.load())
    {
        std::unique_ptr<CDirRefTable> entries;
        {
            std::unique_lock<std::mutex> held(state->lock);
            state->wake.wait(held, [&] { return state->pending || state->shutdown.load(); });
            if (state->shutdown.load())
                break;
            entries = std::move(state->pending);
            state->cancel = 0;
            ++state->taken;
        }
        if (!entries)
            continue;
        // The rows first, in batches; then each field posted as soon as it
        // is done; a cancel drops the field in hand and everything after it.
        if (!M::ReadRows(state->dataManager, *entries, cancelled))
            continue;
        auto caption = std::make_unique<CPropsTextResult>();
        if (!M::GatherText(*entries, M::kFieldCaption, *caption, cancelled))
            continue;
        PostOrFree(*state, M::kCaptionResult, caption.release());
        auto date = std::make_unique<CPropsDateResult>();
        if (!M::GatherDate(*entries, *date, cancelled))
            continue;
        PostOrFree(*state, M::kDateResult, date.release());
        auto author = std::make_unique<CPropsTextResult>();
        if (!M::GatherText(*entries, M::kFieldAuthor, *author, cancelled))
            continue;
        PostOrFree(*state, M::kAuthorResult, author.release());
        auto rating = std::make_unique<CPropsRatingResult>();
        if (!M::GatherRating(*entries, *rating, cancelled))
            continue;
        PostOrFree(*state, M::kRatingResult, rating.release());
        auto tagged = std::make_unique<CPropsTaggedResult>();
        int anyFile = 0;
        if (!M::GatherTagged(*entries, *tagged, anyFile, cancelled))
            continue;
        PostOrFree(*state, M::kTaggedResult, tagged.release(), anyFile);
        auto notes = std::make_unique<CPropsTextResult>();
        if (!M::GatherText(*entries, M::kFieldNotes, *notes, cancelled))
            continue;
        PostOrFree(*state, M::kNotesResult, notes.release());
        auto keywords = std::make_unique<CPropsKeywordResult>();
        if (!M::GatherKeywords(*entries, *keywords, cancelled))
            continue;
        PostOrFree(*state, M::kKeywordsResult, keywords.release());
        auto categories = std::make_unique<CString>();
        if (!M::GatherCategories(state->dataManager, *entries, *categories, cancelled))
            continue;
        PostOrFree(*state, M::kCategoriesResult, categories.release());
    }
    std::lock_guard<std::mutex> held(state->lock);
    state->ended = true;
    state->stopped.notify_all();
}
} // namespace

CPropsDatabaseRequestManager::CPropsDatabaseRequestManager(CDataManager* dataManager)
    : state(std::make_shared<State>()), dataManager(dataManager)
{
    state->dataManager = dataManager;
}

CPropsDatabaseRequestManager::~CPropsDatabaseRequestManager() { Stop(); }

void CPropsDatabaseRequestManager::Start(HWND notifyWindow)
{
    std::lock_guard<std::mutex> held(state->lock);
    if (state->running)
        return;
    state->notifyWindow = notifyWindow;
    state->running = true;
    std::thread(Worker, state).detach();
}

void CPropsDatabaseRequestManager::SetEntryHook(EntryHook hook)
{
    std::lock_guard<std::mutex> held(state->lock);
    state->hook = std::move(hook);
}

int CPropsDatabaseRequestManager::GetTakenCount() const { return state->taken.load(); }

bool CPropsDatabaseRequestManager::Request(std::unique_ptr<CDirRefTable> entries)
{
    if (state->shutdown.load())
        return false;
    std::lock_guard<std::mutex> held(state->lock);
    state->cancel = 1;
    state->pending = std::move(entries);
    if (state->pending)
        state->wake.notify_all();
    return true;
}

bool CPropsDatabaseRequestManager::Clear()
{
    if (state->shutdown.load())
        return false;
    std::lock_guard<std::mutex> held(state->lock);
    state->cancel = 1;
    state->pending.reset();
    return true;
}

bool CPropsDatabaseRequestManager::Stop()
{
    std::unique_lock<std::mutex> held(state->lock);
    if (state->shutdown.load())
        return state->ended || !state->running;
    state->shutdown = 1;
    state->cancel = 1;
    state->wake.notify_all();
    bool ended = true;
    if (state->running)
        ended = state->stopped.wait_for(held, kStopWait, [&] { return state->ended; });
    // A worker still inside a gathering keeps the block alive and ends at
    // its next poll; it posts nothing.
    state->pending.reset();
    return ended;
}

// ---- the gatherers ----------------------------------------------------------------------

bool CPropsDatabaseRequestManager::ReadRows(CDataManager* dataManager, const CDirRefTable& entries,
                                            const CancelTest& cancelled)
{
    if (!dataManager)
        return true;
    CMetadataHandler* handler = dataManager->GetMetadataHandler();
    const MetadataField* keywords = handler ? handler->GetTagField(kKeywordsTag) : nullptr;
    std::vector<INT64> fieldIds;
    if (keywords)
        fieldIds.push_back(keywords->GetQueryId());
    constexpr ULONGLONG kColumns = AssetColumn::Caption | AssetColumn::Author | AssetColumn::Notes |
                                   AssetColumn::VorDate | AssetColumn::Rating | AssetColumn::IsReadOnly |
                                   AssetColumn::LastScan | ULONGLONG(AssetColumn2::Tagged) << 32;
    // A row whose columns were read, and whose keywords were asked for, is
    // not read again.
    const auto known = [&](CAsset& asset) {
        asset.Lock();
        const CEntryAssetRec* row = asset.GetRecord();
        bool all = row && row->IsKnown(DWORD(kColumns), DWORD(kColumns >> 32));
        if (all && keywords)
            all = row->fieldValues && row->fieldValues->count(keywords->GetQueryId()) != 0;
        asset.Unlock();
        return all;
    };
    // A file's veto is its folder's: asked once for the files of one folder
    // met one after another (a selection's files mostly share one).
    DirEntryRefCountPtr lastFolder;
    bool lastFolderVetoed = false;
    const auto vetoed = [&](CAsset& asset) {
        if (asset.IsFolder(false))
            return asset.IsCatalogVetoed();
        DirEntryRefCountPtr folder = asset.GetParent();
        if (folder.IsNull())
            return false;
        if (folder.Get() != lastFolder.GetSafe())
        {
            lastFolderVetoed = folder->IsCatalogVetoed() != FALSE;
            lastFolder = std::move(folder);
        }
        return lastFolderVetoed;
    };
    for (int start = 0; start < entries.GetCount(); start += kRowBatch)
    {
        if (cancelled && cancelled())
            return false;
        std::vector<CAsset*> assets;
        for (int i = start; i < entries.GetCount() && i < start + kRowBatch; ++i)
        {
            DirEntryRefCountPtr e = entries.GetAt(i);
            CAsset* asset = e.IsNull() || e->IsShortcut() ? nullptr : e->GetAsset();
            if (!asset || known(*asset) || vetoed(*asset))
                continue;
            // The catalog finds a row by its id, or by its folder and name.
            if (asset->GetAssetID() == 0)
                asset->GetFolderID();
            assets.push_back(asset);
        }
        if (assets.empty())
            continue;
        // The entries table holds the entries, and so their assets, meanwhile.
        CAssetRowBatch batch(assets);
        dataManager->GetAssetInfo(batch.Rows().data(), int(assets.size()), kColumns, fieldIds);
    }
    return true;
}

bool CPropsDatabaseRequestManager::GatherText(const CDirRefTable& entries, int field, CPropsTextResult& out,
                                              const CancelTest& cancelled)
{
    out = {};
    bool first = true;
    CWideString text, value; // value: one buffer for every file's text
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        // Every file with an item gets its text (GetText answers one
        // whatever it returns); one without reads as empty.
        if (e->GetAsset())
            ReadField(*e.Get(), field, value);
        else
            value = CWideString();
        if (first)
        {
            text = value;
            first = false;
            continue;
        }
        if (!Equal(text, value))
        {
            out.text = MixedText();
            out.differ = 1;
            return true;
        }
    }
    out.text = CString(text.GetText() ? text.GetText() : u"");
    return true;
}

bool CPropsDatabaseRequestManager::GatherDate(const CDirRefTable& entries, CPropsDateResult& out,
                                              const CancelTest& cancelled)
{
    out = {};
    bool first = true;
    FILETIME firstDate{};
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        FILETIME date{};
        if (!e->GetDatabaseDate(&date, AccessDefault))
            date = FILETIME{};
        if (first)
        {
            firstDate = date;
            first = false;
            if (date.dwLowDateTime || date.dwHighDateTime)
                FileTimeToSystemTime(&date, &out.date);
            continue;
        }
        if (CompareFileTime(&firstDate, &date) != 0)
        {
            out.differ = 1;
            return true;
        }
    }
    return true;
}

bool CPropsDatabaseRequestManager::GatherRating(const CDirRefTable& entries, CPropsRatingResult& out,
                                                const CancelTest& cancelled)
{
    out = {};
    bool first = true;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        int rating = 0;
        if (!e->GetRating(&rating, AccessDefault))
            rating = 0;
        if (first)
        {
            out.rating = rating;
            first = false;
        }
        else if (rating != out.rating)
        {
            out.differ = 1;
            out.rating = 0;
            return true;
        }
    }
    return true;
}

bool CPropsDatabaseRequestManager::GatherTagged(const CDirRefTable& entries, CPropsTaggedResult& out, int& anyFile,
                                                const CancelTest& cancelled)
{
    out = {};
    anyFile = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull() || !e->IsFile() || !e->GetAsset())
            continue;
        const int tagged = e->GetAsset()->IsTagged(AccessDefault) ? 1 : 0;
        if (!anyFile)
        {
            anyFile = 1;
            out.tagged = tagged;
        }
        else if (tagged != out.tagged)
        {
            out.differ = 1;
            return true;
        }
    }
    return true;
}

bool CPropsDatabaseRequestManager::GatherKeywords(const CDirRefTable& entries, CPropsKeywordResult& out,
                                                  const CancelTest& cancelled)
{
    out = {};
    int selected = 0;
    // The keywords met, each text once, with the number of files holding
    // it; an item id is looked up once for the whole table and stands for
    // the place of its text.
    std::vector<std::u16string> words;
    std::vector<int> files;
    std::map<std::u16string, int> placeOf;
    std::unordered_map<INT64, int> resolved; // keyword item id -> its text's place
    const auto place = [&](std::u16string word) {
        const auto [it, added] = placeOf.emplace(std::move(word), int(words.size()));
        if (added)
        {
            words.push_back(it->first);
            files.push_back(0);
        }
        return it->second;
    };
    std::vector<INT64> ids;
    std::vector<CWideString> texts;
    std::vector<int> own; // the places one file holds, each once
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        ++selected;
        if (e.IsNull())
            continue;
        own.clear();
        const auto hold = [&](int at) {
            if (!words[size_t(at)].empty() && std::find(own.begin(), own.end(), at) == own.end())
                own.push_back(at);
        };
        CAsset* asset = e->IsShortcut() ? nullptr : e->GetAsset();
        if (asset)
        {
            // The ids as the row holds them.
            if (!asset->GetLookupIds(kKeywordsTag, ids, texts, AccessDefault))
                continue;
            for (size_t k = 0; k < ids.size(); ++k)
            {
                if (ids[k] == 0)
                {
                    const CWideString mine = k < texts.size() ? texts[k] : CWideString();
                    hold(place(TextOfItem(asset->ResolveLookupItem(kKeywordsTag, 0, mine))));
                    continue;
                }
                auto known = resolved.find(ids[k]);
                if (known == resolved.end())
                {
                    const CWideString mine = k < texts.size() ? texts[k] : CWideString();
                    known =
                        resolved.emplace(ids[k], place(TextOfItem(asset->ResolveLookupItem(kKeywordsTag, ids[k], mine))))
                            .first;
                }
                hold(known->second);
            }
        }
        else
        {
            // A shortcut answers for its target.
            MetadataValue value;
            MetadataItemList list;
            if (!e->GetMetadataValue(kKeywordsTag, value, AccessDefault, /*followMode=*/1) || !value.GetList(list))
                continue;
            for (const CMetaLookupItemRec& item : list.items)
                hold(place(TextOfItem(item)));
        }
        // Each keyword counts once per file, however often the file lists it.
        for (int at : own)
            ++files[size_t(at)];
    }
    for (size_t at = 0; at < words.size(); ++at)
        if (files[at] > 0)
            out.counts[words[at]] = files[at];
    // Sorted by ordinal, case-sensitive comparison (the map's order); a
    // keyword only some files carry in italics.
    std::u16string rtf = u"{\\rtf1 ";
    bool firstWord = true;
    for (const auto& [word, count] : out.counts)
    {
        if (!firstWord)
            rtf += u", ";
        firstWord = false;
        const std::u16string escaped = EscapedName(word.c_str());
        if (count != selected && selected > 1)
            rtf += u"\\i " + escaped + u"\\i0 ";
        else
            rtf += escaped;
    }
    rtf += u"}";
    out.rtf = CString(rtf.c_str());
    return true;
}

bool CPropsDatabaseRequestManager::GatherCategories(CDataManager* dataManager, const CDirRefTable& entries,
                                                    CString& out, const CancelTest& cancelled)
{
    std::u16string rtf = u"{\\rtf1 ";
    std::vector<INT64> assets;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (cancelled && cancelled())
            return false;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull() || e->IsReadOnly(AccessDefault))
            continue;
        constexpr int kLookedUp = 1;
        if (const INT64 id = e->GetAssetID(kLookedUp); id > 0)
            assets.push_back(id);
    }
    std::vector<CDataManager::CategoryStatus> categories;
    if (dataManager && !assets.empty() && dataManager->GetCategoryStatusList(assets.data(), int(assets.size()), categories))
    {
        std::sort(categories.begin(), categories.end(),
                  [](const auto& a, const auto& b) { return a.categoryId < b.categoryId; });
        CMetadataHandler* handler = dataManager->GetMetadataHandler();
        IMetadataCatalog* catalog = handler ? handler->GetCatalog() : nullptr;
        constexpr int kHeldByAll = 2;
        bool first = true;
        for (const auto& category : categories)
        {
            CatalogCategoryRecord record;
            if (catalog)
                catalog->GetCategoryInfo(category.categoryId, record);
            if (!first)
                rtf += u", ";
            first = false;
            const std::u16string name = EscapedName(record.name.GetText());
            rtf += category.status == kHeldByAll ? name : u"\\i " + name + u"\\i0 ";
        }
    }
    rtf += u"}";
    out = CString(rtf.c_str());
    return true;
}
