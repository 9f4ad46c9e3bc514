/*
 * Forwards calls to one Image that the wrapper creates from a path and owns. The Image is
 * allocated without throwing, so it may be missing; the forwarding methods test the pointer first
 * and, when it is null, answer false, 0, null or an empty picture, or do nothing. A wrapper can
 * therefore be called even after a failed allocation, but such an answer looks the same as that
 * value coming from the Image, and GetImage is the way to tell them apart. The methods use no
 * state but that pointer, so rules about the order of reading, decoding and unloading come from
 * Image.
 */
#include "Common/imaging/ImageWrapper.h"

#include <new>

// With std::nothrow a failed allocation leaves the pointer null instead of throwing
// std::bad_alloc, which is why the methods below test it. An exception thrown by Image's own
// constructor would still leave through here.
CImageWrapper::CImageWrapper(const WCHAR* path) : image(new (std::nothrow) Image(path, nullptr)) {}

// Defaulted in this source, where Image is a complete type, so the smart pointer can destroy it
// properly.
CImageWrapper::~CImageWrapper() = default;

// Ends the object from inside, so the wrapper must have been made with plain new, not on the stack
// or as a member. After the call neither the wrapper nor a pointer taken from GetImage may be
// used.
void CImageWrapper::DeleteThis()
{
    delete this;
}

// Lends the pointer; the wrapper stays the owner, so the caller must not delete it. Null means the
// Image was not allocated.
Image* CImageWrapper::GetImage()
{
    return image.get();
}

bool CImageWrapper::IsHighBitDepth(int page)
{
    return image ? image->IsHighBitDepth(page) : false;
}

bool CImageWrapper::IsMultiPage()
{
    return image ? image->IsMultiPage() : false;
}

bool CImageWrapper::GetPageDecodeFlag(int page)
{
    return image ? image->GetPageDecodeFlag(page) : false;
}

bool CImageWrapper::GetPageDecodeFlag2(int page)
{
    return image ? image->GetPageDecodeFlag2(page) : false;
}

bool CImageWrapper::GetPageDecodeFlag3(int page)
{
    return image ? image->GetPageDecodeFlag3(page) : false;
}

bool CImageWrapper::NeedsRotation(int page)
{
    return image ? image->NeedsRotation(page) : false;
}

bool CImageWrapper::MakeDisplayDIB(int page)
{
    return image ? image->MakeDisplayDIB(page) : false;
}

bool CImageWrapper::HasTextMetadata()
{
    return image ? image->HasTextMetadata() : false;
}

bool CImageWrapper::HasExif()
{
    return image ? image->HasExif() : false;
}

bool CImageWrapper::HasIptc()
{
    return image ? image->HasIptc() : false;
}

bool CImageWrapper::HasMediaMetadata()
{
    return image ? image->HasMediaMetadata() : false;
}

bool CImageWrapper::HasAudio()
{
    return image ? image->HasAudio() : false;
}

bool CImageWrapper::HasColorProfile()
{
    return image ? image->HasColorProfile() : false;
}

bool CImageWrapper::HasImageMetadataKind(GUID kind)
{
    return image ? image->HasImageMetadataKind(kind) : false;
}

bool CImageWrapper::HasPageMetadataKind(GUID kind)
{
    return image ? image->HasPageMetadataKind(kind) : false;
}

bool CImageWrapper::IsDeveloped()
{
    return image ? image->IsDeveloped() : false;
}

bool CImageWrapper::HasSource()
{
    return image ? image->HasSource() : false;
}

bool CImageWrapper::AllPageInfoRead()
{
    return image ? image->AllPageInfoRead() : false;
}

bool CImageWrapper::HasImageInfoFlag()
{
    return image ? image->HasImageInfoFlag() : false;
}

const WCHAR* CImageWrapper::GetGivenName()
{
    return image ? image->GetGivenName() : nullptr;
}

bool CImageWrapper::SupportsStepwiseDecode()
{
    return image ? image->SupportsStepwiseDecode() : false;
}

bool CImageWrapper::IsPageDecoded(int page)
{
    return image ? image->IsPageDecoded(page) : false;
}

bool CImageWrapper::IsFullSizeDecoded(int page)
{
    return image ? image->IsFullSizeDecoded(page) : false;
}

const WCHAR* CImageWrapper::GetFilePath()
{
    return image ? image->GetFilePath() : nullptr;
}

// There is no result to report a missing Image, and the buffer is then left as it was. A caller
// that shows the text should put an empty string in it first.
void CImageWrapper::GetFormatName(LPWSTR buffer, int capacity)
{
    if (image)
        image->GetFormatName(buffer, capacity);
}

int CImageWrapper::GetImageType()
{
    return image ? image->GetImageType() : 0;
}

// Leaves the buffer alone without an Image, as GetFormatName does.
void CImageWrapper::GetPageDescription(HINSTANCE module, LPWSTR buffer, int capacity)
{
    if (image)
        image->GetPageDescription(module, buffer, capacity);
}

int CImageWrapper::GetBitDepth(int page)
{
    return image ? image->GetBitDepth(page) : 0;
}

int CImageWrapper::GetOriginalWidth(int page)
{
    return image ? image->GetOriginalWidth(page) : 0;
}

int CImageWrapper::GetOriginalHeight(int page)
{
    return image ? image->GetOriginalHeight(page) : 0;
}

bool CImageWrapper::GetPageInfoFlag(int page)
{
    return image ? image->GetPageInfoFlag(page) : false;
}

// Without an Image the width is 0, as is the height from GetHeight, so check both before dividing
// by them or sizing memory from them.
int CImageWrapper::GetWidth(int page)
{
    return image ? image->GetWidth(page) : 0;
}

int CImageWrapper::GetHeight(int page)
{
    return image ? image->GetHeight(page) : 0;
}

int CImageWrapper::GetPageValue(int page)
{
    return image ? image->GetPageValue(page) : 0;
}

PageMetafile CImageWrapper::GetPageMetafile(int page)
{
    return image ? image->GetPageMetafile(page) : nullptr;
}

HPALETTE CImageWrapper::GetPageBitmap(int page)
{
    return image ? image->GetPageBitmap(page) : nullptr;
}

// A scale of 0.0 stands for a missing Image here and in the X and Y variants; test for it before
// dividing by the result.
double CImageWrapper::GetPageScale(int page)
{
    return image ? image->GetPageScale(page) : 0.0;
}

double CImageWrapper::GetPageScaleX(int page)
{
    return image ? image->GetPageScaleX(page) : 0.0;
}

double CImageWrapper::GetPageScaleY(int page)
{
    return image ? image->GetPageScaleY(page) : 0.0;
}

unsigned CImageWrapper::GetImageFlags()
{
    return image ? image->GetImageFlags() : 0;
}

unsigned CImageWrapper::GetPageFlags(int page)
{
    return image ? image->GetPageFlags(page) : 0;
}

// The fallback is a default-made CDIBPtr, so test IsNull before reaching through the result.
// GetPageDIB follows the same rule.
CDIBPtr CImageWrapper::GetPageDeepDIB(int page)
{
    return image ? image->GetPageDeepDIB(page) : CDIBPtr();
}

bool CImageWrapper::SaveAudio(const WCHAR* path)
{
    return image ? image->SaveAudio(path) : false;
}

bool CImageWrapper::Reopen(void* context)
{
    return image ? image->Reopen(context) : false;
}

const WCHAR* CImageWrapper::GetDevelopSettings() const
{
    return image ? image->GetDevelopSettings() : nullptr;
}

const WCHAR* CImageWrapper::GetDisplayName() const
{
    return image ? image->GetDisplayName() : nullptr;
}

// The rectangle is not written without an Image, so initialise it before the call. The same holds
// for GetDecodeRect.
void CImageWrapper::GetCropRect(RECT* rect)
{
    if (image)
        image->GetCropRect(rect);
}

int CImageWrapper::GetPageRotation()
{
    return image ? image->GetPageRotation() : 0;
}

int CImageWrapper::GetCurrentPage() const
{
    return image ? image->GetCurrentPage() : 0;
}

// A count of 0 without an Image makes a loop over the pages run no times, so it needs no test of
// its own.
int CImageWrapper::GetPageCount()
{
    return image ? image->GetPageCount() : 0;
}

bool CImageWrapper::AttachDIB(const CDIBPtr& dib)
{
    return image ? image->AttachDIB(dib) : false;
}

// Without an Image the new path is dropped, and GetFilePath goes on returning null.
void CImageWrapper::SetFilePath(const WCHAR* path)
{
    if (image)
        image->SetFilePath(path);
}

PageMetafile CImageWrapper::TakePageMetafile(int page)
{
    return image ? image->TakePageMetafile(page) : nullptr;
}

HPALETTE CImageWrapper::TakePageBitmap(int page)
{
    return image ? image->TakePageBitmap(page) : nullptr;
}

// False covers both a missing Image and a start that the Image refused; in either case there is no
// decode to step through.
bool CImageWrapper::StartDecode(const ImageLoadOptions& options)
{
    return image ? image->StartDecode(options) : false;
}

// Without an Image neither updatedCount nor rects is written, so give the count a value before the
// call.
bool CImageWrapper::DecodeStep(int bands, int* updatedCount, RECT* rects)
{
    return image ? image->DecodeStep(bands, updatedCount, rects) : false;
}

int CImageWrapper::UpdateProgressiveState(bool markIncomplete)
{
    return image ? image->UpdateProgressiveState(markIncomplete) : 0;
}

int CImageWrapper::GetDecodeProgress()
{
    return image ? image->GetDecodeProgress() : 0;
}

bool CImageWrapper::IsDecoding() const
{
    return image ? image->IsDecoding() : false;
}

// Without an Image this stays false, and IsDecoding is false as well. A loop that waits only for
// completion would then not end, so check the result of StartDecode before waiting.
bool CImageWrapper::IsDecodeComplete()
{
    return image ? image->IsDecodeComplete() : false;
}

int CImageWrapper::GetDecodeTime()
{
    return image ? image->GetDecodeTime() : 0;
}

void CImageWrapper::GetDecodeRect(RECT* rect)
{
    if (image)
        image->GetDecodeRect(rect);
}

bool CImageWrapper::RotatePage(int degrees)
{
    return image ? image->RotatePage(degrees) : false;
}

int CImageWrapper::ReadAllPageInfo()
{
    return image ? image->ReadAllPageInfo() : 0;
}

int CImageWrapper::SetCurrentPage(int page)
{
    return image ? image->SetCurrentPage(page) : 0;
}

bool CImageWrapper::ReadInfo()
{
    return image ? image->ReadInfo() : false;
}

bool CImageWrapper::Load(const ImageLoadOptions& options)
{
    return image ? image->Load(options) : false;
}

// The request goes to the Image, which itself stays allocated: the pointer is not reset, so later
// calls still reach the same object.
void CImageWrapper::Unload(bool reset)
{
    if (image)
        image->Unload(reset);
}

void CImageWrapper::FreePageBitmaps()
{
    if (image)
        image->FreePageBitmaps();
}

void CImageWrapper::SetDevelopSettings(const WCHAR* text, int length)
{
    if (image)
        image->SetDevelopSettings(text, length);
}

bool CImageWrapper::ApplyStainedGlass()
{
    return image ? image->ApplyStainedGlass() : false;
}

CDIBPtr CImageWrapper::GetPageDIB(int page)
{
    return image ? image->GetPageDIB(page) : CDIBPtr();
}

bool CImageWrapper::SaveAs(const WCHAR* path)
{
    return image ? image->SaveAs(path) : false;
}
