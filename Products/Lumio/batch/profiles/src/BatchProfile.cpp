// The batch profile document (BatchProfile.h).
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include "Common/foundation/TextConvert.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// The display names' text numbers, by index.
constexpr UINT kDisplayNames[] = {10627, 10628, 10629, 21324, 21242, 21325, 10631,
                                  21239, 10632, 10633, 10634, 10635, 10636, 10637};
constexpr int kOperationIndent = 12;
} // namespace

CBatchProfile::CBatchProfile() : Table<CBatchPlusOperation>(32, nullptr) { InitOperations(); }

CBatchProfile::~CBatchProfile()
{
    m_operationNames.RemoveAll();
    RemoveAll(); // the items are members: nothing is freed
}

void CBatchProfile::InitOperations()
{
    m_operationNames.RemoveAll();
    for (int i = 0; i < static_cast<int>(std::size(kDisplayNames)); ++i)
    {
        const CWideString name = LoadResourceString(nullptr, kDisplayNames[i]);
        m_operationNames.Add(name.GetText() ? CString(name.GetText()) : CString(), i);
    }
    if (GetCount() == 0)
    {
        SetOwnsItems(0);
        // Noise removal before sharpness here, though their indexes are 9 and 8.
        for (CBatchPlusOperation* o : {static_cast<CBatchPlusOperation*>(&m_rotate), static_cast<CBatchPlusOperation*>(&m_crop),
                                       static_cast<CBatchPlusOperation*>(&m_resize), static_cast<CBatchPlusOperation*>(&m_color),
                                       static_cast<CBatchPlusOperation*>(&m_channelMixer), static_cast<CBatchPlusOperation*>(&m_sepia),
                                       static_cast<CBatchPlusOperation*>(&m_exposure), static_cast<CBatchPlusOperation*>(&m_lce),
                                       static_cast<CBatchPlusOperation*>(&m_noiseRemoval), static_cast<CBatchPlusOperation*>(&m_sharpness),
                                       static_cast<CBatchPlusOperation*>(&m_vignette), static_cast<CBatchPlusOperation*>(&m_textOverlay),
                                       static_cast<CBatchPlusOperation*>(&m_imageOverlay)})
            Add(o);
    }
}

const CBatchPlusOperation* CBatchProfile::OperationOfIndex(int index) const
{
    switch (index)
    {
    case kRotate: return &m_rotate;
    case kCrop: return &m_crop;
    case kResize: return &m_resize;
    case kColor: return &m_color;
    case kChannelMixer: return &m_channelMixer;
    case kSepia: return &m_sepia;
    case kExposure: return &m_exposure;
    case kShadowHighlight: return &m_lce;
    case kSharpness: return &m_sharpness;
    case kNoiseRemoval: return &m_noiseRemoval;
    case kVignette: return &m_vignette;
    case kTextOverlay: return &m_textOverlay;
    case kImageOverlay: return &m_imageOverlay;
    default: return nullptr;
    }
}

int CBatchProfile::GetActiveOperationNames(std::vector<CString>& names) const
{
    names.clear();
    for (int index = kRotate; index <= kImageOverlay; ++index)
        if (OperationOfIndex(index)->IsActivated())
            names.push_back(m_operationNames.GetWord(index));
    return static_cast<int>(names.size());
}

CString CBatchProfile::GetXMLString() const
{
    CString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<VorSystems>\n" + Indent(4) +
                   u"<Lumio package=\"premium\" version=\"2.0\">\n" + Indent(8) + u"<BatchProcess>\n";
    for (const CBatchPlusOperation* o :
         {static_cast<const CBatchPlusOperation*>(&m_rotate), static_cast<const CBatchPlusOperation*>(&m_resize),
          static_cast<const CBatchPlusOperation*>(&m_vignette), static_cast<const CBatchPlusOperation*>(&m_textOverlay),
          static_cast<const CBatchPlusOperation*>(&m_imageOverlay), static_cast<const CBatchPlusOperation*>(&m_sharpness),
          static_cast<const CBatchPlusOperation*>(&m_color), static_cast<const CBatchPlusOperation*>(&m_channelMixer),
          static_cast<const CBatchPlusOperation*>(&m_sepia), static_cast<const CBatchPlusOperation*>(&m_exposure),
          static_cast<const CBatchPlusOperation*>(&m_lce), static_cast<const CBatchPlusOperation*>(&m_noiseRemoval),
          static_cast<const CBatchPlusOperation*>(&m_crop), static_cast<const CBatchPlusOperation*>(&m_outputOption)})
        text += o->GetXMLString(kOperationIndent);
    return text + Indent(8) + u"</BatchProcess>\n" + Indent(4) + u"</Lumio>\n</VorSystems>\n";
}

void CBatchProfile::Dump() const
{
    DebugLine(u"[BatchProfile 190] ================== profile contents ====================");
    DebugLine(u"profile name = " + m_strName);
    DebugLine(u"profile path = " + m_strPath);
    DebugLine(u"");
    for (const CBatchPlusOperation* o :
         {static_cast<const CBatchPlusOperation*>(&m_crop), static_cast<const CBatchPlusOperation*>(&m_rotate),
          static_cast<const CBatchPlusOperation*>(&m_resize), static_cast<const CBatchPlusOperation*>(&m_color),
          static_cast<const CBatchPlusOperation*>(&m_channelMixer), static_cast<const CBatchPlusOperation*>(&m_sepia),
          static_cast<const CBatchPlusOperation*>(&m_exposure), static_cast<const CBatchPlusOperation*>(&m_lce),
          static_cast<const CBatchPlusOperation*>(&m_sharpness), static_cast<const CBatchPlusOperation*>(&m_noiseRemoval),
          static_cast<const CBatchPlusOperation*>(&m_vignette), static_cast<const CBatchPlusOperation*>(&m_textOverlay),
          static_cast<const CBatchPlusOperation*>(&m_imageOverlay), static_cast<const CBatchPlusOperation*>(&m_outputOption)})
        o->Dump();
    DebugLine(u"[BatchProfile 207] ========================================================");
}
