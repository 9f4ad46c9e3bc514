// The MD5 message digest (RFC 1321) of a block of bytes as text
// (CBatchMD5): 32 lower-case hexadecimal digits, the first chaining
// value's low byte first, as md5sum prints it. The online transfers call
// DigestHex.
//
//     CBatchMD5::DigestHex(bytes, count); // "d41d8cd98f00b204e9800998ecf8427e" for none
//
//     CBatchMD5 md5; // or piece by piece
//     md5.Update(first, 100);
//     md5.Update(rest, 1000);
//     CString text = md5.GetHexDigest();
//
// An object is used by one thread at a time.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstddef>

class CBatchMD5
{
public:
    // RFC 1321's initial state.
    CBatchMD5();
    virtual ~CBatchMD5() = default;

    // Feeds the bytes: each 64-byte block is transformed once it is whole,
    // the rest waits in the buffer.
    void Update(const void* data, std::size_t length);
    // Finishes (0x80, zeros up to 56 modulo 64, the bit count as 8 bytes
    // low first) and gives the digest's text. The object is then spent:
    // construct a new one for the next message.
    CString GetHexDigest();
    // The digest of the whole block, byte for byte as given.
    static CString DigestHex(const void* data, std::size_t length);

private:
    void Transform(const BYTE* block);

    BYTE m_buffer[64] = {};
    DWORD m_count[2] = {0, 0}; // bits processed, low half first
    DWORD m_state[4];
};
