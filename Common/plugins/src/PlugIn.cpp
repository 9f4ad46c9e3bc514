/*
 * Loads a shared library as a plug-in, calls its entries and unloads it again. Load opens the
 * library, resolves the names given by the kind, runs Init and has the derived class fetch the
 * information record. Enter and Leave keep the inFlight count, which makes Unload put off the
 * closing until the last caller has left. FaultReaction decides whether a plug-in that faulted is
 * reported, disabled or kept. The record can also be saved to the settings and restored from there
 * without opening the library.
 */
#include "Common/plugins/PlugIn.h"

#include "CacheChunks.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace
{
std::u16string LastComponent(const WCHAR* path)
{
    std::u16string p(path);
    std::size_t slash = p.find_last_of(u'/');
    return slash == std::u16string::npos ? p : p.substr(slash + 1);
}
} // namespace

// e must have room for kind.entryCount pointers and stay valid as long as they are used here,
// since the array is borrowed and not owned.
PlugIn::PlugIn(const PlugInKind& k, void** e) : kind(k), entries(e)
{
    InitializeCriticalSection(&lock);
    for (int i = 0; i < kind.entryCount; ++i)
        entries[i] = nullptr;
}

PlugIn::~PlugIn()
{
    // The kinds unload and free their information in their own destructors;
    // a library still open here is closed without its Free call.
    if (module)
    {
        pluginhooks::Trace("PIM: Unloading " + win32::Utf16ToUtf8(FileName()) + "\n");
        ::dlclose(module);
        module = nullptr;
    }
    DeleteCriticalSection(&lock);
}

std::u16string PlugIn::FileName() const
{
    return LastComponent(path);
}

void PlugIn::ClearEntries()
{
    for (int i = 0; i < kind.entryCount; ++i)
        entries[i] = nullptr;
}

// Clearing the entries with the library keeps stale addresses from being called, and makes
// HasRequiredEntries fail so that the next Load resolves them and runs Init again.
void PlugIn::CloseModule()
{
    ClearEntries();
    if (module)
    {
        ::dlclose(module);
        module = nullptr;
    }
}

// Runs under the lock, in steps that a second call can skip: an open library is not opened again,
// resolved entries are not looked up or initialised again, and a record already held is then not
// fetched again.
int PlugIn::Load()
{
    win32::SectionLock hold(lock);
    PlugInHostBlock& host = GetPlugInHostBlock();
    // A new load cancels an unload that was put off, so the last Leave does not close a library
    // that is wanted again.
    pendingUnload = 0;
    if (!module)
    {
        std::string name = win32::Utf16ToUtf8(FileName());
        pluginhooks::Trace("PIM: Loading " + name + "\n");
        std::string file = win32::Utf16ToUtf8(path);
        void* handle = nullptr;
        if (host.handleExceptions)
        {
            int32_t ignored = 0;
            GuardOutcome outcome = GuardedCall(
                [&] {
                    handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
                    return 0;
                },
                ignored);
            if (outcome != GuardOutcome::Completed)
            {
                FaultReaction(FaultFile{});
                return PLUGIN_LOAD_FAILED;
            }
        }
        else
            handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            const char* why = ::dlerror();
            pluginhooks::Trace("PIM: LoadLibrary failed on " + name + " : " + (why ? why : "") + "\n");
            return PLUGIN_LOAD_FAILED;
        }
        module = handle;
    }
    if (!HasRequiredEntries())
    {
        ::dlerror();
        for (int i = 0; i < kind.entryCount; ++i)
            entries[i] = ::dlsym(module, kind.names[i]);
        if (!HasRequiredEntries())
        {
            CloseModule();
            return PLUGIN_MISSING_ENTRY;
        }
        auto init = reinterpret_cast<PI_InitProc>(entries[kind.initIndex]);
        int32_t result = 0;
        bool completed = CallDuringLoad([&] { return init(&host); }, result);
        if (!completed || result != 0)
        {
            // Init did not succeed, so the library is closed directly and its Free entry is not
            // called.
            CloseModule();
            return PLUGIN_INIT_FAILED;
        }
        WORD add = PIF_INFO;
        if (kind.dialogIndex >= 0 && entries[kind.dialogIndex])
            add |= PIF_DIALOG;
        if (kind.helpIndex >= 0 && entries[kind.helpIndex])
            add |= PIF_HELP;
        flags.fetch_or(add);
        // A record restored from the cache is replaced by the one fetched
        // now; lookups go on reading the old one until then.
    }
    else if (HasInfo())
    {
        loaded = 1;
        return PLUGIN_LOADED;
    }
    return FetchInfoStep();
}

int PlugIn::FetchInfoStep()
{
    if (FetchInfo() != 0)
    {
        FreeInfo();
        // A fault in the step may have unloaded the plug-in already.
        CloseModule();
        return PLUGIN_INFO_FAILED;
    }
    loaded = 1;
    return PLUGIN_LOADED;
}

void PlugIn::CallFree()
{
    if (!IsUsable() || kind.freeIndex < 0)
        return;
    auto free = reinterpret_cast<PI_FreeProc>(entries[kind.freeIndex]);
    if (!free)
        return;
    if (kind.guardedFree && GetPlugInHostBlock().handleExceptions)
    {
        int32_t ignored = 0;
        if (GuardedCall([&] { return free(); }, ignored) != GuardOutcome::Completed)
            FaultReaction(FaultFile{});
    }
    else
        free();
}

void PlugIn::Unload()
{
    win32::SectionLock hold(lock);
    // Cleared before inFlight is read, while Enter counts itself before it reads loaded: a caller
    // is then either seen here or finds the plug-in not loaded.
    loaded = 0;
    if (inFlight.load() > 0)
    {
        // Another thread is inside the plug-in: the last one to leave
        // finishes the unload.
        if (module)
            pendingUnload = 2;
        return;
    }
    if (module)
    {
        CallFree();
        if (!module)
            return; // the Free call faulted and its reaction unloaded already
        pluginhooks::Trace("PIM: Unloading " + win32::Utf16ToUtf8(FileName()) + "\n");
    }
    CloseModule();
}

void PlugIn::FinishPendingUnload()
{
    win32::SectionLock hold(lock);
    // Between the last Leave and this lock another thread may have entered, loaded the plug-in
    // again or finished the unload, so all three are checked anew.
    if (inFlight.load() > 0 || loaded.load() || pendingUnload.load() == 0)
        return;
    pendingUnload = 0;
    Unload();
}

// Gives true with inFlight raised, which must be paid back through Leave; on false the count is
// already given back. After a successful Load it goes round again, because an Unload may slip in
// before the count is raised.
bool PlugIn::Enter()
{
    for (;;)
    {
        ++inFlight;
        if (loaded.load())
            return true;
        // Leave and not a plain decrement, since this brief count may be what made another
        // thread's Unload wait.
        Leave();
        if (!IsUsable() || Load() != PLUGIN_LOADED)
            return false;
    }
}

void PlugIn::Leave()
{
    if (--inFlight == 0 && pendingUnload.load() != 0)
        FinishPendingUnload();
}

bool PlugIn::RefreshInfo()
{
    win32::SectionLock hold(lock);
    if (Load() != PLUGIN_LOADED)
        return false;
    // Fetched afresh without dropping the record first, so lookups never
    // find the plug-in without one meanwhile.
    return FetchInfoStep() == PLUGIN_LOADED;
}

int32_t PlugIn::ShowPlugInDialog(HWND parent)
{
    if (kind.dialogIndex < 0)
        return kind.missingCode;
    return Invoke<PI_ShowPlugInDialogProc>(kind.dialogIndex, FaultFile{},
                                           [&](PI_ShowPlugInDialogProc e) { return e(parent); });
}

int32_t PlugIn::Help(intptr_t a, intptr_t b, intptr_t c)
{
    if (kind.helpIndex < 0)
        return kind.missingCode;
    return Invoke<PI_HelpProc>(kind.helpIndex, FaultFile{}, [&](PI_HelpProc e) { return e(a, b, c); });
}

void PlugIn::FaultReaction(const FaultFile& file)
{
    win32::SectionLock hold(lock);
    // A plug-in that is already switched off is not asked about again.
    if (!IsUsable())
        return;
    PlugInHostBlock& host = GetPlugInHostBlock();

    // Ask the plug-in what to do; a handler that faults asks to be reported.
    int32_t faultFlags = FAULT_NOTIFY;
    auto handler =
        kind.errorHandlerIndex >= 0 ? reinterpret_cast<PI_ErrorHandlerProc>(entries[kind.errorHandlerIndex]) : nullptr;
    if (handler)
    {
        // The handler gets a copy, so writing through the pointer cannot change the host's
        // setting.
        int32_t silent = host.silent;
        int32_t answer = 0;
        if (GuardedCall([&] { return handler(&silent); }, answer) == GuardOutcome::Completed)
            faultFlags = answer;
        else
            faultFlags = answer | FAULT_NOTIFY;
    }

    // A file the quarantine takes was at fault, not the plug-in.
    if (CQuarantine* q = GetPlugInQuarantine())
    {
        bool quarantined = false;
        if (file.handle)
            quarantined = q->AskAboutHandle(this, file.handle, host.autoQuarantine != 0);
        else if (file.path)
            quarantined = q->AskAndAdd(this, file.path, host.autoQuarantine != 0);
        if (quarantined)
            faultFlags = 0;
    }

    if (faultFlags & FAULT_NOTIFY)
    {
        if (!host.silent && !host.autoQuarantine && _wcsicmp(FileName().c_str(), u"IDE_VorStd.lpx") != 0)
        {
            bool stayDisabled = false;
            if (pluginhooks::ShowFaultDialog(*this, stayDisabled) == IDOK)
            {
                // The usable bit goes first: CallFree then skips Free, and code that has just
                // faulted is not entered again by Unload.
                flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
                Unload();
                if (stayDisabled)
                    pluginhooks::SaveAllPlugInCaches();
            }
        }
    }
    if (faultFlags & FAULT_DISABLE)
    {
        flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
        Unload();
    }
    if (faultFlags & FAULT_DISABLE_PERSIST)
    {
        flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
        Unload();
        pluginhooks::SaveAllPlugInCaches();
    }
}

// Column 1 and unknown columns leave the buffer as it is, as do columns 3 and 4 when
// FormatShortNames fails.
void PlugIn::GetListText(int column, LPWSTR buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return;
    // One unit is kept for the terminator: with capacity 5, "plugin" becomes "plug".
    auto put = [&](const std::u16string& text) {
        std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
        std::copy(text.begin(), text.begin() + n, buffer);
        buffer[n] = 0;
    };
    std::vector<std::string> shortNames;
    switch (column)
    {
    case 0:
        put(FileName());
        break;
    case 2:
        put(win32::Utf8ToUtf16(InfoName()));
        break;
    case 3:
    {
        if (!FormatShortNames(shortNames))
            return;
        std::u16string text;
        int remaining = capacity - 1;
        for (const std::string& name : shortNames)
        {
            std::u16string word = (text.empty() ? u"" : u" ") + win32::Utf8ToUtf16(name);
            // A name that does not fit is passed over, but a shorter one after it may still go in.
            // With capacity 10, "abcd" leaves 5 units, " efghij" needs 7 and is skipped, and " kl"
            // takes 3 of the 5.
            if (static_cast<int>(word.size()) > remaining)
                continue;
            text += word;
            remaining -= static_cast<int>(word.size());
        }
        put(win32::Utf16Upper(text));
        break;
    }
    case 4:
    {
        if (!FormatShortNames(shortNames))
            return;
        std::u16string p(path);
        std::size_t slash = p.find_last_of(u'/');
        // A slash at index 0 is itself the folder: "/a.so" gives "/", while "/x/a.so" gives "/x".
        put(slash == std::u16string::npos ? std::u16string() : p.substr(0, slash == 0 ? 1 : slash));
        break;
    }
    default:
        break;
    }
}

bool PlugIn::GetVersion(LPX_VersionInfo& version)
{
    std::memset(&version, 0, sizeof version);
    if (!IsUsable() || !Enter())
        return false;
    auto entry = module ? reinterpret_cast<LPX_GetVersionProc>(::dlsym(module, "LPX_GetVersion")) : nullptr;
    if (!entry)
    {
        // CallEntered is not reached on this path, so the count taken by Enter is given back here.
        Leave();
        return false;
    }
    version.size = sizeof version;
    int32_t result = CallEntered([&] { return entry(&version); }, FaultFile{});
    if (result != 0)
        std::memset(&version, 0, sizeof version);
    return result == 0;
}

bool PlugIn::SaveInfoToCache(CSettingsKey& key)
{
    win32::SectionLock hold(lock);
    ChunkWriter out;
    // The header is 18 bytes: order at 0, flags at 2, file size at 4, the two halves of the time
    // at 8 and 12, and the cache version at 16. LoadInfoFromCache reads these offsets, so both
    // must change together.
    ChunkBuilder header;
    header.U16(orderValue);
    header.U16(flags.load());
    header.U32(fileSize);
    header.U32(fileTime.dwLowDateTime);
    header.U32(fileTime.dwHighDateTime);
    header.U16(kind.cacheVersion);
    out.Chunk(header.bytes.data(), header.bytes.size());
    if ((flags.load() & PIF_INFO) && HasInfo() && !WriteInfoChunks(out))
        return false;
    const auto& bytes = out.Bytes();
    return key.SetBinary(path, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool PlugIn::LoadInfoFromCache(CSettingsKey& key)
{
    win32::SectionLock hold(lock);
    DWORD size = 0;
    if (key.QueryValue(path, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (size && key.QueryValue(path, bytes.data(), &size) != ERROR_SUCCESS)
        return false;
    ChunkReader in(bytes.data(), size);
    std::uint8_t header[18];
    if (!in.Fixed(header, sizeof header))
        return false;
    // Low byte first: 0x34 followed by 0x12 reads as 0x1234.
    auto u16 = [&](int at) { return static_cast<WORD>(header[at] | (header[at + 1] << 8)); };
    auto u32 = [&](int at) {
        DWORD v;
        std::memcpy(&v, header + at, 4);
        return v;
    };
    // Taken before the checks, so a file that has changed since keeps its place in the order
    // though its record is refused.
    orderValue = u16(0);
    if (u32(4) != fileSize || u32(8) != fileTime.dwLowDateTime || u32(12) != fileTime.dwHighDateTime)
        return false;
    // An older cache version is refused; an equal or newer one passes.
    if (u16(16) < kind.cacheVersion)
        return false;
    FreeInfo();
    flags = u16(2);
    if (!(flags.load() & PIF_INFO))
        return true;
    if (!ReadInfoChunks(in))
    {
        FreeInfo();
        return false;
    }
    return true;
}

bool PlugInOrderLess(const PlugIn& a, const PlugIn& b)
{
    if (a.orderValue != b.orderValue)
        return a.orderValue < b.orderValue;
    return _wcsicmp(a.FileName().c_str(), b.FileName().c_str()) < 0;
}

// True exactly when PlugInOrderLess puts neither one before the other.
bool PlugInSame(const PlugIn& a, const PlugIn& b)
{
    return a.orderValue == b.orderValue && _wcsicmp(a.FileName().c_str(), b.FileName().c_str()) == 0;
}
