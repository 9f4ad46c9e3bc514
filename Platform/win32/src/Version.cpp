/*
 * Serves the Windows version calls from notes embedded in ELF files. ReadElfNotes walks a file's
 * section table and collects the notes of one owner, ParseRecord turns the first usable one into a
 * Record, and BuildBlock flattens that into a single self-contained byte block.
 * GetFileVersionInfoSizeW and GetFileVersionInfoW both run this whole path, the first to report
 * the size and the second to copy the block into the caller's buffer. VerQueryValueW then works on
 * that copy alone and returns pointers into it, so the results last only as long as the caller's
 * buffer does.
 */
#include "Platform/win32/Version.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/VersionNote.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr std::uint16_t kElfNoteSection = 7;   // SHT_NOTE
constexpr std::uint64_t kMostNoteBytes = 1u << 20; // a note section larger than this is not ours

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        // pread may return fewer bytes than asked, so the loop continues from what has arrived. It
        // takes its own offset and leaves the descriptor's position alone.
        ssize_t n = ::pread(fd, static_cast<char*>(out) + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the value out, because a field may sit at an address not aligned for its type. The caller
// must have checked that the bytes at this offset exist.
template <class T> T Get(const std::vector<std::uint8_t>& b, std::size_t at)
{
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

void CollectNotes(const std::vector<std::uint8_t>& section, const char* owner, std::vector<ElfNote>& notes)
{
    // The name size stored in an ELF note counts the terminating NUL, so the owner's length does
    // too.
    const std::size_t ownerSize = std::strlen(owner) + 1;
    std::size_t at = 0;
    // The checks below keep `at` from passing the section's end, so this subtraction cannot wrap.
    // Twelve bytes are the three size and type words that start a note.
    while (section.size() - at >= 12)
    {
        const std::uint32_t nameSize = Get<std::uint32_t>(section, at);
        const std::uint32_t descSize = Get<std::uint32_t>(section, at + 4);
        const std::uint32_t type = Get<std::uint32_t>(section, at + 8);
        const std::size_t nameBytes = Pad4(nameSize);
        const std::size_t descBytes = Pad4(descSize);
        // Compares each part with the space still left instead of adding sizes up, so huge sizes
        // from the file cannot overflow a sum and slip through.
        if (nameBytes > section.size() - at - 12 || descBytes > section.size() - at - 12 - nameBytes)
            return; // a note that runs past its section ends the walk
        const std::uint8_t* name = section.data() + at + 12;
        if (nameSize == ownerSize && std::memcmp(name, owner, ownerSize) == 0)
        {
            ElfNote note;
            note.type = type;
            // The descriptor starts after the padded name but is stored with its unpadded size,
            // which ParseRecord relies on when it compares sizes.
            note.descriptor.assign(name + nameBytes, name + nameBytes + descSize);
            notes.push_back(std::move(note));
        }
        at += 12 + nameBytes + descBytes;
    }
}
} // namespace

// The result tells whether the file is a little-endian ELF file with a complete header, not
// whether notes were found: true with an empty list is a normal outcome. Earlier contents of
// `notes` are dropped in every case.
bool ReadElfNotes(const std::string& path, const char* owner, std::vector<ElfNote>& notes)
{
    notes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool elf = false;
    // Runs once; each break leads to the single close below.
    do
    {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            break;
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        std::uint8_t ident[16];
        if (!ReadAt(fd, 0, ident, sizeof ident) || std::memcmp(ident, "\x7f" "ELF", 4) != 0 || ident[5] != 1)
            break; // not ELF, or not little-endian
        const bool wide = ident[4] == 2;
        if (!wide && ident[4] != 1)
            break;
        std::vector<std::uint8_t> header(wide ? 64 : 52);
        if (!ReadAt(fd, 0, header.data(), header.size()))
            break;
        // Set before the section table is checked, so an ELF file without usable sections still
        // counts as ELF, only with no notes.
        elf = true;
        const std::uint64_t shoff = wide ? Get<std::uint64_t>(header, 40) : Get<std::uint32_t>(header, 32);
        const std::uint16_t shentsize = Get<std::uint16_t>(header, wide ? 58 : 46);
        const std::uint16_t shnum = Get<std::uint16_t>(header, wide ? 60 : 48);
        const std::size_t minEntry = wide ? 64 : 40;
        // The offset is tested first so that fileSize - shoff cannot wrap. The product is taken in
        // 64 bits, where two 16-bit factors always fit. Entries larger than the minimum are
        // allowed, since the walk steps by the size the file gives.
        if (shoff == 0 || shnum == 0 || shentsize < minEntry || shoff > fileSize ||
            static_cast<std::uint64_t>(shentsize) * shnum > fileSize - shoff)
            break;
        std::vector<std::uint8_t> entry(shentsize);
        for (std::uint16_t i = 0; i < shnum; ++i)
        {
            if (!ReadAt(fd, shoff + static_cast<std::uint64_t>(i) * shentsize, entry.data(), entry.size()))
                break;
            if (Get<std::uint32_t>(entry, 4) != kElfNoteSection)
                continue;
            const std::uint64_t offset = wide ? Get<std::uint64_t>(entry, 24) : Get<std::uint32_t>(entry, 16);
            const std::uint64_t size = wide ? Get<std::uint64_t>(entry, 32) : Get<std::uint32_t>(entry, 20);
            // A section with bad bounds is passed over on its own; notes from the other sections
            // still count.
            if (offset > fileSize || size > fileSize - offset || size > kMostNoteBytes)
                continue;
            std::vector<std::uint8_t> section(static_cast<std::size_t>(size));
            if (ReadAt(fd, offset, section.data(), section.size()))
                CollectNotes(section, owner, notes);
        }
    } while (false);
    ::close(fd);
    return elf;
}
} // namespace win32

// ---- the version block ----------------------------------------------------------------
//
// Layout (all little-endian, every part aligned to 4 bytes):
//   "LVB1"  magic
//   DWORD   total size
//   VS_FIXEDFILEINFO
//   DWORD   translation count n, then n translation DWORDs
//   per translation: DWORD string count m, then m entries: name, value,
//           each a WORD length in characters (terminator included) and the
//           UTF-16 text, padded.
namespace
{
constexpr char kMagic[4] = {'L', 'V', 'B', '1'};
constexpr std::size_t kFixedAt = 8;

// What one note says, before it is flattened. strings[i] belongs to translations[i], and
// BuildBlock writes both lists in this order, which is how VerQueryValueW pairs them up again.
struct Record
{
    VS_FIXEDFILEINFO fixed{};
    std::vector<DWORD> translations;
    // One table of name and value pairs per translation.
    std::vector<std::vector<std::pair<std::u16string, std::u16string>>> strings;
};

// Fills the record from the first note that qualifies, in file order. On failure the last error is
// set here, so the callers only return.
bool ParseRecord(LPCWSTR fileName, Record& record)
{
    if (!fileName || !*fileName)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<win32::ElfNote> notes;
    if (!win32::ReadElfNotes(win32::Utf16ToUtf8(fileName), LUMIO_NOTE_OWNER, notes))
    {
        struct stat st;
        // The reader gives the same false for a missing file and for one that is not ELF, so a
        // stat tells the two errors apart.
        SetLastError(::stat(win32::Utf16ToUtf8(fileName).c_str(), &st) == 0 ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                                             : ERROR_FILE_NOT_FOUND);
        return false;
    }
    for (const auto& note : notes)
    {
        const auto& d = note.descriptor;
        // Layout of this descriptor: the fixed info, a translation count, the translations, then
        // NUL-terminated UTF-8 strings. The size test covers the first two parts, so both can be
        // copied without further checks.
        if (note.type == LUMIO_PROGRAM_VERSION_NOTE && d.size() >= sizeof(VS_FIXEDFILEINFO) + 4)
        {
            std::memcpy(&record.fixed, d.data(), sizeof record.fixed);
            if (record.fixed.dwSignature != LUMIO_FIXED_SIGNATURE)
                continue;
            std::size_t at = sizeof record.fixed;
            DWORD count;
            std::memcpy(&count, d.data() + at, 4);
            at += 4;
            // Bounds the count by the bytes that remain, before it sizes any vector.
            if (count > (d.size() - at) / 4)
                continue;
            record.translations.resize(count);
            std::memcpy(record.translations.data(), d.data() + at, 4 * std::size_t{count});
            at += 4 * std::size_t{count};
            record.strings.resize(count);
            // Per translation: name and value pairs up to the empty name.
            auto next = [&](std::string& out) {
                if (at >= d.size())
                    return false;
                const void* end = std::memchr(d.data() + at, 0, d.size() - at);
                if (!end)
                    return false;
                const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (d.data() + at));
                out.assign(reinterpret_cast<const char*>(d.data() + at), n);
                at += n + 1;
                return true;
            };
            for (auto& table : record.strings)
            {
                std::string name, value;
                // An empty name closes the table, while an empty value is kept as a value. If the
                // data ends after a name, that name is dropped, and the tables still to come stay
                // empty.
                while (next(name) && !name.empty() && next(value))
                    table.emplace_back(win32::Utf8ToUtf16(name), win32::Utf8ToUtf16(value));
            }
            return true;
        }
        // The short form carries four 16-bit version parts and no strings. Parts 1, 2, 3, 4 become
        // 0x00010002 in the MS half and 0x00030004 in the LS half, for both file and product
        // version.
        if (note.type == LUMIO_PLUGIN_VERSION_NOTE && d.size() == 8)
        {
            WORD parts[4];
            std::memcpy(parts, d.data(), sizeof parts);
            record.fixed.dwSignature = LUMIO_FIXED_SIGNATURE;
            record.fixed.dwStrucVersion = LUMIO_FIXED_STRUC_VERSION;
            record.fixed.dwFileVersionMS = record.fixed.dwProductVersionMS = (DWORD(parts[0]) << 16) | parts[1];
            record.fixed.dwFileVersionLS = record.fixed.dwProductVersionLS = (DWORD(parts[2]) << 16) | parts[3];
            record.fixed.dwFileFlagsMask = LUMIO_VS_FFI_FILEFLAGSMASK;
            record.fixed.dwFileOS = LUMIO_VOS_NT_WINDOWS32;
            record.fixed.dwFileType = 2; // VFT_DLL
            return true;
        }
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

void PutDword(std::vector<BYTE>& out, DWORD v)
{
    const BYTE* b = reinterpret_cast<const BYTE*>(&v);
    out.insert(out.end(), b, b + 4);
}

void PutText(std::vector<BYTE>& out, const std::u16string& text)
{
    // The cap leaves room for the terminator: 0xFFFE characters plus one is 0xFFFF, the largest
    // count a WORD holds. Longer text is cut.
    const WORD length = static_cast<WORD>(std::min<std::size_t>(text.size(), 0xFFFE) + 1);
    const BYTE* l = reinterpret_cast<const BYTE*>(&length);
    out.insert(out.end(), l, l + 2);
    const BYTE* t = reinterpret_cast<const BYTE*>(text.data());
    out.insert(out.end(), t, t + 2 * (length - 1));
    out.push_back(0);
    out.push_back(0);
    // Pads by the position in the whole block, not by the text's own length. A one-letter text
    // takes 2 + 2 + 2 bytes, then two of padding. The reader in VerQueryValueW rounds the same
    // way, so the two must change together.
    while (out.size() % 4)
        out.push_back(0);
}

std::vector<BYTE> BuildBlock(const Record& record)
{
    std::vector<BYTE> out(kMagic, kMagic + 4);
    // Holds the place of the total size, which is known and written only at the end.
    PutDword(out, 0);
    const BYTE* f = reinterpret_cast<const BYTE*>(&record.fixed);
    out.insert(out.end(), f, f + sizeof record.fixed);
    PutDword(out, static_cast<DWORD>(record.translations.size()));
    for (DWORD t : record.translations)
        PutDword(out, t);
    for (const auto& table : record.strings)
    {
        PutDword(out, static_cast<DWORD>(table.size()));
        for (const auto& [name, value] : table)
        {
            PutText(out, name);
            PutText(out, value);
        }
    }
    const DWORD total = static_cast<DWORD>(out.size());
    std::memcpy(out.data() + 4, &total, 4);
    return out;
}

DWORD ReadDword(const BYTE* block, std::size_t at)
{
    DWORD v;
    std::memcpy(&v, block + at, 4);
    return v;
}

// Reads four bytes, so a pointer that is not null must lead to at least that many.
bool IsBlock(LPCVOID block)
{
    return block && std::memcmp(block, kMagic, 4) == 0;
}

// "\StringFileInfo\llllcccc\" followed by a name: the translation and the name.
bool SplitStringPath(const std::u16string& path, DWORD& translation, std::u16string& name)
{
    static const std::u16string prefix = u"\\StringFileInfo\\";
    // Ten more characters are the least that can follow the prefix: eight hex digits, a backslash
    // and one letter of the name.
    if (path.size() < prefix.size() + 10 || _wcsnicmp(path.c_str(), prefix.c_str(), prefix.size()) != 0)
        return false;
    const std::u16string hex = path.substr(prefix.size(), 8);
    if (path[prefix.size() + 8] != u'\\')
        return false;
    DWORD v = 0;
    for (WCHAR c : hex)
    {
        int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                     : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        if (digit < 0)
            return false;
        v = v << 4 | static_cast<DWORD>(digit);
    }
    // Written language first, code page second; stored the other way round.
    translation = (v >> 16) | (v << 16);
    name = path.substr(prefix.size() + 9);
    return !name.empty();
}
} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    Record record;
    if (!ParseRecord(fileName, record))
        return 0;
    // Builds the real block just to measure it, so the size agrees with what GetFileVersionInfoW
    // produces for the same file.
    return static_cast<DWORD>(BuildBlock(record).size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    if (!data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Record record;
    if (!ParseRecord(fileName, record))
        return FALSE;
    std::vector<BYTE> block = BuildBlock(record);
    // A short buffer gets an error and nothing is written to it, rather than a truncated block.
    if (block.size() > length)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID blockPointer, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!IsBlock(blockPointer) || !subBlock || !buffer)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    const BYTE* block = static_cast<const BYTE*>(blockPointer);
    const std::u16string path(subBlock);
    // Offset of the translation count, which follows the magic, the total size and the fixed info.
    std::size_t at = kFixedAt + sizeof(VS_FIXEDFILEINFO);
    const DWORD translations = ReadDword(block, at);
    if (path == u"\\" || path.empty())
    {
        *buffer = const_cast<BYTE*>(block + kFixedAt);
        if (length)
            *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (_wcsicmp(path.c_str(), u"\\VarFileInfo\\Translation") == 0)
    {
        *buffer = const_cast<BYTE*>(block + at + 4);
        // This length is in bytes, four for each translation; the string lookup below reports
        // characters, terminator included.
        if (length)
            *length = translations * 4;
        return TRUE;
    }
    DWORD translation = 0;
    std::u16string name;
    if (!SplitStringPath(path, translation, name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    const std::size_t firstTable = at + 4 + 4 * std::size_t{translations};
    // One past the last table stands for not found. The walk below then finds no match and ends in
    // the error.
    std::size_t table = translations;
    for (DWORD t = 0; t < translations; ++t)
        if (ReadDword(block, at + 4 + 4 * std::size_t{t}) == translation)
        {
            table = t;
            break;
        }
    at = firstTable;
    auto text = [&](const WCHAR*& start, WORD& chars) {
        std::memcpy(&chars, block + at, 2);
        start = reinterpret_cast<const WCHAR*>(block + at + 2);
        // Moves to the next entry with the rounding PutText used: two characters stored at offset
        // 100 lead to (100 + 2 + 4 + 3) & ~3 = 108.
        at = (at + 2 + 2 * std::size_t{chars} + 3) & ~std::size_t{3};
    };
    // Tables vary in length and have no index, so the ones before the wanted table must be read
    // through to find where it starts.
    for (std::size_t t = 0; t < translations && t <= table; ++t)
    {
        const DWORD strings = ReadDword(block, at);
        at += 4;
        for (DWORD i = 0; i < strings; ++i)
        {
            const WCHAR* key;
            const WCHAR* value;
            WORD keyChars, valueChars;
            text(key, keyChars);
            text(value, valueChars);
            if (t == table && _wcsicmp(key, name.c_str()) == 0)
            {
                *buffer = const_cast<WCHAR*>(value);
                if (length)
                    *length = valueChars;
                return TRUE;
            }
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
}
