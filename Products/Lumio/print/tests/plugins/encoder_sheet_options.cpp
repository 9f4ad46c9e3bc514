// An encoder of two made-up formats for the output page's parameters
// button: "TPS" has a parameter dialog, "TPN" has none. The dialog notes the
// value it was shown and answers what the test set (0: confirmed, the
// block's "accepted" bit set and its value made 77; anything else:
// cancelled, the block left). It writes nothing.
#include "Common/plugins/PlugInInterface.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
constexpr uint32_t kWithDialog = 0x00535054; // "TPS"
constexpr uint32_t kWithout = 0x004E5054;    // "TPN"
constexpr int32_t kBadRequest = -1000;
constexpr int32_t kRgb24 = 40;
constexpr uint32_t kAccepted = 1;
constexpr uint32_t kDefaultValue = 7, kDialogValue = 77;

struct Params
{
    uint32_t size, flags, value;
};

std::atomic<int> answer{0};
std::atomic<int> dialogs{0};
std::atomic<uint32_t> shown{0};

// Bit 0 of the flags: a parameter dialog.
const IEP_FormatInfoS formats[] = {{1, kWithDialog, "Print sheet options test", "TPS", "tps"},
                                   {0, kWithout, "Print sheet plain test", "TPN", "tpn"}};
const IEP_PlugInInfo info = {1, 1, "Print sheet options test encoder", 0, 2, formats};
} // namespace

extern "C"
{
    LPX_EXPORT void TestSheetOptionsAnswer(int value) { answer = value; }
    LPX_EXPORT int TestSheetOptionsDialogs() { return dialogs.load(); }
    LPX_EXPORT uint32_t TestSheetOptionsShownValue() { return shown.load(); }

    LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*) { return 0; }
    LPX_EXPORT int32_t IEP_Free() { return 0; }
    LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out)
    {
        *out = &info;
        return 0;
    }
    LPX_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
    {
        if ((formatId != kWithDialog && formatId != kWithout) || !size)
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
        if (formatId != kWithDialog || !params)
            return kBadRequest;
        auto* p = static_cast<Params*>(params);
        shown = p->value;
        if (answer.load() == 0)
        {
            p->flags |= kAccepted;
            p->value = kDialogValue;
        }
        return answer.load();
    }
    LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* list)
    {
        if ((formatId != kWithDialog && formatId != kWithout) || !count || !list || *count < 1)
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
