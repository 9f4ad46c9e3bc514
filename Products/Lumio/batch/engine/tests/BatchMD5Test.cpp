// The MD5 digest text against md5sum's for blocks around the 56- and
// 64-byte edges of the padding and a mebibyte, fed whole and in uneven
// pieces.
#include "Products/Lumio/batch/engine/BatchMD5.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace batch_md5_test
{
namespace fs = std::filesystem;

// Bytes that are not a pattern md5 could meet by chance: a small
// generator's high bytes.
std::vector<unsigned char> Bytes(std::size_t count, unsigned seed)
{
    std::vector<unsigned char> bytes(count);
    unsigned state = seed;
    for (unsigned char& b : bytes)
    {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 23);
    }
    return bytes;
}

// md5sum's digest of the bytes, through a file of their own.
std::string Md5sum(const std::vector<unsigned char>& bytes)
{
    const fs::path path = fs::path(LUMIO_BINARY_DIR) / ("batch-md5-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string answer;
    if (FILE* pipe = ::popen(("/usr/bin/md5sum '" + path.string() + "'").c_str(), "r"))
    {
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe))
            answer = std::string(line).substr(0, 32);
        ::pclose(pipe);
    }
    fs::remove(path);
    return answer;
}

TEST(AnMD5Digest, equalsMd5sumsForBlocksAroundThePaddingEdgesFedWholeOrInPieces)
{
    for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 1048576u})
    {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::vector<unsigned char> bytes = Bytes(size, static_cast<unsigned>(size) + 7u);
        const std::string peer = Md5sum(bytes);
        ASSERT_EQ(peer.size(), 32u) << "md5sum answered";
        EXPECT_EQ(CBatchMD5::DigestHex(bytes.data(), bytes.size()).ToUtf8(), peer);
        // Uneven pieces: 1, 2, 3, ... bytes, then 63 and 65 across block edges.
        for (const std::vector<std::size_t>& steps :
             {std::vector<std::size_t>{1, 2, 3, 5, 8, 13}, std::vector<std::size_t>{63, 65, 0, 127}})
        {
            CBatchMD5 md5;
            std::size_t at = 0;
            for (std::size_t i = 0; at < bytes.size(); ++i)
            {
                const std::size_t piece = std::min(steps[i % steps.size()], bytes.size() - at);
                md5.Update(bytes.data() + at, piece);
                at += piece;
            }
            EXPECT_EQ(md5.GetHexDigest().ToUtf8(), peer);
        }
    }
}

TEST(AnMD5Digest, writesEveryByteAsTwoLowerCaseDigits)
{
    // RFC 1321's examples; the digest of "a" has bytes below 16 (0c, 0d ...).
    EXPECT_EQ(CBatchMD5::DigestHex("", 0).ToUtf8(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CBatchMD5::DigestHex("a", 1).ToUtf8(), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(CBatchMD5::DigestHex("message digest", 14).ToUtf8(), "f96b697d7cb7938d525a2f31aaf161d0");
    // A block whose digest begins with a zero byte.
    bool found = false;
    for (unsigned i = 0; i < 4096 && !found; ++i)
    {
        const std::string text = std::to_string(i);
        const std::string digest = CBatchMD5::DigestHex(text.data(), text.size()).ToUtf8();
        ASSERT_EQ(digest.size(), 32u);
        ASSERT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
        found = digest.compare(0, 2, "00") == 0;
    }
    EXPECT_TRUE(found);
}
} // namespace batch_md5_test
