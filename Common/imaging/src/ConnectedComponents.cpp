#include "Common/imaging/ConnectedComponents.h"

#include "Common/foundation/Timing.h"

#include <algorithm>
#include <new>
#include <string>

namespace
{
constexpr size_t kInitialRoom = 32;
} // namespace

void CConnectedComponents::Clear()
{
    components.clear();
    components.shrink_to_fit();
    components.reserve(kInitialRoom);
    m_pBits.reset();
    width = height = 0;
}

int CConnectedComponents::SetMask(const INT32* values, int w, int h)
{
    if (!values || w <= 0 || h <= 0)
        return 0;
    Clear();
    const unsigned long long bytes = static_cast<unsigned long long>(w) * h * sizeof(INT32);
    if (bytes > 0xFFFFFFFFull)
        return 0;
    m_pBits.reset(new (std::nothrow) INT32[size_t(w) * h]);
    if (!m_pBits)
        return 0;
    width = w;
    height = h;
    const size_t cells = size_t(w) * h;
    for (size_t i = 0; i < cells; ++i)
        m_pBits[i] = values[i] ? kUnlabelled : kBackground;
    return 1;
}

namespace
{

// A run of unlabelled cells in one row, and its place in the union of runs.
struct CellRun
{
    int y, first, last; // columns first … last (inclusive)
    int parent;         // an earlier run of the same component, or itself
};

int Root(std::vector<CellRun>& runs, int r)
{
    while (runs[r].parent != r)
    {
        runs[r].parent = runs[runs[r].parent].parent; // halve the way for the next walk
        r = runs[r].parent;
    }
    return r;
}

} // namespace

int CConnectedComponents::Label(BOOL eightConnected)
{
    if (!m_pBits || width <= 0 || height <= 0)
        return 0;
    // The cells are gathered in runs a row, each run joined with the runs of
    // the row before that touch it (sideways too with 8-connectivity). A
    // component's root is its first run in the scan, so labels follow the
    // order in which the scan meets the components, as a fill from each first
    // cell would give them; the grid then takes each run's label.
    INT32* cells = m_pBits.get();
    const int reach = eightConnected ? 1 : 0;
    std::vector<CellRun> runs;
    runs.reserve(kInitialRoom);
    int previousFirst = 0, previousEnd = 0; // the runs of the row before
    for (int y = 0; y < height; ++y)
    {
        const INT32* row = cells + size_t(y) * width;
        const int rowFirst = int(runs.size());
        int k = previousFirst;
        for (int x = 0; x < width;)
        {
            if (row[x] != kUnlabelled)
            {
                ++x;
                continue;
            }
            const int first = x;
            while (x < width && row[x] == kUnlabelled)
                ++x;
            const int last = x - 1, self = int(runs.size());
            runs.push_back(CellRun{y, first, last, self});
            // The runs above that touch this one: they end at or after first − reach
            // and begin at or before last + reach.
            while (k < previousEnd && runs[k].last < first - reach)
                ++k;
            for (int j = k; j < previousEnd && runs[j].first <= last + reach; ++j)
            {
                const int a = Root(runs, self), b = Root(runs, j);
                if (a != b)
                    runs[std::max(a, b)].parent = std::min(a, b);
            }
        }
        previousFirst = rowFirst;
        previousEnd = int(runs.size());
    }

    // Labels in the order of the roots, the measures summed run by run.
    struct Sums
    {
        long long x = 0, y = 0;
    };
    std::vector<INT32> labelOf(runs.size(), 0);
    std::vector<Sums> sums;
    const size_t before = components.size();
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const CellRun& run = runs[r];
        const int root = Root(runs, int(r));
        INT32& label = labelOf[root];
        if (!label)
        {
            label = static_cast<INT32>(components.size()) + 1;
            components.push_back(Component{label, run.first, run.last, run.y, run.y, 1, 1, 0, 0, 0});
            sums.emplace_back();
        }
        labelOf[r] = label;
        Component& c = components[size_t(label) - 1];
        const int n = run.last - run.first + 1;
        c.left = std::min(c.left, run.first);
        c.right = std::max(c.right, run.last);
        c.top = std::min(c.top, run.y);
        c.bottom = std::max(c.bottom, run.y);
        c.pixelCount += n;
        Sums& sum = sums[size_t(label) - 1 - before];
        sum.x += static_cast<long long>(run.first + run.last) * n / 2;
        sum.y += static_cast<long long>(run.y) * n;
        std::fill(cells + size_t(run.y) * width + run.first, cells + size_t(run.y) * width + run.last + 1, label);
    }
    for (size_t i = before; i < components.size(); ++i)
    {
        Component& c = components[i];
        // The centres are summed in 64 bits: a component of millions of
        // cells overflows a 32-bit sum of columns.
        c.centerX = static_cast<INT32>(sums[i - before].x / c.pixelCount);
        c.centerY = static_cast<INT32>(sums[i - before].y / c.pixelCount);
        c.width = c.right - c.left + 1;
        c.height = c.bottom - c.top + 1;
    }
    return 1;
}

const CConnectedComponents::Component* CConnectedComponents::GetComponent(int label) const
{
    if (label - 1 < 0 || label - 1 >= GetComponentCount())
        return nullptr;
    return &components[size_t(label) - 1];
}

INT32 CConnectedComponents::GetLabel(int x, int y) const
{
    if (!m_pBits)
        return kUnlabelled;
    return m_pBits[size_t(y) * width + x];
}

void CConnectedComponents::Dump() const
{
    if (!m_pBits)
    {
        DebugTrace(u"CConnectedComponents - Error : m_pBits == NULL\n");
        return;
    }
    for (int y = height - 1; y >= 0; --y)
    {
        std::u16string line;
        for (int x = 0; x < width; ++x)
        {
            const INT32 v = m_pBits[size_t(y) * width + x];
            line += v == kUnlabelled ? u'*' : v == kBackground ? u'.' : static_cast<char16_t>(64 + v);
        }
        DebugTrace(u"CConnectedComponents - %s\n", line.c_str());
    }
    for (const Component& c : components)
        DebugTrace(u"CConnectedComponents - Component[%d]: [%d,%d]-[%d,%d] : %d Pixels]\n", c.id, c.left, c.top,
                   c.right, c.bottom, c.pixelCount);
}
