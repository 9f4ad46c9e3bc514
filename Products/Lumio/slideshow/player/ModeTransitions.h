// The transitions the display modes 1 to 4 take instead of the slide's
// own: the old pan-and-zoom frame fading out over the new picture already
// moving, the grid cross-fading into the grid one picture further, the
// collage receiving its next picture as it turns and grows into its cell.
#pragma once

#include "Products/Lumio/slideshow/player/ImageTransition.h"

#include <memory>

class CFadePanAndZoomTransition : public CImageTransition
{
public:
    CFadePanAndZoomTransition();
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;
    double Progress() const { return m_progress; }

private:
    double m_progress = 0;
    IDirect3DTexture9* m_incoming = nullptr; // borrowed from the cache
    D3DXMATRIX m_currentTransform;
    D3DXMATRIX m_baseTransform;
    std::u16string m_header, m_footer, m_caption;
};

class CMultiImageTransition : public CFadeTransition
{
public:
    CMultiImageTransition(int shownCount, int cellCount);
    void SetSlides(const CTextureCache& cache, int index) override;
    int ShownCount() const { return m_shownCount; }

private:
    // The inner display drawn into a new render target.
    IDirect3DTexture9* Snapshot();

    int m_shownCount;
    int m_cellCount;
    std::unique_ptr<CMultiImageDisplay> m_display;
};

class CCollageTransition : public CImageTransition
{
public:
    explicit CCollageTransition(int placedCount);
    ~CCollageTransition() override;
    void SetCollageParameters(const CCollageRecord* records);
    void SetSlides(const CTextureCache& cache, int index) override;
    void Render(double frameTime) override;

    int TargetCell() const { return m_targetCell; }
    float Size() const { return m_size; }
    float Angle() const { return m_angle; }

private:
    int m_placedCount;
    std::unique_ptr<CCollageDisplay> m_display;
    const CCollageRecord* m_parameters = nullptr;
    int m_targetCell = 0;
    float m_size = 0;
    float m_angle = 0;
    IDirect3DTexture9* m_incoming = nullptr; // borrowed
    IDirect3DVertexBuffer9* m_frameQuad = nullptr;
    D3DXMATRIX m_identity;
};
