// The profile readers of the channel mixer and sepia settings: the keys
// "VorSystems.Lumio.BatchProcess.ChannelMixer" with "@Activated", "@Red",
// "@Green", "@Blue" and "@Brightness", and "...Sepia" with "@Activated"
// (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchChannelMixerImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.ChannelMixer";
    CBatchChannelMixerImpl() : CBatchSettingsReader(u"BatchChannelMixerImpl") {}
    // Nothing when either is missing.
    void Read(CBatchChannelMixer* target, const xercesc_3_2::DOMNode* element);
};

class CBatchSepiaImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Sepia";
    CBatchSepiaImpl() : CBatchSettingsReader(u"BatchSepiaImpl") {}
    void Read(CBatchSepia* target, const xercesc_3_2::DOMNode* element);
};
