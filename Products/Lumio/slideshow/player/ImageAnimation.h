// The presenter's animations: the base every display and transition
// derives from, with the captions they all draw, and the four displays
// that show slides between transitions.
//
// An animation draws with the presenter's device in its world space (the
// plane z = 0 one unit per pixel, origin at the centre, +y downwards) and
// with sprites at window pixels. It borrows the cache's textures. The
// presenter calls every operation under its render lock: construction, the
// setters, SetTextProperties, SetSlides, then Render once a frame.
//
//     CDisplayImage display;
//     display.SetDevice(device);
//     display.SetBackgroundColor(RGB(0, 0, 0));
//     display.SetScreenRect(0, 0, 1024, 768);
//     display.SetDuration(3.0);
//     display.SetTextProperties(header, footer, caption);
//     display.SetSlides(cache, 0);
//     display.Render(0.010);
#pragma once

#include "Products/Lumio/slideshow/player/TextProperties.h"
#include "Products/Lumio/slideshow/player/TextureCache.h"

#include "Platform/present/D3DX9.h"

#include <string>

// One record of collage parameters: where a picture starts and ends.
struct CCollageRecord
{
    float startAngle = 0; // radians
    float endAngle = 0;
    float startSize = 0; // share of the screen's side
    float endSize = 0;
    float unused1 = 0;
    float unused2 = 0;
};

// A pan-and-zoom rectangle in screen pixels.
struct CPanZoomRect
{
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

class CImageAnimation
{
public:
    CImageAnimation() = default;
    virtual ~CImageAnimation();
    CImageAnimation(const CImageAnimation&) = delete;
    CImageAnimation& operator=(const CImageAnimation&) = delete;

    // Draws and presents one frame `frameTime` seconds after the last.
    virtual void Render(double frameTime) = 0;
    // The cache and the position of the slide to show (1 when a display
    // follows a completed transition, else 0).
    virtual void SetSlides(const CTextureCache& cache, int index) = 0;
    // Draws one frame without presenting; 1 when it drew.
    virtual int Draw(double frameTime);

    void SetDevice(IDirect3DDevice9* device) { m_device = device; }
    void SetBackgroundColor(COLORREF colour) { m_backgroundColor = colour; }
    void SetScreenRect(int left, int top, int right, int bottom);
    void SetFitToScreen(int fit) { m_fitToScreen = fit; }
    void SetDuration(double seconds) { m_duration = seconds; }
    // Copies the styles and makes their fonts and the caption box's texture anew.
    void SetTextProperties(const CTextProperties& header, const CTextProperties& footer,
                           const CTextProperties& caption);

    double GetDuration() const { return m_duration; }

protected:
    int Width() const { return m_screen.right - m_screen.left; }
    int Height() const { return m_screen.bottom - m_screen.top; }
    // The background as an opaque Direct3D colour.
    D3DCOLOR BackgroundColour() const;
    // Target, z-buffer and stencil to the background (flags 7, z 0, stencil 0).
    void Clear();
    // The offset that centres a texture of tw x th on the screen.
    D3DXVECTOR2 CentringOffset(float tw, float th) const;
    // Draws a picture centred, scaled to fit when fit to screen is set.
    void PlacePicture(IDirect3DTexture9* texture);
    void DrawCaptionBox(const RECT& rect, D3DCOLOR border, D3DCOLOR fill);
    // The three captions in the placement rectangle: header and caption at
    // the top (the caption below an overlapping header), footer at the bottom.
    void DrawCaptions(const std::u16string& header, const std::u16string& footer, const std::u16string& caption,
                      const RECT& placement);
    static bool AnyText(const std::u16string& a, const std::u16string& b, const std::u16string& c)
    {
        return !a.empty() || !b.empty() || !c.empty();
    }

    IDirect3DDevice9* m_device = nullptr;
    RECT m_screen{0, 0, 0, 0};
    int m_fitToScreen = 0;
    COLORREF m_backgroundColor = 0;
    double m_duration = 0.5;
    float m_halfWidth = 0;
    float m_halfHeight = 0;
    ID3DXFont* m_headerFont = nullptr;
    ID3DXFont* m_footerFont = nullptr;
    ID3DXFont* m_captionFont = nullptr;
    CTextProperties m_footerStyle;
    CTextProperties m_headerStyle;
    CTextProperties m_captionStyle;
    IDirect3DTexture9* m_boxTexture = nullptr;

private:
    void ReleaseFonts();
    // Measures and places one caption; draws its box and text.
    RECT PlaceCaption(ID3DXFont* font, const CTextProperties& style, const std::u16string& text, const RECT& placement,
                      bool footer, const RECT* above);
};

// Mode 0: one picture, centred.
class CDisplayImage : public CImageAnimation
{
public:
    void Render(double frameTime) override;
    void SetSlides(const CTextureCache& cache, int index) override;
    int Draw(double frameTime) override;

private:
    IDirect3DTexture9* m_texture = nullptr;
    std::u16string m_header, m_footer, m_caption;
};

// Mode 1: one picture zooming and panning from a start rectangle towards an end one.
class CPanAndZoomDisplay : public CImageAnimation
{
public:
    CPanAndZoomDisplay();
    void Render(double frameTime) override;
    void SetSlides(const CTextureCache& cache, int index) override;
    int Draw(double frameTime) override;

    void SetPanZoomRects(float startTop, float startLeft, float startBottom, float startRight, float endTop,
                         float endLeft, float endBottom, float endRight);
    void GetCurrentTransform(D3DXMATRIX* transform) const { *transform = m_currentTransform; }
    CPanZoomRect GetCurrentRect() const { return m_current; }

private:
    IDirect3DTexture9* m_texture = nullptr;
    D3DXMATRIX m_currentTransform;
    D3DXMATRIX m_baseTransform;
    CPanZoomRect m_start, m_current, m_end;
    std::u16string m_header, m_footer, m_caption;
};

// Modes 2 and 3: two pictures side by side, or four in a 2 x 2 grid.
class CMultiImageDisplay : public CImageAnimation
{
public:
    void Render(double frameTime) override;
    void SetSlides(const CTextureCache& cache, int index) override;
    int Draw(double frameTime) override;

    void SetCellCount(int count) { m_cellCount = count; }
    void SetShownCount(int count) { m_shownCount = count; }
    int GetCellCount() const { return m_cellCount; }
    // The cache entry copied into cell 1..4 (texture null when empty).
    const CTextureCacheEntry& Cell(int cell) const { return m_cells[cell - 1]; }
    // The margin and the gap between cells for the current screen.
    float Margin() const { return static_cast<float>(Width()) * 0.008f; }
    float Gap() const { return 1.5f * Margin(); }

private:
    int DrawSideBySide();
    int DrawGrid();
    void DrawCell(const CTextureCacheEntry& cell, const D3DXMATRIX& transform, const RECT& captions);

    CTextureCacheEntry m_cells[4];
    int m_cellCount = 0;
    int m_shownCount = 1;
};

// Mode 4: up to four pictures, each turned and framed, one a quarter of the screen.
class CCollageDisplay : public CImageAnimation
{
public:
    CCollageDisplay();
    ~CCollageDisplay() override;
    void Render(double frameTime) override;
    void SetSlides(const CTextureCache& cache, int index) override;
    int Draw(double frameTime) override;

    void SetPlacedCount(int count) { m_placedCount = count; }
    void SetCollageParameters(const CCollageRecord* records) { m_parameters = records; }

    // The picture and frame transforms of cell `cell` (0..3) for a picture
    // of tw x th at `size` and `angle` (used by the collage transition too).
    static void CellTransforms(int cell, float tw, float th, float size, float angle, float width, float height,
                               D3DXMATRIX* picture, D3DXMATRIX* frame);
    // The 128 x 128 frame square: black on a pure white background, white otherwise.
    static IDirect3DVertexBuffer9* MakeFrameQuad(IDirect3DDevice9* device, COLORREF background);

private:
    IDirect3DTexture9* m_textures[4] = {};
    IDirect3DVertexBuffer9* m_frameQuad = nullptr;
    const CCollageRecord* m_parameters = nullptr;
    D3DXMATRIX m_pictureTransforms[4];
    D3DXMATRIX m_frameTransforms[4];
    D3DXMATRIX m_identity;
    int m_placedCount = 1;
    std::u16string m_header, m_footer, m_caption;
};

// Vertex of the collage frame: position, colour, texture coordinates.
struct CFrameVertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kFrameVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x142

// Vertex of the flip, cube and blinds quads: position and texture coordinates.
struct CTexturedVertex
{
    float x, y, z;
    float u, v;
};
constexpr DWORD kTexturedVertexFvf = D3DFVF_XYZ | D3DFVF_TEX1;
