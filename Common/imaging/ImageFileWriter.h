// Writing image files through the encoder plug-ins.
//
// CImageFileWriter writes a file page by page: it picks the encoder by
// format id, converts each page's pixels to a format the encoder takes and
// hands the pages to the encoder's multi-page context (or, for an encoder
// that writes whole images only, the one page). A file that exists is never
// written into: the pages go to a temporary file "VorXXXXXX" in its folder,
// the old file's pages the caller does not replace are carried over (with
// their metadata and their depth), and only when everything succeeded does
// the temporary file replace the target (ReplaceFileWithBackup), keeping the
// target's creation time. A failure at any point leaves the target as it was
// and no temporary file behind.
//
//     CImageFileWriter w;
//     if (w.Open(kFormatTiff, path) == 0 && w.WritePage(1, 1, &record, nullptr, nullptr, nullptr, 1) == 0)
//         result = w.Close(nullptr, nullptr, false, nullptr, 0, 0, 0);
//     else
//         w.Abandon();
//
// The single-call encoders write one whole picture to a new file; the
// parameter-block routines give an encoder's defaults and keep blocks per
// format under a registry key.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class IE_PlugIn;
class Image;

// Results of the writer and the single-call encoders.
enum ImageWriteResult : int
{
    kImageWriteOk = 0,
    kImageWriteNoEncoder = -1, // no encoder for the format (single-call: one that may not write whole images)
    kImageWriteNotMultiPage = -2, // a second page for an encoder without multi-page support
    kImageWriteOldFileUnreadable = -4,
    kImageWriteEncoderFailed = -5, // GetLastError holds the encoder's code
    kImageWriteOutOfOrder = -6,
    kImageWriteMissingArgument = -7, // also a target path of 260 characters or more
    kImageWriteAbandoned = -8, // no fitting pixel format, no temporary file, a refused or failed replacement
};

// Progress: (data, position, range); 0 cancels.
using ImageWriteProgress = int (*)(void* data, int position, int range);

// The keeper of earlier file versions, asked around a replacement.
class CClientFinalize
{
public:
    virtual ~CClientFinalize() = default;
    // 0 refuses the replacement.
    virtual int BeforeReplace(const WCHAR* target, int a, int b, int c) = 0;
    virtual void AfterReplace(const WCHAR* target, int c) = 0;
};

class CImageFileWriter
{
public:
    CImageFileWriter();
    ~CImageFileWriter();
    CImageFileWriter(const CImageFileWriter&) = delete;
    CImageFileWriter& operator=(const CImageFileWriter&) = delete;

    int Open(uint32_t formatId, const WCHAR* path);
    // As Open for a file the caller has just made, empty, for this writing
    // (a temporary file created exclusively): the pages go straight into it,
    // and a failure removes nothing the caller did not ask for.
    int OpenReserved(uint32_t formatId, const WCHAR* path);
    // mode 1 (the only one); reserved is ignored. The page's pixels are
    // converted as needed; its metadata list goes with it when flags bit 3
    // (IEP_IMAGE_HAS_METADATA) is set.
    int WritePage(int pageIndex, int mode, const IEP_ImageRecord* page, const void* params,
                  ImageWriteProgress progress, void* progressData, int reserved);
    // The image's current page with its metadata (decoded first when needed).
    int WriteImagePage(int pageIndex, int mode, Image* image, const void* params, ImageWriteProgress progress,
                       void* progressData);
    // Ends the file; commits it unless abandon. a, b and c go to the finaliser.
    int Close(ImageWriteProgress progress, void* progressData, bool abandon, CClientFinalize* finaliser,
              int a, int b, int c);
    int Abandon();

    IE_PlugIn* GetEncoder() const { return encoder; }
    int GetLastError() const { return lastError; }
    // The file being written: the target, or the temporary file when
    // replacing (empty when no file is open).
    std::u16string GetWritingPath() const;

private:
    int Open(uint32_t formatId, const WCHAR* path, bool reserved);
    int EncodePage(const IEP_ImageRecord& page, const void* params, ImageWriteProgress progress,
                   void* progressData);
    int CarryOver(const void* params, ImageWriteProgress progress, void* progressData);
    bool Replacing() const { return !newFile; }

    IE_PlugIn* encoder = nullptr;
    int formatIndex = -1;
    int lastError = 0;
    LPX_HANDLE context = nullptr;
    uint32_t formatId = 0;
    IEP_TwoValues encoderValue{0, 1};
    int pagesWritten = 0;
    int pagesEncoded = 0;
    bool newFile = true;
    std::u16string targetPath;
    std::u16string tempPath;
    std::unique_ptr<Image> existingImage;
};

// Single-call encoders: one whole picture into fileName.
int EncodeImageFile(const BITMAPINFOHEADER* header, const void* bits, uint32_t formatId, const void* params,
                    const WCHAR* fileName, ImageWriteProgress progress, void* progressData);
int WriteDIBImage(CDIBPtr picture, uint32_t formatId, const void* params, const WCHAR* fileName,
                  ImageWriteProgress progress, void* progressData);
int WriteBitmapImage(HBITMAP bitmap, uint32_t formatId, const void* params, const WCHAR* fileName,
                     ImageWriteProgress progress, void* progressData);
int WritePackedDIBImage(HGLOBAL packed, uint32_t formatId, const void* params, const WCHAR* fileName,
                        ImageWriteProgress progress, void* progressData);

// Encoder parameter blocks: the first 32-bit word is the block's size.
// Blocks come from new BYTE[] and the receiver deletes them (delete[]).
BYTE* GetDefaultEncoderParams(uint32_t formatId);
// Value "<name>-<formatId as 8 hex digits>" under subKey of rootKey.
int SaveEncoderParams(const WCHAR* subKey, const WCHAR* name, uint32_t formatId, const BYTE* block,
                      HKEY rootKey);
// The saved block when its size still matches the encoder's default size,
// else the encoder's defaults.
BYTE* LoadEncoderParams(const WCHAR* subKey, const WCHAR* name, uint32_t formatId, HKEY rootKey);
