// An open registry key: an object in the kernel-object table (private to the
// layer).
#pragma once

#include "Platform/win32/KernelObject.h"
#include "RegistryHive.h"

namespace win32::reg
{
class RegistryKey : public KernelObject
{
public:
    ~RegistryKey() override;
    const char* KindName() const override { return "Key"; }

    std::shared_ptr<Hive> hive;
    KeyId id = 0;
    REGSAM access = 0;
};

// The hive of a predefined root or an open key; null for anything else
// (RegistryWriteGroup.cpp).
std::shared_ptr<Hive> HiveOf(HKEY key);

// Change notification (RegistryNotify.cpp): a request signals `event` once
// when the key changes; closing `owner` ends its requests with a signal.
LONG RequestNotification(const std::shared_ptr<Hive>& hive, KeyId key, bool subtree, HANDLE event, HKEY owner);
void EndNotifications(HKEY owner);
} // namespace win32::reg
