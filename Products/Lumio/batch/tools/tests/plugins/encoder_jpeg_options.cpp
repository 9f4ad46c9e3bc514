// A JPEG encoder that only has a settings dialog, for the tools' JPEG
// options buttons: the dialog answers what the test set (0: confirmed, the
// block's "save" bit set and its value made 77; anything else: cancelled,
// the block left). It writes nothing.
#include "Common/plugins/PlugInInterface.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
constexpr uint32_t kJpeg = 0x0047504A; // "JPG"
constexpr int32_t kBadRequest = -1000;
constexpr int32_t kRgb24 = 40;
constexpr uint32_t kSaveBlock = 1;
constexpr uint32_t kDefaultValue = 7, kDialogValue = 77;

struct Params
{
    uint32_t size, flags, value;
};

std::atomic<int> answer{0};
std::atomic<int> dialogs{0};

// Bit 0: a settings dialog.
const IEP_FormatInfoS formats[] = {{1, kJpeg, "JPEG options test", "JPG", "jpg"}};
const IEP_PlugInInfo info = {1, 1, "JPEG options test encoder", 0, 1, formats};
} // namespace

extern "C"
{
    LPX_EXPORT void TestJpegOptionsAnswer(int value) { answer = value; }
    LPX_EXPORT int TestJpegOptionsDialogs() { return dialogs.load(); }

    LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*) { return 0; }
    LPX_EXPORT int32_t IEP_Free() { return 0; }
    LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out)
    {
        *out = &info;
        return 0;
    }
    LPX_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
    {
        if (formatId != kJpeg || !size)
            return kBadRequest;
        const Params p{sizeof(Params), 0, kDefaultValue};
        if (buffer)
        {
            if (*size < sizeof p)
                return kBadRequest;
            std::memcpy(buffer, &p, sizeof p);
        }
        *size = sizeof p;
        return 0;
    }
    LPX_EXPORT int32_t IEP_ShowEncodeParamsDialog(uint32_t formatId, LPX_HWND, void* params)
    {
        ++dialogs;
        if (formatId != kJpeg || !params)
            return kBadRequest;
        if (answer.load() == 0)
        {
            auto* p = static_cast<Params*>(params);
            p->flags |= kSaveBlock;
            p->value = kDialogValue;
        }
        return answer.load();
    }
    LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* list)
    {
        if (formatId != kJpeg || !count || !list || *count < 1)
            return kBadRequest;
        list[0] = kRgb24;
        *count = 1;
        return 0;
    }
    LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord*, const void*, const IEP_TwoValues*,
                                        const IEP_ImageRecord*, const IEP_ProgressRecord*)
    {
        return kBadRequest;
    }
} // extern "C"
