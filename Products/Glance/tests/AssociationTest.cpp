// The viewer's own association file, performed and checked with the
// desktop's tools (xdg-utils, desktop-file-utils) on XDG folders of the
// test's own.
#include "GlanceTestSupport.h"

#include "Platform/shellbridge/Shellbridge.h"
#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/GlanceOptions.h"

#include <cstdio>
#include <sys/wait.h>

namespace association_test {

using namespace glancetest;

namespace
{
int RunTool(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Associations, theViewerBecomesTheDesktopsDefaultForItsPictureTypes)
{
    SetUpProcess();
    Scratch scratch;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        ::setenv(v, scratch.Path(v).c_str(), 1);
    ::setenv("XDG_DATA_DIRS", scratch.Path("share").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", scratch.Path("etc").c_str(), 1);
    const std::u16string sip = W(std::string(LUMIO_BINARY_DIR) + "/bin/" + "Lumio12.sip");
    const std::u16string program = W(std::string(LUMIO_BINARY_DIR) + "/bin/LumioGL12");
    DWORD value = 1;
    EXPECT_EQ(Brx_VerifyAssociations_XMLFile(sip.c_str(), 0, program.c_str(), &value), BRX_NOT_ASSOCIATED);
    ASSERT_EQ(Brx_PerformAssociations_XMLFile(sip.c_str(), 0, program.c_str(), &value), BRX_OK);
    std::string out;
    for (const char* type : {"image/jpeg", "image/png", "image/tiff", "image/gif", "image/webp", "image/bmp"})
    {
        ASSERT_EQ(RunTool(std::string("xdg-mime query default ") + type, out), 0) << out;
        EXPECT_EQ(out, "LumioGL12.desktop\n") << type;
    }
    EXPECT_EQ(RunTool("desktop-file-validate '" + scratch.Path("XDG_DATA_HOME") + "/applications/LumioGL12.desktop'", out),
              0)
        << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(Brx_VerifyAssociations_XMLFile(sip.c_str(), 0, program.c_str(), &value), BRX_OK);
    EXPECT_EQ(value, 1u);
    // The association check of the running viewer asks the same way and keeps the switch.
    GetGlanceOptions().VerifyFileAssocs = 1;
    EXPECT_EQ(VerifyFileAssociationsProc(nullptr), 0u);
    EXPECT_EQ(GetGlanceOptions().VerifyFileAssocs, 1u);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        ::unsetenv(v);
}

} // namespace association_test
