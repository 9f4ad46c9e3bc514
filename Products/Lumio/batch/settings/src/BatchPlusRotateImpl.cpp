// The rotate reader (BatchPlusRotateImpl.h).
#include "Products/Lumio/batch/settings/BatchPlusRotateImpl.h"

// Fills a CBatchPlusRotate from its XML element: Begin tabulates the element, the reads look up
// prefix plus suffix, and End clears the table. In .BackgroundColor@red the dot leads to a child
// element and the @ to its attribute.
void CBatchPlusRotateImpl::Read(CBatchPlusRotate* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadDouble(u"@Angle", target, &CBatchPlusRotate::SetAngle);
    ReadInt(u".BackgroundColor@red", target, &CBatchPlusRotate::SetBackgroundRed);
    ReadInt(u".BackgroundColor@green", target, &CBatchPlusRotate::SetBackgroundGreen);
    ReadInt(u".BackgroundColor@blue", target, &CBatchPlusRotate::SetBackgroundBlue);
    ReadName(u"@Option", target, &CBatchPlusRotate::SetOptionWord);
    ReadBool(u"@Activated", target, &CBatchPlusRotate::SetActivated);
    ReadBool(u"@AutomaticCropping", target, &CBatchPlusRotate::SetAutomaticCropping);
    End();
}
