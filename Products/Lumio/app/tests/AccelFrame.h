// A browser frame whose accelerator table the test holds: the shortcut
// keeper's tests (app, browse) read what it was given.
#pragma once

#include "Platform/windows/Input.h"
#include "Products/Lumio/app/Frames.h"

#include <tuple>
#include <vector>

namespace apptest
{
class AccelFrame : public CLumioFrame
{
public:
    AccelFrame() : CLumioFrame(FrameKind::Browser, nullptr) {}
    ~AccelFrame() override
    {
        if (table)
            DestroyAcceleratorTable(table);
    }
    HACCEL GetAccelerators() override { return table; }
    void SetAccelerators(const ACCEL* entries, int count) override
    {
        ++replaced;
        Set(std::vector<ACCEL>(entries, entries + count));
    }
    void Set(std::vector<ACCEL> entries)
    {
        if (table)
            DestroyAcceleratorTable(table);
        table = CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
    }
    // {modifiers, key, command} of every entry, in order.
    std::vector<std::tuple<int, int, int>> Entries() const
    {
        std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
        CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
        std::vector<std::tuple<int, int, int>> out;
        for (const ACCEL& e : entries)
            out.emplace_back(e.fVirt, e.key, e.cmd);
        return out;
    }
    HACCEL table = nullptr;
    int replaced = 0;
};
} // namespace apptest
