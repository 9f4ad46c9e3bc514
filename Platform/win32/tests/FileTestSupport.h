// A scratch folder per test, and small helpers for wide paths.
#pragma once

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace filetest
{
inline std::u16string W(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

// SetUp fills root before the test body and TearDown deletes it afterwards, so the helpers work
// only between the two. They join root and the name with a slash, so names are relative to it.
class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = MakeRoot();
        ASSERT_FALSE(root.empty());
    }
    // The folder; a fixture whose files must lie elsewhere makes its own.
    virtual std::string MakeRoot() { return lumiotest::MakeTempFolder("files"); }
    void TearDown() override
    {
        // A test may leave entries without write permission; u+w comes first so that rm can empty
        // such folders.
        std::string cmd = "chmod -R u+w '" + root + "' && rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }
    std::string Path(const std::string& name) const { return root + "/" + name; }
    std::u16string WPath(const std::string& name) const { return W(Path(name)); }

    void Put(const std::string& name, const std::string& content) const
    {
        // The temporary stream closes at the end of the statement, so the content is written out
        // before Put returns.
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string Get(const std::string& name) const
    {
        // A missing file gives an empty string too; Exists tells the two apart.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        // lstat does not follow links, so a dangling link counts as existing.
        return ::lstat(Path(name).c_str(), &st) == 0;
    }
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) const
    {
        return CreateFileW(WPath(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }

    std::string root;
};
} // namespace filetest
