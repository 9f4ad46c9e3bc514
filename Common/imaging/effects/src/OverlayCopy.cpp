/*
 * Lays one picture over another at an offset, either straight into the target or into a duplicate
 * that leaves the base unchanged; a null piece still yields the plain duplicate.
 */
#include "Common/imaging/effects/OverlayCopy.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"

CDIBPtr IP_OverlayCopy(const CDIBPtr& base, const CDIBPtr& piece, int x, int y)
{
    if (base.IsNull())
        return CDIBPtr();
    CDIBPtr copy;
    {
        // The factory lock ends with this block, before the overlay is drawn.
        CDIBFactoryLock factory;
        if (factory.IsValid())
            copy = factory->DuplicateDIB(base);
    }
    if (!copy.IsNull())
        IP_OverlayInto(copy, piece, x, y);
    return copy;
}

void IP_OverlayInto(const CDIBPtr& target, const CDIBPtr& piece, int x, int y)
{
    if (target.IsNull() || piece.IsNull())
        return;
    if (x >= target->GetWidth() || y >= target->GetHeight() || x + piece->GetWidth() < 0 ||
        y + piece->GetHeight() < 0)
        return;
    IP_CopyDIBInto(target, piece, x, y);
}
