// IDevelopCallback: what develop mode's groups and tabs ask of the develop
// page, in the page's slot order. Groups change settings only through it:
// they write their controls into a parameter set when asked (GetParams) and
// report a change (OnParamsChanged, or CommitChange, which also records an
// undo step).
//
// Change kinds handed as hints (a pointer whose value is the kind, or null):
// 0 ordinary, -1 no preview render (the proof restarts), 1 a render although
// nothing changed.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/DecoderRawInfo.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Guid.h"
#include "Platform/win32/Types.h"

#include <vector>

class CEditViewTool;
// The file information of the picture the page develops.
struct CImageFileInfo
{
    int lightSource = 9; // the camera's light-source tag (1 to 7 name one; 9 unknown)
};
struct ToolInfoRecord;

// The change kinds of the hints.
enum DevelopChangeKind : int
{
    kChangeNoRender = -1,
    kChangeOrdinary = 0,
    kChangeForceRender = 1,
};

class IDevelopCallback
{
public:
    virtual ~IDevelopCallback() = default;
    virtual void GetParams(CDevelopParams* out) = 0;
    virtual void SetParams(const CDevelopParams* source, const CDevelopSettingsFlags* flags) = 0;
    virtual void OnParamsChanged(int hint) = 0;
    virtual void CommitChange(const CString& description, int hint) = 0;
    virtual BOOL IsRawImage() = 0;
    virtual BOOL IsGreyscaleImage() = 0;
    // Makes the edit view's tool of `kind` (the engine's tool table) with the
    // hint the view shows while it is active; answers the view's tool after it.
    virtual CEditViewTool* CreateTool(const GUID& kind, const ToolInfoRecord& hint) = 0;
    virtual void OnToolChanged() = 0;
    virtual CEditViewTool* GetCurrentTool() = 0;
    virtual void DestroyTool() = 0;
    virtual void RefreshTool() = 0;
    virtual const DecoderRawInfo* GetRawDecodeData() = 0;
    virtual const CDevelopParams* GetCameraCurveDefaults() = 0;
    virtual void SetCameraCurveMode(BOOL on) = 0;
    virtual int GetImageFileInfo(CImageFileInfo* record) = 0;
    virtual BOOL GetCameraWhiteBalance(double out[4]) = 0;
    virtual void GetSourceImage(CDIBPtr& out) = 0;
    virtual void UpdateDetailPreview() = 0;
    // The lighting engine's brightening and darkening histograms (256 x 256
    // blocks) after the last render; FALSE before there are any.
    virtual BOOL GetLightingAnalysis(const DWORD*& brightening, const DWORD*& darkening) = 0;
    virtual BOOL SampleLightingMaps(double x, double y, int& first, int& second) = 0;
    virtual void GetInitialParams(CDevelopParams* out) = 0;
    virtual void ShowStatus(const CString& text, double seconds) = 0;
    virtual void HideStatus() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void PushUndo(int kind, const CString& description) = 0;
    // The outline of what the lens, straightening and perspective corrections
    // of `params` leave covered, in the pixels of the picture before the crop
    // (`size`); the number of points (0 when the size is not known yet).
    virtual int GetTransformedOutline(const CDevelopParams* params, std::vector<POINT>& points, SIZE& size) = 0;
    virtual void GetOrientedSourceSize(SIZE& out) = 0;
    virtual BOOL GetAutoCollapse() = 0;
    virtual void SetAutoCollapse(BOOL on, BOOL apply) = 0;
    virtual void GetSecondViewImage(CDIBPtr& out) = 0;
    virtual void SelectTab(int index, BOOL now) = 0;
    virtual BOOL IsFullSourceLoaded() = 0;
    virtual BOOL RawSampleToRGB(const WORD sample[4], BYTE rgb[3]) = 0;
    virtual BOOL EqualsDefaults(const CDevelopSettingsFlags* flags, BOOL ignoreActive) = 0;
    virtual void GetImageSize(SIZE& out) = 0;
    virtual void GetOutputSize(SIZE& out) = 0;
    virtual void ShowHelp(int contextId) = 0;
    virtual BOOL RotateCropForQuarterTurn(const CDevelopParams* before, CDevelopParams* after) = 0;
    virtual void SetupViewColor(HDC dc, BOOL on) = 0;
};
