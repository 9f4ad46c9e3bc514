// The maker's installed-products inventory in the registry, and the stored
// profile identifiers the product entries carry.
//
// "Software\Vor Systems\Inventory\<name>\<version key>" holds "Type",
// "Version" and "RegRoot" (machine-wide first, per user second); plug-ins
// are listed under "Software\Vor Systems\Plugins\<name>" (per user). A write
// goes to "Inventory TEMP" first, marked "Done" = "1" once complete, and is
// then copied over the inventory; a reader finishes a complete TEMP tree left
// behind and discards a partial one.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace beacon
{
constexpr int kPluginType = 1;

class CVorInventoryProduct
{
public:
    virtual ~CVorInventoryProduct() = default;
    // Same name (exact) and the same first two numbers of the version.
    bool IsSameProduct(const CVorInventoryProduct& other) const;

    std::u16string name;
    int type = 0;
    std::u16string version;
    std::u16string regRoot; // "<hive>\<path>"; empty for plug-ins
};

class CVorInventory
{
public:
    // Loads the inventory and the plug-ins; nothing counts as changed yet.
    CVorInventory();
    // Saves when changed.
    virtual ~CVorInventory();
    CVorInventory(const CVorInventory&) = delete;
    CVorInventory& operator=(const CVorInventory&) = delete;

    void AddProduct(std::unique_ptr<CVorInventoryProduct> product);
    std::size_t FindProduct(const CVorInventoryProduct& product) const;
    void GetProducts(std::vector<CVorInventoryProduct*>& out) const;
    void SaveInventory();

private:
    void LoadInventory();
    void ScanPlugins();

    std::vector<std::unique_ptr<CVorInventoryProduct>> products;
    bool changed = false;
};

// The checksum of a stored profile identifier (0 for an empty text or one
// longer than 80 characters).
long ProfileIdChecksum(const std::u16string& text);
// A GUID text of 38 characters followed by its checksum in decimal.
bool IsValidStoredProfileId(const std::u16string& stored);
// The text to store for an identifier: the GUID and its checksum.
std::u16string StoredProfileId(const std::u16string& guid);
} // namespace beacon
