// The effects a text overlay gives its text and its box
// (CBatchOverlayEffects, the "Effects" element): whether one is applied,
// which of eleven kinds (1 dauber .. 11 weave), and the settings of all
// eleven at once, each kind in a small settings object of its own written
// as a child element; and the bevel and drop shadow of the text and box
// effects (CBatchOverlayBevel, CBatchOverlayShadow). Their readers are in
// BatchOverlayEffectsImpl.h.
//
//     CBatchOverlayEffects effects;
//     effects.SetOptionByName(u"Furry Edges"); // true: option 5
//     effects.m_stripes.SetWidth(70);          // kept when another kind is chosen
//
// The small objects share one shape (CBatchFieldSettings): ints and
// switches with their defaults, written as one element line in a fixed
// order and read in another. No locks; one thread at a time.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <array>
#include <cstddef>

// One int of a small settings object: its attribute, its default, and
// whether it is a switch ("true"/"false").
struct CBatchField
{
    const WCHAR* name;
    int defaultValue;
    bool isSwitch;
};

// The shape of a small settings object: its element, the title of its
// dump, its fields in declared order, and the orders in which they are
// written, read and dumped (indices into the fields), each ended by -1.
struct CBatchFieldShape
{
    static constexpr int kMaxFields = 5;
    const WCHAR* element;
    const WCHAR* title;
    const WCHAR* readerStem; // the reader's trace tags
    CBatchField fields[kMaxFields];
    int written[kMaxFields + 1];
    int read[kMaxFields + 1];
    const WCHAR* dumpLabels[kMaxFields]; // in declared order; the dump order is `dumped`
    int dumped[kMaxFields + 1];
};

class CBatchFieldSettings : public CBatchPlusOperation
{
public:
    explicit CBatchFieldSettings(const CBatchFieldShape& shape);
    ~CBatchFieldSettings() override = default;
    void Dump() const override;
    // One line at the indent: the element with its attributes in the
    // written order, closed by "/>".
    CString GetXMLString(int indent) const override;
    // Every field's default.
    void SetDefaults() override;

    const CBatchFieldShape& GetShape() const { return m_shape; }
    int GetField(int index) const { return m_values[static_cast<size_t>(index)]; }
    void SetField(int index, int value) { m_values[static_cast<size_t>(index)] = value; }
    int* FieldAddress(int index) { return &m_values[static_cast<size_t>(index)]; }

private:
    const CBatchFieldShape& m_shape;
    std::array<int, CBatchFieldShape::kMaxFields> m_values{};
};

// The eleven kinds, each with a get and a set accessor per field.
#define LUMIO_BATCH_FIELD(Name, index)                                                                                 \
    int Get##Name() const { return GetField(index); }                                                                  \
    void Set##Name(int value) { SetField(index, value); }

class CBatchOverlayEffectsBlur : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsBlur() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Strength, 0) // 20
};
class CBatchOverlayEffectsDauber : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsDauber() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Intensity, 0) // 300
    LUMIO_BATCH_FIELD(Frequency, 1) // 300
};
class CBatchOverlayEffectsFurryEdges : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsFurryEdges() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Angle, 0)     // 315
    LUMIO_BATCH_FIELD(Length, 1)    // 200
    LUMIO_BATCH_FIELD(Frequency, 2) // 200
    LUMIO_BATCH_FIELD(Outline, 3)   // false
};
class CBatchOverlayEffectsPixelate : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsPixelate() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Width, 0)  // 10
    LUMIO_BATCH_FIELD(Height, 1) // 10
    LUMIO_BATCH_FIELD(Square, 2) // false
};
class CBatchOverlayEffectsRipple : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsRipple() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Wavelength, 0) // 20
    LUMIO_BATCH_FIELD(Amplitude, 1)  // 6
};
class CBatchOverlayEffectsShift : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsShift() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Angle, 0)  // 315
    LUMIO_BATCH_FIELD(Amount, 1) // 100
    LUMIO_BATCH_FIELD(Width, 2)  // 40
};
class CBatchOverlayEffectsSpread : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsSpread() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Distance, 0) // 400
};
class CBatchOverlayEffectsStripes : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsStripes() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Width, 0)   // 40
    LUMIO_BATCH_FIELD(Angle, 1)   // 315
    LUMIO_BATCH_FIELD(Opacity, 2) // 50
};
class CBatchOverlayEffectsSwirl : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsSwirl() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Strength, 0) // 40
};
class CBatchOverlayEffectsTiles : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsTiles() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Size, 0)    // 200
    LUMIO_BATCH_FIELD(Scatter, 1) // 200
};
class CBatchOverlayEffectsWeave : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayEffectsWeave() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Strip, 0) // 27
    LUMIO_BATCH_FIELD(Gap, 1)   // 99
};

// The bevel and the drop shadow of a text or box effect.
class CBatchOverlayBevel : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayBevel() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Enabled, 0)   // false
    LUMIO_BATCH_FIELD(Bevel, 1)     // 5
    LUMIO_BATCH_FIELD(Elevation, 2) // 20
    LUMIO_BATCH_FIELD(Strength, 3)  // 10
    LUMIO_BATCH_FIELD(Angle, 4)     // 315
};
class CBatchOverlayShadow : public CBatchFieldSettings
{
public:
    static const CBatchFieldShape kShape;
    CBatchOverlayShadow() : CBatchFieldSettings(kShape) {}
    LUMIO_BATCH_FIELD(Enabled, 0)  // false
    LUMIO_BATCH_FIELD(Distance, 1) // 6
    LUMIO_BATCH_FIELD(Opacity, 2)  // 100
    LUMIO_BATCH_FIELD(Blur, 3)     // 10
    LUMIO_BATCH_FIELD(Angle, 4)    // 315
};
#undef LUMIO_BATCH_FIELD

class CBatchOverlayEffects : public CBatchPlusOperation
{
public:
    // The kinds (option numbers); the filter's effect index is the number less 1.
    enum Kind
    {
        kDauber = 1,
        kTiles = 2,
        kBlur = 3,
        kSpread = 4,
        kFurryEdges = 5,
        kRipple = 6,
        kShift = 7,
        kSwirl = 8,
        kStripes = 9,
        kPixelate = 10,
        kWeave = 11,
    };
    static constexpr int kDefaultOption = kDauber;

    CBatchOverlayEffects();
    ~CBatchOverlayEffects() override = default;
    CBatchOverlayEffects(const CBatchOverlayEffects&) = delete;
    CBatchOverlayEffects& operator=(const CBatchOverlayEffects&) = delete;
    void Dump() const override;
    // The Effects element at the indent, its eleven kinds at indent + 4.
    CString GetXMLString(int indent) const override;
    // Enabled false and option 1; the kinds keep their settings.
    void SetDefaults() override;

    // The word's number when above 0, and true; otherwise option 1 and false.
    bool SetOptionByName(const CString& word);
    int GetOption() const { return m_option; }
    void SetOption(int option) { m_option = option; }
    int GetEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    // The eleven kinds in member order (written, read and dumped so).
    std::array<CBatchFieldSettings*, 11> Kinds();
    std::array<const CBatchFieldSettings*, 11> Kinds() const;

    CBatchOverlayEffectsBlur m_blur;
    CBatchOverlayEffectsTiles m_tiles;
    CBatchOverlayEffectsWeave m_weave;
    CBatchOverlayEffectsShift m_shift;
    CBatchOverlayEffectsSwirl m_swirl;
    CBatchOverlayEffectsDauber m_dauber;
    CBatchOverlayEffectsSpread m_spread;
    CBatchOverlayEffectsRipple m_ripple;
    CBatchOverlayEffectsStripes m_stripes;
    CBatchOverlayEffectsPixelate m_pixelate;
    CBatchOverlayEffectsFurryEdges m_furryEdges;

private:
    int m_option = kDefaultOption;
    int m_enabled = 0;
};
