// What the batch wizard's pages share (CBatchContext): the host that opened
// the wizard, its data manager, and the engine and profile manager, each
// made on first use and deleted with the context (the engine first). The
// pages never talk to each other: the main page fills the current profile's
// operations and the file table, the output page the output options, the
// progress page runs the engine, the finish page reads its outcome.
//
//     CBatchContext context({.host = browser, .data = browser->GetDatabase()});
//     CBatchProfile* profile = context.GetProfileManager()->GetCurrentProfile();
//     CBatchEngine* engine = context.GetEngine();
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/engine/BatchEngineHolder.h"

class IBrowser;
class CDataManager;

struct BatchContextOptions
{
    IBrowser* host = nullptr;
    CDataManager* data = nullptr;
    // The engine's own (its filters, its questions); host and data above
    // take the place of the ones given here.
    BatchEngineOptions engine;
    CString profileFolder; // empty: the user's profile folder
};

class CBatchContext
{
public:
    explicit CBatchContext(BatchContextOptions options)
        : m_pHost(options.host), m_pData(options.data), m_holder(WithHost(std::move(options)))
    {
    }
    CBatchContext(const CBatchContext&) = delete;
    CBatchContext& operator=(const CBatchContext&) = delete;

    IBrowser* GetHost() const { return m_pHost; }
    CDataManager* GetDataManager() const { return m_pData; }
    CBatchEngine* GetEngine() { return m_holder.GetEngine(); }
    BatchProfileManager* GetProfileManager() { return m_holder.GetProfileManager(); }
    // The profile the pages edit: the profile manager's current one.
    CBatchProfile* GetProfile() { return GetProfileManager()->GetCurrentProfile(); }

private:
    static CBatchEngineHolder WithHost(BatchContextOptions options);

    IBrowser* m_pHost;
    CDataManager* m_pData;
    CBatchEngineHolder m_holder;
};

inline CBatchEngineHolder CBatchContext::WithHost(BatchContextOptions options)
{
    options.engine.host = options.host;
    options.engine.data = options.data;
    return CBatchEngineHolder(std::move(options.engine), std::move(options.profileFolder));
}
