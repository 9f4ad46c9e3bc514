// The browse mode's start-up work, on a registry of the test's own: the
// first run told once and marked, the older product's batch metadata
// settings taken (the newest that is there), the plug-in a newer one
// replaces switched off, and the machine's switch that keeps the automatic
// update check off.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/plugins/PlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/browser/BrowserStartup.h"

namespace browser_startup_test
{
using namespace shelltest;
namespace bs = browserstartup;

constexpr WCHAR kProductBatchKey[] = u"Software\\Vor Systems\\Lumio\\120\\BatchSetMetadata";

// A text value; nullopt when it is missing or not text.
std::optional<std::u16string> ReadStartupText(HKEY root, const WCHAR* path, const WCHAR* name)
{
    win32::CloseRegistryHives();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR text[256] = {};
    // The size leaves out the last of the 256 characters, so at most 510 bytes are read and the
    // zeroed end terminates the text even when the stored value has no terminator. A longer value
    // makes the query fail and comes back as nullopt.
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    // Closed before the result is judged, so that the early return below leaves no key open.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::u16string(text);
}

class BrowserStartup : public ShellTest
{
protected:
    void TearDown() override
    {
        // The first-run answer is kept for the whole process, so it is dropped here; otherwise the
        // next test would get this one's answer.
        bs::ForgetFirstRun();
        ShellTest::TearDown();
    }
};

TEST_F(BrowserStartup, tellsTheFirstRunOnceAndMarksIt)
{
    struct Case
    {
        const char* name;
        std::optional<std::u16string> userRun;
        bool first;
    };
    // Only the text "1" counts as run before; a missing, empty or different text still means a
    // first run.
    const Case cases[] = {
        {"never run", std::nullopt, true},
        {"another text", u"yes", true},
        {"an empty text", u"", true},
        {"run before", u"1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HKEY key = nullptr;
        // Creates the key when it is missing and opens it otherwise, so every row can start from
        // an existing key.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Each row ends with the mark "1" in place. Deleting it gives the "never run" row a
        // missing value wherever it stands in the table; a failure because there is no value yet
        // does not matter.
        RegDeleteValueW(key, bs::kUserRun);
        RegCloseKey(key);
        if (c.userRun)
            SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, bs::kUserRun, *c.userRun);
        // ComputeFirstRun reads the mark and then sets it, so the order of these three checks
        // matters: the first call answers for the row's value, the second finds the "1" just
        // written.
        EXPECT_EQ(bs::ComputeFirstRun(), c.first);
        EXPECT_EQ(ReadStartupText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, bs::kUserRun), std::u16string(u"1"));
        EXPECT_FALSE(bs::ComputeFirstRun()) << "marked";
    }
    // The process keeps its first answer.
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, bs::kUserRun, u"0");
    // Must come before IsFirstRun, so that the answer is worked out afresh from the "0" set above,
    // which is not "1" and so means a first run.
    bs::ForgetFirstRun();
    EXPECT_TRUE(bs::IsFirstRun());
    EXPECT_TRUE(bs::IsFirstRun()) << "still the first run of this process";
}

TEST_F(BrowserStartup, takesTheNewestOlderBatchSettingsThereAre)
{
    struct Case
    {
        const char* name;
        bool with25, with20;
        const char16_t* from; // whose settings the product key holds; null: none
    };
    const Case cases[] = {
        {"both older products", true, true, u"25"},
        {"only version 20", false, true, u"20"},
        {"none", false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the row before left. Without it the second row would still find version 25's
        // settings, and the last row would find a "From" in the product key.
        for (const WCHAR* path : {kProductBatchKey, bs::kOlderBatchKeys[0], bs::kOlderBatchKeys[1]})
            DeleteRegistryTree(HKEY_CURRENT_USER, path);
        // The older keys are listed newest first: index 0 is version 25, index 1 is version 20.
        const std::u16string fields25 = std::u16string(bs::kOlderBatchKeys[0]) + u"\\Fields";
        const std::u16string fields20 = std::u16string(bs::kOlderBatchKeys[1]) + u"\\Fields";
        if (c.with25)
        {
            SetText(HKEY_CURRENT_USER, bs::kOlderBatchKeys[0], u"From", u"25");
            SetText(HKEY_CURRENT_USER, fields25.c_str(), u"Caption", u"Holiday 25");
        }
        if (c.with20)
        {
            SetText(HKEY_CURRENT_USER, bs::kOlderBatchKeys[1], u"From", u"20");
            // A value only version 20 has. In the first row it must not turn up in the product
            // key, which shows that the newest settings are taken alone and not merged with the
            // older ones.
            SetText(HKEY_CURRENT_USER, bs::kOlderBatchKeys[1], u"Only20", u"x");
            SetText(HKEY_CURRENT_USER, fields20.c_str(), u"Caption", u"Holiday 20");
        }
        // A value already there is overwritten.
        if (c.from)
            SetText(HKEY_CURRENT_USER, kProductBatchKey, u"From", u"mine");
        // The return value tells whether any older settings were found and taken.
        EXPECT_EQ(bs::MigrateBatchMetadata(), c.from != nullptr);
        const std::u16string fields = std::u16string(kProductBatchKey) + u"\\Fields";
        // With nothing to take, the product key must stay without a "From". The row ends here
        // because the checks below build strings from c.from, which is null.
        if (!c.from)
        {
            EXPECT_EQ(ReadStartupText(HKEY_CURRENT_USER, kProductBatchKey, u"From"), std::nullopt);
            continue;
        }
        EXPECT_EQ(ReadStartupText(HKEY_CURRENT_USER, kProductBatchKey, u"From"), std::u16string(c.from));
        // The "Fields" sub-key must come along with the values: "Holiday 25" in the first row,
        // "Holiday 20" in the second.
        EXPECT_EQ(ReadStartupText(HKEY_CURRENT_USER, fields.c_str(), u"Caption"),
                  u"Holiday " + std::u16string(c.from));
        EXPECT_EQ(ReadStartupText(HKEY_CURRENT_USER, kProductBatchKey, u"Only20").has_value(),
                  std::u16string(c.from) == u"20");
    }
}

// "ID_Quill.lpx" is switched off only where "ID_Sensor.lpx" is installed.
TEST_F(BrowserStartup, switchesOffTheRawPlugInTheSensorPlugInReplaces)
{
    const std::string installed = std::string(LUMIO_INSTALLED_PLUGIN_DIR) + "/ID_Sensor.lpx";
    ASSERT_TRUE(fs::exists(installed));
    struct Case
    {
        const char* name;
        bool withSensor;
    };
    const Case cases[] = {{"beside the sensor plug-in", true}, {"alone", false}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A folder for each row, plugins-0 and plugins-1, so that the sensor copy of the first row
        // is not there in the second.
        const std::string folder = root + "/plugins-" + std::to_string(n++);
        fs::create_directories(folder);
        // Replaces the mode with exactly 0755, whatever the process's umask gave the new folder.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::replace);
        // The same plug-in file is copied under both names, so the two decode the same types and
        // only the file name tells which one answers.
        fs::copy_file(installed, folder + "/ID_Quill.lpx");
        if (c.withSensor)
            fs::copy_file(installed, folder + "/ID_Sensor.lpx");
        CPlugInManager plugIns;
        // A folder this test does not create, so that the plug-ins come from the folder added
        // below.
        plugIns.SetProgramFolder(W(root + "/no-program").c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        plugIns.Initialize(info);
        plugIns.AddPlugInFolder(W(folder).c_str());
        plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
        // Canon raw pictures: both files decode them, the first usable one in
        // the table's order answers.
        auto decoder = [&] {
            // No decoder gives an empty name, which matches neither file, so the check fails
            // instead of reading through a null pointer.
            ID_PlugIn* found = plugIns.FindDecoderForExtension(u"cr2", nullptr);
            return found ? found->FileName() : std::u16string();
        };
        // Both rows must start with ID_Quill.lpx answering; only then does a different answer
        // afterwards come from the first run's work.
        ASSERT_EQ(decoder(), u"ID_Quill.lpx") << "before the first run's work";
        bs::RunFirstRunWork(plugIns);
        // Alone, ID_Quill.lpx must stay on, or nothing in the folder would decode these pictures
        // any more.
        EXPECT_EQ(decoder(), c.withSensor ? u"ID_Sensor.lpx" : u"ID_Quill.lpx");
    }
}

TEST_F(BrowserStartup, keepsTheUpdateCheckOffOnlyByTheMachinesSwitch)
{
    struct Case
    {
        const char* name;
        std::optional<DWORD> machine, user;
        bool disabled;
    };
    const Case cases[] = {
        {"no switch", std::nullopt, std::nullopt, false},
        {"the machine's switch on", 1, std::nullopt, true},
        {"the machine's switch off", 0, std::nullopt, false},
        {"only the user's", std::nullopt, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears both hives for each row. Otherwise the 0 set by the third row would still be
        // there in the last one, which is meant to have no machine value at all.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        {
            HKEY key = nullptr;
            // Opened, not created: where the key is missing there is no value to remove.
            if (RegOpenKeyExW(root, LUMIO_PRODUCT_KEY, 0, KEY_WRITE, &key) == ERROR_SUCCESS)
            {
                RegDeleteValueW(key, bs::kDisableSoftwareUpdates);
                RegCloseKey(key);
            }
        }
        if (c.machine)
            SetDword(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, bs::kDisableSoftwareUpdates, *c.machine);
        if (c.user)
            SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, bs::kDisableSoftwareUpdates, *c.user);
        // The user's value of 1 in the last row must change nothing, as only a machine value other
        // than 0 turns the check off.
        EXPECT_EQ(bs::SoftwareUpdatesDisabled(), c.disabled);
    }
}
} // namespace browser_startup_test
