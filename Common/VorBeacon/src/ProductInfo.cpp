#include "Common/VorBeacon/Beacon.h"

#include "Documents.h"
#include "Inventory.h"
#include "Module.h"
#include "Strings.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"


namespace
{
constexpr const char16_t* kMainProgramName = u"Lumio";
constexpr const char16_t* kMainProgramType = u"0";
constexpr const char16_t* kLibraryName = u"Beacon";
constexpr const char16_t* kLibraryType = u"2";
constexpr UINT kCompanyIdText = 700;
constexpr UINT kProductIdText = 701;
constexpr UINT kLanguageText = 705;
constexpr const char* kInfoLanguageFolder = "1033";
constexpr int kLongestText = 260;

std::string NarrowText(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

// A string of the per-user key, else of the machine's.
std::u16string ReadUserFirst(const std::u16string& path, const WCHAR* name)
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        DWORD type = 0, size = 0;
        std::u16string text;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0)
        {
            text.assign(size / sizeof(WCHAR) + 1, u'\0');
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
            text.resize(text.find(u'\0'));
        }
        RegCloseKey(key);
        if (!text.empty())
            return text;
    }
    return {};
}

// "%d.%d.%02d.%04d" of a file's product version; nothing without a record.
std::optional<std::string> ProductVersionOf(const std::u16string& file)
{
    CFileVersionInfo record(file.c_str());
    int version[4] = {0, 0, 0, 0};
    if (record.GetProductVersion(version) != 0)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%02d.%04d", version[0], version[1], version[2], version[3]);
    return text;
}

// The stored profile id as the document carries it: the GUID of a valid
// stored id, empty for an altered one.
std::string AppGuidOf(const std::u16string& stored)
{
    if (stored.empty() || !beacon::IsValidStoredProfileId(stored))
        return {};
    return NarrowText(stored.substr(0, 38));
}

int NumberOf(const std::u16string& text) { return static_cast<int>(std::strtol(NarrowText(text).c_str(), nullptr, 10)); }

std::u16string LoadFrom(HINSTANCE module, UINT id)
{
    WCHAR text[kLongestText] = {};
    const int length = module ? LoadStringW(module, id, text, kLongestText) : 0;
    return std::u16string(text, length > 0 ? length : 0);
}
} // namespace

typBCResult CBeaconBase::GetProductInfoXML(CStdStrW* xml)
{
    beacon::ProductInfo info;
    FillLumioProductInfo(info);
    FillBeaconProductInfo(info);
    FillInventoryProductInfo(info);
    std::string text;
    info.Write(text);
    if (xml)
        *xml = win32::Utf8ToUtf16(text);
    return BC_OK;
}

void CBeaconBase::FillLumioProductInfo(beacon::ProductInfo& info)
{
    const std::u16string appPath = beacon::LoadText(beacon::IDS_APP_PATHS_KEY);
    const std::u16string folder = ReadUserFirst(appPath, u"Path");
    if (folder.empty())
        return;
    std::u16string program = ReadUserFirst(appPath, u"");
    const std::size_t cut = program.find_last_of(u"\\/");
    if (cut != std::u16string::npos)
        program = program.substr(cut + 1);
    const std::u16string file = folder + program;
    const std::optional<std::string> version = ProductVersionOf(file);
    if (!version)
        return;
    // The program's texts, from its language library beside it.
    const std::string fileUtf8 = NarrowText(file);
    const std::size_t slash = fileUtf8.rfind('/');
    const std::string texts = (slash == std::string::npos ? std::string(".") : fileUtf8.substr(0, slash)) + "/" +
                              kInfoLanguageFolder + "/" + fileUtf8.substr(slash + 1) + ".lrs";
    HINSTANCE module = win::LoadResourceModule(texts);
    if (!module)
        return;
    auto product = std::make_unique<beacon::Product>();
    product->name = NarrowText(kMainProgramName);
    product->type = NarrowText(kMainProgramType);
    product->version = version;
    product->appGuid = AppGuidOf(ReadUserFirst(beacon::LoadText(beacon::IDS_PRODUCT_KEY), u"AppProfileID"));
    product->language = NarrowText(LoadFrom(module, kLanguageText));
    product->productId = NumberOf(LoadFrom(module, kProductIdText));
    product->companyId = NumberOf(LoadFrom(module, kCompanyIdText));
    info.AddProduct(std::move(product));
    win::FreeResourceModule(module);
}

void CBeaconBase::FillBeaconProductInfo(beacon::ProductInfo& info)
{
    const std::optional<std::string> version = ProductVersionOf(win32::Utf8ToUtf16(beacon::LibraryFile()));
    if (!version)
        return;
    auto product = std::make_unique<beacon::Product>();
    product->name = NarrowText(kLibraryName);
    product->type = NarrowText(kLibraryType);
    product->version = version;
    product->language = NarrowText(beacon::LoadText(beacon::IDS_LIBRARY_LANGUAGE));
    info.AddProduct(std::move(product));
}

void CBeaconBase::FillInventoryProductInfo(beacon::ProductInfo& info)
{
    beacon::CVorInventory inventory;
    std::vector<beacon::CVorInventoryProduct*> entries;
    inventory.GetProducts(entries);
    for (const beacon::CVorInventoryProduct* entry : entries)
    {
        const std::size_t slash = entry->regRoot.find(u'\\');
        const std::u16string key = slash == std::u16string::npos ? entry->regRoot : entry->regRoot.substr(slash + 1);
        auto product = std::make_unique<beacon::Product>();
        product->name = NarrowText(entry->name);
        product->version = NarrowText(entry->version);
        product->type = std::to_string(entry->type);
        if (entry->type != beacon::kPluginType)
        {
            product->appGuid = AppGuidOf(ReadUserFirst(key, u"AppProfileID"));
            const std::u16string language = ReadUserFirst(key, u"Language");
            if (!language.empty())
                product->language = NarrowText(language);
            const int productId = NumberOf(ReadUserFirst(key, u"ProductID"));
            const int companyId = NumberOf(ReadUserFirst(key, u"CompanyID"));
            const int parentId = NumberOf(ReadUserFirst(key, u"ParentProductID"));
            product->productId = productId > 0 ? productId : 0;
            product->companyId = companyId > 0 ? companyId : 0;
            product->parentProductId = parentId > 0 ? parentId : product->productId;
        }
        info.AddProduct(std::move(product));
    }
}
