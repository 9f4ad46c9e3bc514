#include "FileTestSupport.h"

#include "Platform/win32/Registry.h"

#include <cstdlib>
#include <sys/wait.h>

namespace registry_tool_test {

namespace
{
// The registry tool as an installer runs it, on a registry of the test's own.
class RegistryTool : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ::setenv("LUMIO_REGISTRY_DIR", root.c_str(), 1);
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        ScratchFolder::TearDown();
    }
    int Tool(const std::string& arguments)
    {
        const std::string command = std::string(LUMIO_BINARY_DIR) + "/bin/lumio_reg " + arguments + " > " +
                                    Path("out") + " 2>/dev/null";
        const int status = std::system(command.c_str());
        win32::CloseRegistryHives(); // read what the other process wrote
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
} // namespace

TEST_F(RegistryTool, writesTheValuesAnInstallerWrites)
{
    ASSERT_EQ(Tool("set HKLM 'SOFTWARE\\Vor Systems\\Lumio\\120' InstallDir sz '/opt/lumio dir/bin/'"), 0);
    ASSERT_EQ(Tool("set HKCU 'SOFTWARE\\Vor Systems\\Lumio\\120' UseGlance dword 0"), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\Lumio\\120", 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR text[64] = {};
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(text), u"/opt/lumio dir/bin/");
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Vor Systems\\Lumio\\120", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 7;
    size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, u"UseGlance", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(Tool("get HKLM 'SOFTWARE\\Vor Systems\\Lumio\\120' InstallDir"), 0);
    EXPECT_EQ(Get("out"), "/opt/lumio dir/bin/\n");
}

TEST_F(RegistryTool, refusesWrongCommandLinesAndAnswersOneForMissingValues)
{
    struct Case
    {
        const char* arguments;
        int exit;
    } cases[] = {
        {"", 2},
        {"set HKXX 'Software' V sz x", 2},
        {"set HKCU 'Software' V qword 1", 2},
        {"set HKCU 'Software' V dword 12x", 2},
        {"set HKCU 'Software' V dword 0x1FFFFFFFF", 2},
        {"get HKCU 'Software\\Nothing' V", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tool(c.arguments), c.exit) << c.arguments;
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    EXPECT_EQ(Tool("set HKLM 'SOFTWARE\\Vor Systems' V sz x"), 1);
    ::unsetenv("LUMIO_REGISTRY_READONLY");
}

} // namespace registry_tool_test
