// The artistic texture filters of 24-bit pictures: weave (strips woven over
// and under with shaded edges), dauber (random paint strokes of averaged
// colour), shift (bands of angled lines slid along themselves), scattered
// tiles (tiles displaced at random on a gap colour), blinds (slats across the
// picture at an angle), pixelate (blocks of average colour) and spread (each
// pixel taken from a random neighbour).
//
// Each runs in one band; pixelate and spread lay their rows on all
// processors, the others run on the calling thread. The seeded ones (dauber,
// shift, tiles, spread) draw from the calling thread's runtime sequence
// (win32::Srand / Rand, 0 .. 32767), seeded from their record at the start of
// the run (spread's rows take the states that sequence reaches at them): the
// same record gives the same picture, whatever else other threads draw. A cancel through the record's progress callback gives an
// empty picture, never half of one.
#pragma once

#include "Common/imaging/ImageFilter.h"

// The shape the filters of this family share: a 24-bit input held as the
// current source, an output like it, a kernel that fills it (false: the run
// fails and gives no picture).
class CArtisticFilter : public CImageFilter
{
public:
    CArtisticFilter();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;

protected:
    virtual bool RunKernel(const CDIBPtr& output, const CDIBPtr& input, CFilterParams& params) = 0;
};

// The same with the kernel handed the filter's own record (a record of
// another class fails the run).
template <class Params>
class CArtisticFilterOf : public CArtisticFilter
{
protected:
    virtual bool Kernel(const CDIBPtr& output, const CDIBPtr& input, Params& p) = 0;

private:
    bool RunKernel(const CDIBPtr& output, const CDIBPtr& input, CFilterParams& params) final
    {
        auto* p = dynamic_cast<Params*>(&params);
        return p && Kernel(output, input, *p);
    }
};

class CWeave : public CArtisticFilterOf<CWeaveParams>
{
public:
    int GetTypeCode() override { return 35; }
    int GetNameID() override { return 8193; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CWeaveParams& p) override;
};

class CDauber : public CArtisticFilterOf<CDauberParams>
{
public:
    int GetTypeCode() override { return 5; }
    int GetNameID() override { return 8146; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CDauberParams& p) override;
};

class CShift : public CArtisticFilterOf<CShiftParams>
{
public:
    int GetNameID() override { return 8188; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CShiftParams& p) override;
};

class CScatteredTiles : public CArtisticFilterOf<CScatteredTilesParams>
{
public:
    int GetTypeCode() override { return 34; }
    int GetNameID() override { return 8186; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CScatteredTilesParams& p) override;
};

class CBlinds : public CArtisticFilterOf<CBlindsParams>
{
public:
    int GetNameID() override { return 8173; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CBlindsParams& p) override;
};

class CPixelate : public CArtisticFilterOf<CPixelateParams>
{
public:
    int GetNameID() override { return 8184; }

protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CPixelateParams& p) override;
};

class CSpread : public CArtisticFilterOf<CSpreadParams>
{
protected:
    bool Kernel(const CDIBPtr& output, const CDIBPtr& input, CSpreadParams& p) override;
};
