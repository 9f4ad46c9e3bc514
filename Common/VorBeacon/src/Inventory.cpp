#include "Inventory.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"

#include <cwctype>

namespace beacon
{
namespace
{
constexpr const char16_t* kInventoryKey = u"Software\\Vor Systems\\Inventory";
constexpr const char16_t* kInventoryTempKey = u"Software\\Vor Systems\\Inventory TEMP";
constexpr const char16_t* kPluginsKey = u"Software\\Vor Systems\\Plugins";
constexpr const char16_t* kDoneValue = u"Done";
constexpr std::size_t kGuidChars = 38;
constexpr std::size_t kLongestStoredId = 80;
constexpr std::size_t kLongestChecksum = 20;
constexpr long kChecksumMultiplier = 40503;
constexpr long kChecksumModulus = 2147483629; // a prime below 2^31
constexpr long kChecksumReplacement = 7919;
constexpr std::size_t kVersionKeyChars = 3;
constexpr DWORD kLongestName = 260;

class Key
{
public:
    Key(HKEY root, const std::u16string& path, bool create)
    {
        if (create)
            RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        else if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            key = nullptr;
    }
    ~Key()
    {
        if (key)
            RegCloseKey(key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    explicit operator bool() const { return key != nullptr; }

    std::u16string String(const WCHAR* name) const
    {
        if (!key)
            return {};
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
            return {};
        std::u16string text(size / sizeof(WCHAR) + 1, u'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
            return {};
        text.resize(text.find(u'\0') == std::u16string::npos ? size / sizeof(WCHAR) : text.find(u'\0'));
        return text;
    }
    bool SetString(const WCHAR* name, const std::u16string& value) const
    {
        return key && RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    }
    void DeleteValue(const WCHAR* name) const
    {
        if (key)
            RegDeleteValueW(key, name);
    }
    std::vector<std::u16string> SubKeys() const
    {
        std::vector<std::u16string> names;
        for (DWORD i = 0; key; ++i)
        {
            WCHAR name[kLongestName];
            DWORD length = kLongestName;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        return names;
    }
    std::vector<std::u16string> ValueNames() const
    {
        std::vector<std::u16string> names;
        for (DWORD i = 0; key; ++i)
        {
            WCHAR name[kLongestName];
            DWORD length = kLongestName;
            if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        return names;
    }

private:
    HKEY key = nullptr;
};

// A string read machine-wide first, then per user.
std::u16string ReadBoth(const std::u16string& path, const WCHAR* name)
{
    std::u16string value = Key(HKEY_LOCAL_MACHINE, path, false).String(name);
    return value.empty() ? Key(HKEY_CURRENT_USER, path, false).String(name) : value;
}

// The write rule: the machine-wide key when it takes the value (the per-user
// value of that name is then removed), else the per-user key.
bool WriteBoth(const std::u16string& path, const WCHAR* name, const std::u16string& value)
{
    if (Key first(HKEY_LOCAL_MACHINE, path, true); first && first.SetString(name, value))
    {
        Key(HKEY_CURRENT_USER, path, false).DeleteValue(name);
        return true;
    }
    return Key(HKEY_CURRENT_USER, path, true).SetString(name, value);
}

void DeleteBoth(const std::u16string& path)
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

// Names of the sub-keys machine-wide, or per user when there are none there.
std::vector<std::u16string> SubKeysOfBoth(const std::u16string& path)
{
    std::vector<std::u16string> names = Key(HKEY_LOCAL_MACHINE, path, false).SubKeys();
    return names.empty() ? Key(HKEY_CURRENT_USER, path, false).SubKeys() : names;
}

// Copies the values and sub-keys of one tree to another, with the write rule.
void CopyKeyTree(const std::u16string& from, const std::u16string& to)
{
    const Key machine(HKEY_LOCAL_MACHINE, from, false);
    const Key user(HKEY_CURRENT_USER, from, false);
    const Key& read = machine && !machine.ValueNames().empty() ? machine : user;
    for (const std::u16string& name : read.ValueNames())
        WriteBoth(to, name.c_str(), read.String(name.c_str()));
    for (const std::u16string& sub : SubKeysOfBoth(from))
        CopyKeyTree(from + u"\\" + sub, to + u"\\" + sub);
}

// The decimal number before the first "." and the one between the first and second.
std::pair<long, long> MajorMinor(const std::u16string& version)
{
    auto number = [](const std::u16string& text) {
        long value = 0;
        for (char16_t c : text)
        {
            if (c < u'0' || c > u'9')
                break;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const std::size_t first = version.find(u'.');
    if (first == std::u16string::npos)
        return {number(version), number(version)};
    const std::size_t second = version.find(u'.', first + 1);
    return {number(version.substr(0, first)), number(version.substr(first + 1, second == std::u16string::npos ? std::u16string::npos : second - first - 1))};
}
} // namespace

// ---- profile identifiers ------------------------------------------------------------------------

long ProfileIdChecksum(const std::u16string& text)
{
    if (text.empty() || text.size() > kLongestStoredId)
        return 0;
    long long sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i] >= u'a' && text[i] <= u'z' ? static_cast<char16_t>(text[i] - u'a' + u'A') : text[i];
        sum = (sum * kChecksumMultiplier + static_cast<long long>(c) * static_cast<long long>(i + 1)) % kChecksumModulus;
    }
    return sum == 0 ? kChecksumReplacement : static_cast<long>(sum);
}

bool IsValidStoredProfileId(const std::u16string& stored)
{
    const std::u16string text = stored.substr(0, kLongestStoredId);
    if (text.size() <= kGuidChars - 1 || text[kGuidChars - 1] != u'}')
        return false;
    const std::u16string digits = text.substr(kGuidChars, kLongestChecksum);
    if (digits.empty())
        return false;
    long long value = 0;
    for (char16_t c : digits)
    {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return value == ProfileIdChecksum(text.substr(0, kGuidChars));
}

std::u16string StoredProfileId(const std::u16string& guid)
{
    return guid + win32::Format(u"%d", static_cast<int>(ProfileIdChecksum(guid)));
}

// ---- the inventory ------------------------------------------------------------------------------

bool CVorInventoryProduct::IsSameProduct(const CVorInventoryProduct& other) const
{
    return name == other.name && MajorMinor(version) == MajorMinor(other.version);
}

CVorInventory::CVorInventory()
{
    LoadInventory();
    ScanPlugins();
    changed = false;
}

CVorInventory::~CVorInventory()
{
    if (changed)
        SaveInventory();
}

void CVorInventory::AddProduct(std::unique_ptr<CVorInventoryProduct> product)
{
    const std::size_t at = FindProduct(*product);
    if (at == products.size())
        products.push_back(std::move(product));
    else
        products[at] = std::move(product);
    changed = true;
}

std::size_t CVorInventory::FindProduct(const CVorInventoryProduct& product) const
{
    for (std::size_t i = 0; i < products.size(); ++i)
        if (products[i]->IsSameProduct(product))
            return i;
    return products.size();
}

void CVorInventory::GetProducts(std::vector<CVorInventoryProduct*>& out) const
{
    for (const auto& product : products)
        out.push_back(product.get());
}

void CVorInventory::LoadInventory()
{
    // Finish or discard a write that was interrupted.
    if (Key(HKEY_LOCAL_MACHINE, kInventoryTempKey, false) || Key(HKEY_CURRENT_USER, kInventoryTempKey, false))
    {
        if (ReadBoth(kInventoryTempKey, kDoneValue) == u"1")
        {
            DeleteBoth(kInventoryKey);
            CopyKeyTree(kInventoryTempKey, kInventoryKey);
            // The marker belongs to the TEMP tree only.
            Key(HKEY_LOCAL_MACHINE, kInventoryKey, false).DeleteValue(kDoneValue);
            Key(HKEY_CURRENT_USER, kInventoryKey, false).DeleteValue(kDoneValue);
        }
        DeleteBoth(kInventoryTempKey);
    }
    const std::u16string root = kInventoryKey;
    for (const std::u16string& name : SubKeysOfBoth(root))
        for (const std::u16string& versionKey : SubKeysOfBoth(root + u"\\" + name))
        {
            const std::u16string path = root + u"\\" + name + u"\\" + versionKey;
            auto product = std::make_unique<CVorInventoryProduct>();
            product->name = name;
            const std::u16string type = ReadBoth(path, u"Type");
            product->type = static_cast<int>(std::wcstol(std::wstring(type.begin(), type.end()).c_str(), nullptr, 10));
            product->version = ReadBoth(path, u"Version");
            product->regRoot = ReadBoth(path, u"RegRoot");
            AddProduct(std::move(product));
        }
}

void CVorInventory::ScanPlugins()
{
    const Key plugins(HKEY_CURRENT_USER, kPluginsKey, false);
    if (!plugins)
        return;
    for (const std::u16string& name : plugins.SubKeys())
    {
        const std::u16string version = Key(HKEY_CURRENT_USER, std::u16string(kPluginsKey) + u"\\" + name, false).String(u"Version");
        if (version.empty())
            continue;
        auto product = std::make_unique<CVorInventoryProduct>();
        product->name = name;
        product->type = kPluginType;
        product->version = version;
        AddProduct(std::move(product));
    }
}

void CVorInventory::SaveInventory()
{
    if (!Key(HKEY_LOCAL_MACHINE, kInventoryTempKey, true) && !Key(HKEY_CURRENT_USER, kInventoryTempKey, true))
        return;
    for (const auto& product : products)
    {
        const std::u16string path = std::u16string(kInventoryTempKey) + u"\\" + product->name + u"\\" +
                                    product->version.substr(0, kVersionKeyChars);
        WriteBoth(path, u"Type", win32::Format(u"%d", product->type));
        WriteBoth(path, u"RegRoot", product->regRoot);
        WriteBoth(path, u"Version", product->version);
    }
    WriteBoth(kInventoryTempKey, kDoneValue, u"1");
    DeleteBoth(kInventoryKey);
    CopyKeyTree(kInventoryTempKey, kInventoryKey);
    Key(HKEY_LOCAL_MACHINE, kInventoryKey, false).DeleteValue(kDoneValue);
    Key(HKEY_CURRENT_USER, kInventoryKey, false).DeleteValue(kDoneValue);
    DeleteBoth(kInventoryTempKey);
    changed = false;
}
} // namespace beacon
