// The decode of one page of an open image through its decoder plug-in.
//
// A whole-page decode (Decode) asks the plug-in for the finished page, then
// fits, reduces and gamma-corrects it. A progressive decode (StartPage, then
// Step until GetProgress reaches 10000) receives the page band by band and
// writes each incoming line straight into the display DIB at its final size,
// depth and orientation, so the picture can be shown while it arrives.
//
// Results: 0 or one of the negative PageDecodeResult values below; other
// negative values are the decoder's, passed on.
//
// What the host reads of a decoder's bands: the start information's width
// and height are the picture's; a band's rectangle is in picture
// coordinates counted from the top-left; `data` holds the band's lines one
// after the other in delivery order, each padded to a multiple of 4 bytes.
// A line is a row (start flags 0x01, 0x02, 0x10) or a column (0x04, 0x08),
// a column's pixels running from the top down. Lines of 8, 24 (blue, green,
// red) or 32 bits per pixel are taken. 8-bit pixels index the colour table
// of the start information; lines kept at their size keep that table (the
// display DIB has 8 bits and the page's colours, as a whole-page decode
// gives), lines scaled to another size are filtered as 24-bit colour.
//
// Owned by one Image and driven by the thread that decodes it.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImagePage.h"
#include "Common/plugins/PlugInInterface.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ID_PlugIn;

namespace pagedecode
{
class LineStages; // scaling, gamma, palette conversion of single lines
}

// The page decoder's own answers (Decode, StartPage, Step).
enum PageDecodeResult : int
{
    PDR_OK = 0,
    PDR_NO_PICTURE = -1, // no picture, an empty conversion result, an unsupported target depth
    PDR_BAD_BAND = -2,   // a band outside the delivered picture, an unknown delivery order, no band left
    PDR_DITHER_UNSUPPORTED = -3, // a dither mode the target depth does not support
    PDR_NO_BITMAP_HANDLE = -10,  // a DIB section without a bitmap handle
    PDR_DECODER_REFUSED = -11,   // the decoder's own -11 from a whole-page decode, passed on
    PDR_PALETTE_FAILED = -100,   // the GDI palette could not be made
};

class PageDecoder
{
public:
    PageDecoder(ID_PlugIn* decoder, LPX_HANDLE handle);
    ~PageDecoder();
    PageDecoder(const PageDecoder&) = delete;
    PageDecoder& operator=(const PageDecoder&) = delete;

    int Decode(const PageDecodeParams& params, int boxWidth, int boxHeight);
    int StartPage(const PageDecodeParams& params, int boxWidth, int boxHeight);
    // Processes up to `bands` bands; with `updatedCount` and `rects` (room for
    // one rectangle per band, at least one) reports what this call changed.
    int Step(int bands, int* updatedCount, RECT* rects);
    int GetProgress(bool pages) const;
    RECT GetUpdateRect() const { return updated; }
    CDIBPtr GetDIB() const { return display; }
    CDIBPtr GetDeepDIB() const { return deepDIB; }
    bool HasDeepResult() const { return deepResult; }
    unsigned GetResultFlags() const { return resultFlags; }
    unsigned GetStartFlags() const { return start.flags; }
    HPALETTE DetachPalette(bool takeOver);
    PageMetafile DetachMetafile(bool takeOver);
    bool NeedsRotation();
    void Reset();
    const PageDecodeParams& GetParams() const { return params; }

    // Tests: where the host memory a decoder writes a whole page into comes
    // from (null, the default: a new section), so that a test chooses the
    // memory rather than the allocator. Set before decoding, not during.
    using SectionMaker = CDIBPtr (*)(int width, int height, int bitsPerPixel, bool topDown);
    static void SetSectionMakerForTests(SectionMaker maker);

private:
    DecodeRequest BuildRequest(bool wholePage, std::vector<char>& developCopy) const;
    // Asks a line-by-line decode's decoder for twice the target's box; false when it is not asked so.
    bool DoubleTheBox(DecodeRequest& request) const;
    // Targets with a side above this (a viewer's fit of the screen) are asked
    // of the decoder as they are: twice that box would often cost a JPEG its
    // DCT scale and four times the decoding, for a ratio that is already
    // large. Previews and thumbnails stay below it.
    static constexpr int kMostDoubledSide = 1024;
    void TakeRawInfo(const void* rawInfo);
    int FallbackWholePage();
    int NextBand(DecodeBand& band);
    int WriteRows(const DecodeBand& band);
    int WriteColumns(const DecodeBand& band);
    // The lines of a row or column band, scaled as asked; `place` puts one
    // finished line at the next destination row or column.
    int DeliverLines(const DecodeBand& band, int n, const std::function<void(const BYTE*)>& place);
    int WriteAnyOrder(const DecodeBand& band, int* updatedCount, RECT* rects, int room);
    // Puts one finished destination line (after scaling) into the display
    // DIB at memory row `row` (rows) or column `column` (columns, row < 0).
    void PlaceLine(const BYTE* line, int row, int column);
    BYTE* MemoryRow(const CDIBPtr& picture, int row) const;
    int SecondPassLine(int* updatedCount, RECT* rects);
    bool TopDown() const { return (params.flags & PDP_TOP_DOWN) != 0; }
    // Whether a whole decoded page of that shape is shown as it comes (no
    // scaling, depth change or gamma): copied once into a section, or
    // decoded straight into one.
    bool KeptAsDecoded(int width, int height, int bits) const;
    // Whether the page goes through the develop step, and the step itself
    // (the picture unchanged when there is nothing to develop with).
    bool Develops() const;
    CDIBPtr Developed(const CDIBPtr& dib) const;

    ID_PlugIn* decoder;
    LPX_HANDLE handle;
    DecodeStartInfo start = {};
    unsigned resultFlags = 0;
    PageDecodeParams params;
    CDIBPtr display;
    CDIBPtr deepBuffer;
    CDIBPtr fullBuffer;
    std::unique_ptr<pagedecode::LineStages> stages;
    bool ownsMetafile = false;
    bool decoderSteps = false;
    int internalLine = 0;
    RECT updated = {};
    std::vector<BYTE> line1, line2;
    // Read by GetProgress, which other threads may call while a page decodes.
    std::atomic<int> lineCount{0};
    std::atomic<int> phase{1}, passes{1};
    std::atomic<int> lineProgress{0}, passProgress{0};
    std::atomic<bool> hasMetafile{false};
    int pageNumber = 0, pageCount = 1;
    bool deepResult = false;
    CDIBPtr deepDIB;
    PageMetafile metafile = nullptr;
    std::atomic<int> targetWidth{0}, targetHeight{0};
    int lineLength = 0;   // pixels of one delivered line
    int linesTotal = 0;   // delivered lines (rows or columns)
    int targetLines = 0;  // destination lines (rows or columns)
    int targetLength = 0; // pixels of one destination line
    bool columns = false;
    int finalBits = 24;
};
