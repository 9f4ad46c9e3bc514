#include "Common/imaging/ImageSource.h"
#include "ImageTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace image_source_test {

using namespace imagetest;

namespace
{
class ImageSourceFiles : public ::testing::Test
{
protected:
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteFile(folder.File(name), bytes);
        return Wide(folder.File(name));
    }
    TempFolder folder;
};
} // namespace

TEST_F(ImageSourceFiles, reportByteOrderFromTheFirstTwoBytes)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool little;
    } cases[] = {
        {{'M', 'M', 0, 42, 0, 0, 0, 8}, false},
        {{'I', 'I', 42, 0, 8, 0, 0, 0}, true},
        {{0xFF, 0xD8, 0xFF, 0xE0}, true},
        {{'M'}, true}, // one byte: the order stays as it was
    };
    for (const Case& c : cases)
    {
        FileImageSource source(Write("f.bin", c.bytes).c_str());
        ASSERT_TRUE(source.Open());
        EXPECT_EQ(source.IsLittleEndian(), c.little) << int(c.bytes[0]);
        EXPECT_EQ(source.size, c.bytes.size());
        EXPECT_EQ(source.available, source.size);
    }
}

TEST_F(ImageSourceFiles, mapThePictureFromAnOffsetNotOnAMappingBoundary)
{
    std::vector<uint8_t> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    const std::u16string path = Write("part.bin", bytes);
    FileImageSource source(path.c_str(), 1000, 0);
    ASSERT_TRUE(source.Open());
    EXPECT_EQ(source.size, 4000u);
    ASSERT_NE(source.data, nullptr);
    EXPECT_EQ(0, std::memcmp(source.data, bytes.data() + 1000, 4000));

    FileImageSource window(path.c_str(), 4990, 100); // more than the file holds
    ASSERT_TRUE(window.Open());
    EXPECT_EQ(window.size, 10u);
}

TEST_F(ImageSourceFiles, closeTwiceOnlyClearsTheSizes)
{
    FileImageSource source(Write("c.bin", {1, 2, 3}).c_str());
    ASSERT_TRUE(source.Open());
    source.Close();
    EXPECT_EQ(source.data, nullptr);
    source.Close();
    EXPECT_EQ(source.size, 0u);
    EXPECT_EQ(source.available, 0u);
    EXPECT_EQ(source.file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(source.Open()); // opened again, as every decoder open does
    EXPECT_EQ(source.size, 3u);
}

TEST_F(ImageSourceFiles, refuseMissingFilesAndOffsetsPastTheEnd)
{
    FileImageSource missing(Wide(folder.File("none.jpg")).c_str());
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.data, nullptr);
    FileImageSource past(Write("short.bin", {1, 2, 3}).c_str(), 3, 0);
    EXPECT_FALSE(past.Open());
    FileImageSource empty(Write("empty.bin", {}).c_str());
    EXPECT_FALSE(empty.Open());
}

TEST_F(ImageSourceFiles, followAShortcutNamedInCapitalsToItsTarget)
{
    const std::u16string target = Write("target.bin", {'I', 'I', 9, 9});
    const std::string link = folder.File("picture.LNK");
    ASSERT_EQ(::symlink(folder.File("target.bin").c_str(), link.c_str()), 0);
    FileImageSource source(Wide(link).c_str());
    ASSERT_TRUE(source.Open());
    EXPECT_EQ(source.size, 4u);
    int notAFile = -1;
    EXPECT_EQ(std::u16string(source.GetName(&notAFile)), target);
    EXPECT_EQ(notAFile, 0);
}

TEST_F(ImageSourceFiles, mapAShortcutWithoutReadableTargetAsItself)
{
    const std::u16string path = Write("broken.lnk", {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'n', 'k'});
    FileImageSource source(path.c_str());
    ASSERT_TRUE(source.Open());
    EXPECT_EQ(source.size, 10u);
    int notAFile = -1;
    EXPECT_EQ(std::u16string(source.GetName(&notAFile)), path);
}

TEST_F(ImageSourceFiles, mapALargeFileInSteppedViewsAndDescribeOnlyWhatWasMapped)
{
    // A sparse 200 MiB file; views above 100 MiB are refused here, so the
    // whole file (200), then 136 MiB fail and 72 MiB is mapped.
    const std::string file = folder.File("large.bin");
    const int fd = ::open(file.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    const off_t total = off_t(200) * 1024 * 1024;
    ASSERT_EQ(::ftruncate(fd, total), 0);
    const uint8_t marker = 0x5A;
    ASSERT_EQ(::pwrite(fd, &marker, 1, off_t(72) * 1024 * 1024 - 1), 1);
    ::close(fd);
    FileImageSource::SetLargestViewForTests(100ull * 1024 * 1024);
    FileImageSource source(Wide(file).c_str());
    const bool opened = source.Open();
    FileImageSource::SetLargestViewForTests(0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(source.size, 72u * 1024 * 1024);
    EXPECT_EQ(source.available, source.size);
    EXPECT_EQ(source.data[source.size - 1], marker);
}

TEST(AnImageSource, makesEveryByteAvailableWhenAskedForMoreThanItHas)
{
    ImageSource source;
    source.size = 100;
    EXPECT_TRUE(source.EnsureAvailable(50));
    EXPECT_EQ(source.available, 100u);
    source.available = 0;
    EXPECT_FALSE(source.EnsureAvailable(150));
    EXPECT_EQ(source.available, 100u);
    int notAFile = 7;
    EXPECT_EQ(source.GetName(&notAFile), nullptr);
    EXPECT_EQ(notAFile, 7);
}

TEST(AMemoryImageSource, isUsableAtOnceAndRefusesOverlongNames)
{
    const uint8_t block[] = {1, 2, 3, 4};
    MemoryImageSource source(u"clip.png", block, 4);
    EXPECT_EQ(source.data, block);
    EXPECT_EQ(source.available, 4u);
    int notAFile = 0;
    EXPECT_EQ(std::u16string(source.GetName(&notAFile)), u"clip.png");
    EXPECT_EQ(notAFile, 1);
    const std::u16string longName(261, u'a');
    MemoryImageSource refused(longName.c_str(), block, 4);
    EXPECT_EQ(std::u16string(refused.GetName(&notAFile)), u"");
}

TEST(AResourceImageSource, failsToOpenAResourceTheModuleLacks)
{
    ResourceImageSource source(u"missing", nullptr, reinterpret_cast<const WCHAR*>(uintptr_t(31999)));
    EXPECT_FALSE(source.Open());
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.size, 0u);
    int notAFile = 0;
    EXPECT_EQ(std::u16string(source.GetName(&notAFile)), u"missing");
    EXPECT_EQ(notAFile, 1);
}

} // namespace image_source_test
