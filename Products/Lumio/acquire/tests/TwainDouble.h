// A source manager of one scanner whose capabilities and pages a test sets,
// for the shapes SANE's test backend never takes; the scanner client and the
// acquire wizard are run over it by its entry point DoubleEntry.
#pragma once

#include "Platform/devices/Twain.h"
#include "Platform/win32/GlobalMemory.h"
#include "Products/Lumio/acquire/TwainClient.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace acquiretest
{
// A source manager of one source whose capabilities and pages a test sets.
struct ManagerDouble
{
    // The container type picks the branch that answers a query. An enumeration reports every item
    // with current as an index into them, a single value reports items[0], and the remaining
    // branch reports a fixed range and ignores items.
    struct Cap
    {
        TW_UINT16 conType = TWON_ENUMERATION;
        TW_UINT16 itemType = TWTY_UINT16;
        std::vector<TW_UINT16> items;
        TW_UINT32 current = 0;
    };
    struct Page
    {
        int width = 0, height = 0, samples = 3, depth = 8;
        // Rows lie end to end with no padding, so row y starts at y * width * samples * depth / 8.
        std::vector<std::uint8_t> rows; // top first, as a memory transfer hands them
    };
    // A capability missing here fails when queried. Sets never change this map, so later queries
    // still report what the test put in.
    std::map<TW_UINT16, Cap> caps;
    std::vector<TW_UINT16> setCaps;               // the MSG_SETs in order
    // Filled only by sets that carry an enumeration, and a later set of the same capability
    // replaces the earlier entry. setCaps keeps them all.
    std::map<TW_UINT16, std::vector<TW_UINT16>> setItems; // what each set held
    std::map<TW_UINT16, TW_UINT32> setCurrent;
    // Each enabling of the source serves one batch, and a batch is a list of pages.
    std::vector<std::vector<Page>> batches;
    // The cursor into batches. rowsGiven counts the rows of the current page already handed out by
    // memory transfers; only MSG_ENDXFER moves page and batch on.
    size_t batch = 0, page = 0, rowsGiven = 0;
    std::vector<std::string> calls; // "native", "memory"
    // The single event waiting for the next DAT_EVENT call.
    TW_UINT16 pending = MSG_NULL;
    int liveContainers = 0;
    int sourceOpens = 0; // MSG_OPENDS calls
    std::string productName = "Double scanner";

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data)
    {
        (void)origin;
        // Without a destination the call is for the source manager itself, not for its source.
        if (!dest)
        {
            if (dat == DAT_IDENTITY && (msg == MSG_GETFIRST || msg == MSG_GETNEXT))
            {
                // The list holds one source, so asking for a second ends it.
                if (msg == MSG_GETNEXT)
                    return TWRC_ENDOFLIST;
                auto* id = static_cast<TW_IDENTITY*>(data);
                id->Id = 7;
                std::snprintf(id->ProductName, sizeof id->ProductName, "%s", productName.c_str());
                return TWRC_SUCCESS;
            }
            if (dat == DAT_IDENTITY && msg == MSG_OPENDS)
                ++sourceOpens;
            return TWRC_SUCCESS; // OPENDSM, OPENDS, CLOSEDS, CLOSEDSM
        }
        if (dat == DAT_CAPABILITY)
        {
            auto* cap = static_cast<TW_CAPABILITY*>(data);
            if (msg == MSG_SET)
            {
                setCaps.push_back(cap->Cap);
                const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(cap->hContainer));
                if (cap->ConType == TWON_ENUMERATION)
                {
                    const auto* list = reinterpret_cast<const TW_ENUMERATION*>(bytes);
                    std::vector<TW_UINT16> items;
                    for (TW_UINT32 i = 0; i < list->NumItems; ++i)
                    {
                        TW_UINT16 v = 0;
                        // Copied as bytes because the list starts at a byte offset inside the
                        // container, where 16-bit alignment is not assumed.
                        std::memcpy(&v, bytes + offsetof(TW_ENUMERATION, ItemList) + 2 * i, 2);
                        items.push_back(v);
                    }
                    setItems[cap->Cap] = items;
                    setCurrent[cap->Cap] = list->CurrentIndex;
                }
                GlobalUnlock(cap->hContainer);
                return TWRC_SUCCESS;
            }
            // Any message other than MSG_SET is answered as a query from here on.
            const auto at = caps.find(cap->Cap);
            if (at == caps.end())
                return TWRC_FAILURE;
            const Cap& c = at->second;
            cap->ConType = c.conType;
            if (c.conType == TWON_ENUMERATION)
            {
                // The size counts from the offset of ItemList, as the items run on past the
                // declared structure. GHND zeroes the block, so fields not set below read as 0.
                // The double keeps no handle, which leaves freeing it to the caller.
                cap->hContainer = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 2 * c.items.size());
                auto* list = static_cast<TW_ENUMERATION*>(GlobalLock(cap->hContainer));
                list->ItemType = c.itemType;
                list->NumItems = static_cast<TW_UINT32>(c.items.size());
                list->CurrentIndex = c.current;
                std::memcpy(reinterpret_cast<std::uint8_t*>(list) + offsetof(TW_ENUMERATION, ItemList),
                            c.items.data(), 2 * c.items.size());
            }
            else if (c.conType == TWON_ONEVALUE)
            {
                cap->hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
                auto* bytes = static_cast<std::uint8_t*>(GlobalLock(cap->hContainer));
                std::memcpy(bytes, &c.itemType, 2);
                // The value goes right behind the two-byte type. An empty items list throws here.
                std::memcpy(bytes + 2, &c.items.at(0), 2);
            }
            else
            {
                cap->hContainer = GlobalAlloc(GHND, sizeof(TW_RANGE));
                auto* range = static_cast<TW_RANGE*>(GlobalLock(cap->hContainer));
                range->ItemType = c.itemType;
                range->MinValue = 1;
                range->MaxValue = 10;
            }
            GlobalUnlock(cap->hContainer);
            return TWRC_SUCCESS;
        }
        if (dat == DAT_USERINTERFACE)
        {
            // With two batches, the first two enablings announce a transfer, provided each batch
            // is finished in between, and the third asks to be closed.
            if (msg == MSG_ENABLEDS)
                pending = batch < batches.size() ? MSG_XFERREADY : MSG_CLOSEDSREQ;
            return TWRC_SUCCESS;
        }
        if (dat == DAT_EVENT)
        {
            auto* event = static_cast<TW_EVENT*>(data);
            event->TWMessage = pending;
            // Cleared on delivery so that an event is seen once. The result is therefore read from
            // the event, not from pending.
            pending = MSG_NULL;
            return event->TWMessage == MSG_NULL ? TWRC_NOTDSEVENT : TWRC_DSEVENT;
        }
        // Everything below needs a current page; once the batches are used up, at() throws.
        const Page& p = batches.at(batch).at(page);
        const size_t rowBytes = size_t(p.width) * p.samples * p.depth / 8;
        if (dat == DAT_IMAGEINFO)
        {
            auto* info = static_cast<TW_IMAGEINFO*>(data);
            *info = {};
            info->ImageWidth = p.width;
            info->ImageLength = p.height;
            info->SamplesPerPixel = static_cast<TW_INT16>(p.samples);
            info->BitsPerSample[0] = static_cast<TW_INT16>(p.depth);
            info->BitsPerPixel = static_cast<TW_INT16>(p.samples * p.depth);
            info->PixelType = static_cast<TW_INT16>(p.samples == 3 ? TWPT_RGB : TWPT_GRAY);
            return TWRC_SUCCESS;
        }
        if (dat == DAT_IMAGENATIVEXFER)
        {
            calls.push_back("native");
            // 8-bit pages only: a packed DIB of the rows turned over, BGR.
            const size_t padded = ((size_t(p.width) * p.samples * 8 + 31) / 32) * 4;
            // Grey pages need a palette of 256 four-byte entries between header and pixels; colour
            // pages have none.
            const size_t table = p.samples == 1 ? 256 * 4 : 0;
            HGLOBAL block = GlobalAlloc(GHND, 40 + table + padded * p.height);
            auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
            BITMAPINFOHEADER h{40, p.width, p.height, 1, WORD(p.samples * 8), BI_RGB, DWORD(padded * p.height),
                               0, 0, DWORD(table / 4), 0};
            std::memcpy(bytes, &h, 40);
            for (size_t i = 0; i < table / 4; ++i)
                bytes[40 + 4 * i] = bytes[41 + 4 * i] = bytes[42 + 4 * i] = std::uint8_t(i);
            // The positive height in the header means bottom row first: with four rows, row 0
            // lands in slot 3. Samples are reversed too, so red, sample 0 of three, goes to byte 2
            // of its pixel.
            for (int y = 0; y < p.height; ++y)
                for (size_t x = 0; x < size_t(p.width); ++x)
                    for (int c = 0; c < p.samples; ++c)
                        bytes[40 + table + padded * (p.height - 1 - y) + x * p.samples + (p.samples - 1 - c)] =
                            p.rows[rowBytes * y + x * p.samples + c];
            GlobalUnlock(block);
            *static_cast<TW_HANDLE*>(data) = block;
            return TWRC_XFERDONE;
        }
        if (dat == DAT_SETUPMEMXFER)
        {
            auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
            setup->MinBufSize = static_cast<TW_UINT32>(rowBytes);
            setup->Preferred = static_cast<TW_UINT32>(rowBytes * 3); // three rows a block
            setup->MaxBufSize = setup->Preferred;
            return TWRC_SUCCESS;
        }
        if (dat == DAT_IMAGEMEMXFER)
        {
            calls.push_back("memory");
            auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
            // Whole rows only. Ten rows of 30 bytes through a 90-byte buffer go out as 3, 3, 3 and
            // 1, the last with TWRC_XFERDONE. The buffer must hold at least one row for the
            // transfer to advance.
            const size_t rows = std::min<size_t>(p.height - rowsGiven, xfer->Memory.Length / rowBytes);
            std::memcpy(xfer->Memory.TheMem, &p.rows[rowBytes * rowsGiven], rows * rowBytes);
            xfer->BytesPerRow = static_cast<TW_UINT32>(rowBytes);
            xfer->Rows = static_cast<TW_UINT32>(rows);
            xfer->BytesWritten = static_cast<TW_UINT32>(rows * rowBytes);
            rowsGiven += rows;
            return rowsGiven == size_t(p.height) ? TWRC_XFERDONE : TWRC_SUCCESS;
        }
        if (dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER)
        {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            // Also covers a page abandoned halfway: the next one starts at its top row.
            rowsGiven = 0;
            // Count is what remains after this page: a batch of two pages answers 1, then 0.
            if (++page < batches[batch].size())
                pending->Count = static_cast<TW_UINT16>(batches[batch].size() - page);
            else
            {
                pending->Count = 0;
                page = 0;
                ++batch;
                // The local variable hides the member of the same name, hence this->.
                this->pending = MSG_CLOSEDSREQ;
            }
            return TWRC_SUCCESS;
        }
        return TWRC_FAILURE;
    }
};

// The entry point is a plain function with no object of its own, so it finds the double here. A
// test must set this before the first call and keep the double alive while calls can come.
inline ManagerDouble* g_double = nullptr;
inline TW_UINT16 DoubleEntry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                      TW_MEMREF data)
{
    return g_double->Entry(origin, dest, group, dat, msg, data);
}

struct Closed : CTwainCallback
{
    // One entry for each closing, so a test can check both how often it came and the count it
    // carried.
    std::vector<int> reports;
    void OnSourceClosed(int transferred) override { reports.push_back(transferred); }
};

// A page of a recognisable pattern: sample s of pixel x in row y.
inline ManagerDouble::Page Pattern(int width, int height, int samples, int depth)
{
    ManagerDouble::Page p{width, height, samples, depth, {}};
    // Meant for depths 8 and 16; below 8 this is 0 and no bytes are reserved.
    const size_t sampleBytes = depth / 8;
    p.rows.resize(size_t(width) * height * samples * sampleBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
            {
                // For x 1, y 2, s 1 this is 600 + 6000 + 20000 = 26600, or 0x67E8: stored as E8 67
                // at 16 bits, and as 67 at 8 bits. A step of 600 moves the high byte by at least
                // 2, so neighbouring pixels differ at either depth.
                const unsigned value = (x * 600 + y * 3000 + s * 20000) & 0xFFFF;
                std::uint8_t* at = &p.rows[((size_t(y) * width + x) * samples + s) * sampleBytes];
                if (sampleBytes == 2)
                {
                    at[0] = std::uint8_t(value & 0xFF);
                    at[1] = std::uint8_t(value >> 8);
                }
                else
                    at[0] = std::uint8_t(value >> 8);
            }
    return p;
}

} // namespace acquiretest
