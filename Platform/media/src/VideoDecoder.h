// A file's first video stream decoded frame after frame by FFmpeg, each
// frame turned into 32-bit BGRX at its native size by libswscale, and drawn
// scaled into a rectangle of a DC (libswscale again, bilinear).
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media
{
class VideoDecoder
{
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False when the file has no video stream that decodes.
    bool Open(const std::u16string& path);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The stream's length in ms (the container's when the stream has none).
    DWORD Length() const { return m_lengthMs; }
    // Decodes on until the frame showing at `ms` is the current one; false
    // once the stream has ended before it.
    bool AdvanceTo(DWORD ms);
    // Back to the first frame.
    void Rewind();
    bool HasFrame() const { return !m_frame.empty(); }
    // The current frame (top-down BGRX rows of Width() * 4 bytes, then some slack).
    const std::vector<std::uint8_t>& Frame() const { return m_frame; }
    // Draws the current frame scaled into `target` of the DC.
    void Draw(HDC dc, const RECT& target) const;

private:
    struct State;
    bool DecodeOne();
    std::unique_ptr<State> m_state;
    int m_width = 0, m_height = 0;
    DWORD m_lengthMs = 0;
    DWORD m_framePtsMs = 0;
    bool m_ended = false;
    std::vector<std::uint8_t> m_frame;
};
} // namespace media
