// DDS files of uncompressed 32-bit pixels: the header of 124 bytes after
// the magic "DDS ", then the first level's rows from the top.
#include "Platform/present/D3DX9.h"
#include "Platform/win32/Utf.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{

// Compared with a word read straight from the file: on a little-endian machine the first byte, 'D'
// (0x44), is the lowest.
constexpr std::uint32_t kMagic = 0x20534444; // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                        DDSD_PIXELFORMAT = 0x1000;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr std::uint32_t kMaxSide = 16384;

struct PixelFormat
{
    std::uint32_t size, flags, fourCC, bitCount, redMask, greenMask, blueMask, alphaMask;
};

// Read and written as raw bytes, so the fields must keep the file's order and have no padding. The
// assertion below holds the size: 7 + 11 words, 8 of the pixel format and 5 at the end are 31
// words, or 124 bytes.
struct Header
{
    std::uint32_t size, flags, height, width, pitchOrLinearSize, depth, mipMapCount, reserved1[11];
    PixelFormat format;
    std::uint32_t caps, caps2, caps3, caps4, reserved2;
};
static_assert(sizeof(Header) == kHeaderSize);

std::string Utf8Path(LPCWSTR path) { return win32::Utf16ToUtf8(std::u16string(path)); }

} // namespace

// Reads the whole first level into memory before a texture is made, so a short file leaves nothing
// to release. Past the argument check *texture is null on failure; on success the caller owns the
// reference.
HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR path, IDirect3DTexture9** texture)
{
    if (!device || !path || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    std::ifstream file(Utf8Path(path), std::ios::binary);
    if (!file)
        return D3DERR_INVALIDCALL;
    std::uint32_t magic = 0;
    Header h{};
    if (!file.read(reinterpret_cast<char*>(&magic), 4) || magic != kMagic ||
        !file.read(reinterpret_cast<char*>(&h), sizeof h))
        return D3DERR_INVALIDCALL;
    // One layout is taken, 32-bit words with red in bits 16 to 23, so that rows can be copied
    // without converting. Compressed files and other channel orders get an error code of their
    // own.
    if (h.size != kHeaderSize || h.format.size != kPixelFormatSize || !(h.format.flags & DDPF_RGB) ||
        (h.format.flags & DDPF_FOURCC) || h.format.bitCount != 32 || h.format.redMask != 0x00FF0000u ||
        h.format.greenMask != 0x0000FF00u || h.format.blueMask != 0x000000FFu)
        return D3DERR_WRONGTEXTUREFORMAT;
    // Bounds the buffer below: at most 16384 * 16384 * 4 bytes, 1 GB, whatever the header says.
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return D3DERR_INVALIDCALL;
    // Alpha counts when both the flag and the mask tell of it; otherwise the top byte is treated
    // as unused.
    const bool alpha = (h.format.flags & DDPF_ALPHAPIXELS) && h.format.alphaMask == 0xFF000000u;
    // Rows are taken as packed, width * 4 bytes with no padding between them.
    const size_t rowBytes = static_cast<size_t>(h.width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * h.height);
    if (!file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())))
        return D3DERR_INVALIDCALL;
    IDirect3DTexture9* made = nullptr;
    const HRESULT hr = device->CreateTexture(h.width, h.height, 1, 0, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                                             D3DPOOL_MANAGED, &made, nullptr);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT locked{};
    if (FAILED(made->LockRect(0, &locked, nullptr, 0)))
    {
        // The texture has not been handed out yet, so its one reference must go here.
        made->Release();
        return D3DERR_INVALIDCALL;
    }
    // Row by row, because the pitch is the texture's to choose and the file's rows are packed.
    for (UINT y = 0; y < h.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    pixels.data() + y * rowBytes, rowBytes);
    made->UnlockRect(0);
    *texture = made;
    return D3D_OK;
}

// Writes the layout the reader above takes, over any file of that name. The alpha argument changes
// only the header's flag and mask; the top bytes of the pixels are written as they stand.
bool present::WriteDdsFile(const std::string& path, int width, int height, const std::uint32_t* argb, bool alpha)
{
    if (width <= 0 || height <= 0 || !argb)
        return false;
    Header h{};
    h.size = kHeaderSize;
    h.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    h.height = static_cast<std::uint32_t>(height);
    h.width = static_cast<std::uint32_t>(width);
    h.pitchOrLinearSize = static_cast<std::uint32_t>(width) * 4;
    h.format = {kPixelFormatSize, DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0u), 0, 32, 0x00FF0000u, 0x0000FF00u,
                0x000000FFu, alpha ? 0xFF000000u : 0u};
    h.caps = DDSCAPS_TEXTURE;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(&kMagic), 4);
    file.write(reinterpret_cast<const char*>(&h), sizeof h);
    file.write(reinterpret_cast<const char*>(argb), static_cast<std::streamsize>(width) * height * 4);
    // A failed write leaves the stream in a failed state and flush brings out what was still
    // buffered, so this one test covers the three writes.
    return static_cast<bool>(file.flush());
}

HRESULT D3DXSaveTextureToFileW(LPCWSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* base,
                               const void*)
{
    auto* texture = dynamic_cast<IDirect3DTexture9*>(base);
    // A null texture fails the cast as well, so it needs no test of its own.
    if (!path || !texture || format != D3DXIFF_DDS)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    // Packs the rows into a copy, so that the lock is given back before the slower writing of the
    // file.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * desc.Width,
                    static_cast<const std::uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    static_cast<size_t>(desc.Width) * 4);
    texture->UnlockRect(0);
    return present::WriteDdsFile(Utf8Path(path), static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                                 pixels.data(), desc.Format == D3DFMT_A8R8G8B8)
               ? D3D_OK
               : D3DERR_INVALIDCALL;
}
