// What the tools that paint their view themselves or live as layers share:
// painting the view through an off-screen bitmap of its client size, the
// picture and mask of a layer that shows nothing (only the controller's
// frame and handles around it), and leaving the view's layer stack.
#pragma once

#include "Common/imaging/DIB.h"

#include "Platform/win32/Types.h"

#include <functional>

class CEditDIBView;
class CLayer;

// BeginPaint, `paint` into a memory DC of the client size (null: the window
// is only validated), the result copied to the window, EndPaint.
void PaintViewOffscreen(HWND view, const std::function<void(HDC dc, const RECT& client)>& paint);

// A black 24-bit picture and an 8-bit mask of 0 of the size; false (both
// empty) when either cannot be made.
bool MakeInvisibleLayerImages(int width, int height, CDIBPtr* picture, CDIBPtr* mask);

// What a layer tool does when it goes: the view's engine drops its layer
// stack (the tool's layer with it); without an engine the layer leaves the
// view's layers, when they still hold it.
void LeaveLayerStack(CEditDIBView* view, CLayer* layer);
