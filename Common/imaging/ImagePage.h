// One page of an Image: its decoded pixels and what the decoder said of it.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <memory>

// Page flags.
#define IPF_COMPLETE 0x001u
#define IPF_OWNS_METAFILE 0x002u
#define IPF_OWNS_PALETTE 0x004u
#define IPF_SCALABLE 0x010u
#define IPF_GREY 0x020u
#define IPF_DECODE_FLAG2 0x040u
#define IPF_DECODE_FLAG4 0x080u
#define IPF_TURNED 0x100u

class ExifMetadata;
class IptcMetadata;
class VorMetadata;
class MediaMetadata;

// A decoder's metafile: the plug-in's handle of a vector page, carried as is.
using PageMetafile = void*;

class IImage
{
public:
    struct Page
    {
        Page();
        Page(const Page&) = delete;
        Page& operator=(const Page&) = delete;
        // Releases the metadata list and deletes the four tables.
        ~Page();

        int decodedWidth = 0, decodedHeight = 0;
        int decodedBitCount = 0;
        HPALETTE palette = nullptr;   // owned while IPF_OWNS_PALETTE
        PageMetafile metafile = nullptr; // owned while IPF_OWNS_METAFILE
        unsigned flags = 0;
        bool needsRotation = false;
        int rotation = 0;
        IDP_PageInfo info = {};
        CDIBPtr deepDIB;              // 16 bits per sample
        CDIBPtr dib;                  // at most 8 bits per sample: the displayed form
        // The decoder's metadata items of the page, read once (a reference of
        // the page's), and the typed tables built from them on first demand.
        MD_MetadataList* metadata = nullptr;
        std::unique_ptr<ExifMetadata> exif;
        std::unique_ptr<IptcMetadata> iptc;
        std::unique_ptr<VorMetadata> vor;
        std::unique_ptr<MediaMetadata> media;

        // Releases both pictures, the owned palette and metafile, and clears
        // the decode flags; IPF_SCALABLE, IPF_GREY and the information stay.
        void FreePixels();
    };
};
