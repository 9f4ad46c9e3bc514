/*
 * Finds component libraries in a folder, learns which interface GUIDs they offer and hands out
 * those interfaces to consumers. Loading a folder creates one info object per library and maps its
 * GUIDs to it; a request then goes from GUID to info object to the library's exported function.
 * Each interface handed out is recorded with its consumer and maker, so it can go back to the
 * right library before that is unloaded. The manager also keeps per-frame and per-consumer tables
 * of handlers, listeners, interfaces and entries, which ForgetFrame clears. GUIDs are turned into
 * text to serve as map keys.
 */
#include "Products/Lumio/app/ComponentManager.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInGuard.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/LumioApp.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace
{
// A table of GUIDs that frees them with delete.
void FreeGuid(GUID* id) { delete id; }

// Every call into a library runs under the fault guard; a faulted call
// answers as a library without the export would.
template <class F> bool Guarded(F&& call)
{
    // GuardedCall wants a callable with an integer result, so the wrapper returns a dummy 0. Only
    // the outcome counts; real results leave through the caller's captured variables.
    std::int32_t ignored = 0;
    return GuardedCall([&] { call(); return 0; }, ignored) == GuardOutcome::Completed;
}
} // namespace

// ---- one library ------------------------------------------------------------------------------

CExternalComponentInfo::CExternalComponentInfo(std::u16string libraryPath)
    : cacheKey(std::make_unique<CSettingsKey>(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE,
                                              HKEY_CURRENT_USER, COMPONENT_CACHE_KEY)),
      path(std::move(libraryPath))
{
    // The last write time identifies the state of the file and is later compared with the stamp in
    // the cache. Reading it does not load the library.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        fileTime = data.ftLastWriteTime;
}

CExternalComponentInfo::~CExternalComponentInfo() { Unload(); }

// Can be called repeatedly: an open library is kept, and a failed attempt is tried again at the
// next call.
bool CExternalComponentInfo::Load()
{
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one makes loading
    // fail here instead of at a later call. RTLD_LOCAL keeps its symbols from being used to
    // resolve those of libraries loaded afterwards.
    if (!module)
        module = ::dlopen(win32::Utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    return module != nullptr;
}

// Clearing the pointer makes a second call harmless and lets Load open the library again. Function
// pointers and interfaces taken from the library must not be used after this.
void CExternalComponentInfo::Unload()
{
    if (module)
        ::dlclose(module);
    module = nullptr;
}

void* CExternalComponentInfo::Export(const char* name) const
{
    return module ? ::dlsym(module, name) : nullptr;
}

// Loads the library on first use, so an interface can be requested even if its GUIDs came from the
// cache.
void* CExternalComponentInfo::QueryComponentInterface(const GUID* id)
{
    if (!Load())
        return nullptr;
    auto query = reinterpret_cast<ComponentQueryProc>(Export(COMPONENT_EXPORT_QUERY));
    void* iface = nullptr;
    // A faulted call may already have written iface, so the value is dropped instead of being
    // handed on.
    if (query && !Guarded([&] { iface = query(id); }))
        iface = nullptr;
    return iface;
}

// Does not load the library: if it is not open or lacks the export, nothing happens. Interfaces
// must therefore be returned before Unload.
void CExternalComponentInfo::FreeComponentInterface(void* iface)
{
    if (auto release = reinterpret_cast<ComponentFreeProc>(Export(COMPONENT_EXPORT_FREE)))
        Guarded([&] { release(iface); });
}

// Appends the library's GUIDs to out, from the registry cache if its stamp matches the file,
// otherwise by asking the library. The cached value is named by the library's path and holds the
// write time followed by the raw GUIDs. This lets the folder be scanned without opening unchanged
// libraries.
void CExternalComponentInfo::GetAllComponentInterfaceGUIDs(Table<GUID>* out)
{
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second one reads the data.
    if (cacheKey->QueryValue(path.c_str(), nullptr, &size) == ERROR_SUCCESS && size > 0)
    {
        std::vector<BYTE> value(size);
        if (cacheKey->QueryValue(path.c_str(), value.data(), &size) == ERROR_SUCCESS && size >= kComponentCacheHeader)
        {
            DWORD low = 0, high = 0;
            std::memcpy(&low, value.data(), 4);
            std::memcpy(&high, value.data() + 4, 4);
            // Both halves of the time must match. A value with the header alone is a valid record
            // of a library without interfaces: the loop below runs zero times and the library is
            // not loaded.
            if (low == fileTime.dwLowDateTime && high == fileTime.dwHighDateTime)
            {
                // The bound leaves out an incomplete GUID at the end of the value.
                for (DWORD at = kComponentCacheHeader; at + kComponentCacheGuid <= size; at += kComponentCacheGuid)
                {
                    // A separate heap copy for each GUID; the table passed by RegisterComponent
                    // frees them.
                    auto* id = new GUID{};
                    std::memcpy(id, value.data() + at, kComponentCacheGuid);
                    out->Add(id);
                }
                return;
            }
        }
        // Reached when the second read fails, the value is shorter than its header or the file
        // time differs. The outdated record goes before a new one is built.
        cacheKey->DeleteValue(path.c_str());
    }
    // The table may already hold entries from the caller. Only those from this index on belong to
    // this library and go into its record.
    const int before = out->GetCount();
    if (Load())
        if (auto list = reinterpret_cast<ComponentGetGuidsProc>(Export(COMPONENT_EXPORT_GET_GUIDS)))
            Guarded([&] { list(out); });
    // What the library answered (nothing included), after the time stamp.
    std::vector<BYTE> value(kComponentCacheHeader);
    std::memcpy(value.data(), &fileTime.dwLowDateTime, 4);
    std::memcpy(value.data() + 4, &fileTime.dwHighDateTime, 4);
    for (int i = before; i < out->GetCount(); ++i)
        if (const GUID* id = out->GetAt(i))
        {
            const auto* bytes = reinterpret_cast<const BYTE*>(id);
            value.insert(value.end(), bytes, bytes + kComponentCacheGuid);
        }
    // Written even if no GUID was added, so that with an unchanged file time the next call is
    // answered from here.
    cacheKey->SetBinary(path.c_str(), value.data(), static_cast<DWORD>(value.size()));
}

// ---- the libraries ----------------------------------------------------------------------------

std::u16string CComponentManager::ComponentFolder()
{
    // The installation folder, without its final separator.
    std::u16string install;
    {
        // The scope closes the key as soon as the text is copied. The size is in bytes, hence the
        // division, and the returned buffer belongs to this code, which frees it with delete[].
        CSettingsKey product(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY);
        DWORD size = 0;
        if (BYTE* value = product.GetString(u"InstallDir", &size))
        {
            install.assign(reinterpret_cast<const WCHAR*>(value), size / sizeof(WCHAR));
            delete[] value;
        }
    }
    // The registry's size may count terminating zeros. They must go first, or the separator check
    // below would not see the final '/'.
    while (!install.empty() && install.back() == 0)
        install.pop_back();
    // Without an installation folder in the registry, the program's own folder takes its place.
    if (install.empty())
        install = win32::Utf8ToUtf16(win32::ProgramDir());
    while (install.size() > 1 && install.back() == u'/')
        install.pop_back();
    // The component folder lies beside the installation folder, under the same parent.
    // "/opt/x/bin/" has become "/opt/x/bin", its parent is "/opt/x" and the result starts with
    // "/opt/x/lib/". For "/bin" the parent is empty and the result starts with "/lib/".
    const std::size_t slash = install.rfind(u'/');
    const std::u16string parent = slash == std::u16string::npos || slash == 0 ? u"" : install.substr(0, slash);
    return parent + u"/lib/" COMPONENT_FOLDER;
}

// Adds the folder's libraries to those already held and returns the total, not the number added.
// An empty argument selects ComponentFolder.
int CComponentManager::LoadComponents(const std::u16string& folderGiven)
{
    const std::u16string folder = folderGiven.empty() ? ComponentFolder() : folderGiven;
    WCHAR pattern[32] = {};
    swprintf_s(pattern, 32, u"*.%s", COMPONENT_EXTENSION);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + u"/" + pattern).c_str(), &found);
    // No matching file or no such folder is not treated as an error; the count simply stays as it
    // was.
    if (find == INVALID_HANDLE_VALUE)
        return GetComponentCount();
    do
    {
        // The maps hold raw pointers to these objects. They stay valid when the vector grows,
        // because only the unique_ptrs move.
        components.push_back(std::make_unique<CExternalComponentInfo>(folder + u"/" + found.cFileName));
        // Its identifiers, a later library's overwriting an earlier one's.
        RegisterComponent(components.back().get());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return GetComponentCount();
}

// The order matters: interfaces go back first, then the GUID entries go, and clearing the vector
// last destroys the info objects, which closes their libraries. Components registered from
// elsewhere keep their interfaces and their entries.
void CComponentManager::ReleaseComponents()
{
    // Interfaces still out go back to their libraries while these are loaded.
    for (auto it = handedOut.begin(); it != handedOut.end();)
    {
        // A maker is external if it is one of the objects in components, which are the ones about
        // to be destroyed.
        const bool external = std::any_of(components.begin(), components.end(),
                                          [&](const auto& c) { return c.get() == it->second.maker; });
        if (!external)
        {
            ++it;
            continue;
        }
        it->second.maker->FreeComponentInterface(it->first);
        it = handedOut.erase(it);
    }
    // The identifiers of a released library would point at nothing.
    for (auto it = interfaceMap.begin(); it != interfaceMap.end();)
    {
        const bool external = std::any_of(components.begin(), components.end(),
                                          [&](const auto& c) { return c.get() == it->second; });
        it = external ? interfaceMap.erase(it) : std::next(it);
    }
    components.clear();
}

// Also accepts components that do not come from a library. A GUID registered twice belongs to the
// latest component. The object is not owned here and must outlive its entries in the map.
void CComponentManager::RegisterComponent(IComponentInfo* component)
{
    if (!component)
        return;
    // Owns the GUIDs only for the length of this call; the map keeps text made from them, so
    // nothing refers to them afterwards.
    Table<GUID> ids(FreeGuid);
    ids.SetOwnsItems(1);
    component->GetAllComponentInterfaceGUIDs(&ids);
    for (int i = 0; i < ids.GetCount() && ids.GetAt(i); ++i)
        interfaceMap[RpcText(*ids.GetAt(i))] = component;
}

IComponentInfo* CComponentManager::FindComponent(const GUID& id) const
{
    const auto it = interfaceMap.find(RpcText(id));
    return it == interfaceMap.end() ? nullptr : it->second;
}

// Answers null for a null or unknown GUID, or when the maker has no such interface. Only a real
// interface is recorded.
void* CComponentManager::GetComponentInterface(IComponentConsumer* consumer, const GUID* id)
{
    if (!id)
        return nullptr;
    IComponentInfo* maker = FindComponent(*id);
    void* iface = maker ? maker->QueryComponentInterface(id) : nullptr;
    // Keyed by the pointer, so if a maker answers the same pointer again, the record names the
    // latest consumer.
    if (iface)
        handedOut[iface] = HandedOut{consumer, maker};
    return iface;
}

// Pointers that are not on record, null included, are ignored, so a second release of the same
// pointer does not reach the library.
void CComponentManager::ReleaseComponentInterface(void* iface)
{
    const auto it = handedOut.find(iface);
    if (it == handedOut.end())
        return;
    // The maker is copied out first because erasing ends the iterator. The record is gone before
    // the component's code runs.
    IComponentInfo* maker = it->second.maker;
    handedOut.erase(it);
    maker->FreeComponentInterface(iface);
}

IComponentConsumer* CComponentManager::GetInterfaceConsumer(void* iface) const
{
    const auto it = handedOut.find(iface);
    return it == handedOut.end() ? nullptr : it->second.consumer;
}

// Lower case without braces, 36 characters plus the terminator. A Data1 of 0x1A2B becomes
// "00001a2b"; the fixed widths give equal GUIDs the same text.
std::u16string CComponentManager::RpcText(const GUID& id)
{
    WCHAR text[40] = {};
    swprintf_s(text, 40, u"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(id.Data1),
               static_cast<unsigned>(id.Data2), static_cast<unsigned>(id.Data3), id.Data4[0], id.Data4[1],
               id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// ---- handlers of consumers --------------------------------------------------------------------

void CComponentManager::SetHandler(IComponentConsumer* consumer, const GUID& id, IComponentHandler* handler)
{
    // A null handler only removes the old one, though the consumer's own map is created if it did
    // not exist.
    auto& map = componentHandlers[consumer];
    map.erase(RpcText(id));
    if (handler)
        map[RpcText(id)] = handler;
}

void CComponentManager::RemoveHandler(IComponentConsumer* consumer, const GUID& id)
{
    const auto it = componentHandlers.find(consumer);
    if (it != componentHandlers.end())
        it->second.erase(RpcText(id));
}

// A result of 0 can mean that no handler is set or that the handler itself returned 0.
int CComponentManager::CallHandler(IComponentConsumer* consumer, const GUID& id)
{
    const auto it = componentHandlers.find(consumer);
    if (it == componentHandlers.end())
        return 0;
    const auto found = it->second.find(RpcText(id));
    return found == it->second.end() ? 0 : found->second->HandleComponentCall(id);
}

// Upper case with braces, 38 characters plus the terminator. These keys differ from those of
// RpcText, so a map must be filled and searched with the same one of the two.
std::u16string CComponentManager::KeyText(const GUID& id)
{
    WCHAR text[40] = {};
    swprintf_s(text, 40, u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(id.Data1),
               static_cast<unsigned>(id.Data2), static_cast<unsigned>(id.Data3), id.Data4[0], id.Data4[1],
               id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

std::u16string CComponentManager::KeyText(const ComponentKey& key)
{
    // The four words as the GUID's memory holds them.
    GUID id{};
    // Words are split from the low end up, as in little-endian memory. With words[1] = 0x56781234,
    // Data2 is 0x1234 and Data3 is 0x5678; with words[2] = 0x44332211, Data4 starts 11, 22, 33,
    // 44.
    id.Data1 = key.words[0];
    id.Data2 = static_cast<WORD>(key.words[1] & 0xFFFF);
    id.Data3 = static_cast<WORD>(key.words[1] >> 16);
    for (int i = 0; i < 4; ++i)
    {
        id.Data4[i] = static_cast<BYTE>(key.words[2] >> (8 * i));
        id.Data4[4 + i] = static_cast<BYTE>(key.words[3] >> (8 * i));
    }
    return KeyText(id);
}

// ---- request handlers ------------------------------------------------------------------------

void CComponentManager::RegisterRequestHandler(IBrowser* frame, const GUID& request, IRequestHandler* handler)
{
    // A null handler removes the registration, whichever frame made it. Otherwise the new handler
    // replaces the one before, as a request has a single handler.
    if (!handler)
    {
        handlers.erase(KeyText(request));
        return;
    }
    handlers[KeyText(request)] = Handler{frame, handler};
}

IRequestHandler* CComponentManager::GetRequestHandler(const GUID& request) const
{
    const auto it = handlers.find(KeyText(request));
    return it == handlers.end() ? nullptr : it->second.handler;
}

IBrowser* CComponentManager::GetRequestFrame(const GUID& request) const
{
    const auto it = handlers.find(KeyText(request));
    return it == handlers.end() ? nullptr : it->second.frame;
}

// Null can mean that nobody handles the request or that the handler had no object to give.
RequestObjectBase* CComponentManager::Request(const GUID& request) const
{
    IRequestHandler* handler = GetRequestHandler(request);
    return handler ? handler->HandleRequest(request) : nullptr;
}

// ---- entry tables ----------------------------------------------------------------------------

void CComponentManager::SetEntryTable(IBrowser* frame, std::unique_ptr<CIDirRefTable> table)
{
    // An empty table counts as none, so a stored table has at least one entry and NewEntryTable
    // returns null instead of an empty copy.
    if (!table || table->GetCount() == 0)
    {
        tables.erase(frame);
        return;
    }
    tables[frame] = std::move(table);
}

// The caller receives its own table and must delete it; the stored one stays with the manager and
// may be replaced meanwhile.
CIDirRefTable* CComponentManager::NewEntryTable(IBrowser* frame) const
{
    const auto it = tables.find(frame);
    if (it == tables.end())
        return nullptr;
    auto copy = std::make_unique<CIDirRefTable>();
    for (int i = 0; i < it->second->GetCount(); ++i)
        copy->Add(*it->second->At(i));
    return copy.release();
}

// ---- consumers -------------------------------------------------------------------------------

void CComponentManager::RegisterInterface(IComponentConsumer* consumer, const ComponentKey& key, void* component)
{
    // Creates the consumer's record if needed and replaces an interface under the same key. The
    // pointer is only stored, not owned.
    consumers[consumer].interfaces[KeyText(key)] = component;
}

void CComponentManager::UnregisterInterface(IComponentConsumer* consumer, const ComponentKey& key)
{
    const auto it = consumers.find(consumer);
    if (it != consumers.end())
        it->second.interfaces.erase(KeyText(key));
}

void* CComponentManager::GetInterface(IComponentConsumer* consumer, const ComponentKey& key) const
{
    const auto it = consumers.find(consumer);
    if (it == consumers.end())
        return nullptr;
    const auto found = it->second.interfaces.find(KeyText(key));
    return found == it->second.interfaces.end() ? nullptr : found->second;
}

void CComponentManager::AddListener(IComponentConsumer* consumer, const ComponentKey& key, ComponentListener listener)
{
    if (!listener)
        return;
    auto& list = consumers[consumer].listeners[KeyText(key)];
    // A listener is kept once per key, and new ones go to the front: after adding A and then B, B
    // is called first.
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.insert(list.begin(), listener);
}

void CComponentManager::RemoveListener(IComponentConsumer* consumer, const ComponentKey& key,
                                       ComponentListener listener)
{
    const auto it = consumers.find(consumer);
    if (it == consumers.end())
        return;
    const auto found = it->second.listeners.find(KeyText(key));
    if (found == it->second.listeners.end())
        return;
    auto& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    // Drops the key with its last listener, so no empty lists pile up.
    if (list.empty())
        it->second.listeners.erase(found);
}

void CComponentManager::NotifyListeners(IComponentConsumer* consumer, const ComponentKey& key, int value) const
{
    const auto it = consumers.find(consumer);
    if (it == consumers.end())
        return;
    const auto found = it->second.listeners.find(KeyText(key));
    if (found == it->second.listeners.end())
        return;
    // A copy: a listener may remove itself or another.
    const std::vector<ComponentListener> list = found->second;
    // Because the copy is walked, a listener removed during this round is still called in it, and
    // one added takes part from the next round.
    for (ComponentListener listener : list)
        listener(key, value);
}

// To be called before a frame goes away, since these maps hold its address as key or value.
// Interfaces handed out to the frame are not returned here; that takes ReleaseComponentInterface.
void CComponentManager::ForgetFrame(IBrowser* frame)
{
    for (auto it = handlers.begin(); it != handlers.end();)
        it = it->second.frame == frame ? handlers.erase(it) : std::next(it);
    tables.erase(frame);
    // The consumer maps are keyed by the IComponentConsumer part of the frame, whose address may
    // differ from that of the IBrowser, hence the cast.
    consumers.erase(static_cast<IComponentConsumer*>(frame));
    componentHandlers.erase(static_cast<IComponentConsumer*>(frame));
}
