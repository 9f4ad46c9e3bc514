// PlugIn: one plug-in file of one kind, loaded on first use.
//
// The library is opened with dlopen(RTLD_NOW | RTLD_LOCAL) the first time a
// wrapper needs it, its entries are bound by name with dlsym in the order of
// the kind's name table, Init is called with the host information block and
// the plug-in's information record is copied. Every wrapper passes the call
// guard: not usable → the kind's unusable code; not loaded → Load (failure →
// unusable code); entry not bound → the kind's missing code; otherwise the
// entry is called, inside the fault guard when handleExceptions is set. A
// fault runs the fault reaction and the wrapper returns the unusable code.
//
// Wrappers take no lock, so several threads may be inside one plug-in at
// once. Load, Unload and the fault reaction hold the object's lock. Calls in
// flight are counted: an Unload while another thread is inside the plug-in
// leaves the library mapped, and the last call to leave finishes the unload.
#pragma once

#include "Common/plugins/PlugInGuard.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CSettingsKey;
class ChunkWriter;
class ChunkReader;

#define PIF_INFO 0x0001
#define PIF_USABLE 0x0002
#define PIF_DIALOG 0x0004
#define PIF_HELP 0x0008

// Load results.
#define PLUGIN_LOADED 0
#define PLUGIN_LOAD_FAILED 1
#define PLUGIN_MISSING_ENTRY 2
#define PLUGIN_INIT_FAILED 3
#define PLUGIN_INFO_FAILED 4

// The file of a fault: nothing, an open image handle, or the path being opened.
struct FaultFile
{
    LPX_HANDLE handle = nullptr;
    LPCWSTR path = nullptr;
};

// What a kind tells the base about itself.
struct PlugInKind
{
    const char* const* names; // the name table, in binding order
    int entryCount;
    int initIndex, freeIndex, getInfoIndex, dialogIndex, helpIndex, errorHandlerIndex;
    int32_t unusableCode;
    int32_t missingCode;
    WORD cacheVersion;
    bool guardedFree; // the Free call runs inside the guard (decoders)
};

class PlugIn
{
public:
    virtual ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    // 0-4 (PLUGIN_LOADED ... PLUGIN_INFO_FAILED).
    virtual int Load();
    // Calls the kind's Free entry (while usable) and closes the library; when
    // other threads are inside the plug-in, the last of them does this.
    virtual void Unload();
    virtual bool HasRequiredEntries() const = 0;
    virtual void ClearEntries();
    virtual int32_t ShowPlugInDialog(HWND parent);
    virtual int32_t Help(intptr_t a, intptr_t b, intptr_t c);
    virtual void FreeInfo() = 0;
    virtual bool HasInfo() const = 0;

    // The information cache: one REG_BINARY value named by the full path in
    // the kind's cache key. Save: true when the registry write succeeded.
    // Load: true when the record was valid for this file (same size and
    // last-write time, the kind's record version); the order value is taken
    // from any readable record.
    virtual bool SaveInfoToCache(CSettingsKey& key);
    virtual bool LoadInfoFromCache(CSettingsKey& key);

    // Unload, then load again so the information is fetched afresh.
    bool RefreshInfo();

    // One cell of the plug-in list pages: 0 the file name, 2 the plug-in's
    // name, 3 (kinds with formats) the formats' short names in upper case,
    // each appended while it fits, 4 (kinds with formats) the folder; other
    // columns are left as they are.
    void GetListText(int column, LPWSTR buffer, int capacity) const;

    // The version record of the optional "LPX_GetVersion" entry, loading the
    // plug-in when needed. False (and a zeroed record) when the plug-in has
    // none or cannot be loaded.
    bool GetVersion(LPX_VersionInfo& version);

    // The large (32x32) or small (16x16) icon at the information record's
    // icon index, from the PNG the optional "LPX_GetIconPng" entry gives;
    // null without an information record, without the entry, or when the PNG
    // cannot be read. The caller destroys the icon (DestroyIcon).
    HICON GetIcon(BOOL large);

    // The fault reaction for this plug-in (also used by the kinds' wrappers).
    void FaultReaction(const FaultFile& file);

    // The file name (last path component) of `path`.
    std::u16string FileName() const;
    const PlugInKind& Kind() const { return kind; }
    // The bound entry at a name-table index (null when not bound).
    void* BoundEntry(int index) const { return entries[index]; }
    int CallsInFlight() const { return inFlight.load(); }

    WCHAR path[MAX_PATH] = {};
    void* module = nullptr;
    WORD orderValue = 0x8000;
    std::atomic<WORD> flags{PIF_USABLE};
    DWORD fileSize = 0;
    FILETIME fileTime = {};
    LONG useCount = 0;
    CRITICAL_SECTION lock;
    std::atomic<LONG> loaded{0};
    LONG retired = 0;

protected:
    PlugIn(const PlugInKind& kind, void** entries);

    // The kind's GetPlugInInfo step: copies the plug-in's record; 0 on success.
    virtual int32_t FetchInfo() = 0;
    // The plug-in's display name (from its information record) and, for
    // kinds that list formats, their short names; false for other kinds.
    virtual std::string InfoName() const = 0;
    virtual int InfoIconIndex() const = 0;
    virtual bool FormatShortNames(std::vector<std::string>& names) const = 0;
    // The information chunk and one chunk per item.
    virtual bool WriteInfoChunks(ChunkWriter& out) const = 0;
    virtual bool ReadInfoChunks(ChunkReader& in) = 0;

    bool IsUsable() const { return (flags.load() & PIF_USABLE) != 0; }

    // The call guard around one entry. `call` receives the bound entry.
    template <class Proc, class Call> int32_t Invoke(int index, const FaultFile& file, Call&& call)
    {
        if (!IsUsable())
            return kind.unusableCode;
        if (!Enter())
            return kind.unusableCode;
        Proc entry = reinterpret_cast<Proc>(entries[index]);
        if (!entry)
        {
            Leave();
            return kind.missingCode;
        }
        return CallEntered([&] { return call(entry); }, file);
    }

    // Counts a call in flight, loading the plug-in first when needed.
    // False when the plug-in cannot be loaded.
    bool Enter();
    void Leave();

    // Calls with the count already taken; leaves it before returning.
    template <class Call> int32_t CallEntered(Call&& call, const FaultFile& file)
    {
        if (!GetPlugInHostBlock().handleExceptions)
        {
            struct Leaver
            {
                PlugIn* p;
                ~Leaver() { p->Leave(); }
            } leaver{this};
            return call();
        }
        int32_t result = 0;
        GuardOutcome outcome = GuardedCall(call, result);
        Leave();
        if (outcome == GuardOutcome::Completed)
            return result;
        FaultReaction(file);
        return kind.unusableCode;
    }

    // A call made during Load (no usability test, no lazy load): the guard
    // when handleExceptions is set. False when it faulted (after the reaction).
    template <class Call> bool CallDuringLoad(Call&& call, int32_t& result)
    {
        if (!GetPlugInHostBlock().handleExceptions)
        {
            result = call();
            return true;
        }
        if (GuardedCall(call, result) == GuardOutcome::Completed)
            return true;
        FaultReaction(FaultFile{});
        return false;
    }

    // Calls the kind's Free entry.
    void CallFree();

    const PlugInKind& kind;
    void** entries;

private:
    void CloseModule();
    void FinishPendingUnload();
    // The information step of a load, under the lock: the fetched record
    // replaces the one held (a failure leaves none and closes the library).
    int FetchInfoStep();

    std::atomic<int> inFlight{0};
    // 0 none; 1 close the library; 2 call Free, then close it.
    std::atomic<int> pendingUnload{0};
};

// Order of plug-ins of one kind: order value, then file name without case.
bool PlugInOrderLess(const PlugIn& a, const PlugIn& b);
bool PlugInSame(const PlugIn& a, const PlugIn& b);
