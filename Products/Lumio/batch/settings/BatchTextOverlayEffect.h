// The effects of a text overlay's text and of its box
// (CBatchTextOverlayEffect, with the variants CBatchTextOverlayTextEffect,
// the "TextEffects" element, and CBatchTextOverlayBoxEffect,
// "BoxEffects"): a blend mode (4 "normal" .. 18 "luminosity"), a drop
// shadow, a bevel and one overlay effect. The text's shadow is on, the
// box's off. The reader is in BatchTextOverlayEffectImpl.h.
//
//     CBatchTextOverlayTextEffect text;
//     text.m_shadow.GetEnabled();           // 1
//     text.SetBlendModeByName(u"Soft Light"); // true: 14
//
// Plain fields without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchOverlayEffects.h"

class CBatchTextOverlayEffect : public CBatchPlusOperation
{
public:
    // The blend modes; the filter uses the number less 4.
    enum BlendMode
    {
        kNormal = 4,
        kScreen = 5,
        kMultiply = 6,
        kDodge = 7,
        kBurn = 8,
        kOverlay = 9,
        kDifference = 10,
        kDarken = 11,
        kLighten = 12,
        kHardLight = 13,
        kSoftLight = 14,
        kHue = 15,
        kSaturation = 16,
        kColor = 17,
        kLuminosity = 18,
    };
    static constexpr int kDefaultBlendMode = kNormal;

    CBatchTextOverlayEffect();
    ~CBatchTextOverlayEffect() override = default;
    CBatchTextOverlayEffect(const CBatchTextOverlayEffect&) = delete;
    CBatchTextOverlayEffect& operator=(const CBatchTextOverlayEffect&) = delete;
    void Dump() const override;
    // The variant's element with its blend mode, then Shadow, Bevel and
    // Effects at indent + 4.
    CString GetXMLString(int indent) const override;
    // Blend mode 4, then the shadow's, the bevel's and the effects' defaults.
    void SetDefaults() override;
    // "TextEffects" or "BoxEffects".
    virtual const WCHAR* GetElementName() const = 0;

    // The word's number and true; otherwise 4 and false.
    bool SetBlendModeByName(const CString& word);
    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int value) { m_blendMode = value; }

    CBatchOverlayBevel m_bevel;
    CBatchOverlayShadow m_shadow;
    CBatchOverlayEffects m_effects;

private:
    int m_blendMode = kDefaultBlendMode;
};

class CBatchTextOverlayTextEffect : public CBatchTextOverlayEffect
{
public:
    // The common defaults with the shadow on.
    CBatchTextOverlayTextEffect() { m_shadow.SetEnabled(1); }
    void SetDefaults() override
    {
        CBatchTextOverlayEffect::SetDefaults();
        m_shadow.SetEnabled(1);
    }
    const WCHAR* GetElementName() const override { return u"TextEffects"; }
};

class CBatchTextOverlayBoxEffect : public CBatchTextOverlayEffect
{
public:
    const WCHAR* GetElementName() const override { return u"BoxEffects"; }
};
