// Camera maker notes: the EXIF MakerNote (tag 37500) of eight makers read into
// a temporary EXIF table and turned into name and value texts.
//
// Maker codes: 13 Canon, 14 Casio, 15 Olympus, 16 Nikon, 17 Fujifilm,
// 18 Minolta, 19 Pentax, 20 Epson (the metadata groups of their fields).
//
// Every offset, count and size is checked against the maker note before it
// is used: an entry whose record or value lies outside the note is never
// read, and arrays are read within their entry's bytes.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/metadata/ExifMetadata.h"
#include "Platform/win32/Types.h"

#include <cstdint>

enum MakerCode : int
{
    MakerCanon = 13,
    MakerCasio = 14,
    MakerOlympus = 15,
    MakerNikon = 16,
    MakerFujifilm = 17,
    MakerMinolta = 18,
    MakerPentax = 19,
    MakerEpson = 20,
};

// Reads one directory of a maker note (note, noteSize bytes) at dirOffset
// into target, in directory order. Offsets of out-of-line values count from
// the TIFF header; base is the TIFF position of the note's first byte (so
// the value lies at note position offset - base). A count outside 1-100 is
// tried in the other byte order. A value outside the note fails a strict
// read and is skipped otherwise.
bool ReadMakerNoteIfd(const uint8_t* note, int64_t base, uint32_t dirOffset, uint32_t noteSize,
                      ExifMetadata& target, bool littleEndian, bool strict);

// The pairs of the maker note of the table (which must hold MakerNote and
// Make): names and values of equal length, each an owned new copy. offset is
// the note's position from the TIFF header (the maker-note offset item);
// makerCode, when given, receives the maker's code. True when at least one
// name was added.
bool DecodeMakerNote(const ExifMetadata* table, uint32_t offset, StringTable& names, StringTable& values,
                     HINSTANCE module, int* makerCode, bool fileLittleEndian, bool jpeg);
