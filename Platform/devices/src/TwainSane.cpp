// The TWAIN-shaped source manager over SANE (see Twain.h).
//
// A page is read whole from SANE when the application first asks about it
// (DAT_IMAGEINFO or a transfer), every frame of a three-pass scan included,
// so a hand scanner's unknown height and SANE's short reads need no care
// further on; the transfers then hand out that page.

#include "Platform/devices/Twain.h"

#include "Platform/win32/GlobalMemory.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace
{
using devices::TwainSourceDialog;

// The largest page the layer holds in memory: beyond it a page fails with
// TWCC_LOWMEMORY instead of being half read.
constexpr std::uint64_t kMaxPageBytes = std::uint64_t{1} << 32;
// The block size a memory transfer prefers, rounded down to whole rows.
constexpr std::uint32_t kPreferredBlock = 64 * 1024;
constexpr TW_UINT16 kPendingUnknown = 0xFFFF; // Count: "more pages, how many not known"
constexpr TW_UINT32 kTwmfHandle = 0x0002;
constexpr TW_UINT32 kDibHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr TW_UINT16 kProtocolMinor = 9;
constexpr TW_UINT32 kFirstApplicationId = 1;
// Source ids count up from here in the order of the device list, so the third device found gets
// 1002. They must not be 0, because MSG_OPENDS reads an Id of 0 as a choice by name.
constexpr TW_UINT32 kFirstSourceId = 1000;

// A source's place in the TWAIN sequence, with the standard's own state numbers, so the code can
// compare them with < and >=. Enabling moves 4 to 5, fetching MSG_XFERREADY moves 5 to 6 and a
// transfer moves 6 to 7. Ending a page goes back to 6 when another one was started, or to 5 when
// the batch is over.
enum SourceState
{
    kSourceOpen = 4,
    kSourceEnabled = 5,
    kTransferReady = 6,
    kTransferring = 7
};

// Frees a block the layer made but never handed over.
struct GlobalBlockFree
{
    void operator()(void* block) const { GlobalFree(block); }
};
using OwnedGlobal = std::unique_ptr<void, GlobalBlockFree>;

// One scanned page held whole. Once ReadPage is through, `data` has exactly ByteRowLength() *
// ByteRows() bytes, and the transfers index into it on that promise.
struct Page
{
    int width = 0;
    int height = 0;
    int depth = 8;   // bits per sample
    int samples = 1; // 1 grey, 3 colour
    bool planar = false;
    double resolution = 0;
    // Top first; chunky rows of `RowBytes()` each, or with `planar` all red
    // rows, then green, then blue, each of `PlaneRowBytes()`.
    std::vector<std::uint8_t> data;
    // The page as the native transfer hands it, when it was made while the
    // page was read (8-bit colour in one frame, its height known).
    OwnedGlobal dib;
    // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The width is
    // widened before it is multiplied, so the product is not computed in int.
    std::uint64_t PlaneRowBytes() const { return (std::uint64_t(width) * depth + 7) / 8; }
    std::uint64_t RowBytes() const { return (std::uint64_t(width) * depth * samples + 7) / 8; }
    // The row as a memory transfer counts it. A planar page 100 lines high has 300 of these rows,
    // one for each line of each colour.
    std::uint64_t ByteRowLength() const { return planar ? PlaneRowBytes() : RowBytes(); }
    std::uint64_t ByteRows() const { return planar ? std::uint64_t(height) * 3 : std::uint64_t(height); }
};

// One open SANE device and its progress through a batch. The manager's map owns it under its
// identity's Id. Destroying it does not close the handle, so MSG_CLOSEDS does that first.
struct Source
{
    TW_IDENTITY identity{};
    SANE_Handle handle = nullptr;
    int state = kSourceOpen;
    // Why the last triplet failed. Asking for it through DAT_STATUS clears it, and so does any
    // other triplet sent to the source.
    TW_UINT16 condition = TWCC_SUCCESS;
    // -1 asks for as many pages as there are; otherwise it is positive, since SetCapability
    // refuses 0 and anything below -1.
    TW_INT16 transferCount = -1;
    TW_UINT16 mechanism = TWSX_NATIVE;
    bool planar = false; // ICAP_PLANARCHUNKY: three-pass frames handed as planes
    HWND parent = nullptr;
    bool dialogShown = false;
    // The one message waiting for the application to fetch with DAT_EVENT; a later message
    // replaces an earlier one.
    TW_UINT16 pending = MSG_NULL;
    bool started = false; // sane_start of the next page's first frame done
    int pagesDone = 0;
    // Stays set until the next batch starts. While it is set EnsurePage does not read again and
    // EndPage starts no further page.
    bool pageFailed = false;
    std::optional<Page> page;
    // The last page's bytes, kept for the next page of the batch: a page's
    // worth of fresh memory costs more to touch than to scan into again.
    std::vector<std::uint8_t> spare;
    // Rows of the current page already copied out by memory transfers, counted in ByteRows(), so
    // across all three planes of a planar page.
    std::uint64_t rowsGiven = 0;
};

struct Device
{
    TW_IDENTITY identity{};
    std::string name;
};

// State of the source manager, guarded by g_lock. The device list is the result of the last
// search, `nextDevice` is the position of MSG_GETNEXT in it, and `sources` holds the open ones by
// id.
struct Manager
{
    bool open = false;
    HWND parent = nullptr;
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_UINT32 nextApplicationId = kFirstApplicationId;
    std::vector<Device> devices;
    std::size_t nextDevice = 0;
    std::map<TW_UINT32, std::unique_ptr<Source>> sources;
};

// Recursive, because DSM_Entry holds it while it calls the dialog's Show, and a callback run from
// inside Show locks it again on the same thread.
std::recursive_mutex g_lock;
Manager g_manager;
TwainSourceDialog* g_dialog = nullptr;

// Longer text is cut to the field's size less one, and the rest is zero, so the field ends in a
// NUL in any case.
void CopyText(TW_STR32& field, const std::string& text)
{
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.data(), std::min(text.size(), sizeof(field) - 1));
}

// Whole is the value rounded down and Frac the rest in 65536ths. 1.5 scales to 98304, giving Whole
// 1 and Frac 32768; -0.5 scales to -32768, giving Whole -1 and Frac 32768, which FromFix32 adds up
// to -0.5 again.
TW_FIX32 ToFix32(double value)
{
    const auto scaled = static_cast<std::int32_t>(std::lround(value * 65536.0));
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(scaled >> 16);
    fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return fix;
}

// The argument is the four raw bytes of a TW_FIX32 as a container carries them, not a number to be
// converted, hence the copy.
double FromFix32(TW_UINT32 bits)
{
    TW_FIX32 fix;
    std::memcpy(&fix, &bits, sizeof(fix));
    return fix.Whole + fix.Frac / 65536.0;
}

TW_UINT32 Fix32Bits(double value)
{
    const TW_FIX32 fix = ToFix32(value);
    TW_UINT32 bits = 0;
    std::memcpy(&bits, &fix, sizeof(fix));
    return bits;
}

// Statuses without a closer TWAIN code, an I/O error for one, end up as TWCC_OPERATIONERROR.
TW_UINT16 ConditionOf(SANE_Status status)
{
    switch (status)
    {
    case SANE_STATUS_NO_DOCS: return TWCC_NOMEDIA;
    case SANE_STATUS_JAMMED: return TWCC_PAPERJAM;
    case SANE_STATUS_NO_MEM: return TWCC_LOWMEMORY;
    case SANE_STATUS_ACCESS_DENIED: return TWCC_DENIED;
    case SANE_STATUS_INVAL: return TWCC_BADVALUE;
    default: return TWCC_OPERATIONERROR;
    }
}

// ---- SANE options by name ----

struct Option
{
    // Stays -1, with a null descriptor, when the option was not found. Active() is then false, so
    // callers need only that one test. The descriptor belongs to SANE and is not freed here.
    SANE_Int index = -1;
    const SANE_Option_Descriptor* descriptor = nullptr;
    bool Active() const { return descriptor && SANE_OPTION_IS_ACTIVE(descriptor->cap); }
};

// Looks the option up afresh on each use, because setting one option can make a backend change
// others: whether they are active, and what values they allow.
Option FindOption(SANE_Handle handle, const char* name)
{
    // Option 0 holds the number of options, itself included, so the others run from 1 to count -
    // 1.
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return {};
    for (SANE_Int i = 1; i < count; ++i)
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return {i, d};
    }
    return {};
}

std::optional<std::string> GetString(SANE_Handle handle, const char* name)
{
    const Option option = FindOption(handle, name);
    if (!option.Active() || option.descriptor->type != SANE_TYPE_STRING)
        return std::nullopt;
    // One zeroed byte more than the option's size, so the text ends even when the backend fills
    // all of it.
    std::vector<char> buffer(static_cast<std::size_t>(option.descriptor->size) + 1, 0);
    if (sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return std::string(buffer.data());
}

// A word option's value as a number (SANE_Fixed converted).
std::optional<double> GetNumber(SANE_Handle handle, const char* name)
{
    const Option option = FindOption(handle, name);
    if (!option.Active() || option.descriptor->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
        return std::nullopt;
    SANE_Word word = 0;
    // Only an option of exactly one word is read. For an array SANE would write all its words, far
    // past this single variable.
    if (option.descriptor->type == SANE_TYPE_STRING || option.descriptor->size != sizeof(SANE_Word) ||
        sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return option.descriptor->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// Sets an option from text: strings as they are, switches from yes/no, true/false or 1/0, and
// numbers converted to what the option stores. False when the option is missing, inactive,
// read-only or an array, when the text does not parse, or when SANE refuses the value.
bool SetText(SANE_Handle handle, const char* name, const std::string& value)
{
    const Option option = FindOption(handle, name);
    if (!option.Active() || !SANE_OPTION_IS_SETTABLE(option.descriptor->cap))
        return false;
    const SANE_Option_Descriptor& d = *option.descriptor;
    if (d.type == SANE_TYPE_STRING)
    {
        // A backend may read the option's full size, so the buffer is at least that long; the zero
        // fill also ends the text.
        std::vector<char> buffer(std::max<std::size_t>(static_cast<std::size_t>(d.size), value.size() + 1), 0);
        std::memcpy(buffer.data(), value.data(), value.size());
        return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
               SANE_STATUS_GOOD;
    }
    if (d.size != sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    if (d.type == SANE_TYPE_BOOL)
    {
        if (value == "yes" || value == "true" || value == "1")
            word = SANE_TRUE;
        else if (value == "no" || value == "false" || value == "0")
            word = SANE_FALSE;
        else
            return false;
    }
    else
    {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole text has to be a number: "300dpi" stops at the "d" and is refused.
        if (value.empty() || *end)
            return false;
        // SANE_Fixed has 16 fraction bits, so 2.5 is sent as 163840. An int option gets the
        // nearest whole number.
        word = d.type == SANE_TYPE_FIXED ? SANE_FIX(number) : static_cast<SANE_Word>(std::lround(number));
    }
    return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

std::vector<std::string> StringChoices(SANE_Handle handle, const char* name)
{
    std::vector<std::string> choices;
    const Option option = FindOption(handle, name);
    if (option.Active() && option.descriptor->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = option.descriptor->constraint.string_list; *s; ++s)
            choices.emplace_back(*s);
    return choices;
}

std::vector<int> WordChoices(SANE_Handle handle, const char* name)
{
    std::vector<int> choices;
    const Option option = FindOption(handle, name);
    // The first word of a SANE word list is the number of values after it, so reading starts at
    // index 1.
    if (option.Active() && option.descriptor->constraint_type == SANE_CONSTRAINT_WORD_LIST &&
        option.descriptor->type == SANE_TYPE_INT)
        for (SANE_Int i = 1; i <= option.descriptor->constraint.word_list[0]; ++i)
            choices.push_back(option.descriptor->constraint.word_list[i]);
    return choices;
}

// These mode names count as black and white throughout: in the list of pixel types, in the current
// one and in the choice of a mode to set.
bool IsLineartMode(const std::string& mode)
{
    return mode == SANE_VALUE_SCAN_MODE_LINEART || mode == "Binary" || mode == "Halftone";
}

// Matches part of the name, upper and lower case kept apart: "ADF Duplex" and "Automatic Document
// Feeder" count as feeders, "Flatbed" does not. An empty name is no feeder either.
bool IsFeederName(const std::string& source)
{
    return source.find("Feeder") != std::string::npos || source.find("ADF") != std::string::npos;
}

// ---- capabilities ----

struct CapValues
{
    TW_UINT16 itemType = TWTY_UINT16;
    // Raw bits of each item, whatever its type: a TW_INT16 of -1 is carried as 0xFFFF and a
    // TW_FIX32 as its four bytes.
    std::vector<TW_UINT32> items;
    // An index into `items`, not a value. With `range` set it has no meaning, and `rangeCurrent`
    // holds the value instead.
    std::size_t current = 0;
    bool range = false; // items: min, max, step
    TW_UINT32 rangeCurrent = 0;
    bool oneValue = false;
};

// Worked out from SANE's mode names and bit depths, in the fixed order black and white, grey,
// colour, without duplicates. Grey counts twice when it can also scan at 1 bit: modes "Color" and
// "Gray" with depths 1 and 8 give TWPT_BW, TWPT_GRAY and TWPT_RGB. A device whose modes match
// nothing is offered as grey.
std::vector<TW_UINT16> PixelTypes(SANE_Handle handle)
{
    std::vector<TW_UINT16> types;
    const std::vector<std::string> modes = StringChoices(handle, SANE_NAME_SCAN_MODE);
    const std::vector<int> depths = WordChoices(handle, SANE_NAME_BIT_DEPTH);
    const bool grayHasOneBit = std::find(depths.begin(), depths.end(), 1) != depths.end();
    auto add = [&](TW_UINT16 t) {
        if (std::find(types.begin(), types.end(), t) == types.end())
            types.push_back(t);
    };
    for (const std::string& mode : modes)
        if (IsLineartMode(mode))
            add(TWPT_BW);
    for (const std::string& mode : modes)
        if (mode == SANE_VALUE_SCAN_MODE_GRAY && grayHasOneBit)
            add(TWPT_BW);
    for (const std::string& mode : modes)
        if (mode == SANE_VALUE_SCAN_MODE_GRAY)
            add(TWPT_GRAY);
    for (const std::string& mode : modes)
        if (mode == SANE_VALUE_SCAN_MODE_COLOR)
            add(TWPT_RGB);
    if (types.empty())
        types.push_back(TWPT_GRAY);
    return types;
}

// Has to agree with PixelTypes, because CapabilityValues looks the result up in that list; so grey
// at 1 bit is TWPT_BW here too. A missing mode counts as grey and a missing depth as 8.
TW_UINT16 CurrentPixelType(SANE_Handle handle)
{
    const std::string mode = GetString(handle, SANE_NAME_SCAN_MODE).value_or(SANE_VALUE_SCAN_MODE_GRAY);
    if (IsLineartMode(mode))
        return TWPT_BW;
    if (mode == SANE_VALUE_SCAN_MODE_COLOR)
        return TWPT_RGB;
    return GetNumber(handle, SANE_NAME_BIT_DEPTH).value_or(8) == 1 ? TWPT_BW : TWPT_GRAY;
}

bool SetPixelType(SANE_Handle handle, TW_UINT16 type)
{
    const std::vector<TW_UINT16> types = PixelTypes(handle);
    if (std::find(types.begin(), types.end(), type) == types.end())
        return false;
    const std::vector<std::string> modes = StringChoices(handle, SANE_NAME_SCAN_MODE);
    // Read before the mode changes. Only a depth of 1 has to be raised for grey or colour; a depth
    // of 16 is left alone.
    const double depth = GetNumber(handle, SANE_NAME_BIT_DEPTH).value_or(8);
    switch (type)
    {
    case TWPT_BW:
        for (const std::string& mode : modes)
            if (IsLineartMode(mode))
                return SetText(handle, SANE_NAME_SCAN_MODE, mode);
        // With no black and white mode of its own the device scans grey at 1 bit. The mode goes
        // first, since a backend may offer the depth only in some modes.
        return SetText(handle, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY) &&
               SetText(handle, SANE_NAME_BIT_DEPTH, "1");
    case TWPT_GRAY:
    case TWPT_RGB:
        if (!SetText(handle, SANE_NAME_SCAN_MODE, type == TWPT_RGB ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY))
            return false;
        return depth != 1 || SetText(handle, SANE_NAME_BIT_DEPTH, "8");
    default: return false;
    }
}

bool ThreePass(SANE_Handle handle)
{
    const Option option = FindOption(handle, "three-pass");
    SANE_Word on = SANE_FALSE;
    return option.Active() &&
           sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, &on, nullptr) == SANE_STATUS_GOOD && on;
}

// Answers from the SANE options as they stand at this moment, with nothing cached, so a change
// made through the dialog shows at once. An empty result means the capability is not supported,
// and MSG_SET uses that as its test as well.
std::optional<CapValues> CapabilityValues(Source& source, TW_UINT16 cap)
{
    SANE_Handle h = source.handle;
    CapValues values;
    switch (cap)
    {
    case CAP_XFERCOUNT:
        values.itemType = TWTY_INT16;
        values.oneValue = true;
        // The cast keeps -1 as the 16 bits 0xFFFF, the form a TWTY_INT16 item has in `items`.
        values.items = {static_cast<TW_UINT16>(source.transferCount)};
        return values;
    case ICAP_XFERMECH:
        values.items = {TWSX_NATIVE, TWSX_MEMORY};
        values.current = source.mechanism == TWSX_MEMORY ? 1 : 0;
        return values;
    case ICAP_UNITS: values.items = {TWUN_PIXELS}; return values;
    case ICAP_COMPRESSION: values.items = {TWCP_NONE}; return values;
    case ICAP_PIXELTYPE:
    {
        const std::vector<TW_UINT16> types = PixelTypes(h);
        const TW_UINT16 current = CurrentPixelType(h);
        for (std::size_t i = 0; i < types.size(); ++i)
        {
            values.items.push_back(types[i]);
            if (types[i] == current)
                values.current = i;
        }
        return values;
    }
    case ICAP_BITDEPTH:
    {
        const int current = static_cast<int>(GetNumber(h, SANE_NAME_BIT_DEPTH).value_or(8));
        if (CurrentPixelType(h) == TWPT_BW)
            values.items = {1};
        else
        {
            std::vector<int> depths = WordChoices(h, SANE_NAME_BIT_DEPTH);
            if (depths.empty())
                depths = {current};
            // A depth of 1 is left out, because a 1-bit scan is offered as the TWPT_BW pixel type
            // and not as a depth of grey or colour.
            for (int d : depths)
                if (d != 1)
                    values.items.push_back(static_cast<TW_UINT32>(d));
        }
        const auto at = std::find(values.items.begin(), values.items.end(), static_cast<TW_UINT32>(current));
        // A current depth that is not offered falls back to the first item. In a black and white
        // mode the option may still read 8, while the one item is 1.
        values.current = at == values.items.end() ? 0 : static_cast<std::size_t>(at - values.items.begin());
        return values;
    }
    case ICAP_PLANARCHUNKY:
    {
        values.items = {TWPC_CHUNKY};
        const Option threePass = FindOption(h, "three-pass");
        if (threePass.Active())
        {
            values.items.push_back(TWPC_PLANAR);
            // Planar is current when the application asked for it and the device still is in
            // three-pass mode, since SetTwainSourceOption can switch that option behind this
            // field's back.
            values.current = source.planar && ThreePass(h) ? 1 : 0;
        }
        return values;
    }
    case CAP_FEEDERENABLED:
    {
        const std::vector<std::string> sources = StringChoices(h, SANE_NAME_SCAN_SOURCE);
        // Without a feeder among its sources the device does not support the capability at all,
        // rather than reporting it as off.
        if (std::none_of(sources.begin(), sources.end(), IsFeederName))
            return std::nullopt;
        values.itemType = TWTY_BOOL;
        values.oneValue = true;
        values.items = {IsFeederName(GetString(h, SANE_NAME_SCAN_SOURCE).value_or("")) ? 1u : 0u};
        return values;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
    {
        const Option option = FindOption(h, SANE_NAME_SCAN_RESOLUTION);
        if (!option.Active())
            return std::nullopt;
        const double current = GetNumber(h, SANE_NAME_SCAN_RESOLUTION).value_or(0);
        values.itemType = TWTY_FIX32;
        const SANE_Option_Descriptor& d = *option.descriptor;
        auto number = [&](SANE_Word w) { return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
        if (d.constraint_type == SANE_CONSTRAINT_RANGE)
        {
            values.range = true;
            // SANE uses a quant of 0 for a range without steps, so the step is raised to at least
            // 1: a range of 75 to 1200 with quant 0 goes out as min 75, max 1200, step 1.
            values.items = {Fix32Bits(number(d.constraint.range->min)), Fix32Bits(number(d.constraint.range->max)),
                            Fix32Bits(std::max(1.0, number(d.constraint.range->quant)))};
            values.rangeCurrent = Fix32Bits(current);
        }
        else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST)
        {
            for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            {
                values.items.push_back(Fix32Bits(number(d.constraint.word_list[i])));
                // Compared with a small tolerance because both sides may have been converted from
                // fixed point. When nothing matches, the first resolution stays current.
                if (std::fabs(number(d.constraint.word_list[i]) - current) < 1e-6)
                    values.current = values.items.size() - 1;
            }
        }
        else
        {
            values.oneValue = true;
            values.items = {Fix32Bits(current)};
        }
        return values;
    }
    default: return std::nullopt;
    }
}

// Narrow items are converted to their width before the copy, so the low bits are stored on any
// byte order. The copy also puts no demand on the alignment of `at`.
void WriteItem(TW_UINT8* at, TW_UINT16 type, TW_UINT32 value)
{
    const std::size_t size = TwainItemSize(type);
    if (size == 1)
        *at = static_cast<TW_UINT8>(value);
    else if (size == 2)
    {
        const auto v = static_cast<TW_UINT16>(value);
        std::memcpy(at, &v, 2);
    }
    else
        std::memcpy(at, &value, 4);
}

// The counterpart of WriteItem. Narrow items are extended with zeros, so a TW_INT16 of -1 comes
// back as 65535 and SetCapability has to cast it to get the sign again.
TW_UINT32 ReadItem(const TW_UINT8* at, TW_UINT16 type)
{
    const std::size_t size = TwainItemSize(type);
    if (size == 1)
        return *at;
    if (size == 2)
    {
        TW_UINT16 v = 0;
        std::memcpy(&v, at, 2);
        return v;
    }
    TW_UINT32 v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

// The container the application receives for `values`; `currentOnly` gives
// the current value alone.
TW_HANDLE MakeContainer(const CapValues& values, bool currentOnly, TW_UINT16& conType)
{
    if (values.range && !currentOnly)
    {
        // GHND gives a movable, zeroed block. It goes to the application unlocked, and by TWAIN's
        // rules the application frees it.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_RANGE));
        auto* range = static_cast<TW_RANGE*>(GlobalLock(block));
        if (!range)
            return nullptr;
        range->ItemType = values.itemType;
        range->MinValue = values.items[0];
        range->MaxValue = values.items[1];
        range->StepSize = values.items[2];
        range->DefaultValue = values.rangeCurrent;
        range->CurrentValue = values.rangeCurrent;
        GlobalUnlock(block);
        conType = TWON_RANGE;
        return block;
    }
    if (values.oneValue || currentOnly)
    {
        HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        if (!one)
            return nullptr;
        one->ItemType = values.itemType;
        // A range has no index into its items, so its current value is kept separately.
        const TW_UINT32 item = values.range ? values.rangeCurrent : values.items.at(values.current);
        WriteItem(reinterpret_cast<TW_UINT8*>(one) + offsetof(TW_ONEVALUE, Item), values.itemType, item);
        GlobalUnlock(block);
        conType = TWON_ONEVALUE;
        return block;
    }
    const std::size_t itemSize = TwainItemSize(values.itemType);
    // The item list begins inside the struct, so the size counts from its offset: three 2-byte
    // items need that offset plus 6 bytes.
    HGLOBAL block = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + itemSize * values.items.size());
    auto* list = static_cast<TW_ENUMERATION*>(GlobalLock(block));
    if (!list)
        return nullptr;
    list->ItemType = values.itemType;
    list->NumItems = static_cast<TW_UINT32>(values.items.size());
    list->CurrentIndex = static_cast<TW_UINT32>(values.current);
    list->DefaultIndex = 0;
    for (std::size_t i = 0; i < values.items.size(); ++i)
        WriteItem(list->ItemList + i * itemSize, values.itemType, values.items[i]);
    GlobalUnlock(block);
    conType = TWON_ENUMERATION;
    return block;
}

// The value an application's MSG_SET container asks for: a ONEVALUE's item
// or an ENUMERATION's current item.
std::optional<TW_UINT32> RequestedValue(const TW_CAPABILITY& cap)
{
    // The container is the application's, so its claimed type, count and index are held against
    // the block's real size before anything is read. The block is not freed here.
    const SIZE_T size = GlobalSize(cap.hContainer);
    const auto* bytes = static_cast<const TW_UINT8*>(GlobalLock(cap.hContainer));
    if (!bytes)
        return std::nullopt;
    std::optional<TW_UINT32> value;
    if (cap.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE))
    {
        const auto* one = reinterpret_cast<const TW_ONEVALUE*>(bytes);
        value = ReadItem(bytes + offsetof(TW_ONEVALUE, Item), one->ItemType);
    }
    else if (cap.ConType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList))
    {
        const auto* list = reinterpret_cast<const TW_ENUMERATION*>(bytes);
        const std::size_t itemSize = TwainItemSize(list->ItemType);
        // Calculated in 64 bits, so a huge index cannot wrap around and pass the size check.
        if (list->CurrentIndex < list->NumItems &&
            offsetof(TW_ENUMERATION, ItemList) + (std::uint64_t(list->CurrentIndex) + 1) * itemSize <= size)
            value = ReadItem(list->ItemList + list->CurrentIndex * itemSize, list->ItemType);
    }
    GlobalUnlock(cap.hContainer);
    return value;
}

// Applies one value and returns false when it is not possible, which SourceEntry reports as
// TWCC_BADVALUE. The transfer count and mechanism are kept in the Source; the other settings go to
// SANE options. It is called in state 4 and after CapabilityValues has found the capability
// supported.
bool SetCapability(Source& source, TW_UINT16 cap, TW_UINT32 value)
{
    SANE_Handle h = source.handle;
    switch (cap)
    {
    case CAP_XFERCOUNT:
    {
        // Takes the low 16 bits as signed: 0xFFFF turns into -1, which stands for all pages.
        const auto count = static_cast<TW_INT16>(value);
        if (count == 0 || count < -1)
            return false;
        source.transferCount = count;
        return true;
    }
    case ICAP_XFERMECH:
        if (value != TWSX_NATIVE && value != TWSX_MEMORY)
            return false;
        source.mechanism = static_cast<TW_UINT16>(value);
        return true;
    // There is one possible value, so asking for it succeeds without any change.
    case ICAP_UNITS: return value == TWUN_PIXELS;
    case ICAP_COMPRESSION: return value == TWCP_NONE;
    case ICAP_PIXELTYPE: return SetPixelType(h, static_cast<TW_UINT16>(value));
    case ICAP_BITDEPTH:
        // A black and white scan has 1 bit and nothing else. To get to or from 1 bit the pixel
        // type has to be set, not the depth.
        if (CurrentPixelType(h) == TWPT_BW)
            return value == 1;
        return value != 1 && SetText(h, SANE_NAME_BIT_DEPTH, std::to_string(value));
    case ICAP_PLANARCHUNKY:
    {
        const Option threePass = FindOption(h, "three-pass");
        if (!threePass.Active())
            return value == TWPC_CHUNKY;
        if ((value != TWPC_CHUNKY && value != TWPC_PLANAR) ||
            !SetText(h, "three-pass", value == TWPC_PLANAR ? "yes" : "no"))
            return false;
        // Changed after SANE has accepted the option, so a refused request leaves the earlier
        // choice in place.
        source.planar = value == TWPC_PLANAR;
        return true;
    }
    case CAP_FEEDERENABLED:
        // Takes the first source of the wanted kind: for 0 the first that is no feeder, for any
        // other value the first feeder. With none of that kind the request fails.
        for (const std::string& name : StringChoices(h, SANE_NAME_SCAN_SOURCE))
            if (IsFeederName(name) == (value != 0))
                return SetText(h, SANE_NAME_SCAN_SOURCE, name);
        return false;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
    {
        char text[32];
        // Both directions set SANE's one resolution option, so the later of two settings counts
        // for both. A value of 300 is sent as "300.0000" to a fixed-point option and as "300" to
        // an int one.
        std::snprintf(text, sizeof(text), "%.4f", FromFix32(value));
        const Option option = FindOption(h, SANE_NAME_SCAN_RESOLUTION);
        if (option.Active() && option.descriptor->type == SANE_TYPE_INT)
            std::snprintf(text, sizeof(text), "%ld", std::lround(FromFix32(value)));
        return SetText(h, SANE_NAME_SCAN_RESOLUTION, text);
    }
    default: return false;
    }
}

// ---- pages ----

// The page is done with; its storage waits for the next one.
void DropPage(Source& source)
{
    if (!source.page)
        return;
    source.spare = std::move(source.page->data);
    // Clearing keeps the capacity, and ReadPage takes that over for the next page's first frame.
    source.spare.clear();
    source.page.reset();
}

#if defined(__x86_64__)
// Five pixels a step by one byte shuffle; the sixteenth byte read and
// written belongs to the next pixel, which the next step (or the caller)
// writes again. Returns the pixels done.
__attribute__((target("ssse3"))) int SwapRedAndBlueShuffled(const std::uint8_t* from, std::uint8_t* to, int pixels)
{
    // Reverses each group of three, so bytes 0 1 2 come out as 2 1 0, and leaves byte 15 where it
    // is.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    // A step touches 16 bytes, so it needs six pixels (18 bytes) still to come. With 16 pixels the
    // steps begin at 0, 5 and 10, and 15 is returned; the last pixel is left to the caller.
    int x = 0;
    for (; x + 6 <= pixels; x += 5, from += 15, to += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), order));
    return x;
}
#endif

// RGB to BGR, the common case: by byte shuffles where the processor has
// them, then four pixels (three words) at a time, the rest one by one.
void SwapRedAndBlue(const std::uint8_t* from, std::uint8_t* to, int pixels)
{
    int x = 0;
#if defined(__x86_64__)
    // The shuffled version is compiled for SSSE3 and may run only when this check holds. The
    // answer is kept after the first call.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
    {
        x = SwapRedAndBlueShuffled(from, to, pixels);
        from += 3 * size_t(x);
        to += 3 * size_t(x);
    }
#endif
    for (; x + 4 <= pixels; x += 4, from += 12, to += 12)
    {
        // Little-endian words: a = R0 G0 B0 R1, b = G1 B1 R2 G2, c = B2 R3 G3 B3.
        std::uint32_t a, b, c;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + 4, 4);
        std::memcpy(&c, from + 8, 4);
        // From low byte to high, `first` becomes B0 G0 R0 B1, `second` G1 R1 B2 G2 and `third` R2
        // B3 G3 R3. Each output word needs bytes of its neighbours, so all three are loaded before
        // any is stored.
        const std::uint32_t first = ((a >> 16) & 0xFFu) | (a & 0xFF00u) | ((a & 0xFFu) << 16) | ((b & 0xFF00u) << 16);
        const std::uint32_t second = (b & 0xFFu) | ((a >> 16) & 0xFF00u) | ((c & 0xFFu) << 16) | (b & 0xFF000000u);
        const std::uint32_t third = ((b >> 16) & 0xFFu) | ((c >> 16) & 0xFF00u) | (c & 0xFF0000u) | ((c & 0xFF00u) << 16);
        std::memcpy(to, &first, 4);
        std::memcpy(to + 4, &second, 4);
        std::memcpy(to + 8, &third, 4);
    }
    for (; x < pixels; ++x, from += 3, to += 3)
    {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

// A packed DIB's block, locked: the header filled (no resolution yet), the
// palette and each row's padding zero, the pixels the caller's to write.
struct DibBlock
{
    HGLOBAL block = nullptr;
    std::uint8_t* bytes = nullptr;
    std::uint8_t* pixels = nullptr;
    std::uint64_t padded = 0; // bytes a row, padded to 4
    std::uint64_t imageBytes = 0;
};

// On success the block is locked, and the caller has to unlock it and see that it is freed or
// handed over. On false `out` is unchanged and nothing is left allocated. It refuses sides that
// are not positive, an image size that does not fit the header's 32-bit field, and a block beyond
// the page limit.
bool AllocateDib(int width, int height, int bpp, std::uint32_t colours, DibBlock& out)
{
    // Rows are filled up to 32 bits: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
    // gives 16 bytes, of which 15 are pixels and one is padding.
    const std::uint64_t padded = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
    const std::uint64_t imageBytes = padded * std::uint64_t(height);
    const std::uint64_t before = kDibHeaderSize + colours * sizeof(RGBQUAD);
    const std::uint64_t total = before + imageBytes;
    if (width <= 0 || height <= 0 || imageBytes > 0xFFFFFFFFull || total > kMaxPageBytes + 4096)
        return false;
    // Not zeroed as a whole: every pixel byte is written, only the rest is.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(total));
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    if (!bytes)
    {
        if (block)
            GlobalFree(block);
        return false;
    }
    std::memset(bytes, 0, static_cast<size_t>(before));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    header->biSize = kDibHeaderSize;
    header->biWidth = width;
    // A positive height means the rows are stored bottom up, which is why the code that fills the
    // pixels counts back from the last row.
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bpp);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(imageBytes);
    header->biClrUsed = colours;
    std::uint8_t* pixels = bytes + before;
    const std::uint64_t used = (std::uint64_t(width) * bpp + 7) / 8;
    if (used < padded)
        for (int y = 0; y < height; ++y)
            std::memset(pixels + padded * std::uint64_t(y) + used, 0, static_cast<size_t>(padded - used));
    out = {block, bytes, pixels, padded, imageBytes};
    return true;
}

void SetDibResolution(std::uint8_t* bytes, double dotsPerInch)
{
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    // A DIB counts dots per metre: 300 / 0.0254 is 11811.02, stored as 11811. An unknown
    // resolution of 0 stays 0.
    const auto perMetre = static_cast<LONG>(std::lround(dotsPerInch / 0.0254));
    header->biXPelsPerMeter = perMetre;
    header->biYPelsPerMeter = perMetre;
}

// Called with each row a frame stores and its index, while the row is
// fresh in the cache.
using RowSink = std::function<void(const std::uint8_t* row, std::uint64_t index)>;

// Reads one frame after its sane_start into `out` as rows of `rowBytes`
// (the pixels of each line, without what SANE pads); its parameters go to
// `parameters` (or come as `known`, asked for already).
SANE_Status ReadFrame(SANE_Handle handle, SANE_Parameters& parameters, std::vector<std::uint8_t>& out,
                      std::uint64_t& rows, const RowSink& sink = nullptr, const SANE_Parameters* known = nullptr)
{
    SANE_Status status = SANE_STATUS_GOOD;
    if (known)
        parameters = *known;
    else
        status = sane_get_parameters(handle, &parameters);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0)
        return SANE_STATUS_INVAL;
    // A frame of a three-pass scan carries a single colour, so it has one sample a pixel like
    // grey; RGB alone has three.
    const int samples = parameters.format == SANE_FRAME_RGB ? 3 : 1;
    const std::uint64_t rowBytes = (std::uint64_t(parameters.pixels_per_line) * parameters.depth * samples + 7) / 8;
    const auto lineBytes = static_cast<std::uint64_t>(parameters.bytes_per_line);
    // SANE may pad its lines: 2550 grey pixels with 2552 bytes a line keep 2550 bytes and drop 2.
    // A line too short for its pixels is refused, since copying a row out of it would read past
    // its end.
    if (rowBytes > lineBytes)
        return SANE_STATUS_INVAL;
    // SANE gives -1 lines when the height is not known beforehand. The limit is then checked as
    // the rows come in.
    if (parameters.lines > 0 && lineBytes * std::uint64_t(parameters.lines) > kMaxPageBytes)
        return SANE_STATUS_NO_MEM;
    // Collects a line that arrives in pieces; `filled` says how many of its bytes are there.
    std::vector<std::uint8_t> line(lineBytes);
    std::uint64_t filled = 0;
    rows = 0;
    if (parameters.lines > 0)
        out.reserve(out.size() + static_cast<size_t>(rowBytes * std::uint64_t(parameters.lines)));
    std::vector<SANE_Byte> chunk(std::max<std::uint64_t>(lineBytes, 32 * 1024));
    for (;;)
    {
        SANE_Int got = 0;
        // A read may end anywhere, without regard to line borders. With lines of 1000 unpadded
        // bytes and a read of 2500, two lines are stored straight from the chunk and 500 bytes
        // wait in `line` for the next read.
        status = sane_read(handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return status;
        for (SANE_Int at = 0; at < got;)
        {
            // Whole lines straight from the chunk while no line is half filled.
            if (filled == 0 && std::uint64_t(got - at) >= lineBytes && rowBytes == lineBytes)
            {
                std::uint64_t whole = std::uint64_t(got - at) / lineBytes;
                // Takes no more than the lines still expected. At zero the code below collects the
                // surplus in `line` and drops it.
                if (parameters.lines > 0)
                    whole = std::min<std::uint64_t>(whole, std::uint64_t(parameters.lines) - std::min<std::uint64_t>(
                                                                                                rows, parameters.lines));
                if (whole > 0)
                {
                    if ((rows + whole) * rowBytes > kMaxPageBytes)
                        return SANE_STATUS_NO_MEM;
                    out.insert(out.end(), chunk.begin() + at, chunk.begin() + at + static_cast<std::ptrdiff_t>(whole * lineBytes));
                    if (sink)
                        for (std::uint64_t i = 0; i < whole; ++i)
                            sink(chunk.data() + at + i * lineBytes, rows + i);
                    rows += whole;
                    at += static_cast<SANE_Int>(whole * lineBytes);
                    continue;
                }
            }
            const std::uint64_t take = std::min<std::uint64_t>(lineBytes - filled, std::uint64_t(got - at));
            std::memcpy(line.data() + filled, chunk.data() + at, take);
            filled += take;
            at += static_cast<SANE_Int>(take);
            if (filled == lineBytes && parameters.lines > 0 && rows >= std::uint64_t(parameters.lines))
                filled = 0; // past the page's lines: dropped
            else if (filled == lineBytes)
            {
                // Needed here as well as before the loop, because a frame of unknown height has no
                // other bound on its growth.
                if ((rows + 1) * rowBytes > kMaxPageBytes)
                    return SANE_STATUS_NO_MEM;
                out.insert(out.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(rowBytes));
                if (sink)
                    sink(line.data(), rows);
                ++rows;
                filled = 0;
            }
        }
        // All expected lines are in. The frame is still read to its end, because SANE wants that
        // before sane_start begins the next frame.
        if (parameters.lines > 0 && rows >= std::uint64_t(parameters.lines))
        {
            // Whatever else the frame brings is past its page.
            while (sane_read(handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got) == SANE_STATUS_GOOD)
            {
            }
            break;
        }
    }
    // A frame that ends before its announced height is still a success: `rows` tells how many
    // lines came, and a last line that was only begun is dropped.
    return SANE_STATUS_GOOD;
}

// Reads the page whose first frame was started; a failure leaves
// `condition` set and the page unread.
bool ReadPage(Source& source, bool planarWanted)
{
    // The started frame is used up whether or not the read succeeds, so the next page needs a
    // sane_start of its own.
    source.started = false;
    Page page;
    std::vector<std::uint8_t> planes[3];
    bool separateFrames = false;
    std::uint64_t pageRows = 0;
    std::uint8_t* dibBytes = nullptr; // page.dib's, locked while the page is read
    // One round for each SANE frame: a single one for grey or RGB, up to three for a three-pass
    // scan. StartBatch or EndPage has already started the first frame, so sane_start is called
    // here for the later ones only.
    for (int frame = 0;; ++frame)
    {
        if (frame > 0)
        {
            const SANE_Status started = sane_start(source.handle);
            if (started != SANE_STATUS_GOOD)
            {
                source.condition = ConditionOf(started);
                return false;
            }
        }
        SANE_Parameters parameters{};
        std::vector<std::uint8_t> data;
        // The first frame takes over the last page's buffer; for later frames of the same page it
        // is already gone.
        if (frame == 0)
            data.swap(source.spare);
        data.clear();
        std::uint64_t rows = 0;
        // An 8-bit colour page in one frame of known height becomes the DIB
        // the native transfer hands while it is read, each row fresh.
        SANE_Parameters ahead{};
        // Handed to ReadFrame so it need not ask twice. When the question fails here, ReadFrame
        // asks again and reports the status.
        const bool known = sane_get_parameters(source.handle, &ahead) == SANE_STATUS_GOOD;
        DibBlock early;
        RowSink sink;
        if (known && frame == 0 && source.mechanism == TWSX_NATIVE && ahead.format == SANE_FRAME_RGB &&
            ahead.depth == 8 && ahead.lines > 0 && ahead.last_frame &&
            AllocateDib(ahead.pixels_per_line, ahead.lines, /*bpp=*/24, /*colours=*/0, early))
        {
            page.dib.reset(early.block);
            dibBytes = early.bytes;
            sink = [&early, &ahead](const std::uint8_t* row, std::uint64_t index) {
                // The page's top row is the DIB's last: with 100 lines, index 0 is written to row
                // 99 and index 99 to row 0. ReadFrame stores no more than the announced lines, so
                // the subtraction does not go below zero.
                std::uint8_t* to = early.pixels + early.padded * (std::uint64_t(ahead.lines) - 1 - index);
                SwapRedAndBlue(row, to, ahead.pixels_per_line);
            };
        }
        SANE_Status status = SANE_STATUS_GOOD;
        // A page can need a great deal of memory. A failed allocation turns into TWCC_LOWMEMORY
        // here instead of an exception that leaves DSM_Entry.
        try
        {
            status = ReadFrame(source.handle, parameters, data, rows, sink, known ? &ahead : nullptr);
        }
        catch (const std::bad_alloc&)
        {
            status = SANE_STATUS_NO_MEM;
        }
        if (status != SANE_STATUS_GOOD)
        {
            source.condition = ConditionOf(status);
            sane_cancel(source.handle);
            return false;
        }
        page.width = parameters.pixels_per_line;
        page.depth = parameters.depth;
        switch (parameters.format)
        {
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE:
            separateFrames = true;
            page.samples = 3;
            // SANE numbers red, green and blue one after the other, so the planes lie in that
            // order whichever colour is scanned first.
            planes[parameters.format - SANE_FRAME_RED] = std::move(data);
            // The page is as high as its shortest colour, so each of its rows has all the colours
            // that were read.
            pageRows = frame == 0 ? rows : std::min(pageRows, rows);
            break;
        default:
            page.samples = parameters.format == SANE_FRAME_RGB ? 3 : 1;
            page.data = std::move(data);
            pageRows = rows;
            break;
        }
        // Stops after three frames even if the backend has not marked one as the last.
        if (parameters.last_frame || frame >= 2)
            break;
    }
    // A page without rows, or with more than an int can count, is a failure.
    if (pageRows == 0 || pageRows > 0x7FFFFFFF)
    {
        source.condition = TWCC_OPERATIONERROR;
        sane_cancel(source.handle);
        return false;
    }
    page.height = static_cast<int>(pageRows);
    // Asked after the scan, so it is the resolution the backend holds for the page just read; 0
    // when it tells none.
    page.resolution = GetNumber(source.handle, SANE_NAME_SCAN_RESOLUTION).value_or(0);
    if (page.dib)
    {
        // Kept only when it holds the whole page: a short frame's DIB is
        // made of the rows it brought, at the transfer.
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dibBytes);
        if (header->biHeight == page.height && header->biWidth == page.width && page.samples == 3 && !separateFrames)
        {
            // The last write to the block, which has been locked since AllocateDib; after it the
            // block can be handed over.
            SetDibResolution(dibBytes, page.resolution);
            GlobalUnlock(page.dib.get());
        }
        else
            page.dib.reset();
    }
    if (separateFrames)
    {
        const std::uint64_t planeBytes = page.PlaneRowBytes() * pageRows;
        // Brings the three planes to one length, cutting a longer one and filling a missing or
        // short one with zeros, because the code below indexes them alike.
        for (auto& plane : planes)
            plane.resize(planeBytes);
        if (planarWanted)
        {
            page.planar = true;
            for (auto& plane : planes)
                page.data.insert(page.data.end(), plane.begin(), plane.end());
        }
        else
        {
            // Chunky: the three planes' samples side by side.
            const std::size_t sampleBytes = page.depth > 8 ? 2 : 1;
            page.data.resize(planeBytes * 3);
            // Sample s of plane p goes to place 3s + p. With 8-bit samples, green sample 4 lands
            // on byte 13; with 16-bit samples it starts at byte 26.
            const std::uint64_t samplesPerPlane = planeBytes / sampleBytes;
            for (std::uint64_t s = 0; s < samplesPerPlane; ++s)
                for (int p = 0; p < 3; ++p)
                    std::memcpy(&page.data[(s * 3 + p) * sampleBytes], &planes[p][s * sampleBytes], sampleBytes);
        }
    }
    // Gives `data` exactly the size its row lengths promise, so later copies by row stay inside
    // it.
    page.data.resize(page.ByteRowLength() * page.ByteRows());
    source.page = std::move(page);
    // Memory transfers of the new page begin at its first row.
    source.rowsGiven = 0;
    return true;
}

// The page as a packed DIB: header, palette, bottom-up rows padded to 4
// bytes, BGR. A planar page's bytes are handed as three planes of the DIB's
// own bytes (byte j of plane i is byte 3j + i of the chunky DIB) when their
// count divides by three, as a client interleaving planes expects.
HGLOBAL MakeDib(const Page& page, TW_UINT16 pixelType)
{
    const int bpp = page.samples * page.depth;
    // Black and white gets two palette entries and 8-bit grey gets 256. Colour and 16-bit grey
    // carry their values in the pixels and have none.
    const std::uint32_t colours = pixelType == TWPT_BW ? 2 : (page.samples == 1 && page.depth == 8 ? 256 : 0);
    DibBlock dib;
    if (!AllocateDib(page.width, page.height, bpp, colours, dib))
        return nullptr;
    std::uint8_t* bytes = dib.bytes;
    HGLOBAL block = dib.block;
    const std::uint64_t padded = dib.padded;
    const std::uint64_t imageBytes = dib.imageBytes;
    SetDibResolution(bytes, page.resolution);
    auto* palette = reinterpret_cast<RGBQUAD*>(bytes + kDibHeaderSize);
    if (colours == 2)
    {
        // SANE's 1-bit samples are 1 for black.
        palette[0] = RGBQUAD{255, 255, 255, 0};
        palette[1] = RGBQUAD{0, 0, 0, 0};
    }
    else
        for (std::uint32_t i = 0; i < colours; ++i)
            palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::uint8_t* pixels = dib.pixels;
    const std::size_t sampleBytes = page.depth > 8 ? 2 : 1;
    const std::uint64_t planeRow = page.PlaneRowBytes();
    const std::uint64_t rowBytes = page.RowBytes();
    for (int y = 0; y < page.height; ++y)
    {
        std::uint8_t* to = pixels + padded * std::uint64_t(page.height - 1 - y);
        if (page.samples == 1)
        {
            // The page's row is copied without padding; AllocateDib has already zeroed what is
            // left of the DIB's row.
            std::memcpy(to, &page.data[rowBytes * y], rowBytes);
            continue;
        }
        if (!page.planar && sampleBytes == 1)
        {
            SwapRedAndBlue(&page.data[rowBytes * y], to, page.width);
            continue;
        }
        for (int x = 0; x < page.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::uint8_t* from =
                    page.planar ? &page.data[planeRow * (std::uint64_t(page.height) * c + y) + x * sampleBytes]
                                : &page.data[rowBytes * y + (std::uint64_t(x) * 3 + c) * sampleBytes];
                // Place 2 - c turns red, green, blue into blue, green, red. Whole samples are
                // moved, so the two bytes of a 16-bit sample keep their order.
                std::memcpy(to + (std::uint64_t(x) * 3 + (2 - c)) * sampleBytes, from, sampleBytes);
            }
    }
    if (page.planar && imageBytes % 3 == 0)
    {
        // The planes are written over the very bytes they are made from, so the source has to be a
        // copy.
        std::vector<std::uint8_t> chunky(pixels, pixels + imageBytes);
        const std::uint64_t plane = imageBytes / 3;
        for (std::uint64_t j = 0; j < plane; ++j)
            for (int i = 0; i < 3; ++i)
                pixels[plane * i + j] = chunky[3 * j + i];
    }
    GlobalUnlock(block);
    return block;
}

// ---- batches ----

void Wake(Source& source)
{
    // With no dialog set nothing is called, and the application finds the pending message at its
    // next DAT_EVENT.
    if (g_dialog)
        g_dialog->Wake(source.parent);
}

// The user asked for a scan (or the source scans at once without a dialog).
void StartBatch(Source& source)
{
    // A scan asked for while a page is ready or being transferred is ignored, as is one for a
    // source no longer enabled.
    if (source.state != kSourceEnabled)
        return;
    source.pagesDone = 0;
    source.pageFailed = false;
    DropPage(source);
    // Started before the page is announced, so an empty feeder or a jam is noticed before the
    // application is told that a page is ready.
    const SANE_Status status = sane_start(source.handle);
    if (status == SANE_STATUS_GOOD)
    {
        source.started = true;
        source.pending = MSG_XFERREADY;
    }
    else
    {
        source.condition = ConditionOf(status);
        // Without a dialog nobody could ask for another scan, so the source asks to be closed.
        // With one it stays enabled and the user can try again.
        if (!source.dialogShown)
            source.pending = MSG_CLOSEDSREQ;
    }
    Wake(source);
}

TW_UINT16 PagesLeft(const Source& source)
{
    // A count of 3 with one page done gives 2. An open count gives the "unknown" value, even for
    // the last sheet in a feeder.
    if (source.transferCount > 0)
        return static_cast<TW_UINT16>(std::max(0, source.transferCount - source.pagesDone));
    return kPendingUnknown;
}

// The page is done: starts the next one when the batch goes on. Returns the
// pending count.
TW_UINT16 EndPage(Source& source)
{
    ++source.pagesDone;
    DropPage(source);
    // A page that failed ends the batch, and so does reaching the wanted count.
    bool more = !source.pageFailed;
    if (more && source.transferCount > 0 && source.pagesDone >= source.transferCount)
        more = false;
    const bool feeder = IsFeederName(GetString(source.handle, SANE_NAME_SCAN_SOURCE).value_or(""));
    // A flatbed would scan the same sheet again and again, so an open count ends after one page
    // there. An explicit count still repeats the scan.
    if (more && source.transferCount < 0 && !feeder)
        more = false;
    if (more)
    {
        // Whether the feeder has another sheet shows only when it is started. With an open count
        // and two sheets the first call returns 0xFFFF and the second, whose start fails, returns
        // 0.
        const SANE_Status status = sane_start(source.handle);
        more = status == SANE_STATUS_GOOD;
        source.started = more;
    }
    if (more)
    {
        source.state = kTransferReady;
        return PagesLeft(source);
    }
    // SANE wants a cancel at the end of a batch too, not only when a scan is broken off.
    sane_cancel(source.handle);
    source.started = false;
    source.state = kSourceEnabled;
    if (!source.dialogShown)
    {
        // The batch is over and there is no dialog to begin another, so the application is asked
        // to disable the source.
        source.pending = MSG_CLOSEDSREQ;
        Wake(source);
    }
    return 0;
}

// Reads the page when it is first needed and keeps it, so the image info and the transfers
// describe the same page. A failed page is not read again: the first call reports the real cause,
// and later ones report TWCC_SEQERROR.
bool EnsurePage(Source& source)
{
    if (source.page)
        return true;
    if (source.pageFailed || !source.started)
    {
        source.condition = TWCC_SEQERROR;
        return false;
    }
    if (!ReadPage(source, source.planar))
    {
        source.pageFailed = true;
        return false;
    }
    return true;
}

TW_UINT16 Fail(TW_UINT16& condition, TW_UINT16 code)
{
    condition = code;
    return TWRC_FAILURE;
}

// ---- the source's triplets ----

TW_UINT16 SourceEntry(Source& source, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Each triplet starts with a clean condition. DSM_Entry answers a status request before it
    // gets here, so the cause of the last failure is still there when the application asks.
    source.condition = TWCC_SUCCESS;
    TW_UINT16& cc = source.condition;
    if (group == DG_CONTROL && dat == DAT_STATUS)
    {
        if (!data || msg != MSG_GET)
            return Fail(cc, TWCC_BADPROTOCOL);
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_CAPABILITY)
    {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        if (!cap)
            return Fail(cc, TWCC_BADVALUE);
        // Settings can change only while the source is open and not enabled; they can be read in
        // any state.
        if (msg == MSG_SET && source.state != kSourceOpen)
            return Fail(cc, TWCC_SEQERROR);
        if (msg == MSG_SET)
        {
            // Tested before the container is opened, so an unknown capability is reported as
            // unsupported and not as a bad value.
            if (!CapabilityValues(source, cap->Cap))
                return Fail(cc, TWCC_CAPUNSUPPORTED);
            const std::optional<TW_UINT32> value = RequestedValue(*cap);
            if (!value)
                return Fail(cc, TWCC_BADVALUE);
            return SetCapability(source, cap->Cap, *value) ? TWRC_SUCCESS : Fail(cc, TWCC_BADVALUE);
        }
        if (msg == MSG_RESET && cap->Cap == CAP_XFERCOUNT && source.state == kSourceOpen)
            source.transferCount = -1;
        if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_RESET)
            return Fail(cc, TWCC_BADPROTOCOL);
        const std::optional<CapValues> values = CapabilityValues(source, cap->Cap);
        if (!values)
            return Fail(cc, TWCC_CAPUNSUPPORTED);
        TW_UINT16 conType = TWON_ONEVALUE;
        // MSG_GET receives the full set of choices; the other messages accepted here receive one
        // value.
        TW_HANDLE container = MakeContainer(*values, msg != MSG_GET, conType);
        if (!container)
            return Fail(cc, TWCC_LOWMEMORY);
        cap->ConType = conType;
        cap->hContainer = container;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE)
    {
        auto* ui = static_cast<TW_USERINTERFACE*>(data);
        if (msg == MSG_ENABLEDS)
        {
            if (source.state != kSourceOpen)
                return Fail(cc, TWCC_SEQERROR);
            source.parent = ui ? static_cast<HWND>(ui->hParent) : nullptr;
            // State and pending message are set before Show or StartBatch is called. StartBatch
            // does nothing unless the source is enabled, and the dialog may call back from inside
            // Show.
            source.state = kSourceEnabled;
            source.pending = MSG_NULL;
            // When no dialog object is set the scan starts at once, even if the application asked
            // for a user interface.
            source.dialogShown = ui && ui->ShowUI && g_dialog;
            if (source.dialogShown)
            {
                // The callbacks keep the id and not a pointer: the source may have been closed and
                // destroyed by the time they run, and the lookup then gives null.
                const TW_UINT32 id = source.identity.Id;
                auto find = [id]() -> Source* {
                    const auto at = g_manager.sources.find(id);
                    return at == g_manager.sources.end() ? nullptr : at->second.get();
                };
                g_dialog->Show(
                    source.identity, source.parent,
                    [find] {
                        std::lock_guard<std::recursive_mutex> lock(g_lock);
                        if (Source* s = find(); s && s->state == kSourceEnabled)
                            StartBatch(*s);
                    },
                    [find] {
                        std::lock_guard<std::recursive_mutex> lock(g_lock);
                        // This only asks the application to close. The source stays in its state
                        // until MSG_DISABLEDS arrives.
                        if (Source* s = find(); s && s->state >= kSourceEnabled)
                        {
                            s->pending = MSG_CLOSEDSREQ;
                            Wake(*s);
                        }
                    });
            }
            else
                StartBatch(source);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS)
        {
            // Accepted from state 5 upward, so an application may leave in the middle of a page.
            // The scan is cancelled, and the page and any waiting message are dropped.
            if (source.state < kSourceEnabled)
                return Fail(cc, TWCC_SEQERROR);
            if (source.dialogShown && g_dialog)
                g_dialog->Hide();
            sane_cancel(source.handle);
            source.started = false;
            DropPage(source);
            source.pending = MSG_NULL;
            source.dialogShown = false;
            source.state = kSourceOpen;
            return TWRC_SUCCESS;
        }
        return Fail(cc, TWCC_BADPROTOCOL);
    }
    if (group == DG_CONTROL && dat == DAT_EVENT)
    {
        auto* event = static_cast<TW_EVENT*>(data);
        if (!event || msg != MSG_PROCESSEVENT)
            return Fail(cc, TWCC_BADPROTOCOL);
        if (source.state < kSourceEnabled)
            return Fail(cc, TWCC_SEQERROR);
        event->TWMessage = MSG_NULL;
        // The answer depends on the pending message alone; the window event passed in is not
        // looked at.
        if (source.pending == MSG_NULL)
            return TWRC_NOTDSEVENT;
        event->TWMessage = source.pending;
        // Fetching this message is what moves the source to state 6. The message is cleared below,
        // so it is delivered once.
        if (source.pending == MSG_XFERREADY)
            source.state = kTransferReady;
        source.pending = MSG_NULL;
        return TWRC_DSEVENT;
    }
    if (group == DG_CONTROL && dat == DAT_PENDINGXFERS)
    {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        if (!pending)
            return Fail(cc, TWCC_BADVALUE);
        // Pages are counted and ended from state 6 on, after the application has fetched
        // MSG_XFERREADY.
        if (source.state < kTransferReady)
            return Fail(cc, TWCC_SEQERROR);
        if (msg == MSG_GET)
        {
            pending->Count = PagesLeft(source);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_ENDXFER)
        {
            // Ends the page even if it was not transferred to its end. EndPage also sets the
            // state: 6 with the next page started, or 5 when the count returned is 0.
            pending->Count = EndPage(source);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_RESET)
        {
            // Gives up the rest of the batch, including a page that was started but not yet read.
            sane_cancel(source.handle);
            source.started = false;
            DropPage(source);
            source.state = kSourceEnabled;
            pending->Count = 0;
            if (!source.dialogShown)
            {
                source.pending = MSG_CLOSEDSREQ;
                Wake(source);
            }
            return TWRC_SUCCESS;
        }
        return Fail(cc, TWCC_BADPROTOCOL);
    }
    if (group == DG_CONTROL && dat == DAT_SETUPMEMXFER)
    {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        if (!setup || msg != MSG_GET)
            return Fail(cc, TWCC_BADPROTOCOL);
        std::uint64_t row = 0;
        if (source.page)
            row = source.page->ByteRowLength();
        else
        {
            SANE_Parameters parameters{};
            if (sane_get_parameters(source.handle, &parameters) == SANE_STATUS_GOOD)
                row = static_cast<std::uint64_t>(std::max(1, parameters.bytes_per_line));
        }
        // At least 1, because the next lines divide by it.
        row = std::clamp<std::uint64_t>(row, 1, 0x7FFFFFFF);
        setup->MinBufSize = static_cast<TW_UINT32>(row);
        // Whole rows only: with rows of 2550 bytes, 65536 / 2550 is 25, so 63750 bytes are
        // preferred. A row longer than the block would give 0 and is raised to one row.
        setup->Preferred = static_cast<TW_UINT32>(std::max<std::uint64_t>(1, kPreferredBlock / row) * row);
        setup->MaxBufSize = std::max<TW_UINT32>(setup->Preferred, 0x1000000);
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGEINFO)
    {
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        if (!info || msg != MSG_GET)
            return Fail(cc, TWCC_BADPROTOCOL);
        if (source.state != kTransferReady)
            return Fail(cc, TWCC_SEQERROR);
        // The first question about a page reads all of it, so this call can take as long as the
        // scan. EnsurePage has already set the condition when it fails.
        if (!EnsurePage(source))
            return TWRC_FAILURE;
        const Page& page = *source.page;
        std::memset(info, 0, sizeof(*info));
        info->XResolution = ToFix32(page.resolution);
        info->YResolution = ToFix32(page.resolution);
        info->ImageWidth = page.width;
        info->ImageLength = page.height;
        info->SamplesPerPixel = static_cast<TW_INT16>(page.samples);
        for (int i = 0; i < page.samples; ++i)
            info->BitsPerSample[i] = static_cast<TW_INT16>(page.depth);
        info->BitsPerPixel = static_cast<TW_INT16>(page.depth * page.samples);
        info->Planar = page.planar ? 1 : 0;
        info->PixelType = static_cast<TW_INT16>(
            page.samples == 3 ? TWPT_RGB : (page.depth == 1 ? TWPT_BW : TWPT_GRAY));
        info->Compression = TWCP_NONE;
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGENATIVEXFER)
    {
        auto* handle = static_cast<TW_HANDLE*>(data);
        if (!handle || msg != MSG_GET)
            return Fail(cc, TWCC_BADPROTOCOL);
        *handle = nullptr;
        // State 6 only: a page once handed out here, or begun by a memory transfer, cannot be
        // fetched by this triplet again.
        if (source.state != kTransferReady)
            return Fail(cc, TWCC_SEQERROR);
        if (!EnsurePage(source))
            return TWRC_FAILURE;
        // A DIB made during the read is released to the application, which then owns it. Other
        // pages, such as grey, planar or short ones, are converted now.
        const TW_UINT16 pixelType =
            source.page->samples == 3 ? TWPT_RGB : (source.page->depth == 1 ? TWPT_BW : TWPT_GRAY);
        *handle = source.page->dib ? source.page->dib.release() : MakeDib(*source.page, pixelType);
        if (!*handle)
        {
            // Marks the page as failed, so the MSG_ENDXFER that follows ends the batch.
            source.pageFailed = true;
            return Fail(cc, TWCC_LOWMEMORY);
        }
        source.state = kTransferring;
        return TWRC_XFERDONE;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGEMEMXFER)
    {
        auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
        if (!xfer || msg != MSG_GET)
            return Fail(cc, TWCC_BADPROTOCOL);
        if (source.state != kTransferReady && source.state != kTransferring)
            return Fail(cc, TWCC_SEQERROR);
        // The first strip reads the whole page; the later ones are copied out of memory.
        if (!EnsurePage(source))
            return TWRC_FAILURE;
        const Page& page = *source.page;
        const std::uint64_t row = page.ByteRowLength();
        const std::uint64_t rowsLeft = page.ByteRows() - source.rowsGiven;
        const std::uint64_t rows = std::min<std::uint64_t>(rowsLeft, xfer->Memory.Length / row);
        // No rows means the buffer is shorter than one row or the page has been given in full.
        // With 65536 bytes and rows of 2550, one call hands over 25 rows.
        if (rows == 0 || !xfer->Memory.TheMem)
            return Fail(cc, TWCC_BADVALUE);
        const bool isHandle = (xfer->Memory.Flags & kTwmfHandle) != 0;
        auto* to = static_cast<std::uint8_t*>(isHandle ? GlobalLock(xfer->Memory.TheMem) : xfer->Memory.TheMem);
        if (!to)
            return Fail(cc, TWCC_BADVALUE);
        // Rows go out as the page holds them: top first, red before blue and without padding,
        // unlike the native transfer's DIB.
        std::memcpy(to, &page.data[row * source.rowsGiven], row * rows);
        if (isHandle)
            GlobalUnlock(xfer->Memory.TheMem);
        xfer->Compression = TWCP_NONE;
        xfer->BytesPerRow = static_cast<TW_UINT32>(row);
        xfer->Columns = static_cast<TW_UINT32>(page.width);
        xfer->Rows = static_cast<TW_UINT32>(rows);
        xfer->XOffset = 0;
        xfer->YOffset = static_cast<TW_UINT32>(source.rowsGiven);
        xfer->BytesWritten = static_cast<TW_UINT32>(row * rows);
        source.rowsGiven += rows;
        source.state = kTransferring;
        // The strip that completes the page returns TWRC_XFERDONE itself: 100 rows in strips of 25
        // give TWRC_SUCCESS three times and then TWRC_XFERDONE.
        return source.rowsGiven == page.ByteRows() ? TWRC_XFERDONE : TWRC_SUCCESS;
    }
    return Fail(cc, TWCC_BADPROTOCOL);
}

// ---- the manager's triplets ----

TW_UINT16 ManagerEntry(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    Manager& m = g_manager;
    m.condition = TWCC_SUCCESS;
    TW_UINT16& cc = m.condition;
    if (dat == DAT_STATUS)
        return msg == MSG_GET && data ? TWRC_SUCCESS : Fail(cc, TWCC_BADPROTOCOL);
    if (dat == DAT_PARENT)
    {
        if (msg == MSG_OPENDSM)
        {
            // One session at a time. SANE is initialised here and shut down at MSG_CLOSEDSM, once
            // for each pair.
            if (m.open)
                return Fail(cc, TWCC_SEQERROR);
            SANE_Int version = 0;
            if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
                return Fail(cc, TWCC_BUMMER);
            m.open = true;
            m.parent = data ? *static_cast<HWND*>(data) : nullptr;
            origin->Id = m.nextApplicationId++;
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDSM)
        {
            // sane_exit makes open handles invalid, so every source has to be closed before the
            // manager.
            if (!m.open || !m.sources.empty())
                return Fail(cc, TWCC_SEQERROR);
            m.devices.clear();
            sane_exit();
            m.open = false;
            return TWRC_SUCCESS;
        }
        return Fail(cc, TWCC_BADPROTOCOL);
    }
    // Everything below calls SANE or uses its device list, which needs the manager to be open.
    if (!m.open)
        return Fail(cc, TWCC_SEQERROR);
    if (dat != DAT_IDENTITY)
        return Fail(cc, TWCC_BADPROTOCOL);
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (!identity)
        return Fail(cc, TWCC_BADVALUE);
    switch (msg)
    {
    case MSG_GETFIRST:
    case MSG_GETDEFAULT:
    {
        // Each of these two messages searches again, rebuilding the list and its ids and putting
        // MSG_GETNEXT back to the start.
        m.devices.clear();
        m.nextDevice = 0;
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, /*local_only=*/SANE_TRUE) == SANE_STATUS_GOOD && list)
            for (const SANE_Device** d = list; *d; ++d)
            {
                Device device;
                // The full name is kept beside the identity because sane_open needs it, and the
                // identity's text fields may cut it short.
                device.name = (*d)->name ? (*d)->name : "";
                TW_IDENTITY& id = device.identity;
                id.Id = kFirstSourceId + static_cast<TW_UINT32>(m.devices.size());
                id.Version.MajorNum = 1;
                id.Version.Language = TWLG_ENGLISH;
                id.Version.Country = TWCY_USA;
                CopyText(id.Version.Info, "SANE");
                id.ProtocolMajor = 1;
                id.ProtocolMinor = kProtocolMinor;
                id.SupportedGroups = DG_CONTROL | DG_IMAGE;
                const std::string vendor = (*d)->vendor ? (*d)->vendor : "";
                const std::string model = (*d)->model ? (*d)->model : "";
                CopyText(id.Manufacturer, vendor);
                CopyText(id.ProductFamily, device.name);
                // Cut to the field's size like the others. MSG_OPENDS compares with this cut form,
                // so a name taken from the list matches again.
                CopyText(id.ProductName, vendor.empty() ? model : vendor + " " + model);
                m.devices.push_back(std::move(device));
            }
        if (m.devices.empty())
            return TWRC_ENDOFLIST;
        *identity = m.devices[0].identity;
        // Entry 0 has just been handed out, so MSG_GETNEXT goes on with entry 1.
        m.nextDevice = 1;
        return TWRC_SUCCESS;
    }
    case MSG_GETNEXT:
        // Also the answer when no search has been made yet, since the list is then empty.
        if (m.nextDevice >= m.devices.size())
            return TWRC_ENDOFLIST;
        *identity = m.devices[m.nextDevice++].identity;
        return TWRC_SUCCESS;
    case MSG_OPENDS:
    {
        // An application may open a source without listing any first. The nested call fills the
        // list and its result is not looked at; if nothing was found, the search below ends in
        // TWCC_NODS.
        if (m.devices.empty())
        {
            TW_IDENTITY first{};
            ManagerEntry(origin, DAT_IDENTITY, MSG_GETFIRST, &first);
            m.condition = TWCC_SUCCESS;
        }
        const Device* device = nullptr;
        // A nonzero Id decides alone. With an Id of 0 the product name does, and an empty name
        // takes the first device in the list.
        for (const Device& d : m.devices)
            if ((identity->Id != 0 && d.identity.Id == identity->Id) ||
                (identity->Id == 0 && (identity->ProductName[0] == 0 ||
                                       std::strncmp(d.identity.ProductName, identity->ProductName,
                                                    sizeof(TW_STR32)) == 0)))
            {
                device = &d;
                break;
            }
        if (!device)
            return Fail(cc, TWCC_NODS);
        // A source is open once at a time; a second open of the same id is a sequence error.
        if (m.sources.count(device->identity.Id))
            return Fail(cc, TWCC_SEQERROR);
        SANE_Handle handle = nullptr;
        if (sane_open(device->name.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
            return Fail(cc, TWCC_OPERATIONERROR);
        auto source = std::make_unique<Source>();
        source->identity = device->identity;
        source->handle = handle;
        *identity = device->identity;
        // The new source has its defaults: state 4, open page count, native transfer. The identity
        // passed in has been filled in full, so the application can name the source by its Id from
        // here on.
        m.sources[device->identity.Id] = std::move(source);
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
    {
        const auto at = m.sources.find(identity->Id);
        if (at == m.sources.end())
            return Fail(cc, TWCC_NODS);
        // An enabled source has to be disabled first, which also cancels its scan and drops its
        // page.
        if (at->second->state != kSourceOpen)
            return Fail(cc, TWCC_SEQERROR);
        // Closed before the erase, because the Source does not close its handle when it is
        // destroyed.
        sane_close(at->second->handle);
        m.sources.erase(at);
        return TWRC_SUCCESS;
    }
    default: return Fail(cc, TWCC_BADPROTOCOL);
    }
}
} // namespace

// The single entry for applications: a null `dest` goes to the manager, any other to the open
// source with that Id. The lock is held for the whole call, so a page being read on one thread
// keeps calls from other threads waiting.
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dataGroup, TW_UINT16 dataArgType,
                    TW_UINT16 message, TW_MEMREF data)
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (!origin)
        return TWRC_FAILURE;
    if (!dest)
    {
        if (dataGroup != DG_CONTROL)
            return Fail(g_manager.condition, TWCC_BADPROTOCOL);
        // Answered here and not in ManagerEntry, which clears the condition as its first step.
        // Reading the condition resets it.
        if (dataArgType == DAT_STATUS && data)
        {
            auto* status = static_cast<TW_STATUS*>(data);
            status->ConditionCode = g_manager.condition;
            status->Reserved = 0;
            g_manager.condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        return ManagerEntry(origin, dataArgType, message, data);
    }
    const auto at = g_manager.sources.find(dest->Id);
    // There is no source to hold the reason, so it is stored with the manager, where a status
    // request with a null `dest` finds it.
    if (!g_manager.open || at == g_manager.sources.end())
        return Fail(g_manager.condition, TWCC_BADDEST);
    Source& source = *at->second;
    // Handled ahead of SourceEntry for the same reason: that call would wipe the condition before
    // it could be read.
    if (dataGroup == DG_CONTROL && dataArgType == DAT_STATUS && data)
    {
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = source.condition;
        status->Reserved = 0;
        source.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    return SourceEntry(source, dataGroup, dataArgType, message, data);
}

namespace devices
{
// The dialog is not owned, so it has to live until another one or null is set. Null means that
// enabling a source scans at once.
void SetTwainSourceDialog(TwainSourceDialog* dialog)
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_dialog = dialog;
}

// The text follows SetText's rules, so "yes" fits a switch and "300" a number. False when the
// source is not open, is busy with a page, or does not take the value.
bool SetTwainSourceOption(const TW_IDENTITY& source, const std::string& name, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const auto at = g_manager.sources.find(source.Id);
    // Open, or enabled with its dialog between batches (never mid-page).
    if (at == g_manager.sources.end() ||
        !(at->second->state == kSourceOpen || (at->second->state == kSourceEnabled && !at->second->started)))
        return false;
    return SetText(at->second->handle, name.c_str(), value);
}

// Gives an option's current value as text and what it may be set to: a list of choices, or low and
// high for a range. False when the source is not open, the option is not active, or its value is
// not a single word or a string.
bool GetTwainSourceOption(const TW_IDENTITY& source, const std::string& name, TwainSourceOption& out)
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const auto at = g_manager.sources.find(source.Id);
    if (at == g_manager.sources.end())
        return false;
    SANE_Handle handle = at->second->handle;
    const Option option = FindOption(handle, name.c_str());
    if (!option.Active())
        return false;
    out = {};
    const SANE_Option_Descriptor& d = *option.descriptor;
    if (d.type == SANE_TYPE_STRING)
    {
        out.value = GetString(handle, name.c_str()).value_or("");
        out.choices = StringChoices(handle, name.c_str());
        return true;
    }
    const std::optional<double> number = GetNumber(handle, name.c_str());
    if (!number)
        return false;
    auto text = [](double v) {
        char buffer[32];
        // Drops trailing zeros, so 300 gives "300" and 2.5 gives "2.5", a form that SetText can
        // read back.
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::string(buffer);
    };
    out.value = text(*number);
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST)
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
        {
            const SANE_Word w = d.constraint.word_list[i];
            out.choices.push_back(text(d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w)));
        }
    else if (d.constraint_type == SANE_CONSTRAINT_RANGE)
    {
        const auto* range = d.constraint.range;
        const double low = d.type == SANE_TYPE_FIXED ? SANE_UNFIX(range->min) : double(range->min);
        const double high = d.type == SANE_TYPE_FIXED ? SANE_UNFIX(range->max) : double(range->max);
        out.low = low;
        out.high = high;
        out.isRange = true;
    }
    return true;
}
} // namespace devices
