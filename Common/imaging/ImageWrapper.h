// The picture interface handed to components and plug-ins for a file: an
// IImage that owns one Image over the file's path, made before anything is
// read, and forwards every operation to it. The caller of the maker owns the
// wrapper and lets it go with Release (DeleteThis at the last reference).
// Should the Image not have been made, every operation answers 0, false,
// null or an empty picture.
#pragma once

#include "Common/imaging/Image.h"

#include <memory>

class CImageWrapper : public IImage
{
public:
    explicit CImageWrapper(const WCHAR* path);
    CImageWrapper(const CImageWrapper&) = delete;
    CImageWrapper& operator=(const CImageWrapper&) = delete;

    void DeleteThis() override;
    bool IsHighBitDepth(int page) override;
    bool IsMultiPage() override;
    bool GetPageDecodeFlag(int page) override;
    bool GetPageDecodeFlag2(int page) override;
    bool GetPageDecodeFlag3(int page) override;
    bool NeedsRotation(int page) override;
    bool MakeDisplayDIB(int page) override;
    bool HasTextMetadata() override;
    bool HasExif() override;
    bool HasIptc() override;
    bool HasMediaMetadata() override;
    bool HasAudio() override;
    bool HasColorProfile() override;
    bool HasImageMetadataKind(GUID kind) override;
    bool HasPageMetadataKind(GUID kind) override;
    bool IsDeveloped() override;
    bool HasSource() override;
    bool AllPageInfoRead() override;
    bool HasImageInfoFlag() override;
    const WCHAR* GetGivenName() override;
    bool SupportsStepwiseDecode() override;
    bool IsPageDecoded(int page) override;
    bool IsFullSizeDecoded(int page) override;
    const WCHAR* GetFilePath() override;
    void GetFormatName(LPWSTR buffer, int capacity) override;
    int GetImageType() override;
    void GetPageDescription(HINSTANCE module, LPWSTR buffer, int capacity) override;
    int GetBitDepth(int page) override;
    int GetOriginalWidth(int page) override;
    int GetOriginalHeight(int page) override;
    bool GetPageInfoFlag(int page) override;
    int GetWidth(int page) override;
    int GetHeight(int page) override;
    int GetPageValue(int page) override;
    PageMetafile GetPageMetafile(int page) override;
    HPALETTE GetPageBitmap(int page) override;
    double GetPageScale(int page) override;
    double GetPageScaleX(int page) override;
    double GetPageScaleY(int page) override;
    unsigned GetImageFlags() override;
    unsigned GetPageFlags(int page) override;
    CDIBPtr GetPageDeepDIB(int page) override;
    bool SaveAudio(const WCHAR* path) override;
    bool Reopen(void* context) override;
    const WCHAR* GetDevelopSettings() const override;
    const WCHAR* GetDisplayName() const override;
    void GetCropRect(RECT* rect) override;
    int GetPageRotation() override;
    int GetCurrentPage() const override;
    int GetPageCount() override;
    bool AttachDIB(const CDIBPtr& dib) override;
    void SetFilePath(const WCHAR* path) override;
    PageMetafile TakePageMetafile(int page) override;
    HPALETTE TakePageBitmap(int page) override;
    bool StartDecode(const ImageLoadOptions& options) override;
    bool DecodeStep(int bands, int* updatedCount, RECT* rects) override;
    int UpdateProgressiveState(bool markIncomplete) override;
    int GetDecodeProgress() override;
    bool IsDecoding() const override;
    bool IsDecodeComplete() override;
    int GetDecodeTime() override;
    void GetDecodeRect(RECT* rect) override;
    bool RotatePage(int degrees) override;
    int ReadAllPageInfo() override;
    int SetCurrentPage(int page) override;
    bool ReadInfo() override;
    bool Load(const ImageLoadOptions& options) override;
    void Unload(bool reset) override;
    void FreePageBitmaps() override;
    void SetDevelopSettings(const WCHAR* text, int length) override;
    bool ApplyStainedGlass() override;
    // The owned Image (null only when it could not be made).
    Image* GetImage() override;
    CDIBPtr GetPageDIB(int page) override;
    bool SaveAs(const WCHAR* path) override;

private:
    ~CImageWrapper() override;

    std::unique_ptr<Image> image;
    int reserved = 0; // not read
};
