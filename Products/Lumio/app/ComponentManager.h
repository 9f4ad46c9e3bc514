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
//   first options store, module state), set by the application at start-up.
//
// The external component libraries themselves are not loaded: none exists
// for this platform, and their entry point is not defined here; Load and
// Unload keep the manager's table of components, which stays empty.
//
// All operations run on the user-interface thread.
#pragma once

#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/RequestObjects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class COptions;
class IBrowser;

// The host side handed to the components: constructed empty with the
// program's module state, then given the data manager and the options store.
class ComponentManagerHostAdapter
{
public:
    explicit ComponentManagerHostAdapter(void* moduleState) : moduleState(moduleState) {}
    void SetDataManager(CDataManager* manager) { dataManager = manager; }
    void SetOptions(COptions* store) { options = store; }
    void SetModuleState(void* state) { moduleState = state; }
    CDataManager* GetDataManager() const { return dataManager; }
    COptions* GetOptions() const { return options; }
    void* GetModuleState() const { return moduleState; }

private:
    void* moduleState = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
};

class CComponentManager
{
public:
    CComponentManager() = default;
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;

    // ---- components ----
    // The number of components loaded (none: see above).
    int Load();
    void Unload();
    int GetComponentCount() const { return static_cast<int>(components.size()); }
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
    struct Component
    {
        std::u16string path;
    };

    std::vector<Component> components;
    ComponentManagerHostAdapter* host = nullptr;
    std::map<std::u16string, Handler> handlers;
    std::map<IBrowser*, std::unique_ptr<CIDirRefTable>> tables;
    std::map<IComponentConsumer*, Consumer> consumers;
};
