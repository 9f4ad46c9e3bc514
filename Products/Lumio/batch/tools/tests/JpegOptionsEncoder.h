// A JPEG encoder with only a settings dialog (tests/plugins), for the
// tools' JPEG options buttons; the test sets what its dialog answers.
#pragma once

#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"

#include <dlfcn.h>

namespace tooltest
{
// A JPEG encoder with only a settings dialog (tests/plugins), whose answer
// the test sets (0: confirmed, the block's "save" bit set). Registered while
// it lives; between TakeOver and GiveBack the standard plug-in is turned
// off (its decoders too), so that the JPEG options buttons find this one.
class JpegOptionsEncoder
{
public:
    JpegOptionsEncoder() : path(W(std::string(LUMIO_TOOL_TEST_PLUGIN_DIR) + "/encoder_jpeg_options.lpx"))
    {
        library = ::dlopen(N(path).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library)
        {
            answer = reinterpret_cast<void (*)(int)>(::dlsym(library, "TestJpegOptionsAnswer"));
            dialogs = reinterpret_cast<int (*)()>(::dlsym(library, "TestJpegOptionsDialogs"));
        }
        registered = GetPlugInManager().ProcessPlugInFile(PLUGIN_ENCODERS, path.c_str());
    }
    ~JpegOptionsEncoder()
    {
        GiveBack();
        GetPlugInManager().RetirePlugInFile(PLUGIN_ENCODERS, path.c_str());
        if (library)
            ::dlclose(library);
    }
    JpegOptionsEncoder(const JpegOptionsEncoder&) = delete;
    JpegOptionsEncoder& operator=(const JpegOptionsEncoder&) = delete;
    bool Ready() const { return library && answer && dialogs && registered; }
    void Answer(int value) const { answer(value); }
    int Dialogs() const { return dialogs(); }
    void TakeOver()
    {
        taken = GetPlugInManager().DisablePlugInsByFileName(kStandard);
    }
    void GiveBack()
    {
        if (taken)
            GetPlugInManager().EnablePlugInsByFileName(kStandard);
        taken = false;
    }

private:
    static constexpr const char16_t* kStandard = u"IDE_VorStd.lpx";
    std::u16string path;
    void* library = nullptr;
    void (*answer)(int) = nullptr;
    int (*dialogs)() = nullptr;
    bool registered = false;
    bool taken = false;
};

// Whether a value is stored under the key (HKCU).
inline bool ValueStored(const std::u16string& key, const std::u16string& name)
{
    DWORD type = 0, size = 0;
    return CSettingsKey(HKEY_CURRENT_USER, key.c_str()).QueryValueEx(name.c_str(), &type, nullptr, &size) ==
               ERROR_SUCCESS &&
           size > 0;
}
} // namespace tooltest
