#include "Common/foundation/Base64.h"

namespace
{
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reverse table for the codes from '+' (43) to 'z' (122): the alphabet index,
// or 255 for a code that is not in the alphabet.
constexpr int FirstCode = '+';
constexpr int LastCode = 'z';

struct ReverseTable
{
    unsigned char index[LastCode - FirstCode + 1];
    constexpr ReverseTable() : index{}
    {
        for (auto& i : index)
            i = 255;
        for (int i = 0; i < 64; ++i)
            index[static_cast<unsigned char>(Alphabet[i]) - FirstCode] = static_cast<unsigned char>(i);
    }
};
constexpr ReverseTable Reverse;
} // namespace

HRESULT Base64EncodeGroup(char* out, const BYTE* in, int n)
{
    if (!out || !in)
        return E_POINTER;
    if (n < 1 || n > 3)
        return E_INVALIDARG;
    const unsigned b0 = in[0];
    const unsigned b1 = n > 1 ? in[1] : 0;
    const unsigned b2 = n > 2 ? in[2] : 0;
    out[0] = Alphabet[b0 >> 2];
    out[1] = Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    out[2] = n > 1 ? Alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
    out[3] = n > 2 ? Alphabet[b2 & 0x3F] : '=';
    return S_OK;
}

HRESULT Base64Encode(char* out, int size, const BYTE* in, int count)
{
    if (!out || !in)
        return E_POINTER;
    if (count < 0)
        return E_INVALIDARG;
    for (int done = 0; done < count; done += 3, out += 4)
    {
        int n = count - done < 3 ? count - done : 3;
        HRESULT hr = Base64EncodeGroup(out, in + done, n);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT Base64DecodeGroup(BYTE* out, int* n, const char* in, int available)
{
    if (!out || !n || !in)
        return E_POINTER;
    *n = 0;
    unsigned values[4] = {0, 0, 0, 0};
    int read = 0;
    const int limit = available < 4 ? available : 4;
    while (read < limit && in[read] != '=')
    {
        const int code = static_cast<unsigned char>(in[read]);
        if (code < FirstCode || code > LastCode)
            return E_UNEXPECTED;
        const unsigned value = Reverse.index[code - FirstCode];
        if (value == 255)
            return E_UNEXPECTED;
        values[read++] = value;
    }
    if (read < 2)
        return E_UNEXPECTED;
    const unsigned a = values[0], b = values[1], c = values[2], d = values[3];
    out[0] = static_cast<BYTE>(((a << 2) | (b >> 4)) & 0xFF);
    if (read > 2)
        out[1] = static_cast<BYTE>(((b << 4) | (c >> 2)) & 0xFF);
    if (read > 3)
        out[2] = static_cast<BYTE>(((c << 6) | d) & 0xFF);
    *n = read - 1;
    return S_OK;
}

HRESULT Base64Decode(BYTE* out, int* outCount, const char* in, int charCount)
{
    if (!out || !outCount || !in || charCount == 0)
        return E_POINTER;
    *outCount = 0;
    if (charCount < 0)
        return E_INVALIDARG;
    for (int used = 0; used < charCount; used += 4)
    {
        int n = 0;
        HRESULT hr = Base64DecodeGroup(out + *outCount, &n, in + used, charCount - used);
        if (FAILED(hr))
            return hr;
        *outCount += n;
        if (n < 3)
            break;
    }
    return S_OK;
}
