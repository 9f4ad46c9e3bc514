/*
 * A text-only toolbar button that draws as enabled even while it is disabled.
 */
#include "Products/Lumio/app/VorToolbarLabel.h"

IMPLEMENT_SERIAL(CVorToolbarLabel, CBCGPToolbarButton, 1)

CVorToolbarLabel::CVorToolbarLabel(UINT command, LPCWSTR text) : CBCGPToolbarButton(command, -1, text)
{
    m_bText = TRUE;
}

void CVorToolbarLabel::OnDraw(CDC* dc, const RECT& rect, HIMAGELIST images, BCGBUTTON_STATE state)
{
    const UINT style = m_nStyle;
    // Cleared for the base drawing only; the saved style comes back afterwards, so the button's
    // real state is kept.
    m_nStyle &= ~static_cast<UINT>(TBBS_DISABLED);
    CBCGPToolbarButton::OnDraw(dc, rect, images, state);
    m_nStyle = style;
}

void CVorToolbarLabel::OnCalculateSize()
{
    m_iImage = -1;
    CBCGPToolbarButton::OnCalculateSize();
}
