#include "PlugInTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Platform/win32/Threads.h"
#include "Platform/windows/Window.h"

namespace fault_test {

using namespace plugintest;

namespace
{
struct FaultCase
{
    const char* what;
    int at;
    int fault;
    int handlerFlags;
    int dialogAnswer;
    bool dialogStays;
    int32_t expectedCode;
    bool usableAfter;
    bool loadedAfter;
    int dialogs;
    int cachesSaved;
};

const FaultCase faultCases[] = {
    {"null write in Open, handler disables", TEST_AT_OPEN, TEST_FAULT_NULL, FAULT_DISABLE, IDCANCEL, false,
     IDP_OPEN_FAULTED, false, false, 0, 0},
    {"division in PageDecode, handler disables for good", TEST_AT_DECODE, TEST_FAULT_DIVIDE, FAULT_DISABLE_PERSIST,
     IDCANCEL, false, IDP_UNUSABLE, false, false, 0, 1},
    {"stack overflow in PageDecode, handler keeps it", TEST_AT_DECODE, TEST_FAULT_STACK, 0, IDCANCEL, false,
     IDP_UNUSABLE, true, true, 0, 0},
    {"exception in PageDecode, dialog cancelled", TEST_AT_DECODE, TEST_FAULT_THROW, FAULT_NOTIFY, IDCANCEL, false,
     IDP_UNUSABLE, true, true, 1, 0},
    {"null write in PageDecode, dialog OK and stay disabled", TEST_AT_DECODE, TEST_FAULT_NULL, FAULT_NOTIFY, IDOK,
     true, IDP_UNUSABLE, false, false, 1, 1},
    {"null write in Init, handler disables", TEST_AT_INIT, TEST_FAULT_NULL, FAULT_DISABLE, IDCANCEL, false,
     IDP_UNUSABLE, false, false, 0, 0},
    {"null write in Init, handler keeps it", TEST_AT_INIT, TEST_FAULT_NULL, 0, IDCANCEL, false, IDP_UNUSABLE, true,
     false, 0, 0},
    {"the error handler itself faults: reported", TEST_AT_ERRORHANDLER, TEST_FAULT_NULL, FAULT_DISABLE, IDCANCEL,
     false, IDP_UNUSABLE, true, true, 1, 0},
};

// Opens a file, then decodes it; returns the first failing result.
int32_t OpenAndDecode(ID_PlugIn& p, const std::u16string& path, LPX_HANDLE* handle)
{
    IDP_OpenRecord r{};
    r.name = path.c_str();
    int32_t result = p.OpenImage(&r, handle);
    if (result != 0)
        return result;
    DecodeResult out{};
    return p.PageDecode(*handle, nullptr, &out);
}
} // namespace

TEST_F(PlugInTest, aFaultingDecoderReturnsTheUnusableCodeAndItsFaultFlagsAct)
{
    Controls c(PlugInFile("decoder_full"));
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/picture.tst";
    for (const FaultCase& k : faultCases)
    {
        c.Reset();
        shown.faultDialogs = 0;
        shown.cachesSaved = 0;
        faultDialogAnswer = k.dialogAnswer;
        faultDialogStays = k.dialogStays;
        c.SetErrorHandlerFlags(k.handlerFlags);
        if (k.at == TEST_AT_ERRORHANDLER)
            c.SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
        c.SetFault(k.at, k.fault);
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        LPX_HANDLE h = nullptr;
        EXPECT_EQ(OpenAndDecode(p, path, &h), k.expectedCode) << k.what;
        EXPECT_EQ((p.flags.load() & PIF_USABLE) != 0, k.usableAfter) << k.what;
        EXPECT_EQ(p.module != nullptr, k.loadedAfter) << k.what;
        EXPECT_EQ(shown.faultDialogs, k.dialogs) << k.what;
        EXPECT_EQ(shown.cachesSaved, k.cachesSaved) << k.what;
        EXPECT_EQ(c.Counter(TEST_COUNT_ERRORHANDLER), 1) << k.what;
        EXPECT_FALSE(shown.offGuiThread) << k.what;
        // Free is not called on a plug-in that faulted into being disabled.
        if (!k.usableAfter)
        {
            EXPECT_EQ(c.Counter(TEST_COUNT_FREE), 0) << k.what;
        }
        if (h && k.loadedAfter)
            p.CloseImage(h);
        else
            std::free(h); // the decoder's block, which it can no longer close

    }
}

TEST_F(PlugInTest, aFaultInADecoderCalledFromAWorkerShowsTheDialogOnTheGuiThread)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    c.SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    int32_t result = 0;
    std::thread worker([&] {
        DecodeResult out{};
        result = p.PageDecode(nullptr, nullptr, &out);
    });
    worker.join();
    EXPECT_EQ(result, IDP_UNUSABLE);
    EXPECT_EQ(shown.faultDialogs, 1);
    EXPECT_FALSE(shown.offGuiThread);
}

TEST_F(PlugInTest, noFaultDialogIsShownWhenSilentOrForTheStandardDecoder)
{
    Controls c(PlugInFile("decoder_full"));
    // The standard decoder's name in any letter case.
    std::string standard = dir + "/ide_VORSTD.lpx";
    std::filesystem::copy_file(PlugInFile("decoder_full"), standard);
    Controls s(standard);
    struct Case
    {
        std::string file;
        const Controls* controls;
        int silent;
        int dialogs;
    };
    const Case cases[] = {
        {PlugInFile("decoder_full"), &c, 0, 1},
        {PlugInFile("decoder_full"), &c, 1, 0},
        {standard, &s, 0, 0},
    };
    for (const Case& k : cases)
    {
        k.controls->Reset();
        k.controls->SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
        shown.faultDialogs = 0;
        GetPlugInHostBlock().silent = static_cast<uint8_t>(k.silent);
        ID_PlugIn p;
        Point(p, k.file);
        DecodeResult out{};
        EXPECT_EQ(p.PageDecode(nullptr, nullptr, &out), IDP_UNUSABLE) << k.file;
        EXPECT_EQ(shown.faultDialogs, k.dialogs) << k.file << " silent " << k.silent;
        EXPECT_TRUE(p.flags.load() & PIF_USABLE);
    }
}

TEST_F(PlugInTest, withoutTheGuardAFaultReachesTheCaller)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    c.SetFault(TEST_AT_DECODE, TEST_FAULT_THROW);
    GetPlugInHostBlock().handleExceptions = 0;
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    DecodeResult out{};
    EXPECT_THROW(p.PageDecode(nullptr, nullptr, &out), std::runtime_error);
    GetPlugInHostBlock().handleExceptions = 1;
    EXPECT_EQ(p.CallsInFlight(), 0);
    EXPECT_EQ(shown.faultDialogs, 0);
}

TEST_F(PlugInTest, theWindowCallerRunsTheFaultDialogInTheGuiThreadsMessageLoop)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    c.SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
    std::atomic<DWORD> guiThreadId{0};
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> done{false};
    std::thread gui([&] {
        window = pluginhooks::InstallWindowGuiCaller();
        guiThreadId = GetCurrentThreadId();
        MSG m;
        while (!done.load() && GetMessageW(&m, nullptr, 0, 0) > 0)
            DispatchMessageW(&m);
        pluginhooks::RemoveWindowGuiCaller();
    });
    while (!guiThreadId.load())
    {
    }
    ASSERT_NE(window.load(), nullptr);
    DWORD shownOn = 0;
    pluginhooks::SetFaultDialog([&](PlugIn&, bool&) {
        shownOn = GetCurrentThreadId();
        return IDCANCEL;
    });
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    DWORD workerId = 0;
    int32_t result = 0;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        DecodeResult out{};
        result = p.PageDecode(nullptr, nullptr, &out);
    });
    worker.join();
    done = true;
    PostMessageW(window.load(), WM_NULL, 0, 0);
    gui.join();
    EXPECT_EQ(result, IDP_UNUSABLE);
    EXPECT_EQ(shownOn, guiThreadId.load());
    EXPECT_NE(shownOn, workerId);
}

} // namespace fault_test
