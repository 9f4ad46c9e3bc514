// The overlay effects, their kinds, the bevel and the shadow
// (BatchOverlayEffects.h).
#include "Products/Lumio/batch/settings/BatchOverlayEffects.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

// Element, dump title, reader stem; fields in declared order; the written,
// read and dumped orders.
const CBatchFieldShape CBatchOverlayEffectsBlur::kShape = {
    u"Blur", u"Batch OverlayEffectsBlur :", u"BatchOverlayEffectsBlurImpl", {{u"strength", 20, false}},
    {0, -1}, {0, -1}, {u"strength"}, {0, -1}};
// The order lists hold indexes into the fields and end with -1. Here the read order 1, 0 takes
// frequency before intensity, while both are written the other way round. Attributes are looked up
// by name, so the two orders may differ.
const CBatchFieldShape CBatchOverlayEffectsDauber::kShape = {
    u"Dauber", u"Batch OverlayEffectsDauber :", u"BatchOverlayEffectsDauberImpl",
    {{u"intensity", 300, false}, {u"frequency", 300, false}},
    {0, 1, -1}, {1, 0, -1}, {u"intensity", u"frequency"}, {0, 1, -1}};
// The last value of a field marks a switch, stored as an int but written and read as a boolean.
// The written order 1, 0, 2, 3 puts length before angle; the dump shows length, frequency, angle,
// outline.
const CBatchFieldShape CBatchOverlayEffectsFurryEdges::kShape = {
    u"FurryEdges", u"Batch OverlayEffectsFurryEdges :", u"BatchOverlayEffectsFurryEdgesImpl",
    {{u"angle", 315, false}, {u"length", 200, false}, {u"frequency", 200, false}, {u"outline", 0, true}},
    {1, 0, 2, 3, -1}, {0, 1, 2, 3, -1}, {u"angle", u"length", u"frequency", u"outline"}, {1, 2, 0, 3, -1}};
// Dump labels are found by field index, not by place in the dump, and may differ from the
// attribute name: square is shown as "is square".
const CBatchFieldShape CBatchOverlayEffectsPixelate::kShape = {
    u"Pixelate", u"Batch OverlayEffectsPixelate :", u"BatchOverlayEffectsPixelateImpl",
    {{u"width", 10, false}, {u"height", 10, false}, {u"square", 0, true}},
    {0, 1, 2, -1}, {0, 1, 2, -1}, {u"width", u"height", u"is square"}, {0, 1, 2, -1}};
const CBatchFieldShape CBatchOverlayEffectsRipple::kShape = {
    u"Ripple", u"Batch OverlayEffectsRipple :", u"BatchOverlayEffectsRippleImpl",
    {{u"wavelength", 20, false}, {u"amplitude", 6, false}},
    {0, 1, -1}, {0, 1, -1}, {u"wavelength", u"amplitude"}, {0, 1, -1}};
// Three different orders over the same fields: declared as angle, amount, width; written as
// amount, width, angle; read as width, angle, amount. Reordering the fields means renumbering all
// three lists and moving the labels.
const CBatchFieldShape CBatchOverlayEffectsShift::kShape = {
    u"Shift", u"Batch OverlayEffectsShift :", u"BatchOverlayEffectsShiftImpl",
    {{u"angle", 315, false}, {u"amount", 100, false}, {u"width", 40, false}},
    {1, 2, 0, -1}, {2, 0, 1, -1}, {u"angle", u"amount", u"width"}, {1, 2, 0, -1}};
const CBatchFieldShape CBatchOverlayEffectsSpread::kShape = {
    u"Spread", u"Batch OverlayEffectsSpread :", u"BatchOverlayEffectsSpreadImpl", {{u"distance", 400, false}},
    {0, -1}, {0, -1}, {u"distance"}, {0, -1}};
// Written as angle, opacity, width, but read in the declared order.
const CBatchFieldShape CBatchOverlayEffectsStripes::kShape = {
    u"Stripes", u"Batch OverlayEffectsStripes :", u"BatchOverlayEffectsStripesImpl",
    {{u"width", 40, false}, {u"angle", 315, false}, {u"opacity", 50, false}},
    {1, 2, 0, -1}, {0, 1, 2, -1}, {u"width", u"angle", u"opacity"}, {1, 2, 0, -1}};
const CBatchFieldShape CBatchOverlayEffectsSwirl::kShape = {
    u"Swirl", u"Batch OverlayEffectsSwirl :", u"BatchOverlayEffectsSwirlImpl", {{u"strength", 40, false}},
    {0, -1}, {0, -1}, {u"strength"}, {0, -1}};
const CBatchFieldShape CBatchOverlayEffectsTiles::kShape = {
    u"Tiles", u"Batch OverlayEffectsTiles :", u"BatchOverlayEffectsTilesImpl",
    {{u"size", 200, false}, {u"scatter", 200, false}},
    {0, 1, -1}, {0, 1, -1}, {u"size", u"scatter"}, {0, 1, -1}};
const CBatchFieldShape CBatchOverlayEffectsWeave::kShape = {
    u"Weave", u"Batch OverlayEffectsWeave :", u"BatchOverlayEffectsWeaveImpl",
    {{u"strip", 27, false}, {u"gap", 99, false}},
    {0, 1, -1}, {0, 1, -1}, {u"strip", u"gap"}, {0, 1, -1}};
// Read as enabled, bevel, angle, elevation, strength; written and dumped as declared.
const CBatchFieldShape CBatchOverlayBevel::kShape = {
    u"Bevel", u"Batch OverlayBevel :", u"BatchOverlayBevelImpl",
    {{u"enabled", 0, true}, {u"bevel", 5, false}, {u"elevation", 20, false}, {u"strength", 10, false},
     {u"angle", 315, false}},
    {0, 1, 2, 3, 4, -1}, {0, 1, 4, 2, 3, -1}, {u"enabled", u"bevel", u"elevation", u"strength", u"angle"},
    {0, 1, 2, 3, 4, -1}};
// Read as enabled, angle, blur, distance, opacity; written and dumped as declared.
const CBatchFieldShape CBatchOverlayShadow::kShape = {
    u"Shadow", u"Batch OverlayShadow :", u"BatchOverlayShadowImpl",
    {{u"enabled", 0, true}, {u"distance", 6, false}, {u"opacity", 100, false}, {u"blur", 10, false},
     {u"angle", 315, false}},
    {0, 1, 2, 3, 4, -1}, {0, 4, 3, 1, 2, -1}, {u"enabled", u"distance", u"opacity", u"blur", u"angle"},
    {0, 1, 2, 3, 4, -1}};

namespace
{
// Shared by GetXMLString and Dump, so a switch looks the same in a profile and in the debug
// output.
CString FieldText(const CBatchField& field, int value)
{
    return field.isSwitch ? BoolToText(value) : IntToText(value);
}

// Pads the indented label to 28 characters so that the equals signs line up: "blur" takes 8 with
// its indent and gets 20 blanks. A longer label is not cut.
void DumpLine(const CString& label, const CString& value)
{
    CString padded = u"    " + label;
    while (padded.GetLength() < 28)
        padded += u" ";
    DebugValue(padded + u"= ", value);
}
} // namespace

// The shape has to be in place before SetDefaults runs, as the default values come from it.
CBatchFieldSettings::CBatchFieldSettings(const CBatchFieldShape& shape) : m_shape(shape) { SetDefaults(); }

// A shape may use fewer fields than the array has room for. Unused slots have no name and get 0: a
// Dauber starts as 300, 300 and then zeros.
void CBatchFieldSettings::SetDefaults()
{
    for (int i = 0; i < CBatchFieldShape::kMaxFields; ++i)
        m_values[static_cast<size_t>(i)] = m_shape.fields[i].name ? m_shape.fields[i].defaultValue : 0;
}

// One empty element with its attributes in the shape's written order. A Shift with its defaults
// gives amount="100" width="40" angle="315".
CString CBatchFieldSettings::GetXMLString(int indent) const
{
    CString line = Indent(indent) + u"<" + m_shape.element;
    // The index list has no count; the -1 at its end stops the loop, so a list without it would
    // run on past the array.
    for (const int* i = m_shape.written; *i >= 0; ++i)
        line += CString(u" ") + m_shape.fields[*i].name + u"=\"" + FieldText(m_shape.fields[*i], GetField(*i)) + u"\"";
    return line + kEmptyEnd + u"\n";
}

void CBatchFieldSettings::Dump() const
{
    DebugLine(CString(u"[") + m_shape.readerStem + u"] " + kDumpRule);
    DebugLine(m_shape.title);
    for (const int* i = m_shape.dumped; *i >= 0; ++i)
        DumpLine(m_shape.dumpLabels[*i], FieldText(m_shape.fields[*i], GetField(*i)));
    DumpLine(u"debug info", m_strDebugInfo);
}

// The numbers follow from the place in the array: "dauber" gets kDauber, "blur" kDauber + 2 and
// "weave" kDauber + 10. The array must therefore stay in the order of the constants, which have to
// be consecutive.
CBatchOverlayEffects::CBatchOverlayEffects()
{
    const WCHAR* words[] = {u"dauber", u"tiles",  u"blur",    u"spread",   u"furry edges", u"ripple",
                            u"shift",  u"swirl", u"stripes", u"pixelate", u"weave"};
    for (int i = 0; i < static_cast<int>(std::size(words)); ++i)
        AddWord(words[i], kDauber + i);
}

// The eleven kinds in the order used for the profile and the dump, which is not the order of the
// words. The pointers lead to members of this object and are valid as long as it lives.
std::array<CBatchFieldSettings*, 11> CBatchOverlayEffects::Kinds()
{
    return {&m_blur,   &m_tiles,  &m_weave,   &m_shift,    &m_swirl,     &m_dauber,
            &m_spread, &m_ripple, &m_stripes, &m_pixelate, &m_furryEdges};
}

// The same list for the const methods GetXMLString and Dump. A kind added or moved in one list
// must be changed in the other too.
std::array<const CBatchFieldSettings*, 11> CBatchOverlayEffects::Kinds() const
{
    return {&m_blur,   &m_tiles,  &m_weave,   &m_shift,    &m_swirl,     &m_dauber,
            &m_spread, &m_ripple, &m_stripes, &m_pixelate, &m_furryEdges};
}

// Resets the switch and the chosen effect. The kinds keep their values; each has a SetDefaults of
// its own.
void CBatchOverlayEffects::SetDefaults()
{
    m_enabled = 0;
    m_option = kDefaultOption;
}

// An unknown word selects kDefaultOption and returns false, so the option holds a usable number
// either way.
bool CBatchOverlayEffects::SetOptionByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_option = number > 0 ? number : kDefaultOption;
    return number > 0;
}

// All kinds are written as children, not just the chosen one, so the values set for the others are
// kept in the profile.
CString CBatchOverlayEffects::GetXMLString(int indent) const
{
    // The element is left open here for the children, which sit four blanks deeper; ClosingLine
    // ends it at the same indent.
    CString text = ElementLine(indent, u"Effects",
                               {{u"enabled", BoolToText(m_enabled)}, {u"option", GetWordOfNumber(m_option)}}, kOpenEnd);
    for (const CBatchFieldSettings* kind : Kinds())
        text += kind->GetXMLString(indent + 4);
    return text + ClosingLine(indent, u"Effects");
}

void CBatchOverlayEffects::Dump() const
{
    DebugLine(CString(u"[BatchOverlayEffects 88] ") + kDumpRule);
    DebugLine(u"Batch OverlayEffects :");
    DumpLine(u"enabled", BoolToText(m_enabled));
    DumpLine(u"effect option", GetWordOfNumber(m_option));
    DumpLine(u"debug info", m_strDebugInfo);
    for (const CBatchFieldSettings* kind : Kinds())
        kind->Dump();
}
