// The transitions between two slides: the outgoing slide (A) and the
// incoming one (B) are rendered with their captions into two screen-size
// textures at SetSlides, and every frame is composed from them. The
// presenter picks the class by the slide's transition identifier:
//
//   1 CFadeTransition           B fades in over A
//   2 CVenetianBlindsTransition B shows through a growing mask over A
//   3 CPixelateTransition       A dissolves into blocks, cross-fades into B
//   4 CSlideTransition          A slides out to the left
//   5 CStretchTransition        B grows from a line at the centre
//   6, 7 CFlipTransition        A turns away like a card, B turns in
//   8 CRotateSpinTransition     A spins and shrinks, B spins back
//   9 CCubeTransition           A and B are two faces of a turning box
//
// None stops by itself: progress is clamped at its end, so frames past the
// transition time repeat the last picture. Render states a transition
// changes are put back before Render returns.
#pragma once

#include "Products/Lumio/slideshow/player/ImageAnimation.h"

#include <functional>
#include <string>

// Transition identifiers of the presenter's list.
enum TransitionId : int
{
    kTransitionNone = 0,
    kTransitionFade = 1,
    kTransitionVenetianBlinds = 2,
    kTransitionPixelate = 3,
    kTransitionSlide = 4,
    kTransitionStretch = 5,
    kTransitionFlipVertical = 6,
    kTransitionFlipHorizontal = 7,
    kTransitionRotateSpin = 8,
    kTransitionCube = 9,
};

// π as the 32-bit float the transitions count with.
constexpr float kFloatPi = 3.1415927410125732f;
constexpr float kFloatHalfPi = 1.5707963705062866f;
constexpr float kFloatQuarterPi = 0.7853981852531433f;

// The mask of the Venetian blinds under the common program-files folder.
inline constexpr const char16_t* kVenetianBlindsMaskPath = u"/Vor Systems/SlideShow/VenetianBlindsMaskLarger.dds";
// The common program-files folder: "<program folder>/../share" (a test
// may point it elsewhere; empty goes back).
std::u16string CommonProgramFilesFolder();
void SetCommonProgramFilesFolder(std::u16string folder);
std::u16string VenetianBlindsMaskFile();

class CImageTransition : public CImageAnimation
{
public:
    CImageTransition();
    ~CImageTransition() override;

    void SetSlides(const CTextureCache& cache, int index) override;

    void SetUsePanZoomMatrices(int use) { m_usePanZoomMatrices = use; }
    void SetPanZoomMatrices(const D3DXMATRIX& from, const D3DXMATRIX& to)
    {
        m_fromMatrix = from;
        m_toMatrix = to;
    }
    void SetPanZoomRects(float startTop, float startLeft, float startBottom, float startRight, float endTop,
                         float endLeft, float endBottom, float endRight);
    void GetCurrentRect(float rect[4]) const;

    // The rendered slides (tests look at them).
    IDirect3DTexture9* SlideA() const { return m_slideA; }
    IDirect3DTexture9* SlideB() const { return m_slideB; }

protected:
    // Renders a cache entry (which 0: A, 1: B) into a new W x H render
    // target; an entry without a texture gives the background alone.
    void RenderSlideToTexture(const CTextureCacheEntry& entry, int which, IDirect3DTexture9** destination,
                              bool captions);
    // A W x H render target, or null.
    IDirect3DTexture9* MakeRenderTarget();
    // Makes the texture's surface the render target for `draw`, then puts the old one back.
    void RenderInto(IDirect3DTexture9* texture, const std::function<void()>& draw);
    void ReleaseSlides();
    // Draws a texture with a sprite at its centring offset moved by (dx, 0).
    void DrawCentred(IDirect3DTexture9* texture, DWORD flags = 0, float dx = 0);
    // Sprite begun with alpha blending, B weighted n / 255 over what is there.
    void DrawBlended(IDirect3DTexture9* texture, int n, bool inverse = false);
    void Present();
    // A quad of the screen's size in world space (the flip and blinds quads).
    IDirect3DVertexBuffer9* MakeScreenQuad();

    IDirect3DTexture9* m_slideA = nullptr;
    IDirect3DTexture9* m_slideB = nullptr;
    D3DXMATRIX m_fromMatrix;
    D3DXMATRIX m_toMatrix;
    int m_usePanZoomMatrices = 0;
    CPanZoomRect m_start, m_current, m_end;
};

class CFadeTransition : public CImageTransition
{
public:
    void Render(double frameTime) override;
    double Progress() const { return m_progress; }

protected:
    double m_progress = 0;
};

class CFlipTransition : public CImageTransition
{
public:
    ~CFlipTransition() override;
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;
    void SetFlipVertically(int flip) { m_flipVertically = flip; }
    float Angle() const { return m_angle; }
    bool FirstHalf() const { return m_firstHalf != 0; }

private:
    IDirect3DVertexBuffer9* m_quad = nullptr;
    float m_angle = 0;
    int m_firstHalf = 1;
    int m_flipVertically = 0;
};

class CCubeTransition : public CImageTransition
{
public:
    ~CCubeTransition() override;
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;
    float Angle() const { return m_angle; }
    // The box's push into the screen at an angle: R cos(|angle - π/4|).
    float Depth() const;

private:
    IDirect3DVertexBuffer9* m_box = nullptr;
    float m_angle = 0;
};

class CRotateSpinTransition : public CImageTransition
{
public:
    void Render(double frameTime) override;
    double Angle() const { return m_angle; }
    double Scale() const { return m_scale; }

private:
    double m_angle = 0;
    double m_scale = 1.0;
    double m_totalAngle = 4.71238911151886; // 1.5 π with π as a float
    double m_minimumScale = 0.2;
    int m_firstHalf = 1;
};

class CStretchTransition : public CImageTransition
{
public:
    void Render(double frameTime) override;
    double StretchWidth() const { return m_width; }

private:
    double m_width = 0;
};

class CSlideTransition : public CImageTransition
{
public:
    void Render(double frameTime) override;
    double Offset() const { return m_offset; }

private:
    double m_offset = 0;
};

class CVenetianBlindsTransition : public CImageTransition
{
public:
    ~CVenetianBlindsTransition() override;
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;
    bool HasMask() const { return m_mask != nullptr; }
    double Progress() const { return m_progress; }
    // The mask file used (tests point it elsewhere); empty: the installed one.
    void SetMaskFile(const std::u16string& path) { m_maskFile = path; }

private:
    IDirect3DTexture9* m_mask = nullptr;
    IDirect3DVertexBuffer9* m_quad = nullptr;
    double m_progress = 0;
    std::u16string m_maskFile;
};

class CPixelateTransition : public CImageTransition
{
public:
    ~CPixelateTransition() override;
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;
    float BlockSize() const { return m_blockSize; }
    int BlendCounter() const { return m_blendCounter; }
    bool Growing() const { return m_growing != 0; }

private:
    void RenderPixelated(IDirect3DTexture9* source, IDirect3DTexture9** destination, int which, float block,
                         bool matrices);
    void ReleasePixelated();

    IDirect3DTexture9* m_sourceA = nullptr; // borrowed from the cache
    IDirect3DTexture9* m_sourceB = nullptr;
    IDirect3DTexture9* m_pixelatedA = nullptr;
    IDirect3DTexture9* m_pixelatedB = nullptr;
    float m_blockSize = 1.0f;
    int m_growing = 1;
    int m_blendCounter = 0; // M
    std::u16string m_header, m_footer, m_caption;
};

// Makes the transition of an identifier (1..9); null for another.
CImageTransition* CreateTransition(int identifier);
