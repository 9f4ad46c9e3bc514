#include "Products/Lumio/app/ComponentManager.h"

#include "Platform/win32/Format.h"

#include <algorithm>

int CComponentManager::Load()
{
    // No component library exists for this platform: the table stays as it is.
    return GetComponentCount();
}

void CComponentManager::Unload() { components.clear(); }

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

RequestObjectBase* CComponentManager::Request(const GUID& request) const
{
    IRequestHandler* handler = GetRequestHandler(request);
    return handler ? handler->HandleRequest(request) : nullptr;
}

// ---- entry tables ----------------------------------------------------------------------------

void CComponentManager::SetEntryTable(IBrowser* frame, std::unique_ptr<CIDirRefTable> table)
{
    if (!table || table->GetCount() == 0)
    {
        tables.erase(frame);
        return;
    }
    tables[frame] = std::move(table);
}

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
    for (ComponentListener listener : list)
        listener(key, value);
}

void CComponentManager::ForgetFrame(IBrowser* frame)
{
    for (auto it = handlers.begin(); it != handlers.end();)
        it = it->second.frame == frame ? handlers.erase(it) : std::next(it);
    tables.erase(frame);
    consumers.erase(static_cast<IComponentConsumer*>(frame));
}
