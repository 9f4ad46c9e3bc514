// Smooth two-dimensional value noise over a picture-sized lattice, summed
// over octaves: the texture the clouds effect samples once per pixel (and the
// old-photo effect through it). The noise has no seed: the same settings give
// the same field.
//
//     CPerlinNoise2D noise;
//     noise.SetOctaveCount(4); noise.SetFrequency(0.014f); noise.SetPersistence(0.54f);
//     noise.SetWidth(w); noise.SetHeight(h);
//     if (noise.Init()) v = noise.GetValue(x, y) / CPerlinNoise::GetAmplitudeBound(4, 0.54f);
//
// Init builds one lattice table per octave (4 bytes a cell of the picture and
// its margins) on all processors; afterwards the object is read only and
// GetValue may be called from any number of threads at once.
#pragma once

#include <memory>
#include <vector>

class CPerlinNoise
{
public:
    // An octave whose frequency passes this is dropped with every later one.
    static constexpr float kHighestFrequency = 15.0f;

    CPerlinNoise() = default;
    virtual ~CPerlinNoise() = default;
    CPerlinNoise(const CPerlinNoise&) = delete;
    CPerlinNoise& operator=(const CPerlinNoise&) = delete;

    // Fills the octave tables; 1 done (also when no octave remains), 0 out of memory.
    virtual int Init() = 0;
    // The sum of the octaves at (x, y); 0 where x or y is 0.
    virtual float GetValue(float x, float y) = 0;
    virtual float SmoothedNoise(int x, int y, int octave) = 0;
    // The raw lattice value in (−1, 1]; the same in every octave.
    virtual float LatticeNoise(int x, int y, int octave) = 0;
    virtual float InterpolatedNoise(float x, float y, int octave) = 0;

    void SetOctaveCount(int count) { octaveCount = count; }
    void SetFrequency(float f) { frequency = f; }
    void SetPersistence(float p) { persistence = p; }
    void SetWidth(int w) { width = w; }
    void SetHeight(int h) { height = h; }
    // The octaves Init kept (no more than asked for).
    int GetOctaveCount() const { return octaveCount; }
    float GetOctaveFrequency(int octave) const { return frequencies[size_t(octave)]; }
    float GetOctaveAmplitude(int octave) const { return amplitudes[size_t(octave)]; }

    // What users divide the values by: 1 below 2 octaves, else
    // 1 + persistence × (1/1 + 1/2 + … + 1/(octaveCount − 1)), by the asked count.
    static float GetAmplitudeBound(int octaveCount, float persistence);

protected:
    std::unique_ptr<float[]> amplitudes;
    std::unique_ptr<float[]> frequencies;
    std::vector<std::unique_ptr<float[]>> tables; // one lattice table per octave
    std::vector<std::unique_ptr<float[]>> smoothed; // SmoothedNoise at every inner cell, per octave
    // An axis position of one octave: whether it samples, its lattice cell and its weight.
    struct AxisWeight
    {
        bool inside;
        int cell;
        float weight;
    };
    std::vector<std::vector<AxisWeight>> columns; // per octave, for x = 0 .. width − 1
    int octaveCount = 0;
    float frequency = 0.0f;
    float persistence = 0.0f;
    int margin = 0;    // lattice cells added on each side of the picture
    int stride = 0;    // table columns: width + 2 × margin
    int rows = 0;      // table rows: height + 2 × margin
    int tableSize = 0; // stride × rows
    int width = 0;
    int height = 0;
};

class CPerlinNoise2D : public CPerlinNoise
{
public:
    // GetValue(x, y) for x = 0 .. count − 1 (count at most the width; the rest
    // are 0) into `out`, the same numbers by
    // way of per-column and per-row weights and smoothed tables made by Init
    // (four table reads an octave instead of thirty-six, no cosine per pixel).
    void GetRow(int y, int count, float* out) const;
    int Init() override;
    float GetValue(float x, float y) override;
    float SmoothedNoise(int x, int y, int octave) override;
    float LatticeNoise(int x, int y, int octave) override;
    float InterpolatedNoise(float x, float y, int octave) override;
};
