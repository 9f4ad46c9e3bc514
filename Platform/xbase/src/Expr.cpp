// The expression language: a recursive-descent parser to a tree of nodes
// that are evaluated on the current rows.
#include "Platform/xbase/Expr4.h"

#include "ExprNodes.h"

#include "Platform/win32/CaseMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

using namespace xbase;

namespace
{

using namespace xbase::expr;

// Bounds the parser's recursion and the walk in NodeRanges. Each level of parentheses takes three
// steps of it, in Or, NotExpr and Unary, so 65 nested pairs still parse (3 * 66 = 198) while 66
// need 201 and are refused.
constexpr int kMaxDepth = 200;

bool IsNumberColumn(char type) { return type == 'N' || type == 'F' || type == 'B' || type == 'I' || type == 'Y'; }
// The column types whose value the text of a field reference holds as it is.
bool IsTextColumn(int type) { return type == 'C' || type == 'M' || type == 'X' || type == 'V' || type == 'Q'; }

// ---- leaves -----------------------------------------------------------------------

struct LogicalLiteral : Node
{
    bool value = false;
    void Eval(Value& out) override
    {
        out.type = 'L';
        out.truth = value;
    }
    bool RowFree() const override { return true; }
};

// A column of the current row. The node's type and len are fixed at parse time, but the column
// itself may change type later, so Eval switches on f4type(field) and still reports the type the
// surrounding nodes were checked against.
struct FieldRef : Node
{
    FIELD4* field = nullptr;
    // For ALIAS->FIELD: the other table, checked before each read, since it
    // may be closed while this expression lives on. It then reads as blank.
    CODE4* code = nullptr;
    // Stays null for a column of the expression's own table, also when that table is named by its
    // alias. The shortcuts further down rely on this: they read the column without the open check
    // and so take only nodes where this is null.
    const DATA4* other = nullptr;
    // The other table's serial at parse time. It goes to IsTableOpen along with the pointer,
    // because an address alone can be taken again by a table opened later.
    std::uint64_t otherSerial = 0;
    void Eval(Value& out) override
    {
        out.type = type;
        // This has to come before the first use of field, which belongs to the closed table. A
        // text column of width 10 reads as ten blanks; a memo, with len -1, reads as empty text.
        if (other && !xbase::IsTableOpen(code, other, otherSerial))
        {
            out.text.assign(len > 0 ? std::size_t(len) : 0, ' ');
            out.number = 0;
            out.truth = false;
            return;
        }
        switch (f4type(field))
        {
        case 'C':
            out.text.assign(f4ptr(field), std::size_t(f4len(field)));
            // A column removed meanwhile by another connection's column
            // change reads as empty whatever it was: no number or truth of a
            // row read before.
            if (type != 'C')
            {
                out.number = 0;
                out.truth = false;
            }
            break;
        case 'M':
        case 'X': out.text.assign(f4memoPtr(field), f4memoLen(field)); break;
        case 'V':
        // The value is filled up to the column's width so that the text is as long as the len
        // given to the node: "AB" in a column of width 5 becomes "AB" and three blanks. Joined
        // keys depend on that for their positions.
        case 'Q': // a key of the column's width, blanks after the value
            out.text = f4str(field);
            out.text.resize(std::size_t(f4len(field)), ' ');
            break;
        // The eight bytes are copied into a string because the parser needs an end mark, which the
        // row's bytes do not provide after the column. A date becomes its day number, so adding 1
        // means the next day; one that does not parse becomes 0.
        case 'D': {
            std::string raw(f4ptr(field), 8);
            long day = 0, ms = 0;
            out.number = date4timeParse(raw.c_str(), &day, &ms) ? double(day) : 0;
            break;
        }
        case 'T':
        // A date with time becomes one count of milliseconds, days times kMsPerDay plus the time
        // of day. Comparisons can then use plain numbers, and Plus has to turn seconds into the
        // same unit.
        case '7': {
            long day, ms;
            f4dateTime(field, &day, &ms);
            out.number = double(day) * kMsPerDay + double(ms);
            break;
        }
        case 'L': out.truth = f4true(field) != 0; break;
        default: out.number = f4double(field); break;
        }
        // A text column another connection's column change gave another
        // type keeps its object, which reads the row's value of the new
        // type: as text, that value's text, never the text of a row read
        // before.
        if (type == 'C' && !IsTextColumn(f4type(field)))
            out.text = f4str(field);
    }
};

struct DeletedFn : Node
{
    DATA4* data = nullptr;
    void Eval(Value& out) override
    {
        out.type = 'L';
        out.truth = d4deleted(data) != 0;
    }
};

struct CalcRef : Node
{
    // Shared with the table of calculations. An expression parsed earlier keeps its calculation
    // alive and unchanged when the name is later deleted or defined anew.
    std::shared_ptr<EXPR4> calc;
    // Defined after EXPR4, whose members it needs.
    void Eval(Value& out) override;
};

// ---- inner nodes --------------------------------------------------------------------

struct Not : Node
{
    NodePtr operand;
    void Eval(Value& out) override
    {
        operand->Eval(out);
        out.type = 'L';
        out.truth = !out.truth;
    }
};

// Works in place on the operand's value. Passing RowFree on is what lets CompareRange treat -5 as
// a constant, since the parser reads it as a minus applied to 5.
struct Negate : Node
{
    NodePtr operand;
    void Eval(Value& out) override
    {
        operand->Eval(out);
        out.number = -out.number;
    }
    bool RowFree() const override { return operand->RowFree(); }
};

struct Logic : Node
{
    bool isAnd = true;
    NodePtr left, right;
    void Eval(Value& out) override
    {
        left->Eval(out);
        // For .AND. a false left side differs from isAnd and is the result; for .OR. a true one
        // does. Otherwise the left side has no say, and the right side's value, written over it in
        // out, is the result of the whole.
        if (out.truth != isAnd)
            return; // decided by the left side
        right->Eval(out);
    }
};

struct Plus : Node
{
    NodePtr left, right;
    // Holds the right side between evaluations so that its text buffer can be reused. The node
    // therefore carries state and must not be evaluated by two threads at once.
    Value r;
    void Eval(Value& out) override
    {
        left->Eval(out);
        right->Eval(r);
        // The parser has settled which combinations exist. Text is appended, a number added to a
        // date counts days, and one added to a date with time counts seconds: + 60 adds 60000
        // milliseconds.
        if (type == 'C')
            out.text += r.text;
        else if (type == 'T' && r.type == 'N')
            out.number += r.number * 1000; // seconds
        else
            out.number += r.number;
        out.type = type;
    }
    bool RowFree() const override { return left->RowFree() && right->RowFree(); }
};

// Number columns of the table, each as STRZERO(column, width) gives it,
// joined: the keys of join tables. Written in place, without the walk of
// the joins and calls it stands for (whole), which reads a column that is
// no longer a number (removed by another connection's column change).
struct ZeroPaddedJoin : Node
{
    struct Piece
    {
        FIELD4* field;
        int width;
    };
    std::vector<Piece> pieces;
    // The tree of Plus nodes this node was built from, kept and owned as the general way to get
    // the same value.
    NodePtr whole;
    void Eval(Value& out) override
    {
        out.type = 'C';
        // len is the sum of the widths, because each piece was accepted only when its width equals
        // its node's len. The writes through at therefore end exactly at the end of the text; a
        // piece with another width would break that.
        out.text.resize(std::size_t(len));
        char* at = out.text.data();
        for (const Piece& piece : pieces)
        {
            // Leaving in the middle of the loop does no harm: whole evaluates from the start and
            // replaces what has been written to out.
            if (!IsNumberColumn(f4type(piece.field)))
                return whole->Eval(out);
            ZeroPaddedTo(f4double(piece.field), piece.width, at);
            at += piece.width;
        }
    }
};

// The pieces of a join of zero-padded number columns; false for any other node.
bool ZeroPaddedPieces(const Node& node, std::vector<ZeroPaddedJoin::Piece>& pieces)
{
    // A chain of + is built from the left, so the left side may already be a join, and its pieces
    // are taken over. STRZERO(A,5)+STRZERO(B,5)+STRZERO(C,5) first becomes a join of A and B with
    // len 10, then one of A, B and C with len 15.
    if (const auto* join = dynamic_cast<const ZeroPaddedJoin*>(&node))
    {
        pieces.insert(pieces.end(), join->pieces.begin(), join->pieces.end());
        return true;
    }
    int width = 0;
    const auto* ref = dynamic_cast<const FieldRef*>(ZeroPadded(node, width));
    // Columns of another table are left out because the join reads its columns without checking
    // that their table is open. The width must equal the node's len, or the sum of widths in
    // ZeroPaddedJoin would not hold.
    if (!ref || ref->other || ref->type != 'N' || width != node.len)
        return false;
    pieces.push_back({ref->field, width});
    return true;
}

enum class Op
{
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Contains
};

// Text compare: the left side is taken up to the right side's length; a
// shorter left side is padded with blanks.
int CompareText(const std::string& left, const std::string& right, bool prefix)
{
    // With prefix, only the right side's length counts: "SMITH" = "SM" is true, while "SM" =
    // "SMITH" compares a blank with "I" and is false. An empty right side equals anything. Without
    // prefix the longer side counts, so trailing blanks make no difference.
    std::size_t n = prefix ? right.size() : std::max(left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Compared as unsigned bytes, so that characters above 127 sort after the ASCII ones
        // whether or not the platform's char is signed.
        unsigned char a = i < left.size() ? static_cast<unsigned char>(left[i]) : ' ';
        unsigned char b = i < right.size() ? static_cast<unsigned char>(right[i]) : ' ';
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

// Both sides are evaluated into l and r, which the node keeps for reuse, and reduced to cmp:
// below, equal or above zero. The operator then only reads its sign. operandType is the type both
// sides had when parsed, and chooses which part of the values is compared.
struct Compare : Node
{
    Op op = Op::Eq;
    char operandType = 'N';
    NodePtr left, right;
    Value l, r;
    void Eval(Value& out) override
    {
        left->Eval(l);
        right->Eval(r);
        out.type = 'L';
        if (op == Op::Contains)
        {
            // True when the left text occurs inside the right one. An empty left side counts as
            // not found, though find would report it at position 0. Nothing is trimmed, so the
            // blanks that fill a column on the left must be found as well.
            out.truth = !l.text.empty() && r.text.find(l.text) != std::string::npos;
            return;
        }
        int cmp = 0;
        // Only = and <> compare by the right side's length; the ordering operators take the longer
        // side.
        if (operandType == 'C')
            cmp = CompareText(l.text, r.text, op == Op::Eq || op == Op::Ne);
        else if (operandType == 'L')
            cmp = l.truth == r.truth ? 0 : (l.truth ? 1 : -1);
        else
            cmp = l.number < r.number ? -1 : l.number > r.number ? 1 : 0;
        switch (op)
        {
        case Op::Eq: out.truth = cmp == 0; break;
        case Op::Ne: out.truth = cmp != 0; break;
        case Op::Lt: out.truth = cmp < 0; break;
        case Op::Le: out.truth = cmp <= 0; break;
        case Op::Gt: out.truth = cmp > 0; break;
        case Op::Ge: out.truth = cmp >= 0; break;
        default: break;
        }
    }
};

// ---- parser --------------------------------------------------------------------------------


class Parser
{
public:
    // The methods follow the binding strength, loosest first: Or, And, NotExpr, Comparison,
    // Additive, Unary, Primary. Each calls the next, and Primary returns to Or for what stands in
    // parentheses. Operand types are checked while parsing, so the nodes' Eval does not check them
    // again.
    Parser(DATA4* data, const char* text) : data_(data), text_(text) {}

    NodePtr Parse()
    {
        NodePtr node = Or();
        Skip();
        // The levels stop at the first thing they cannot use, so leftover text is noticed only
        // here: in "A = B = C" the comparison takes one operator and the second = ends up as
        // unexpected text.
        if (pos_ < text_.size())
            throw ParseError{e4expr, pos_, "unexpected text"};
        return node;
    }

private:
    DATA4* data_;
    std::string text_;
    std::size_t pos_ = 0;
    int depth_ = 0;

    // Counts one level for as long as it lives. It stands in the three methods through which the
    // parser can re-enter itself: Or for parentheses and arguments, NotExpr for repeated .NOT.,
    // Unary for repeated minus signs.
    struct Depth
    {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser)
        {
            if (++p.depth_ > kMaxDepth)
                throw ParseError{e4expr, p.pos_, "the expression nests too deeply"};
        }
        ~Depth() { --p.depth_; }
    };

    void Skip()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    // Matches a word operator such as ".AND." without regard to case.
    bool Word(const char* word)
    {
        Skip();
        std::size_t n = std::strlen(word);
        if (text_.size() - pos_ >= n && strncasecmp(text_.c_str() + pos_, word, n) == 0)
        {
            pos_ += n;
            return true;
        }
        return false;
    }

    bool Symbol(const char* symbol)
    {
        Skip();
        std::size_t n = std::strlen(symbol);
        // At the end of the text pos_ equals the size, which compare allows: it then compares an
        // empty piece and finds no match.
        if (text_.compare(pos_, n, symbol) == 0)
        {
            pos_ += n;
            return true;
        }
        return false;
    }

    static void Need(Node& node, char type, std::size_t pos, const char* what)
    {
        if (node.type != type)
            throw ParseError{e4exprType, pos, what};
    }

    NodePtr Or()
    {
        Depth depth(*this);
        NodePtr left = And();
        while (true)
        {
            std::size_t at = pos_;
            if (!Word(".OR."))
                return left;
            NodePtr right = And();
            // Types are checked after the right side is parsed, so a syntax error there is
            // reported before a wrong type on the left.
            Need(*left, 'L', at, ".OR. needs logical operands");
            Need(*right, 'L', at, ".OR. needs logical operands");
            auto node = std::make_unique<Logic>();
            node->isAnd = false;
            node->left = std::move(left);
            node->right = std::move(right);
            left = std::move(node);
        }
    }

    NodePtr And()
    {
        NodePtr left = NotExpr();
        while (true)
        {
            std::size_t at = pos_;
            if (!Word(".AND."))
                return left;
            NodePtr right = NotExpr();
            Need(*left, 'L', at, ".AND. needs logical operands");
            Need(*right, 'L', at, ".AND. needs logical operands");
            auto node = std::make_unique<Logic>();
            node->isAnd = true;
            node->left = std::move(left);
            node->right = std::move(right);
            left = std::move(node);
        }
    }

    // Binds more loosely than a comparison: .NOT. A = B means .NOT. (A = B). The "!" of "A != B"
    // is not taken here, since Comparison has read A by then and tries "!=" itself.
    NodePtr NotExpr()
    {
        Depth depth(*this);
        std::size_t at = pos_;
        if (Word(".NOT.") || Word("!"))
        {
            NodePtr operand = NotExpr();
            Need(*operand, 'L', at, ".NOT. needs a logical operand");
            auto node = std::make_unique<Not>();
            node->operand = std::move(operand);
            return node;
        }
        return Comparison();
    }

    NodePtr Comparison()
    {
        NodePtr left = Additive();
        Skip();
        std::size_t at = pos_;
        Op op;
        // The longer operators must be tried before their first characters: with "<" tested first,
        // "<=" would leave its "=" behind and the right side would fail to parse.
        if (Symbol("<>") || Symbol("#") || Symbol("!="))
            op = Op::Ne;
        else if (Symbol("<="))
            op = Op::Le;
        else if (Symbol(">="))
            op = Op::Ge;
        else if (Symbol("<"))
            op = Op::Lt;
        else if (Symbol(">"))
            op = Op::Gt;
        else if (Symbol("="))
            op = Op::Eq;
        else if (Symbol("$"))
            op = Op::Contains;
        else
            return left;
        NodePtr right = Additive();
        if (op == Op::Contains)
        {
            Need(*left, 'C', at, "$ needs text operands");
            Need(*right, 'C', at, "$ needs text operands");
        }
        else if (left->type != right->type)
            throw ParseError{e4exprType, at, "the two sides of a comparison differ in type"};
        else if (left->type == 'L' && op != Op::Eq && op != Op::Ne)
            throw ParseError{e4exprType, at, "logical values compare only with = and <>"};
        auto node = std::make_unique<Compare>();
        node->op = op;
        node->operandType = left->type;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Joins operands from the left. Plus is the one operator at this level; a difference is
    // written as A + -1, where Unary reads the minus.
    NodePtr Additive()
    {
        NodePtr left = Unary();
        while (true)
        {
            Skip();
            std::size_t at = pos_;
            if (!Symbol("+"))
                return left;
            NodePtr right = Unary();
            char type;
            if (left->type == 'C' && right->type == 'C')
                type = 'C';
            else if (left->type == 'N' && right->type == 'N')
                type = 'N';
            else if ((left->type == 'D' || left->type == 'T') && right->type == 'N')
                type = left->type;
            else
                throw ParseError{e4exprType, at, "+ joins text to text or adds numbers"};
            auto node = std::make_unique<Plus>();
            node->type = type;
            // -1 stands for a text length that varies from row to row, as with a memo, and makes
            // the whole join vary. Otherwise the lengths add up: columns of 5 and 3 give 8.
            // Results that are not text get 8.
            node->len = type == 'C' ? (left->len < 0 || right->len < 0 ? -1 : left->len + right->len) : 8;
            node->left = std::move(left);
            node->right = std::move(right);
            // Starts empty for each +, since ZeroPaddedPieces may have added the left side's
            // pieces before the right side turns out not to fit; they are then dropped and the
            // Plus is used.
            std::vector<ZeroPaddedJoin::Piece> pieces;
            if (type == 'C' && node->len > 0 && ZeroPaddedPieces(*node->left, pieces) &&
                ZeroPaddedPieces(*node->right, pieces))
            {
                auto join = std::make_unique<ZeroPaddedJoin>();
                join->type = 'C';
                join->len = node->len;
                join->pieces = std::move(pieces);
                join->whole = std::move(node);
                left = std::move(join);
                continue;
            }
            left = std::move(node);
        }
    }

    NodePtr Unary()
    {
        Depth depth(*this);
        Skip();
        std::size_t at = pos_;
        if (Symbol("-"))
        {
            NodePtr operand = Unary();
            Need(*operand, 'N', at, "- needs a number");
            auto node = std::make_unique<Negate>();
            node->type = 'N';
            node->operand = std::move(operand);
            return node;
        }
        return Primary();
    }

    NodePtr Primary()
    {
        Skip();
        if (pos_ >= text_.size())
            throw ParseError{e4expr, pos_, "the expression ends too early"};
        std::size_t at = pos_;
        char c = text_[pos_];
        if (c == '(')
        {
            ++pos_;
            NodePtr inner = Or();
            if (!Symbol(")"))
                throw ParseError{e4expr, pos_, "a closing parenthesis is missing"};
            return inner;
        }
        if (c == '"' || c == '\'')
        {
            // A literal runs to the next quote of the same kind, with no escape sign. Text
            // containing one kind of quote has to be put in the other; expr4quote builds such
            // literals.
            std::size_t end = text_.find(c, pos_ + 1);
            if (end == std::string::npos)
                throw ParseError{e4expr, at, "a string literal is not closed"};
            auto node = std::make_unique<TextLiteral>();
            node->type = 'C';
            node->value = text_.substr(pos_ + 1, end - pos_ - 1);
            node->len = int(node->value.size());
            pos_ = end + 1;
            return node;
        }
        // A leading dot starts a number only before a digit, so .5 is a number and .T. falls
        // through to the logical words below.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && pos_ + 1 < text_.size() &&
                                                            std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
        {
            std::size_t end = pos_;
            while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '.'))
                ++end;
            std::string digits = text_.substr(pos_, end - pos_);
            if (std::count(digits.begin(), digits.end(), '.') > 1)
                throw ParseError{e4expr, at, "a malformed number"};
            auto node = std::make_unique<NumberLiteral>();
            node->type = 'N';
            node->value = std::strtod(digits.c_str(), nullptr);
            pos_ = end;
            return node;
        }
        if (Word(".T.") || Word(".Y."))
        {
            auto node = std::make_unique<LogicalLiteral>();
            node->value = true;
            return node;
        }
        if (Word(".F.") || Word(".N."))
            return std::make_unique<LogicalLiteral>();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return Name();
        throw ParseError{e4expr, at, "unexpected character"};
    }

    std::string Identifier()
    {
        std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    static std::string Upper(std::string s)
    {
        for (char& ch : s)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    }

    // Reduces the many column types to the five the parser works with: C, N, D, T and L. Memos get
    // len -1 because their length depends on the row.
    NodePtr FieldNode(DATA4* table, const std::string& name, std::size_t at)
    {
        FIELD4* field = d4field(table, name.c_str());
        if (!field)
            throw ParseError{e4fieldName, at, "no column " + name};
        auto node = std::make_unique<FieldRef>();
        node->field = field;
        switch (f4type(field))
        {
        case 'C':
        case 'V':
        case 'Q': node->type = 'C'; node->len = f4len(field); break;
        case 'M':
        case 'X': node->type = 'C'; node->len = -1; break;
        case 'D': node->type = 'D'; break;
        case 'T':
        case '7': node->type = 'T'; break;
        case 'L': node->type = 'L'; break;
        case 'N':
        case 'F':
        case 'B':
        case 'I':
        case 'Y': node->type = 'N'; break;
        default: throw ParseError{e4exprType, at, "column " + name + " cannot be used in an expression"};
        }
        return node;
    }

    NodePtr Name()
    {
        std::size_t at = pos_;
        std::string name = Identifier();
        Skip();
        if (text_.compare(pos_, 2, "->") == 0)
        {
            pos_ += 2;
            Skip();
            std::size_t fieldAt = pos_;
            std::string field = Identifier();
            if (field.empty())
                throw ParseError{e4expr, fieldAt, "a column name must follow ->"};
            DATA4* other = code4data(d4code(data_), name.c_str());
            if (!other)
                throw ParseError{e4expr, at, "no open table with the alias " + name};
            NodePtr node = FieldNode(other, field, fieldAt);
            // Naming the expression's own table by its alias gives the same node as the bare
            // column name. The cast is sound because FieldNode creates a FieldRef whenever it
            // returns.
            if (other != data_)
            {
                auto* ref = static_cast<FieldRef*>(node.get());
                ref->code = d4code(data_);
                ref->other = other;
                ref->otherSerial = other->serial;
            }
            return node;
        }
        if (pos_ < text_.size() && text_[pos_] == '(')
        {
            ++pos_;
            return Function(Upper(name), at);
        }
        return FieldNode(data_, name, at);
    }

    // Starts after the opening parenthesis, which Name has consumed. Names are looked up in order:
    // DELETED, then calculations, then MakeCall's functions. A calculation thus takes the place of
    // a function of the same name, but cannot replace DELETED.
    NodePtr Function(const std::string& name, std::size_t at)
    {
        std::vector<NodePtr> args;
        if (!Symbol(")"))
        {
            while (true)
            {
                args.push_back(Or());
                if (Symbol(")"))
                    break;
                if (!Symbol(","))
                    throw ParseError{e4expr, pos_, "a comma or closing parenthesis is missing"};
            }
        }
        auto count = [&](std::size_t low, std::size_t high) {
            if (args.size() < low || args.size() > high)
                throw ParseError{e4expr, at, name + "() takes a different number of arguments"};
        };
        if (name == "DELETED")
        {
            count(0, 0);
            auto node = std::make_unique<DeletedFn>();
            node->data = data_;
            return node;
        }
        if (auto calc = Calc(name))
        {
            count(0, 0);
            auto node = std::make_unique<CalcRef>();
            node->type = static_cast<char>(expr4type(calc.get()));
            node->len = expr4len(calc.get());
            node->calc = std::move(calc);
            return node;
        }
        if (NodePtr call = MakeCall(data_, name, args, at))
            return call;
        throw ParseError{e4expr, at, "no function " + name + "()"};
    }

    std::shared_ptr<EXPR4> Calc(const std::string& name)
    {
        CODE4* code = d4code(data_);
        if (!code || !code->tables)
            return nullptr;
        // The name arrives in upper case from Name, matching the keys that CalcKey makes.
        auto it = code->tables->calcs.find(name);
        return it == code->tables->calcs.end() ? nullptr : it->second;
    }
};

} // namespace

struct EXPR4
{
    DATA4* data = nullptr;
    std::string source;
    NodePtr root;
    Value value;
    // Above zero while a CalcRef is evaluating this expression, which is how CalcRef::Eval notices
    // that it has come round to the same calculation again.
    int evaluating = 0;
    // The two shapes of most tag expressions, read without the walk of the
    // nodes (keys and filters are evaluated for every tag of every row
    // written): a number column of the table, and .NOT. DELETED().
    const FieldRef* numberColumn = nullptr;
    DATA4* liveRows = nullptr;
    // The shapes of most text keys (KeyTextInto): a join of zero-padded
    // number columns, and a text column of the table.
    const ZeroPaddedJoin* zeroPaddedJoin = nullptr;
    const FieldRef* textColumn = nullptr;
};

namespace
{
// Must run after root is set. The pointers it stores lead into the tree and own nothing, so
// replacing root would leave them dangling. For a root of any other shape they stay null and the
// tree is walked.
void NoteShape(EXPR4& expr)
{
    if (auto* ref = dynamic_cast<const FieldRef*>(expr.root.get()); ref && !ref->other && ref->type == 'N')
        expr.numberColumn = ref;
    if (auto* ref = dynamic_cast<const FieldRef*>(expr.root.get()); ref && !ref->other && ref->type == 'C' && ref->field)
        expr.textColumn = ref;
    expr.zeroPaddedJoin = dynamic_cast<const ZeroPaddedJoin*>(expr.root.get());
    if (auto* no = dynamic_cast<const Not*>(expr.root.get()))
        if (auto* deleted = dynamic_cast<const DeletedFn*>(no->operand.get()))
            expr.liveRows = deleted->data;
}
} // namespace

void CalcRef::Eval(Value& out)
{
    // A calculation that ends up calling itself yields an empty value.
    if (calc->evaluating > 0)
    {
        out = Value{};
        out.type = type;
        return;
    }
    ++calc->evaluating;
    calc->root->Eval(out);
    --calc->evaluating;
}

// Returns a new expression that the caller releases with expr4free, or null. Parse errors are
// thrown inside Parser and end here, where they become an error on the CODE4 with the position in
// exprErrorPos; success sets that to -1.
EXPR4* expr4parse(DATA4* data, const char* expression)
{
    if (!data || !expression)
        return nullptr;
    CODE4* code = d4code(data);
    try
    {
        Parser parser(data, expression);
        auto expr = std::make_unique<EXPR4>();
        expr->data = data;
        expr->source = expression;
        expr->root = parser.Parse();
        NoteShape(*expr);
        if (code)
            code->exprErrorPos = -1;
        return expr.release();
    }
    catch (const ParseError& e)
    {
        if (code)
        {
            // An unknown column is reported as a general expression error; the text still names
            // the column.
            error4(code, e.code == e4fieldName ? e4expr : e.code,
                   (e.what + " at position " + std::to_string(e.pos) + " of \"" + expression + "\"").c_str(),
                   d4fileName(data));
            code->exprErrorPos = static_cast<int>(e.pos);
        }
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        if (code)
            error4(code, e4memory, "out of memory parsing an expression");
        return nullptr;
    }
}

void expr4free(EXPR4* expr) { delete expr; }

int expr4type(const EXPR4* expr) { return expr && expr->root ? expr->root->type : 0; }

// For text this can be -1, when the length varies, so callers must not use the result as a size
// unchecked.
int expr4len(const EXPR4* expr)
{
    if (!expr || !expr->root)
        return 0;
    return expr->root->type == 'C' ? expr->root->len : 8;
}

const char* expr4source(const EXPR4* expr) { return expr ? expr->source.c_str() : ""; }

DATA4* expr4data(const EXPR4* expr) { return expr ? expr->data : nullptr; }

int expr4vary(EXPR4* expr, std::string& text)
{
    if (!expr || !expr->root)
        return e4parmNull;
    expr->root->Eval(expr->value);
    text = expr->value.text;
    return r4success;
}

double expr4double(EXPR4* expr)
{
    if (!expr || !expr->root)
        return 0;
    // A column that is no longer a number (removed by another connection's
    // column change) is read by its node.
    if (const FieldRef* ref = expr->numberColumn; ref && ref->field && IsNumberColumn(ref->field->type))
    {
        expr->value.type = 'N';
        // An 8-byte binary number (the IDs) is its bytes as they stand.
        if (ref->field->type == 'B')
        {
            double v;
            // Copied byte by byte because the column may start at any offset in the row, where
            // reading a double directly could be misaligned.
            std::memcpy(&v, ref->field->data->record.data() + ref->field->offset, sizeof v);
            return expr->value.number = v;
        }
        return expr->value.number = f4double(ref->field);
    }
    expr->root->Eval(expr->value);
    return expr->value.number;
}

// Gives 1 or 0, or an error code when the expression is missing or not logical; a caller that
// tests only for nonzero would take an error for true.
int expr4true(EXPR4* expr)
{
    if (!expr || !expr->root)
        return e4parmNull;
    if (expr->root->type != 'L')
        return error4(d4code(expr->data), e4exprType, "the expression is not logical", d4fileName(expr->data));
    if (expr->liveRows)
    {
        expr->value.type = 'L';
        expr->value.truth = d4deleted(expr->liveRows) == 0;
        return expr->value.truth ? 1 : 0;
    }
    expr->root->Eval(expr->value);
    return expr->value.truth ? 1 : 0;
}

namespace xbase
{
// Writes exactly length bytes: longer text is cut, shorter text filled with blanks. With length 5,
// "ABC" gets two blanks and "ABCDEFGH" becomes "ABCDE". The common shapes are copied straight from
// the row, the rest goes through the tree.
void KeyTextInto(EXPR4* expr, char* out, std::size_t length, std::string& scratch)
{
    const auto place = [&](const char* text, std::size_t size) {
        const std::size_t n = std::min(size, length);
        std::memcpy(out, text, n);
        std::memset(out + n, ' ', length - n);
    };
    const Node* root = expr && expr->root ? expr->root.get() : nullptr;
    // The shortcut has no means to cut, so a join longer than the key goes through Eval and place
    // instead.
    if (const ZeroPaddedJoin* join = root ? expr->zeroPaddedJoin : nullptr; join && std::size_t(join->len) <= length)
    {
        // All columns are checked before the first byte is written, so the key comes either
        // entirely from this loop or entirely from the tree.
        const bool numbers = std::all_of(join->pieces.begin(), join->pieces.end(), [](const ZeroPaddedJoin::Piece& p) {
            return IsNumberColumn(f4type(p.field));
        });
        if (numbers)
        {
            char* at = out;
            for (const ZeroPaddedJoin::Piece& piece : join->pieces)
            {
                ZeroPaddedTo(f4double(piece.field), piece.width, at);
                at += piece.width;
            }
            // Two pieces of width 5 in a key of length 12 leave two blanks to fill.
            std::memset(at, ' ', length - std::size_t(at - out));
            return;
        }
    }
    if (const FieldRef* ref = root ? expr->textColumn : nullptr; ref && ref->field->type == 'C')
    {
        place(f4ptr(ref->field), std::size_t(f4len(ref->field)));
        return;
    }
    if (!root)
        return place(scratch.data(), scratch.size()); // as expr4vary leaves it
    expr->root->Eval(expr->value);
    place(expr->value.text.data(), expr->value.text.size());
}

std::string CalcKey(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}
} // namespace xbase

// The expression is parsed once, here, and shared by those that call it. Since the old definition
// is removed before parsing, a failure leaves the name undefined.
int expr4calcCreate(CODE4* code, DATA4* data, const char* name, const char* expression)
{
    if (!code || !code->tables || !data || !name || !*name)
        return e4parmNull;
    std::string key = CalcKey(name);
    // The new definition cannot see the one it replaces.
    code->tables->calcs.erase(key);
    EXPR4* expr = expr4parse(data, expression);
    // expr4parse also returns null for a null expression, without reporting an error, so e4expr
    // stands in when no error code is set.
    if (!expr)
        return code->errorCode < 0 ? code->errorCode : e4expr;
    code->tables->calcs[key] = std::shared_ptr<EXPR4>(expr, expr4free);
    return r4success;
}

void expr4calcDelete(CODE4* code, const char* name)
{
    if (code && code->tables && name)
        code->tables->calcs.erase(CalcKey(name));
}

void expr4calcReset(CODE4* code)
{
    if (code && code->tables)
        code->tables->calcs.clear();
}

// Makes a literal the parser reads back as the same text. As literals have no escapes, a double
// quote ends the literal and is joined on in single quotes: a"b becomes "a" + '"' + "b".
std::string expr4quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"')
            out += "\" + '\"' + \"";
        else
            out.push_back(c);
    }
    out += "\"";
    return out;
}

// ---- ranges a query allows a column ------------------------------------------------------------

namespace xbase
{
namespace
{
using Ranges = std::vector<ValueRange>;

// The parts of a and b that overlap.
Ranges Intersect(const Ranges& a, const Ranges& b)
{
    // Compares every pair: [1,5] and [3,9] give [3,5], and ranges that touch at one value keep
    // that value. An empty result means that no value satisfies both sides.
    Ranges out;
    for (const ValueRange& x : a)
        for (const ValueRange& y : b)
            if (std::max(x.low, y.low) <= std::min(x.high, y.high))
                out.push_back({std::max(x.low, y.low), std::min(x.high, y.high)});
    return out;
}

// The column compared with a value that depends on no row: the range it
// allows, or false.
bool CompareRange(Compare& compare, const FIELD4* column, Ranges& out)
{
    if (compare.operandType != 'N' && compare.operandType != 'D' && compare.operandType != 'T')
        return false;
    Op op = compare.op;
    auto* ref = dynamic_cast<FieldRef*>(compare.left.get());
    Node* constant = compare.right.get();
    if (!ref || ref->field != column)
    {
        // The value on the left: the comparison read the other way round.
        ref = dynamic_cast<FieldRef*>(compare.right.get());
        constant = compare.left.get();
        if (!ref || ref->field != column)
            return false;
        // Turning the sides round reverses the order operators: 5 < X becomes X > 5. Equality and
        // the others stay as they are.
        op = op == Op::Lt ? Op::Gt : op == Op::Le ? Op::Ge : op == Op::Gt ? Op::Lt : op == Op::Ge ? Op::Le : op;
    }
    // The value is worked out once, for all rows, so anything that depends on a row must be
    // refused.
    if (!constant->RowFree())
        return false;
    Value value;
    constant->Eval(value);
    if (std::isnan(value.number))
        return false;
    constexpr double kAll = std::numeric_limits<double>::infinity();
    switch (op)
    {
    // Both ends belong to a range, so X < 5 gives the same range as X <= 5. The ranges can hold a
    // value too many, and rows found through them still have to be tested with the expression.
    case Op::Eq: out.push_back({value.number, value.number}); return true;
    case Op::Lt:
    case Op::Le: out.push_back({-kAll, value.number}); return true;
    case Op::Gt:
    case Op::Ge: out.push_back({value.number, kAll}); return true;
    default: return false;
    }
}

// True means that out limits the column; on false out is left untouched. Nodes not handled here,
// such as .NOT., give false, which says only that nothing is known about them.
bool NodeRanges(Node* node, const FIELD4* column, Ranges& out, int depth)
{
    if (depth > kMaxDepth)
        return false;
    if (auto* logic = dynamic_cast<Logic*>(node))
    {
        Ranges left, right;
        const bool l = NodeRanges(logic->left.get(), column, left, depth + 1);
        const bool r = NodeRanges(logic->right.get(), column, right, depth + 1);
        if (logic->isAnd)
        {
            // With .AND. one known side is enough, since the other can only narrow the result
            // further. With .OR. both must be known, because an unknown side might accept any
            // value.
            if (l && r)
                out = Intersect(left, right);
            else if (l || r)
                out = l ? std::move(left) : std::move(right);
            return l || r;
        }
        if (!l || !r)
            return false;
        out = std::move(left);
        // The ranges are put one after the other without sorting or merging, so they can overlap:
        // X = 1 .OR. X = 1 gives [1,1] twice.
        out.insert(out.end(), right.begin(), right.end());
        return true;
    }
    if (auto* compare = dynamic_cast<Compare*>(node))
        return CompareRange(*compare, column, out);
    // Looks inside the calculation; the depth is carried along, so it also ends a chain of
    // calculations that is too long.
    if (auto* calc = dynamic_cast<CalcRef*>(node))
        return calc->calc && calc->calc->root && NodeRanges(calc->calc->root.get(), column, out, depth + 1);
    return false;
}
} // namespace

// True with an empty out differs from false: X = 1 .AND. X = 2 returns true with no ranges, as no
// row can match, while false means the column is not limited and all rows must be considered.
bool ColumnRanges(EXPR4* expr, const FIELD4* column, std::vector<ValueRange>& out)
{
    out.clear();
    if (!expr || !expr->root || !column || expr->root->type != 'L')
        return false;
    try
    {
        return NodeRanges(expr->root.get(), column, out, 0);
    }
    catch (const std::bad_alloc&)
    {
        out.clear();
        return false;
    }
}
} // namespace xbase
