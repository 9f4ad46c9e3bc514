// The standard plug-in's "ExifRotate" switch as a scan reads it: the DWORD
// "ExifRotate" under HKCU "Software\Vor Systems\PlugIns\IDE_VorStd"; 1
// (pictures shown upright by their EXIF orientation) when it cannot be read.
#pragma once

int ReadExifRotateSetting();
