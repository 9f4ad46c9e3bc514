// The standard plug-in's "ExifRotate" switch as a scan reads it.
#pragma once

int ReadExifRotateSetting();
