// The number of steps a camera model records a camera setting in: 3 (-1 to
// +1), 5 (-2 to +2) or 8 (0 to 7), by the model name as the camera writes it
// (whole text, with case). The viewer brings recorded values onto one scale
// with it.
#pragma once

#include "Platform/win32/Types.h"

// 3, 5 or 8 for a NUL-terminated model name (null counts as empty).
int CameraSettingScale(const WCHAR* model);
// A recorded value of that class on the common scale 0 to 0.7; 0 for a value
// outside its class's range.
double CameraSettingOnCommonScale(int settingClass, int value);
