// Deleting through the shell's file operation: asked first unless told not
// to, refused answers change nothing, items go to the trash with
// FOF_ALLOWUNDO (read back by trash-cli's trash-list) and for good without,
// links go themselves, and failures are told unless silenced.

#include "Support.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Platform/win32/tests/TempFolder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace shell_file_operation_test {

using namespace support;
namespace fs = std::filesystem;

namespace
{
class AShellDelete : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        root = lumiotest::MakeTempFolder("shelldelete");
        ASSERT_FALSE(root.empty());
        const char* old = std::getenv("XDG_DATA_HOME");
        hadData = old != nullptr;
        oldData = old ? old : "";
        fs::create_directories(root + "/data");
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        if (hadData)
            ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code e;
        fs::remove_all(root, e);
        WindowTest::TearDown();
    }
    std::string Put(const std::string& name)
    {
        fs::create_directories(fs::path(root + "/" + name).parent_path());
        std::ofstream(root + "/" + name) << name;
        return root + "/" + name;
    }
    // The items as the operation takes them: each ended by NUL, the list by another.
    static std::u16string List(std::initializer_list<std::string> paths)
    {
        std::u16string list;
        for (const std::string& p : paths)
        {
            list += win32::Utf8ToUtf16(p);
            list.push_back(0);
        }
        list.push_back(0);
        return list;
    }
    int Delete(const std::u16string& list, FILEOP_FLAGS flags, BOOL* aborted = nullptr, UINT function = FO_DELETE)
    {
        SHFILEOPSTRUCTW op{};
        op.wFunc = function;
        op.pFrom = list.c_str();
        op.fFlags = flags;
        const int result = SHFileOperationW(&op);
        if (aborted)
            *aborted = op.fAnyOperationsAborted;
        return result;
    }
    std::string TrashList()
    {
        std::string out;
        FILE* pipe = ::popen(("XDG_DATA_HOME='" + root + "/data' trash-list 2>&1").c_str(), "r");
        std::array<char, 4096> buffer;
        while (pipe && !std::feof(pipe))
            out.append(buffer.data(), std::fread(buffer.data(), 1, buffer.size(), pipe));
        if (pipe)
            ::pclose(pipe);
        return out;
    }

    std::string root;
    std::string oldData;
    bool hadData = false;
    int answer = IDYES;
    std::vector<win::MessageBoxRequest> asked;
};
} // namespace

TEST_F(AShellDelete, asksFirstAndChangesNothingWhenRefused)
{
    const std::string a = Put("a.jpg"), b = Put("b.jpg");
    answer = IDNO;
    BOOL aborted = FALSE;
    EXPECT_EQ(Delete(List({a, b}), FOF_ALLOWUNDO, &aborted), int(ERROR_CANCELLED));
    EXPECT_TRUE(aborted);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_NE(asked[0].text.find(u"2 items"), std::u16string::npos);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(AShellDelete, movesToTheTrashWithUndoAndRemovesForGoodWithout)
{
    const std::string a = Put("a.jpg"), kept = Put("kept/inside.jpg");
    const std::string folder = Put("gone/inside.jpg").substr(0, root.size() + 5);
    ASSERT_EQ(::symlink((root + "/kept").c_str(), (root + "/link").c_str()), 0);
    EXPECT_EQ(Delete(List({a}), FOF_ALLOWUNDO), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(u"\"a.jpg\""), std::u16string::npos);
    EXPECT_NE(asked[0].text.find(u"trash"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_NE(TrashList().find(a + "\n"), std::string::npos) << TrashList();
    // For good, without asking: a folder with what it holds, a link itself only.
    EXPECT_EQ(Delete(List({folder, root + "/link"}), FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::is_symlink(root + "/link"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(TrashList().find(folder), std::string::npos);
}

TEST_F(AShellDelete, stopsAtTheFirstFailureAndTellsItUnlessSilenced)
{
    const std::string b = Put("b.jpg");
    const std::string missing = root + "/missing.jpg";
    EXPECT_EQ(Delete(List({missing, b}), FOF_ALLOWUNDO | FOF_NOCONFIRMATION), int(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(Delete(List({missing}), FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI), int(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(asked.size(), 1u);
    // Only deleting is offered; an empty list is refused.
    EXPECT_EQ(Delete(List({b}), FOF_NOCONFIRMATION, nullptr, FO_COPY), int(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_EQ(Delete(List({}), FOF_NOCONFIRMATION), int(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(fs::exists(b));
}

} // namespace shell_file_operation_test
