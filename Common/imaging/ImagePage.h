// One page of an Image: its decoded pixels and what the decoder said of it.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/RefCountBase.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Guid.h"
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

class Image;
class ExifMetadata;
class IptcMetadata;
class VorMetadata;
class MediaMetadata;

// A decoder's metafile: the plug-in's handle of a vector page, carried as is.
using PageMetafile = void*;

struct ImageLoadOptions;

// A picture as components see it: Image is one (answering every operation
// itself), and so is CImageWrapper, which owns an Image over a file. The
// operations keep their order, which separately built components rely on:
// never reorder or insert one. Page arguments n are page numbers, -1 the
// current page; a page outside the table answers 0, false, null or an empty
// handle. Slot numbers are those of the table the components are built
// against (0 is CRefCountBase's DeleteThis; the destructor comes last).
class IImage : public CRefCountBase
{
public:
    virtual bool IsHighBitDepth(int page) = 0;    // 1: more than 8 bits a sample
    virtual bool IsMultiPage() = 0;               // 2
    virtual bool GetPageDecodeFlag(int page) = 0; // 3: page flag 0x040
    virtual bool GetPageDecodeFlag2(int page) = 0; // 4: page flag 0x080
    virtual bool GetPageDecodeFlag3(int page) = 0; // 5: page flag 0x100
    virtual bool NeedsRotation(int page) = 0;      // 6
    // 7: the page's 8-bit picture from its deep one when it has none.
    virtual bool MakeDisplayDIB(int page) = 0;
    // 8-11: the file carries an item of the comment, EXIF, IPTC or media kind.
    virtual bool HasTextMetadata() = 0;
    virtual bool HasExif() = 0;
    virtual bool HasIptc() = 0;
    virtual bool HasMediaMetadata() = 0;
    virtual bool HasAudio() = 0;        // 12: an audio annotation
    virtual bool HasColorProfile() = 0; // 13
    // 14: the decoder's image-level list of metadata kinds holds the kind.
    virtual bool HasImageMetadataKind(GUID kind) = 0;
    // 15: the current page carries an item of the kind.
    virtual bool HasPageMetadataKind(GUID kind) = 0;
    // 16: the last decode was handed the attached develop settings.
    virtual bool IsDeveloped() = 0;
    virtual bool HasSource() = 0;       // 17
    virtual bool AllPageInfoRead() = 0; // 18
    virtual bool HasImageInfoFlag() = 0; // 19
    // 20: the name given at construction (null for a wrapper).
    virtual const WCHAR* GetGivenName() = 0;
    // 21: the decoder exports IDP_PageDecodeStart.
    virtual bool SupportsStepwiseDecode() = 0;
    virtual bool IsPageDecoded(int page) = 0;     // 22
    virtual bool IsFullSizeDecoded(int page) = 0; // 23
    // 24: the name of the byte source (the file path), or null.
    virtual const WCHAR* GetFilePath() = 0;
    // 25: the format's short name, "Unknown" when no decoder describes it.
    virtual void GetFormatName(LPWSTR buffer, int capacity) = 0;
    virtual int GetImageType() = 0; // 26: the format code
    // 27: the current page's colours in words, from the module's texts.
    virtual void GetPageDescription(HINSTANCE module, LPWSTR buffer, int capacity) = 0;
    virtual int GetBitDepth(int page) = 0;       // 28: bits a pixel
    virtual int GetOriginalWidth(int page) = 0;  // 29
    virtual int GetOriginalHeight(int page) = 0; // 30
    virtual bool GetPageInfoFlag(int page) = 0;  // 31: a grey page
    virtual int GetWidth(int page) = 0;          // 32
    virtual int GetHeight(int page) = 0;         // 33
    // 34: the page record's third value, the decoded bits a pixel.
    virtual int GetPageValue(int page) = 0;
    virtual PageMetafile GetPageMetafile(int page) = 0; // 35
    // 36: the GDI handle the page keeps beside its pictures (its palette).
    virtual HPALETTE GetPageBitmap(int page) = 0;
    // 37-39: decoded against full size (1.0 before any information).
    virtual double GetPageScale(int page) = 0;
    virtual double GetPageScaleX(int page) = 0;
    virtual double GetPageScaleY(int page) = 0;
    virtual unsigned GetImageFlags() = 0;         // 40
    virtual unsigned GetPageFlags(int page) = 0;  // 41: the decoder's flag word of the page
    virtual CDIBPtr GetPageDeepDIB(int page) = 0; // 42
    // 43: writes the current page's audio annotation into a new file.
    virtual bool SaveAudio(const WCHAR* path) = 0;
    // 44: closes the decoder and opens it again.
    virtual bool Reopen(void* context) = 0;
    virtual const WCHAR* GetDevelopSettings() const = 0; // 45
    virtual const WCHAR* GetDisplayName() const = 0;     // 46
    // 47: the part of the current page that is shown (all of it).
    virtual void GetCropRect(RECT* rect) = 0;
    virtual int GetPageRotation() = 0;       // 48: degrees
    virtual int GetCurrentPage() const = 0;  // 49
    virtual int GetPageCount() = 0;          // 50
    // 51: the picture becomes the only page.
    virtual bool AttachDIB(const CDIBPtr& dib) = 0;
    // 52: renames a file source (other sources keep their names).
    virtual void SetFilePath(const WCHAR* path) = 0;
    // 53, 54: the page's own handle, which the caller then owns; else null.
    virtual PageMetafile TakePageMetafile(int page) = 0;
    virtual HPALETTE TakePageBitmap(int page) = 0;
    // 55-62: a progressive decode (Image::StartDecode and its steps).
    virtual bool StartDecode(const ImageLoadOptions& options) = 0;
    virtual bool DecodeStep(int bands, int* updatedCount, RECT* rects) = 0;
    // 57: ends the open decode, its pixels kept in the current page.
    virtual int UpdateProgressiveState(bool markIncomplete) = 0;
    virtual int GetDecodeProgress() = 0; // 58: 0 ... 10000
    virtual bool IsDecoding() const = 0; // 59
    virtual bool IsDecodeComplete() = 0; // 60
    // 61: milliseconds of the last decode, 0 while one is open.
    virtual int GetDecodeTime() = 0;
    // 62: the open decode's rectangle, else the current page's, else empty.
    virtual void GetDecodeRect(RECT* rect) = 0;
    virtual bool RotatePage(int degrees) = 0; // 63: 90, 180 or 270
    virtual int ReadAllPageInfo() = 0;        // 64
    virtual int SetCurrentPage(int page) = 0; // 65: -9 when the page cannot be read
    virtual bool ReadInfo() = 0;              // 66
    virtual bool Load(const ImageLoadOptions& options) = 0; // 67
    virtual void Unload(bool reset) = 0;      // 68
    // 69: frees the current page's pictures and the handles it owns.
    virtual void FreePageBitmaps() = 0;
    // 70: attaches a develop-settings text of `length` characters (0: none).
    virtual void SetDevelopSettings(const WCHAR* text, int length) = 0;
    // 71: the current page through the stained-glass filter, as its only page.
    virtual bool ApplyStainedGlass() = 0;
    // 72: the Image itself, for the program's own code.
    virtual Image* GetImage() = 0;
    virtual CDIBPtr GetPageDIB(int page) = 0; // 73
    // 74: the current page's picture written as a JPEG file; true on success.
    virtual bool SaveAs(const WCHAR* path) = 0;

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

protected:
    virtual ~IImage() = default; // 75
};
