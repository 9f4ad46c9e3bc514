// Holds an asset's lock for a scope (the asset sources' own guard).
#pragma once

#include "Common/items/Asset.h"

class AssetLock
{
public:
    explicit AssetLock(CAsset& a) : asset(a) { asset.Lock(); }
    ~AssetLock() { asset.Unlock(); }
    AssetLock(const AssetLock&) = delete;
    AssetLock& operator=(const AssetLock&) = delete;

private:
    CAsset& asset;
};
