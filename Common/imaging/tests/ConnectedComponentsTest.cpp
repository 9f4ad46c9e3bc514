#include "Common/imaging/ConnectedComponents.h"

#include "Common/foundation/Timing.h"
#include "FilterTestImages.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace connected_components_test {

using namespace testimages;

// What a component measures, in a form two labellings can be compared by.
using Measure = std::tuple<int, int, int, int, int>; // top, left, bottom, right, pixel count

std::vector<Measure> Measures(const CConnectedComponents& labels)
{
    std::vector<Measure> out;
    for (int k = 1; k <= labels.GetComponentCount(); ++k)
    {
        const auto* c = labels.GetComponent(k);
        out.emplace_back(c->top, c->left, c->bottom, c->right, c->pixelCount);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A grid from rows of '#' (foreground) and '.'.
std::vector<INT32> Grid(const std::vector<std::string>& rows)
{
    std::vector<INT32> cells;
    for (const std::string& row : rows)
        for (char c : row)
            cells.push_back(c == '#' ? 7 : 0);
    return cells;
}

TEST(ConnectedComponents, ofThresholdedFlowerMasksMatchTheForegroundRegionsOfVips)
{
    TempFolder folder;
    const std::string mask = folder.File("mask.pgm"), labelled = folder.File("labels.v"),
                      raw = folder.File("labels.raw");
    for (const char* level : {"35%", "50%", "65%"})
    {
        ASSERT_EQ(RunPeer("/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -crop 321x213+900+500 "
                          "+repage -colorspace Gray -threshold " +
                          std::string(level) + " -depth 8 " + mask),
                  0);
        // The mask as the peer sees it: one byte a pixel after a short header.
        FILE* f = std::fopen(mask.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int w = 0, h = 0, maxValue = 0;
        ASSERT_EQ(std::fscanf(f, "P5 %d %d %d", &w, &h, &maxValue), 3);
        std::fgetc(f);
        std::vector<unsigned char> bytes(size_t(w) * h);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);

        // vips labels every region of equal value, background ones too.
        ASSERT_EQ(RunPeer("vips labelregions " + mask + " " + labelled + " && vips rawsave " + labelled + " " + raw), 0);
        std::vector<INT32> peer(size_t(w) * h);
        f = std::fopen(raw.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(peer.data(), sizeof(INT32), peer.size(), f), peer.size());
        std::fclose(f);
        std::map<INT32, Measure> regions;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = size_t(y) * w + x;
                if (!bytes[i])
                    continue;
                auto [it, added] = regions.try_emplace(peer[i], Measure{y, x, y, x, 0});
                auto& [top, left, bottom, right, count] = it->second;
                top = std::min(top, y), left = std::min(left, x);
                bottom = std::max(bottom, y), right = std::max(right, x);
                ++count;
            }
        std::vector<Measure> expected;
        for (const auto& [label, m] : regions)
            expected.push_back(m);
        std::sort(expected.begin(), expected.end());

        std::vector<INT32> values(bytes.begin(), bytes.end());
        CConnectedComponents labels;
        ASSERT_EQ(labels.SetMask(values.data(), w, h), 1);
        ASSERT_EQ(labels.Label(/*eightConnected=*/FALSE), 1);
        EXPECT_GT(expected.size(), 3u) << level;
        EXPECT_EQ(labels.GetComponentCount(), int(expected.size())) << level;
        EXPECT_EQ(Measures(labels), expected) << level;
        // Every foreground cell has the label of a component whose box holds it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const INT32 l = labels.GetLabel(x, y);
                if (!bytes[size_t(y) * w + x])
                {
                    ASSERT_EQ(l, 0);
                    continue;
                }
                const auto* c = labels.GetComponent(l);
                ASSERT_NE(c, nullptr);
                ASSERT_TRUE(c->left <= x && x <= c->right && c->top <= y && y <= c->bottom);
            }
    }
}

TEST(ConnectedComponents, measureTheirCellsInTheEdgeCases)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        BOOL eight;
        std::vector<CConnectedComponents::Component> expected;
    } cases[] = {
        {"no foreground", {"...", "..."}, TRUE, {}},
        {"a single cell", {"...", ".#."}, FALSE, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
        {"a corner, 8-connected", {"#..", ".#."}, TRUE, {{1, 0, 1, 0, 1, 2, 2, 0, 0, 2}}},
        {"a corner, 4-connected", {"#..", ".#."}, FALSE, {{1, 0, 0, 0, 0, 1, 1, 0, 0, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
        {"the centre is the truncated mean", {"##.", "..."}, FALSE, {{1, 0, 1, 0, 0, 2, 1, 0, 0, 2}}},
        {"labels in the order the scan meets them", {"..#", "#.#", "#.."}, FALSE,
         {{1, 2, 2, 0, 1, 1, 2, 2, 0, 2}, {2, 0, 0, 1, 2, 1, 2, 0, 1, 2}}},
        {"a ring keeps one component round its hole", {"###", "#.#", "###"}, FALSE,
         {{1, 0, 2, 0, 2, 3, 3, 1, 1, 8}}},
        {"a U filled from its left arm", {"#.#", "#.#", "###"}, FALSE, {{1, 0, 2, 0, 2, 3, 3, 1, 1, 7}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<INT32> cells = Grid(c.rows);
        CConnectedComponents labels;
        ASSERT_EQ(labels.SetMask(cells.data(), int(c.rows[0].size()), int(c.rows.size())), 1) << c.what;
        ASSERT_EQ(labels.Label(c.eight), 1) << c.what;
        ASSERT_EQ(labels.GetComponentCount(), int(c.expected.size())) << c.what;
        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            const auto& e = c.expected[k];
            const auto* got = labels.GetComponent(int(k) + 1);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::vector<INT32>({got->id, got->left, got->right, got->top, got->bottom, got->width,
                                          got->height, got->centerX, got->centerY, got->pixelCount}),
                      std::vector<INT32>({e.id, e.left, e.right, e.top, e.bottom, e.width, e.height, e.centerX,
                                          e.centerY, e.pixelCount}))
                << c.what << ", component " << k + 1;
        }
    }
}

TEST(ConnectedComponents, refuseMissingGridsAndAnswerOnlyForTheirLabels)
{
    CConnectedComponents labels;
    EXPECT_EQ(labels.Label(TRUE), 0);
    EXPECT_EQ(labels.GetLabel(0, 0), -1);
    const std::vector<INT32> cells = Grid({"#.#.#"});
    EXPECT_EQ(labels.SetMask(cells.data(), 0, 1), 0);
    EXPECT_EQ(labels.SetMask(cells.data(), 5, 0), 0);
    EXPECT_EQ(labels.SetMask(nullptr, 5, 1), 0);
    ASSERT_EQ(labels.SetMask(cells.data(), 5, 1), 1);
    EXPECT_EQ(labels.GetLabel(2, 0), -1) << "foreground before labelling";
    ASSERT_EQ(labels.Label(TRUE), 1);
    ASSERT_EQ(labels.GetComponentCount(), 3);
    EXPECT_EQ(labels.GetComponent(0), nullptr);
    EXPECT_EQ(labels.GetComponent(4), nullptr);
    ASSERT_NE(labels.GetComponent(3), nullptr);
    EXPECT_EQ(labels.GetComponent(3)->left, 4);
    EXPECT_EQ(labels.GetLabel(4, 0), 3);
    // A grid too large for 32 bits of bytes is refused and leaves the object empty.
    EXPECT_EQ(labels.SetMask(cells.data(), 65536, 16384), 0);
    EXPECT_EQ(labels.GetComponentCount(), 0);
    EXPECT_EQ(labels.Label(TRUE), 0);
    labels.Clear();
    EXPECT_EQ(labels.GetLabel(0, 0), -1);
}

std::vector<std::u16string>* g_lines = nullptr;

TEST(ConnectedComponents, dumpTheirGridLastRowFirstAndTheirComponents)
{
    std::vector<std::u16string> lines;
    g_lines = &lines;
    TraceSink previous = SetTraceSinkForTests([](const WCHAR* line) { g_lines->push_back(line); });
    CConnectedComponents labels;
    labels.Dump();
    const std::vector<INT32> cells = Grid({"#..", "..#"});
    labels.SetMask(cells.data(), 3, 2);
    labels.Label(FALSE);
    labels.Dump();
    SetTraceSinkForTests(previous);
    g_lines = nullptr;
    const std::vector<std::u16string> expected = {
        u"CConnectedComponents - Error : m_pBits == NULL\n",
        u"CConnectedComponents - ..B\n",
        u"CConnectedComponents - A..\n",
        u"CConnectedComponents - Component[1]: [0,0]-[0,0] : 1 Pixels]\n",
        u"CConnectedComponents - Component[2]: [2,1]-[2,1] : 1 Pixels]\n",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace connected_components_test

namespace connected_components_large_test {

TEST(ConnectedComponents, measureTheCentreOfAComponentWhoseColumnSumPassesThirtyTwoBits)
{
    // 4096 × 600 cells: the columns sum to 600 × 4095 × 4096 / 2, above 2^31.
    std::vector<INT32> cells(size_t(4096) * 600, 1);
    CConnectedComponents labels;
    ASSERT_EQ(labels.SetMask(cells.data(), 4096, 600), 1);
    ASSERT_EQ(labels.Label(FALSE), 1);
    ASSERT_EQ(labels.GetComponentCount(), 1);
    EXPECT_EQ(labels.GetComponent(1)->centerX, 2047);
    EXPECT_EQ(labels.GetComponent(1)->centerY, 299);
    EXPECT_EQ(labels.GetComponent(1)->pixelCount, 4096 * 600);
}

} // namespace connected_components_large_test
