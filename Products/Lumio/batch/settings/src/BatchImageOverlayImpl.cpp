// The image overlay's readers (BatchImageOverlayImpl.h).
#include "Products/Lumio/batch/settings/BatchImageOverlayImpl.h"

#include "ElementText.h"

void CBatchImageOverlayImpl::Read(CBatchImageOverlay* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchImageOverlay::SetActivated);
    ReadName(u"@tab", target, &CBatchImageOverlay::SetTabByName);
    ReadBool(u"@Modified", target, &CBatchImageOverlay::SetModified);
    End();
    m_misc.Read(&target->GetMisc(), element);
    m_image.Read(&target->GetImage(), element);
}

void CBatchImageOverlayMiscImpl::Read(CBatchImageOverlayMisc* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    Dump(); // the table to the trace, which writes nothing unless listened to
    using M = CBatchImageOverlayMisc;
    ReadInt(u"@Opacity", target, &M::SetOpacity);
    ReadInt(u".Location.Vertical@Value", target, &M::SetVerticalValue);
    ReadInt(u".Location.Horizontal@Value", target, &M::SetHorizontalValue);
    ReadInt(u".Location.Width@Value", target, &M::SetWidth);
    ReadInt(u".Location.Height@Value", target, &M::SetHeight);
    ReadName(u"@BlendingMode", target, &M::SetBlendingModeByName);
    ReadName(u".Location.Vertical@Option", target, &M::SetVerticalOptionByName);
    ReadName(u".Location.Horizontal@Option", target, &M::SetHorizontalOptionByName);
    End();
}

bool CBatchImageOverlayImageImpl::TakePath(const CString& text)
{
    return m_reading->SetFilePath(DecodedAttributeText(text));
}

void CBatchImageOverlayImageImpl::Read(CBatchImageOverlayImage* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using I = CBatchImageOverlayImage;
    ReadInt(u".Color@Red", target, &I::SetRed);
    ReadInt(u".Color@Green", target, &I::SetGreen);
    ReadInt(u".Color@Blue", target, &I::SetBlue);
    ReadBool(u".ApplyAlphaChannel@status", target, &I::SetApplyAlphaChannel);
    ReadBool(u".ApplyTransparency@status", target, &I::SetApplyTransparency);
    ReadBool(u".MaintainAspectRatio@status", target, &I::SetMaintainAspectRatio);
    m_reading = target;
    ReadName(u".File@path", this, &CBatchImageOverlayImageImpl::TakePath);
    End();
}
