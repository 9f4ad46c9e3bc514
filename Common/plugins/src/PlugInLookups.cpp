// Lookups by extension and format. Each works on a snapshot of one kind's
// table, in table order (the user's order), and the first match wins; none
// holds a table semaphore while it calls a plug-in. The decoder and archive
// lookups, asked for every file a list shows, use the kept snapshots.
#include "Common/foundation/PathUtil.h"
#include "Common/plugins/PlugInManager.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/NarrowString.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

namespace
{
bool Takes(const PlugIn* p)
{
    return (p->flags.load() & PIF_USABLE) && p->HasInfo();
}

using pathutil::ExtensionOf;

// Calls visit(extension) for every extension of a list ended by an empty
// string; stops when it answers true.
template <class Visit> bool EachExtension(const char* list, Visit visit)
{
    for (const char* e = list; e && *e; e += std::strlen(e) + 1)
        if (visit(e))
            return true;
    return false;
}

bool ListHas(const char* list, const std::string& extension)
{
    return EachExtension(list, [&](const char* e) { return _stricmp(e, extension.c_str()) == 0; });
}

// The common scheme of the lookups: the first plug-in of a snapshot, in
// table order, that `asks` (usable with information, unless said otherwise)
// and has a record in `records(p)` that `matches`; `recordIndex` gets the
// record's index. A plug-in whose matching record `answers(p)` refuses is
// passed over for the next one.
template <class Table, class Records, class Matches, class Asks = bool (*)(const PlugIn*),
          class Answers = bool (*)(const PlugIn*)>
auto FirstWithRecord(const Table& table, int* recordIndex, Records records, Matches matches, Asks asks = Takes,
                     Answers answers = [](const PlugIn*) { return true; }) -> decltype(table.GetAt(0))
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        auto* p = table.GetAt(i);
        if (!asks(p))
            continue;
        const auto& list = records(p);
        for (std::size_t r = 0; r < list.size(); ++r)
            if (matches(list[r], p))
            {
                if (!answers(p))
                    break;
                if (recordIndex)
                    *recordIndex = static_cast<int>(r);
                return p;
            }
    }
    return nullptr;
}

// The format records of a plug-in of any kind with formats: none when its
// record was dropped since the plug-in was asked (a failed load).
constexpr auto kFormats = [](auto* p) -> const auto& {
    using List = std::remove_cvref_t<decltype(p->Info()->formatList)>;
    static const List none;
    const auto* record = p->Info();
    return record ? record->formatList : none;
};

std::string Field(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

void CopyOut(const std::u16string& text, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
}

// Copies a list of NUL-ended strings and its final NUL into a buffer, never
// more than `capacity` units.
int WriteList(const std::vector<std::u16string>& strings, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    int at = 0;
    for (const std::u16string& s : strings)
    {
        if (at + static_cast<int>(s.size()) + 2 > capacity)
            break;
        std::copy(s.begin(), s.end(), buffer + at);
        at += static_cast<int>(s.size());
        buffer[at++] = 0;
    }
    buffer[at] = 0;
    return at;
}

// The decoders of a snapshot whose records list an extension, in table
// order, kept by each thread for the extensions it asked for last: a file
// list asks for the same few for every file it shows. They are made again
// when the snapshot is another one (a plug-in added or retired, the order
// changed, a rescan, the manager closed) or a decoder's record was replaced
// or dropped since (a refresh, a load that failed): a record stays alive as
// long as its plug-in object, and the snapshot held here as long as this
// holds it, so neither address can come back for another one. Whether a
// decoder is usable is asked at each lookup, not kept.
class ListingDecoders
{
public:
    struct Answer
    {
        const std::vector<ID_PlugIn*>* decoders = nullptr;
        bool namesTiff = false; // the extension holds "tif" in any case
    };

    Answer For(const PlugInSnapshotPtr<ID_PlugIn>& decoders, const std::u16string& extension, const std::string& ext)
    {
        if (!Holds(decoders))
        {
            snapshot = decoders;
            records.clear();
            for (int i = 0; i < decoders->GetCount(); ++i)
                records.push_back(decoders->GetAt(i)->Info());
            entries.clear();
        }
        for (const Entry& e : entries)
            if (e.extension == ext)
                return {&e.decoders, e.namesTiff};
        if (entries.size() >= kMostExtensions)
            entries.clear();
        Entry& made = entries.emplace_back();
        made.extension = ext;
        made.namesTiff = win32::Utf16Lower(extension).find(u"tif") != std::u16string::npos;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (const IDP_PlugInInfoHost* record = records[i])
                for (const auto& f : record->formatList)
                    if (ListHas(f.format.extensions, ext))
                    {
                        made.decoders.push_back(snapshot->GetAt(static_cast<int>(i)));
                        break;
                    }
        return {&made.decoders, made.namesTiff};
    }

private:
    static constexpr std::size_t kMostExtensions = 32;
    struct Entry
    {
        std::string extension;
        bool namesTiff = false;
        std::vector<ID_PlugIn*> decoders;
    };

    bool Holds(const PlugInSnapshotPtr<ID_PlugIn>& decoders) const
    {
        if (snapshot != decoders || records.size() != decoders->items.size())
            return false;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (decoders->items[i]->Info() != records[i])
                return false;
        return true;
    }

    PlugInSnapshotPtr<ID_PlugIn> snapshot;
    std::vector<const IDP_PlugInInfoHost*> records; // each decoder's record when the lists were made
    std::vector<Entry> entries;
};
} // namespace

// ---- decoders ----

ID_PlugIn* CPlugInManager::FindDecoderPlugIn(uint32_t formatId, int* formatIndex)
{
    const PlugInSnapshotPtr<ID_PlugIn> decoders = KeptDecoderPlugIns();
    return FirstWithRecord(*decoders, formatIndex, kFormats,
                           [&](const auto& f, auto*) { return f.format.formatId == formatId; });
}

ID_PlugIn* CPlugInManager::FindDecoderForExtension(LPCWSTR extension, int* formatIndex)
{
    if (formatIndex)
        *formatIndex = -1;
    if (!extension)
        return nullptr;
    const std::string ext = win32::Utf16ToUtf8(extension);
    const PlugInSnapshotPtr<ID_PlugIn> decoders = KeptDecoderPlugIns();
    return FirstWithRecord(*decoders, formatIndex, kFormats,
                           [&](const auto& f, auto*) { return ListHas(f.format.extensions, ext); });
}

bool CPlugInManager::CanDecodeExtension(LPCWSTR extension)
{
    return FindDecoderForExtension(extension, nullptr) != nullptr;
}

bool CPlugInManager::CanDecodeExtensionOf(LPCWSTR path)
{
    std::u16string extension;
    return path && ExtensionOf(path, extension) && CanDecodeExtension(extension.c_str());
}

uint32_t CPlugInManager::IsDecodableExtension(LPCWSTR extension)
{
    int index = -1;
    ID_PlugIn* p = FindDecoderForExtension(extension, &index);
    return p && index >= 0 ? p->Info()->formatList[index].format.formatId : NO_FORMAT_ID;
}

uint32_t CPlugInManager::CanDecodeFile(LPCWSTR path)
{
    std::u16string extension;
    if (!path || !ExtensionOf(path, extension))
        return NO_FORMAT_ID;
    return IsDecodableExtension(extension.c_str());
}

int32_t CPlugInManager::GetDecoderFormatColor(uint32_t formatId)
{
    int index = -1;
    ID_PlugIn* p = FindDecoderPlugIn(formatId, &index);
    return p ? static_cast<int32_t>(p->Info()->formatList[index].format.color) : -1;
}

bool CPlugInManager::GetDecoderFormatName(uint32_t formatId, LPWSTR buffer, int capacity, bool longName)
{
    int index = -1;
    ID_PlugIn* p = FindDecoderPlugIn(formatId, &index);
    if (!p)
        return false;
    const IDP_FormatInfoS& f = p->Info()->formatList[index].format;
    std::string text = longName ? Field(f.description, sizeof f.description) : Field(f.shortName, sizeof f.shortName);
    CopyOut(win32::Utf8ToUtf16(text), buffer, capacity);
    return true;
}

ID_PlugIn* CPlugInManager::StandardDecoder()
{
    const PlugInSnapshotPtr<ID_PlugIn> decoders = KeptDecoderPlugIns();
    for (int i = 0; i < decoders->GetCount(); ++i)
    {
        ID_PlugIn* p = decoders->GetAt(i);
        if (IsPlugInFileNamed(p->path, STANDARD_DECODER_FILE) && (p->flags.load() & PIF_USABLE) && p->loaded.load())
            return p;
    }
    return nullptr;
}

ID_PlugIn* CPlugInManager::FindDecoderForFile(const IDP_OpenRecord* source, ID_PlugIn* preferred, LPX_HANDLE* image,
                                              bool namedSource)
{
    if (image)
        *image = nullptr;
    if (!source)
        return nullptr;
    const bool hasName = source->name != nullptr;
    const std::u16string_view name = hasName ? std::u16string_view(static_cast<LPCWSTR>(source->name)) : u"";
    std::u16string extension;
    if (hasName)
        ExtensionOf(name, extension);
    const std::string ext = win32::Utf16ToUtf8(extension);
    // The kept lists are read before any plug-in is called again: a call
    // may look up decoders itself on this thread.
    PlugInSnapshotPtr<ID_PlugIn> decoders = KeptDecoderPlugIns();
    thread_local ListingDecoders listing;
    ListingDecoders::Answer listed = listing.For(decoders, extension, ext);

    // Raw files often carry a TIFF extension: the raw decoder comes first.
    if (listed.namesTiff)
        preferred = FindDecoderPlugIn(0x00325243u /* "CR2" */, nullptr);

    std::vector<ID_PlugIn*> candidates;
    if (preferred)
        candidates.push_back(preferred);
    auto tryFrom = [&](std::size_t first) -> ID_PlugIn* {
        for (std::size_t i = first; i < candidates.size(); ++i)
        {
            ID_PlugIn* p = candidates[i];
            LPX_HANDLE handle = nullptr;
            if (p->OpenImage(source, &handle) != 0)
                continue;
            if (image)
                *image = handle;
            else
                p->CloseImage(handle);
            return p;
        }
        return nullptr;
    };
    if (ID_PlugIn* p = tryFrom(0))
        return p;
    if (!candidates.empty())
    {
        // The preferred decoder was asked: the table may have changed meanwhile.
        decoders = KeptDecoderPlugIns();
        listed = listing.For(decoders, extension, ext);
    }

    std::size_t first = candidates.size();
    if (hasName)
        for (ID_PlugIn* p : *listed.decoders)
            if (Takes(p))
                candidates.push_back(p);
    if (ID_PlugIn* p = tryFrom(first))
        return p;

    first = candidates.size();
    auto isCandidate = [&](ID_PlugIn* p) { return std::find(candidates.begin(), candidates.end(), p) != candidates.end(); };
    if (!namedSource)
    {
        // A source without a file name: every decoder already loaded tries.
        for (int i = 0; i < decoders->GetCount(); ++i)
        {
            ID_PlugIn* p = decoders->GetAt(i);
            if ((p->flags.load() & PIF_USABLE) && p->loaded.load() && !isCandidate(p))
                candidates.push_back(p);
        }
    }
    else if (GetPlugInHostBlock().ignoreFileExtension && hasName)
    {
        struct stat st;
        if (::stat(win32::Utf16ToUtf8(name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        {
            ID_PlugIn* standard = StandardDecoder();
            if (standard && !isCandidate(standard))
                candidates.push_back(standard);
        }
    }
    return tryFrom(first);
}

int CPlugInManager::BuildDecoderFilter(HINSTANCE resources, LPWSTR buffer, int capacity, bool perFormat)
{
    struct Format
    {
        std::string shortName;
        std::string description;
        const char* extensions;
    };
    std::vector<Format> formats;
    DecoderTable decoders;
    CopyDecoderPlugIns(decoders);
    for (int i = 0; i < decoders.GetCount(); ++i)
    {
        ID_PlugIn* p = decoders.GetAt(i);
        if (!Takes(p))
            continue;
        for (const auto& f : p->Info()->formatList)
            formats.push_back({Field(f.format.shortName, sizeof f.format.shortName),
                               Field(f.format.description, sizeof f.format.description), f.format.extensions});
    }
    std::stable_sort(formats.begin(), formats.end(),
                     [](const Format& a, const Format& b) { return _stricmp(a.shortName.c_str(), b.shortName.c_str()) < 0; });

    auto patterns = [](const char* list) {
        std::u16string text;
        EachExtension(list, [&](const char* e) {
            text += u"*." + win32::Utf8ToUtf16(e) + u";";
            return false;
        });
        if (!text.empty())
            text.pop_back();
        return text;
    };
    std::vector<std::u16string> strings;
    if (perFormat)
    {
        for (const Format& f : formats)
        {
            std::u16string p = patterns(f.extensions);
            if (p.empty())
                continue;
            strings.push_back(win32::Utf16Upper(win32::Utf8ToUtf16(f.shortName)) + u" " +
                              win32::Utf8ToUtf16(f.description) + u" (" + p + u")");
            strings.push_back(p);
        }
    }
    else
    {
        std::u16string all;
        for (const Format& f : formats)
        {
            std::u16string p = patterns(f.extensions);
            if (p.empty())
                continue;
            all += (all.empty() ? u"" : u";") + p;
        }
        if (!all.empty())
        {
            WCHAR title[81] = {};
            LoadStringW(resources, 6766, title, 81);
            strings.push_back(title);
            strings.push_back(all);
        }
    }
    // A list that does not fit is cut after a whole name and pattern pair.
    if (!buffer || capacity <= 0)
        return 0;
    std::vector<std::u16string> fitting;
    int used = 1;
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2)
    {
        int need = static_cast<int>(strings[i].size() + strings[i + 1].size()) + 2;
        if (used + need > capacity)
            break;
        used += need;
        fitting.push_back(strings[i]);
        fitting.push_back(strings[i + 1]);
    }
    return WriteList(fitting, buffer, capacity);
}

// ---- encoders ----

IE_PlugIn* CPlugInManager::FindEncoderPlugIn(uint32_t formatId, int* formatIndex)
{
    EncoderTable encoders;
    CopyEncoderPlugIns(encoders);
    // A plug-in that does not load is passed over.
    return FirstWithRecord(
        encoders, formatIndex, kFormats, [&](const auto& f, auto*) { return f.formatId == formatId; }, Takes,
        [](PlugIn* p) { return p->Load() == PLUGIN_LOADED; });
}

IE_PlugIn* CPlugInManager::FindEncodersForExtension(LPCWSTR extension, int* formatIndex)
{
    if (!extension)
        return nullptr;
    if (_wcsicmp(extension, u"TIF") == 0 || _wcsicmp(extension, u"TIFF") == 0)
        return FindEncoderPlugIn(0x46464954u /* "TIFF" */, formatIndex);
    uint32_t id = IsDecodableExtension(extension);
    if (id != NO_FORMAT_ID)
        return FindEncoderPlugIn(id, formatIndex);
    const std::string ext = win32::Utf16ToUtf8(extension);
    EncoderTable encoders;
    CopyEncoderPlugIns(encoders);
    // Plug-ins are asked whether usable or not; one that does not load is
    // passed over.
    return FirstWithRecord(
        encoders, formatIndex, kFormats,
        [&](const auto& f, IE_PlugIn* p)
        {
            return _stricmp(Field(f.extension, sizeof f.extension).c_str(), ext.c_str()) == 0 &&
                   p->Load() == PLUGIN_LOADED;
        },
        [](const PlugIn* p) { return p->HasInfo(); });
}

bool CPlugInManager::FindEncodersForFormatName(uint32_t formatId, LPWSTR buffer, int capacity)
{
    EncoderTable encoders;
    CopyEncoderPlugIns(encoders);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* p = encoders.GetAt(i);
        if (!p->HasInfo())
            continue;
        for (const IEP_FormatInfoS& f : p->Info()->formatList)
            if (f.formatId == formatId)
            {
                CopyOut(win32::Utf16Lower(win32::Utf8ToUtf16(Field(f.extension, sizeof f.extension))), buffer,
                        capacity);
                return true;
            }
    }
    return false;
}

void CPlugInManager::GetEncoderPlugIns(EncoderTable& destination, bool all)
{
    CopyEncoderPlugIns(destination);
    if (all)
        return;
    // The encoders offered for saving: not those of the raw decoder file and
    // of the negative-file encoder.
    for (int i = destination.GetCount() - 1; i >= 0; --i)
    {
        IE_PlugIn* p = destination.GetAt(i);
        if (IsRawDecoderPlugIn(p) || IsNegFileEncoderPlugIn(p))
            destination.RemoveAt(i);
    }
}

int CPlugInManager::BuildEncoderFilter(LPWSTR buffer, int capacity, uint32_t selectedFormatId, int flags)
{
    struct Format
    {
        std::string shortName;
        std::string description;
        std::string extension;
        uint32_t formatId;
    };
    std::vector<Format> formats;
    EncoderTable encoders;
    CopyEncoderPlugIns(encoders);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* p = encoders.GetAt(i);
        if (!Takes(p))
            continue;
        if (IsRawDecoderPlugIn(p) && !(flags & ENCODER_FILTER_WITH_RAW_FILE))
            continue;
        for (const IEP_FormatInfoS& f : p->Info()->formatList)
        {
            std::string shortName = Field(f.shortName, sizeof f.shortName);
            if (shortName == "DNG" && !(flags & ENCODER_FILTER_WITH_DNG))
                continue;
            formats.push_back({shortName, Field(f.description, sizeof f.description),
                               Field(f.extension, sizeof f.extension), f.formatId});
        }
    }
    std::stable_sort(formats.begin(), formats.end(),
                     [](const Format& a, const Format& b) { return _stricmp(a.shortName.c_str(), b.shortName.c_str()) < 0; });
    std::vector<std::u16string> strings;
    int selected = 0;
    int used = 1;
    for (const Format& f : formats)
    {
        std::u16string name = win32::Utf8ToUtf16(f.shortName) + u" - " + win32::Utf8ToUtf16(f.description);
        std::u16string pattern = u"*." + win32::Utf16Lower(win32::Utf8ToUtf16(f.extension));
        int need = static_cast<int>(name.size() + pattern.size()) + 2;
        if (used + need > capacity)
            break;
        used += need;
        strings.push_back(name);
        strings.push_back(pattern);
        // The dialog's filter index counts entries from 1.
        if (f.formatId == selectedFormatId)
            selected = static_cast<int>(strings.size() / 2);
    }
    WriteList(strings, buffer, capacity);
    return selected;
}

// ---- archives, devices, commands, panes ----

AM_PlugIn* CPlugInManager::FindArchivePlugIn(LPCWSTR extension, int* formatIndex)
{
    if (formatIndex)
        *formatIndex = -1;
    if (!extension)
        return nullptr;
    const std::string ext = win32::Utf16ToUtf8(extension);
    const PlugInSnapshotPtr<AM_PlugIn> archives = KeptArchivePlugIns();
    return FirstWithRecord(*archives, formatIndex, kFormats,
                           [&](const auto& f, auto*) { return ListHas(f.extensions, ext); });
}

AM_PlugIn* CPlugInManager::FindArchivePlugInForFile(const char* path)
{
    std::string ext;
    if (!path || !ExtensionOf(std::string(path), ext))
        return nullptr;
    AM_PlugIn* p = FindArchivePlugIn(win32::Utf8ToUtf16(ext).c_str(), nullptr);
    if (!p || p->Load() != PLUGIN_LOADED)
        return nullptr;
    return p;
}

bool CPlugInManager::IsArchiveExtension(LPCWSTR extension)
{
    return FindArchivePlugIn(extension, nullptr) != nullptr;
}

bool CPlugInManager::IsArchiveFile(LPCWSTR path)
{
    std::u16string extension;
    return path && ExtensionOf(path, extension) && IsArchiveExtension(extension.c_str());
}

int32_t CPlugInManager::GetArchiveFormatColor(LPCWSTR path)
{
    std::u16string extension;
    if (!path || !ExtensionOf(path, extension))
        return 0;
    int index = -1;
    AM_PlugIn* p = FindArchivePlugIn(extension.c_str(), &index);
    return p ? static_cast<int32_t>(p->Info()->formatList[index].color) : -1;
}

DC_PlugIn* CPlugInManager::FindDevicePlugIn(const char* deviceName, int* recordIndex)
{
    if (!deviceName)
        return nullptr;
    DeviceTable devices;
    CopyDevicePlugIns(devices);
    return FirstWithRecord(
        devices, recordIndex, [](DC_PlugIn* p) -> const auto& { return p->Info()->deviceList; },
        [&](const auto& d, auto*) { return Field(d.name, sizeof d.name) == deviceName; });
}

namespace
{
// The usable plug-in of a snapshot whose file name matches, without regard to case.
template <class Table> auto FindByFileName(const Table& table, LPCWSTR fileName) -> decltype(table.GetAt(0))
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        auto* p = table.GetAt(i);
        if (Takes(p) && _wcsicmp(p->FileName().c_str(), fileName) == 0)
            return p;
    }
    return nullptr;
}
} // namespace

CX_PlugIn* CPlugInManager::FindCommandPlugIn(LPCWSTR fileName)
{
    if (!fileName)
        return nullptr;
    CommandTable commands;
    CopyCommandPlugIns(commands);
    return FindByFileName(commands, fileName);
}

PX_PlugIn* CPlugInManager::FindPanePlugIn(LPCWSTR fileName)
{
    if (!fileName)
        return nullptr;
    PaneTable panes;
    CopyPanePlugIns(panes);
    return FindByFileName(panes, fileName);
}
