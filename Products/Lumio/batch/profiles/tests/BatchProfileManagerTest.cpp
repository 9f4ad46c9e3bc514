// The profile folder: the names of profile files, the folder under the
// user's data folder, saving (UTF-8 without byte-order mark, CR LF, a
// document xmllint accepts that reads back whole), loading (another root,
// an operation given twice), listing in any letter case, and the refusals
// that keep the current profile: a folder or file the process may not
// change (checked with the permission overrides of root dropped, in a
// child process), a missing file.
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace batch_profile_manager_test
{
namespace fs = std::filesystem;

// Reads in binary mode, so CR LF pairs and a byte-order mark reach the checks unchanged. A file
// that can't be opened gives an empty string, so the saving test asserts that there are bytes
// before it looks at them.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Folder order isn't fixed, so lists are compared sorted. The sort goes by byte value, which puts
// capitals before small letters: "Star*" comes before "b".
std::vector<std::string> Sorted(const CStringArray& names)
{
    std::vector<std::string> all;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        all.push_back(names[i].ToUtf8());
    std::sort(all.begin(), all.end());
    return all;
}

// Permission checks apply to this process from here on, also as root.
bool ObeyFilePermissions()
{
    // For a user other than root the file modes are taken to apply already, so there is nothing to
    // drop.
    if (::geteuid() != 0)
        return true;
    // Process id 0 means the calling thread. Version 3 of the interface spreads 64 capability bits
    // over two 32-bit records, hence the array of two below; a single one would be overrun by the
    // kernel.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // The present sets are read first, so that writing them back changes nothing but the bits
    // cleared below.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The number picks the record and the bit in it: CAP_DAC_OVERRIDE is 1, so 1 / 32 gives record
    // 0 and 1 % 32 gives the mask 1u << 1. The permitted set stays as it was; file access checks
    // look at the effective one.
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    // With CAP_FOWNER gone the process can still change the modes of files it owns, and the
    // refusal checks depend on that when they switch the folder between read-only and writable.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Gives each test an empty profile folder of its own, English program texts and an answerer that
// takes message boxes without a user. SetUp replaces process-wide settings, and TearDown puts the
// message box answerer and the resource module back, so a test must not keep a pointer into the
// module.
class AProfileFolder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateDIBFactory();
        // The plug-in manager serves the whole process. When it can already decode PNG files, a
        // scan has been done, and it is not repeated.
        if (!GetPlugInManager().CanDecodeExtensionOf(u"x.png"))
        {
            // The program folder is the parent of the plug-in folder, found by cutting at the last
            // slash: "/opt/x/PlugIns" gives "/opt/x". The define must therefore not end in a
            // slash, or the cut would give the plug-in folder itself.
            const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
            GetPlugInManager().SetProgramFolder(
                CString(installed.substr(0, installed.find_last_of('/')).c_str()).GetString());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            GetPlugInManager().Initialize(info);
            GetPlugInManager().ScanPlugIns(PLUGIN_ALL_KINDS);
        }
    }
    void SetUp() override
    {
        win::test::InitGui();
        ::setenv("LANG", "en_US.UTF-8", 1);
        // The settings are read again after LANG has changed; values read earlier would still
        // follow the user's own language.
        ReloadUserRegionalSettings();
        texts = win::LoadResourceModule(LUMIO_PROGRAM_RESOURCES);
        ASSERT_NE(texts, nullptr);
        // Kept so that TearDown can make it the default again before the test's module is freed.
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        // A death test's child works in its parent's folder.
        const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
        // The test program with process id 4100 uses "profile-folder-4100". A child it starts has
        // another id of its own, but its parent's id is 4100, so both arrive at the same path.
        root = fs::path(LUMIO_BINARY_DIR) /
               ("profile-folder-" + std::to_string(child ? ::getppid() : ::getpid()));
        folder = root / "Profile";
        // The child stops here, since the next lines would delete the folder its parent is using.
        // It installs its own message box answerer later, in RefusalsKeepTheCurrentProfile.
        if (child)
            return;
        // An earlier run with the same process id may have left files behind, and these would show
        // up in the listing tests.
        fs::remove_all(root);
        fs::create_directories(folder);
        // The lambda holds the fixture's address, so it has to be taken out again before the
        // fixture is destroyed; TearDown does that first.
        previousBox = win::SetMessageBoxAnswerer(
            [this](const win::MessageBoxRequest& box)
            {
                boxes.push_back(box.text);
                return IDOK;
            });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousBox);
        SetStringResourceLoader(nullptr);
        // The default is switched back before the module is freed, so that it does not refer to a
        // freed module in between.
        win::SetDefaultResourceModule(previous);
        win::FreeResourceModule(texts);
        if (GTEST_FLAG_GET(internal_run_death_test).empty())
        {
            std::error_code ignored;
            // The child may have stopped while the folder was read-only, and then its files could
            // not be removed by an ordinary user. The error code versions are used so that a
            // missing folder does not throw during clean-up.
            fs::permissions(folder, fs::perms::owner_all, ignored);
            fs::remove_all(root, ignored);
        }
    }
    CString Folder() const { return CString(folder.string().c_str()); }
    // Goes round the profile code and writes the bytes exactly as given, so a test can supply
    // files that the program would not write itself, such as ones with bare line feeds.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::u16string> boxes;
    fs::path root, folder;
};

TEST(ProfileNames, turnNamesIntoFileNamesAndBack)
{
    struct Case
    {
        const char16_t* name;
        const char* file;
    };
    // Stars and blanks around the name are dropped, a folder part is cut off after either kind of
    // slash, and the extension is added once, in small letters. "* *" holds nothing but marks, and
    // it is kept as it is instead of becoming an empty name.
    for (const Case c : {Case{u"Holiday", "Holiday.xml"}, Case{u"* Holiday *", "Holiday.xml"},
                         Case{u" *Holiday* ", "Holiday.xml"}, Case{u"Holiday.XML", "Holiday.xml"},
                         Case{u"/home/me/profiles/Holiday.xml", "Holiday.xml"},
                         Case{u"C:\\Profiles\\Holiday.xml", "Holiday.xml"}, Case{u"* *", "* *.xml"}})
        EXPECT_EQ(BatchProfileManager::MakeProfileFileName(c.name).ToUtf8(), c.file)
            << CString(c.name).ToUtf8();

    // Cleaning takes end stars off before the extension, so "**Holiday.xml**" becomes "Holiday".
    // Where a blank stands outside the star, only the blank goes: " *Holiday* " keeps its stars
    // here, while MakeProfileFileName above drops them.
    for (const Case c : {Case{u"Holiday.xml", "Holiday"}, Case{u"Holiday.XML", "Holiday"},
                         Case{u"**Holiday.xml**", "Holiday"}, Case{u" *Holiday* ", "*Holiday*"}})
        EXPECT_EQ(BatchProfileManager::CleanProfileName(c.name).ToUtf8(), c.file) << CString(c.name).ToUtf8();

    for (const char16_t* bad :
         {u"a:b", u"a;b", u"it's", u"a<b", u"a>b", u"a?", u"say \"x\"", u"a/b", u"a\\b"})
        EXPECT_FALSE(BatchProfileManager::IsValidProfileName(bad)) << CString(bad).ToUtf8();
    // A star inside a name is accepted, as are blanks, digits and accented letters.
    for (const char16_t* good : {u"a*b", u"Holiday 2026", u"Été"})
        EXPECT_TRUE(BatchProfileManager::IsValidProfileName(good)) << CString(good).ToUtf8();
}

TEST_F(AProfileFolder, livesUnderTheUsersDataFolderAndStartsWithTheDefaultWhenEmpty)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may no longer hold after setenv. The
    // pointer itself is used below just to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (root / "data").string().c_str(), 1);
    {
        // The manager lives in a block of its own, so that it is gone before the variable gets its
        // former value back.
        BatchProfileManager profiles;
        const fs::path expected = root / "data" / "Vor Systems" / "BatchProcess" / "Profile";
        EXPECT_EQ(profiles.GetFolder().ToUtf8(), expected.string());
        EXPECT_TRUE(fs::is_directory(expected));
        // A new manager has no current profile. Asking for the names with an empty list is what
        // makes the default current, even though the folder has no profiles to list.
        EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
        CStringArray names;
        profiles.GetProfileNames(names);
        EXPECT_EQ(names.GetSize(), 0);
        EXPECT_EQ(profiles.GetCurrentProfile(), profiles.GetDefaultProfile());
    }
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(AProfileFolder, savesUtf8WithCrLfAndNoByteOrderMarkThatXmllintTakesAndReadsItBackWhole)
{
    BatchProfileManager profiles(Folder());
    // A new manager has no current profile, so this call is needed before there is one to edit.
    profiles.ResetCurrentProfile();
    CBatchProfile* edited = profiles.GetCurrentProfile();
    edited->m_crop.SetActivated(1);
    edited->m_resize.SetActivated(1);
    edited->m_resize.SetDpi(300);
    // The ampersand must be escaped in XML and the "Ö" takes two bytes in UTF-8, so this one value
    // tests both on the way out and back.
    edited->m_outputOption.SetSpecificFolder(u"/home/me/Ölbilder & more");
    edited->m_outputOption.SetTemplate(u"Été_###");
    // Taken before the save, because afterwards the current profile is the one read back from the
    // file. The later checks compare against this text and not against the edited object.
    const CString written = edited->GetXMLString();

    ASSERT_EQ(profiles.SaveCurrentProfileAs(u"Holiday"), 1);
    const std::string bytes = Bytes(folder / "Holiday.xml");
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    EXPECT_EQ(bytes.substr(0, 5), "<?xml");
    // The document begins with "<?xml", so its first line feed can't be at position 0 and at - 1
    // stays inside the string.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << "a bare line feed at " << at;
    // The expected bytes are built from the text before the save: "a\nb" becomes "a\r\nb". This
    // relies on GetXMLString using bare line feeds; a CR already there would be doubled.
    EXPECT_EQ(bytes,
              [&]
              {
                  std::string crlf;
                  for (char c : written.ToUtf8())
                      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                  return crlf;
              }())
        << "the document's UTF-8 with CR LF";
    // The single quotes let the path contain blanks. The result is also non-zero when xmllint is
    // not installed, so the test needs the tool.
    EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "Holiday.xml").string() + "'").c_str()), 0);

    CBatchProfile* current = profiles.GetCurrentProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, profiles.GetDefaultProfile()) << "the written file, read back";
    // The save was given "Holiday", but the profile's name carries the extension. The path is the
    // folder alone, without the file name.
    EXPECT_EQ(current->GetName().ToUtf8(), "Holiday.xml");
    EXPECT_EQ(current->GetPath().ToUtf8(), folder.string());
    EXPECT_EQ(current->GetXMLString().ToUtf8(), written.ToUtf8());
    EXPECT_EQ(current->m_outputOption.GetSpecificFolder().ToUtf8(), "/home/me/Ölbilder & more");
    EXPECT_EQ(current->m_resize.m_nDpi, 300);
}

TEST_F(AProfileFolder, readsAnotherRootAsDefaultsAndAnOperationGivenTwiceByItsSecondValues)
{
    BatchProfileManager profiles(Folder());
    // The root is "Settings" where the program writes "VorSystems". The file still loads and gets
    // its name and path, but the crop switch in it has no effect and the profile equals a fresh
    // one.
    Write("Other.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><Lumio><BatchProcess>"
                       "<Crop Activated=\"true\"/></BatchProcess></Lumio></Settings>\n");
    CBatchProfile* other = profiles.LoadProfile(u"Other");
    ASSERT_NE(other, nullptr);
    const CBatchProfile defaults;
    EXPECT_EQ(other->GetXMLString().ToUtf8(), defaults.GetXMLString().ToUtf8());
    EXPECT_EQ(other->GetName().ToUtf8(), "Other.xml");
    EXPECT_EQ(other->GetPath().ToUtf8(), folder.string());

    // The crop element twice, lower-case names: each field the second gives wins.
    CBatchProfile first;
    first.m_crop.SetActivated(1);
    const std::string cropped = first.GetXMLString().ToUtf8();
    // The blanks are part of the search so that it finds the element at its own indentation. The 7
    // on the next line is the length of "</Crop>", which puts end just behind the element.
    const size_t at = cropped.find("            <Crop");
    const size_t end = cropped.find("</Crop>", at) + 7;
    ASSERT_NE(at, std::string::npos);
    std::string second = cropped.substr(at, end - at);
    const size_t activated = second.find("\"true\"");
    ASSERT_NE(activated, std::string::npos) << second;
    // The quotes belong to the match, so 6 characters are replaced: four letters and two quotes.
    second.replace(activated, 6, "\"false\"");
    std::string twice = cropped;
    // The changed copy goes in directly after the first element, so the reader meets "true" first
    // and "false" second.
    twice.insert(end, "\n" + second);
    // Opening and closing tags are changed alike, so the document stays well-formed. The length
    // doesn't change, and a name already in small letters no longer matches the search.
    for (const char* name : {"VorSystems", "BatchProcess"})
        for (size_t p = twice.find(name); p != std::string::npos; p = twice.find(name, p + 1))
            for (size_t i = 0; name[i]; ++i)
                twice[p + i] = static_cast<char>(std::tolower(static_cast<unsigned char>(twice[p + i])));
    Write("Twice.xml", twice);
    CBatchProfile* read = profiles.LoadProfile(u"Twice");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName().ToUtf8(), "Twice.xml");
    EXPECT_EQ(read->m_crop.IsActivated(), 0) << "the second element's value";
}

TEST_F(AProfileFolder, listsXmlFilesInAnyLetterCaseByTheirCleanNames)
{
    BatchProfileManager profiles(Folder());
    const std::string document = CBatchProfile().GetXMLString().ToUtf8();
    // Three of these count as profiles. "notes.txt" has another extension, and "xml" has no dot
    // and so no extension.
    for (const char* name : {"A.XML", "b.xml", "*Star*.Xml", "notes.txt", "xml"})
        Write(name, document);
    // A folder whose name ends in .xml must not be taken for a profile.
    fs::create_directories(folder / "folder.xml");
    CStringArray names;
    // The entry shows that GetProfileNames adds to the list it is given and does not empty it
    // first.
    names.Add(u"kept");
    profiles.GetProfileNames(names);
    // The star before the extension is no end star: "*Star*.Xml" is "Star*".
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"A", "Star*", "b", "kept"}));
    EXPECT_EQ(profiles.GetCurrentProfile(), nullptr) << "a list with names leaves the current profile";
}

// The child's refusals, with the permission overrides dropped: 0 on
// success, the number of the first check that failed otherwise.
int RefusalsKeepTheCurrentProfile(const fs::path& folder)
{
    win::test::InitGui();
    // 9 lies outside the numbers of the checks, so a failure to drop the rights can be told from a
    // failed refusal. With the overrides still in place, root could write to the read-only folder
    // and the first refusal would not happen.
    if (!ObeyFilePermissions())
        return 9;
    std::vector<std::u16string> shown;
    win::SetMessageBoxAnswerer(
        [&](const win::MessageBoxRequest& box)
        {
            shown.push_back(box.text);
            return IDOK;
        });
    BatchProfileManager profiles(CString(folder.string().c_str()));
    CBatchProfile* current = profiles.LoadProfile(u"Kept");
    // The default profile must not stand in for the loaded one, because the last check tells the
    // two apart.
    if (!current || current == profiles.GetDefaultProfile())
        return 1;
    // The folder takes no new file: nothing saved, the file error shown.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Read and execute rights let files in the folder be found and opened, but none be created or
    // deleted.
    if (profiles.SaveCurrentProfile(u"New") != 0 || shown.empty() || fs::exists(folder / "New.xml"))
        return 2;
    // A file in that folder cannot be deleted.
    if (profiles.DeleteProfile(u"Kept") != 0 || !fs::exists(folder / "Kept.xml") ||
        profiles.GetCurrentProfile() != current)
        return 3;
    // The folder is made writable again so that the next refusal is due to the mode of Locked.xml.
    // Linux lets a file be deleted when its folder is writable, whatever the file's own mode, so
    // this refusal has to come from the program.
    fs::permissions(folder, fs::perms::owner_all);
    // A read-only file and a missing one.
    fs::permissions(folder / "Locked.xml", fs::perms::owner_read);
    if (profiles.DeleteProfile(u"Locked") != 0 || !fs::exists(folder / "Locked.xml") ||
        profiles.GetCurrentProfile() != current)
        return 4;
    if (profiles.DeleteProfile(u"Missing") != 0 || profiles.GetCurrentProfile() != current)
        return 5;
    // A file that can go: gone, the default current.
    if (profiles.DeleteProfile(u"Kept") != 1 || fs::exists(folder / "Kept.xml") ||
        profiles.GetCurrentProfile() != profiles.GetDefaultProfile())
        return 6;
    return 0;
}

TEST_F(AProfileFolder, refusesToSaveOrDeleteWhatItMayNotChangeAndKeepsTheCurrentProfile)
{
    // In this style the child starts the program anew and runs this test from SetUp on, which is
    // why SetUp and TearDown ask whether they are in a child. The rights are dropped in the child
    // alone and later tests keep theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string document = CBatchProfile().GetXMLString().ToUtf8();
    Write("Kept.xml", document);
    Write("Locked.xml", document);
    // The number of the failed check becomes the exit code, so a report of code 4 points to the
    // read-only file. _Exit ends the child without running TearDown, which leaves the folder to
    // the parent.
    EXPECT_EXIT(std::_Exit(RefusalsKeepTheCurrentProfile(folder)), ::testing::ExitedWithCode(0), "");
}
} // namespace batch_profile_manager_test
