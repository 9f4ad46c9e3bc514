#include "Common/metadata/CameraSettingScale.h"

#include "Platform/win32/WideString.h"

namespace
{
constexpr int kThreeSteps = 3;
constexpr int kFiveSteps = 5;
constexpr int kEightSteps = 8;

const WCHAR* const kThreeStepModels[] = {
    u"Canon PowerShot G1",  u"Canon PowerShot G2",       u"Canon PowerShot G3",
    u"Canon PowerShot G5",  u"Canon PowerShot G6",       u"Canon EOS D30",
    u"Canon EOS D60",       u"Canon PowerShot S30",      u"Canon PowerShot S40",
    u"Canon PowerShot S45", u"Canon PowerShot S50",      u"Canon PowerShot S60",
    u"Canon PowerShot S70", u"Canon PowerShot Pro90 IS", u"Canon PowerShot Pro1",
};
const WCHAR* const kFiveStepModels[] = {
    u"Canon PowerShot G9",     u"Canon PowerShot G10",        u"Canon EOS 10D",
    u"Canon EOS 20D",          u"Canon EOS 300D DIGITAL",     u"Canon EOS DIGITAL REBEL",
    u"Canon EOS 350D DIGITAL", u"Canon EOS DIGITAL REBEL XT", u"Canon KISS DIGITAL N",
    u"Canon EOS KISS DIGITAL",
};

template <size_t N> bool Listed(const WCHAR* const (&names)[N], const WCHAR* model)
{
    for (const WCHAR* name : names)
        if (wcscmp(name, model) == 0)
            return true;
    return false;
}
} // namespace

int CameraSettingScale(const WCHAR* model)
{
    if (!model)
        model = u"";
    if (Listed(kThreeStepModels, model))
        return kThreeSteps;
    if (Listed(kFiveStepModels, model))
        return kFiveSteps;
    return kEightSteps;
}

double CameraSettingOnCommonScale(int settingClass, int value)
{
    switch (settingClass)
    {
    case kThreeSteps:
        return value >= -1 && value <= 1 ? (value + 1) * 0.35 : 0.0;
    case kFiveSteps:
        return value >= -2 && value <= 2 ? (value + 2) * 0.175 : 0.0;
    case kEightSteps:
        return value >= 0 && value <= 7 ? (value - 4) * 0.1 + 0.4 : 0.0;
    default:
        return 0.0;
    }
}
