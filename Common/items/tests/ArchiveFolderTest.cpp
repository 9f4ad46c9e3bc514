// Zip archives browsed as folders through the zip archive plug-in: listings,
// extraction on demand, pictures inside, nested archives, passwords through
// the prompt, message-box and dialog answerers, hostile members, and the
// temporary folders of two running programs.
#include "ArchiveFolderFixture.h"

#include "Common/foundation/tests/ShellLinkBytes.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderScanPass.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <functional>
#include <thread>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace archive_folder_test {

using namespace archivefoldertest;

namespace
{
// The zipinfo check first establishes that the archive holds three file members and no directory
// members, so the folders have to be derived from member names: "a/b/c.jpg" yields "a/" at the
// root and "b/" inside a. A listing covers one level, which is why "notes.txt" shows up under a
// and not at the root.
TEST_F(AnArchiveFolder, listsFoldersThatHaveOnlyMembersBelowThem)
{
    const std::string zip = Zip("plain.zip");
    ASSERT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "top.png"}));
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    EXPECT_TRUE(archive->IsArchiveFile());
    EXPECT_TRUE(archive->IsArchiveFolder(FALSE));
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"}));
    DirEntryRefCountPtr a = Entry(zip + "/a");
    ASSERT_FALSE(a.IsNull());
    EXPECT_TRUE(a->IsArchiveFolder(FALSE));
    EXPECT_EQ(Listing(a), (std::vector<std::string>{"b/", "notes.txt"}));
    DirEntryRefCountPtr b = Entry(zip + "/a/b");
    EXPECT_EQ(Listing(b), (std::vector<std::string>{"c.jpg"}));
    // Sub-folders: the root and a have one, b holds only a file.
    EXPECT_TRUE(Folder(archive)->HasSubfolders(archive, FALSE, FALSE, FALSE));
    EXPECT_TRUE(Folder(a)->HasSubfolders(a, FALSE, FALSE, FALSE));
    EXPECT_FALSE(Folder(b)->HasSubfolders(b, FALSE, FALSE, FALSE));
    // FileExists answers for member files and for derived folders alike. Names match with case, so
    // "a/B" is not "a/b", and a path that does not lie under the archive gets false even when the
    // archive is the one asked.
    EXPECT_TRUE(Folder(archive)->FileExists(W(zip + "/a/b/c.jpg").c_str()));
    EXPECT_TRUE(Folder(archive)->FileExists(W(zip + "/a/b").c_str()));
    EXPECT_FALSE(Folder(archive)->FileExists(W(zip + "/a/B").c_str()));
    EXPECT_FALSE(Folder(archive)->FileExists(W(scratch.Path("elsewhere")).c_str()));
}

TEST_F(AnArchiveFolder, hasItsMembersExistThoughTheDiskDoesNotHoldThem)
{
    const std::string zip = Zip("members.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    // The folders listed as a browse lists them, down to the picture's.
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"}));
    EXPECT_EQ(Listing(Entry(zip + "/a")), (std::vector<std::string>{"b/", "notes.txt"}));
    EXPECT_EQ(Listing(Entry(zip + "/a/b")), (std::vector<std::string>{"c.jpg"}));
    struct Case
    {
        std::string member;
        bool exists;
    };
    const Case cases[] = {
        {"/top.png", true},
        {"/a/b/c.jpg", true},
        {"/TOP.png", false}, // names are compared with case
        {"/gone.png", false},
    };
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr member = Entry(zip + c.member);
        // An entry can be had for a member that is not there, such as "/gone.png", so a non-null
        // entry proves nothing about existence. Only the Exists call below tells the cases apart.
        ASSERT_FALSE(member.IsNull()) << c.member;
        EXPECT_EQ(member->Exists(TRUE, FALSE) != FALSE, c.exists) << c.member;
    }
}

// The name "subway/deep/file.txt" begins with "sub" but not with "sub/". A prefix comparison
// without the separator would credit sub with the folder deep, and would put subway's content in
// its listing.
TEST_F(AnArchiveFolder, doesNotCountASiblingFolderWhoseNameBeginsAlike)
{
    scratch.Folder("src/sub");
    scratch.Folder("src/subway");
    scratch.Folder("src/subway/deep");
    scratch.File("src/sub/file.txt");
    scratch.File("src/subway/deep/file.txt");
    const std::string zip = Zip("sibling.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    Listing(archive);
    DirEntryRefCountPtr sub = Entry(zip + "/sub"), subway = Entry(zip + "/subway");
    EXPECT_FALSE(Folder(sub)->HasSubfolders(sub, FALSE, FALSE, FALSE));
    EXPECT_TRUE(Folder(subway)->HasSubfolders(subway, FALSE, FALSE, FALSE));
    EXPECT_EQ(Listing(sub), (std::vector<std::string>{"file.txt"}));
}

TEST_F(AnArchiveFolder, extractsAMemberOnDemandAndReusesItWhileUnchanged)
{
    const std::string zip = Zip("plain.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    CWideString local;
    // The first request extracts the member and hands back a disk path. The rfind with position 0
    // is a starts-with test: the file has to lie under this folder object's own extraction folder,
    // and its bytes have to equal what unzip produces.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    const std::string extracted = N(local);
    EXPECT_EQ(extracted.rfind(N(folder->GetExtractionFolder()), 0), 0u) << extracted;
    EXPECT_EQ(Bytes(extracted), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    // Changed in place with its size and time kept: the second call reuses it.
    struct stat before;
    ASSERT_EQ(::stat(extracted.c_str(), &before), 0);
    std::string changed = Bytes(extracted);
    // Flipping bits in the middle byte keeps the length but makes the content differ from the
    // member. If the next call extracted again, the original byte would come back and the
    // comparison would fail.
    changed[changed.size() / 2] ^= 0x55;
    // The temporary stream closes at the end of this statement, so the data is written before the
    // times are set back. A stream left open could flush later and move the modification time
    // again.
    std::ofstream(extracted, std::ios::binary) << changed;
    const timespec times[2] = {before.st_mtim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, extracted.c_str(), times, 0), 0);
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(extracted), changed);
    // Another time: extracted again.
    const timespec other[2] = {{1000, 0}, {1000, 0}};
    // The size is still the member's, so the time alone has to be enough to make the extracted
    // copy count as outdated. The damaged byte from the step before is then replaced by the real
    // content.
    ASSERT_EQ(::utimensat(AT_FDCWD, extracted.c_str(), other, 0), 0);
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(extracted), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    // Only the path.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/top.png").c_str(), local, CArchiveFolder::kPathOnly, 0, nullptr));
    // top.png was not extracted earlier in this test, so its absence shows that kPathOnly works
    // out where the member would go and writes nothing there.
    EXPECT_FALSE(fs::exists(N(local)));
    // A folder without its own member extracts whole; the entry of a member asks its folder.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local) + "/notes.txt"), "notes");
    Listing(archive);
    Listing(Entry(zip + "/a"));
    DirEntryRefCountPtr notes = Entry(zip + "/a/notes.txt");
    ASSERT_FALSE(notes.IsNull());
    ASSERT_TRUE(notes->GetLocalPath(local, 0));
    EXPECT_EQ(Bytes(N(local)), "notes");
    // The extraction folder goes with the folder object's archive.
    const std::string extraction = N(folder->GetExtractionFolder());
    folder->Close();
    EXPECT_TRUE(fs::is_directory(extraction));
    EXPECT_TRUE(fs::is_empty(extraction));
}

TEST_F(AnArchiveFolder, decodesMemberPicturesThroughTheStandardDecoder)
{
    const std::string zip = Zip("pictures.zip", "-q");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    // The two sizes differ from each other, so a mix-up of members would show. A missing member
    // gives the pair of -1, the result for a picture that could not be opened at all.
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg"), (std::pair<int, int>{64, 48}));
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(PictureSize(folder, zip + "/missing.png"), (std::pair<int, int>{-1, -1}));
}

// A shortcut member opens as the picture it points to: the shortcut itself
// is extracted and followed.
TEST_F(AnArchiveFolder, opensTheTargetOfAShortcutMember)
{
    // The target lies beside the zipped source folder and is no member of the archive. Its size of
    // 40 by 25 differs from the 30 by 20 of top.png, so the size read tells which file was really
    // decoded.
    const std::string target = scratch.Path("elsewhere.png");
    ASSERT_EQ(Sh("/usr/bin/convert -size 40x25 gradient:yellow-black '" + target + "'"), 0);
    const shelllink::Bytes link = shelllink::MakeShellLink(target, "");
    std::ofstream(src + "/to-elsewhere.lnk", std::ios::binary)
        .write(reinterpret_cast<const char*>(link.data()), std::streamsize(link.size()));
    const std::string zip = Zip("shortcut.zip", "-q");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    // Each stage that can fail has its own negative pair, so a failed comparison names the stage:
    // -1 for no entry, -2 for no image or a failed load, -3 for a loaded image without a first
    // page. The unique_ptr takes ownership of the image that OpenEntryImage returns.
    auto sizeOf = [&](const std::string& member) {
        DirEntryRefCountPtr entry = Entry(zip + "/" + member);
        EXPECT_FALSE(entry.IsNull()) << member;
        if (entry.IsNull())
            return std::pair{-1, -1};
        std::unique_ptr<Image> image(folder->OpenEntryImage(nullptr, entry, 0));
        ImageLoadOptions options;
        if (!image || !image->Load(options))
            return std::pair{-2, -2};
        CDIBPtr dib = image->GetPageDIB(0);
        return dib.IsNull() ? std::pair{-3, -3} : std::pair{dib->GetWidth(), dib->GetHeight()};
    };
    EXPECT_EQ(sizeOf("to-elsewhere.lnk"), (std::pair<int, int>{40, 25}));
    EXPECT_EQ(sizeOf("top.png"), (std::pair<int, int>{30, 20}));
}

// Members show the icons of their file types by name; a folder inside the
// archive (one with no member of its own too) the folder icon, a nested
// archive the icon of its file type.
TEST_F(AnArchiveFolder, givesMembersTheIconsOfTheirNames)
{
    const std::string inner = Zip("inner.zip");
    // The inner archive is zipped before it is moved into the source folder, so it holds the three
    // plain files and not itself. After the move, the next Zip call picks it up as the member
    // a/inner.zip.
    ASSERT_EQ(Sh("mv '" + inner + "' '" + src + "/a/inner.zip'"), 0);
    const std::string zip = Zip("icons.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    const int folderIcon = GetIconNameIndex(u"folder");
    const int jpegIcon = GetIconNameIndex(GetMimeTypeIconName(GetMimeTypeForName(u"c.jpg").GetText()).GetText());
    const int zipIcon = GetIconNameIndex(GetMimeTypeIconName(GetMimeTypeForName(u"x.zip").GetText()).GetText());
    // The icons must differ for the checks below to mean anything. If the file types fell back to
    // the folder icon, an implementation that gave the folder icon for everything would pass.
    ASSERT_NE(jpegIcon, folderIcon);
    ASSERT_NE(zipIcon, folderIcon);
    auto icon = [&](const std::string& member) {
        return folder->GetIconIndex(FALSE, FALSE, nullptr, W(zip + "/" + member).c_str(), {});
    };
    EXPECT_EQ(icon("a"), folderIcon);   // no member of its own (zip -D)
    EXPECT_EQ(icon("a/b"), folderIcon);
    EXPECT_EQ(icon("a/b/c.jpg"), jpegIcon);
    EXPECT_EQ(icon("a/inner.zip"), zipIcon);
    EXPECT_EQ(folder->GetIconIndex(FALSE, TRUE, nullptr, W(zip + "/a/inner.zip").c_str(), {}), zipIcon);
}

TEST_F(AnArchiveFolder, opensANestedArchiveFromItsOuterArchivesExtraction)
{
    const std::string inner = Zip("inner.zip");
    // As a member, the inner archive cannot be opened in place. The outer archive extracts it, and
    // the nested folder object works on that copy, while paths such as
    // "outer.zip/a/inner.zip/top.png" still name the whole way through both archives.
    ASSERT_EQ(Sh("mv '" + inner + "' '" + src + "/a/inner.zip'"), 0);
    const std::string outer = Zip("outer.zip");
    DirEntryRefCountPtr archive = Entry(outer);
    Listing(archive);
    EXPECT_EQ(Listing(Entry(outer + "/a")), (std::vector<std::string>{"b/", "inner.zip", "notes.txt"}));
    DirEntryRefCountPtr nested = Entry(outer + "/a/inner.zip");
    ASSERT_FALSE(nested.IsNull());
    EXPECT_TRUE(nested->IsArchiveFile());
    EXPECT_EQ(Listing(nested), (std::vector<std::string>{"a/", "top.png"}));
    CArchiveFolder* folder = Folder(nested);
    ASSERT_NE(folder, nullptr);
    // The source path of the nested archive is its working copy, so it has to start with the
    // extraction folder of the outer one. ReplaceItem further down relies on this relation to
    // recognise what may go back into the outer archive.
    EXPECT_EQ(N(folder->GetArchiveSourcePath()).rfind(N(Folder(archive)->GetExtractionFolder()), 0), 0u);
    EXPECT_EQ(PictureSize(folder, outer + "/a/inner.zip/top.png"), (std::pair<int, int>{30, 20}));
    // A change of the nested archive reaches the outer one.
    EXPECT_EQ(folder->RenameMember(W(outer + "/a/inner.zip/top.png").c_str(), W(outer + "/a/inner.zip/moved.png").c_str()),
              ARC_OK);
    const std::string copy = scratch.Path("inner-again.zip");
    // The inner archive is read back out of the outer file with unzip. Looking at the working copy
    // instead would show the rename even if it had never been stored in the outer archive.
    std::ofstream(copy, std::ios::binary) << Output("unzip -p '" + outer + "' a/inner.zip");
    EXPECT_EQ(ZipinfoNames(copy), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "moved.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + outer + "'"), 0);
    // The outer archive keeps the same four names: the changed inner archive takes the place of
    // its member and is not added beside it.
    EXPECT_EQ(ZipinfoNames(outer), (std::vector<std::string>{"a/b/c.jpg", "a/inner.zip", "a/notes.txt", "top.png"}));

    // The outer archive puts only a nested archive's working copy in place of its member.
    const std::string outerBefore = Bytes(outer);
    const std::string elsewhere = Zip("elsewhere.zip");
    // Three entries that have to be turned down: a member that is no archive, an archive on the
    // disk that is no member, and the outer archive itself. The outer file is compared byte by
    // byte, so a rewrite that kept the names would be noticed too.
    for (const std::string& path : {outer + "/a/notes.txt", elsewhere, outer})
    {
        Folder(archive)->ReplaceItem(archive, Entry(path));
        EXPECT_EQ(Bytes(outer), outerBefore) << path;
    }
    const std::string workingCopy = N(folder->GetArchiveSourcePath());
    // The working copy is deleted first because zip adds to an archive that already exists. Built
    // anew, it holds a/notes.txt alone, so that single name read back from the outer archive
    // proves the replacement took place.
    ASSERT_EQ(Sh("rm '" + workingCopy + "' && cd '" + src + "' && zip -q '" + workingCopy + "' a/notes.txt"), 0);
    Folder(archive)->ReplaceItem(archive, nested);
    std::ofstream(copy, std::ios::binary) << Output("unzip -p '" + outer + "' a/inner.zip");
    EXPECT_EQ(ZipinfoNames(copy), (std::vector<std::string>{"a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + outer + "'"), 0);
}

TEST_F(AnArchiveFolder, asksForAPasswordOncePerArchiveAndStopsAfterACancel)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"})); // listing needs no password
    EXPECT_TRUE(prompts.empty());
    // Prompts forbidden and nothing cached: no picture, no prompt.
    EXPECT_EQ(PictureSize(folder, zip + "/top.png", CArchiveFolder::kNoPrompts).first, -1);
    EXPECT_TRUE(prompts.empty());
    answers = {u"secret"};
    // Two members are read but one prompt is recorded, under the name of the member that needed it
    // first. The password given for top.png is kept for the archive and also serves a/b/c.jpg.
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg"), (std::pair<int, int>{64, 48}));
    EXPECT_EQ(prompts, (std::vector<std::string>{"top.png"}));

    // Renamed, the archive keeps its password.
    const std::string renamed = scratch.Path("renamed.zip");
    ASSERT_EQ(::rename(zip.c_str(), renamed.c_str()), 0);
    const std::string oldKey = N(folder->GetArchiveKey());
    // The path is passed without its leading slash. The archive key changes with the path, so the
    // stored password has to move to the new key; if it stayed under the old one, the next read
    // would ask again.
    folder->SetPath(W(renamed.substr(1)).c_str());
    EXPECT_NE(N(folder->GetArchiveKey()), oldKey);
    EXPECT_EQ(N(folder->GetPassword()), "secret");
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(AnArchiveFolder, answersACancelledPromptWithoutAskingUntilTheNextListing)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    Listing(archive);
    // No answer is queued, so the prompt counts as cancelled. This first picture gets as far as
    // opening, since the prompt comes while its data is read, and fails at loading with -2. The
    // next one meets the cancel mark and is refused at opening with -1, although it is another
    // member.
    EXPECT_EQ(PictureSize(folder, zip + "/top.png").first, -2); // cancelled: opens without data
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg").first, -1);
    EXPECT_EQ(prompts.size(), 1u);
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/top.png").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(prompts.size(), 1u);
    Listing(archive); // a new listing clears the mark
    answers = {u"secret"};
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(AnArchiveFolder, endsAfterAWrongPasswordWhenTheUserWillNotTryAgain)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    Listing(archive);
    answers = {u"wrong"};
    retry = false;
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    // Yes: asked again, and the right one works.
    answers = {u"wrong", u"secret"};
    retry = true;
    // No listing comes between the two attempts, so saying no to another try must not leave a
    // cancel mark; otherwise this call would fail without asking. The prompts add up to three: one
    // from the first attempt, then "wrong" and "secret" here.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local)), "notes");
    EXPECT_EQ(prompts.size(), 3u);
}

TEST_F(AnArchiveFolder, answersPasswordRequestsByTheirFlags)
{
    using Cache = CArchiveFolder::CPasswordCache;
    Cache& cache = Cache::Get();
    const int index = cache.Register(UniqueKey("flags.zip"), {}, "kept");
    // The cookie is the cache index itself, cast to a pointer and not the address of anything. The
    // callback turns it back into the index, so no object has to be kept alive for it.
    void* cookie = reinterpret_cast<void*>(intptr_t(index));
    char buffer[40];
    // A request has to say whether it concerns a member or the archive. Zero says neither, and
    // AMP_PW_WRONG on its own only qualifies a request, so both are rejected before the stored
    // password or the prompt comes into play.
    EXPECT_EQ(Cache::Callback(cookie, 0, nullptr, sizeof buffer, buffer), AMP_UNKNOWN_REQUEST);
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_WRONG, nullptr, sizeof buffer, buffer), AMP_UNKNOWN_REQUEST);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "kept");
    // Wrong last time: forgotten and asked.
    answers = {u"fresh"};
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER | AMP_PW_WRONG, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "fresh");
    EXPECT_EQ(prompts, (std::vector<std::string>{"m.jpg"}));
    // A cancelled archive prompt leaves no mark; a cancelled member prompt does.
    cache.ForgetPassword(index);
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_ARCHIVE, nullptr, sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_FALSE(cache.IsCancelled(index));
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_TRUE(cache.IsCancelled(index));
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_EQ(prompts.size(), 3u);
    // Too long for a member record: refused with a message and asked again, never cut.
    cache.ClearCancelled(index);
    answers = {std::u16string(40, u'x'), u"short"};
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "short");
    EXPECT_EQ(boxes.size(), 1u);
    // NoPassword is the callback for work that must not prompt. It refuses even here, where the
    // other callback has just supplied a password for the same cookie.
    EXPECT_EQ(Cache::NoPassword(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
}

TEST_F(AnArchiveFolder, extractsEverythingButStopsAtAnExistingFile)
{
    const std::string zip = Zip("all.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f | sort"), "./a/b/c.jpg\n./a/notes.txt\n./top.png\n");
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    const std::string again = scratch.Folder("again");
    scratch.Folder("again/a");
    scratch.File("again/a/b", "a file where a folder goes"); // the first member cannot be made
    scratch.File("again/a/notes.txt", "mine");
    existed = FALSE;
    failed.clear();
    // The two obstacles are treated differently. The file b blocks a/b/c.jpg, and the extraction
    // carries on past that failure; the existing a/notes.txt sets the flag and ends it, so top.png
    // is never reached. The call returns true in spite of both, so a caller has to look at the
    // flag.
    ASSERT_TRUE(folder->ExtractAll(W(again).c_str(), &existed, &failed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(Bytes(again + "/a/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(again + "/top.png")); // stopped at the existing file
}

TEST_F(AnArchiveFolder, showsAPromptAskedOnAnotherThreadOnTheThreadOfTheWindows)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"LumioArchiveTestOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, u"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(IsWindow(owner));
    // The owner window belongs to this thread, which makes this the thread where a prompt has to
    // appear, whichever thread asks for the password.
    SetArchivePromptOwner(owner);
    using Cache = CArchiveFolder::CPasswordCache;
    DWORD promptThread = 0;
    Cache::Get().SetPrompt([&](const std::u16string&, std::u16string& password) {
        promptThread = GetCurrentThreadId();
        password = u"from the window thread";
        return true;
    });
    const int index = Cache::Get().Register(UniqueKey("threads.zip"), {}, nullptr);
    // The flag is atomic because the worker sets it while this thread polls it. The result and the
    // buffer are plain variables, which works because they are read only after join.
    std::atomic<bool> done{false};
    int32_t result = -1;
    char buffer[40] = {};
    std::thread worker([&] {
        result = Cache::Callback(reinterpret_cast<void*>(intptr_t(index)), AMP_PW_MEMBER, "m.jpg", sizeof buffer,
                                 buffer);
        done = true;
    });
    // Messages have to be pumped while the worker waits for its answer. Joining straight away
    // would block this thread, the prompt could not run on it, and the two threads would wait for
    // each other.
    EXPECT_TRUE(win::test::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(buffer, "from the window thread");
    EXPECT_EQ(promptThread, GetCurrentThreadId());
    // The owner is cleared before its window is destroyed, so a later prompt does not get a handle
    // to a window that is gone.
    SetArchivePromptOwner(nullptr);
    DestroyWindow(owner);
}

TEST_F(AnArchiveFolder, keepsToTheMemberAndTotalLimitsOfItsSettings)
{
    // The limits are shared by all archive folders and are taken up when an archive is opened, so
    // they are set before the first use. With 4 bytes for a member, the 5 bytes of "notes" are
    // already too many.
    CArchiveFolder::SetLimits({/*member=*/4, /*total=*/6});
    const std::string zip = Zip("limits.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr)); // 5 bytes
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    // Members over the limit are skipped, and the call as a whole still returns true. That nothing
    // was written shows only in the listing of the target folder.
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, nullptr));
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f"), "");
    // The defaults are put back for the tests that follow. The archive already open still has the
    // old limits, which is why it is closed before the next request.
    CArchiveFolder::SetLimits({});
    folder->Close(); // opened again with the default limits
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local)), "notes");
}

TEST_F(AnArchiveFolder, stopsExtractingEverythingAtARefusedPassword)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    // All three members are locked, yet one prompt is counted: the cancel ends the whole
    // extraction instead of being repeated for each member. It is the user's decision and no
    // member's failure, so the list of failures stays empty and the call returns true.
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed)); // the prompt is cancelled
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f"), "");
}

TEST_F(AnArchiveFolder, writesNothingOutsideItsFoldersForHostileMembers)
{
    const std::string zip = scratch.Path("hostile.zip"), script = scratch.File("hostile.py", R"(
import zipfile, sys
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('../evil.txt', 'evil')
z.writestr('/abs.txt', 'abs')
z.writestr('a/../../up.txt', 'up')
z.writestr('C:\\x', 'drive')
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = (0o120777 << 16)
z.writestr(link, '../../etc/passwd')
z.writestr('link/passwd', 'through the link')
z.writestr('fine/ok.txt', 'fine')
z.close()
)");
    ASSERT_EQ(Sh("/usr/bin/python3 '" + script + "' '" + zip + "'"), 0);
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    // Names that climb out of the archive, start at the root or carry a drive are left out of the
    // listing. The member "link" is stored as a symbolic link, but because "link/passwd" lies
    // below it, it is shown as a folder.
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"fine/", "link/"}));
    const std::string out = scratch.Folder("out");
    const std::string extraction = N(folder->GetExtractionFolder());
    const std::string around = fs::path(extraction).parent_path().string();
    // Both places are recorded before anything is extracted: the scratch folder, and the folder
    // that contains the extraction folder. Comparing them afterwards also catches files that
    // landed somewhere unexpected.
    const std::string before = Output("find '" + scratch.path + "' | sort"),
                      beforeTemp = Output("ls '" + around + "' | sort");
    BOOL existed = FALSE;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, nullptr));
    CWideString local;
    EXPECT_TRUE(folder->GetLocalPath(W(zip + "/link").c_str(), local, 0, 0, nullptr));
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/../evil.txt").c_str(), local, 0, 0, nullptr));
    // The expected text is made by appending lines to an earlier listing, and the order of the
    // shell's sort depends on the locale. Sorting both sides here by the same rule leaves only
    // real differences.
    auto sorted = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(Output("find '" + scratch.path + "'")),
              sorted(before + out + "/fine\n" + out + "/fine/ok.txt\n" + out + "/link\n" + out + "/link/passwd\n"));
    EXPECT_EQ(Output("ls '" + around + "' | sort"), beforeTemp);
    EXPECT_EQ(Output("cd '" + extraction + "' && find . | sort"), ".\n./link\n./link/passwd\n");
    // symlink_status does not follow links, so this holds only for a real directory. Had the link
    // been created, link/passwd would have been written to wherever it points.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(extraction + "/link")));
}

TEST_F(AnArchiveFolder, deletesOnlyTheTemporaryFoldersNoRunningProgramHolds)
{
    const std::string root = CArchiveFolder::TemporaryRoot();
    fs::create_directories(root);
    // The process id in the names keeps this run's folders apart from those of other programs that
    // use the same temporary root at the same time.
    const std::string stale = root + "/stale-test-" + std::to_string(::getpid());
    const std::string held = root + "/held-test-" + std::to_string(::getpid());
    fs::create_directories(stale + "/inside");
    fs::create_directories(held + "/inside");
    // Two pipes keep the processes in step: the child reports through the first that it holds its
    // lock, and waits on the second until the parent lets it end.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Another program holding its folder.
        const int fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c;
    // This read blocks until the child has its lock. Without it, the cleaning could come first and
    // rightly delete the folder that is meant to be held.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // A link in the root to a folder outside: removed, what it points to kept.
    const std::string outside = scratch.Folder("kept");
    scratch.File("kept/file.txt");
    const std::string link = root + "/link-test-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    CArchiveFolder::CleanTemporaryFolders();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held + "/inside"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside + "/file.txt"));
    (void)!::write(done[1], &c, 1);
    // The child's lock is released when it exits, so waiting for it makes sure the lock is gone
    // before the second cleaning. The same folder that survived the first one is then deleted.
    int status = 0;
    ::waitpid(child, &status, 0);
    CArchiveFolder::CleanTemporaryFolders();
    EXPECT_FALSE(fs::exists(held));
}
// The password dialog, driven by a timer while it runs modally.
HWND g_dialog = nullptr;
// The steps run against the open dialog, one for each timer tick, because the test's own code
// stands still while the dialog is modal. They are global since neither the hook nor the timer
// procedure can carry a context.
std::vector<std::function<void(HWND)>> g_steps;
size_t g_nextStep = 0;

// This hook runs for each window created on the thread, including the controls inside a dialog. It
// keeps the first window of the dialog class and ignores later ones until g_dialog is reset.
// Returning 0 lets the creation go on; another value would prevent it.
LRESULT WatchDialogs(int code, WPARAM wParam, LPARAM)
{
    if (code == HCBT_CREATEWND && !g_dialog)
    {
        WCHAR cls[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 16);
        if (std::u16string(cls) == WC_DIALOG)
            g_dialog = reinterpret_cast<HWND>(wParam);
    }
    return 0;
}

void DialogStep(HWND, UINT, UINT_PTR id, DWORD)
{
    // The hook reports the dialog before its controls exist, so the steps wait until it is
    // visible. Ticks that come before that do nothing, and the timer stays on.
    if (!g_dialog || !IsWindow(g_dialog) || !IsWindowVisible(g_dialog))
        return;
    // The index moves on before the step's body runs. A step that closes the dialog or lets
    // messages through can therefore not be started a second time by another tick.
    if (g_nextStep < g_steps.size())
        g_steps[g_nextStep++](g_dialog);
    // A timer without a window gets its id from the system, so the id passed to this procedure is
    // the one to stop.
    if (g_nextStep >= g_steps.size())
        KillTimer(nullptr, id);
}

TEST_F(AnArchiveFolder, asksThroughAPasswordDialogThatHidesWhatIsTypedAndNeverTakesAnEmptyOne)
{
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_ITEMS_RESOURCES);
    ASSERT_NE(texts, nullptr);
    HINSTANCE previousModule = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(texts);
    using Cache = CArchiveFolder::CPasswordCache;
    Cache::Get().SetPrompt(nullptr); // the dialog asks
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchDialogs, nullptr, GetCurrentThreadId());
    struct Run
    {
        bool cancel;
        std::u16string label;
        BOOL okAtStart = TRUE, okTyped = FALSE;
        LRESULT hiddenBy = 0;
    };
    for (Run run : {Run{false}, Run{true}})
    {
        // Both have to be reset for each run. The hook takes a dialog only while g_dialog is null,
        // so a handle left from the first run would make it miss the second dialog, and no step
        // would ever answer it.
        g_dialog = nullptr;
        g_nextStep = 0;
        g_steps = {
            [&](HWND d) {
                WCHAR label[256] = {};
                GetDlgItemTextW(d, CArcPasswordDlg::kLabel, label, 256);
                run.label = label;
                run.okAtStart = IsWindowEnabled(GetDlgItem(d, IDOK));
                run.hiddenBy = SendMessageW(GetDlgItem(d, CArcPasswordDlg::kEdit), EM_GETPASSWORDCHAR, 0, 0);
                // Setting the text makes the edit control notify the dialog at once, so the state
                // of the OK button can be read on the next line. It goes from disabled to enabled,
                // which is how an empty password is kept from being confirmed.
                SetDlgItemTextW(d, CArcPasswordDlg::kEdit, u"s3cret");
                run.okTyped = IsWindowEnabled(GetDlgItem(d, IDOK));
                SendMessageW(d, WM_COMMAND, run.cancel ? IDCANCEL : IDOK, 0);
            },
        };
        // The timer has to be running before the request is made, because Callback returns only
        // after the dialog has closed. The dialog's own message loop delivers the ticks.
        SetTimer(nullptr, 0, 1, DialogStep);
        const int index = Cache::Get().Register(UniqueKey("dialog.zip"), {}, nullptr);
        char buffer[40];
        const int32_t r = Cache::Callback(reinterpret_cast<void*>(intptr_t(index)), AMP_PW_MEMBER, "photos/a.jpg",
                                          sizeof buffer, buffer);
        EXPECT_EQ(run.label, u"photos/a.jpg");
        EXPECT_FALSE(run.okAtStart);
        EXPECT_TRUE(run.okTyped);
        EXPECT_NE(run.hiddenBy, 0);
        if (run.cancel)
        {
            EXPECT_EQ(r, AMP_NO_PASSWORD);
            EXPECT_TRUE(Cache::Get().IsCancelled(index));
        }
        else
        {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(buffer, "s3cret");
            EXPECT_TRUE(Cache::Get().HasStoredPassword(index));
        }
    }
    UnhookWindowsHookEx(hook);
    // The retry question comes from the language resources too.
    retry = false;
    // The message box is answered with no, so the result is FALSE. The language module has to be
    // still in place here, since the wording checked below is loaded from it.
    EXPECT_FALSE(Cache::AskRetry());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "The password is not correct. Do you want to try another one?");
    win::SetDefaultResourceModule(previousModule);
}

// The folder scan pass reads members through their archive: a picture keeps
// being one and gets its size, a note is none; a locked archive whose
// password nobody gave is not asked for one on the scan's worker, and its
// members stay pictures of unknown size.
TEST_F(AnArchiveFolder, hasItsMembersScannedThroughTheArchiveWithoutAPrompt)
{
    struct Case
    {
        const char* zipOptions;
        const char* member;
        bool picture;
        int width, height; // 0: no known size
    };
    const Case cases[] = {
        {"-q", "a/b/c.jpg", true, 64, 48},
        {"-q", "top.png", true, 30, 20},
        {"-q", "a/notes.txt", false, 0, 0},
        {"-q -P secret", "top.png", true, 0, 0},
        {"-q -P secret", "a/b/c.jpg", true, 0, 0},
    };
    int made = 0;
    for (const Case& c : cases)
    {
        // The running number gives each case a new archive file, so neither a listing nor a
        // password from an earlier case can affect the outcome.
        const std::string zip = Zip("scanned" + std::to_string(++made) + ".zip", c.zipOptions);
        DirEntryRefCountPtr archive = Entry(zip);
        ASSERT_NE(Folder(archive), nullptr) << c.member;
        Listing(archive);
        const std::string member = zip + "/" + c.member;
        const std::string parent = member.substr(0, member.find_last_of('/'));
        // The folders are listed from the top down to the member's parent, as browsing would do
        // it. For "a/b/c.jpg" that is a and then a/b, for "a/notes.txt" it is a alone, and
        // "top.png" needs nothing beyond the listing of the archive.
        if (parent != zip)
        {
            Listing(Entry(zip + "/a"));
            if (parent != zip + "/a")
                Listing(Entry(parent));
        }
        DirEntryRefCountPtr entry = Entry(member);
        ASSERT_FALSE(entry.IsNull()) << c.member;
        ASSERT_TRUE(entry->IsArchiveItem()) << c.member;
        CDirRefTable entries;
        entries.Add(entry);
        CScanParam scan;
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        job.SetEntries(entries);
        // The thread function is called directly, so the scan is finished when it returns and the
        // entry can be checked without waiting.
        EXPECT_EQ(ScannerThreadFunc(new CScanThreadParam(scan, &job)), 1u) << c.member;
        EXPECT_EQ(job.GetState(), JOB_SCANNED) << c.member;
        EXPECT_EQ(entry->IsImage() != FALSE, c.picture) << c.zipOptions << " " << c.member;
        // Both start at 0, the value the cases use for an unknown size. A getter that reports
        // failure must therefore not leave some other number behind, or the comparison of the
        // pairs fails.
        int w = 0, h = 0;
        EXPECT_EQ(entry->GetImageWidth(&w, 3) != FALSE, c.width != 0) << c.zipOptions << " " << c.member;
        EXPECT_EQ(entry->GetImageHeight(&h, 3) != FALSE, c.height != 0) << c.zipOptions << " " << c.member;
        EXPECT_EQ(std::pair(w, h), std::pair(c.width, c.height)) << c.zipOptions << " " << c.member;
    }
    EXPECT_TRUE(prompts.empty()) << prompts.size();
}
// The archive file a path lies inside: the first file on the way down the
// path, when an archive plug-in takes it.
TEST_F(AnArchiveFolder, findsTheArchiveFileAPathLiesInside)
{
    const std::string zip = Zip("holder.zip");
    // This makes a path that runs through a file which no archive plug-in takes. The search ends
    // at that first file with an empty result, just as it does when the way down meets no file at
    // all, as with "gone/x.jpg".
    scratch.File("plain.txt", "text");
    const struct
    {
        std::string path, archive;
    } cases[] = {
        {zip + "/top.png", zip},
        {zip + "/a/b/c.jpg", zip},
        {zip + "/not/listed.jpg", zip}, // the archive decides what it holds
        {zip, ""},                       // the archive itself is a file of the disk
        {scratch.Path("plain.txt") + "/x.jpg", ""},
        {src + "/top.png", ""},
        {scratch.Path("gone/x.jpg"), ""},
        {"relative/x.jpg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(CArchiveFolder::ArchiveFileOf(W(c.path).c_str()).c_str()), c.archive) << c.path;
}
} // namespace

} // namespace archive_folder_test
