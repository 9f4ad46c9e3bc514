// The expression language inside: values, the node tree the parser builds,
// and the standard functions (ExprFunctions.cpp).
#pragma once

#include "Internal.h"

#include <memory>
#include <string>
#include <vector>

namespace xbase::expr
{

constexpr double kMsPerDay = 86400000.0;

// A value: text (C), number (N), logical (L), date (D: the Julian day in
// number) or date-time (T: milliseconds since Julian day 0 in number).
struct Value
{
    char type = 'L';
    std::string text;
    double number = 0;
    bool truth = false;
};

struct Node
{
    virtual ~Node() = default;
    virtual void Eval(Value& out) = 0;
    // True when the value depends on no row (literals and calls of them).
    virtual bool RowFree() const { return false; }
    char type = 'L';
    int len = 8; // fixed text length, -1 when varying
};
using NodePtr = std::unique_ptr<Node>;

struct ParseError
{
    int code;
    std::size_t pos;
    std::string what;
};

struct TextLiteral : Node
{
    std::string value;
    void Eval(Value& out) override
    {
        out.type = 'C';
        out.text = value;
    }
    bool RowFree() const override { return true; }
};

struct NumberLiteral : Node
{
    double value = 0;
    void Eval(Value& out) override
    {
        out.type = 'N';
        out.number = value;
    }
    bool RowFree() const override { return true; }
};

// The argument and width of STRZERO(argument, width) of a literal width and
// no decimals, or null for any other node.
const Node* ZeroPadded(const Node& node, int& width);
// Its text for value: exactly width bytes at out.
void ZeroPaddedTo(double value, int width, char* out);

// A call of a standard function by its upper-case name, checked against
// its arguments; null when no standard function has that name. Throws
// ParseError for a wrong count or type of arguments at position at.
NodePtr MakeCall(DATA4* data, const std::string& name, std::vector<NodePtr>& args, std::size_t at);

} // namespace xbase::expr
