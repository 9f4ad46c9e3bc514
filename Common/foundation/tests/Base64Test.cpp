#include "Common/foundation/Base64.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace base64_test {

namespace
{
std::string Encode(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '?');
    HRESULT hr = Base64Encode(out.data(), 0, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<int>(bytes.size()));
    EXPECT_EQ(hr, S_OK);
    return out;
}

struct Decoded
{
    HRESULT hr;
    std::string bytes;
};

// Decodes from an exact-size copy of the text, so that reading past the
// character count is a fault.
Decoded Decode(const std::string& text, int charCount = -1)
{
    if (charCount < 0)
        charCount = static_cast<int>(text.size());
    std::unique_ptr<char[]> in(new char[text.size() + 1]);
    std::copy(text.begin(), text.end(), in.get());
    std::vector<BYTE> out(3 * (text.size() / 4 + 1) + 3, 0xCC);
    int count = -1;
    HRESULT hr = Base64Decode(out.data(), &count, in.get(), charCount);
    if (count < 0)
        return {hr, "<count untouched>"};
    return {hr, std::string(out.begin(), out.begin() + count)};
}

// A temporary folder for the peer's files, removed with its contents.
class TempDir
{
public:
    TempDir()
    {
        path = lumiotest::MakeTempFolder("base64");
    }
    ~TempDir()
    {
        for (const auto& file : files)
            std::remove(file.c_str());
        if (!path.empty())
            rmdir(path.c_str());
    }
    std::string File(const std::string& name)
    {
        files.push_back(path + "/" + name);
        return files.back();
    }
    std::string path;

private:
    std::vector<std::string> files;
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the coreutils base64 tool on a file, its output going to another
// file; answers its exit status (-1 when it could not be run).
int RunBase64(std::vector<std::string> args, const std::string& input, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), "base64");
    args.push_back(input);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "base64", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

TEST(Base64, encodesTheRfcExamples)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
                          {"a", "YQ=="},    {"ab", "YWI="},        {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
        Decoded d = Decode(c.text);
        if (c.text.empty())
            continue; // decoding nothing is refused, see below
        EXPECT_EQ(d.hr, S_OK) << c.text;
        EXPECT_EQ(d.bytes, c.bytes) << c.text;
    }
}

TEST(Base64, agreesWithTheBase64ToolOnEveryLengthUpToAHundred)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string raw = dir.File("raw"), text = dir.File("text"), ours = dir.File("ours"),
                      back = dir.File("back");
    std::mt19937 random(1216);
    for (int length = 0; length <= 100; ++length)
    {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        WriteFile(raw, bytes);
        ASSERT_EQ(RunBase64({"-w", "0"}, raw, text), 0) << "base64 could not be run";
        const std::string expected = ReadFile(text);
        EXPECT_EQ(Encode(bytes), expected) << "length " << length;

        // Our decoder reads the tool's text, and the tool decodes ours.
        if (length > 0)
        {
            Decoded d = Decode(expected);
            EXPECT_EQ(d.hr, S_OK) << "length " << length;
            EXPECT_EQ(d.bytes, bytes) << "length " << length;
        }
        WriteFile(ours, Encode(bytes));
        ASSERT_EQ(RunBase64({"-d"}, ours, back), 0) << "length " << length;
        EXPECT_EQ(ReadFile(back), bytes) << "length " << length;
    }
}

TEST(Base64, stopsAtTheFirstBadCharacterKeepingWhatCameBefore)
{
    struct Case
    {
        std::string text;
        HRESULT hr;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"YWI=", S_OK, "ab"},
        {"YWJjYQ==", S_OK, "abca"},
        {"YWJj\nYWJj", E_UNEXPECTED, "abc"},
        {"YWJj\r\nYWJj", E_UNEXPECTED, "abc"},
        {"YW Jj", E_UNEXPECTED, ""},
        {std::string("YW\0j", 4), E_UNEXPECTED, ""},
        {"YWJjYW*j", E_UNEXPECTED, "abc"},   // '*' lies below '+'
        {"YWJjYW{j", E_UNEXPECTED, "abc"},   // '{' lies above 'z'
        {"YWJj@WJj", E_UNEXPECTED, "abc"},   // '@' is in range but not in the alphabet
        {"YWJj\xc3\xa9WJj", E_UNEXPECTED, "abc"},
        {"Y===", E_UNEXPECTED, ""},
        {"====", E_UNEXPECTED, ""},
        {"YQ==YWJj", S_OK, "a"},             // decoding ends after a padded group
        {"YWJjYQ", S_OK, "abca"},            // an unpadded last group goes as far as it can
        {"YWJjYWI", S_OK, "abcab"},
        {"YWJjY", E_UNEXPECTED, "abc"},      // one character makes no byte
    };
    for (const Case& c : cases)
    {
        Decoded d = Decode(c.text);
        EXPECT_EQ(d.hr, c.hr) << c.text;
        EXPECT_EQ(d.bytes, c.bytes) << c.text;
    }
}

TEST(Base64, decodesOnlyTheCharactersItIsGiven)
{
    // The text goes on past the count; nothing beyond it is used.
    Decoded d = Decode("YWJjYWJj", 6);
    EXPECT_EQ(d.hr, S_OK);
    EXPECT_EQ(d.bytes, "abca");
    d = Decode("YWJjYWJj", 4);
    EXPECT_EQ(d.bytes, "abc");
}

TEST(Base64, refusesMissingBuffersAndAnEmptyText)
{
    BYTE out[8];
    int count = 7;
    EXPECT_EQ(Base64Decode(out, &count, "YWJj", 0), E_POINTER);
    EXPECT_EQ(Base64Decode(nullptr, &count, "YWJj", 4), E_POINTER);
    EXPECT_EQ(Base64Decode(out, &count, nullptr, 4), E_POINTER);
    EXPECT_EQ(Base64Decode(out, nullptr, "YWJj", 4), E_POINTER);
    char text[8];
    const BYTE bytes[3] = {1, 2, 3};
    EXPECT_EQ(Base64Encode(nullptr, 8, bytes, 3), E_POINTER);
    EXPECT_EQ(Base64Encode(text, 8, nullptr, 3), E_POINTER);
    EXPECT_EQ(Base64Encode(text, 8, bytes, -1), E_INVALIDARG);
    int n = 9;
    EXPECT_EQ(Base64DecodeGroup(nullptr, &n, "YWJj"), E_POINTER);
    EXPECT_EQ(Base64DecodeGroup(out, &n, nullptr), E_POINTER);
    EXPECT_EQ(Base64EncodeGroup(nullptr, bytes, 3), E_POINTER);
}

TEST(Base64, encodesGroupsOfOneToThreeBytesOnly)
{
    const BYTE bytes[4] = {'a', 'b', 'c', 'd'};
    struct Case
    {
        int n;
        HRESULT hr;
        std::string text;
    };
    const Case cases[] = {{0, E_INVALIDARG, "...."}, {4, E_INVALIDARG, "...."}, {-1, E_INVALIDARG, "...."},
                          {1, S_OK, "YQ=="},         {2, S_OK, "YWI="},         {3, S_OK, "YWJj"}};
    for (const Case& c : cases)
    {
        char out[4] = {'.', '.', '.', '.'};
        EXPECT_EQ(Base64EncodeGroup(out, bytes, c.n), c.hr) << c.n;
        EXPECT_EQ(std::string(out, 4), c.text) << c.n;
    }
}

TEST(Base64, decodesAGroupIntoOneToThreeBytes)
{
    struct Case
    {
        std::string text;
        HRESULT hr;
        int n;
    };
    const Case cases[] = {{"YWJj", S_OK, 3}, {"YWI=", S_OK, 2}, {"YQ==", S_OK, 1},         {"Y===", E_UNEXPECTED, 0},
                          {"=", E_UNEXPECTED, 0}, {"YW.j", E_UNEXPECTED, 0}, {"YWJjYWJj", S_OK, 3}};
    for (const Case& c : cases)
    {
        BYTE out[3] = {0, 0, 0};
        int n = -1;
        EXPECT_EQ(Base64DecodeGroup(out, &n, c.text.c_str()), c.hr) << c.text;
        EXPECT_EQ(n, c.n) << c.text;
    }
}

} // namespace base64_test
