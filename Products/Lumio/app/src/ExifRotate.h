// The standard plug-in's "ExifRotate" switch as a scan reads it. Its own
// file: the folder layer's browse parameters and the file-list options both
// name a ColumnInfo, so they never meet in one source.
#pragma once

int ReadExifRotateSetting();
