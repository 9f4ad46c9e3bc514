// The 33 built-in convolution kernels and a kernel record as text and back.
#include "Common/imaging/FilterParams.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One row of the preset table. A row's position is the index callers pass to IP_SetKernelPreset
// and is stored in the record, so inserting or moving rows changes what existing indices mean.
struct KernelPreset
{
    // Not in step with the table index: Blur 7x7 is at index 2 but has text 8101.
    int text; // the name's text in the language library
    // Used when the library has no text for the id. It is widened one char at a time, so keep it
    // plain ASCII.
    const char* name;
    int size;
    int divisor;
    // Ends up in the record's offset field; of the presets only Emboss 3x3 has one, 128.
    int bias;
    // Must hold exactly size × size numbers: they are copied by the vector's length, while readers
    // of the record go by size.
    std::vector<int> weights; // size × size, row by row
};

// Taken as they stand, the uneven ones too: OutlineTrace's third row, Outline
// Shift's fourth and Relief's lone corners are as the presets were made.
const KernelPreset kPresets[kKernelPresetCount] = {
    {8102, "Blur 3X3", 3, 1, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {8103, "Blur 5x5", 5, 1, 0, std::vector<int>(25, 1)},
    {8101, "Blur 7x7", 7, 1, 0, std::vector<int>(49, 1)},
    {8104, "Edge Detect 3x3", 3, 1, 0, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {8105, "Edge Detect Horizontal 3x3", 3, 1, 0, {-1, -1, -1, 2, 2, 2, -1, -1, -1}},
    {8106, "Edge Detect Vertical 3x3", 3, 1, 0, {-1, 2, -1, -1, 2, -1, -1, 2, -1}},
    {8107, "Edge Detect Left Diagonal 3x3", 3, 1, 0, {2, -1, -1, -1, 2, -1, -1, -1, 2}},
    {8108, "Edge Detect Right Diagonal 3x3", 3, 1, 0, {-1, -1, 2, -1, 2, -1, 2, -1, -1}},
    {8109, "Sobel North 3x3", 3, 1, 0, {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
    {8110, "Sobel West 3x3", 3, 1, 0, {-1, 0, 1, -2, 0, 2, -1, 0, 1}},
    {8111, "Sobel East 3x3", 3, 1, 0, {1, 0, -1, 2, 0, -2, 1, 0, -1}},
    {8112, "Sobel South 3x3", 3, 1, 0, {1, 2, 1, 0, 0, 0, -1, -2, -1}},
    {8113, "Sobel NorthEast 3x3", 3, 1, 0, {-1, -2, 1, 0, -1, 2, 1, 0, 0}},
    {8114, "Sobel SouthWest 3x3", 3, 1, 0, {0, 1, 2, -1, 0, 1, -2, -1, 0}},
    {8115, "Sobel NorthWest 3x3", 3, 1, 0, {-2, -1, 0, -1, 0, 1, 0, 1, 2}},
    {8116, "Sobel SouthEast 3x3", 3, 1, 0, {2, 1, 0, 1, 0, -1, 0, -1, -2}},
    {8117, "Laplacian 3x3", 3, 1, 0, {0, -1, 0, -1, 4, -1, 0, -1, 0}},
    {8118, "Laplacian 5x5", 5, 1, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 24,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {8119, "Smooth 3x3", 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {8121, "Smooth 5x5", 5, 1, 0, {1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1}},
    {8122, "High Pass 3x3", 3, 1, 0, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
    {8123, "High Pass 5X5", 5, 1, 0, {0, -1, -1, -1, 0, -1, 2, -4, 2, -1, -1, -4, 13,
                                      -4, -1, -1, 2, -4, 2, -1, 0, -1, -1, -1, 0}},
    {8120, "Gauss 3x3", 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {8124, "Gauss 5x5", 5, 1, 0, {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 15, 52, 127, 52, 15, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2}},
    {8125, "Gauss 7x7", 7, 1, 0, {1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16, 8,
                                  4, 2, 2, 2, 4, 8, 4, 2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1}},
    {8126, "Outline Weak 3x3", 3, 1, 0, {1, 1, 1, 1, -7, 1, 1, 1, 1}},
    {8127, "Outline Shift 7x7", 7, 1, 0, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0,   1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, -13,
                                          0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {8128, "Outline Strong 7x7", 7, 1, 0, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, -23,
                                           0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
    {8129, "OutlineTrace 5x5", 5, 1, 0, {1, 1, 1, 1, 1, 1, -3, -3, -3, 1, 1, -3, 10, 1, -3, 1, -3, -3, -3, 1, 1, 1, 1, 1, 1}},
    {8130, "Crosshatch 5x5", 5, 1, 0, {1, 0, -1, 0, 1, 0, 0, 1, 0, 0, -1, 1, 1, 1, -1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 1}},
    {8131, "Emboss 3x3", 3, 1, 128, {-1, 0, 1, -1, 0, 1, -1, 0, 1}},
    {8132, "Tint 3x3", 3, 30, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {8133, "Relief 3x3", 3, 1, 0, {-1, 0, 0, 0, 0, 0, 0, 0, -1}},
};

// Taken from the record's own array, so the limits below follow if that array is resized.
constexpr int kNameCapacity = static_cast<int>(std::size(ConvolutionKernel{}.name)); // 259 characters and the end

// Reads one decimal integer of a comma-separated part; false for an empty or
// non-numeric part.
bool ReadPart(const std::u16string& part, int& value)
{
    std::string narrow;
    for (char16_t c : part)
    {
        // Blanks are dropped wherever they stand, not just at the ends, so "1 2" reads as 12.
        if (c == u' ' || c == u'\t')
            continue;
        // Must come before the narrowing cast, which keeps only the low byte: U+0131 would
        // otherwise turn into the digit 1.
        if (c > 0x7F)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    if (narrow.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(narrow.c_str(), &end, 10);
    // The whole part must be used up, so "3x" fails, and so does a lone "-", where strtol stops at
    // the start.
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

// Builds the record in a local and assigns it at the end, so a bad index returns 0 with the
// caller's record untouched. On success all its fields are replaced, not just the weights.
int IP_SetKernelPreset(ConvolutionKernel* kernel, int index)
{
    if (!kernel || index < 0 || index >= kKernelPresetCount)
        return 0;
    const KernelPreset& p = kPresets[index];
    ConvolutionKernel made{};
    // Stops one short of the capacity; as the record starts zeroed, the name stays terminated.
    for (int i = 0; p.name[i] && i + 1 < kNameCapacity; ++i)
        made.name[i] = static_cast<WCHAR>(p.name[i]);
    // Weights past size × size keep the zeros from the initialisation; a 3x3 preset sets the first
    // 9.
    std::copy(p.weights.begin(), p.weights.end(), made.kernel);
    made.size = p.size;
    made.divisor = p.divisor;
    made.offset = p.bias;
    made.preset = index;
    // The language library's name, where it has one.
    WCHAR text[kNameCapacity] = {};
    // LoadStringW returns 0 when there is no such text, and the table's name then stays. The whole
    // zero-filled array is copied, so no tail of a longer built-in name survives.
    if (LoadStringW(AfxGetResourceHandle(), static_cast<UINT>(p.text), text, kNameCapacity) > 0)
        std::copy(std::begin(text), std::end(text), made.name);
    *kernel = made;
    return 1;
}

// Writes name, size, weights row by row, divisor and offset, parted by commas. The Emboss preset
// under its built-in name becomes "Emboss 3x3,3,-1,0,1,-1,0,1,-1,0,1,1,128". The preset index is
// not part of the text.
int IP_KernelToText(const ConvolutionKernel& kernel, WCHAR* text, int capacity)
{
    if (!text || capacity <= 0)
        return 0;
    std::u16string out(kernel.name);
    out += u',';
    auto number = [&](int v, bool comma) {
        const std::string s = std::to_string(v);
        out.append(s.begin(), s.end());
        if (comma)
            out += u',';
    };
    // Limits the loop to 7 × 7 = 49 weights whatever the record says; a negative size gives none.
    const int size = std::clamp(kernel.size, 0, 7);
    number(kernel.size, true);
    for (int i = 0; i < size * size; ++i)
        number(kernel.kernel[i], true);
    number(kernel.divisor, true);
    number(kernel.offset, false);
    // Equal is too long as well, because the closing zero needs a place: 20 characters need a
    // capacity of 21. On failure the buffer is not touched, so there is no cut-off text.
    if (static_cast<int>(out.size()) >= capacity)
        return 0;
    std::copy(out.begin(), out.end(), text);
    text[out.size()] = 0;
    return 1;
}

// Reads the form IP_KernelToText writes. Work is done on a copy, so a bad number anywhere returns
// 0 and leaves the caller's record as it was.
int IP_TextToKernel(const WCHAR* text, ConvolutionKernel* kernel)
{
    if (!text || !kernel)
        return 0;
    // Starts with one empty part so that back() is valid from the first character, even for an
    // empty text.
    std::vector<std::u16string> parts(1);
    for (const WCHAR* p = text; *p; ++p)
    {
        if (*p == u',')
            parts.emplace_back();
        else
            parts.back() += *p;
    }
    // A size the record cannot hold, or a part missing, leaves the record as it was.
    int size = 0;
    // The order of the tests matters: the count is checked before parts[1] is read, and the size
    // range before it is squared. A 3x3 kernel needs 2 + 9 + 2 = 13 parts; extra ones are ignored.
    if (parts.size() < 2 || !ReadPart(parts[1], size) || size < 1 || size > 7 ||
        static_cast<int>(parts.size()) < 2 + size * size + 2)
        return 0;
    // Starts from the caller's record, so fields the text does not carry, such as preset, keep
    // their values.
    ConvolutionKernel read = *kernel;
    // Without this, reading a 3x3 text over a 5x5 record would leave old weights behind the first
    // 9.
    std::fill(std::begin(read.kernel), std::end(read.kernel), 0);
    for (int i = 0; i < size * size; ++i)
        if (!ReadPart(parts[static_cast<size_t>(2 + i)], read.kernel[i]))
            return 0;
    // The two numbers follow the weights: for 3x3 the weights are parts 2 to 10, the divisor part
    // 11 and the offset part 12.
    if (!ReadPart(parts[static_cast<size_t>(2 + size * size)], read.divisor) ||
        !ReadPart(parts[static_cast<size_t>(3 + size * size)], read.offset))
        return 0;
    read.size = size;
    std::fill(std::begin(read.name), std::end(read.name), 0);
    const std::u16string& name = parts[0];
    // A longer name is cut to 259 characters; the fill above supplies the closing zero.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kNameCapacity - 1), read.name);
    *kernel = read;
    return 1;
}
