// Pictures delivered upright: the plug-in's "ExifRotate" switch, and a page
// decoded as stored and then turned by its EXIF orientation.
#include "VorStd.h"

#include "Platform/win32/Registry.h"
#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <new>
#include <utility>

namespace vorstd
{
bool ReadExifRotate()
{
    bool on = true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", 0, KEY_READ, &key) ==
        ERROR_SUCCESS)
    {
        DWORD value = 0, type = 0, size = sizeof value;
        // Whatever the value's type, four bytes read are the switch.
        if (RegQueryValueExW(key, u"ExifRotate", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
                ERROR_SUCCESS &&
            size == sizeof value)
            on = value != 0;
        RegCloseKey(key);
    }
    // The settings are read seldom (loading, and when the host asks): no
    // connection to the registry's files stays open in between.
    win32::CloseRegistryHives();
    return on;
}

namespace
{
bool Sideways(int32_t orientation)
{
    return orientation >= 5 && orientation <= kOrientationLast;
}

// A page of another decoder as it is to be shown. Its stepwise decode is
// the default one: the page decoded whole (into the box), turned, then
// handed out in bands.
class TurnedDecoder : public FormatDecoder
{
public:
    TurnedDecoder(FormatDecoder& stored, int32_t orientation)
        : FormatDecoder(Bytes()), stored(stored), orientation(orientation)
    {
    }

    int32_t Open() override { return 0; }
    int32_t PageCount() const override { return stored.PageCount(); }

    int32_t Facts(int32_t page, PageFacts& facts) override
    {
        const int32_t r = stored.Facts(page, facts);
        if (r == 0 && Sideways(orientation))
            std::swap(facts.width, facts.height);
        return r;
    }

    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override
    {
        DecodeAsk storedAsk = ask;
        if (Sideways(orientation))
            std::swap(storedAsk.width, storedAsk.height);
        const int32_t r = stored.Decode(page, storedAsk, dib);
        // A damaged page keeps what could be read, turned as the rest.
        if (!dib.Empty() && !OrientDib(dib, orientation))
        {
            dib.Clear();
            return kNoMemory;
        }
        return r;
    }

private:
    FormatDecoder& stored;
    const int32_t orientation;
};
} // namespace

std::unique_ptr<FormatDecoder> MakeTurnedDecoder(FormatDecoder& stored, int32_t orientation)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) TurnedDecoder(stored, orientation));
}
} // namespace vorstd
