#include "Base64Decode.h"

#include "Common/foundation/Base64.h"

namespace beacon
{
namespace
{
constexpr int kGroupChars = 4;
constexpr int kGroupBytes = 3;
} // namespace

HRESULT DecodeBase64Group(BYTE* out, int* count, const char* in)
{
    return Base64DecodeGroup(out, count, in, kGroupChars);
}

HRESULT DecodeBase64(BYTE* out, int* count, const char* in, int length)
{
    if (!out || !count || !in || length <= 0)
        return E_POINTER;
    *count = 0;
    HRESULT result = S_OK;
    for (int at = 0; at < length; at += kGroupChars)
    {
        // A last group without its "=" filling is not Base64.
        if (length - at < kGroupChars)
            return E_UNEXPECTED;
        int bytes = 0;
        result = DecodeBase64Group(out + *count, &bytes, in + at);
        if (result != S_OK)
            return result;
        *count += bytes;
        if (bytes < kGroupBytes)
            break;
    }
    return result;
}
} // namespace beacon
