// The font reader (BatchFontImpl.h).
#include "Products/Lumio/batch/settings/BatchFontImpl.h"

void CBatchFontImpl::Read(CBatchFont* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using F = CBatchFont;
    ReadInt(u"@opacity", target, &F::SetOpacity);
    ReadInt(u"@size", target, &F::SetSize);
    ReadName(u"@size-type", target, &F::SetSizeTypeByName);
    ReadInt(u".Foreground@red", target, &F::SetRed);
    ReadInt(u".Foreground@green", target, &F::SetGreen);
    ReadInt(u".Foreground@blue", target, &F::SetBlue);
    ReadBool(u"@bold", target, &F::SetBold);
    ReadBool(u"@italic", target, &F::SetItalic);
    ReadBool(u"@underline", target, &F::SetUnderline);
    ReadName(u"@facename", target, &F::SetFaceName);
    ReadName(u"@alignment", target, &F::SetAlignmentByName);
    End();
}
