// The shared import state and the import file list: progress, the one file
// list of two threads, RAW+JPEG pairs, the card's sync record, companions
// listed once and copied and deleted along, the two views and the metadata
// objects the shown indices reach.

#include "AcquireFixture.h"

#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/app/AppServices.h"

#include <thread>

namespace acquiretest
{
namespace
{
// Checks the state one import shares between its parts: progress, the file list, RAW and JPEG
// pairs, the sync record, target folders and the checked-files view. Tests put files on a folder
// that serves as the card, then build a CImportInfo on it and work through the list from
// GetFileList. Progress and View take the places of the observer and the dialog and record what
// they are told. Both are reached through pointers, so a test must detach them before they go out
// of scope.
class Progress : public Observer
{
public:
    std::vector<std::pair<UINT64, UINT64>> heard;
    int Update(Observable*, UpdateType* what) override
    {
        if (what && what->kind == kImportProgress)
        {
            // The cast is valid only because the kind was checked first; a null update or one of
            // another kind is passed over.
            const auto* u = static_cast<ImportUpdate*>(what);
            heard.emplace_back(u->done, u->total);
        }
        return 0;
    }
};

// The dialog side of the list: its view and its checked-files button.
class View : public IImportListView
{
public:
    // 0 shows all files and 1 the checked ones. The list reads this value but the test sets it, so
    // it has to be kept in step with the list by hand.
    int mode = 0;
    bool enabled = true;
    int switches = 0;
    int GetListViewMode() override { return mode; }
    bool IsCheckedFilesButtonEnabled() override { return enabled; }
    void EnableCheckedFilesButton(bool enable) override { enabled = enable; }
    // Records the request and resets the mode but does not touch the list; the test calls
    // ShowAllFiles itself afterwards.
    void SwitchToAllFiles() override
    {
        ++switches;
        mode = 0;
    }
};

class ImportState : public AcquireTest
{
protected:
    // Gives the listed paths relative to the card, in list order. With a card at "/t/card", 7
    // characters, the first 8 are cut and "/t/card/DCIM/a.JPG" becomes "DCIM/a.JPG".
    std::vector<std::string> Listed(CImportFLController& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetItemCount(); ++i)
            names.push_back(N(list.GetItemPath(i)).substr(Card().size() + 1));
        return names;
    }
    // Turns the index pairs into file names, RAW first. The folders are lost, so equal names from
    // two folders look the same here.
    std::vector<std::pair<std::string, std::string>> Pairs(CImportInfo& info)
    {
        std::vector<std::pair<std::string, std::string>> named;
        CImportFLController* list = info.GetFileList();
        for (const auto& [raw, jpeg] : info.GetPairs())
            named.emplace_back(N(list->GetItemFileName(raw)), N(list->GetItemFileName(jpeg)));
        return named;
    }
};

TEST_F(ImportState, cutsProgressToTheTotalAndTellsItsObservers)
{
    CImportInfo info(&host, W(Card()));
    Progress observer;
    info.Attach(&observer);
    info.SetProgress(10, 5);
    // Locals are destroyed in reverse order, the observer before the import, which would otherwise
    // be left with a dangling pointer.
    info.Detach(&observer);
    UINT64 total = 0;
    EXPECT_EQ(info.GetProgress(&total), 5u);
    EXPECT_EQ(total, 5u);
    // A single notice, and it already carries the cut value: 10 of 5 is heard as 5 of 5.
    EXPECT_EQ(observer.heard, (std::vector<std::pair<UINT64, UINT64>>{{5, 5}}));
}

TEST_F(ImportState, makesOneFileListForTwoThreadsAtOnce)
{
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    CImportInfo info(&host, W(Card()));
    CImportFLController* first = nullptr;
    CImportFLController* second = nullptr;
    std::thread a([&] { first = info.GetFileList(); });
    std::thread b([&] { second = info.GetFileList(); });
    // Both threads must have ended before their results are read; the joins also make the written
    // pointers visible here.
    a.join();
    b.join();
    // Checked first, because two null pointers would pass the comparison that follows.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The count would be 2 if both threads had filled the same list.
    EXPECT_EQ(first->GetItemCount(), 1);
}

// The base names must match in case too, but the folder does not count: in the last case the RAW
// in A pairs with the JPEG in B.
TEST_F(ImportState, pairsARawWithTheJpegOfItsExactBaseName)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"IMG_1.CR2 and IMG_1.JPG", {"A/IMG_1.CR2", "A/IMG_1.JPG"}, {{"IMG_1.CR2", "IMG_1.JPG"}}},
        {"not img_1.jpg", {"A/IMG_1.CR2", "A/img_1.jpg"}, {}},
        {"two RAWs: only the first", {"A/IMG_1.CR2", "B/IMG_1.CR2", "B/IMG_1.JPG"}, {{"IMG_1.CR2", "IMG_1.JPG"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the files of the case before would join in the pairing.
        fs::remove_all(Card());
        for (const std::string& file : c.files)
        {
            if (file.ends_with(".CR2"))
                PutOnCard(kCameraRaw, file);
            else
                MakeJpeg(OnCard(file));
        }
        auto info = NewImport(Card());
        EXPECT_EQ(Pairs(*info), c.pairs);
        if (!c.pairs.empty())
        {
            // The key of a pair is the RAW's index in the file list, the value the JPEG's.
            const int raw = info->GetPairs().begin()->first;
            // Both RAWs of the last case are called IMG_1.CR2, so only the full path shows that
            // the one in A was taken.
            EXPECT_EQ(N(info->GetFileList()->GetItemPath(raw)), OnCard(c.files[0])) << "the first RAW pairs";
        }
    }
}

TEST_F(ImportState, stopsPairingWhenCancelledWithNoPairs)
{
    PutOnCard(kCameraRaw, "A/IMG_1.CR2");
    MakeJpeg(OnCard("A/IMG_1.JPG"));
    CImportInfo info(&host, W(Card()));
    // The list is read before Cancel, so both files are there and would pair; the empty result
    // then comes from the cancelled pairing and not from an empty list.
    ASSERT_EQ(info.GetFileList()->GetItemCount(), 2);
    info.Cancel();
    info.BuildRawJpegPairs();
    EXPECT_TRUE(info.GetPairs().empty());
}

TEST_F(ImportState, findsTheCardsSyncRecordByItsSerialOrMakesOne)
{
    // The source here is a folder on the card, while the later import starts at its root. Both
    // must find the same record, since the serial belongs to the volume.
    CImportInfo info(&host, W(OnCard("DCIM")));
    const std::string serial = std::to_string(kCardSerialValue);
    EXPECT_EQ(N(info.GetVolumeSerialText()), serial);

    // None yet: one is made, named by text 21449, its flags unset.
    const INT64 made = info.GetSyncDeviceId();
    ASSERT_GE(made, 0);
    CollectionClass<CDBSyncDeviceRec> devices;
    ASSERT_TRUE(Access()->GetSyncDeviceList(&devices));
    int count = 0;
    for (CDBSyncDeviceRec* record = devices.GetFirst(); record; record = devices.GetNext(), ++count)
    {
        EXPECT_EQ(record->SYNCDEV_ID, made);
        EXPECT_EQ(N(record->DEV_IDENT.GetString()), serial);
        CString name;
        name.Format(LoadAppString(IDS_IMPORT_NEW_SYNC_DEVICE).GetString(), W(serial).c_str());
        EXPECT_EQ(N(record->NAME.GetString()), N(name.GetString()));
        EXPECT_EQ(record->IS_PUSH, 255);
        EXPECT_EQ(record->IS_PULL, 255);
    }
    // Also catches an empty record list, for which the checks inside the loop would never run.
    EXPECT_EQ(count, 1);
    // A second import of the card finds it.
    CImportInfo again(&host, W(Card()));
    EXPECT_EQ(again.GetSyncDeviceId(), made);
}

TEST_F(ImportState, keepsItsSubfolderSchemeAndEachTargetFolderOnce)
{
    CImportInfo info(&host, W(Card()));
    // Filled beforehand, so that the empty text expected below proves the call cleared it.
    std::u16string text = u"left";
    int flag = 7;
    EXPECT_TRUE(info.GetSubfolder(&text, &flag)) << "mode 4 needs no text";
    EXPECT_EQ(N(text), "");
    for (int mode : {kSubfolderToday, kSubfolderTodayToo, kSubfolderFileDate})
    {
        // With a null text these three modes have no subfolder to give, and GetSubfolder answers
        // false.
        info.SetSubfolder(nullptr, 1, mode);
        EXPECT_FALSE(info.GetSubfolder(&text, &flag)) << mode;
    }
    const std::string a = MakeJpeg(Library() + "/x/a.jpg"), b = MakeJpeg(Library() + "/x/b.jpg");
    // The entries passed in are files; what is kept is their folder, and the second file of the
    // same folder adds nothing.
    info.AddTargetFolder(catalog->GetDirEntry(W(a).c_str()));
    info.AddTargetFolder(catalog->GetDirEntry(W(b).c_str()));
    EXPECT_EQ(Texts(info.GetTargetFolders()), std::vector<std::string>{Library() + "/x"});
}

// Covers both ways of naming a companion: the extension replaced, as in IMG_0001.xmp, and one
// added, as in IMG_0004.JPG.xmp.
TEST_F(ImportState, listsCompanionsOnceAndCopiesAndDeletesThemAlong)
{
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    PutOnCard(kCameraRaw, "DCIM/100CANON/IMG_0001.CR2");
    WriteFile(OnCard("DCIM/100CANON/IMG_0001.xmp"), xmp);
    WriteFile(OnCard("DCIM/100CANON/CRW_0002.CRW"), "raw bytes of a crw");
    PutOnCard(OrientationSample(1), "DCIM/100CANON/CRW_0002.THM");
    WriteFile(OnCard("DCIM/100CANON/MVI_0003.MOV"), "movie bytes");
    PutOnCard(OrientationSample(1), "DCIM/100CANON/MVI_0003.THM");
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0004.JPG"));
    WriteFile(OnCard("DCIM/100CANON/IMG_0004.JPG.xmp"), xmp);
    auto info = NewImport(Card());
    CImportFLController& list = *info->GetFileList();
    // Eight files lie on the card but four are listed, sorted by name; the .xmp and .THM files do
    // not get rows of their own.
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"DCIM/100CANON/CRW_0002.CRW", "DCIM/100CANON/IMG_0001.CR2",
                                                      "DCIM/100CANON/IMG_0004.JPG", "DCIM/100CANON/MVI_0003.MOV"}));
    // The number counts listed files, not copied ones. CRW_0002.CRW comes first and becomes
    // Trip_001.CRW, and its .THM shares the 001; IMG_0004.JPG.xmp becomes Trip_003.JPG.xmp.
    info->SetRenameTemplate(u"Trip_###");
    info->SetDeleteAfterCopy(1);
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    EXPECT_EQ(Tree(Library()),
              (std::vector<std::string>{"Trip_001.CRW", "Trip_001.THM", "Trip_002.CR2", "Trip_002.xmp", "Trip_003.JPG",
                                        "Trip_003.JPG.xmp", "Trip_004.MOV", "Trip_004.THM"}));
    EXPECT_EQ(Bytes(Library() + "/Trip_001.THM"), Bytes(OrientationSample(1)));
    EXPECT_EQ(Tree(Card()), std::vector<std::string>{}) << "the companions went with their files";
}

TEST_F(ImportState, showsAllOrCheckedFilesAndReachesTheMetadataOfTheShownOnes)
{
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"})
        MakeJpeg(OnCard(std::string("DCIM/100CANON/") + name));
    View view;
    SetImportListView(&view);
    auto info = NewImport(Card());
    CImportFLController& list = *info->GetFileList();
    // Taken while all files are shown, so all[i] belongs to file i of the full list; later checks
    // compare these pointers, not contents.
    std::vector<CImportFileMetadata*> all;
    list.GetAllMetadata(all);
    ASSERT_EQ(all.size(), 4u);
    list.SetChecks({1, 3}, true);
    EXPECT_EQ(list.GetCheckedCount(), 2);
    // The shown list is now files 1 and 3 of the full list, at shown indices 0 and 1.
    list.ShowCheckedOnly();
    view.mode = 1;
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetCheckedCount(), list.GetItemCount());
    // Shown index 1 is the full list's file 3: its own metadata object.
    EXPECT_EQ(N(list.GetItemFileName(1)), "IMG_0004.JPG");
    EXPECT_EQ(list.GetItemMetadata(1), all[3]);
    EXPECT_EQ(list.GetItemMetadata(0), all[1]);
    // Selections use shown indices as well: 1 here means file 3 of the full list.
    list.SetSelection({1});
    std::vector<CImportFileMetadata*> selected;
    list.GetSelectedMetadata(selected);
    EXPECT_EQ(selected, std::vector<CImportFileMetadata*>{all[3]});
    // Unchecking a shown file removes it; the one in its place is selected.
    list.SetCheck(0, false);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(N(list.GetItemFileName(0)), "IMG_0004.JPG");
    EXPECT_EQ(list.GetSelection(), std::vector<int>{0});
    EXPECT_EQ(list.GetItemMetadata(0), all[3]);
    // Unchecking the last: the dialog goes back to all files, its button off.
    list.SetCheck(0, false);
    // With no checked file left the list itself asks the view to switch, once.
    EXPECT_EQ(view.switches, 1);
    EXPECT_EQ(view.mode, 0);
    EXPECT_FALSE(view.enabled);
    list.ShowAllFiles(/*refresh=*/true);
    EXPECT_EQ(list.GetItemCount(), 4);
    // Going back to all files does not bring back the checks taken off one by one.
    EXPECT_EQ(list.GetCheckedCount(), 0);
    list.SetCheck(2, true);
    EXPECT_TRUE(view.enabled) << "checking a file enables the button again";
    // The registered view is a local of this test, so the pointer must be cleared before it is
    // destroyed.
    SetImportListView(nullptr);
}
} // namespace
} // namespace acquiretest
