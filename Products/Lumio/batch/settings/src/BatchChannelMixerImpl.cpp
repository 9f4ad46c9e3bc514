// The channel mixer and sepia readers (BatchChannelMixerImpl.h).
#include "Products/Lumio/batch/settings/BatchChannelMixerImpl.h"

// Fills the channel mixer and sepia settings from a profile element: Begin opens the read under
// the class's key prefix, each value goes through a setter of the target, and End closes it.
void CBatchChannelMixerImpl::Read(CBatchChannelMixer* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchChannelMixer::SetActivated);
    ReadInt(u"@Red", target, &CBatchChannelMixer::SetRed);
    ReadInt(u"@Green", target, &CBatchChannelMixer::SetGreen);
    ReadInt(u"@Blue", target, &CBatchChannelMixer::SetBlue);
    ReadInt(u"@Brightness", target, &CBatchChannelMixer::SetBrightness);
    End();
}

void CBatchSepiaImpl::Read(CBatchSepia* target, const xercesc_3_2::DOMNode* element)
{
    // A refused Begin leaves at once, without a matching End.
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchSepia::SetActivated);
    End();
}
