// The XML binding classes of the task-pane states file "PlusTaskPaneStates.xml"
// on the XMLBooster runtime: the document, its states, groups and commands,
// the factory that makes them and the acceptor that parses a document.
//
// The writer's layout is fixed: a lone carriage return after some tags and
// none after others, nothing indented, texts escaped. The reader takes the
// grammar of the generated parser: elements in a fixed order, text values
// exactly as written between the tags (no trimming), truth words for
// Collapsed, and the first error's text kept in the input.
//
//     XMLBoosterInput in(text);
//     std::unique_ptr<XMLTaskPane> pane = TheTaskPaneDataAcceptor().ParseDocument(in);
//     if (!pane) puts(in.Error());                  // "At least one element expected in repetition"
//
// One thread at a time; the acceptor keeps no state between parses.
#pragma once

#include "Common/foundation/XMLBooster.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class XMLTaskCommand : public XMLBoosterElement
{
public:
    std::u16string name;

    void Write(XMLBoosterOutput& out) const override;
    bool ParseRest(XMLBoosterInput& in) override;
    bool ParseContent(XMLBoosterInput& in) override;
    void WriteContent(XMLBoosterOutput& out) const override;
};

class XMLTaskGroup : public XMLBoosterElement
{
public:
    std::u16string XMLTaskGroupName;
    BOOL Collapsed = FALSE;
    std::vector<std::unique_ptr<XMLTaskCommand>> commands;

    void Write(XMLBoosterOutput& out) const override;
    bool ParseRest(XMLBoosterInput& in) override;
    bool ParseContent(XMLBoosterInput& in) override;
    void WriteContent(XMLBoosterOutput& out) const override;
};

class XMLTaskPaneState : public XMLBoosterElement
{
public:
    std::vector<std::unique_ptr<XMLTaskGroup>> groups;
    std::optional<std::u16string> XMLStateName;

    void Write(XMLBoosterOutput& out) const override;
    bool ParseRest(XMLBoosterInput& in) override;
    bool ParseContent(XMLBoosterInput& in) override;
    void WriteContent(XMLBoosterOutput& out) const override;
};

class XMLTaskPane : public XMLBoosterElement
{
public:
    double Version = 1.0;
    std::vector<std::unique_ptr<XMLTaskPaneState>> states;

    void Write(XMLBoosterOutput& out) const override;
    bool ParseRest(XMLBoosterInput& in) override;
    bool ParseContent(XMLBoosterInput& in) override;
    void WriteContent(XMLBoosterOutput& out) const override;
};

// Makes the empty elements the acceptor fills.
class TaskPaneDataFactory
{
public:
    virtual ~TaskPaneDataFactory() = default;
    virtual std::unique_ptr<XMLTaskPane> MakeXMLTaskPane() { return std::make_unique<XMLTaskPane>(); }
    virtual std::unique_ptr<XMLTaskPaneState> MakeXMLTaskPaneState() { return std::make_unique<XMLTaskPaneState>(); }
    virtual std::unique_ptr<XMLTaskGroup> MakeXMLTaskGroup() { return std::make_unique<XMLTaskGroup>(); }
    virtual std::unique_ptr<XMLTaskCommand> MakeXMLTaskCommand() { return std::make_unique<XMLTaskCommand>(); }
};

// Each Accept makes an element and parses the rest of it after its start
// tag's name; it answers the element, or null when the parse failed (the
// input then holds the first error).
class TaskPaneDataAcceptor_
{
public:
    TaskPaneDataAcceptor_();
    std::unique_ptr<XMLTaskPane> AcceptXMLTaskPane(XMLBoosterInput& in);
    std::unique_ptr<XMLTaskPaneState> AcceptXMLTaskPaneState(XMLBoosterInput& in);
    std::unique_ptr<XMLTaskGroup> AcceptXMLTaskGroup(XMLBoosterInput& in);
    std::unique_ptr<XMLTaskCommand> AcceptXMLTaskCommand(XMLBoosterInput& in);
    virtual ~TaskPaneDataAcceptor_() = default;
    // White space, then the document element.
    std::unique_ptr<XMLTaskPane> ParseDocument(XMLBoosterInput& in);
    // The reader's entry: the document parse from the input's cursor.
    std::unique_ptr<XMLTaskPane> ParseFromContext(XMLBoosterInput& in) { return ParseDocument(in); }

private:
    std::unique_ptr<TaskPaneDataFactory> m_factory;
};

// The process-wide acceptor.
TaskPaneDataAcceptor_& TheTaskPaneDataAcceptor();
