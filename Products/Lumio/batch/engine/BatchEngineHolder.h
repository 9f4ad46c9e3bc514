// What the batch wizard holds for one of its runs (CBatchEngineHolder): the
// engine and the profile manager, each made on first use from what the
// holder was given and deleted with it, the engine first.
//
//     CBatchEngineHolder holder(host, dataManager);
//     BatchProfileManager* profiles = holder.GetProfileManager();
//     CBatchEngine* engine = holder.GetEngine();   // on the wizard's thread
#pragma once

#include "Products/Lumio/batch/engine/BatchEngine.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"

#include <memory>

class CBatchEngineHolder
{
public:
    CBatchEngineHolder(IBrowser* host, CDataManager* data) : m_pHost(host), m_pDataManager(data) {}
    // The engine made with these options (its filters, its questions), the
    // profiles kept in `profileFolder` (empty: the user's profile folder).
    CBatchEngineHolder(BatchEngineOptions options, CString profileFolder)
        : m_pHost(options.host), m_pDataManager(options.data), m_engineOptions(std::move(options)),
          m_strProfileFolder(std::move(profileFolder)), m_bOwnOptions(true)
    {
    }
    ~CBatchEngineHolder()
    {
        m_pEngine.reset();
        m_pProfileManager.reset();
    }
    CBatchEngineHolder(const CBatchEngineHolder&) = delete;
    CBatchEngineHolder& operator=(const CBatchEngineHolder&) = delete;

    CBatchEngine* GetEngine()
    {
        if (!m_pEngine)
            m_pEngine = m_bOwnOptions ? std::make_unique<CBatchEngine>(m_engineOptions)
                                      : std::make_unique<CBatchEngine>(m_pHost, m_pDataManager);
        return m_pEngine.get();
    }
    BatchProfileManager* GetProfileManager()
    {
        if (!m_pProfileManager)
            m_pProfileManager = m_strProfileFolder.IsEmpty()
                                    ? std::make_unique<BatchProfileManager>()
                                    : std::make_unique<BatchProfileManager>(m_strProfileFolder);
        return m_pProfileManager.get();
    }

private:
    IBrowser* m_pHost;
    CDataManager* m_pDataManager;
    BatchEngineOptions m_engineOptions;
    CString m_strProfileFolder;
    bool m_bOwnOptions = false;
    std::unique_ptr<CBatchEngine> m_pEngine;
    std::unique_ptr<BatchProfileManager> m_pProfileManager;
};
