/*
 * Turns thumbnail pictures into byte blobs and back, and scales pictures down to fit a box. The
 * quality value picks the format on both sides: a packed DIB is built and read in memory, while
 * PNG and JPEG are written through a temporary file and decoded by Image straight from the bytes.
 * Nothing is added to the blob to record the quality, so a caller must decode with a value that
 * picks the same format. The caller's output is replaced only on success.
 */
#include "Common/catalog/ThumbnailBlob.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr DWORD kPackedHeaderBytes = 40;
constexpr BYTE kJpegStart[] = {0xFF, 0xD8};
constexpr BYTE kPngStart[] = {0x89, 'P', 'N', 'G'};
// Word index of the quality in an encoder's parameter block.
constexpr size_t kQualityWord = 2;

bool StartsWith(const BYTE* data, DWORD length, const BYTE* start, size_t n)
{
    // The length test comes first, so a blob shorter than the signature is refused without memcmp
    // reading past its end.
    return length >= n && std::memcmp(data, start, n) == 0;
}

// Lays out header, colour table and pixels back to back. With 256 colours, a stride of 100 and a
// height of 75 that is 40 + 1024 + 7500 = 8564 bytes.
bool EncodePacked(const CDIB& picture, std::vector<BYTE>& blob)
{
    const BITMAPINFOHEADER* header = picture.GetInfoHeader();
    if (!header || !picture.GetBits() || header->biSize < kPackedHeaderBytes)
        return false;
    const size_t tableBytes = size_t(picture.GetNumColors()) * sizeof(RGBQUAD);
    const size_t pixelBytes = size_t(picture.GetStride()) * size_t(picture.GetHeight());
    std::vector<BYTE> out(kPackedHeaderBytes + tableBytes + pixelBytes);
    // A longer header is cut to its first 40 bytes, so biSize must be rewritten to match;
    // otherwise a reader would look for the colour table too far on.
    BITMAPINFOHEADER packed = *header;
    packed.biSize = kPackedHeaderBytes;
    std::memcpy(out.data(), &packed, kPackedHeaderBytes);
    if (tableBytes)
        std::memcpy(out.data() + kPackedHeaderBytes, picture.GetPalette(), tableBytes);
    std::memcpy(out.data() + kPackedHeaderBytes + tableBytes, picture.GetBits(), pixelBytes);
    blob.swap(out);
    return true;
}

// A private file in the per-user temporary folder, removed with the object.
class PrivateTempFile
{
public:
    PrivateTempFile()
    {
        // mkstemp fills in the pattern in place and creates the file. The descriptor is closed at
        // once because the image writer takes a name, and path is set only on success, so the
        // destructor removes only a file made here.
        std::string pattern = win32::UserTempDir() + "/vorXXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
        {
            ::close(fd);
            path = pattern;
        }
    }
    ~PrivateTempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    // A copy would hold the same path, and whichever object died first would unlink the other's
    // file.
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    bool Made() const { return !path.empty(); }
    // The whole file; false when it cannot be read.
    bool ReadAll(std::vector<BYTE>& out) const
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st{};
        // An empty file counts as a failure, since it cannot hold a picture.
        bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
        std::vector<BYTE> bytes(ok ? size_t(st.st_size) : 0);
        size_t done = 0;
        while (ok && done < bytes.size())
        {
            // One read may return fewer bytes than asked, hence the loop. A return of 0 before the
            // expected size means the file is shorter than fstat said, and the result is refused.
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                ok = false;
            else
                done += size_t(n);
        }
        ::close(fd);
        if (ok)
            out.swap(bytes);
        return ok;
    }

    std::string path;
};

bool EncodeThroughFile(const CDIBPtr& picture, std::vector<BYTE>& blob, int quality)
{
    const uint32_t format = quality == THUMB_BLOB_PNG ? THUMB_FORMAT_PNG : THUMB_FORMAT_JPG;
    // The encoder's own defaults, with the quality put in for a JPEG file.
    std::unique_ptr<BYTE[]> params(GetDefaultEncoderParams(format));
    if (params && format == THUMB_FORMAT_JPG)
    {
        uint32_t size = 0;
        std::memcpy(&size, params.get(), sizeof size);
        const int32_t q = quality;
        // The block's first word is taken as its size in bytes. Word 2 occupies bytes 8 to 11, so
        // the block must have at least 12 bytes before the quality is written.
        if (size >= (kQualityWord + 1) * sizeof(uint32_t))
            std::memcpy(params.get() + kQualityWord * sizeof(uint32_t), &q, sizeof q);
    }
    // Being a local, the file is removed on each return path below, after ReadAll has copied its
    // content.
    PrivateTempFile file;
    if (!file.Made())
        return false;
    const std::u16string name = win32::Utf8ToUtf16(file.path);
    if (WriteDIBImage(picture, format, params.get(), name.c_str(), nullptr, nullptr) != kImageWriteOk)
        return false;
    return file.ReadAll(blob);
}

bool DecodePacked(const BYTE* data, DWORD length, CDIBPtr& picture)
{
    if (length < kPackedHeaderBytes)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, length);
    if (!block)
        return false;
    void* memory = GlobalLock(block);
    if (!memory)
    {
        GlobalFree(block);
        return false;
    }
    // The factory is given a global block, so the caller's bytes are copied and stay the caller's.
    // The block is freed here only when no picture was made from it.
    std::memcpy(memory, data, length);
    GlobalUnlock(block);
    CDIBPtr made;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            made = factory->CreateFromGlobal(block);
    }
    if (made.IsNull())
    {
        GlobalFree(block); // refused: still the caller's
        return false;
    }
    picture = made;
    return true;
}

bool DecodeThroughDecoder(const BYTE* data, DWORD length, CDIBPtr& picture, int quality)
{
    const bool png = quality == THUMB_BLOB_PNG;
    // Checks that the bytes agree with the format the quality picks. Any quality other than
    // THUMB_BLOB_PNG is treated as JPEG here.
    if (png ? !StartsWith(data, length, kPngStart, sizeof kPngStart)
            : !StartsWith(data, length, kJpegStart, sizeof kJpegStart))
        return false;
    Image image(png ? u"thumbnail.png" : u"thumbnail.jpg", data, length);
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.mode = 1; // the whole picture
    if (!image.Load(options))
        return false;
    CDIBPtr decoded = image.GetPageDIB(0);
    if (decoded.IsNull())
        return false;
    picture = std::move(decoded);
    return true;
}
} // namespace

bool EncodeThumbnailBlob(const CDIBPtr& picture, std::vector<BYTE>& blob, int quality)
{
    if (picture.IsNull())
        return false;
    if (quality == THUMB_BLOB_PACKED_DIB)
        return EncodePacked(*picture, blob);
    return EncodeThroughFile(picture, blob, quality);
}

bool DecodeThumbnailBlob(const BYTE* data, DWORD length, CDIBPtr& picture, int quality)
{
    if (!data || length == 0)
        return false;
    if (quality == THUMB_BLOB_PACKED_DIB)
        return DecodePacked(data, length, picture);
    return DecodeThroughDecoder(data, length, picture, quality);
}

CDIBPtr ShrinkThumbnailToFit(const CDIBPtr& picture, int width, int height, int resampleMode)
{
    if (picture.IsNull() || width <= 0 || height <= 0)
        return {};
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    if (pw <= 0 || ph <= 0)
        return {};
    // The smaller ratio keeps the proportions and fits both sides: 400 x 300 into 160 x 160 gives
    // min(0.4, 0.533) = 0.4, so 160 x 120. A scale above 1 returns the picture as it is, never
    // enlarged.
    const double scale = std::min(double(width) / pw, double(height) / ph);
    if (scale > 1.0)
        return picture;
    // Rounds to the nearest pixel but keeps at least one: 1000 x 2 into 100 x 100 scales the
    // height to 0.2, which rounds to 0 and is raised to 1.
    const int w = std::max(1, int(std::floor(pw * scale + 0.5)));
    const int h = std::max(1, int(std::floor(ph * scale + 0.5)));
    if (w == pw && h == ph)
        return picture;
    return IP_ResampleDIB(picture, w, h, resampleMode, nullptr, nullptr);
}
