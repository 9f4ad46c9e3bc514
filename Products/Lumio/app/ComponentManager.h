// CComponentManager: the process-wide manager of component interfaces, held
// by the application object.
//
// - Request handlers: a frame announces itself as the handler of a request
//   identifier; components asking for that identifier are answered by the
//   handler announced last. A frame that goes is forgotten (ForgetFrame), so
//   no request reaches a closed frame.
// - Entry tables: a frame's table of interface entries that components left
//   with the manager; asked with the frame, the manager hands out a new copy
//   (the caller owns it) or null when it keeps none.
// - Consumers: per consumer (an IBrowser host), a map of component interfaces
//   and a map of listener lists, both keyed by the GUID's text.
// - The host adapter: what components reach of the program (data manager,
//   options, windows, pictures, the item selection dialog, module state),
//   set by the application at start-up.
//
// - Component libraries: the shared objects ("*.so") in the components folder
//   (ComponentFolder: "Vor Systems/Components" in "lib" beside the
//   installation folder), each offering interfaces by GUID through three
//   exports (below). LoadComponents records every library and the
//   identifiers it offers, from the registry cache
//   "Software\Vor Systems\Components\V1\InfoCache" while the library's
//   last-write time is unchanged (the library is then not loaded until one of
//   its interfaces is asked for), else by asking the library. The library
//   registered last for an identifier answers for it; an interface handed
//   out is given back to the library that made it, whichever library offers
//   its identifier by then. Every call into a library runs under the fault
//   guard.
// - Handlers (IComponentHandler) per consumer and identifier, called by
//   CallHandler.
//
// All operations run on the user-interface thread.
#pragma once

#include "Common/foundation/Table.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/RequestObjects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CSettingsKey;
class COptions;
class IBrowser;

class CIDirRefTable;
class CRefCountBase;
class IHistogramView;
class IImage;
class IPlugInView;
class IThumbnailView;
class ImageView;

// What components reach of the program (slot order kept): the data manager
// and the options, the program's ready-made windows (a thumbnail list, a
// plug-in view, a histogram, an image view), pictures (IImage over a file)
// and the item selection dialog. Windows and pictures belong to the caller:
// windows go back through ReleaseView, pictures through their Release.
class IComponentManagerHostAdapter
{
public:
    virtual CDataManager* GetDataManager() = 0; // 1
    virtual COptions* GetOptions() = 0;         // 2
    // 3: a thumbnail list (list style, control id 1) filling the parent.
    virtual IThumbnailView* CreateThumbnailView(int unused, HWND parent) = 0;
    // 4: the pictures the user chooses in the item selection dialog, over
    // the consumer's frame, as a new table (the caller's); null on Cancel or
    // without a frame.
    virtual CIDirRefTable* SelectEntries(IBrowser* consumer) = 0;
    // 5: a picture over the file (CImageWrapper), not opened yet.
    virtual IImage* CreateImage(const WCHAR* path) = 0;
    // 6: a window of 3, 7 or 8 goes (null: nothing).
    virtual void ReleaseView(CRefCountBase* view) = 0;
    // 7: a plug-in view (the decoder's own view of a file), filling the parent.
    virtual IPlugInView* CreatePlugInView(int unused, HWND parent) = 0;
    // 8: a histogram window (id 101, bordered) at 5, 5, 100 x 100.
    virtual IHistogramView* CreateHistogramView(int unused, HWND parent) = 0;
    // 9: an image view over the parent (ImageView's own arguments).
    virtual ImageView* CreateImageView(HINSTANCE module, HWND parent) = 0;

protected:
    ~IComponentManagerHostAdapter() = default;
};

// The host side handed to the components: constructed empty with the
// program's module state, then given the data manager and the options. The
// windows of other folders come from makers those folders install at start
// (InstallComponentWindows of browse: the thumbnail list, the plug-in view
// and the item selection dialog); without
// one, the operation answers null.
class ComponentManagerHostAdapter : public IComponentManagerHostAdapter
{
public:
    using ThumbnailViewMaker = IThumbnailView* (*)(CDataManager* data, HWND parent);
    using EntrySelector = CIDirRefTable* (*)(IBrowser* consumer);
    using PlugInViewMaker = IPlugInView* (*)(COptions* options, HWND parent);
    static void SetThumbnailViewMaker(ThumbnailViewMaker maker);
    static void SetEntrySelector(EntrySelector selector);
    static void SetPlugInViewMaker(PlugInViewMaker maker);

    explicit ComponentManagerHostAdapter(void* moduleState) : moduleState(moduleState) {}

    CDataManager* GetDataManager() override { return dataManager; }
    COptions* GetOptions() override { return options; }
    IThumbnailView* CreateThumbnailView(int unused, HWND parent) override;
    CIDirRefTable* SelectEntries(IBrowser* consumer) override;
    IImage* CreateImage(const WCHAR* path) override;
    void ReleaseView(CRefCountBase* view) override;
    IPlugInView* CreatePlugInView(int unused, HWND parent) override;
    IHistogramView* CreateHistogramView(int unused, HWND parent) override;
    ImageView* CreateImageView(HINSTANCE module, HWND parent) override;

    virtual void SetDataManager(CDataManager* manager) { dataManager = manager; } // 10
    virtual void SetOptions(COptions* store) { options = store; }                 // 11
    virtual void Unused12(ComponentManagerHostAdapter*) {}                       // 12
    virtual void* GetModuleState() { return moduleState; }                       // 13
    virtual ~ComponentManagerHostAdapter() = default;
    void SetModuleState(void* state) { moduleState = state; }

    static constexpr UINT kThumbnailViewId = 1;
    static constexpr UINT kViewId = 101;
    static constexpr int kHistogramPlace = 5;
    static constexpr int kHistogramSide = 100;

private:
    void* moduleState = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
};

// One component library as the manager sees it (slot order kept).
class IComponentInfo
{
public:
    // The interface the library makes for the identifier, or null.
    virtual void* QueryComponentInterface(const GUID* id) = 0;
    // Gives an interface the library made back to it.
    virtual void FreeComponentInterface(void* iface) = 0;
    // Appends one new GUID (freed with delete by the table's owner) per
    // identifier the library offers.
    virtual void GetAllComponentInterfaceGUIDs(Table<GUID>* out) = 0;

protected:
    ~IComponentInfo() = default;
};

// What a consumer answers for an identifier (CallHandler).
class IComponentHandler
{
public:
    virtual int HandleComponentCall(GUID id) = 0;

protected:
    ~IComponentHandler() = default;
};

// The exports of a component library, looked up by name when needed.
#define COMPONENT_EXPORT_GET_GUIDS "GetAllComponentInterfaceGUIDs"
#define COMPONENT_EXPORT_QUERY "QueryComponentInterface"
#define COMPONENT_EXPORT_FREE "FreeComponentInterface"
using ComponentGetGuidsProc = void (*)(Table<GUID>* out);
using ComponentQueryProc = void* (*)(const GUID* id);
using ComponentFreeProc = void (*)(void* iface);

// The registry cache of the libraries' identifiers (below HKCU for reading
// first, HKLM for writing): one REG_BINARY value per library, named by its
// full path: the library's last-write time (low word, high word), then 16
// bytes per identifier in the GUID's memory layout.
#define COMPONENT_CACHE_KEY u"Software\\Vor Systems\\Components\\V1\\InfoCache"
#define COMPONENT_FOLDER u"Vor Systems/Components"
#define COMPONENT_EXTENSION u"so"
constexpr DWORD kComponentCacheHeader = 8; // the time stamp before the identifiers
constexpr DWORD kComponentCacheGuid = 16;

// One library file of the components folder.
class CExternalComponentInfo final : public IComponentInfo
{
public:
    explicit CExternalComponentInfo(std::u16string path);
    ~CExternalComponentInfo();
    CExternalComponentInfo(const CExternalComponentInfo&) = delete;
    CExternalComponentInfo& operator=(const CExternalComponentInfo&) = delete;

    // Loads the library when needed; null when it cannot be loaded or lacks
    // the export.
    void* QueryComponentInterface(const GUID* id) override;
    // Only to a loaded library (never loaded for this).
    void FreeComponentInterface(void* iface) override;
    // From the cache while the stored time equals the file's; else asks the
    // library (loading it) and caches what it answered, nothing included.
    void GetAllComponentInterfaceGUIDs(Table<GUID>* out) override;

    bool IsLoaded() const { return module != nullptr; }
    bool Load();
    void Unload();
    const std::u16string& GetPath() const { return path; }
    const FILETIME& GetFileTime() const { return fileTime; }

private:
    void* Export(const char* name) const;

    std::unique_ptr<CSettingsKey> cacheKey;
    std::u16string path;
    FILETIME fileTime{};
    void* module = nullptr;
};

class CComponentManager
{
public:
    CComponentManager() = default;
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;

    // ---- components ----
    // The folder the libraries are found in: "lib/Vor Systems/Components"
    // beside the installation folder (HKLM "InstallDir" of the product key,
    // else the program's folder).
    static std::u16string ComponentFolder();
    // The scan of a folder (ComponentFolder by default); the number of
    // libraries recorded. Done once at start-up.
    int LoadComponents(const std::u16string& folder = {});
    int Load() { return LoadComponents(); }
    // Every library record goes (its library unloaded); the identifiers stay.
    void ReleaseComponents();
    void Unload() { ReleaseComponents(); }
    int GetComponentCount() const { return static_cast<int>(components.size()); }
    CExternalComponentInfo* GetComponent(int index) const
    {
        return index >= 0 && index < GetComponentCount() ? components[index].get() : nullptr;
    }
    // Stores a component (not owned) under each identifier it offers.
    void RegisterComponent(IComponentInfo* component);
    // The library that answers for the identifier now, or null.
    IComponentInfo* FindComponent(const GUID& id) const;
    // An interface of the library registered last for the identifier, made
    // for the consumer (kept until released); null when none.
    void* GetComponentInterface(IComponentConsumer* consumer, const GUID* id);
    // Gives a handed-out interface back to the library that made it.
    void ReleaseComponentInterface(void* iface);
    // The consumer an interface was made for, or null when not handed out.
    IComponentConsumer* GetInterfaceConsumer(void* iface) const;
    // The identifier's text as the interface map keeps it: the RPC string
    // form, lower-case 8-4-4-4-12 without braces.
    static std::u16string RpcText(const GUID& id);

    // ---- handlers of consumers ----
    void SetHandler(IComponentConsumer* consumer, const GUID& id, IComponentHandler* handler);
    void RemoveHandler(IComponentConsumer* consumer, const GUID& id);
    // The handler's answer, 0 without one.
    int CallHandler(IComponentConsumer* consumer, const GUID& id);
    void SetHost(ComponentManagerHostAdapter* adapter) { host = adapter; }
    ComponentManagerHostAdapter* GetHost() const { return host; }

    // ---- request handlers ----
    // The handler of `request` from now on (frame may be null).
    void RegisterRequestHandler(IBrowser* frame, const GUID& request, IRequestHandler* handler);
    // The handler announced last for the request; null when none.
    IRequestHandler* GetRequestHandler(const GUID& request) const;
    // The frame whose handler answers the request; null when none.
    IBrowser* GetRequestFrame(const GUID& request) const;
    // A component's request: the handler's new answer (the caller releases
    // it), null without a handler or an answer.
    RequestObjectBase* Request(const GUID& request) const;

    // ---- entry tables ----
    // The frame's table from now on (replacing an earlier one); null or an
    // empty table drops it.
    void SetEntryTable(IBrowser* frame, std::unique_ptr<CIDirRefTable> table);
    // A new copy of the frame's table (owned by the caller), null when none.
    CIDirRefTable* NewEntryTable(IBrowser* frame) const;

    // ---- consumers ----
    void RegisterInterface(IComponentConsumer* consumer, const ComponentKey& key, void* component);
    void UnregisterInterface(IComponentConsumer* consumer, const ComponentKey& key);
    void* GetInterface(IComponentConsumer* consumer, const ComponentKey& key) const;
    // Newest first; a listener already in the list is not added twice.
    void AddListener(IComponentConsumer* consumer, const ComponentKey& key, ComponentListener listener);
    void RemoveListener(IComponentConsumer* consumer, const ComponentKey& key, ComponentListener listener);
    // Calls every listener of the key, newest first, with the key and the value.
    void NotifyListeners(IComponentConsumer* consumer, const ComponentKey& key, int value) const;

    // A frame or consumer that goes: its handlers, table, interfaces and
    // listeners are dropped.
    void ForgetFrame(IBrowser* frame);

    // The key's text, as the maps keep it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    static std::u16string KeyText(const ComponentKey& key);
    static std::u16string KeyText(const GUID& id);

private:
    struct Handler
    {
        IBrowser* frame = nullptr;
        IRequestHandler* handler = nullptr;
    };
    struct Consumer
    {
        std::map<std::u16string, void*> interfaces;
        std::map<std::u16string, std::vector<ComponentListener>> listeners;
    };
    struct HandedOut
    {
        IComponentConsumer* consumer = nullptr;
        IComponentInfo* maker = nullptr;
    };

    std::vector<std::unique_ptr<CExternalComponentInfo>> components;
    std::map<std::u16string, IComponentInfo*> interfaceMap;
    std::map<void*, HandedOut> handedOut;
    std::map<IComponentConsumer*, std::map<std::u16string, IComponentHandler*>> componentHandlers;
    ComponentManagerHostAdapter* host = nullptr;
    std::map<std::u16string, Handler> handlers;
    std::map<IBrowser*, std::unique_ptr<CIDirRefTable>> tables;
    std::map<IComponentConsumer*, Consumer> consumers;
};
