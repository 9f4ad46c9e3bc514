// Byte sources of an encoded picture.
//
// An ImageSource hands an Image the bytes of one picture: the address of the
// first byte, the picture's size and how many of its bytes can be read now.
// Decoder plug-ins read the bytes in place and ask for more through
// EnsureAvailable (called on the decoding thread, from inside the decoder).
//
// Contract of every source: Open makes data, size and available valid (false
// when it cannot); Close undoes it. The pair runs once per decoder open of the
// owning Image, so many times in a source's life. The bytes at `data` never
// move while the source is open. Sources hold no lock.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>

class ImageSource
{
public:
    ImageSource() = default;
    virtual ~ImageSource() = default;
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    virtual bool Open() { return true; }
    // The byte order a TIFF-like file declares: true little-endian.
    virtual bool IsLittleEndian() { return true; }
    // True when at least `wanted` bytes can be read. The base makes every
    // byte available at once.
    virtual bool EnsureAvailable(DWORD wanted);
    virtual void Close() {}
    // The name the decoder sees (its extension guides the choice of decoder).
    // *notAFile is set to 1 when the name is not the path of a real file, 0
    // when it is; the base answers null and leaves *notAFile alone.
    virtual const WCHAR* GetName(int* notAFile) { return nullptr; }
    virtual void SetName(const WCHAR* name) {}

    const BYTE* data = nullptr;
    DWORD size = 0;
    DWORD available = 0; // never more than size
};

// A file, or part of one, mapped read-only.
//
// Open follows a ".lnk" shortcut to its stored target (the shortcut file
// itself is mapped when no target can be read), maps `size` bytes from
// `offset` (0: to the end of the file) and reads the byte order from the
// first two bytes ("II" little-endian, "MM" big-endian). When a view of the
// whole picture cannot be mapped (or is larger than a 32-bit size can
// describe), views of the remaining length are tried in steps of 64 MiB
// downwards, and the size becomes what was mapped: a decoder then sees a
// shorter file, never bytes that are not there.
class FileImageSource : public ImageSource
{
public:
    static constexpr DWORD kViewStep = 64u * 1024u * 1024u;

    FileImageSource(const WCHAR* path, ULONGLONG offset = 0, DWORD size = 0);
    ~FileImageSource() override;

    bool Open() override;
    bool IsLittleEndian() override { return byteOrder != 0; }
    void Close() override;
    const WCHAR* GetName(int* notAFile) override;
    void SetName(const WCHAR* name) override;

    // The largest view Open maps in one piece; lowered by tests to exercise
    // the stepped mapping of files too large for one view.
    static void SetLargestViewForTests(ULONGLONG bytes);

    std::u16string path;
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    ULONGLONG offset = 0;
    int byteOrder = 1;

private:
    bool MapView(ULONGLONG fileSize, ULONGLONG length);

    DWORD requestedSize = 0;
    LPVOID view = nullptr; // the mapped view; data lies `offset` past its aligned start
};

// A caller's memory block; usable at once. The block belongs to the caller
// and must outlive the source.
class MemoryImageSource : public ImageSource
{
public:
    // Names longer than 260 characters are not accepted (the name stays empty).
    MemoryImageSource(const WCHAR* name, const void* block, DWORD bytes);
    const WCHAR* GetName(int* notAFile) override;

    WCHAR name[261] = {};
};

// An RCDATA resource of a module.
class ResourceImageSource : public ImageSource
{
public:
    // `resource` is a name or an integer identifier in MAKEINTRESOURCE form.
    ResourceImageSource(const WCHAR* name, HMODULE module, const WCHAR* resource);
    ~ResourceImageSource() override;

    bool Open() override;
    void Close() override;
    const WCHAR* GetName(int* notAFile) override;

    HMODULE module = nullptr;
    const WCHAR* resource = nullptr; // an integer identifier, or resourceName's text
    std::u16string resourceName;
    WCHAR name[261] = {};
};
