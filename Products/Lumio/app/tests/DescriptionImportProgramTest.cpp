// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry and XDG folders of its own: a user imports the folder's
// "descript.ion" through the Catalog menu's Import Descriptions (Alt+C, D),
// types the file's path in the file dialog, leaves "Include the subfolders"
// clear, answers the question and closes the import dialog once it counted
// two descriptions; then imports again with the box ticked, which also
// takes the sub-folder's own file. After the program ended, the catalog
// holds the three captions (one in UTF-8). The captions imported go back
// out through Export Descriptions (Alt+C, X) into a new file and over the
// folder's own, in the file's format. With a second window open
// (File > New Window) the Catalog menu's Import Descriptions and Optimise
// the Catalog refuse to start.
#include "ShellTestSupport.h"
#include "ProgramCatalog.h"

#include "Products/Lumio/app/AppServices.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace description_import_program_test
{

using namespace shelltest;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kSample = "2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg";
const char* const kPhotograph = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr int kImportStatus = 17131; // the import dialog's count

class DescriptionImportProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        // Photographs whose pictures decode (the camera samples carry none).
        for (const char* name : {"pics/harbour.jpg", "pics/light house.jpg", "pics/day 2/boat.jpg"})
        {
            fs::create_directories(fs::path(Path(name)).parent_path());
            fs::copy_file(kPhotograph, Path(name));
        }
        std::ofstream(Path("pics/descript.ion"), std::ios::binary)
            << "HARBOUR.JPG At the harbour\n\"light house.jpg\" The lighthouse at dusk\nno-such.jpg Nobody\n";
        std::ofstream(Path("pics/day 2/descript.ion"), std::ios::binary) << "boat.jpg Käpt'n Jörg's boat\n";
    }
    std::string JournalText() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
    // A click in the middle of a control of the program.
    static void Click(HWND control)
    {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    }
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return text;
    }
    // Catalog, Import Descriptions; the path typed into the file dialog, its
    // check box ticked or not, Open; the question is answered by the
    // program's journal with its default button (OK). Returns the import
    // dialog's count text once it is done; the dialog is closed then.
    std::string Import(HWND browser, const std::string& path, bool subfolders)
    {
        EXPECT_TRUE(input::KeyClick(browser, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        EXPECT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        if (!menu.hwnd)
            return {};
        EXPECT_TRUE(input::TypeKeys(menu.hwnd, u"d"));
        // The file dialog: its name box and the check box below it.
        const input::RemoteWindowInfo fileDialog = input::WaitForRemoteWindow(
            browser,
            [](const input::RemoteWindowInfo& w)
            { return w.text == u"Import Descriptions" && !w.parent && win::GetRemoteDlgItem(w.hwnd, chx1); },
            kHangGuardMs);
        EXPECT_NE(fileDialog.hwnd, nullptr) << JournalText();
        if (!fileDialog.hwnd)
            return {};
        const HWND name = win::GetRemoteDlgItem(fileDialog.hwnd, edt1);
        const HWND box = win::GetRemoteDlgItem(fileDialog.hwnd, chx1);
        EXPECT_EQ(N(TextOf(name)), "*.ion");
        EXPECT_EQ(N(TextOf(box)), "Include the &subfolders");
        const std::string png =
            std::string(LUMIO_BINARY_DIR) + "/test-artifacts/import-descriptions-file-dialog.png";
        fs::create_directories(fs::path(png).parent_path());
        EXPECT_TRUE(win::RenderRemoteWindow(fileDialog.hwnd, png));
        // The name's text starts selected: typing replaces it.
        EXPECT_TRUE(input::TypeKeys(name, win32::Utf8ToUtf16(path)));
        if (subfolders)
            Click(box);
        // The click is the program's once it handled it.
        const LRESULT wanted = subfolders ? BST_CHECKED : BST_UNCHECKED;
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == wanted; }, kHangGuardMs));
        Click(win::GetRemoteDlgItem(fileDialog.hwnd, IDOK));
        // The import dialog, done once its Cancel says Close.
        const input::RemoteWindowInfo done = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.id == IDCANCEL && w.text == u"Close"; },
            kProcessHangGuardMs);
        EXPECT_NE(done.hwnd, nullptr) << JournalText();
        if (!done.hwnd)
            return {};
        const std::string count = N(TextOf(win::GetRemoteDlgItem(done.parent, kImportStatus)));
        Click(done.hwnd);
        const std::string line =
            "browser import descriptions " + std::string(subfolders ? "tree " : "folder ") + path;
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas(line); }, kProcessHangGuardMs)) << JournalText();
        return count;
    }
    // Catalog, Export Descriptions; the path typed into the save dialog
    // (its name box proposing "descript.ion"), Save; a file that is there
    // is replaced after the question, which the program's journal answers
    // with its default button (Yes).
    void Export(HWND browser, const std::string& path)
    {
        EXPECT_TRUE(input::KeyClick(browser, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        EXPECT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        if (!menu.hwnd)
            return;
        EXPECT_TRUE(input::TypeKeys(menu.hwnd, u"x"));
        const input::RemoteWindowInfo fileDialog = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Save As" && !w.parent && w.visible; },
            kProcessHangGuardMs);
        EXPECT_NE(fileDialog.hwnd, nullptr) << JournalText();
        if (!fileDialog.hwnd)
            return;
        const HWND name = win::GetRemoteDlgItem(fileDialog.hwnd, edt1);
        EXPECT_EQ(N(TextOf(name)), "descript.ion");
        const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/export-descriptions-save-dialog.png";
        fs::create_directories(fs::path(png).parent_path());
        EXPECT_TRUE(win::RenderRemoteWindow(fileDialog.hwnd, png));
        EXPECT_TRUE(input::TypeKeys(name, win32::Utf8ToUtf16(path)));
        EXPECT_TRUE(WaitFor([&] { return N(TextOf(name)) == path; }, kHangGuardMs));
        Click(win::GetRemoteDlgItem(fileDialog.hwnd, IDOK));
    }
    // Catalog > Embed Catalog Information (Alt+C, E).
    static bool ChooseEmbed(HWND browser)
    {
        EXPECT_TRUE(input::KeyClick(browser, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        EXPECT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        return menu.hwnd && input::TypeKeys(menu.hwnd, u"e");
    }
    // The same, its question looked at, answered OK; the summary once it shows, with its four counts
    // ("offered handled written failed").
    input::RemoteWindowInfo EmbedFromCatalogMenu(HWND browser, const std::function<void(HWND)>& lookAtQuestion,
                                                 std::string& counts)
    {
        if (!ChooseEmbed(browser))
            return {};
        const input::RemoteWindowInfo question = input::WaitForRemoteWindow(
            browser,
            [](const input::RemoteWindowInfo& w) { return w.text == u"Embed Catalog Information" && !w.parent; },
            kProcessHangGuardMs);
        EXPECT_NE(question.hwnd, nullptr) << JournalText();
        if (!question.hwnd)
            return {};
        lookAtQuestion(question.hwnd);
        Click(win::GetRemoteDlgItem(question.hwnd, IDOK));
        const input::RemoteWindowInfo summary = input::WaitForRemoteWindow(
            browser,
            [](const input::RemoteWindowInfo& w) { return w.text == u"Catalog Information Embedded" && !w.parent; },
            kProcessHangGuardMs);
        EXPECT_NE(summary.hwnd, nullptr) << JournalText();
        if (!summary.hwnd)
            return {};
        const auto field = [&](int id) { return N(TextOf(win::GetRemoteDlgItem(summary.hwnd, id))); };
        counts = field(21837) + " " + field(21814) + " " + field(21815) + " " + field(21817);
        return summary;
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The captions the catalog holds for the files, read after the program ended.
    std::map<std::string, std::string> CatalogCaptions(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(Path(name));
        std::map<std::string, std::string> captions;
        VisitProgramCatalog(App().GetCatalogFolder().c_str(), paths,
                            [&](const std::string& path, const DirEntryRefCountPtr& entry)
                            {
                                const std::string name = path.substr(Path("").size());
                                EXPECT_FALSE(entry.IsNull()) << name;
                                if (entry.IsNull())
                                    return;
                                EXPECT_NE(entry->GetAssetID(/*mode=*/1), 0) << name << " is in the catalog";
                                CWideString caption;
                                if (entry->GetCaption(caption, AccessReload) && caption.GetText())
                                    captions[name] = N(caption.GetText());
                            });
        return captions;
    }
    std::string program;
};
} // namespace

TEST_F(DescriptionImportProgram, aUserImportsAFolderThenItsTreeFromTheCatalogMenu)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            // The browser's title names the folder by its last name.
            return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid);
        },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(browser, nullptr);

    EXPECT_EQ(Import(browser, Path("pics/descript.ion"), /*subfolders=*/false),
              "2 descriptions were imported.");
    EXPECT_TRUE(FileJournalHas("message " + N(LoadAppString(1494).GetString()))) << "asked first";
    EXPECT_EQ(Import(browser, Path("pics/descript.ion"), /*subfolders=*/true),
              "Descriptions were imported from 2 folders.");

    EXPECT_EQ(ExitFromTray(pid), 0);
    ASSERT_TRUE(fs::exists(N(App().GetCatalogFolder().c_str()))) << N(App().GetCatalogFolder().c_str());
    const std::map<std::string, std::string> expected = {{"pics/harbour.jpg", "At the harbour"},
                                                         {"pics/light house.jpg", "The lighthouse at dusk"},
                                                         {"pics/day 2/boat.jpg", "Käpt'n Jörg's boat"}};
    EXPECT_EQ(CatalogCaptions({"pics/harbour.jpg", "pics/light house.jpg", "pics/day 2/boat.jpg"}), expected)
        << JournalText();
}

// The captions imported go out again through Export Descriptions: into a
// new file, the later name (without regard to case) first, a name with a
// space in quotes, each line ended by CR LF, the files' own names and no
// line for a file without a caption or one that is not there; then over the
// folder's own file after the question, its content replaced.
TEST_F(DescriptionImportProgram, aUserExportsTheImportedCaptionsBackIntoADescriptionFile)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(Import(browser, Path("pics/descript.ion"), /*subfolders=*/false), "2 descriptions were imported.");
    const std::string written = "\"light house.jpg\" The lighthouse at dusk\r\nharbour.jpg At the harbour\r\n";
    for (const std::string& target : {Path("pics/out.ion"), Path("pics/descript.ion")})
    {
        SCOPED_TRACE(target);
        Export(browser, target);
        ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser export descriptions " + target + " 2"); },
                            kProcessHangGuardMs))
            << JournalText();
        EXPECT_EQ(Bytes(target), written);
    }
    EXPECT_NE(JournalText().find("message descript.ion already exists."), std::string::npos) << JournalText();

    EXPECT_EQ(ExitFromTray(pid), 0);
}

// The captions imported live in the catalog alone until the user embeds
// them: Catalog > Embed Catalog Information (Alt+C, E) asks about the two
// files waiting, OK writes them (the progress, then the summary: two
// offered, two written, none failed, rendered), and the JPEGs then carry
// their captions in their XMP as exiftool reads them; asked again,
// nothing waits.
TEST_F(DescriptionImportProgram, aUserEmbedsTheImportedCaptionsIntoTheFilesFromTheCatalogMenu)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_EQ(Import(browser, Path("pics/descript.ion"), /*subfolders=*/false), "2 descriptions were imported.");
    const auto caption = [&](const std::string& name) {
        const std::string out = Path("exif.txt");
        EXPECT_EQ(std::system(("exiftool -s3 -XMP:Caption '" + Path(name) + "' > '" + out + "'").c_str()),
                  0);
        std::string text = Bytes(out);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    };
    EXPECT_EQ(caption("pics/harbour.jpg"), "") << "not in the file before";
    std::string counts;
    const input::RemoteWindowInfo summary = EmbedFromCatalogMenu(
        browser,
        [&](HWND question) {
            EXPECT_EQ(N(TextOf(win::GetRemoteDlgItem(question, 21582))),
                      "2 files hold catalog information they do not carry yet: write it into them now?");
            EXPECT_TRUE(win::RenderRemoteWindow(question,
                                                std::string(LUMIO_BINARY_DIR) + "/test-artifacts/embed-question.png"));
        },
        counts);
    ASSERT_NE(summary.hwnd, nullptr) << JournalText();
    EXPECT_EQ(counts, "2 2* 2 0");
    EXPECT_TRUE(win::RenderRemoteWindow(summary.hwnd,
                                        std::string(LUMIO_BINARY_DIR) + "/test-artifacts/embed-summary.png"));
    Click(win::GetRemoteDlgItem(summary.hwnd, IDOK));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser embed wrote 2 of 2 failed 0"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(caption("pics/harbour.jpg"), "At the harbour");
    EXPECT_EQ(caption("pics/light house.jpg"), "The lighthouse at dusk");
    EXPECT_EQ(caption("pics/day 2/boat.jpg"), "") << "its caption was never imported";
    // Written, the files wait no more: the command tells so.
    ChooseEmbed(browser);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("message " + N(LoadAppString(21601).GetString())); },
                        kProcessHangGuardMs))
        << JournalText();

    EXPECT_EQ(ExitFromTray(pid), 0);
}

// A file that cannot take the information (a ".jpg" that holds no
// picture) fails: the summary counts it, its Error Log button opens the
// list of the failed files, and Save writes the log where the user types,
// as UTF-16 text with ".txt" added: the columns under their titles, the
// file's name, its error and its folder.
TEST_F(DescriptionImportProgram, aUserSavesTheErrorLogOfAFileTheEmbeddingCouldNotWrite)
{
    std::ofstream(Path("pics/broken.jpg"), std::ios::binary) << "no picture in here";
    std::ofstream(Path("pics/descript.ion"), std::ios::binary)
        << "HARBOUR.JPG At the harbour\nbroken.jpg Never written\n";
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_EQ(Import(browser, Path("pics/descript.ion"), /*subfolders=*/false), "2 descriptions were imported.");
    std::string counts;
    const input::RemoteWindowInfo summary = EmbedFromCatalogMenu(browser, [](HWND) {}, counts);
    ASSERT_NE(summary.hwnd, nullptr) << JournalText();
    EXPECT_EQ(counts, "2 2* 1 1");
    const input::RemoteWindowInfo logButton = input::WaitForRemoteWindow(
        browser, [&](const input::RemoteWindowInfo& w) { return w.parent == summary.hwnd && w.id == 21820; },
        kProcessHangGuardMs);
    ASSERT_NE(logButton.hwnd, nullptr);
    EXPECT_TRUE(logButton.enabled);
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(summary.hwnd, artifacts + "embed-summary-failed.png"));
    Click(logButton.hwnd);
    const input::RemoteWindowInfo log = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Embedding Errors" && !w.parent && w.visible; },
        kProcessHangGuardMs);
    ASSERT_NE(log.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(log.hwnd, artifacts + "embed-error-log.png"));
    Click(win::GetRemoteDlgItem(log.hwnd, 21818));
    const input::RemoteWindowInfo saveDialog = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Save As" && !w.parent && w.visible; },
        kProcessHangGuardMs);
    ASSERT_NE(saveDialog.hwnd, nullptr) << JournalText();
    const HWND name = win::GetRemoteDlgItem(saveDialog.hwnd, edt1);
    const std::string saved = Path("embedding errors");
    EXPECT_TRUE(input::TypeKeys(name, win32::Utf8ToUtf16(saved)));
    EXPECT_TRUE(WaitFor([&] { return N(TextOf(name)) == saved; }, kHangGuardMs));
    Click(win::GetRemoteDlgItem(saveDialog.hwnd, IDOK));
    // Written once the save dialog is gone.
    ASSERT_TRUE(WaitFor(
        [&] {
            return fs::exists(saved + ".txt") &&
                   input::ShownRemoteWindows(browser, [](const input::RemoteWindowInfo& w) {
                       return w.text == u"Save As" && !w.parent;
                   }).empty();
        },
        kProcessHangGuardMs))
        << JournalText();
    Click(win::GetRemoteDlgItem(log.hwnd, IDOK));
    Click(win::GetRemoteDlgItem(summary.hwnd, IDOK));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser embed wrote 1 of 2 failed 1"); }, kProcessHangGuardMs))
        << JournalText();

    // UTF-16 little-endian with its mark: the titles, the rule, the file.
    const std::string bytes = Bytes(saved + ".txt");
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = text.find(u"\r\n", at);
        lines.push_back(N(text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at)));
        at = end == std::u16string::npos ? text.size() : end + 2;
    }
    ASSERT_EQ(lines.size(), 4u) << N(text);
    EXPECT_EQ(lines[0].rfind("File", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Error"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '=')) << "the rule as long as the padded columns";
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].rfind("broken.jpg ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[3].size(), lines[0].size());
    EXPECT_EQ(lines[3].substr(lines[3].size() - Path("pics").size()), Path("pics")) << lines[3];
    EXPECT_EQ(lines[0].find("Folder"), lines[3].size() - Path("pics").size()) << "the folder under its title";

    EXPECT_EQ(ExitFromTray(pid), 0);
}

// With a second browser open (File > New Window), the Catalog menu's long
// commands, chosen in the second, stop before anything: Import Descriptions opens no file dialog
// and Optimise the Catalog does not optimise; each tells the user to close
// the other windows.
TEST_F(DescriptionImportProgram, theCatalogCommandsRefuseWhileASecondWindowIsOpen)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(input::KeyClick(browser, 'N', input::kControl));
    const input::RemoteWindowInfo second = input::WaitForRemoteWindow(
        browser, [&](const input::RemoteWindowInfo& w) {
            return w.className == LUMIO_BROWSER_CLASS && w.hwnd != browser && !w.parent && w.visible;
        },
        kProcessHangGuardMs);
    ASSERT_NE(second.hwnd, nullptr) << "no second browser\n" << JournalText();
    const std::string refusal = "message " + N(LoadAppString(1508).GetString());
    // The menu of the window in front, the second.
    const auto catalogMenu = [&](const char16_t* key) {
        ASSERT_TRUE(input::KeyClick(second.hwnd, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, key));
    };
    const auto refusals = [&] {
        int count = 0;
        for (const std::string& line : FileJournal())
            count += line == refusal ? 1 : 0;
        return count;
    };
    catalogMenu(u"d");
    ASSERT_TRUE(WaitFor([&] { return refusals() == 1; }, kProcessHangGuardMs)) << JournalText();
    catalogMenu(u"o");
    ASSERT_TRUE(WaitFor([&] { return refusals() == 2; }, kProcessHangGuardMs)) << JournalText();
    const std::string journal = JournalText();
    EXPECT_EQ(journal.find("browser optimise"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("browser import descriptions"), std::string::npos) << journal;

    EXPECT_EQ(ExitFromTray(pid), 0);
}

} // namespace description_import_program_test
