/*
 * Two helpers for the effects: one makes a picture with another's size and format, the other
 * copies rows of three-byte pixels.
 */
#include "Common/imaging/effects/EffectFilter.h"

#include <cstring>

namespace effects
{
CDIBPtr NewPictureLike(const CDIBPtr& like)
{
    CDIBFactoryLock factory;
    if (like.IsNull() || !factory.IsValid())
        return CDIBPtr();
    CDIBPtr picture = factory->GetDIB(like->GetWidth(), like->GetHeight(), like->GetBitCount(), like->GetNumColors(),
                                      like->GetPalette(), nullptr, FALSE);
    // A picture without pixel memory counts as a failure, so callers need only test for null.
    if (!picture.IsNull() && !picture->GetBits())
        picture.Release();
    return picture;
}

void CopyRows(const EffectPicture& to, const EffectPicture& from)
{
    // `to` must be at least as wide and as high as `from`.
    const size_t bytes = size_t(from.Width()) * 3;
    for (int y = 0; y < from.Height(); ++y)
        std::memcpy(to.Row(y), from.Row(y), bytes);
}
} // namespace effects
