// The tests' kept-open exiftool answers as exiftool run afresh does: the same
// output, messages and exit status, for reads, writes and failures; commands
// the shell would do more with are left to the shell.
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

namespace exiftool_session_test
{
namespace
{
// What the shell makes of a command: its output, messages and exit status.
lumiotest::PeerResult Afresh(const std::string& command, const std::string& folder)
{
    lumiotest::PeerResult r;
    const std::string err = folder + "/stderr.txt";
    if (FILE* p = ::popen((command + " 2>'" + err + "'").c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            r.out.append(buffer, n);
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(err, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}
} // namespace

TEST(AShellCommand, splitsIntoItsWordsOnlyWhenTheShellWouldDoNothingMore)
{
    struct Case
    {
        const char* command;
        bool plain;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"exiftool -s3 -Make '/a b/c.jpg'", true, {"exiftool", "-s3", "-Make", "/a b/c.jpg"}},
        {"exiftool -Comment='it'\\''s' x.jpg", true, {"exiftool", "-Comment=it's", "x.jpg"}},
        {"exiftool  -Orientation# '-icc_profile<=p.icc' x", true, {"exiftool", "-Orientation#", "-icc_profile<=p.icc", "x"}},
        {"exiftool -b x.jpg > out.bin", false, {}},
        {"exiftool -s3 x.jpg | head -1", false, {}},
        {"exiftool -s3 $HOME/x.jpg", false, {}},
        {"exiftool -s3 *.jpg", false, {}},
        {"exiftool -s3 \"x.jpg\"", false, {}},
        {"TZ=UTC exiftool -s3 x.jpg", false, {}},
        {"exiftool -s3 x.jpg; rm x.jpg", false, {}},
        {"exiftool 'unclosed", false, {}},
        {"# exiftool", false, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> words;
        EXPECT_EQ(lumiotest::SplitPlainCommand(c.command, words), c.plain) << c.command;
        if (c.plain)
            EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST(TheKeptOpenExiftool, answersEveryRunAsExiftoolRunAfreshDoes)
{
    const lumiotest::TempFolder folder("exiftool-session");
    ASSERT_FALSE(folder.path.empty());
    const std::string jpeg = folder.Path("a picture.jpg");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 32x24 gradient:red-blue '" + jpeg + "'").c_str()), 0);
    const std::string q = "'" + jpeg + "'";
    // Writes change the file the following reads see, in both ways alike.
    const std::string commands[] = {
        "exiftool -s3 -FileType -ImageWidth -ImageHeight " + q,
        "exiftool -q -overwrite_original -Make=Vor '-Comment=it'\\''s a test' " + q,
        "exiftool -s3 -Make -Comment " + q,
        "exiftool -n -j -Make -ImageWidth " + q,
        "exiftool -b -Comment " + q,
        "exiftool -s3 -Make '" + folder.Path("missing.jpg") + "'",
        "exiftool -if '$Make eq \"Other\"' -s3 -Make " + q,
        "exiftool -q -overwrite_original -Make= " + q,
        "exiftool -s3 -Make " + q,
    };
    for (const std::string& command : commands)
    {
        lumiotest::PeerResult kept;
        ASSERT_TRUE(lumiotest::RunExiftoolCommand(command, kept)) << command;
        const lumiotest::PeerResult afresh = Afresh(command, folder.path);
        EXPECT_EQ(kept.out, afresh.out) << command;
        EXPECT_EQ(kept.err, afresh.err) << command;
        EXPECT_EQ(kept.status, afresh.status) << command;
    }
}

TEST(TheKeptOpenExiftool, givesTheStatusAndOutputThroughTheFoldersHelpers)
{
    const lumiotest::TempFolder folder("exiftool-helpers");
    ASSERT_FALSE(folder.path.empty());
    const std::string jpeg = folder.Path("p.jpg");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 xc:white '" + jpeg + "'").c_str()), 0);
    EXPECT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -Model=Seven '" + jpeg + "'", /*quiet=*/true), 0);
    int status = -1;
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model '" + jpeg + "'", &status), "Seven\n");
    EXPECT_EQ(status, 0);
    // A missing file: exit status 1, as std::system gives it.
    const int missing = lumiotest::PeerSystem("exiftool -s3 -Model '" + folder.Path("none.jpg") + "'", true);
    ASSERT_TRUE(WIFEXITED(missing));
    EXPECT_EQ(WEXITSTATUS(missing), 1);
    // A command for the shell still runs there.
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model '" + jpeg + "' | tr S s", &status), "seven\n");
}
TEST(AShellCommand, losesItsRedirectionsToDevNullAndSplitsAtAndAndOnlyWhereEachPartIsPlain)
{
    struct Redirected
    {
        const char* command;
        const char* left;
        bool out, err;
    };
    const Redirected redirected[] = {
        {"exiftool -s3 x.jpg 2>/dev/null", "exiftool -s3 x.jpg", false, true},
        {"exiftool -s3 x.jpg >/dev/null 2>&1", "exiftool -s3 x.jpg", true, true},
        {"exiftool -s3 x.jpg 2>/dev/null >/dev/null", "exiftool -s3 x.jpg", true, true},
        {"exiftool -s3 x.jpg >/dev/null", "exiftool -s3 x.jpg", true, false},
        {"exiftool -s3 x.jpg 2>&1", "exiftool -s3 x.jpg 2>&1", false, false},
        {"exiftool -s3 x.jpg > out.txt", "exiftool -s3 x.jpg > out.txt", false, false},
    };
    for (const Redirected& r : redirected)
    {
        lumiotest::NullStreams dropped;
        EXPECT_EQ(lumiotest::WithoutNullRedirections(r.command, dropped), r.left) << r.command;
        EXPECT_EQ(dropped.out, r.out) << r.command;
        EXPECT_EQ(dropped.err, r.err) << r.command;
    }
    struct Joined
    {
        const char* command;
        std::vector<std::string> parts;
    };
    const Joined joined[] = {
        {"convert -size 8x8 xc:red 'a b.jpg' && exiftool -q -Make=Vor 'a b.jpg'",
         {"convert -size 8x8 xc:red 'a b.jpg'", "exiftool -q -Make=Vor 'a b.jpg'"}},
        {"exiftool -q -Make=Vor a.jpg && exiftool -s3 -Make a.jpg 2>/dev/null",
         {"exiftool -q -Make=Vor a.jpg", "exiftool -s3 -Make a.jpg 2>/dev/null"}},
        // The folder, the environment or the streams would change for what follows.
        {"cd /tmp && exiftool -s3 -Make a.jpg", {}},
        {"export TZ=UTC && exiftool -s3 -Make a.jpg", {}},
        {"convert a.png b.jpg && exiftool -b -Make b.jpg > make.txt", {}},
        // No exiftool, or no join outside the quotes.
        {"convert a.png b.jpg && cp b.jpg c.jpg", {}},
        {"exiftool '-Comment=this && that' a.jpg", {}},
    };
    for (const Joined& j : joined)
        EXPECT_EQ(lumiotest::JoinedPeerCommands(j.command), j.parts) << j.command;
}

TEST(TheKeptOpenExiftool, runsJoinedAndRedirectedCommandsAsTheShellDoes)
{
    const lumiotest::TempFolder folder("exiftool-joined");
    ASSERT_FALSE(folder.path.empty());
    const std::string jpeg = folder.Path("p q.jpg");
    const std::string q = "'" + jpeg + "'";
    // The picture is made and tagged in one joined command.
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert -size 8x8 xc:white " + q +
                                        " && exiftool -q -overwrite_original -Model=Seven " + q,
                                    /*quiet=*/false),
              0);
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model " + q), "Seven\n");
    // A failing first command: the exiftool after it never runs, and its
    // status is the command's.
    const int failed = lumiotest::PeerSystem("false && exiftool -q -overwrite_original -Model=Eight " + q, true);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 1);
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model " + q), "Seven\n");
    // An exiftool that fails stops the ones after it.
    const int missing = lumiotest::PeerSystem("exiftool -s3 -Model '" + folder.Path("none.jpg") +
                                                  "' && exiftool -q -overwrite_original -Model=Nine " + q,
                                              true);
    ASSERT_TRUE(WIFEXITED(missing));
    EXPECT_EQ(WEXITSTATUS(missing), 1);
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model " + q + " 2>/dev/null"), "Seven\n");
    // Output sent to /dev/null is none, with the run's status.
    int status = -1;
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model " + q + " >/dev/null", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -s3 -Model '" + folder.Path("none.jpg") + "' 2>/dev/null", &status),
              "");
    EXPECT_EQ(status, 1);
}
} // namespace exiftool_session_test
