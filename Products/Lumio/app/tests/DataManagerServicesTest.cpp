// The data manager's services over the application: the option readers
// with and without an options store, the frames they reach, the messages
// they show. (A source of its own: the file-list options and the folder
// layer's browse parameters both name a ColumnInfo.)
#include "ShellTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/app/Options.h"

namespace data_manager_services_test {

using namespace shelltest;

namespace
{
class DataManagerServices : public ShellTest
{
};

// A stand-in for the trees' services: a tree is a mark, applying records the text.
int g_builds = 0;
int g_treeMark = 0;
std::vector<std::string> g_applied;
CCategoryTree* MarkedTree() { return reinterpret_cast<CCategoryTree*>(&g_treeMark); }
} // namespace

TEST_F(DataManagerServices, theDataManagerServicesReadTheFirstStoreOrGiveTheirNeutralValues)
{
    const DataManagerHostCallbacks table = MakeDataManagerHostCallbacks();
    App();
    // No options store yet.
    int removable = -7, cdrom = -7, high = -7, smart = -7;
    table.getExcludedDriveTypes(&removable, &cdrom);
    EXPECT_EQ(removable, -7);
    EXPECT_EQ(cdrom, -7);
    table.getHighQualityThumbnails(&high);
    EXPECT_EQ(high, 1);
    table.getUseSmartCompare(&smart);
    EXPECT_EQ(smart, -7);
    EXPECT_EQ(table.getShowXmpFiles(), 0);
    EXPECT_EQ(table.getSaveOriginals(), 0);
    EXPECT_EQ(table.getUseRawEmbeddedPreview(), 0);

    // The values of the first frame's store, each the opposite of its default.
    fs::create_directories(Path("one"));
    ASSERT_NE(App().CreateBrowser(W(Path("one")), TRUE), nullptr);
    COptions* store = App().GetOptions();
    ASSERT_NE(store, nullptr);
    {
        auto fileList = store->GetFileListOptions();
        auto locked = fileList.Lock();
        locked->showXmpFiles = 1;
        locked->alwaysExcludeRemovableDrives = 0;
        locked->alwaysExcludeCDDrives = 1;
        locked->generateHighQualityThumb = 0;
        locked->useSmartCompare = 0;
    }
    store->GetFileOperationOptions().Lock()->saveOriginals = 1;
    store->GetDisplayOptions().Lock()->useRAWEmbeddedPreview = 1;
    table.getExcludedDriveTypes(&removable, &cdrom);
    EXPECT_EQ(removable, 0);
    EXPECT_EQ(cdrom, 1);
    table.getHighQualityThumbnails(&high);
    EXPECT_EQ(high, 0);
    table.getUseSmartCompare(&smart);
    EXPECT_EQ(smart, 0);
    EXPECT_EQ(table.getShowXmpFiles(), 1);
    EXPECT_EQ(table.getSaveOriginals(), 1);
    EXPECT_EQ(table.getUseRawEmbeddedPreview(), 1);
    EXPECT_EQ(table.getBackgroundEngine(), App().GetBackgroundEngine());
    // A copy onto the disk pauses the engine and resumes it after.
    {
        CBackgroundEngine engine;
        table.pauseBackgroundEngine(&engine);
        EXPECT_EQ(engine.GetState(), CBackgroundEngine::kPaused);
        table.resumeBackgroundEngine(&engine);
        EXPECT_EQ(engine.GetState(), CBackgroundEngine::kIdle);
    }

    // The standard plug-in's rotation switch: 1 unless stored as 0.
    EXPECT_EQ(table.getExifRotate(), 1);
    SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", u"ExifRotate", 0);
    EXPECT_EQ(table.getExifRotate(), 0);
}

TEST_F(DataManagerServices, theDataManagerServicesReachTheFramesAndTheMessages)
{
    const DataManagerHostCallbacks table = MakeDataManagerHostCallbacks();
    CDataManager dm{u"", 0};
    Put("a.jpg");
    fs::create_directories(Path("one"));
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    App().OpenViewer(TRUE);
    Journal();

    CDirRefTable entries;
    entries.Add(dm.GetDirEntry(W(Path("a.jpg")).c_str()));
    table.postEntriesChanged(entries, TRUE);
    table.postEntry(entries.GetAt(0));
    table.broadcastEntriesDeleted(entries);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser removed 1", "viewer removed 1", "browser entries 1",
                                                    "viewer entries 1", "browser entry 1", "viewer entry 1"}));

    // The folder watch of a file operation: paused on the browser that watched, then resumed.
    PausedFolderWatches paused;
    table.pauseFolderWatch(W(Path("one")).c_str(), &paused);
    EXPECT_EQ(paused, PausedFolderWatches{browser});
    table.resumeFolderWatch(W(Path("one")).c_str(), &paused);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser unwatch " + Path("one"), "browser watch " + Path("one")}));

    // The catalog's notification list, made once, every frame entered.
    EXPECT_EQ(table.connectNotifications(), 1);
    EXPECT_NE(App().GetNotificationHandlers(), nullptr);
    EXPECT_NE(browser->GetNotificationHandlers(), nullptr);

    // The HTML message at its least, two kinds; others show nothing.
    EXPECT_EQ(table.showHtmlMessage(nullptr, 3), 0);
    table.showHtmlMessage(nullptr, 1);
    table.showHtmlMessage(nullptr, 2);
    const CString path(u"/media/card/x.jpg");
    table.warnWithPath(&path);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(N(boxes[0].caption), "Lumio Catalog");
    EXPECT_EQ(N(boxes[0].text).rfind("Lumio cannot open the catalog.\n\n", 0), 0u) << N(boxes[0].text);
    EXPECT_NE(N(boxes[1].text).find("newer version"), std::string::npos);
    EXPECT_EQ(N(boxes[2].text), "Lumio cannot use \"/media/card/x.jpg\".");
    EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
}

TEST_F(DataManagerServices, theCategoryXmlServiceHandsTheTextToTheSharedTreeAndNeverBuildsOne)
{
    g_builds = 0;
    g_applied.clear();
    SetCategoryTreeServices(
        {.build = [](CDataManager*) {
             ++g_builds;
             return std::shared_ptr<CCategoryTree>(std::shared_ptr<void>(), MarkedTree());
         },
         .applyCategoryXml = [](CCategoryTree& tree, const DirEntryRefCountPtr&, const char* xml) {
             g_applied.push_back(xml);
             return &tree == MarkedTree() ? 1 : 0;
         }});
    const DataManagerHostCallbacks table = MakeDataManagerHostCallbacks();
    ASSERT_NE(table.applyCategoryXml, nullptr);
    CDataManager dm{u"", 0};
    Put("a.jpg");
    const DirEntryRefCountPtr entry = dm.GetDirEntry(W(Path("a.jpg")).c_str());
    App();
    EXPECT_EQ(table.applyCategoryXml(entry, "<Categories/>"), 0) << "no shared tree yet";
    EXPECT_EQ(g_builds, 0) << "the service never builds one";
    EXPECT_TRUE(g_applied.empty());
    ASSERT_EQ(App().FindCategory(&dm, /*rebuild=*/TRUE).get(), MarkedTree());
    EXPECT_EQ(App().FindCategory(nullptr, /*rebuild=*/FALSE).get(), MarkedTree()) << "the first build is shared";
    EXPECT_EQ(table.applyCategoryXml(entry, "<Categories/>"), 1);
    EXPECT_EQ(table.applyCategoryXml(DirEntryRefCountPtr(), "<Categories/>"), 0);
    EXPECT_EQ(table.applyCategoryXml(entry, nullptr), 0);
    EXPECT_EQ(g_applied, (std::vector<std::string>{"<Categories/>"}));
    EXPECT_EQ(g_builds, 1);
    App().GetCategoryTreeCache().Forget();
    EXPECT_EQ(table.applyCategoryXml(entry, "<Categories/>"), 0) << "forgotten";
    SetCategoryTreeServices({});
}

} // namespace data_manager_services_test
