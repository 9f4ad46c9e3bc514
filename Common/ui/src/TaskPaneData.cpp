/*
 * Writes and parses the XML form of the task pane: a pane holds states, a state holds groups and a
 * group holds commands. Writing runs from the top down, with each Write putting its tags around
 * WriteContent. Parsing takes the same path through the acceptor, which gets an element from its
 * factory and calls ParseRest on the shared input; the name of the start tag is already consumed
 * by then. The first mismatch ends the parse: each level hands the failure up, and the caller gets
 * null instead of a partial tree.
 */
#include "Common/ui/TaskPaneData.h"

namespace
{
constexpr std::u16string_view kPaneTag = u"XMLTaskPane";
constexpr std::u16string_view kStateTag = u"XMLTaskPaneState";
constexpr std::u16string_view kStateNameTag = u"XMLStateName";
constexpr std::u16string_view kGroupTag = u"XMLTaskGroup";
constexpr std::u16string_view kGroupNameTag = u"XMLTaskGroupName";
constexpr std::u16string_view kCollapsedTag = u"Collapsed";
constexpr std::u16string_view kCommandsTag = u"XMLTaskCommands";
constexpr std::u16string_view kCommandTag = u"XMLTaskCommand";
constexpr std::u16string_view kVersionAttribute = u"Version";

void StartTag(XMLBoosterOutput& out, std::u16string_view name)
{
    out.Raw(u"<");
    out.Raw(name);
    out.Raw(u">");
}

void EndTag(XMLBoosterOutput& out, std::u16string_view name)
{
    out.Raw(u"</");
    out.Raw(name);
    out.Raw(u">");
}

// <name>text</name>
void TextElement(XMLBoosterOutput& out, std::u16string_view name, std::u16string_view text)
{
    StartTag(out, name);
    // Captions and names may hold characters such as an ampersand, which would break the markup if
    // they were written with Raw.
    out.Escaped(text);
    EndTag(out, name);
}

// The chain stops at the first failure, so text may already be changed when the result is false;
// the callers then give up their element.
bool ReadTextElement(XMLBoosterInput& in, std::u16string_view name, std::u16string& text)
{
    in.SkipWhiteSpace();
    return in.ExpectBareStartTag(name) && in.ReadText(text) && in.ExpectEndTag(name);
}

// One or more elements of a tag, each made and parsed by accept after the
// start tag's name is consumed.
template <class T, class Accept> bool ReadRepetition(XMLBoosterInput& in, std::u16string_view tag, std::vector<std::unique_ptr<T>>& list, Accept accept)
{
    in.SkipWhiteSpace();
    // The grammar has no empty lists: a pane needs a state, a state needs a group and a group
    // needs a command. One empty list fails the whole document.
    if (!in.AtStartTag(tag))
        return in.Fail(u"At least one element expected in repetition");
    while (in.AtStartTag(tag))
    {
        // Steps over the opening bracket and the name, 1 + 12 = 13 characters for XMLTaskGroup, so
        // that ParseRest starts right behind the name.
        in.Advance(tag.size() + 1);
        std::unique_ptr<T> element = accept(in);
        // Elements read before the failure stay in the list, but the list's owner fails as well
        // and is discarded by Parsed.
        if (!element)
            return false;
        list.push_back(std::move(element));
        in.SkipWhiteSpace();
    }
    return true;
}

// White space and '>' after the name of an element without attributes.
bool ReadPlainStartTagEnd(XMLBoosterInput& in)
{
    in.SkipWhiteSpace();
    return in.ExpectChar(u'>');
}
} // namespace

// ---- XMLTaskCommand ---------------------------------------------------------------------------

void XMLTaskCommand::Write(XMLBoosterOutput& out) const
{
    StartTag(out, kCommandTag);
    WriteContent(out);
    EndTag(out, kCommandTag);
}

void XMLTaskCommand::WriteContent(XMLBoosterOutput& out) const { out.Escaped(name); }

bool XMLTaskCommand::ParseRest(XMLBoosterInput& in)
{
    // No white space is skipped before the end tag, unlike in the elements that hold other
    // elements: the content here is text, and the tag has to follow what ReadText took.
    return ReadPlainStartTagEnd(in) && ParseContent(in) && in.ExpectEndTag(kCommandTag);
}

bool XMLTaskCommand::ParseContent(XMLBoosterInput& in) { return in.ReadText(name); }

// ---- XMLTaskGroup -----------------------------------------------------------------------------

void XMLTaskGroup::Write(XMLBoosterOutput& out) const
{
    StartTag(out, kGroupTag);
    out.LineEnd();
    WriteContent(out);
    EndTag(out, kGroupTag);
}

void XMLTaskGroup::WriteContent(XMLBoosterOutput& out) const
{
    TextElement(out, kGroupNameTag, XMLTaskGroupName);
    out.LineEnd();
    StartTag(out, kCollapsedTag);
    out.Raw(Collapsed ? u"TRUE" : u"FALSE");
    EndTag(out, kCollapsedTag);
    out.LineEnd();
    StartTag(out, kCommandsTag);
    out.LineEnd();
    for (const auto& command : commands)
        command->Write(out);
    EndTag(out, kCommandsTag);
    out.LineEnd();
}

bool XMLTaskGroup::ParseRest(XMLBoosterInput& in)
{
    // The comma expression fits the skip into the chain; only the result of ExpectEndTag counts.
    // The skip is needed because WriteContent finishes with a line end.
    return ReadPlainStartTagEnd(in) && ParseContent(in) && (in.SkipWhiteSpace(), in.ExpectEndTag(kGroupTag));
}

bool XMLTaskGroup::ParseContent(XMLBoosterInput& in)
{
    // The children have a fixed order, name, Collapsed, commands, which must stay the same as in
    // WriteContent. A missing or swapped one fails the group.
    if (!ReadTextElement(in, kGroupNameTag, XMLTaskGroupName))
        return false;
    in.SkipWhiteSpace();
    if (!in.ExpectBareStartTag(kCollapsedTag) || !in.ReadBoolean(Collapsed))
        return false;
    in.SkipWhiteSpace();
    if (!in.ExpectEndTag(kCollapsedTag))
        return false;
    in.SkipWhiteSpace();
    if (!in.ExpectBareStartTag(kCommandsTag))
        return false;
    if (!ReadRepetition(in, kCommandTag, commands,
                        [](XMLBoosterInput& i) { return TheTaskPaneDataAcceptor().AcceptXMLTaskCommand(i); }))
        return false;
    in.SkipWhiteSpace();
    return in.ExpectEndTag(kCommandsTag);
}

// ---- XMLTaskPaneState -------------------------------------------------------------------------

void XMLTaskPaneState::Write(XMLBoosterOutput& out) const
{
    StartTag(out, kStateTag);
    out.LineEnd();
    WriteContent(out);
    EndTag(out, kStateTag);
}

void XMLTaskPaneState::WriteContent(XMLBoosterOutput& out) const
{
    // ParseContent demands this element, so an unset name is written as an empty one. Read back,
    // it is an empty string and no longer unset.
    TextElement(out, kStateNameTag, XMLStateName ? *XMLStateName : std::u16string());
    out.LineEnd();
    for (const auto& group : groups)
        group->Write(out);
}

bool XMLTaskPaneState::ParseRest(XMLBoosterInput& in)
{
    return ReadPlainStartTagEnd(in) && ParseContent(in) && (in.SkipWhiteSpace(), in.ExpectEndTag(kStateTag));
}

bool XMLTaskPaneState::ParseContent(XMLBoosterInput& in)
{
    std::u16string name;
    if (!ReadTextElement(in, kStateNameTag, name))
        return false;
    XMLStateName = std::move(name);
    return ReadRepetition(in, kGroupTag, groups,
                          [](XMLBoosterInput& i) { return TheTaskPaneDataAcceptor().AcceptXMLTaskGroup(i); });
}

// ---- XMLTaskPane ------------------------------------------------------------------------------

void XMLTaskPane::Write(XMLBoosterOutput& out) const
{
    out.Raw(u"<");
    out.Raw(kPaneTag);
    out.Raw(u" ");
    out.Raw(kVersionAttribute);
    out.Raw(u"=\"");
    out.Decimal(Version);
    out.Raw(u"\">");
    out.LineEnd();
    WriteContent(out);
    EndTag(out, kPaneTag);
}

void XMLTaskPane::WriteContent(XMLBoosterOutput& out) const
{
    for (const auto& state : states)
        state->Write(out);
}

bool XMLTaskPane::ParseRest(XMLBoosterInput& in)
{
    // Version has to occur exactly once. A second one fails as a duplicate, and none at all fails
    // after the loop. Any other attribute ends the loop and then fails, either as a missing
    // Version or at the closing bracket.
    bool haveVersion = false;
    for (;;)
    {
        in.SkipWhiteSpace();
        if (!in.LookingAt(kVersionAttribute))
            break;
        if (haveVersion)
            return in.Fail(u"Duplicate attribute: Version");
        if (!in.ExpectString(u"Version=") || !in.ReadQuotedDecimal(Version))
            return false;
        haveVersion = true;
    }
    if (!haveVersion)
        return in.Fail(u"Mandatory attribute missing: Version in XMLTaskPane");
    if (!in.ExpectChar(u'>') || !ParseContent(in))
        return false;
    in.SkipWhiteSpace();
    return in.ExpectEndTag(kPaneTag);
}

bool XMLTaskPane::ParseContent(XMLBoosterInput& in)
{
    return ReadRepetition(in, kStateTag, states,
                          [](XMLBoosterInput& i) { return TheTaskPaneDataAcceptor().AcceptXMLTaskPaneState(i); });
}

// ---- factory and acceptor ---------------------------------------------------------------------

namespace
{
// On failure the unique_ptr destroys the element together with the children read so far.
template <class T> std::unique_ptr<T> Parsed(std::unique_ptr<T> element, XMLBoosterInput& in)
{
    if (!element->ParseRest(in))
        return nullptr;
    return element;
}
} // namespace

TaskPaneDataAcceptor_::TaskPaneDataAcceptor_() : m_factory(std::make_unique<TaskPaneDataFactory>()) {}

std::unique_ptr<XMLTaskPane> TaskPaneDataAcceptor_::AcceptXMLTaskPane(XMLBoosterInput& in)
{
    return Parsed(m_factory->MakeXMLTaskPane(), in);
}

std::unique_ptr<XMLTaskPaneState> TaskPaneDataAcceptor_::AcceptXMLTaskPaneState(XMLBoosterInput& in)
{
    return Parsed(m_factory->MakeXMLTaskPaneState(), in);
}

std::unique_ptr<XMLTaskGroup> TaskPaneDataAcceptor_::AcceptXMLTaskGroup(XMLBoosterInput& in)
{
    return Parsed(m_factory->MakeXMLTaskGroup(), in);
}

std::unique_ptr<XMLTaskCommand> TaskPaneDataAcceptor_::AcceptXMLTaskCommand(XMLBoosterInput& in)
{
    return Parsed(m_factory->MakeXMLTaskCommand(), in);
}

std::unique_ptr<XMLTaskPane> TaskPaneDataAcceptor_::ParseDocument(XMLBoosterInput& in)
{
    in.SkipWhiteSpace();
    // XMLTaskPane is also the beginning of XMLTaskPaneState, so the string alone would let a state
    // pass for the root. ExpectTagNameEnd makes sure that the name stops here.
    if (!in.ExpectString(u"<XMLTaskPane") || !in.ExpectTagNameEnd())
        return nullptr;
    return AcceptXMLTaskPane(in);
}

TaskPaneDataAcceptor_& TheTaskPaneDataAcceptor()
{
    // Made at the first call and kept until the program ends. The lambdas above come here too, so
    // nested elements are made by the same factory.
    static TaskPaneDataAcceptor_ acceptor;
    return acceptor;
}
