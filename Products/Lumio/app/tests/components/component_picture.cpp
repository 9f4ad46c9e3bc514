// A component library that reaches pictures the way components do: it offers
// one interface (identifier P) whose operations ask the host adapter for a
// picture of a file and read it through IImage, the program's picture
// interface, built here from the program's headers alone (every call goes
// through the interfaces' tables; nothing of the program is linked in).
#include "Common/foundation/Table.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImagePage.h"
#include "Products/Lumio/app/ComponentManager.h"

namespace
{
constexpr GUID kP{0x6a1e0010, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x10}};

// What the picture answers, in this order.
enum Fact
{
    kPageCount,
    kWidth,
    kHeight,
    kFullWidth,
    kFullHeight,
    kBitDepth,
    kHasExif,
    kHighBitDepth,
    kLoaded,
    kDecoded,
    kNeedsRotation,
    kFactCount,
};

class PictureProbe
{
public:
    // A picture of the file, loaded (24 bits) when `load`.
    virtual IImage* Open(IComponentManagerHostAdapter* host, const WCHAR* path, bool load)
    {
        IImage* picture = host ? host->CreateImage(path) : nullptr;
        loaded = picture && load && picture->Load(ImageLoadOptions{});
        return picture;
    }
    virtual void Facts(IImage* picture, int* out)
    {
        out[kPageCount] = picture->GetPageCount();
        out[kWidth] = picture->GetWidth(-1);
        out[kHeight] = picture->GetHeight(-1);
        out[kFullWidth] = picture->GetOriginalWidth(0);
        out[kFullHeight] = picture->GetOriginalHeight(0);
        out[kBitDepth] = picture->GetBitDepth(0);
        out[kHasExif] = picture->HasExif();
        out[kHighBitDepth] = picture->IsHighBitDepth(0);
        out[kLoaded] = loaded;
        out[kDecoded] = picture->IsPageDecoded(0);
        out[kNeedsRotation] = picture->NeedsRotation(0);
    }
    virtual void Close(IImage* picture) { picture->Release(); }
    virtual ~PictureProbe() = default;

private:
    bool loaded = false;
};

bool Same(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}
} // namespace

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT void GetAllComponentInterfaceGUIDs(Table<GUID>* out)
{
    out->Add(new GUID(kP));
}

PROBE_EXPORT void* QueryComponentInterface(const GUID* id)
{
    return id && Same(*id, kP) ? new PictureProbe : nullptr;
}

PROBE_EXPORT void FreeComponentInterface(void* iface)
{
    delete static_cast<PictureProbe*>(iface);
}
