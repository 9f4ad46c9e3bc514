// Files dragged in from other programs (a real drag enter, move and drop on
// the window's widget) arrive as WM_DROPFILES at the window that accepts
// files, or its nearest accepting ancestor; a drag out offers the files as
// "text/uri-list".

#include "Platform/windows/DragDrop.h"

#include "Support.h"

#include <algorithm>
#include <string>
#include <vector>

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
