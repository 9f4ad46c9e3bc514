// Associations checked with the desktop's own tools: xdg-mime (xdg-utils)
// reads the defaults back and desktop-file-validate (desktop-file-utils)
// checks the entry.
#include "Platform/shellbridge/Shellbridge.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace shellbridge_test {

namespace
{
// Sets up a throwaway desktop for each test: a temporary folder stands in for the home, config and
// data folders through the XDG variables, which both the code under test and the desktop tools it
// is checked with inherit. Tests call the library through Verify and Perform or directly, then
// read the written files back or ask the tools through Run. Since the environment belongs to the
// whole process, TearDown has to put it back before the next test starts.
class Associations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = lumiotest::MakeTempFolder("assoc");
        // A fatal failure here ends SetUp before the environment is touched. With an empty root
        // the paths below would start at the top of the real file system, such as "/config".
        ASSERT_FALSE(root.empty());
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "HOME"})
        {
            const char* old = std::getenv(v);
            // The old value is copied before the first setenv of that name. An unset variable is
            // stored as an empty string, which TearDown turns back into unset.
            saved.emplace_back(v, old ? old : "");
        }
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root + "/etc-xdg").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root + "/share").c_str(), 1);
        ::mkdir((root + "/bin dir").c_str(), 0755);
        // The space in "bin dir" makes the path need quoting in an Exec line. Only the folder is
        // created; no program file is put there.
        program = root + "/bin dir/LumioGL12";
        Write(root + "/Lumio12.sip",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<associations>\n"
              "  <application name=\"Lumio Glance\" comment=\"Quick picture viewer\" categories=\"Graphics;Viewer;\"/>\n"
              "  <type mime=\"image/jpeg\"/>\n"
              "  <type mime=\"image/png\"/>\n"
              "  <type mime=\"image/tiff\"/>\n"
              "</associations>\n");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        // The single quotes hold only while root itself contains none. Paths under it may: one
        // test uses "it's" in the program path, but never creates it.
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // Creates the parent folders and replaces a file that is already there. The path must contain
    // a '/', because what precedes the last one is taken as the folder.
    static void Write(const std::string& path, const std::string& text)
    {
        std::string folder = path.substr(0, path.find_last_of('/'));
        std::system(("mkdir -p '" + folder + "'").c_str());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a tool or the library reads it.
        std::ofstream(path) << text;
    }
    // Gives an empty string for a missing file as well as for an empty one, so tests that need the
    // difference use stat or check for emptiness first.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a desktop tool; its exit code and output.
    static int Run(const std::string& command, std::string& output)
    {
        output.clear();
        // Error output is merged into the same pipe, so an empty output means the tool complained
        // on neither stream.
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        if (!pipe)
            return -1;
        char buffer[512];
        // Reading to the end before pclose keeps a talkative tool from blocking on a full pipe.
        // Lines longer than the buffer arrive in pieces and are joined again.
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = ::pclose(pipe);
        // A tool ended by a signal has no exit code and gives -1, the same as a pipe that could
        // not be opened.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // An empty argument selects the association file SetUp wrote. The program comes from the
    // member, so a test can change it before calling.
    int Verify(const std::string& sip = "")
    {
        // A start value other than 0 or 1 reveals an overwrite with either of them.
        DWORD value = 7;
        // The converted strings are temporaries that live until the whole call has ended, which
        // keeps the c_str pointers valid during it.
        const int r = Brx_VerifyAssociations_XMLFile(win32::Utf8ToUtf16(sip.empty() ? root + "/Lumio12.sip" : sip).c_str(),
                                                     0, win32::Utf8ToUtf16(program).c_str(), &value);
        EXPECT_EQ(value, 7u) << "the value is left as it was";
        return r;
    }
    int Perform(const std::string& sip = "")
    {
        DWORD value = 1;
        return Brx_PerformAssociations_XMLFile(win32::Utf8ToUtf16(sip.empty() ? root + "/Lumio12.sip" : sip).c_str(), 0,
                                               win32::Utf8ToUtf16(program).c_str(), &value);
    }
    std::string root, program;
    std::vector<std::pair<std::string, std::string>> saved;
};
} // namespace

TEST_F(Associations, performMakesTheViewerTheDefaultThatXdgMimeAndVerifySee)
{
    EXPECT_EQ(Verify(), BRX_NOT_ASSOCIATED);
    ASSERT_EQ(Perform(), BRX_OK);
    std::string out;
    for (const char* type : {"image/jpeg", "image/png", "image/tiff"})
    {
        ASSERT_EQ(Run(std::string("xdg-mime query default ") + type, out), 0) << out;
        EXPECT_EQ(out, "LumioGL12.desktop\n") << type;
    }
    const std::string entry = root + "/data/applications/LumioGL12.desktop";
    EXPECT_EQ(Run("desktop-file-validate '" + entry + "'", out), 0) << out;
    // Stricter than the exit code, since the validator can print hints and still exit with 0.
    EXPECT_EQ(out, "") << "no errors and no hints";
    // The quotes enclose the path only; %f stays outside them so the desktop still replaces it
    // with the picked file.
    EXPECT_NE(Read(entry).find("Exec=\"" + root + "/bin dir/LumioGL12\" %f\n"), std::string::npos) << Read(entry);
    // The types keep the order of the association file, and the list ends with a semicolon.
    EXPECT_NE(Read(entry).find("MimeType=image/jpeg;image/png;image/tiff;\n"), std::string::npos);
    EXPECT_EQ(Verify(), BRX_OK);
}

TEST_F(Associations, performKeepsEveryOtherLineOfTheUsersList)
{
    Write(root + "/config/mimeapps.list", "[Added Associations]\nimage/jpeg=gimp.desktop;\n\n"
                                          "[Default Applications]\ntext/plain=gedit.desktop;\nimage/png=eog.desktop;\n"
                                          "\n[Removed Associations]\nimage/gif=old.desktop;\n");
    // text/plain needs a real entry behind it, or the later xdg-mime query would have no
    // gedit.desktop to find.
    Write(root + "/data/applications/gedit.desktop",
          "[Desktop Entry]\nType=Application\nName=Edit\nExec=gedit %f\nMimeType=text/plain;\n");
    ASSERT_EQ(Perform(), BRX_OK);
    // The old image/png line goes, and the three new lines follow text/plain at the end of the
    // section, before its blank line. The jpeg line under Added Associations survives because only
    // the defaults section is edited.
    EXPECT_EQ(Read(root + "/config/mimeapps.list"),
              "[Added Associations]\nimage/jpeg=gimp.desktop;\n\n"
              "[Default Applications]\ntext/plain=gedit.desktop;\n"
              "image/jpeg=LumioGL12.desktop;\nimage/png=LumioGL12.desktop;\nimage/tiff=LumioGL12.desktop;\n"
              "\n[Removed Associations]\nimage/gif=old.desktop;\n");
    std::string out;
    Run("xdg-mime query default text/plain", out);
    EXPECT_EQ(out, "gedit.desktop\n");
    EXPECT_EQ(Verify(), BRX_OK);
}

TEST_F(Associations, verifyNoticesAnotherDefaultOrAMissingEntry)
{
    ASSERT_EQ(Perform(), BRX_OK);
    std::string out;
    // The user picks another program for one type with the desktop's tool.
    Write(root + "/data/applications/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
                                                     "MimeType=image/png;\n");
    ASSERT_EQ(Run("xdg-mime default other.desktop image/png", out), 0) << out;
    EXPECT_EQ(Verify(), BRX_NOT_ASSOCIATED);
    ASSERT_EQ(Perform(), BRX_OK);
    EXPECT_EQ(Verify(), BRX_OK);
    // The list still names the viewer for all three types, so the missing entry alone must turn
    // the answer.
    std::remove((root + "/data/applications/LumioGL12.desktop").c_str());
    EXPECT_EQ(Verify(), BRX_NOT_ASSOCIATED);
}

TEST_F(Associations, aDamagedOrEmptyFileChangesNothing)
{
    // A null text means the file is never written, which covers a missing file. The last case has
    // a line break inside a type, which copied as it stands would add an Exec line of its own to
    // the entry, and a type without a slash.
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"none.sip", nullptr},
        {"broken.sip", "<associations><type mime=\"image/jpeg\">"},
        {"other-root.sip", "<types><type mime=\"image/jpeg\"/></types>"},
        {"no-types.sip", "<associations><application name=\"x\"/></associations>"},
        {"bad-type.sip", "<associations><type mime=\"image/jpeg\nExec=evil\"/><type mime=\"x\"/></associations>"},
    };
    for (const auto& c : cases)
    {
        const std::string path = root + "/" + c.name;
        if (c.text)
            Write(path, c.text);
        EXPECT_EQ(Perform(path), BRX_BAD_FILE) << c.name;
        EXPECT_EQ(Verify(path), BRX_BAD_FILE) << c.name;
    }
    struct stat st;
    // Checked once after the loop: a file left behind by any of the cases would still be there.
    EXPECT_NE(::stat((root + "/config/mimeapps.list").c_str(), &st), 0);
    EXPECT_NE(::stat((root + "/data/applications/LumioGL12.desktop").c_str(), &st), 0);
}

TEST_F(Associations, aProgramPathWithShellCharactersStaysOneArgument)
{
    // Each special character is treated differently: the single quote stays as it is inside double
    // quotes, '"' and '$' get a backslash that is then doubled, and '%' becomes "%%". In the file,
    // $HOME therefore reads \\$HOME.
    program = root + "/bin dir/it's \"$HOME\" 100%/LumioGL12.exe";
    ASSERT_EQ(Perform(), BRX_OK);
    const std::string entry = root + "/data/applications/LumioGL12.desktop";
    std::string out;
    EXPECT_EQ(Run("desktop-file-validate '" + entry + "'", out), 0) << out;
    // The desktop runs the file itself: the ".exe" of the name is dropped.
    EXPECT_NE(Read(entry).find("Exec=\"" + root + "/bin dir/it's \\\\\"\\\\$HOME\\\\\" 100%%/LumioGL12\" %f"),
              std::string::npos)
        << Read(entry);
    EXPECT_EQ(Verify(), BRX_OK);
}

TEST_F(Associations, registerOffersTheViewerForItsTypesWithoutTakingTheDefaults)
{
    std::string out;
    // xdg-mime answers a default only when its program is installed: "cat" is.
    Write(root + "/data/applications/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=cat %f\n"
                                                     "MimeType=image/png;\n");
    ASSERT_EQ(Run("xdg-mime default other.desktop image/png", out), 0) << out;
    const std::string before = Read(root + "/config/mimeapps.list");
    // If both readings were empty, the later comparison with this copy would pass without proving
    // anything.
    ASSERT_FALSE(before.empty());

    // The state is kept across the calls below, which is what lets a later call find that nothing
    // changed.
    BRX_REGISTRATION_STATE state{}, previous{};
    const std::u16string sip = win32::Utf8ToUtf16(root + "/Lumio12.sip");
    const std::u16string viewer = win32::Utf8ToUtf16(root + "/bin dir/LumioGL12.exe");
    auto registerTypes = [&] {
        return RegisterNewFileExtensions(&state, &previous, sip.c_str(), u"Lumio\\120", viewer.c_str(), nullptr,
                                         u"/nowhere/Lumio12.chm");
    };
    ASSERT_EQ(registerTypes(), BRX_OK);
    EXPECT_EQ(state.writes, 1u);
    EXPECT_EQ(state.typeCount, 3u);

    const std::string entry = root + "/data/applications/LumioGL12.desktop";
    EXPECT_EQ(Run("desktop-file-validate '" + entry + "'", out), 0) << out;
    EXPECT_NE(Read(entry).find("Exec=\"" + root + "/bin dir/LumioGL12\" %f\n"), std::string::npos) << Read(entry);
    // The desktop database lists the viewer for each type ...
    const std::string cache = Read(root + "/data/applications/mimeinfo.cache");
    for (const char* type : {"image/jpeg", "image/png", "image/tiff"})
    {
        const std::string line = std::string(type) + "=";
        // The leading line break ties the match to the start of a line. The text from there to the
        // next break is then one type's whole list, which for image/png may also name
        // other.desktop, so the viewer is searched for anywhere in it.
        const auto at = cache.find("\n" + line);
        ASSERT_NE(at, std::string::npos) << type << "\n" << cache;
        EXPECT_NE(cache.substr(at, cache.find('\n', at + 1) - at).find("LumioGL12.desktop"), std::string::npos) << type;
    }
    // ... but the user's defaults stay as they were.
    EXPECT_EQ(Read(root + "/config/mimeapps.list"), before);
    ASSERT_EQ(Run("xdg-mime query default image/png", out), 0) << out;
    EXPECT_EQ(out, "other.desktop\n");
    // Being offered for a type is not enough for Verify, which asks for the defaults.
    EXPECT_EQ(Verify(), BRX_NOT_ASSOCIATED);

    // Nothing changed: the entry is not written again.
    ASSERT_EQ(registerTypes(), BRX_OK);
    EXPECT_EQ(state.writes, 1u);
    // A new type in the file: the entry and the database follow.
    Write(root + "/Lumio12.sip", "<associations><application name=\"Lumio Glance\"/>"
                                 "<type mime=\"image/jpeg\"/><type mime=\"image/webp\"/></associations>");
    ASSERT_EQ(registerTypes(), BRX_OK);
    // The write count adds up over the calls, 1 to 2, while the type count describes the current
    // file only and drops from 3 to 2.
    EXPECT_EQ(state.writes, 2u);
    EXPECT_EQ(state.typeCount, 2u);
    EXPECT_NE(Read(entry).find("MimeType=image/jpeg;image/webp;\n"), std::string::npos) << Read(entry);
    EXPECT_NE(Read(root + "/data/applications/mimeinfo.cache").find("image/webp=LumioGL12.desktop"), std::string::npos);
}

TEST_F(Associations, registerWithoutAUsableFileWritesNothing)
{
    BRX_REGISTRATION_STATE state{}, previous{};
    const std::u16string viewer = win32::Utf8ToUtf16(program);
    // SetUp's file lies in root, but the program's folder is "bin dir" below it, so the bare name
    // finds nothing there.
    EXPECT_EQ(RegisterNewFileExtensions(&state, &previous, u"Lumio12.sip", u"Lumio\\120", viewer.c_str(), nullptr, nullptr),
              BRX_BAD_FILE)
        << "the bare name, when no file lies beside the program";
    const std::u16string sip = win32::Utf8ToUtf16(root + "/Lumio12.sip");
    // Here the file is good and the viewer is null, which gives the same answer.
    EXPECT_EQ(RegisterNewFileExtensions(&state, &previous, sip.c_str(), u"Lumio\\120", nullptr, nullptr, nullptr),
              BRX_BAD_FILE);
    EXPECT_EQ(state.writes, 0u);
    struct stat st;
    EXPECT_NE(::stat((root + "/data/applications/LumioGL12.desktop").c_str(), &st), 0);
}

using Autostart = Associations;

TEST_F(Autostart, entryRunsTheProgramByItsFullPathAndPassesTheValidator)
{
    // Combines a space, '$', '"' and '%' in the program's name, so one Exec line exercises all the
    // quoting rules.
    const std::string tricky = root + "/bin dir/Port$Watcher \"100%\"";
    shellbridge::AutostartEntry entry{u"Port Watcher", win32::Utf8ToUtf16(tricky), {u"-autorun"}, u"Watches devices"};
    ASSERT_TRUE(shellbridge::WriteAutostartEntry(entry));
    const std::string path = root + "/config/autostart/Port Watcher.desktop";
    // The entry's name becomes the file name unchanged, space included.
    EXPECT_EQ(shellbridge::AutostartEntryPath(u"Port Watcher"), path);
    const std::string text = Read(path);
    EXPECT_NE(text.find("Name=Port Watcher\n"), std::string::npos) << text;
    // Quoted, with '$' and '"' escaped inside the quotes and the escapes
    // doubled as a desktop-entry string; '%' doubled.
    EXPECT_NE(text.find("Exec=\"" + root + "/bin dir/Port\\\\$Watcher \\\\\"100%%\\\\\"\" \"-autorun\"\n"),
              std::string::npos)
        << text;
    std::string out;
    EXPECT_EQ(Run("desktop-file-validate '" + path + "'", out), 0) << out;
    EXPECT_TRUE(out.empty()) << out;
}

TEST_F(Autostart, deleteRemovesTheEntryAndToleratesAMissingOne)
{
    ASSERT_TRUE(shellbridge::WriteAutostartEntry({u"Lens Watcher", u"/opt/x/Portwatch", {}, u""}));
    struct stat st;
    const std::string path = root + "/config/autostart/Lens Watcher.desktop";
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(shellbridge::DeleteAutostartEntry(u"Lens Watcher"));
    EXPECT_NE(::stat(path.c_str(), &st), 0);
    // True means that no entry is left, not that one was removed, so callers can delete without
    // looking first.
    EXPECT_TRUE(shellbridge::DeleteAutostartEntry(u"Lens Watcher"));
}

TEST_F(Autostart, refusesRelativeProgramsAndNamesThatAreFolders)
{
    // A bare program name is refused even though its other fields are fine.
    EXPECT_FALSE(shellbridge::WriteAutostartEntry({u"Port Watcher", u"Portwatch", {u"-autorun"}, u""}));
    // Joined to the autostart folder, this name would put the entry one level up, in the config
    // folder. The program is an absolute path, so only the name can cause the refusal.
    EXPECT_FALSE(shellbridge::WriteAutostartEntry({u"../evil", u"/bin/true", {}, u""}));
    EXPECT_FALSE(shellbridge::DeleteAutostartEntry(u"../mimeapps"));
    // False sets an unusable name apart from a valid one without an entry, for which deleting
    // returns true.
    EXPECT_FALSE(shellbridge::DeleteAutostartEntry(u""));
}

} // namespace shellbridge_test
