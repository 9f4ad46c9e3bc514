// Base64 over narrow characters: the standard alphabet, groups filled out
// with "=", no line breaks. Every routine returns S_OK (0) on success or
// E_POINTER, E_INVALIDARG or E_UNEXPECTED on failure.
#pragma once

#include "Platform/win32/Types.h"

// Writes exactly 4 * ceil(count / 3) characters and no terminator; out must
// hold them (size is not consulted). A count of 0 writes nothing.
HRESULT Base64Encode(char* out, int size, const BYTE* in, int count);

// Decodes groups of 4 characters from the start of the charCount characters
// at in, appending their bytes to out (which must hold 3 bytes per group) and
// counting them in *outCount. Decoding stops after a padded group and at the
// first error, which is returned; bytes decoded before an error stay counted.
// White space, line breaks, a terminator and any character outside the
// alphabet are errors (E_UNEXPECTED). Nothing past charCount is read: a last
// group shorter than 4 characters is decoded as far as it goes.
HRESULT Base64Decode(BYTE* out, int* outCount, const char* in, int charCount);

// The 4 characters of n bytes (1 <= n <= 3), padded with "=".
HRESULT Base64EncodeGroup(char* out, const BYTE* in, int n);

// Decodes one group: characters are read until an "=", until 4 have been
// read, or until available characters have been read. 2, 3 or 4 characters
// give 1, 2 or 3 bytes in out and *n; fewer, or a character outside the
// alphabet, give E_UNEXPECTED with *n 0.
HRESULT Base64DecodeGroup(BYTE* out, int* n, const char* in, int available = 4);
