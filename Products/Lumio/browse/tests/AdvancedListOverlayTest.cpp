// The browser's list's overlay marks: their places on a cell, what each
// draws and when, and clicks on them.
#include "AdvancedListFixture.h"

namespace advanced_list_overlay_test {

using namespace browsetest;

namespace
{
std::string S(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(OverlayPositions, onA114By89CellAsTheThumbnailOptionsPlaceThem)
{
    CFileListController::OverlayPosition p[CFileListController::kOverlayPositionCount];
    CFileListController::ComputeOverlayPositions(114, 89, p);
    // s = 22, x0 = 5; the top row from y 3, the bottom row from y 69.
    const struct
    {
        int overlay;
        RECT rect;
    } expected[] = {
        {6, {5, 3, 21, 19}},    {5, {5, 3, 21, 19}},    {1, {27, 3, 43, 19}},   {2, {49, 3, 65, 19}},
        {3, {71, 3, 87, 19}},   {4, {93, 3, 109, 19}},  {0, {71, 69, 87, 85}},  {8, {94, 69, 110, 85}},
        {10, {4, 69, 20, 85}},  {11, {27, 69, 43, 85}}, {12, {49, 69, 65, 85}}, {13, {4, 69, 20, 85}},
    };
    for (int i = 0; i < CFileListController::kOverlayPositionCount; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(p[i].overlay, expected[i].overlay);
        EXPECT_EQ(S(p[i].rect), S(expected[i].rect));
    }
    // A narrow cell: x0 never goes below 2.
    CFileListController::ComputeOverlayPositions(50, 40, p);
    EXPECT_EQ(p[0].rect.left, 2);
    EXPECT_EQ(S(p[7].rect), S(RECT{30, 20, 46, 36}));
}
} // namespace

namespace
{
// Overlays drawn on a plain cell: how many pixels of a position changed.
class Overlays : public AdvancedList
{
protected:
    void SetSwitches(std::initializer_list<int> on)
    {
        auto thumbs = store->GetThumbnailOptions();
        auto held = thumbs.Lock();
        for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
            held->SetOverlay(i, 0);
        for (int i : on)
            held->SetOverlay(i, 1);
    }
    int InkAt(int row, int position) { return OverlayInk(row, position); }
    void Rate(const std::string& name, int rating)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                entries.GetAt(i)->GetAsset()->SetRecordNumber(TagRating, rating);
    }
    void Tag(const std::string& name)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
                entries.GetAt(i)->GetAsset()->SetTagged(true, AccessDefault, true);
    }
    void SetNumber(const std::string& name, int field, double number)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            if (entries.GetAt(i)->GetUniqueID() == IdOf(name))
            {
                ASSERT_TRUE(entries.GetAt(i)->GetAsset()->SetRecordNumber(field, number));
            }
        }
    }
    static constexpr int kRatingPosition = 5;
    static constexpr int kTagPosition = 8;
};

TEST_F(Overlays, drawTheGeotaggedDevelopedAndEditedMarksOnlyForEntriesThatReportThem)
{
    MakeFolder({{"plain", {}}, {"marked", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetNumber("marked", CFileListController::kGpsLatitudeField, 48.2);
    SetNumber("marked", TagDeveloped, 1);
    SetNumber("marked", TagEdited, 1);
    SetNumber("plain", TagDeveloped, 0);
    const struct
    {
        int overlay;
        int position;
    } cases[] = {
        {CFileListController::kOverlayGeotagged, CFileListController::kGeotaggedPosition},
        {CFileListController::kOverlayDeveloped, CFileListController::kDevelopedPosition},
        {CFileListController::kOverlayEdited, CFileListController::kEditedPosition},
    };
    const int plain = controller->GetRowsOfId(IdOf("plain")).front();
    const int marked = controller->GetRowsOfId(IdOf("marked")).front();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.overlay);
        SetSwitches({c.overlay});
        EXPECT_GT(InkAt(marked, c.position), 0);
        EXPECT_EQ(InkAt(plain, c.position), 0);
        SetSwitches({});
        EXPECT_EQ(InkAt(marked, c.position), 0) << "switched off";
    }
    // Neither offline nor excluded: their places stay empty.
    SetSwitches({CFileListController::kOverlayOffline, CFileListController::kOverlayExcluded});
    EXPECT_EQ(InkAt(marked, CFileListController::kOfflinePosition), 0);
}

// The metadata mark for an entry with keywords (or a caption), the
// auto-rotate mark for a picture whose thumbnail was turned (state 1 only).
TEST_F(Overlays, drawTheMetadataAndAutoRotateMarksOnlyForEntriesThatReportThem)
{
    MakeFolder({{"plain", {}}, {"worded", {"tulip"}}, {"turned", {}}, {"other", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetNumber("turned", TagThumbnailRotated, CFileListController::kAutoRotated);
    SetNumber("other", TagThumbnailRotated, 2);
    SetNumber("plain", TagThumbnailRotated, 0);
    const struct
    {
        int overlay;
        int position;
        const char* marked;
    } cases[] = {
        {CFileListController::kOverlayMetadata, CFileListController::kMetadataPosition, "worded"},
        {CFileListController::kOverlayAutoRotate, CFileListController::kAutoRotatePosition, "turned"},
    };
    const int plain = controller->GetRowsOfId(IdOf("plain")).front();
    const int other = controller->GetRowsOfId(IdOf("other")).front();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.overlay);
        const int marked = controller->GetRowsOfId(IdOf(c.marked)).front();
        SetSwitches({c.overlay});
        EXPECT_GT(InkAt(marked, c.position), 0);
        EXPECT_EQ(InkAt(plain, c.position), 0);
        EXPECT_EQ(InkAt(other, c.position), 0) << "no keywords, auto-rotate state 2";
        SetSwitches({});
        EXPECT_EQ(InkAt(marked, c.position), 0) << "switched off";
    }
    // Without a catalog no entry is in a category.
    SetSwitches({CFileListController::kOverlayCategory});
    for (const char* name : {"plain", "worded", "turned"})
        EXPECT_EQ(InkAt(controller->GetRowsOfId(IdOf(name)).front(), CFileListController::kCategoryPosition), 0)
            << name;
}

// The audio mark shows what the fetch thread found beside the picture: a
// painted cell never asks the file system, so a companion removed since
// keeps its mark until the entry is reported changed.
TEST_F(Overlays, showTheAudioCompanionTheFetchThreadFoundUntilTheEntryChanges)
{
    MakeFolder({{"spoken", {}}, {"silent", {}}});
    const std::string wav = folder.Path("spoken.wav");
    {
        std::ofstream sound(wav, std::ios::binary);
        sound << "RIFF";
    }
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayAudio});
    auto marksLoaded = [&](const std::string& name) {
        CFileListController::EntryMarks marks;
        return controller->GetEntryMarks(IdOf(name), marks) != FALSE;
    };
    ASSERT_TRUE(win::test::PumpUntil([&] { return marksLoaded("spoken") && marksLoaded("silent"); }, 60000));
    const int spoken = controller->GetRowsOfId(IdOf("spoken")).front();
    const int silent = controller->GetRowsOfId(IdOf("silent")).front();
    EXPECT_GT(InkAt(spoken, CFileListController::kAudioPosition), 0);
    EXPECT_EQ(InkAt(silent, CFileListController::kAudioPosition), 0);

    std::filesystem::remove(wav);
    EXPECT_GT(InkAt(spoken, CFileListController::kAudioPosition), 0) << "painting looked at the disk";

    CDirRefTable changed;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i)->GetUniqueID() == IdOf("spoken"))
            changed.Add(entries.GetAt(i));
    controller->EntriesChanged(changed);
    // Loaded again by the fetch thread.
    ASSERT_TRUE(win::test::PumpUntil([&] { return marksLoaded("spoken"); }, 60000));
    EXPECT_EQ(InkAt(spoken, CFileListController::kAudioPosition), 0);
}

// The frame's notifications of changed and modified entries have their
// marks loaded again.
TEST_F(Overlays, followTheFramesNotificationsOfChangedEntries)
{
    MakeFolder({{"spoken", {}}, {"silent", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayAudio});
    auto marksLoaded = [&] {
        CFileListController::EntryMarks marks;
        return controller->GetEntryMarks(IdOf("spoken"), marks) != FALSE;
    };
    ASSERT_TRUE(win::test::PumpUntil(marksLoaded, 60000));
    const int row = controller->GetRowsOfId(IdOf("spoken")).front();
    ASSERT_EQ(InkAt(row, CFileListController::kAudioPosition), 0);
    const std::string wav = folder.Path("spoken.wav");
    const struct
    {
        int kind;
        bool companion;
    } cases[] = {{kUpdateEntriesChanged, true}, {kUpdateEntriesModified, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        if (c.companion)
            std::ofstream(wav, std::ios::binary) << "RIFF";
        else
            std::filesystem::remove(wav);
        DirEntriesChangedUT update;
        update.kind = c.kind;
        for (int i = 0; i < entries.GetCount(); ++i)
            if (entries.GetAt(i)->GetUniqueID() == IdOf("spoken"))
                update.entries.Add(entries.GetAt(i));
        EXPECT_EQ(controller->Update(nullptr, &update), 1);
        ASSERT_TRUE(win::test::PumpUntil(marksLoaded, 60000));
        EXPECT_EQ(InkAt(row, CFileListController::kAudioPosition) > 0, c.companion);
    }
}

// Options changes: the thumbnails' looks apply the view style again; the
// marks' switches alone only repaint; other kinds are not the list's.
TEST_F(Overlays, applyTheViewStyleAgainOnlyForOptionsThatChangeTheThumbnails)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    const struct
    {
        DWORD flags;
        int restyles;
    } cases[] = {{CFileListController::kOptionsRepaint, 0}, {0x400, 1}, {0x48, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const int before = controller->GetRestyleCount();
        OptionsUpdatedUT update(c.flags, store.get(), nullptr);
        update.kind = kUpdateOptions;
        EXPECT_EQ(controller->Update(nullptr, &update), 1);
        EXPECT_EQ(controller->GetRestyleCount() - before, c.restyles);
    }
    UpdateType other;
    other.kind = kUpdateFolderChanged;
    EXPECT_EQ(controller->Update(nullptr, &other), 0);
    EXPECT_EQ(controller->Update(nullptr, nullptr), 0);
}

// A cell of something that is no picture of its own (a folder) carries
// its type's small icon; a picture does not.
TEST_F(Overlays, drawTheTypeIconOfAFolderButNotOfAPicture)
{
    MakeFolder({{"plain", {}}});
    const std::string sub = folder.Path("album");
    std::filesystem::create_directories(sub);
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    CDirRefTable shown;
    shown.Add(entries.GetAt(0));
    const DirEntryRefCountPtr album = dm.GetDirEntry(W(sub).c_str());
    ASSERT_FALSE(album.IsNull());
    shown.Add(album);
    controller->SetGroupedEntries(shown, kNoGrouping, -1);
    controller->RequestVisibleThumbnails();
    auto loaded = [&](LONG id) {
        CFileListController::EntryMarks marks;
        return controller->GetEntryMarks(id, marks) != FALSE;
    };
    ASSERT_TRUE(win::test::PumpUntil([&] { return loaded(album->GetUniqueID()) && loaded(IdOf("plain")); }, 60000));
    const int albumRow = controller->GetRowsOfId(album->GetUniqueID()).front();
    const int plainRow = controller->GetRowsOfId(IdOf("plain")).front();
    SetSwitches({CFileListController::kOverlayIcon});
    EXPECT_GT(InkAt(albumRow, CFileListController::kTypeIconPosition), 0);
    EXPECT_EQ(InkAt(plainRow, CFileListController::kTypeIconPosition), 0);
    SetSwitches({});
    EXPECT_EQ(InkAt(albumRow, CFileListController::kTypeIconPosition), 0) << "switched off";
}

TEST_F(Overlays, drawARatingFromOneToFiveOnly)
{
    MakeFolder({{"r0", {}}, {"r5", {}}, {"r6", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayRatings});
    Rate("r0", 0);
    Rate("r5", 5);
    Rate("r6", 6);
    EXPECT_EQ(InkAt(0, kRatingPosition), 0) << "rating 0 draws nothing";
    EXPECT_GT(InkAt(1, kRatingPosition), 0) << "rating 5 draws its mark";
    EXPECT_EQ(InkAt(2, kRatingPosition), 0) << "rating 6 draws nothing";
    SetSwitches({});
    EXPECT_EQ(InkAt(1, kRatingPosition), 0) << "no overlays at all";
}

TEST_F(Overlays, drawTheTagMarksAsSwitchesEightAndNineSay)
{
    MakeFolder({{"tagged", {}}, {"untagged", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    Tag("tagged");
    const struct
    {
        std::initializer_list<int> on;
        bool taggedMark;
        bool untaggedMark;
    } cases[] = {
        {{CFileListController::kOverlayUntagged, CFileListController::kOverlayRatings}, false, false},
        {{CFileListController::kOverlayTagged}, true, false},
        {{CFileListController::kOverlayTagged, CFileListController::kOverlayUntagged}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.taggedMark) + std::to_string(c.untaggedMark));
        SetSwitches(c.on);
        EXPECT_EQ(InkAt(0, kTagPosition) > 0, c.taggedMark);
        EXPECT_EQ(InkAt(1, kTagPosition) > 0, c.untaggedMark);
    }
}

TEST_F(Overlays, aClickOnTheTagMarkActsAndLeavesTheSelection)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    SetSwitches({CFileListController::kOverlayTagged, CFileListController::kOverlayUntagged});
    ClickRow(0);
    ASSERT_EQ(Selected(), (std::vector<int>{0}));
    CRect box;
    List().GetRowRect(2, box, TRUE);
    const int gap = List().GetItemGap();
    const RECT mark = controller->GetOverlayPosition(kTagPosition).rect;
    const LPARAM at = MAKELPARAM(box.left + gap + (mark.left + mark.right) / 2, box.top + gap + (mark.top + mark.bottom) / 2);
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(controller->GetActivatedOverlays(), std::vector<int>{CFileListController::kOverlayTagged});
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    // Elsewhere in the cell the click selects as usual.
    const LPARAM middle = MAKELPARAM(box.CenterPoint().x, box.CenterPoint().y);
    SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, middle);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

TEST_F(Overlays, theirCellIs114By89ForTheDefaultThumbnails)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 75);
    store->GetThumbnailOptions().Lock()->showThumbBorder = 1;
    SIZE cell = controller->GetOverlayCellSize();
    EXPECT_EQ(cell.cx, 114);
    EXPECT_EQ(cell.cy, 89);
    store->GetThumbnailOptions().Lock()->showThumbBorder = 0; // the frame's 2 pixels a side go
    cell = controller->GetOverlayCellSize();
    EXPECT_EQ(cell.cx, 110);
    EXPECT_EQ(cell.cy, 85);
}
} // namespace

} // namespace advanced_list_overlay_test
