// One decodable picture with its table of pages.
//
// An Image reads its bytes through an ImageSource, finds a decoder plug-in
// for them (ImageDecoders.h), reads image and page information from the
// decoder, and keeps per page the decoded pixels. The decoder is open only
// inside one operation: every operation that opens it to read information
// closes it again before it returns, whatever the outcome; only a decode
// session and OpenDecoder called by itself keep it open between calls. The
// plug-in found at the first open is offered first at every later open.
//
// Results (GetLastResult, and the int operations): 0, or -2 no source, the
// decoder already open, no decoder known or no decode session; -6 no decoder
// accepts the bytes; -9 a page's information cannot be read; -200 the source
// cannot be opened; while a page decodes also the page decoder's results
// (PageDecoder.h); other negative values are the decoder's.
//
// Threads: one thread at a time uses an Image, except that while a decode
// session runs, other threads may call GetProgress and IsComplete (which take
// the image's lock) and end the session.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImagePage.h"
#include "Common/imaging/ImageSource.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Sync.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ID_PlugIn;
class PageDecoder;

// Image-information flags.
#define IIF_FURTHER 0x01u
#define IIF_MULTIPAGE 0x02u

// Strings of the colour-depth text (GetColorDepthText).
#define IMAGE_TEXT_DEPTH_NONE 3212
#define IMAGE_TEXT_HIGH_COLOUR 3214
#define IMAGE_TEXT_TRUE_COLOUR 3216
#define IMAGE_TEXT_GREY_NONE 3219
#define IMAGE_TEXT_GREY_HIGH 3221
#define IMAGE_TEXT_GREY_TRUE 3223
#define IMAGE_TEXT_GREY_COUNT 3225 // a message format with the count as %1

// ExtractColorProfile's last result when the decoder has no colour-profile entry.
#define IMAGE_NO_PROFILE_ENTRY (-16)

class Image : public IImage
{
public:
    // A file source over the whole file; the caller name is kept as given.
    Image(const WCHAR* path, const WCHAR* callerName);
    // A file source over `size` bytes from `offset` (0: to the end).
    Image(const WCHAR* path, ULONGLONG offset, DWORD size);
    // An RCDATA resource of a module.
    Image(const WCHAR* name, HMODULE module, const WCHAR* resource);
    // A caller's memory block, which must outlive the image.
    Image(const WCHAR* name, const void* data, DWORD size);
    // A caller's source, deleted with the image when `ownsSource`.
    Image(ImageSource* source, bool ownsSource);
    // No source; used with AttachDIB.
    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void DeleteThis() override { delete this; }
    Image* GetImage() override { return this; }

    // ---- information ----
    bool ReadInfo() override;
    int OpenDecoder();
    void CloseDecoder();
    int ReadAllPageInfo() override;
    int SetCurrentPage(int page) override;
    int GetCurrentPage() const override { return currentPage; }
    int GetPageCount() override;
    bool IsMultiPage() override;
    bool HasImageInfoFlag() override;
    unsigned GetImageFlags() override;
    int GetImageType() override;
    IImage::Page* GetPage(int page);
    int GetPageRecordCount() const { return int(pages.size()); }
    unsigned GetPageInfoFlags(int page);
    bool GetPageInfoFlag(int page) override;
    int GetWidth(int page) override;
    int GetHeight(int page) override;
    int GetOriginalWidth(int page) override;
    int GetOriginalHeight(int page) override;
    int GetDecodedBitCount(int page);
    int GetBitDepth(int page) override;
    bool IsHighBitDepth(int page) override;
    // Ratios of the decoded to the full size (1.0 without information),
    // taking the page's quarter turns into account; GetDecodedScale is the
    // mean of the two.
    double GetDecodedScaleX(int page);
    double GetDecodedScaleY(int page);
    double GetDecodedScale(int page);
    bool CanDecodeProgressively() const;
    bool IsLittleEndian() const { return byteOrder != 0; }
    int GetLoadTime() const;
    int GetLastResult() const { return lastResult.load(); }
    // The text of the last result: the decoder's own text for its codes
    // below -999, else a string of `module`; 0, or -1 when there is none.
    int GetErrorText(HINSTANCE module, LPWSTR buffer, int maxLength);
    const IDP_OpenRecord* GetOpenRequest() const { return &openRequest; }
    bool IsSameSource(Image& other);
    bool IsDecoderOpen() const { return decoderHandle != nullptr; }
    ID_PlugIn* GetDecoderPlugIn() const { return decoder; }
    bool IsRawImage();

    // ---- pixels of a page ----
    CDIBPtr GetPageDIB(int page) override;
    CDIBPtr GetPageDeepDIB(int page) override;
    CDIBPtr GetBestPageDIB(int page);
    HPALETTE GetPagePalette(int page);
    PageMetafile GetPageMetafile(int page) override;
    HPALETTE DetachPagePalette(int page);
    PageMetafile DetachPageMetafile(int page);
    bool MakePageDisplayDIB(int page);
    // Turns the current page's picture by 90, 180 or 270 degrees; the page's
    // rotation adds up the turns.
    bool RotatePage(int degrees) override;
    int GetPageRotation() override;
    void FreePagePixels(int page);
    bool IsPageDecoded(int page) override;
    bool IsFullSizeDecoded(int page) override;
    bool NeedsRotation(int page) override;
    bool GetPageDecodeFlag(int page) override;  // page flag 0x040
    bool GetPageDecodeFlag2(int page) override; // page flag 0x080
    bool GetPageDecodeFlag3(int page) override; // page flag 0x100
    bool AttachDIB(const CDIBPtr& dib, const SIZE* fullSize);
    bool AttachDIB(const CDIBPtr& dib) override { return AttachDIB(dib, nullptr); }
    void Unload(bool reset) override;

    // ---- loading (synchronous and progressive) ----
    bool Load(const ImageLoadOptions& options) override;
    bool StartDecode(const ImageLoadOptions& options) override;
    bool DecodeStep(int bands, int* updatedCount, RECT* rects) override;
    int EndDecode(bool markIncomplete);
    int GetProgress();
    bool IsComplete();
    RECT GetUpdateRect();
    // Whether a decode session runs; other threads may ask while one starts
    // or ends (the image's lock).
    bool IsDecoding() const override;

    // ---- metadata ----
    // The metadata list of a page (-1: the current page): the decoder is
    // asked once per page and the page keeps what it gave (an empty list
    // when it failed). With kind, a new list of that kind's item; otherwise
    // the page's list with one more reference. The caller releases it. Null
    // when the page has no record.
    MD_MetadataList* GetMetadata(int page, const MD_GUID* kind);
    // The page's typed tables, built once from its list and deleted with the
    // page; null when the file has none of that kind.
    ExifMetadata* GetExifMetadata(int page);
    IptcMetadata* GetIptcMetadata(int page);
    VorMetadata* GetVorMetadata(int page);
    MediaMetadata* GetMediaMetadata(int page);
    // A new copy of the page's EXIF table for the caller; null without one.
    std::unique_ptr<ExifMetadata> CopyExifMetadata(int page);

    // ---- colour profile ----
    // True when a colour profile path is set, or when the file carries an
    // embedded profile (the image information is read first when it never
    // was). The file is asked through the decoder's image-level list of
    // metadata kinds for a one-page file when the decoder gives one, else
    // through the current page's metadata list.
    bool HasColorProfile() override;
    // Asks the decoder to write the embedded profile of the image into the
    // file `path`, opening and closing the decoder when it is not open: true
    // when the last result is 0 (IMAGE_NO_PROFILE_ENTRY: no such entry).
    bool ExtractColorProfile(const WCHAR* path);
    // The path of a profile file that applies to the image; null or empty: none.
    void SetColorProfilePath(const WCHAR* path);
    // The path set when it names an existing file; otherwise the path is
    // dropped and the answer is null.
    const WCHAR* GetColorProfilePath();

    // ---- develop settings ----
    // Attaches a develop-settings text (null or empty: none); every later
    // decode hands it to the decoder unless the options ask for an
    // undeveloped decode.
    void SetDevelopSettings(const WCHAR* text);
    const WCHAR* GetDevelopSettings() const override { return developSettings.empty() ? nullptr : developSettings.c_str(); }
    // The size the attached settings produce (their "CroppedRotatedWidth"
    // and "CroppedRotatedHeight" items); it exists while either is not 0.
    bool HasDevelopSize() const { return developedWidth != 0 || developedHeight != 0; }
    SIZE GetDevelopSize() const { return SIZE{developedWidth, developedHeight}; }
    // The decoder's own size of the first page once a developed size
    // replaced it in the page information (0, 0 until then).
    SIZE GetReportedSize() const { return SIZE{reportedWidth, reportedHeight}; }
    // The report-developed-size switch (on by default); UsesDevelopSize is
    // true only while a developed size exists too.
    void SetUseDevelopSize(bool use) { reportDevelopedSize = use; }
    bool UsesDevelopSize() const { return reportDevelopedSize && HasDevelopSize(); }
    int GetDevelopSettingsLength() const { return int(developSettings.size()); }

    // ---- names and values ----
    const WCHAR* GetDisplayName() const override { return decoderName.empty() ? nullptr : decoderName.c_str(); }
    bool IsDisplayNameSet() const { return decoderNameSet; }
    bool GetCameraValues(float values[4]) const;
    const ImageLoadParams* GetDecoderInfo() const { return rawRecord.get(); }
    int GetDecodeMode() const { return decodeMode; }
    const WCHAR* GetCallerName() const { return callerName; }
    int GetUserValue() const { return userValue; }
    void SetUserValue(int value) { userValue = value; }
    ImageSource* GetSource() const { return source; }

    // ---- texts ----
    // The format's short name from the decoders' format tables; "Unknown"
    // when no decoder describes the format code.
    void GetFormatName(LPWSTR buffer, int capacity) override;
    // The current page's colours in words (at most 80 characters), from the
    // strings of `module` (IMAGE_TEXT_*): a colour count, high colour or
    // true colour, each also for a grey page.
    void GetColorDepthText(HINSTANCE module, LPWSTR buffer, int capacity);
    // A picture's caption: "[folder\]title (pages@WxHxdepth format)", lower
    // case. The text ends after the title when width or height is 0 (a clip
    // decoder's 32x32 frame leaves the size out, its height 0 ends the text).
    struct InfoTextSwitches
    {
        bool parentheses = false;
        bool withFolder = false;
        bool withFormat = false;
    };
    static void FormatInfoText(LPWSTR buffer, int capacity, LPCWSTR path, int formatCode, int width, int height,
                               int bitsPerPixel, int pageCount, const InfoTextSwitches& switches);

    // ---- the rest of the component interface (ImageInterface.cpp) ----
    bool MakeDisplayDIB(int page) override { return MakePageDisplayDIB(page); }
    bool HasTextMetadata() override;
    bool HasExif() override;
    bool HasIptc() override;
    bool HasMediaMetadata() override;
    bool HasAudio() override;
    bool HasImageMetadataKind(GUID kind) override;
    bool HasPageMetadataKind(GUID kind) override;
    bool IsDeveloped() override { return developedDecode; }
    bool HasSource() override { return source != nullptr; }
    bool AllPageInfoRead() override { return allPageInfoRead; }
    const WCHAR* GetGivenName() override { return callerName; }
    bool SupportsStepwiseDecode() override { return CanDecodeProgressively(); }
    const WCHAR* GetFilePath() override;
    void GetPageDescription(HINSTANCE module, LPWSTR buffer, int capacity) override
    {
        GetColorDepthText(module, buffer, capacity);
    }
    int GetPageValue(int page) override { return GetDecodedBitCount(page); }
    HPALETTE GetPageBitmap(int page) override { return GetPagePalette(page); }
    double GetPageScale(int page) override { return GetDecodedScale(page); }
    double GetPageScaleX(int page) override { return GetDecodedScaleX(page); }
    double GetPageScaleY(int page) override { return GetDecodedScaleY(page); }
    unsigned GetPageFlags(int page) override { return GetPageInfoFlags(page); }
    // The payload of the page's audio-annotation item (a 32-bit length, then
    // the bytes) into a new file; true when the last result is 0 (-1: the
    // file was not made or not all bytes were written).
    bool SaveAudio(const WCHAR* path) override;
    // No decoder entry takes a context: the context is not used.
    bool Reopen(void* context) override;
    // The whole current page (0, 0, width, height); empty without one.
    void GetCropRect(RECT* rect) override;
    void SetFilePath(const WCHAR* path) override;
    PageMetafile TakePageMetafile(int page) override { return DetachPageMetafile(page); }
    HPALETTE TakePageBitmap(int page) override { return DetachPagePalette(page); }
    int UpdateProgressiveState(bool markIncomplete) override { return EndDecode(markIncomplete); }
    int GetDecodeProgress() override { return GetProgress(); }
    bool IsDecodeComplete() override { return IsComplete(); }
    int GetDecodeTime() override { return GetLoadTime(); }
    void GetDecodeRect(RECT* rect) override;
    void FreePageBitmaps() override { FreePagePixels(-1); }
    void SetDevelopSettings(const WCHAR* text, int length) override;
    // CStainedGlass with its default record over the current page; the result
    // becomes the only page. False (and nothing changed) without a picture.
    bool ApplyStainedGlass() override;
    // The current page's picture through the image-file writer as a JPEG.
    bool SaveAs(const WCHAR* path) override;

private:
    void InitDefaults(int capacity);
    int ReadPageInfoUpTo(int page);
    // Reads the image information when it was never read (format code 1)
    // and the decoder is closed.
    void Lazy();
    IImage::Page* PageOrCurrent(int page);
    void BuildParams(const ImageLoadOptions& options, int page, bool progressive, PageDecodeParams& params);
    bool BeginPage();
    void TakeUndeveloped(const PageDecodeParams& params);
    void DeleteSession();
    // The metadata-kind test of HasColorProfile.
    bool CarriesMetadataKind(const MD_GUID& kind);
    // The current page's metadata list holds an item of the kind.
    bool PageCarriesKind(const MD_GUID& kind);

    int byteOrder = 1;
    ImageSource* source = nullptr;             // the source read from
    std::unique_ptr<ImageSource> ownedSource; // the same source when the image owns it
    CRITICAL_SECTION lock;
    ID_PlugIn* decoder = nullptr;
    LPX_HANDLE decoderHandle = nullptr;
    IDP_ImageInfo imageInfo = {};
    IDP_OpenRecord openRequest = {};
    PageDecoder* session = nullptr;
    bool allPageInfoRead = false;
    std::unique_ptr<ImageLoadOptions> sessionOptions;
    int loadTime = 0;
    DWORD startTick = 0;
    std::atomic<int> lastResult{0}; // read by other threads while a decode runs
    int currentPage = 0;
    std::vector<std::unique_ptr<IImage::Page>> pages;
    const WCHAR* callerName = nullptr;
    int userValue = 0;
    std::u16string developSettings;
    int developedWidth = 0, developedHeight = 0;
    int reportedWidth = 0, reportedHeight = 0; // the decoder's size of page 0, kept when the developed size replaced it
    bool reportDevelopedSize = true;
    std::u16string decoderName;
    bool decoderNameSet = false;
    std::u16string colorProfilePath;
    float cameraValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool cameraValuesSet = false;
    std::unique_ptr<ImageLoadParams> rawRecord;
    int decodeMode = -1;
    bool developedDecode = false; // the last decode was handed the develop settings
};
