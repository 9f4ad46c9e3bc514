// The grouped list with 100,000 items in 1,000 groups of 100, in mode 0
// (cells of 100 x 75) in a 1000 x 750 window (ten cells a line), beside
// Qt's QListView in icon mode with uniform item sizes on the same 101,000
// entries (headers as entries) in a view of the same size, rendered into an
// image of that size, in one run:
//   Screen   fill, layout of every row and the paint of the first screen
//   Walk     Page Down from the first row to the last line, each page painted
// Each item is drawn as a frame and its name on both sides. "Interleaved"
// cuts whole walks of both sides into twenty slices of pages that the sides
// take in turns, the order turning slice by slice, so both share the
// machine's load of each moment; the median of its rounds' ratios is the
// walk's figure with the target. The closing lines print ours / QListView
// (below 1.0: faster).
#include "RatioReporter.h"

#include "Common/ui/GroupingListCtrl.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kGroups = 1000;
constexpr int kPerGroup = 100;
constexpr int kWidth = 1000;
constexpr int kHeight = 750;
constexpr int kCellWidth = 100;
constexpr int kCellHeight = 75;

class BenchList : public CGroupingListCtrl
{
public:
    void Fill()
    {
        DeleteAllItems();
        m_grouping = TRUE;
        m_groupCount = kGroups;
        m_itemCount = kGroups * kPerGroup;
        m_rowCount = m_itemCount + m_groupCount;
        m_rows.SetSize(m_rowCount);
        int row = 0;
        for (int g = 0; g < kGroups; ++g)
        {
            const int header = row;
            Item_Tag& h = m_rows[row++];
            h = Item_Tag{};
            h.kind = kRowGroup;
            h.groupLink = g;
            h.itemIndex = -1;
            h.shown = 1;
            h.itemCount = kPerGroup;
            h.groupOrdinal = g;
            h.expanded = 1;
            for (int k = 0; k < kPerGroup; ++k)
            {
                Item_Tag& t = m_rows[row++];
                t = Item_Tag{};
                t.kind = kRowItem;
                t.groupLink = header;
                t.itemIndex = k;
                t.shown = 1;
            }
        }
        SetFocusItem(0);
        CRect client;
        GetClientRect(&client);
        if (RecalcLayout(client.Width(), client.Height(), FALSE))
        {
            UpdateScrollBars();
            UpdateVisibleRange(0, TRUE);
            RedrawClient();
        }
    }
    BOOL GetGroupCaption(int group, CString& text) override
    {
        text.Format(u"Group %d", group + 1);
        return TRUE;
    }
    void DrawItem(CDC* dc, const CRect& rect, int row) override
    {
        CGroupingListCtrl::DrawItem(dc, rect, row);
        if (m_rows[row].kind != kRowItem)
            return;
        CString name;
        name.Format(u"Item %d", m_rows[row].itemIndex);
        CRect text(rect);
        text.top = rect.bottom - 25;
        dc->DrawText(name, &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
};

struct Scene
{
    CWnd host;
    BenchList list;
    std::unique_ptr<QStringListModel> model;
    std::unique_ptr<QListView> view;
    QStringList names;
    int ourPages = 0;
    int qtPages = 0;
    // Qt paints the view's visible part into this, as ours paints its window.
    QImage canvas{kWidth, kHeight, QImage::Format_RGB32};
    void PaintQt() { view->viewport()->render(&canvas); }
};
Scene* g_scene = nullptr;

void BM_OursScreen(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_scene->list.Fill();
        GdiFlush();
    }
}

void BM_QtScreen(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_scene->model->setStringList(g_scene->names);
        g_scene->view->doItemsLayout();
        g_scene->PaintQt();
    }
}

void BM_OursWalk(benchmark::State& state)
{
    BenchList& list = g_scene->list;
    for (auto _ : state)
    {
        state.PauseTiming();
        list.Fill();
        state.ResumeTiming();
        int pages = 0;
        for (int last = -1; list.GetFocusRow() != last; ++pages)
        {
            last = list.GetFocusRow();
            list.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
        }
        g_scene->ourPages = pages;
        if (list.GetFocusRow() != list.m_rowCount - 1)
            state.SkipWithError("the walk did not reach the last row");
    }
}

void BM_QtWalk(benchmark::State& state)
{
    QListView& view = *g_scene->view;
    for (auto _ : state)
    {
        state.PauseTiming();
        g_scene->model->setStringList(g_scene->names);
        view.setCurrentIndex(g_scene->model->index(0));
        view.scrollToTop();
        g_scene->PaintQt();
        state.ResumeTiming();
        int pages = 0;
        for (int last = -1; view.currentIndex().row() != last; ++pages)
        {
            last = view.currentIndex().row();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(&view, &down);
            g_scene->PaintQt();
        }
        g_scene->qtPages = pages;
        // Page Down keeps the column in icon mode: the walk ends on the last line.
        if (view.currentIndex().row() < g_scene->names.size() - kWidth / kCellWidth)
            state.SkipWithError("the walk did not reach the last line");
    }
}

// Our list and the QListView back on their first row, painted.
void ResetOurs() { g_scene->list.Fill(); }
void ResetQt()
{
    g_scene->model->setStringList(g_scene->names);
    g_scene->view->setCurrentIndex(g_scene->model->index(0));
    g_scene->view->scrollToTop();
    g_scene->PaintQt();
}

// Up to `pages` Page Downs on each side; the number made (fewer at the end).
int OursPages(int pages)
{
    BenchList& list = g_scene->list;
    int made = 0;
    for (; made < pages; ++made)
    {
        const int last = list.GetFocusRow();
        list.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
        if (list.GetFocusRow() == last)
            break;
    }
    return made;
}

int QtPages(int pages)
{
    QListView& view = *g_scene->view;
    int made = 0;
    for (; made < pages; ++made)
    {
        const int last = view.currentIndex().row();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &down);
        g_scene->PaintQt();
        if (view.currentIndex().row() == last)
            break;
    }
    return made;
}

constexpr int kSlices = 20;
constexpr int kRounds = 3;
std::vector<double> g_walkRounds; // each round's ours / QListView over its whole walks

void BM_Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto&& run) {
        const auto start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state)
    {
        g_walkRounds.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            ResetOurs();
            ResetQt();
            const int slice = (g_scene->ourPages > 0 ? g_scene->ourPages : 1300) / kSlices + 1;
            double ours = 0, theirs = 0;
            for (int k = 0; k < kSlices; ++k)
            {
                if ((round * kSlices + k) % 2 == 0)
                    ours += timed([&] { OursPages(slice); }), theirs += timed([&] { QtPages(slice); });
                else
                    theirs += timed([&] { QtPages(slice); }), ours += timed([&] { OursPages(slice); });
            }
            // Both walks ran to their ends.
            ours += timed([&] { OursPages(1 << 20); });
            theirs += timed([&] { QtPages(1 << 20); });
            if (g_scene->list.GetFocusRow() != g_scene->list.m_rowCount - 1)
                state.SkipWithError("our walk did not reach the last row");
            g_walkRounds.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(BM_OursScreen)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_QtScreen)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OursWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_QtWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    win::test::InitGui();
    Scene scene;
    g_scene = &scene;
    scene.host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    scene.list.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &scene.host, 1);
    scene.list.SetAnimate(FALSE);
    scene.list.SetItemSize(kCellWidth, kCellHeight);

    scene.names.reserve(kGroups * (kPerGroup + 1));
    for (int g = 0; g < kGroups; ++g)
    {
        scene.names.append(QString("Group %1").arg(g + 1));
        for (int k = 0; k < kPerGroup; ++k)
            scene.names.append(QString("Item %1").arg(k));
    }
    scene.model = std::make_unique<QStringListModel>();
    scene.view = std::make_unique<QListView>();
    scene.view->setViewMode(QListView::IconMode);
    scene.view->setUniformItemSizes(true);
    scene.view->setMovement(QListView::Static);
    scene.view->setResizeMode(QListView::Adjust);
    scene.view->setGridSize(QSize(kCellWidth, kCellHeight));
    scene.view->setModel(scene.model.get());
    scene.view->resize(kWidth, kHeight);
    scene.view->show();

    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("pages walked: ours %d, QListView %d\n", scene.ourPages, scene.qtPages);
    auto ratio = [&](const char* ours, const char* theirs) {
        const double a = reporter.Time(ours), b = reporter.Time(theirs);
        std::printf("%-14s / %-14s %.3f\n", ours, theirs, a > 0 && b > 0 ? a / b : -1.0);
    };
    ratio("BM_OursScreen", "BM_QtScreen");
    ratio("BM_OursWalk", "BM_QtWalk");
    if (!g_walkRounds.empty())
    {
        std::vector<double> sorted = g_walkRounds;
        std::sort(sorted.begin(), sorted.end());
        std::printf("walk, ours / QListView, %zu interleaved rounds of %d slices: median %.3f (rounds %.2f to %.2f; "
                    "target at most 1.0)\n",
                    sorted.size(), kSlices, sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    scene.view.reset();
    scene.list.DestroyWindow();
    scene.host.DestroyWindow();
    return 0;
}
