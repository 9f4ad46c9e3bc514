// The product-information tree: the main program, the inventory and its
// two-phase write, and the stored profile identifiers.
#include "BeaconTestSupport.h"

#include "Documents.h"
#include "Inventory.h"

#include "Platform/windows/TestChildProcess.h"

namespace beacontest::product_info_test
{
namespace
{
constexpr DWORD kProgramLimitMs = 60000; // a hang guard only
constexpr const char16_t* kInventory = u"Software\\Vor Systems\\Inventory";
constexpr const char16_t* kInventoryTemp = u"Software\\Vor Systems\\Inventory TEMP";
constexpr const char16_t* kGuid = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

void Write(HKEY root, const std::u16string& path, const WCHAR* name, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void AddEntry(const std::u16string& tree, const std::u16string& name, const std::u16string& version, int type,
              const std::u16string& regRoot)
{
    const std::u16string path = tree + u"\\" + name + u"\\" + version.substr(0, 3);
    Write(HKEY_LOCAL_MACHINE, path, u"Type", win32::Utf8ToUtf16(std::to_string(type)));
    Write(HKEY_LOCAL_MACHINE, path, u"Version", version);
    Write(HKEY_LOCAL_MACHINE, path, u"RegRoot", regRoot);
}

std::vector<std::string> Entries()
{
    beacon::CVorInventory inventory;
    std::vector<beacon::CVorInventoryProduct*> products;
    inventory.GetProducts(products);
    std::vector<std::string> out;
    for (const auto* product : products)
        out.push_back(win32::Utf16ToUtf8(product->name) + " " + win32::Utf16ToUtf8(product->version) + " " +
                      std::to_string(product->type));
    std::sort(out.begin(), out.end()); // the registry's order of names is not the point here
    return out;
}

TEST(StoredProfileIds, acceptOnlyTheGuidWithItsChecksum)
{
    const std::u16string stored = beacon::StoredProfileId(kGuid);
    EXPECT_GT(stored.size(), 38u);
    EXPECT_TRUE(beacon::IsValidStoredProfileId(stored));
    // Case does not change the checksum.
    std::u16string lower = stored;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'F')
            c = static_cast<char16_t>(c - u'A' + u'a');
    EXPECT_TRUE(beacon::IsValidStoredProfileId(lower));
    std::u16string altered = stored;
    altered[5] = altered[5] == u'9' ? u'8' : u'9';
    std::u16string wrongSum = stored;
    wrongSum.back() = wrongSum.back() == u'1' ? u'2' : u'1';
    std::u16string noBrace = stored;
    noBrace[37] = u'X';
    for (const std::u16string& bad : {std::u16string(kGuid), altered, wrongSum, noBrace, std::u16string(u"{short}12")})
        EXPECT_FALSE(beacon::IsValidStoredProfileId(bad)) << win32::Utf16ToUtf8(bad);
    EXPECT_EQ(beacon::ProfileIdChecksum(u""), 0);
    EXPECT_EQ(beacon::ProfileIdChecksum(std::u16string(81, u'A')), 0);
    EXPECT_NE(beacon::ProfileIdChecksum(kGuid), beacon::ProfileIdChecksum(altered.substr(0, 38)));
}

TEST_F(BeaconTest, finishesACompleteInterruptedWriteAndDiscardsAPartialOne)
{
    AddEntry(kInventory, u"Old", u"1.0", 0, u"HKEY_CURRENT_USER\\Software\\Vor Systems\\Old");
    AddEntry(kInventoryTemp, u"New", u"2.5.1", 0, u"HKEY_CURRENT_USER\\Software\\Vor Systems\\New");
    // Without "Done" the TEMP tree is partial: it goes, the inventory stays.
    EXPECT_EQ(Entries(), std::vector<std::string>{"Old 1.0 0"});
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kInventoryTemp));
    // With "Done" it replaces the inventory.
    AddEntry(kInventoryTemp, u"New", u"2.5.1", 0, u"HKEY_CURRENT_USER\\Software\\Vor Systems\\New");
    Write(HKEY_LOCAL_MACHINE, kInventoryTemp, u"Done", u"1");
    EXPECT_EQ(Entries(), std::vector<std::string>{"New 2.5.1 0"});
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kInventoryTemp));
    EXPECT_EQ(Entries(), std::vector<std::string>{"New 2.5.1 0"});
}

TEST_F(BeaconTest, keepsOneEntryPerProductAndItsFirstTwoVersionNumbers)
{
    AddEntry(kInventory, u"Lumio", u"12.0", 0, u"");
    AddEntry(kInventory, u"Lumio", u"13.1", 0, u"");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Plugins\\Frames", u"Version", u"3.2");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Plugins\\NoVersion", u"Version", u"");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Frames 3.2 1", "Lumio 12.0 0", "Lumio 13.1 0"}));

    beacon::CVorInventoryProduct a, b;
    a.name = b.name = u"Lumio";
    a.version = u"12.0";
    b.version = u"12.0.5";
    EXPECT_TRUE(a.IsSameProduct(b));
    b.version = u"12.1";
    EXPECT_FALSE(a.IsSameProduct(b));
    b.version = u"12";
    a.version = u"12.12";
    EXPECT_TRUE(a.IsSameProduct(b));
    b.name = u"lumio";
    EXPECT_FALSE(a.IsSameProduct(b));
    {
        beacon::CVorInventory inventory;
        auto replacement = std::make_unique<beacon::CVorInventoryProduct>();
        replacement->name = u"Lumio";
        replacement->version = u"12.0.5";
        replacement->regRoot = u"HKEY_CURRENT_USER\\Software\\Vor Systems\\Lumio";
        inventory.AddProduct(std::move(replacement));
    } // saved through the TEMP tree
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kInventoryTemp));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kInventoryTemp));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Frames 3.2 1", "Lumio 12.0.5 0", "Lumio 13.1 0"}));
}

TEST_F(BeaconTest, buildsTheProductTreeFromTheProgramAndTheInventory)
{
    // Without the program's registration the tree holds the inventory only.
    AddEntry(kInventory, u"Album", u"3.0", 0, u"HKEY_CURRENT_USER\\Software\\Vor Systems\\Album");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Album", u"AppProfileID", kGuid + std::u16string(u"12"));
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Album", u"ProductID", u"44");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Album", u"Language", u"1031");
    AddEntry(kInventory, u"Frames", u"1.0", 1, u"HKEY_CURRENT_USER\\Software\\Vor Systems\\Frames");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Frames", u"AppProfileID", beacon::StoredProfileId(kGuid));
    std::u16string xml;
    ASSERT_EQ(Client().GetProductInfoXML(&xml), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(xml),
              "<ProductInfo><Product><Name>Album</Name><Type>0</Type><ProductID>44</ProductID>"
              "<ParentProductID>44</ParentProductID><Version>3.0</Version><AppGUID></AppGUID><Language>1031</Language>"
              "</Product>\n<Product><Name>Frames</Name><Type>1</Type><Version>1.0</Version></Product>\n</ProductInfo>\n");

    // Registered: the program comes first, with its own numbers and texts.
    const std::u16string appPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumio.exe";
    Write(HKEY_CURRENT_USER, appPaths, u"Path", win32::Utf8ToUtf16(std::string(LUMIO_BEACON_FAKE_PROGRAM_DIR) + "/"));
    Write(HKEY_CURRENT_USER, appPaths, u"", u"C:\\Program Files\\Vor Systems\\BeaconFakeProgram");
    Write(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio", u"AppProfileID", beacon::StoredProfileId(kGuid));
    ASSERT_EQ(Client().GetProductInfoXML(&xml), BC_OK);
    const std::string text = win32::Utf16ToUtf8(xml);
    EXPECT_EQ(text.rfind("<ProductInfo><Product><Name>Lumio</Name><Type>0</Type><ProductID>120</ProductID>"
                         "<CompanyID>7</CompanyID><Version>", 0), 0u) << text;
    EXPECT_NE(text.find("<AppGUID>" + win32::Utf16ToUtf8(kGuid) + "</AppGUID><Language>1033</Language></Product>\n"),
              std::string::npos) << text;
    beacon::DocumentCursor cursor(text);
    auto tree = beacon::ParseProductInfo(cursor);
    ASSERT_TRUE(tree) << cursor.Error();
    ASSERT_EQ(tree->products.size(), 3u);
    // "%d.%d.%02d.%04d" of the program's product version.
    const std::string version = *tree->products[0]->version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    EXPECT_EQ(version.substr(version.size() - 5), ".0000") << version;
}

// The library's own entry needs the library's own file: a program linked
// with the shared library, as the main program is, reports it.
TEST_F(BeaconTest, theSharedLibraryReportsItselfWithItsVersionAndLanguage)
{
    win::test::InitGui();
    const std::string output = (root / "product-info.xml").string();
    const pid_t pid = win::test::SpawnProgram(LUMIO_BEACON_LIBRARY_CLIENT, {output});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(win::test::WaitForProgram(pid, kProgramLimitMs), 0);
    std::ifstream in(output, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char version[32] = {};
    std::snprintf(version, sizeof version, "%d.%d.%02d.%04d", LUMIO_VERSION_MAJOR, LUMIO_VERSION_MINOR, 0, 0);
    EXPECT_EQ(text, std::string("<ProductInfo><Product><Name>Beacon</Name><Type>2</Type><Version>") +
                        version + "</Version><Language>1033</Language></Product>\n</ProductInfo>\n");

    // Linked into a program instead, the code finds no version of its own.
    std::u16string xml;
    ASSERT_EQ(Client().GetProductInfoXML(&xml), BC_OK);
    EXPECT_EQ(win32::Utf16ToUtf8(xml), "<ProductInfo></ProductInfo>\n");
}
} // namespace
} // namespace beacontest::product_info_test
