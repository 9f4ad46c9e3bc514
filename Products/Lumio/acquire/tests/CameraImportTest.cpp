// Cameras as entries: a "Directory Browse" camera standing in through the
// test's camera list, its items as directory entries (the answers of each
// entry as a table), a scanner of SANE's test backend as a root without
// items, and an import from the camera that downloads each file under its
// own name, renames it by the template and records it on the card.

#include "AcquireFixture.h"

#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/items/AssetRecord.h"
#include "Platform/devices/CameraFiles.h"
#include "Products/Lumio/acquire/WIAController.h"
#include "Products/Lumio/acquire/WIAEntry.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
// Runs the camera code against a folder on disk. The fixture registers one camera whose port names
// that folder, so the files a test writes there are what the controller lists, transfers and
// deletes. Two tests drive the controller directly: a root is found by its port, its files are
// collected into a table, and those entries go back to the controller. One builds entries by hand
// from properties alone, and the last runs a whole import while an observer looks into the library
// folder between steps. The camera list has to be set before the controller is fetched and
// refreshed.
constexpr const char* kDirectoryModel = "Directory Browse";

// Each test gets an empty camera folder below the fixture's own folder, and fills it before asking
// for the controller.
class CameraItems : public AcquireTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the camera path is built from dir.
        AcquireTest::SetUp();
        camera = dir + "/camera";
        fs::create_directories(camera);
        devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{kDirectoryModel, Port()}});
        SaneTestConfig(/*withScanner=*/true);
    }
    void TearDown() override
    {
        // The controller was handed a raw pointer to the fixture's catalog, so it is released
        // before the base tear-down runs.
        CWIAController::ReleaseInstance();
        devices::SetCamerasForTests(std::nullopt);
        SaneTestConfig(/*withScanner=*/false);
        AcquireTest::TearDown();
    }
    // The same string registers the camera and finds its root again, so both must come from here.
    // With dir at /tmp/t it is "disk:/tmp/t/camera".
    std::string Port() const { return "disk:" + camera; }
    // A camera JPEG with a 160 x 120 EXIF preview.
    void Picture(const std::string& relative)
    {
        const std::string file = camera + "/" + relative;
        MakeJpeg(file, "640x480");
        // The preview's source lies beside the camera folder, not in it, or it would be listed as
        // one more item.
        const std::string thumb = dir + "/thumb.jpg";
        MakeJpeg(thumb, "160x120");
        // The "<=" makes exiftool read the tag's value from the thumbnail file. Without
        // -overwrite_original it would leave a backup copy in the camera folder. A failing ASSERT
        // here leaves only this helper, and the calling test runs on.
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' " + Quote(file))
                                  .c_str()),
                  0);
    }
    // Refreshes the shared instance at every call, so call it once the pictures are written.
    CWIAController* Controller()
    {
        CWIAController* wia = CWIAController::GetInstance(catalog.get());
        wia->Refresh();
        return wia;
    }
    // Gives a borrowed pointer that lives only as long as the caller's reference to the entry. It
    // is null for an entry of another class, which the callers don't check.
    static CWIAEntry* Item(const DirEntryRefCountPtr& entry) { return dynamic_cast<CWIAEntry*>(entry.Get()); }
    std::string camera;
    std::string sane;
};

TEST_F(CameraItems, listTheCamerasFilesDepthFirstWithTheirPreviewsAndTheScannersWithout)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    Picture("DCIM/100CANON/IMG_0002.JPG");
    Picture("DCIM/101CANON/IMG_0003.JPG");
    // Zero bytes and no preview: the one combination that CountsAsFile turns down at the end of
    // this test.
    WriteFile(camera + "/DCIM/101CANON/EMPTY001.JPG", "");
    Picture("MISC/IMG_0004.JPG");
    CWIAController* wia = Controller();
    const DirEntryRefCountPtr device = wia->FindDevice(W(Port()));
    ASSERT_FALSE(device.IsNull());
    EXPECT_TRUE(wia->FindDevice(u"usb:009,009").IsNull());
    EXPECT_FALSE(CWIAController::IsScanner(device));
    EXPECT_EQ(N(Item(device)->GetDescription().GetText()), kDirectoryModel);
    CDirRefTable files;
    wia->CollectFiles(device, files);
    std::vector<std::string> paths;
    for (int i = 0; i < files.GetCount(); ++i)
        paths.push_back(N(EntryPathText(files.GetAt(i))));
    // Everything below DCIM comes before MISC. The paths begin with a slash, so the size check
    // below can append them straight to the camera folder.
    EXPECT_EQ(paths, (std::vector<std::string>{"/DCIM/100CANON/IMG_0001.JPG", "/DCIM/100CANON/IMG_0002.JPG",
                                               "/DCIM/101CANON/IMG_0003.JPG", "/MISC/IMG_0004.JPG"}))
        << "the empty file without a preview is no file";
    for (int i = 0; i < files.GetCount(); ++i)
    {
        const CDIBPtr preview = Item(files.GetAt(i))->GetThumbnail();
        ASSERT_FALSE(preview.IsNull()) << paths[size_t(i)];
        // The picture itself is 640 x 480, so 160 x 120 shows that the embedded preview was
        // delivered and not the full image.
        EXPECT_EQ(preview->GetWidth(), 160);
        EXPECT_EQ(preview->GetHeight(), 120);
        EXPECT_EQ(preview->GetBitCount(), 24);
        double size = 0;
        EXPECT_TRUE(files.GetAt(i)->GetFileSize(&size, AccessDefault));
        EXPECT_EQ(UINT64(size), fs::file_size(camera + paths[size_t(i)]));
    }
    // SANE's test backend: scanners as roots without items.
    int scanners = 0;
    for (const DirEntryRefCountPtr& root : wia->GetDevices())
        if (CWIAController::IsScanner(root))
        {
            ++scanners;
            // rfind with position 0 looks only at the start, so this asks whether the id begins
            // with the prefix.
            EXPECT_EQ(N(Item(root)->GetDeviceId()).rfind("sane:test:", 0), 0u);
            CDirRefTable none;
            wia->CollectFiles(root, none);
            EXPECT_EQ(none.GetCount(), 0);
        }
    // Without this check the loop would pass even if no scanner had been found.
    EXPECT_GT(scanners, 0);
    // A zero-size item without a preview stops being a file; without a size it stays one.
    EXPECT_FALSE(CWIAController::CountsAsFile(/*hasPreview=*/false, /*hasSize=*/true, 0));
    EXPECT_TRUE(CWIAController::CountsAsFile(/*hasPreview=*/false, /*hasSize=*/false, 0));
    EXPECT_TRUE(CWIAController::CountsAsFile(/*hasPreview=*/true, /*hasSize=*/true, 0));
}

TEST_F(CameraItems, downloadOrDeleteAnItemAndLeaveNothingOfAFailedDownload)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    Picture("DCIM/100CANON/IMG_0002.JPG");
    CWIAController* wia = Controller();
    CDirRefTable files;
    wia->CollectFiles(wia->FindDevice(W(Port())), files);
    // The entries at 0 and 1 are used below, so the test stops here if either is absent.
    ASSERT_EQ(files.GetCount(), 2);
    fs::create_directories(Library());
    EXPECT_TRUE(wia->TransferItem(files.GetAt(0), W(Library() + "/one.jpg")));
    EXPECT_EQ(Bytes(Library() + "/one.jpg"), Bytes(camera + "/DCIM/100CANON/IMG_0001.JPG"));
    // The file goes behind the controller's back while its entry stays in the table, so the
    // transfer starts with a valid entry and fails on the camera's side.
    fs::remove(camera + "/DCIM/100CANON/IMG_0002.JPG");
    EXPECT_FALSE(wia->TransferItem(files.GetAt(1), W(Library() + "/two.jpg")));
    // No partial or empty two.jpg may stay behind.
    EXPECT_EQ(Tree(Library()), std::vector<std::string>{"one.jpg"});
    EXPECT_TRUE(wia->DeleteItem(files.GetAt(0)));
    EXPECT_FALSE(fs::exists(camera + "/DCIM/100CANON/IMG_0001.JPG"));
}

TEST_F(CameraItems, answerAsDirectoryEntriesFromTheirProperties)
{
    const devices::CameraEntry device{kDirectoryModel, Port()};
    // Builds an entry that stands for no file in the camera folder, so its answers come from the
    // properties set here. A null extension leaves that property unset. The returned pointer takes
    // over the new entry.
    auto item = [&](LONG flags, const char16_t* name, const char16_t* extension) {
        auto* entry = new CWIAEntry(device, "/DCIM", "x", catalog.get());
        entry->SetProperty(WIA_IPA_ITEM_FLAGS, flags);
        entry->SetProperty(WIA_IPA_ITEM_NAME, std::u16string(name));
        if (extension)
            entry->SetProperty(WIA_IPA_FILENAME_EXTENSION, std::u16string(extension));
        entry->SetDeviceName(u"Canon EOS");
        return DirEntryRefCountPtr(entry);
    };
    // The unit is read from the application's strings, so the expected sizes hold whatever text it
    // has there.
    const std::string kb = N(LoadAppString(CWIAEntry::IDS_KILOBYTES).GetString());
    ASSERT_FALSE(kb.empty());
    // A -1 in size, width or height leaves that property unset, which is not the same as setting
    // 0. Sizes are cut to whole kilobytes: 1536 / 1024 gives 1, while 1023 and 10 give 0.
    // Dimensions need both numbers, so a width of 640 alone gives an empty text.
    struct Case
    {
        const char* name;
        LONG flags;
        const char16_t* itemName;
        const char16_t* extension;
        LONG size; // -1: none
        LONG width, height; // -1: none
        bool dated;
        const char* fileName;
        const char* displayName;
        bool folder;
        INT64 typeCode; // -1: any decoder index
        std::string sizeText;
        const char* dimensions;
    } cases[] = {
        {"a folder", WiaItemTypeFolder, u"100CANON", nullptr, -1, -1, -1, false, "", "100CANON", true, 1, "", ""},
        {"a file without extension", WiaItemTypeFile, u"README", nullptr, 10, -1, -1, false, "README", "README", false,
         0, "0 " + kb, ""},
        {"1536 bytes", WiaItemTypeFile, u"IMG_0001", u"JPG", 1536, 640, 480, true, "IMG_0001.JPG", "IMG_0001.JPG",
         false, -1, "1 " + kb, "640 x 480"},
        {"under 1024 bytes", WiaItemTypeFile, u"IMG_0002", u"JPG", 1023, 640, -1, false, "IMG_0002.JPG",
         "IMG_0002.JPG", false, -1, "0 " + kb, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DirEntryRefCountPtr entry = item(c.flags, c.itemName, c.extension);
        CWIAEntry* e = Item(entry);
        if (c.size >= 0)
            e->SetProperty(WIA_IPA_ITEM_SIZE, c.size);
        if (c.width >= 0)
            e->SetProperty(WIA_IPA_PIXELS_PER_LINE, c.width);
        if (c.height >= 0)
            e->SetProperty(WIA_IPA_NUMBER_OF_LINES, c.height);
        // The words follow SYSTEMTIME's order, with the day of the week third: Sunday 3 May 2009,
        // 10:11:12.
        if (c.dated)
            e->SetProperty(WIA_IPA_ITEM_TIME, std::vector<WORD>{2009, 5, 0, 3, 10, 11, 12, 0});
        // A folder has a display name but no file name, and its text may be null, which is read as
        // empty here.
        EXPECT_EQ(N(e->GetFileName().GetText() ? e->GetFileName().GetText() : u""), c.fileName);
        EXPECT_EQ(N(e->GetDisplayName().GetText()), c.displayName);
        EXPECT_EQ(e->IsFolder(FALSE, FALSE, FALSE) != 0, c.folder);
        if (c.typeCode >= 0)
            EXPECT_EQ(e->GetTypeCode(), c.typeCode);
        else
        {
            // A decoder's index depends on the decoders present, so the type code is compared with
            // the entry's own format index instead of a fixed number.
            int index = -1;
            EXPECT_TRUE(e->GetFormatIndex(&index));
            EXPECT_EQ(e->GetTypeCode(), index);
        }
        const CWideString sizeText = e->GetSizeText();
        EXPECT_EQ(sizeText.GetText() ? N(sizeText.GetText()) : std::string(), c.sizeText);
        const CWideString dimensions = e->GetDimensionsText(0);
        EXPECT_EQ(dimensions.GetText() ? N(dimensions.GetText()) : std::string(), c.dimensions);
        FILETIME date{};
        // All three dates rest on the one item time: with it each getter succeeds, without it each
        // fails.
        EXPECT_EQ(e->GetDate(&date), c.dated);
        EXPECT_EQ(e->GetModifiedTime(&date, 0) != 0, c.dated);
        EXPECT_EQ(e->GetCreatedTime(&date, 0) != 0, c.dated);
        MetadataValue deviceName;
        ASSERT_TRUE(e->GetMetadataValue(CWIAEntry::kDeviceNameField, deviceName, 0, 0));
        CWideString text;
        deviceName.GetString(text);
        EXPECT_EQ(N(text.GetText()), "Canon EOS");
        EXPECT_EQ(N(e->GetDescription().GetText()), "") << "only a root has a description";
        EXPECT_FALSE(e->DeleteFile()) << "changing operations are refused";
        EXPECT_TRUE(e->CanCopy());
    }
}

TEST_F(CameraItems, importDownloadsEachFileUnderItsOwnNameThenRenamesItAndRecordsIt)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    Picture("DCIM/100CANON/IMG_0002.JPG");
    auto info = NewImport(Port(), kImportSourceCamera);
    CImportFLController& list = *info->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    std::vector<std::string> downloaded, renamed;
    // Passes each update on to a function that can be set later, once the variables it captures
    // exist. The cast relies on the import sending nothing but ImportUpdate.
    struct Listener : Observer
    {
        std::function<void(const ImportUpdate&)> heard;
        int Update(Observable*, UpdateType* what) override
        {
            heard(*static_cast<ImportUpdate*>(what));
            return 0;
        }
    } listener;
    // The first file under its camera name once its download is in, under
    // its template name when the next one starts.
    int current = -1;
    // The index is noted first because progress is judged by it. Item 0 starts, its first progress
    // with done above 0 takes the first snapshot, and the start of item 1 takes the second. The
    // empty() test keeps later progress from overwriting the first snapshot.
    listener.heard = [&](const ImportUpdate& u) {
        if (u.kind == kImportItemStarted)
            current = u.index;
        if (u.kind == kImportProgress && current == 0 && u.done > 0 && downloaded.empty())
            downloaded = Tree(Library());
        if (u.kind == kImportItemStarted && u.index == 1)
            renamed = Tree(Library());
    };
    info->Attach(&listener);
    // Three # signs become a counter of three digits, 001 and then 002, and the file keeps its
    // extension.
    info->SetRenameTemplate(u"Trip_###");
    info->SetDeleteAfterCopy(1);
    ImportAll(*info);
    // The listener is a local object, so it is detached before it goes out of scope.
    info->Detach(&listener);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    EXPECT_EQ(downloaded, std::vector<std::string>{"IMG_0001.JPG"}) << "downloaded under its own name";
    EXPECT_EQ(renamed, std::vector<std::string>{"Trip_001.JPG"}) << "then renamed by the template";
    EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"Trip_001.JPG", "Trip_002.JPG"}));
    EXPECT_EQ(Tree(camera), std::vector<std::string>{}) << "deleted on the camera after the copy";
    EXPECT_EQ(info->GetImportedCount(), 2);
    // The card's records: the files' paths on the camera.
    const INT64 device = info->GetSyncDeviceId();
    // A negative id would mean that the card has no record to look up.
    ASSERT_GE(device, 0);
    CollectionClass<CDBJoinSyncDeviceAssetRec> joins;
    ASSERT_TRUE(Access()->GetJoinSyncDeviceAssets(device, /*onlyMarked=*/0, &joins));
    std::vector<std::string> recorded;
    for (CDBJoinSyncDeviceAssetRec* join = joins.GetFirst(); join; join = joins.GetNext())
        recorded.push_back(N(join->DEVFILEPTH.GetString()));
    // Sorted so that the test doesn't depend on the order in which the records come back.
    std::sort(recorded.begin(), recorded.end());
    // The records keep the camera's names, not the Trip_ names, and have no leading slash, unlike
    // the paths of collected entries.
    EXPECT_EQ(recorded, (std::vector<std::string>{"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG"}));
}
} // namespace
} // namespace acquiretest
