// The temporary sound files: each a new file of its own in the user's
// temporary folder, named "LumioAudio" and six characters with ".wav",
// readable and writable by the user alone.
#include "Platform/media/SoundFile.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace sound_file_test
{
TEST(ATemporarySoundFile, isANewFileOfTheUsersAloneInTheTemporaryFolder)
{
    WCHAR folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    std::string base = win32::Utf16ToUtf8(folder);
    if (base.back() != '/')
        base += '/';
    const std::string first = win32::Utf16ToUtf8(media::MakeTemporarySoundFile());
    const std::string second = win32::Utf16ToUtf8(media::MakeTemporarySoundFile());
    for (const std::string& path : {first, second})
    {
        SCOPED_TRACE(path);
        ASSERT_EQ(path.rfind(base, 0), 0u);
        EXPECT_TRUE(std::regex_match(path.substr(base.size()), std::regex("LumioAudio[A-Za-z0-9]{6}\\.wav")));
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_NE(first, second);
    ::unlink(first.c_str());
    ::unlink(second.c_str());
}
} // namespace sound_file_test
