// A component library for the component manager's tests, built three times:
// PROBE_MAKER 1 ("alpha") offers the identifiers A and B, 2 ("beta") B and C,
// 3 ("silent") exports nothing. Each interface it makes answers its maker's
// number and its identifier; it counts the interfaces given back to it, and
// those it never made.
#include "Common/foundation/Table.h"
#include "Platform/win32/Guid.h"

#include <set>

namespace
{
constexpr GUID kA{0x6a1e0001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x01}};
constexpr GUID kB{0x6a1e0002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x02}};
constexpr GUID kC{0x6a1e0003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x03}};

bool Same(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}

// The interface the tests call: its first operation, then GetInterfaceID.
class Probe
{
public:
    explicit Probe(const GUID& id) : id(id) {}
    virtual int Maker() { return PROBE_MAKER; }
    virtual void GetInterfaceID(GUID* out) { *out = id; }
    virtual ~Probe() = default;

private:
    GUID id;
};

std::set<Probe*> made;
int freed = 0, foreign = 0;
} // namespace

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

#if PROBE_MAKER != 3
PROBE_EXPORT void GetAllComponentInterfaceGUIDs(Table<GUID>* out)
{
#if PROBE_MAKER == 1
    out->Add(new GUID(kA));
    out->Add(new GUID(kB));
#else
    out->Add(new GUID(kB));
    out->Add(new GUID(kC));
#endif
}

PROBE_EXPORT void* QueryComponentInterface(const GUID* id)
{
    for (const GUID& offered : {kA, kB, kC})
        if (id && Same(*id, offered))
        {
            auto* probe = new Probe(offered);
            made.insert(probe);
            return probe;
        }
    return nullptr;
}

PROBE_EXPORT void FreeComponentInterface(void* iface)
{
    auto* probe = static_cast<Probe*>(iface);
    if (made.erase(probe) == 0)
    {
        ++foreign; // never made here: not touched
        return;
    }
    ++freed;
    delete probe;
}
#endif

// What the tests read back.
PROBE_EXPORT int ProbeFreedCount() { return freed; }
PROBE_EXPORT int ProbeForeignCount() { return foreign; }
