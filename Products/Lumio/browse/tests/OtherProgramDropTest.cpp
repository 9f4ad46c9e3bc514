// A rating or a category dragged onto the browser's list by another
// program (its drag made with Qt alone, as another Qt program makes one)
// goes where this program's own drop of it goes: to the selection when the
// item under the point is selected, else to that item.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "AdvancedListFixture.h"

#include "Platform/windows/DragDrop.h"

namespace other_program_drop_test {

using namespace browsetest;

namespace
{
// Another program's drag of the data onto the list's client point: the
// drag's enter, its move and, when both were taken, the drop, sent to the
// widget under the point. The action the drop took (IgnoreAction: refused).
Qt::DropAction DropWithQt(HWND list, POINT client, QMimeData& mime)
{
    POINT screen = client;
    ClientToScreen(list, &screen);
    QWidget* widget = QApplication::widgetAt(screen.x, screen.y);
    if (!widget)
        return Qt::IgnoreAction;
    const QPoint at = widget->mapFromGlobal(QPoint(screen.x, screen.y));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted())
        QApplication::sendEvent(widget, &move);
    if (!enter.isAccepted() || !move.isAccepted())
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The registered format's MIME type as other programs name it, and its
// little-endian bytes.
QString FormatType(const char* name) { return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name); }
QByteArray LittleEndian(INT64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((static_cast<UINT64>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

class OtherProgramDrop : public AdvancedList
{
protected:
    void Serve()
    {
        CategoryAssignServices services;
        services.assignFiles = [this](INT64 category, const CDirRefTable& files) {
            std::set<LONG> ids;
            for (int i = 0; i < files.GetCount(); ++i)
                ids.insert(files.GetAt(i)->GetUniqueID());
            assigned.emplace_back(category, ids);
            return TRUE;
        };
        controller->SetCategoryAssignServices(services);
    }
    LONG Id(int item) { return controller->GetEntryAt(0, item)->GetUniqueID(); }
    std::vector<std::pair<INT64, std::set<LONG>>> assigned;
};
} // namespace

TEST_F(OtherProgramDrop, aRatingOrACategoryGoesToTheSelectionOrTheItemAsTheProgramsOwnDropDoes)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    Serve();
    ClickRow(0);
    ClickRow(1, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));
    const HWND list = List().m_hWnd;
    const CPoint onB = List().GetPictureCentre(1), onC = List().GetPictureCentre(2);
    using Sets = std::vector<std::pair<INT64, std::set<LONG>>>;
    using Rated = std::vector<std::pair<int, std::set<LONG>>>;

    QMimeData rating;
    rating.setData(FormatType("LumioRatingDrop"), LittleEndian(3, 4));
    EXPECT_NE(DropWithQt(list, POINT{onB.x, onB.y}, rating), Qt::IgnoreAction);
    rating.setData(FormatType("LumioRatingDrop"), LittleEndian(5, 4));
    EXPECT_NE(DropWithQt(list, POINT{onC.x, onC.y}, rating), Qt::IgnoreAction);
    // This program's own drop of the same rating.
    ASSERT_TRUE(controller->DropRating(POINT{onB.x, onB.y}, 3));
    EXPECT_EQ(controller->ratings, (Rated{{3, {Id(0), Id(1)}}, {5, {Id(2)}}, {3, {Id(0), Id(1)}}}));

    QMimeData category;
    category.setData(FormatType("LumioCategoryDrop"), LittleEndian(0x100000007LL, 8));
    EXPECT_NE(DropWithQt(list, POINT{onB.x, onB.y}, category), Qt::IgnoreAction);
    EXPECT_NE(DropWithQt(list, POINT{onC.x, onC.y}, category), Qt::IgnoreAction);
    EXPECT_EQ(assigned, (Sets{{0x100000007LL, {Id(0), Id(1)}}, {0x100000007LL, {Id(2)}}}))
        << "all 64 bits of the id, low half first";

    // Beside every item nothing takes them.
    CRect client;
    List().GetClientRect(&client);
    EXPECT_EQ(DropWithQt(list, POINT{client.right - 2, client.bottom - 2}, category), Qt::IgnoreAction);
    // A rating outside 0 to 5, or a block of the wrong size, is no rating: nothing is rated.
    const size_t ratedBefore = controller->ratings.size();
    for (const QByteArray& bad : {LittleEndian(6, 4), LittleEndian(-1, 4), LittleEndian(3, 2), LittleEndian(3, 8)})
    {
        QMimeData odd;
        odd.setData(FormatType("LumioRatingDrop"), bad);
        EXPECT_EQ(DropWithQt(list, POINT{onC.x, onC.y}, odd), Qt::IgnoreAction) << bad.toHex().toStdString();
    }
    EXPECT_EQ(controller->ratings.size(), ratedBefore);
    EXPECT_EQ(assigned.size(), 2u);
}

} // namespace other_program_drop_test
