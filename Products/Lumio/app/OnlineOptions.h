// COnlineOptions: the online storage settings the Options dialog edits (the
// online data folder, the transfer counts, the remembered answers about
// pausing and resuming transfers, the rating conversion). Key: product key +
// "\VorOnline".
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <functional>

class COnlineOptions : public COptionsTemplate
{
public:
    static constexpr int32_t kDefaultTransfers = 3;

    explicit COnlineOptions(const CString& productKeyPath);
    ~COnlineOptions() override;

    void Load() override;
    void Save() override;
    // Also hands both transfer counts to the transfer manager when one is
    // linked.
    void SetDefaults() override;

    static CString DefaultDataFolder();
    // The transfer manager's limits (set by the online session when it exists).
    using TransferLimitSink = std::function<void(int32_t uploads, int32_t downloads)>;
    void SetTransferLimitSink(TransferLimitSink sink) { transferLimits = std::move(sink); }
    // Hands both transfer counts to the transfer manager when one is linked.
    void ApplyTransferLimits()
    {
        if (transferLimits)
            transferLimits(uploadsCnt, downloadsCnt);
    }

    CString tempFolder;
    int32_t pauseTransfersOnShutdown = 0;
    int32_t resumeTransfersOnStartup = 0;
    int32_t ratingConversion = 0;
    int32_t uploadsCnt = kDefaultTransfers;
    int32_t downloadsCnt = kDefaultTransfers;

private:
    TransferLimitSink transferLimits;
};
