// Remembers the bitmap, brush, font and pen selected into a device context
// and selects them back.
#pragma once

#include "Platform/windows/Gdi.h"

class CDCObjectSaver
{
public:
    void Save(HDC hdc);
    // Selects back each remembered object that is no longer selected, then
    // forgets them; nothing when Save was not called.
    void Restore();

private:
    HDC dc = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    bool saved = false;
};
