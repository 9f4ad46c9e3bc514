#include "Platform/win32/Registry.h"

#include "RegistryHive.h"
#include "RegistryKey.h"

namespace win32
{
namespace reg
{
std::shared_ptr<Hive> HiveOf(HKEY key)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
        return Hive::Get(HiveKind::User);
    if (key == HKEY_LOCAL_MACHINE)
        return Hive::Get(HiveKind::Machine);
    auto object = LookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(key));
    return object ? object->hive : nullptr;
}
} // namespace reg

RegistryWriteGroup::RegistryWriteGroup(HKEY key, HKEY other)
{
    std::shared_ptr<reg::Hive> first = key ? reg::HiveOf(key) : nullptr;
    std::shared_ptr<reg::Hive> second = other ? reg::HiveOf(other) : nullptr;
    if ((key && !first) || (other && !second))
    {
        status_ = ERROR_INVALID_HANDLE;
        return;
    }
    if (first == second)
        second.reset();
    // Two hives are always taken in the same order, so two threads grouping
    // both never wait for each other in a circle.
    if (first && second && second.get() < first.get())
        std::swap(first, second);
    for (auto& hive : {first, second})
    {
        if (!hive)
            continue;
        if (LONG r = hive->BeginGroup(); r != ERROR_SUCCESS)
        {
            status_ = r;
            Commit(); // ends what began
            return;
        }
        (hives_[0] ? hives_[1] : hives_[0]) = hive;
    }
}

RegistryWriteGroup::~RegistryWriteGroup()
{
    Commit();
}

LONG RegistryWriteGroup::Commit()
{
    LONG result = ERROR_SUCCESS;
    // The hive taken last is let go first.
    for (auto& hive : {std::ref(hives_[1]), std::ref(hives_[0])})
    {
        if (!hive.get())
            continue;
        if (LONG r = hive.get()->EndGroup(/*commit=*/true); r != ERROR_SUCCESS && result == ERROR_SUCCESS)
            result = r;
        hive.get().reset();
    }
    return result;
}
} // namespace win32
