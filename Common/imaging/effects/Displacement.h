// Effects that build every pixel from one input pixel elsewhere: mirror (the
// larger side reflected over the smaller about a vertical or horizontal
// line), bathroom window (strips whose content is shifted back by half a
// strip, like ribbed glass), pixel explosion (pixels scattered along the
// rays from a centre by a seeded random amount) and water (the bottom of the
// picture a darkened, wavy reflection of the rows above the water line).
//
// Rows are stored rows (row 0 is the bottom of the picture); sources are
// always read from the input.
#pragma once

#include "Common/imaging/effects/EffectFilter.h"

class CMirror : public CEffectFilterOf<CMirrorParams>
{
public:
    int GetNameID() override { return 8178; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CMirrorParams& p) override;
};

class CBathroomWindow : public CEffectFilterOf<CBathroomWindowParams>
{
public:
    int GetNameID() override { return 8172; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CBathroomWindowParams& p) override;
};

// Seeded from its record on every run (win32::Srand), one draw a pixel.
class CPixelExplosion : public CEffectFilterOf<CPixelExplosionParams>
{
public:
    int GetNameID() override { return 8183; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CPixelExplosionParams& p) override;
};

class CWater : public CEffectFilterOf<CWaterParams>
{
public:
    int GetNameID() override { return 8191; }

protected:
    bool Compute(const EffectPicture& out, const EffectPicture& in, CWaterParams& p) override;
};
