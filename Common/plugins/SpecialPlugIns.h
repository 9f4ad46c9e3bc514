// The system's own plug-in files that the manager treats by name, the
// probes for components some plug-ins rely on, the file version of a
// plug-in file, and a plain file reader.
//
// The probes answer for this platform: QuickTime and DirectX exist only on
// another system, so their probes always answer 0; the Ghostscript probe
// reads the machine registry key that a Ghostscript 7 or 8 installation
// writes. The system-version tests answer as the version layer does.
#pragma once

#include "Common/plugins/PlugIn.h"
#include "Platform/win32/Types.h"

// File names, compared without regard to case on the file name alone.
#define RAW_DECODER_FILE u"ID_Sensor.lpx"
#define NEGFILE_ENCODER_FILE u"IE_NegFile.lpx"
#define STANDARD_DECODER_FILE u"IDE_VorStd.lpx"
#define CRATE_ARCHIVE_FILE u"AM_Crate.LPX"
#define MEDIA_DECODER_FILE u"ID_Clip.LPX"
#define POSTSCRIPT_DECODER_FILE u"ID_Glyph.LPX"

// The four parts of a file version.
struct PlugInFileVersion
{
    WORD major = 0, minor = 0, build = 0, revision = 0;
};

// Reads the version note of a plug-in file (LPX_FILE_VERSION) without
// loading it. False when the file cannot be read, is no ELF file, or has no
// such note; every offset and size read from the file is checked first.
bool GetPlugInFileVersion(LPCWSTR path, PlugInFileVersion& version);

// True when the last component of the path equals the name without regard
// to case.
bool IsPlugInFileNamed(LPCWSTR path, LPCWSTR fileName);

bool IsRawDecoderPlugIn(const PlugIn* plugIn);
bool IsNegFileEncoderPlugIn(const PlugIn* plugIn);
// The folder (without the file name) of the first decoder of the raw-camera
// decoder file in the manager's decoder table; false when there is none.
bool GetRawDecoderFolder(LPWSTR folder /* MAX_PATH */);
// The cabinet archive file in version 1.1.0.x, which the scan skips.
bool IsObsoleteCratePlugIn(LPCWSTR path);

int IsQuickTime6OrLater();
int IsDirectX9OrLater();
int IsGhostscript7Or8Installed();
bool IsWindowsVersion40();
bool IsWindows98();
bool IsWindowsMe();
bool IsWindowsXP();

// Reads exactly `count` bytes from the start of an existing file: 1 when
// that many were read, -1 when the file is missing or cannot be opened, or
// the read fails or comes short. A missing file is never created.
int ReadFileExactly(LPCWSTR path, void* buffer, DWORD count);
