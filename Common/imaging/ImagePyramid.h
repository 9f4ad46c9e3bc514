// A Laplacian pyramid of an 8- or 16-bit grey picture: level 0 full size,
// each further level half as wide and high (rounded up), reduced and expanded
// with the 5-tap kernel 1, 5, 8, 5, 1 both ways. Built, every level but the
// last holds its difference from the expanded next level plus an offset (127
// or 32767); collapsing adds the expansions back from the coarsest level.
//
//     ImagePyramid pyramid;
//     pyramid.Build(grey->GetInfoHeader(), grey->GetBits(), 5, nullptr, nullptr, 0, 1);
//     ... change levels 0-3 (GetLevelCopy, SetLevel) ...
//     CDIBPtr rebuilt = pyramid.CollapseAll(nullptr, nullptr, 0, 1);
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <vector>

class ImagePyramid
{
public:
    static constexpr int kOffset8 = 127, kOffset16 = 32767;

    ImagePyramid() = default;
    ~ImagePyramid() { Clear(); }
    ImagePyramid(const ImagePyramid&) = delete;
    ImagePyramid& operator=(const ImagePyramid&) = delete;

    void Clear();
    int GetCount() const { return static_cast<int>(levels.size()); }
    // A shared reference to level `index` (empty for a bad index).
    CDIBPtr GetLevel(int index) const;
    // 1 when 0 ≤ index < count, else 0.
    int SetLevel(int index, const CDIBPtr& picture);
    CDIBPtr GetLevelCopy(int index) const;

    // BuildGaussian over the first half of the progress range, BuildLaplacian over the second.
    int Build(const BITMAPINFOHEADER* header, const BYTE* bits, int count, IP_ProgressCallback progress, void* data,
              double start, double end);
    // `count` levels, each the reduction of the one before; 8- or 16-bit pictures only.
    int BuildGaussian(const BITMAPINFOHEADER* header, const BYTE* bits, int count, IP_ProgressCallback progress,
                      void* data, double start, double end);
    // Every level but the last becomes its difference from the next, expanded.
    int BuildLaplacian(IP_ProgressCallback progress, void* data, double start, double end);
    // The last level expanded into the one before, which becomes the last; empty with one level.
    CDIBPtr CollapseLastLevel(IP_ProgressCallback progress, void* data, double start, double end);
    // Collapses down to level 0 and answers it; empty (and cleared) when a step fails.
    CDIBPtr CollapseAll(IP_ProgressCallback progress, void* data, double start, double end);

    // ((width + 1) / 2) × ((height + 1) / 2); empty below 2 × 2, for another
    // depth, or when cancelled.
    static CDIBPtr Reduce(const CDIBPtr& picture, IP_ProgressCallback progress, void* data, double start,
                          double end);
    // `larger` minus (or plus, with `add`) the expansion of `smaller` less
    // the offset, in place; 0 when cancelled or for another depth.
    static int ExpandInto(const CDIBPtr& smaller, const CDIBPtr& larger, bool add, IP_ProgressCallback progress,
                          void* data, double start, double end);
    static void ClampInt(int& value, int low, int high);

private:
    std::vector<CDIBPtr> levels;
};
