// Raw file access through the engine context: reading and repairing a
// table's bytes outside the table calls (header repair, copies).
#pragma once

#include "Platform/xbase/Code4.h"

#include <cstdint>

struct FILE4
{
    CODE4* code = nullptr;
    int fd = -1;
    int readOnly = 0;
};

// Opens an existing file for reading and writing (reading only with the
// context's readOnly), under the context's share mode. r4success; r4noOpen
// when another connection holds it against the share mode; e4open when it
// cannot be opened.
int file4open(FILE4* file, CODE4* code, const char* name);
// Reads up to length bytes at an offset; answers the count read (0 at the
// end or on failure).
unsigned file4read(FILE4* file, std::int64_t offset, void* buffer, unsigned length);
// Writes length bytes at an offset: r4success or e4write.
int file4write(FILE4* file, std::int64_t offset, const void* buffer, unsigned length);
// The file's length in bytes (-1 on failure).
std::int64_t file4len(FILE4* file);
// Sets the file's length: r4success or e4write.
int file4lenSet(FILE4* file, std::int64_t length);
int file4flush(FILE4* file);
// r4success or e4close; the FILE4 may be opened again.
int file4close(FILE4* file);
