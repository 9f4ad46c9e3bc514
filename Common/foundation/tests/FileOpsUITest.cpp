#include "Common/foundation/FileOpsUI.h"

#include "Common/foundation/MessageBoxes.h"
#include "LanguageModule.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::u16string Wide(const fs::path& p) { return win32::Utf8ToUtf16(p.string()); }

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder, message boxes recorded instead of shown, and the opener
// replaced by one that records its argument vectors and answers `result`.
class FileOpsUI : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("lumio-fileopsui-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir);
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        previousSpawner = fileops::SetShellSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            cursorWhileOpening = GetCursor();
            return result;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        fileops::SetShellSpawner(previousSpawner);
        fs::remove_all(dir);
    }

    // A regular file in the scratch folder, so that a folder below it cannot
    // be created.
    fs::path Blocker()
    {
        const fs::path file = dir / "blocker";
        std::ofstream(file) << "x";
        return file;
    }

    fs::path dir;
    std::vector<win::MessageBoxRequest> boxes;
    std::vector<std::vector<std::string>> spawned;
    INT_PTR result = 42;
    HCURSOR cursorWhileOpening = nullptr;
    win::MessageBoxAnswerer previousAnswerer;
    fileops::ShellSpawner previousSpawner;
};
} // namespace

TEST_F(FileOpsUI, createFolderOrReportMakesEveryLevelWithoutABox)
{
    const fs::path wide = dir / "a" / "b" / "c";
    const fs::path narrow = dir / "n" / "m";
    EXPECT_TRUE(CreateFolderOrReport(Wide(wide).c_str(), FALSE));
    EXPECT_TRUE(CreateFolderOrReport(narrow.string().c_str(), FALSE));
    EXPECT_TRUE(fs::is_directory(wide));
    EXPECT_TRUE(fs::is_directory(narrow));
    // A folder that already exists is fine too.
    EXPECT_TRUE(CreateFolderOrReport(Wide(wide).c_str(), FALSE));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileOpsUI, createFolderOrReportShowsTheFailureUnlessQuiet)
{
    const fs::path target = Blocker() / "sub";
    struct Case
    {
        bool narrow;
        BOOL quiet;
        std::size_t boxes;
    };
    const Case cases[] = {{false, FALSE, 1}, {false, TRUE, 0}, {true, FALSE, 1}, {true, TRUE, 0}};
    for (const auto& c : cases)
    {
        boxes.clear();
        SetLastError(0);
        const bool ok = c.narrow ? CreateFolderOrReport(target.string().c_str(), c.quiet)
                                 : CreateFolderOrReport(Wide(target).c_str(), c.quiet);
        EXPECT_FALSE(ok) << c.narrow << c.quiet;
        EXPECT_NE(GetLastError(), 0u) << c.narrow << c.quiet;
        ASSERT_EQ(boxes.size(), c.boxes) << c.narrow << c.quiet;
        if (c.boxes)
        {
            EXPECT_EQ(boxes[0].caption, u"New Folder Failed");
            EXPECT_FALSE(boxes[0].text.empty());
            EXPECT_EQ(boxes[0].owner, nullptr);
        }
    }
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileOpsUI, createFolderOrReportResourceTitlesTheBoxWithItsString)
{
    LanguageModule lang{"string 3001 \"The folder could not be created.\"\n"};
    const fs::path good = dir / "x" / "y";
    EXPECT_TRUE(CreateFolderOrReportResource(Wide(good).c_str(), lang.module, nullptr));
    EXPECT_TRUE(fs::is_directory(good));
    EXPECT_TRUE(boxes.empty());

    const fs::path bad = Blocker() / "sub";
    EXPECT_FALSE(CreateFolderOrReportResource(Wide(bad).c_str(), lang.module, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"The folder could not be created.");
    EXPECT_FALSE(boxes[0].text.empty());
}

TEST_F(FileOpsUI, writeResourceToFileCopiesTheRawDataExactly)
{
    std::string blob;
    for (int i = 0; i < 700; ++i)
        blob += static_cast<char>((i * 37 + 11) & 0xff); // every byte value, zeros included
    const fs::path source = dir / "table.bin";
    std::ofstream(source, std::ios::binary) << blob;
    LanguageModule lang{"rcdata 503 \"" + source.string() + "\"\n"};

    const fs::path out = dir / "out.bin";
    std::ofstream(out) << "old contents that must go";
    EXPECT_TRUE(WriteResourceToFile(Wide(out).c_str(), lang.module, 503));
    EXPECT_EQ(ReadAll(out), blob);
}

TEST_F(FileOpsUI, writeResourceToFileFailsForAMissingResourceOrAnUncreatableFile)
{
    const fs::path source = dir / "table.bin";
    std::ofstream(source, std::ios::binary) << "data";
    LanguageModule lang{"rcdata 503 \"" + source.string() + "\"\n"};

    // The file is created (and emptied) before the resource is looked up.
    const fs::path out = dir / "out.bin";
    std::ofstream(out) << "old";
    EXPECT_FALSE(WriteResourceToFile(Wide(out).c_str(), lang.module, 504));
    EXPECT_NE(GetLastError(), 0u);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);

    const fs::path nowhere = dir / "missing" / "out.bin";
    EXPECT_FALSE(WriteResourceToFile(Wide(nowhere).c_str(), lang.module, 503));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(FileOpsUI, openWithShellHandsAFileToTheOpenerAsOneArgument)
{
    const fs::path file = dir / "a picture; rm -rf $HOME.jpg";
    std::ofstream(file) << "x";
    EXPECT_TRUE(OpenWithShell(nullptr, Wide(file).c_str()));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", file.string()}));
}

TEST_F(FileOpsUI, openWithShellMakesARelativeNameAbsoluteSoItCannotPassForAnOption)
{
    std::ofstream(dir / "--help") << "x";
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const bool ok = OpenWithShell(nullptr, u"--help");
    fs::current_path(before);
    EXPECT_TRUE(ok);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", (dir / "--help").string()}));
}

TEST_F(FileOpsUI, openWithShellPassesOnlyWebAndMailAddresses)
{
    struct Case
    {
        std::string target;
        bool opened;
        DWORD error; // when refused
    };
    const Case cases[] = {
        {"http://www.vorsystems.example/lumio", true, 0},
        {"https://www.vorsystems.example/help?topic=curves&x=1", true, 0},
        {"HTTPS://www.vorsystems.example/", true, 0},
        {"mailto:support@vorsystems.example", true, 0},
        {"file:///etc/passwd", false, ERROR_ACCESS_DENIED},
        {"javascript:alert(1)", false, ERROR_ACCESS_DENIED},
        {"ftp://www.vorsystems.example/", false, ERROR_ACCESS_DENIED},
        {"smb://server/share", false, ERROR_ACCESS_DENIED},
        {"http://www.vorsystems.example/a b", false, ERROR_ACCESS_DENIED},
        {"http://www.vorsystems.example/\n--help", false, ERROR_ACCESS_DENIED},
        {"--help", false, ERROR_FILE_NOT_FOUND},
        {"no-such-picture.jpg", false, ERROR_FILE_NOT_FOUND},
        {"", false, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        spawned.clear();
        SetLastError(0);
        EXPECT_EQ(OpenWithShell(nullptr, win32::Utf8ToUtf16(c.target).c_str()), c.opened) << c.target;
        if (c.opened)
        {
            ASSERT_EQ(spawned.size(), 1u) << c.target;
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.target}));
        }
        else
        {
            EXPECT_TRUE(spawned.empty()) << c.target;
            EXPECT_EQ(GetLastError(), c.error) << c.target;
        }
    }
    EXPECT_FALSE(OpenWithShell(nullptr, nullptr));
    EXPECT_TRUE(spawned.empty());
}

TEST_F(FileOpsUI, openWithShellSucceedsOnlyAboveThirtyTwo)
{
    const struct
    {
        INT_PTR result;
        bool ok;
    } cases[] = {{33, true}, {32, false}, {31, false}, {2, false}, {0, false}};
    for (const auto& c : cases)
    {
        result = c.result;
        EXPECT_EQ(OpenWithShell(nullptr, u"https://www.vorsystems.example/"), c.ok) << c.result;
    }
}

TEST_F(FileOpsUI, openWithShellShowsTheWaitCursorAndRestoresThePreviousOne)
{
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    SetCursor(hand);
    OpenWithShell(nullptr, u"https://www.vorsystems.example/");
    EXPECT_EQ(cursorWhileOpening, LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(GetCursor(), hand);

    SetCursor(nullptr);
    OpenWithShell(nullptr, u"https://www.vorsystems.example/");
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));

    // A refused target restores the cursor as well.
    SetCursor(hand);
    EXPECT_FALSE(OpenWithShell(nullptr, u"file:///etc/passwd"));
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(FileOpsUI, openResourceLinkOpensTheLoadedAddress)
{
    LanguageModule lang{"string 120 \"https://www.vorsystems.example/lumio/help\"\n"
                        "string 121 \"file:///etc/shadow\"\n"};
    EXPECT_TRUE(OpenResourceLink(nullptr, 120, lang.module));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://www.vorsystems.example/lumio/help"}));

    EXPECT_FALSE(OpenResourceLink(nullptr, 121, lang.module));
    EXPECT_FALSE(OpenResourceLink(nullptr, 999, lang.module));
    EXPECT_EQ(spawned.size(), 1u);
}
