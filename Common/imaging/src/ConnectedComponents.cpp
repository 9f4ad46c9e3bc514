#include "Common/imaging/ConnectedComponents.h"

#include "Common/foundation/Timing.h"

#include <algorithm>
#include <new>
#include <string>

namespace
{
// Neighbour offsets: the first four are the 4-connected ones.
constexpr int kOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr size_t kInitialRoom = 32;
} // namespace

void CConnectedComponents::Clear()
{
    components.clear();
    components.shrink_to_fit();
    components.reserve(kInitialRoom);
    stack.clear();
    stack.shrink_to_fit();
    stack.reserve(kInitialRoom);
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

int CConnectedComponents::Label(BOOL eightConnected)
{
    if (!m_pBits || width <= 0 || height <= 0)
        return 0;
    const int neighbours = eightConnected ? 8 : 4;
    INT32* cells = m_pBits.get();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (cells[size_t(y) * width + x] != kUnlabelled)
                continue;
            const INT32 label = static_cast<INT32>(components.size()) + 1;
            components.push_back(Component{label, x, x, y, y, 1, 1, x, y, 1});
            cells[size_t(y) * width + x] = label;
            Component& c = components.back();
            POINT current{x, y};
            for (;;)
            {
                for (int k = 0; k < neighbours; ++k)
                {
                    const int nx = current.x + kOffsets[k][0], ny = current.y + kOffsets[k][1];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    INT32& cell = cells[size_t(ny) * width + nx];
                    if (cell != kUnlabelled)
                        continue;
                    cell = label;
                    stack.push_back(POINT{nx, ny});
                    ++c.pixelCount;
                    c.left = std::min(c.left, nx);
                    c.right = std::max(c.right, nx);
                    c.top = std::min(c.top, ny);
                    c.bottom = std::max(c.bottom, ny);
                    c.centerX += nx;
                    c.centerY += ny;
                }
                if (stack.empty())
                    break;
                current = stack.back();
                stack.pop_back();
            }
        }
    for (Component& c : components)
    {
        c.centerX /= c.pixelCount;
        c.centerY /= c.pixelCount;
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
