// The shortcut reader: Shell Link files against the peer lnkinfo, and URL
// texts.
#include "Common/foundation/ShortcutFile.h"
#include "Common/foundation/tests/ShellLinkBytes.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace shortcut_file_test {

using namespace shelllink;

namespace
{
std::string N(const CWideString& s) { return win32::Utf16ToUtf8(s.GetText() ? s.GetText() : u""); }

// A folder of its own under the temporary folder, removed afterwards.
struct Scratch
{
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumio-shortcut-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name, const std::string& content) const
    {
        std::string full = path + "/" + name;
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string path;
};
} // namespace

TEST(AShellLink, madeByteByByteReadsAsLnkinfoReadsIt)
{
    if (!HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    std::string target = scratch.File("target.png", "png");
    struct Case
    {
        std::string name, local, relative;
        bool unicode;
    } cases[] = {
        {"local.lnk", target, "", false},
        {"both.lnk", target, ".\\target.png", false},
        {"wide.lnk", target, "", true},
        {"relative.lnk", "", "..\\elsewhere\\target.png", false},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = MakeShellLink(c.local, c.relative, c.unicode);
        std::string file = scratch.File(c.name, std::string(bytes.begin(), bytes.end()));
        CWideString local, relative;
        ASSERT_TRUE(ReadShellLink(bytes, local, relative)) << c.name;
        EXPECT_EQ(N(local), LnkinfoField(file, "Local path")) << c.name;
        EXPECT_EQ(N(relative), LnkinfoField(file, "Relative path")) << c.name;
        EXPECT_EQ(N(local), c.local) << c.name;
    }
}

TEST(AUrlText, isRecognisedBySchemeOnly)
{
    struct Case
    {
        const char16_t* text;
        bool url;
    } cases[] = {{u"http://x", true},   {u"mailto:a@b", true}, {u"ftp+ssl:x", true}, {u"/tmp/a:b", false},
                 {u"C:\\x", false},     {u"", false},          {u"noscheme", false}, {u"9p:x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PathIsURLW(c.text), c.url) << win32::Utf16ToUtf8(c.text);
    EXPECT_FALSE(PathIsURLW(nullptr));
}

} // namespace shortcut_file_test
