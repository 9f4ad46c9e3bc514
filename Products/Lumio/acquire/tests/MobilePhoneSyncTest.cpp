// The phone copy engine on real folders and the private registry: the two
// generations of the seen-files database, new and known files, dated
// subfolders, deleting from the phone, pause and resume on the copy thread,
// and the welcome page's folder checks.

#include "Products/Lumio/acquire/MobilePhoneSync.h"

#include "Platform/win32/Registry.h"
#include "Products/Lumio/acquire/tests/AcquireFixture.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utime.h>

namespace acquiretest
{
namespace
{
constexpr const char16_t* kEngineKey = u"Software\\Vor Systems\\Lumio\\120\\MobilePhoneSync";

// What the copy thread posts, kept in order; a test waits for the pass's end.
struct Messages
{
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::pair<UINT, WPARAM>> list;
    std::vector<std::string> copiedPaths;
    int ends = 0;
    std::function<void(int)> onCopied; // runs on the copy thread

    void Post(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        std::unique_ptr<DirEntryRefCountPtr> entry(reinterpret_cast<DirEntryRefCountPtr*>(lParam));
        {
            std::lock_guard<std::mutex> guard(lock);
            list.emplace_back(message, wParam);
            if (message == kPhoneFileCopiedMessage)
            {
                const CWideString path = (*entry)->GetPath(FALSE);
                copiedPaths.push_back(N(path.GetText()));
            }
            else
                ++ends;
        }
        arrived.notify_all();
        if (message == kPhoneFileCopiedMessage && onCopied)
            onCopied(static_cast<int>(wParam));
    }
    // Waits for the pass's end message (the thread posts it at a pass's end).
    bool WaitForEnd(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(60), [&] { return ends >= count; });
    }
};

class PhoneSync : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        phone = dir + "/phone";
        pictures = dir + "/pictures";
        fs::create_directories(pictures);
        PhoneFile("DCIM/100PHOTO/IMG_0001.JPG", "one");
        PhoneFile("DCIM/100PHOTO/IMG_0002.JPG", "two!");
        PhoneFile("DCIM/101PHOTO/IMG_0101.JPG", "three");
        PhoneFile("top.jpg", "four");
    }
    void PhoneFile(const std::string& relative, const std::string& bytes)
    {
        WriteFile(phone + "/" + relative, bytes);
        // A fixed time, as a phone's files have theirs.
        const std::string path = phone + "/" + relative;
        utimbuf times{1700000000, 1700000000};
        ::utime(path.c_str(), &times);
    }

    std::unique_ptr<CMobilePhoneSync> NewEngine(Messages& messages)
    {
        CMobilePhoneSyncOptions o;
        o.productKey = kProductKeyPath;
        o.dataManager = catalog.get();
        o.post = [&messages](HWND w, UINT m, WPARAM wp, LPARAM lp) { messages.Post(w, m, wp, lp); };
        return std::make_unique<CMobilePhoneSync>(o);
    }

    // One run as the wizard makes it: list (fresh or new), copy on the
    // thread to the pass's end, the engine destroyed (commit, settings).
    std::vector<std::string> Run(bool dated, int mode = kPhoneRunFresh, bool copyAll = false)
    {
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->copyAll = copyAll;
        engine->runMode = mode;
        engine->PrepareDestination(dated);
        lastDestination = N(engine->GetCurrentDestination());
        if (mode == kPhoneRunFresh)
            engine->ListAll();
        else
            engine->ListNew();
        engine->Start(nullptr);
        EXPECT_TRUE(messages.WaitForEnd(1));
        engine.reset();
        return messages.copiedPaths;
    }

    std::u16string RegText(const std::u16string& key, const char16_t* name)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return u"<no key>";
        WCHAR buffer[300] = {};
        DWORD size = sizeof(buffer), type = 0;
        const bool ok = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        RegCloseKey(k);
        return ok ? std::u16string(buffer) : u"<none>";
    }
    bool KeyExists(const std::u16string& key)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }

    std::string phone, pictures, lastDestination;
};

// The generations over three runs: the first writes LastScan1, the second
// only copies what changed and writes LastScan2 (LastScan1 deleted on
// commit), a run on another phone folder copies everything.
TEST_F(PhoneSync, generationsAlternateAndOnlyNewFilesAreCopied)
{
    EXPECT_EQ(RegText(kEngineKey, u"MobilePhoneDatabase"), u"<no key>");
    std::vector<std::string> copied = Run(/*dated=*/false);
    EXPECT_EQ(copied, (std::vector<std::string>{pictures + "/DCIM/100PHOTO/IMG_0001.JPG",
                                                pictures + "/DCIM/100PHOTO/IMG_0002.JPG",
                                                pictures + "/DCIM/101PHOTO/IMG_0101.JPG", pictures + "/top.jpg"}));
    EXPECT_EQ(Bytes(pictures + "/DCIM/100PHOTO/IMG_0002.JPG"), "two!");
    EXPECT_EQ(RegText(kEngineKey, u"MobilePhoneDatabase"), u"MobilePhoneLastScan1");
    const std::u16string first = std::u16string(kEngineKey) + u"\\MobilePhoneLastScan1";
    EXPECT_EQ(RegText(first, u"MobilePhoneFolder"), W(phone));
    // One key per file by its relative path, the folders' keys between.
    EXPECT_TRUE(KeyExists(first + u"\\DCIM\\100PHOTO\\IMG_0001.JPG"));
    EXPECT_TRUE(KeyExists(first + u"\\top.jpg"));
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (first + u"\\DCIM\\100PHOTO\\IMG_0002.JPG").c_str(), 0, KEY_READ, &k),
                  ERROR_SUCCESS);
        double size = 0;
        DWORD bytes = sizeof(size), type = 0, isFile = 0, dwordBytes = sizeof(isFile);
        EXPECT_EQ(RegQueryValueExW(k, u"MobilePhoneFileSize", nullptr, &type, reinterpret_cast<BYTE*>(&size), &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_BINARY));
        EXPECT_EQ(size, 4.0);
        EXPECT_EQ(RegQueryValueExW(k, u"MobilePhoneIsFile", nullptr, &type, reinterpret_cast<BYTE*>(&isFile),
                                   &dwordBytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(isFile, 1u);
        RegCloseKey(k);
    }

    // Second run: one file changed its time, one is new.
    utimbuf later{1700000500, 1700000500};
    ::utime((phone + "/top.jpg").c_str(), &later);
    PhoneFile("DCIM/100PHOTO/IMG_0003.JPG", "five");
    copied = Run(/*dated=*/false);
    EXPECT_EQ(copied, (std::vector<std::string>{pictures + "/DCIM/100PHOTO/IMG_0003.JPG", pictures + "/top_2.jpg"}));
    EXPECT_EQ(RegText(kEngineKey, u"MobilePhoneDatabase"), u"MobilePhoneLastScan2");
    EXPECT_FALSE(KeyExists(first));
    EXPECT_TRUE(KeyExists(std::u16string(kEngineKey) + u"\\MobilePhoneLastScan2\\DCIM\\101PHOTO\\IMG_0101.JPG"));

    // Nothing new: nothing copied, and back to LastScan1.
    EXPECT_TRUE(Run(/*dated=*/false).empty());
    EXPECT_EQ(RegText(kEngineKey, u"MobilePhoneDatabase"), u"MobilePhoneLastScan1");

    // Another phone folder holding the same names: all new.
    const std::string other = dir + "/other";
    fs::copy(phone, other, fs::copy_options::recursive);
    phone = other;
    EXPECT_EQ(Run(/*dated=*/false).size(), 5u);
    EXPECT_EQ(RegText(std::u16string(kEngineKey) + u"\\MobilePhoneLastScan2", u"MobilePhoneFolder"), W(other));
}

// A file whose copy failed (its folder cannot be made: a file of that name
// stands in the destination) stays unknown, and the next run copies it.
TEST_F(PhoneSync, aFileWhoseCopyFailedIsCopiedByTheNextRun)
{
    fs::create_directories(pictures + "/DCIM");
    std::ofstream(pictures + "/DCIM/100PHOTO") << "in the way";
    std::vector<std::string> copied = Run(/*dated=*/false);
    EXPECT_EQ(copied, (std::vector<std::string>{pictures + "/DCIM/101PHOTO/IMG_0101.JPG", pictures + "/top.jpg"}));
    fs::remove(pictures + "/DCIM/100PHOTO");
    copied = Run(/*dated=*/false);
    EXPECT_EQ(copied, (std::vector<std::string>{pictures + "/DCIM/100PHOTO/IMG_0001.JPG",
                                                pictures + "/DCIM/100PHOTO/IMG_0002.JPG"}));
    EXPECT_EQ(Bytes(pictures + "/DCIM/100PHOTO/IMG_0002.JPG"), "two!");
}

// Edge cases as a table: what each run copies into a dated subfolder or the
// destination itself, what stays on the phone.
TEST_F(PhoneSync, datedSubfoldersDeletingAndCopyAll)
{
    struct Case
    {
        const char* what;
        bool dated, deleteAfter, copyAll;
        size_t expectCopied;
        bool folderStays; // the dated folder
        size_t phoneFilesLeft;
    } cases[] = {
        {"first run, dated", true, false, false, 4, true, 4},
        {"nothing new, dated: the empty dated folder goes", true, false, false, 0, false, 4},
        {"copy all copies known files again", true, false, true, 4, true, 4},
        {"copy all and delete empties the phone", true, true, true, 4, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->deleteAfterCopy = c.deleteAfter;
        engine->copyAll = c.copyAll;
        engine->PrepareDestination(c.dated);
        const std::string destination = N(engine->GetCurrentDestination());
        ASSERT_NE(destination, pictures);
        const std::string stamp = fs::path(destination).filename().string();
        EXPECT_EQ(stamp.size(), 15u) << stamp; // yyyyMMdd_HHmmss
        EXPECT_EQ(stamp[8], '_');
        engine->ListAll();
        engine->Start(nullptr);
        ASSERT_TRUE(messages.WaitForEnd(1));
        EXPECT_EQ(messages.copiedPaths.size(), c.expectCopied);
        EXPECT_EQ(fs::exists(destination), c.folderStays);
        size_t left = 0;
        for (auto it = fs::recursive_directory_iterator(phone); it != fs::recursive_directory_iterator(); ++it)
            left += it->is_regular_file();
        EXPECT_EQ(left, c.phoneFilesLeft);
        engine.reset();
        // Two runs within one second share the stamp: a new pass numbers nothing into it.
        if (fs::exists(destination) && c.expectCopied)
            fs::rename(destination, destination + "-" + std::to_string(&c - cases));
    }
}

// Pause stops the pass between files; Start runs it again from the first
// file, the ones copied before now known and skipped.
TEST_F(PhoneSync, pauseAndResumeCopyEachFileOnce)
{
    for (int i = 0; i < 20; ++i)
        PhoneFile("DCIM/102PHOTO/IMG_" + std::to_string(2000 + i) + ".JPG", std::string(1000 + i, 'x'));
    Messages messages;
    auto engine = NewEngine(messages);
    engine->sourceFolder = W(phone);
    engine->destinationFolder = W(pictures);
    engine->PrepareDestination(false);
    engine->ListAll();
    ASSERT_EQ(engine->GetItemCount(), 24);
    // The test holds the thread after its third copy until Pause is asked for.
    std::mutex gate;
    std::condition_variable opened;
    bool pauseAsked = false, held = false;
    messages.onCopied = [&](int count) {
        if (count != 3)
            return;
        std::unique_lock<std::mutex> guard(gate);
        held = true;
        opened.notify_all();
        opened.wait(guard, [&] { return pauseAsked; });
    };
    engine->Start(nullptr);
    {
        std::unique_lock<std::mutex> guard(gate);
        ASSERT_TRUE(opened.wait_for(guard, std::chrono::seconds(60), [&] { return held; }));
    }
    std::thread release([&] {
        // Pause waits for the thread; let the held copy go once it is waiting.
        std::lock_guard<std::mutex> guard(gate);
        pauseAsked = true;
        opened.notify_all();
    });
    engine->Pause();
    release.join();
    // The pass stops at the next file once Pause has asked (the test cannot
    // see that moment, so it only counts on the copies made so far).
    const size_t afterPause = messages.copiedPaths.size();
    EXPECT_GE(afterPause, 3u);
    const int endsBefore = messages.ends;
    engine->copyAll = false;
    messages.onCopied = nullptr;
    engine->Start(nullptr);
    ASSERT_TRUE(messages.WaitForEnd(endsBefore + 1));
    EXPECT_EQ(messages.copiedPaths.size(), 24u);
    std::vector<std::string> sorted = messages.copiedPaths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()); // none twice
    EXPECT_EQ(engine->GetCopiedCount(), 24);
    // The counts the page shows rise by one each message.
    WPARAM expected = 1;
    for (const auto& [message, count] : messages.list)
        if (message == kPhoneFileCopiedMessage)
            EXPECT_EQ(count, expected++);
}

// The seen facts go into the registry in groups: a pass of two full groups
// and a rest has every file's key in the new generation once the page hears
// of the pass's end, and the next run copies none of them again.
TEST_F(PhoneSync, aLongPassRecordsEveryFileByItsEnd)
{
    const int files = 2 * static_cast<int>(CMobilePhoneDatabase::kRecordsPerCommit) + 5;
    for (int i = 0; i < files; ++i)
        PhoneFile("DCIM/103PHOTO/IMG_" + std::to_string(3000 + i) + ".JPG", "p" + std::to_string(i));
    {
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->PrepareDestination(false);
        engine->ListAll();
        engine->Start(nullptr);
        ASSERT_TRUE(messages.WaitForEnd(1));
        EXPECT_EQ(engine->GetCopiedCount(), files + 4);
        const std::u16string generation = std::u16string(kEngineKey) + u"\\" + engine->GetDatabase().GetNewGeneration();
        int recorded = 0;
        for (int i = 0; i < files; ++i)
            recorded += KeyExists(generation + u"\\DCIM\\103PHOTO\\IMG_" + W(std::to_string(3000 + i)) + u".JPG");
        EXPECT_EQ(recorded, files);
    }
    EXPECT_TRUE(Run(/*dated=*/false).empty());
}

// Continuing (run mode 2) lists only the files still new; a cancelled pass
// leaves the files it never reached out of the new generation.
TEST_F(PhoneSync, continuingListsOnlyNewFiles)
{
    {
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->PrepareDestination(false);
        engine->ListAll();
        // Only the first two files, as a pass stopped after them.
        EXPECT_EQ(engine->CopyItem(0), 1);
        EXPECT_EQ(engine->CopyItem(1), 2);
        EXPECT_EQ(engine->CopyItem(99), -1);
        engine->ListNew();
        EXPECT_EQ(engine->GetItemCount(), 2);
    }
    // The two never reached count as new at the next run.
    EXPECT_EQ(Run(/*dated=*/false).size(), 2u);
}

// A run whose pass stopped after its first file (paused, then cancelled)
// keeps what the run before it knew: the next run copies nothing again (it
// copied the three unreached files anew as "_2" before); a file changed or
// gone since is not carried over.
TEST_F(PhoneSync, aStoppedPassKeepsWhatWasKnownBefore)
{
    ASSERT_EQ(Run(/*dated=*/false).size(), 4u);
    {
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->PrepareDestination(false);
        engine->ListAll();
        EXPECT_EQ(engine->CopyItem(0), 0); // known: nothing copied
    }
    EXPECT_TRUE(Run(/*dated=*/false).empty());
    EXPECT_FALSE(fs::exists(pictures + "/top_2.jpg"));
    EXPECT_FALSE(fs::exists(pictures + "/DCIM/101PHOTO/IMG_0101_2.JPG"));
    // Stopped again before any file; meanwhile one file changed, one went.
    {
        Messages messages;
        auto engine = NewEngine(messages);
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
        engine->PrepareDestination(false);
        engine->ListAll();
        utimbuf later{1700000900, 1700000900};
        ::utime((phone + "/top.jpg").c_str(), &later);
        fs::remove(phone + "/DCIM/101PHOTO/IMG_0101.JPG");
    }
    const std::u16string current =
        std::u16string(kEngineKey) + u"\\" + RegText(kEngineKey, u"MobilePhoneDatabase");
    EXPECT_TRUE(KeyExists(current + u"\\DCIM\\100PHOTO\\IMG_0002.JPG"));
    EXPECT_FALSE(KeyExists(current + u"\\DCIM\\101PHOTO\\IMG_0101.JPG"));
    EXPECT_EQ(Run(/*dated=*/false), std::vector<std::string>{pictures + "/top_2.jpg"});
}

// The settings are read at construction and written at destruction.
TEST_F(PhoneSync, settingsPersist)
{
    {
        Messages messages;
        auto engine = NewEngine(messages);
        EXPECT_TRUE(engine->browseAtEnd);
        EXPECT_FALSE(engine->deleteAfterCopy);
        EXPECT_TRUE(engine->datedSubfolder);
        EXPECT_TRUE(engine->sourceFolder.empty());
        engine->browseAtEnd = false;
        engine->deleteAfterCopy = true;
        engine->datedSubfolder = false;
        engine->sourceFolder = W(phone);
        engine->destinationFolder = W(pictures);
    }
    Messages messages;
    auto engine = NewEngine(messages);
    EXPECT_FALSE(engine->browseAtEnd);
    EXPECT_TRUE(engine->deleteAfterCopy);
    EXPECT_FALSE(engine->datedSubfolder);
    EXPECT_EQ(engine->sourceFolder, W(phone));
    EXPECT_EQ(engine->destinationFolder, W(pictures));
}

// Relative paths and the welcome page's refusals, by whole components.
TEST_F(PhoneSync, foldersCompareByWholeComponents)
{
    CMobilePhoneDatabase database;
    database.Begin(HKEY_CURRENT_USER, u"Software\\Test\\Phone", u"/media/phone/DCIM");
    EXPECT_EQ(database.RelativePath(u"/media/phone/DCIM/100/a.jpg"), u"100\\a.jpg");
    EXPECT_EQ(database.RelativePath(u"/media/phone/DCIMX/a.jpg"), u"");
    EXPECT_EQ(database.RelativePath(u"/media/phone/DCIM"), u"");
    EXPECT_EQ(database.RelativePath(u"/media/phone/dcim/a.jpg"), u"");
    database.Commit();

    WriteFile(dir + "/a-file", "x");
    struct Case
    {
        std::string source, destination;
        UINT text;
    } cases[] = {
        {phone, phone, 866},
        {phone, phone + "/", 866},
        {phone, phone + "/DCIM/copies", 38},
        {phone + "/DCIM", phone + "/DCIMX", 0},       // a sibling, not inside
        {dir + "/missing", pictures, 874},
        {phone, dir + "/a-file/pictures", 3001},   // cannot be made below a file
        {phone, dir + "/new/deeper", 0},          // made with its parents
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPhoneFolders(W(c.source), W(c.destination)), c.text) << c.source << " -> " << c.destination;
    EXPECT_TRUE(fs::is_directory(dir + "/new/deeper"));
    EXPECT_TRUE(fs::is_directory(phone + "/DCIMX"));
}
} // namespace
} // namespace acquiretest
