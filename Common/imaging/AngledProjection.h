// Two small geometric tools of the artistic filters.
//
// AngledProjection cuts a 24-bit picture into parallel digital lines at an
// angle and keeps, for each line, the pixels it crosses with their colours, in
// the order of the steps along it; shift, blinds, waves and linear blur then
// move, smear or stripe the picture along those lines (the filter base keeps
// one per angle, CImageFilter::GetProjection).
//
//     AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
//     if (lines.Build(w, h, 30, picture->GetInfoHeader(), picture->GetBits()))
//         for (int i = 0; const AngledProjection::Line* l = lines.GetLine(i); ++i)
//             for (int j = l->first; j >= 0 && j <= l->last; ++j) ... l->entries[j] ...
//
// PointList is a list of integer offsets of fixed capacity that the stroke
// filters (dauber, furry edges) fill, turn and test.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

#include <memory>

class AngledProjection
{
public:
    // The direction value the build sets from the angle.
    static constexpr int kBackward = 255;
    static constexpr int kForward = 1;

    // Left unset until the build writes it: only a line's first .. last are read.
    struct Entry
    {
        int x, y;
        BYTE blue, green, red;
    };
    struct Line
    {
        // Only entries first .. last are set; the index is the step along the
        // line. A line that misses the picture holds no entries.
        std::unique_ptr<Entry[]> entries;
        int first = -1; // the first step inside the picture, −1 when none
        int last = -1;
    };

    AngledProjection(IP_ProgressCallback progress, void* data, double rangeStart, double rangeEnd);
    AngledProjection(const AngledProjection&) = delete;
    AngledProjection& operator=(const AngledProjection&) = delete;

    // Lines at `angle` degrees over a 24-bit picture of width × height (the
    // header's, bottom-up rows); 1 built, 0 out of memory, cancelled or not
    // 24-bit. The lines are made on the kernel threads (IP_SetKernelThreads);
    // the calling thread alone reports them.
    int Build(int width, int height, int angle, const BITMAPINFOHEADER* header, const BYTE* pixels);
    // Line i, or null when i is not below the line count.
    const Line* GetLine(int i) const;
    // Whether line i + 1 holds step j at the same pixel as line i. Two
    // neighbouring lines can share a pixel of the picture's first row or
    // column (their offsets truncate to it from either side); a filter
    // writing line after line leaves it the later line's, and one sharing its
    // lines among threads skips it in line i to give the same picture.
    bool NextLineHolds(int i, int j) const
    {
        if (i < 0 || i + 1 >= lineCount)
            return false;
        const Line& line = lines[size_t(i)];
        const Line& next = lines[size_t(i) + 1];
        if (j < line.first || j > line.last || j < next.first || j > next.last)
            return false;
        const Entry& a = line.entries[size_t(j)];
        const Entry& b = next.entries[size_t(j)];
        return a.x == b.x && a.y == b.y;
    }
    int GetLineCount() const { return lineCount; }
    // Steps per line: the picture's diagonal, rounded.
    int GetLineLength() const { return entryCount; }
    int GetDirection() const { return direction; }

private:
    std::unique_ptr<Line[]> lines;
    int lineCount = 0;
    int entryCount = 0;
    int direction = kBackward;
    IP_ProgressCallback progress;
    void* progressData;
    double rangeStart, rangeEnd;
};

class PointList
{
public:
    PointList() = default;
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;

    // Room for `capacity` points, none held; 0 when it cannot be had.
    int Init(int capacity);
    // Appends (x, y); 0 when the list is full.
    int Add(int x, int y);
    // 1 when a held point equals (x, y).
    int Contains(int x, int y) const;
    // Turns every point about (0, 0): r = √(x² + y²), q = degrees × 0.0174532925
    // + atan2(y, x), x = trunc(r cos q + 0.5), y = trunc(r sin q + 0.5).
    void Rotate(double degrees);
    void Free();

    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    POINT GetPoint(int i) const { return points[size_t(i)]; }

private:
    int capacity = 0;
    int count = 0;
    std::unique_ptr<POINT[]> points;
};
