// The calls the zip fuzz target and its smoke test make on one archive file:
// open, list, extract every member whole and in steps, close. Each call must
// answer with a result code; none may fault, loop or write outside `scratch`.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zipfuzz
{
struct Entries
{
    std::function<int32_t(const AMP_OpenRecord*, LPX_HANDLE*)> open;
    std::function<int32_t(LPX_HANDLE)> close;
    std::function<int32_t(LPX_HANDLE, AMP_ArchiveInfo*)> info;
    std::function<int32_t(LPX_HANDLE, AMP_FileInfo*, const AMP_DecodeRequest*)> decode;
    std::function<int32_t(LPX_HANDLE, LPX_HANDLE*, AMP_FileInfo*, const AMP_DecodeRequest*)> start;
    std::function<int32_t(LPX_HANDLE, AMP_StepState*)> step;
    std::function<int32_t(LPX_HANDLE)> stop;
};

inline int32_t NoPassword(void*, uint32_t, const char*, int32_t, char*) { return AMP_NO_PASSWORD; }

// Members are limited to 1 MiB, so a damaged size costs little. Answers the
// number of members extracted.
inline int RunSequence(const Entries& e, const std::string& zip, const std::string& scratch)
{
    AMP_OpenRecord request{AMP_OPEN_ARCHIVE, zip.c_str(), NoPassword, nullptr, 1u << 20};
    LPX_HANDLE archive = nullptr;
    if (e.open(&request, &archive) != 0 || !archive)
        return 0;
    AMP_ArchiveInfo info{};
    int extracted = 0;
    if (e.info(archive, &info) == 0 && info.files)
    {
        const std::vector<AMP_FileInfo> members(info.files, info.files + info.count);
        const std::string out = scratch + "/member";
        for (AMP_FileInfo m : members)
        {
            AMP_DecodeRequest whole{0, out.c_str(), nullptr, 0, nullptr};
            if (e.decode(archive, &m, &whole) == 0)
                ++extracted;
            ::unlink(out.c_str());
            if (m.size > (1u << 20))
                continue;
            std::vector<uint8_t> buffer(m.size);
            AMP_DecodeRequest steps{0, nullptr, buffer.data(), 0, nullptr};
            LPX_HANDLE decode = nullptr;
            if (e.start(archive, &decode, &m, &steps) == 0 && decode)
            {
                AMP_StepState state{};
                for (int i = 0; i < 64 && e.step(decode, &state) == 0 && state.available < m.size; ++i)
                {
                }
                e.stop(decode);
            }
        }
    }
    e.close(archive);
    return extracted;
}
} // namespace zipfuzz
