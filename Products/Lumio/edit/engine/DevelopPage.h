// IDevelopPage: what the edit engine asks of develop mode's page inside the
// DEVELOP group (its tab, state, settings and proof render). Develop mode's
// page implements it; until then tests stand behind it.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <string>

class IDevelopPage
{
public:
    // The page's tab of the geometry steps, and its state while it has work pending.
    static constexpr int kGeometryTab = 2;
    static constexpr int kStatePending = 2;

    virtual ~IDevelopPage() = default;
    virtual int GetCurrentTab() = 0;
    virtual int GetState() = 0;
    virtual void Reset() = 0;
    // The settings the page shows, as develop-parameter text, in and out.
    virtual void SetSettingsXml(const std::u16string& text) = 0;
    virtual std::u16string GetSettingsXml() = 0;
    // The developed size of a source size for the page's current tab.
    virtual SIZE GetDevelopedSize(SIZE source) = 0;
    virtual void OnNewImageArrived() = 0;
    virtual void SetProxy(CDIBPtr proxy) = 0;
    virtual void DropPendingWork() = 0;
    // The developed picture (waiting for the page's own render unless flag
    // 0x8); `status` answers 1 produced, 2 none.
    virtual CDIBPtr GetDevelopedImageProof(int* status, UINT flags) = 0;
    // The colour space the page's views draw with (a camera raw's output
    // profile or the display's); null when none.
    virtual HCOLORSPACE GetViewColorSpace() { return nullptr; }
    // The display's colour management for the page's views (a copy of `cs`
    // is kept), applied at once or with the next settings.
    virtual void SetViewProfile(int on, HCOLORSPACE cs, const WCHAR* monitorProfile, const WCHAR* targetProfile,
                                int intent, BOOL applyNow)
    {
        (void)on, (void)cs, (void)monitorProfile, (void)targetProfile, (void)intent, (void)applyNow;
    }
};
