// Colour management on device contexts: the colour space and ICM profile a
// DC holds, and the transform of the DIBs drawn on it, over Platform/icm.
#include "GdiObjects.h"

#include "Platform/icm/Icm.h"
#include "Platform/windows/Gdi.h"

#include <cstring>

namespace win
{
namespace
{
const char16_t kDefaultOutputProfile[] = u"sRGB.icc";

std::u16string OutputProfileOf(const DcState& s)
{
    return s.icmProfile.empty() ? icm::LocateColorProfile(kDefaultOutputProfile) : s.icmProfile;
}

HPROFILE OpenProfileFile(const std::u16string& path)
{
    PROFILE p{PROFILE_FILENAME, const_cast<WCHAR*>(path.c_str()), DWORD((path.size() + 1) * sizeof(WCHAR))};
    return OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// Closes a profile handle when it goes.
struct ProfileHolder
{
    HPROFILE handle;
    ~ProfileHolder()
    {
        if (handle)
            CloseColorProfile(handle);
    }
};

// What the transform of a DC depends on, as one text.
std::u16string TransformKey(const LOGCOLORSPACEW& space, const std::u16string& output, const std::u16string& proof)
{
    std::u16string key(space.lcsFilename);
    key += u'\n';
    key += char16_t(space.lcsIntent & 0xFFFF);
    key += char16_t(space.lcsCSType & 0xFFFF);
    key += u'\n' + output + u'\n' + proof;
    return key;
}
} // namespace

DcColorTransform::~DcColorTransform()
{
    if (transform)
        DeleteColorTransform(transform);
}

void MatchDibColors(Dc& dc, QImage& pixels)
{
    if (!dc.s.icm || pixels.isNull())
        return;
    LOGCOLORSPACEW space{};
    if (!GetLogColorSpaceW(dc.s.colorSpace ? dc.s.colorSpace : icm::StockColorSpace(), &space, sizeof space))
        return; // a colour space deleted while selected
    const std::u16string output = OutputProfileOf(dc.s);
    if (output.empty())
        return;
    const std::u16string key = TransformKey(space, output, dc.s.proofProfile);
    if (!dc.colorTransform || dc.colorTransform->key != key)
    {
        auto made = std::make_shared<DcColorTransform>();
        made->key = key;
        ProfileHolder destination{OpenProfileFile(output)};
        ProfileHolder proof{dc.s.proofProfile.empty() ? nullptr : OpenProfileFile(dc.s.proofProfile)};
        if (destination.handle && (dc.s.proofProfile.empty() || proof.handle))
            made->transform = CreateColorTransformW(&space, destination.handle, proof.handle, NORMAL_MODE);
        dc.colorTransform = made; // a failure is remembered too, until the inputs change
    }
    if (!dc.colorTransform->transform)
        return;
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32)
        pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    TranslateBitmapBits(dc.colorTransform->transform, pixels.bits(), BM_xRGBQUADS, DWORD(pixels.width()),
                        DWORD(pixels.height()), DWORD(pixels.bytesPerLine()), pixels.bits(), BM_xRGBQUADS,
                        DWORD(pixels.bytesPerLine()), nullptr, 0);
}
} // namespace win

using namespace win;

HCOLORSPACE SetColorSpace(HDC hdc, HCOLORSPACE colorSpace)
{
    auto dc = FindDc(hdc);
    LOGCOLORSPACEW probe{};
    if (!dc || !GetLogColorSpaceW(colorSpace, &probe, sizeof probe))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HCOLORSPACE before = dc->s.colorSpace ? dc->s.colorSpace : icm::StockColorSpace();
    dc->s.colorSpace = colorSpace;
    return before;
}

HCOLORSPACE GetColorSpace(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    return dc->s.colorSpace ? dc->s.colorSpace : icm::StockColorSpace();
}

BOOL SetICMProfileW(HDC hdc, LPWSTR fileName)
{
    auto dc = FindDc(hdc);
    if (!dc || !fileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string path = icm::LocateColorProfile(fileName);
    ProfileHolder probe{path.empty() ? nullptr : OpenProfileFile(path)};
    if (!probe.handle)
    {
        SetLastError(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PROFILE);
        return FALSE;
    }
    dc->s.icmProfile = path;
    return TRUE;
}

BOOL GetICMProfileW(HDC hdc, LPDWORD size, LPWSTR fileName)
{
    auto dc = FindDc(hdc);
    if (!dc || !size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string path = OutputProfileOf(dc->s);
    const DWORD needed = DWORD(path.size() + 1);
    const bool fits = fileName && *size >= needed;
    *size = needed;
    if (!fits)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(fileName, path.c_str(), needed * sizeof(WCHAR));
    return TRUE;
}

int SetICMMode(HDC hdc, int mode)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    const int before = dc->s.icm ? ICM_ON : ICM_OFF;
    switch (mode)
    {
    case ICM_ON: dc->s.icm = true; return before;
    case ICM_OFF: dc->s.icm = false; return before;
    case ICM_QUERY: return before;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

BOOL ColorMatchToTarget(HDC hdc, HDC target, DWORD action)
{
    auto dc = FindDc(hdc);
    if (!dc)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (action)
    {
    case CS_ENABLE: {
        auto proof = FindDc(target);
        if (!proof)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        dc->s.proofProfile = OutputProfileOf(proof->s);
        return TRUE;
    }
    case CS_DISABLE: dc->s.proofProfile.clear(); return TRUE;
    case CS_DELETE_TRANSFORM:
        dc->s.proofProfile.clear();
        dc->colorTransform.reset();
        return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
