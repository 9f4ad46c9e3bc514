// Files dragged in from other programs (a real drag enter, move and drop on
// the window's widget) arrive as WM_DROPFILES at the window that accepts
// files, or its nearest accepting ancestor; a drag out offers the files as
// "text/uri-list".

#include "Platform/windows/DragDrop.h"

#include "Support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace drag_drop_test {

namespace
{
struct Dropped
{
    HWND to = nullptr;
    std::vector<std::u16string> paths;
    POINT point{};
    BOOL inClient = FALSE;
    DWORD effect = DROPEFFECT_NONE;
};

class DragDrop : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = Make(WS_POPUP | WS_VISIBLE, 40, 30, 300, 200);
        child = Make(WS_CHILD | WS_VISIBLE, 100, 50, 120, 80, top, 7);
        win::test::PumpUntilIdle();
        support::Reactions().push_back([this](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT& result) {
            if (msg != WM_DROPFILES)
                return false;
            const HDROP drop = reinterpret_cast<HDROP>(w);
            Dropped d;
            d.to = h;
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i)
            {
                WCHAR path[MAX_PATH] = {};
                DragQueryFileW(drop, i, path, MAX_PATH);
                d.paths.push_back(path);
            }
            d.inClient = DragQueryPoint(drop, &d.point);
            d.effect = win::DroppedFilesEffect(drop);
            DragFinish(drop);
            drops.push_back(d);
            result = 0;
            return true;
        });
    }
    HWND top = nullptr, child = nullptr;
    std::vector<Dropped> drops;
    const std::vector<std::u16string> files{u"/tmp/a picture.jpg", u"/tmp/b.png"};
};
} // namespace

TEST_F(DragDrop, filesDroppedOnAWindowThatAcceptsThemArriveAtItsClientPointWithTheEffect)
{
    DragAcceptFiles(child, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const struct
    {
        DWORD proposed, possible, taken;
    } cases[] = {{DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
                 {DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                 {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_MOVE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.proposed * 10 + c.possible);
        drops.clear();
        EXPECT_EQ(win::test::DropFromDesktop(child, POINT{30, 20}, files, c.proposed, c.possible), c.taken);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].to, child);
        EXPECT_EQ(drops[0].paths, files);
        EXPECT_EQ(drops[0].point.x, 30);
        EXPECT_EQ(drops[0].point.y, 20);
        EXPECT_TRUE(drops[0].inClient);
        EXPECT_EQ(drops[0].effect, c.taken);
    }
}

TEST_F(DragDrop, aChildThatTakesNoFilesPassesThemToItsAcceptingParentAtTheParentsPoint)
{
    DragAcceptFiles(top, TRUE);
    // Dropped on the child's widget, and on the parent's over the child.
    for (const auto& [on, at] : {std::pair{child, POINT{5, 6}}, std::pair{top, POINT{105, 56}}})
    {
        drops.clear();
        EXPECT_EQ(win::test::DropFromDesktop(on, at, files), static_cast<DWORD>(DROPEFFECT_COPY));
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].to, top);
        EXPECT_EQ(drops[0].point.x, 105);
        EXPECT_EQ(drops[0].point.y, 56);
    }
}

TEST_F(DragDrop, isRefusedWithoutAnAcceptingWindowOrWithoutFiles)
{
    EXPECT_EQ(win::test::DropFromDesktop(child, POINT{5, 5}, files), static_cast<DWORD>(DROPEFFECT_NONE));
    DragAcceptFiles(child, TRUE);
    EXPECT_EQ(win::test::DropFromDesktop(child, POINT{5, 5}, {}), static_cast<DWORD>(DROPEFFECT_NONE)) << "text only";
    // Beside the accepting child, over its parent that takes none.
    EXPECT_EQ(win::test::DropFromDesktop(top, POINT{10, 10}, files), static_cast<DWORD>(DROPEFFECT_NONE));
    DragAcceptFiles(child, FALSE);
    EXPECT_FALSE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_EQ(win::test::DropFromDesktop(child, POINT{5, 5}, files), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(drops.empty());
}

TEST_F(DragDrop, aDragOutOffersTheFilesAsAUriList)
{
    std::vector<win::DragOffer> offers;
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        return static_cast<DWORD>(DROPEFFECT_MOVE);
    });
    EXPECT_EQ(win::DragFilesOut(child, files, DROPEFFECT_COPY | DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(win::DragFilesOut(child, {}, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE)) << "nothing to drag";
    win::SetDragAnswerer(previous);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].source, child);
    EXPECT_EQ(offers[0].allowedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    EXPECT_NE(std::find(offers[0].formats.begin(), offers[0].formats.end(), "text/uri-list"), offers[0].formats.end());
    EXPECT_EQ(offers[0].uriList, "file:///tmp/a%20picture.jpg\r\nfile:///tmp/b.png\r\n");
}

TEST_F(DragDrop, theAcceptingWindowHearsEachPointTheFilesAreOverAndOnceWhenTheyLeaveItOrAreDropped)
{
    std::vector<std::string> heard;
    auto name = [&](HWND h) { return std::string(h == top ? "top" : h == child ? "child" : "other"); };
    // Ahead of the fixture's, which handles the drop.
    support::Reactions().insert(support::Reactions().begin(), [&](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        if (msg == win::FileDragMessage())
            heard.push_back(w == win::kFileDragOver ? name(h) + " over " + std::to_string(GET_X_LPARAM(l)) + "," +
                                                          std::to_string(GET_Y_LPARAM(l))
                                                    : name(h) + " left");
        else if (msg == WM_DROPFILES)
            heard.push_back(name(h) + " drop");
        return false;
    });
    using Heard = std::vector<std::string>;
    DragAcceptFiles(child, TRUE);
    // Over the child (through the parent's widget), then off it onto the parent that takes no files.
    EXPECT_EQ(win::test::DragOverFromDesktop(top, POINT{105, 56}, files), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(win::test::DragOverFromDesktop(top, POINT{10, 10}, files), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(heard, (Heard{"child over 5,6", "child left"}));

    heard.clear();
    DragAcceptFiles(top, TRUE);
    win::test::DragOverFromDesktop(top, POINT{10, 10}, files);
    win::test::DragOverFromDesktop(top, POINT{12, 14}, files);
    win::test::DragLeaveFromDesktop(top);
    EXPECT_EQ(heard, (Heard{"top over 10,10", "top over 12,14", "top left"}));

    // A drop: the last point, the files, then the end of the drag.
    heard.clear();
    EXPECT_EQ(win::test::DropFromDesktop(top, POINT{20, 30}, files), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(heard, (Heard{"top over 20,30", "top drop", "top left"}));
    // A drag without files is never announced.
    heard.clear();
    EXPECT_EQ(win::test::DragOverFromDesktop(top, POINT{20, 30}, {}), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(heard.empty());
}

namespace
{
// A window's drag target that writes down what it hears and answers with
// the effect it is given (refusing points left of x 10).
class RecordingTarget : public win::DragTarget
{
public:
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override
    {
        heard.push_back("over " + Point(client) + Keys(keyState) + " allowed " + std::to_string(allowed));
        last = data;
        return client.x < 10 ? DROPEFFECT_NONE : answer;
    }
    void DragLeave() override { heard.push_back("leave"); }
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD) override
    {
        heard.push_back("drop " + Point(client) + Keys(keyState) + " effect " + std::to_string(effect));
        last = data;
        return dropAnswer;
    }
    static std::string Point(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string Keys(DWORD k)
    {
        std::string s;
        if (k & MK_LBUTTON)
            s += " left";
        if (k & MK_RBUTTON)
            s += " right";
        if (k & MK_SHIFT)
            s += " shift";
        if (k & MK_CONTROL)
            s += " ctrl";
        if (k & MK_ALT)
            s += " alt";
        return s;
    }
    DWORD answer = DROPEFFECT_COPY;
    DWORD dropAnswer = DROPEFFECT_COPY;
    std::vector<std::string> heard;
    win::DragData last;
};

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }
} // namespace

TEST_F(DragDrop, registeredFormatsTravelUnderTheirNamesAsQtNamesRegisteredFormats)
{
    EXPECT_EQ(win::MimeTypeOfFormat(u"LumioRatingDrop"), "application/x-qt-windows-mime;value=\"LumioRatingDrop\"");
    win::DragData data;
    data.Set(u"LumioRatingDrop", Bytes({3, 0, 0, 0}));
    data.Set(u"lumioratingdrop", Bytes({4, 0, 0, 0}));
    ASSERT_EQ(data.blocks.size(), 1u) << "one block a name, whatever its case";
    ASSERT_NE(data.Find(u"LUMIORATINGDROP"), nullptr);
    EXPECT_EQ(*data.Find(u"LumioRatingDrop"), Bytes({4, 0, 0, 0}));
    EXPECT_EQ(data.Find(u"LumioCategoryDrop"), nullptr);
    data.files = files;
    std::vector<win::DragOffer> offers;
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        return static_cast<DWORD>(DROPEFFECT_MOVE | DROPEFFECT_COPY);
    });
    EXPECT_EQ(win::DoDragDrop(child, data, DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_MOVE))
        << "one effect, and one the drag allows";
    EXPECT_EQ(win::DoDragDrop(child, win::DragData{}, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE))
        << "nothing to drag";
    win::SetDragAnswerer(previous);
    ASSERT_EQ(offers.size(), 1u);
    std::vector<std::string> formats = offers[0].formats;
    std::sort(formats.begin(), formats.end());
    EXPECT_EQ(formats, (std::vector<std::string>{"application/x-qt-windows-mime;value=\"LumioRatingDrop\"",
                                                 "text/uri-list"}));
    EXPECT_EQ(offers[0].uriList, "file:///tmp/a%20picture.jpg\r\nfile:///tmp/b.png\r\n");
    EXPECT_EQ(offers[0].data.files, files);
}

TEST_F(DragDrop, aWindowsDragTargetAnswersDragsOverItAndItsChildrenBeforeTheWindowsThatTakeFiles)
{
    RecordingTarget target;
    using Heard = std::vector<std::string>;
    DragAcceptFiles(child, TRUE);
    ASSERT_TRUE(win::RegisterDragTarget(top, &target));
    EXPECT_FALSE(win::RegisterDragTarget(top, nullptr));
    win::DragData data;
    data.files = files;
    data.Set(u"LumioCategoryDrop", Bytes({7, 0, 0, 0, 0, 0, 0, 0}));
    // Over the child that takes files: the parent's target answers the
    // drag's enter and its move, at its own point.
    EXPECT_EQ(win::test::DragDataOverFromDesktop(child, POINT{5, 6}, data, MK_LBUTTON | MK_CONTROL),
              static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.heard, (Heard{"over 105,56 left ctrl allowed 3", "over 105,56 left ctrl allowed 3"}));
    ASSERT_NE(target.last.Find(u"LumioCategoryDrop"), nullptr);
    EXPECT_EQ(*target.last.Find(u"LumioCategoryDrop"), Bytes({7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(target.last.files, files);
    // A refused point, then the drag leaves.
    target.heard.clear();
    EXPECT_EQ(win::test::DragDataOverFromDesktop(top, POINT{4, 30}, data), static_cast<DWORD>(DROPEFFECT_NONE));
    win::test::DragLeaveFromDesktop(top);
    EXPECT_EQ(target.heard, (Heard{"over 4,30 left allowed 3", "leave"}));
    // A right-button drop: enter, move, the point asked again, then the
    // drop; its answer is the drop's.
    target.heard.clear();
    target.answer = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    target.dropAnswer = DROPEFFECT_MOVE;
    EXPECT_EQ(win::test::DropDataFromDesktop(top, POINT{40, 30}, data, MK_RBUTTON | MK_SHIFT),
              static_cast<DWORD>(DROPEFFECT_MOVE));
    const std::string over = "over 40,30 right shift allowed 3";
    EXPECT_EQ(target.heard, (Heard{over, over, over, "drop 40,30 right shift effect 2"}));
    // A target that refuses the drop it was offered.
    target.heard.clear();
    target.dropAnswer = DROPEFFECT_NONE;
    EXPECT_EQ(win::test::DropDataFromDesktop(top, POINT{40, 30}, data, MK_LBUTTON, DROPEFFECT_COPY),
              static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(target.heard.back(), "drop 40,30 left effect 1") << "only the copy the drag allows";
    EXPECT_TRUE(drops.empty()) << "no file reached the window that takes files";
    // Revoked, the files go to the window that takes them again.
    win::RevokeDragTarget(top);
    target.heard.clear();
    EXPECT_EQ(win::test::DropFromDesktop(child, POINT{5, 6}, files), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(target.heard.empty());
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].to, child);
}

} // namespace drag_drop_test
