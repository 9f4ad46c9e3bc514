// IThumbnailInterface: what the thumbnail painters ask of the list they
// paint for: which parts are shown, the text-line tables, the item's icon
// and picture. Every file-list controller answers it; the painters may call
// the picture operations on any thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

class IThumbnailInterface
{
public:
    virtual ~IThumbnailInterface() = default;

    virtual int AreTextLinesShown() = 0;
    // Any of the overlay switches is on.
    virtual int AreOverlaysShown() = 0;
    virtual int IsOverlayIconShown() = 0;
    virtual int GetThumbItemLines(int index) = 0;
    virtual int GetThumbItemCount() = 0;
    virtual int GetTextLineTotal() = 0;
    virtual int GetTileItemLines(int index) = 0;
    virtual int GetTileItemCount() = 0;
    // The item's icon in the entry icons, -1 for none.
    virtual int GetIconIndex(int item) = 0;
    // The item's cached picture for lists whose kind is not 0, and for the
    // others; empty when there is none (yet).
    virtual CDIBPtr GetThumbnailPicture(int item) = 0;
    virtual CDIBPtr GetThumbnailInfo(int item) = 0;
    virtual int AreLabelsShown() = 0;
    virtual int IsDropShadowShown() = 0;
    virtual int IsThumbBorderShown() = 0;
    virtual int IsThumbBackgroundShown() = 0;
    virtual int IsOuterBorderShown() = 0;
    virtual int GetListKind() = 0;
    // The item's full picture size; 0, 0 when unknown.
    virtual void GetPictureSize(int item, int& width, int& height) = 0;
    virtual int GetHighQualityScaling() = 0;
    virtual int IsTagged(int item) = 0;
};
