// The texts of plug-in results: host codes choose a string of the language
// resources; codes below -999 are the plug-in's own and are asked of it.
#include "Common/plugins/PlugInManager.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
enum Column
{
    kDecoderTexts,
    kEncoderTexts,
    kArchiveTexts,
    kDeviceTexts,
    kCommandTexts
};

// Codes 0 to -13 (-12 has no text of its own); any other code gives 6743.
const UINT resultTexts[14][5] = {
    {6742, 6742, 6742, 6742, 6742}, // 0
    {6743, 6743, 6748, 6744, 6743}, // -1
    {6744, 6744, 6749, 6746, 6744}, // -2
    {6745, 6745, 6747, 6743, 6745}, // -3
    {6746, 6746, 6754, 6745, 6746}, // -4
    {6747, 6761, 6745, 6757, 6759}, // -5
    {6748, 6750, 6755, 6760, 6757}, // -6
    {6749, 6757, 6746, 6743, 6743}, // -7
    {6750, 6762, 6756, 6743, 6743}, // -8
    {6751, 6763, 6757, 6743, 6743}, // -9
    {6752, 6748, 6743, 6743, 6743}, // -10
    {6757, 6764, 6758, 6743, 6743}, // -11
    {6743, 6743, 6743, 6743, 6743}, // -12
    {6743, 6765, 6743, 6743, 6743}, // -13
};

UINT TextFor(int32_t code, Column column)
{
    if (code > 0 || code < -13)
        return 6743;
    return resultTexts[-code][column];
}

// The host's text: 0, or the kind's failure value when it cannot be loaded.
int HostText(HINSTANCE resources, int32_t code, Column column, LPWSTR buffer, int size, int failure)
{
    if (!buffer || size <= 0)
        return failure;
    return LoadStringW(resources, TextFor(code, column), buffer, size) > 0 ? 0 : failure;
}

// Asks the plug-in for the text of its own code: its answer, and the text
// converted into the caller's buffer on success.
template <class Kind>
int32_t PlugInText(Kind* plugIn, int32_t code, LPWSTR buffer, int size, int extra)
{
    if (!buffer || size <= 0)
        return -1;
    std::vector<char> text(static_cast<std::size_t>(size) + extra + 1, 0);
    int32_t answer = plugIn->GetError(code, text.data(), size + extra);
    if (answer != 0)
        return answer;
    text.back() = 0;
    std::u16string wide = win32::Utf8ToUtf16(text.data());
    std::size_t n = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(size - 1));
    std::copy(wide.begin(), wide.begin() + n, buffer);
    buffer[n] = 0;
    return 0;
}
} // namespace

int CPlugInManager::GetDecoderResultText(HINSTANCE resources, ID_PlugIn* decoder, int32_t code, LPWSTR buffer,
                                         int size)
{
    if (code < -999 && decoder && PlugInText(decoder, code, buffer, size, 1) == 0)
        return 0;
    return HostText(resources, code, kDecoderTexts, buffer, size, -1);
}

int CPlugInManager::GetEncoderResultText(HINSTANCE resources, IE_PlugIn* encoder, int32_t code, LPWSTR buffer,
                                         int size)
{
    if (code < -999 && encoder && PlugInText(encoder, code, buffer, size, 0) == 0)
        return 0;
    return HostText(resources, code, kEncoderTexts, buffer, size, -1);
}

int CPlugInManager::GetArchiveResultText(HINSTANCE resources, AM_PlugIn* archive, int32_t code, LPWSTR buffer,
                                         int size)
{
    if (code < -999 && archive && PlugInText(archive, code, buffer, size, 0) == 0)
        return 0;
    return HostText(resources, code, kArchiveTexts, buffer, size, -10);
}

int CPlugInManager::GetDeviceResultText(HINSTANCE resources, DC_PlugIn* device, int32_t code, LPWSTR buffer,
                                        int size)
{
    // A device plug-in's failure to explain its own code is the answer.
    if (code < -999 && device)
        return PlugInText(device, code, buffer, size, 0);
    return HostText(resources, code, kDeviceTexts, buffer, size, -3);
}

int CPlugInManager::GetCommandResultText(HINSTANCE resources, int32_t code, LPWSTR buffer, int size)
{
    return HostText(resources, code, kCommandTexts, buffer, size, -3);
}
