/*
 * Draws three kinds of change between slides with Direct3D 9: an old frame fading out over a
 * picture that pans and zooms, a multi-picture page before and after one more picture, and a
 * picture moving into its place in a collage. SetSlides renders the outgoing view to a texture and
 * picks up what comes in, so it has to run before Render. The fade and the collage then move on by
 * a share of frameTime in each Render call, while the multi-picture class leaves two finished
 * textures, m_slideA and m_slideB.
 */
#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include "AnimationSupport.h"

#include <algorithm>
#include <cmath>

using namespace slideshow;

namespace
{




} // namespace

// ---- the fade into pan and zoom -----------------------------------------------------------------

CFadePanAndZoomTransition::CFadePanAndZoomTransition()
{
    D3DXMatrixIdentity(&m_currentTransform);
    D3DXMatrixIdentity(&m_baseTransform);
}

void CFadePanAndZoomTransition::SetSlides(const CTextureCache& cache, int)
{
    ReleaseAndNull(m_slideA);
    // With fewer than two entries m_slideA stays null, so Render skips the drawing but still
    // presents and advances m_progress.
    if (cache.size() < 2)
        return;
    // A is the old display's last frame, drawn with the from matrix.
    RenderSlideToTexture(cache[0], 0, &m_slideA, true);
    m_incoming = cache[1].texture;
    m_header = cache[1].header;
    m_footer = cache[1].footer;
    m_caption = cache[1].caption;
    float tw = 0, th = 0;
    if (TextureSize(m_incoming, tw, th))
    {
        // Scaling both axes by the height ratio keeps the proportions: a 1600 x 1200 texture on a
        // 600-high screen gets 0.5 and becomes 800 x 600.
        const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(Height() / th, Height() / th);
        const D3DXVECTOR2 offset = CentringOffset(tw, th);
        D3DXMatrixTransformation2D(&m_baseTransform, &centre, 0, &scaling, nullptr, 0, &offset);
    }
}

void CFadePanAndZoomTransition::Render(double frameTime)
{
    if (m_slideA && m_incoming && m_device)
    {
        Clear();
        m_device->BeginScene();
        // The rectangle moves by increments, so the frame times have to add up to m_duration for
        // it to land on m_end. A 20 ms frame of a 1000 ms run adds 2% of the distance.
        const float k = static_cast<float>(frameTime / m_duration);
        m_current.top += (m_end.top - m_start.top) * k;
        m_current.left += (m_end.left - m_start.left) * k;
        m_current.bottom += (m_end.bottom - m_start.bottom) * k;
        m_current.right += (m_end.right - m_start.right) * k;
        // The larger ratio makes the rectangle cover the screen: 400 x 400 on 800 x 600 gives
        // max(2, 1.5) = 2.
        const float s = std::max(Width() / (m_current.right - m_current.left),
                                 Height() / (m_current.bottom - m_current.top));
        D3DXMATRIX scale, move;
        D3DXMatrixScaling(&scale, s, s, 0);
        D3DXMatrixTranslation(&move, -m_current.left, -m_current.top, 0);
        m_currentTransform = m_baseTransform * scale * move;
        DrawWithSprite(m_device, m_incoming, m_currentTransform);
        if (AnyText(m_header, m_footer, m_caption))
            DrawCaptions(m_header, m_footer, m_caption, m_screen);
        // The old frame on top, its weight 1 - n / 255.
        DrawBlended(m_slideA, static_cast<int>(m_progress) & 0xFF, /*inverse=*/true);
        m_device->EndScene();
    }
    Present();
    if (m_device)
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // A 20 ms frame of a 1000 ms run adds 5.12. The cap matters because 256 & 0xFF would be 0 and
    // bring the old frame back at full weight.
    m_progress = std::min(m_progress + 256.0 / m_duration * frameTime, 255.0);
}

// ---- the multi-picture modes --------------------------------------------------------------------------

CMultiImageTransition::CMultiImageTransition(int shownCount, int cellCount)
    : m_shownCount(shownCount), m_cellCount(cellCount), m_display(std::make_unique<CMultiImageDisplay>())
{
    m_display->SetCellCount(cellCount);
}

IDirect3DTexture9* CMultiImageTransition::Snapshot()
{
    // The caller owns the returned texture, which is null when no render target could be made.
    IDirect3DTexture9* texture = MakeRenderTarget();
    if (texture)
        RenderInto(texture, [&] { m_display->Draw(0); });
    return texture;
}

void CMultiImageTransition::SetSlides(const CTextureCache& cache, int)
{
    ReleaseSlides();
    m_display->SetBackgroundColor(m_backgroundColor);
    m_display->SetDevice(m_device);
    m_display->SetScreenRect(m_screen.left, m_screen.top, m_screen.right, m_screen.bottom);
    // One display serves both snapshots, so the count and the slides are set again before the
    // second. With 2 of 4 cells shown, m_slideA has 2 pictures and m_slideB 3. The raised
    // m_shownCount carries over to the next call.
    m_display->SetShownCount(m_shownCount);
    m_display->SetTextProperties(m_headerStyle, m_footerStyle, m_captionStyle);
    m_display->SetSlides(cache, 0);
    m_slideA = Snapshot();
    if (m_shownCount < m_cellCount)
        ++m_shownCount;
    m_display->SetShownCount(m_shownCount);
    m_display->SetSlides(cache, 1);
    m_slideB = Snapshot();
}

// ---- the collage ---------------------------------------------------------------------------------------

CCollageTransition::CCollageTransition(int placedCount)
    : m_placedCount(placedCount), m_display(std::make_unique<CCollageDisplay>())
{
    D3DXMatrixIdentity(&m_identity);
}

CCollageTransition::~CCollageTransition() { ReleaseAndNull(m_frameQuad); }

void CCollageTransition::SetCollageParameters(const CCollageRecord* records)
{
    // The pointer is kept, not the records, so they have to outlive the animation. Call this
    // before SetSlides, which hands the pointer to the display, and before a new run, because
    // Render adds to m_size and m_angle without resetting them.
    m_parameters = records;
    // With 0 to 3 pictures placed the next one goes to the cell of that number; from 4 on it goes
    // to cell 0.
    m_targetCell = m_placedCount > 3 ? 0 : m_placedCount;
    if (records)
    {
        m_size = records[m_targetCell].startSize;
        m_angle = records[m_targetCell].startAngle;
    }
}

void CCollageTransition::SetSlides(const CTextureCache& cache, int)
{
    ReleaseAndNull(m_frameQuad);
    ReleaseAndNull(m_slideA);
    m_display->SetBackgroundColor(m_backgroundColor);
    m_display->SetDevice(m_device);
    m_display->SetScreenRect(m_screen.left, m_screen.top, m_screen.right, m_screen.bottom);
    m_display->SetPlacedCount(m_placedCount);
    m_display->SetTextProperties(m_headerStyle, m_footerStyle, m_captionStyle);
    m_display->SetCollageParameters(m_parameters);
    m_display->SetSlides(cache, 0);
    // From four placed pictures on, m_slideA stays null and Render draws the incoming picture over
    // the cleared screen.
    if (m_placedCount < 4)
    {
        m_slideA = MakeRenderTarget();
        if (m_slideA)
            RenderInto(m_slideA, [&] { m_display->Draw(0); });
    }
    m_incoming = m_placedCount < static_cast<int>(cache.size()) ? cache[m_placedCount].texture : nullptr;
    m_frameQuad = CCollageDisplay::MakeFrameQuad(m_device, m_backgroundColor);
}

void CCollageTransition::Render(double frameTime)
{
    if ((m_slideA || m_incoming) && m_device && m_frameQuad)
    {
        Clear();
        m_device->BeginScene();
        if (m_slideA)
            DrawCentred(m_slideA);
        float tw = 0, th = 0;
        if (m_parameters && TextureSize(m_incoming, tw, th))
        {
            const CCollageRecord& rec = m_parameters[m_targetCell];
            m_size += static_cast<float>((rec.endSize - rec.startSize) / m_duration * frameTime);
            m_angle += static_cast<float>((rec.endAngle - rec.startAngle) / m_duration * frameTime);
            D3DXMATRIX picture, frame;
            CCollageDisplay::CellTransforms(m_targetCell, tw, th, m_size, m_angle, static_cast<float>(Width()),
                                            static_cast<float>(Height()), &picture, &frame);
            m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            m_device->SetTexture(0, nullptr);
            m_device->SetStreamSource(0, m_frameQuad, 0, sizeof(CFrameVertex));
            m_device->SetFVF(kFrameVertexFvf);
            m_device->SetTransform(D3DTS_WORLD, &frame);
            m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
            // The world matrix and Direct3D's default cull mode are put back so that the frame's
            // settings do not carry over into later drawing.
            m_device->SetTransform(D3DTS_WORLD, &m_identity);
            m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            DrawWithSprite(m_device, m_incoming, picture);
        }
        m_device->EndScene();
    }
    Present();
}
