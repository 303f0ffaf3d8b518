// Recursive-descent parser for rule expressions, one precedence level per function.
#include "server/rules/RuleExpression.h"

#include <cctype>
#include <stdexcept>

namespace quorrel::server::rules {

namespace {

// Carries syntax errors out of any depth of the recursion; parseExpression() is where they turn
// into a message for the caller.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A default-constructed token is End, so the lexer can return an untouched one when the input runs
// out.
struct Token {
    enum class Kind { End, Number, String, Identifier, Operator } kind = Kind::End;
    std::string text;
    double number = 0;
    // One-based byte position where the token starts; for End it is one past the last byte, so
    // "(1" gives "expected ')' at column 3".
    std::size_t column = 0;
};

class Lexer {
public:
    // Only a reference to the text is kept, so the string must outlive the lexer.
    explicit Lexer(const std::string& text) : _text(text) {}

    Token next()
    {
        // The casts matter: the ctype functions are undefined for the negative values a plain char
        // can hold for non-ASCII bytes.
        while (_pos < _text.size() && std::isspace(static_cast<unsigned char>(_text[_pos])))
            ++_pos;
        Token token;
        token.column = _pos + 1;
        if (_pos >= _text.size())
            return token;
        const char c = _text[_pos];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t used = 0;
            // stod() decides how far the number reaches, so "1.5e3+2" gives 1500 with `used` at 5
            // and leaves "+2". A sign never gets here, because a number has to start with a digit;
            // "-2" is the operator "-" and then 2.
            token.number = std::stod(_text.substr(_pos), &used);
            token.kind = Token::Kind::Number;
            token.text = _text.substr(_pos, used);
            _pos += used;
            return token;
        }
        // '$' counts as a letter, so "$uid" is one identifier and matches the names in the
        // variable set, which carry their '$'.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            std::size_t end = _pos + 1;
            while (end < _text.size()
                   && (std::isalnum(static_cast<unsigned char>(_text[end])) || _text[end] == '_' || _text[end] == '$'))
                ++end;
            token.kind = Token::Kind::Identifier;
            token.text = _text.substr(_pos, end - _pos);
            _pos = end;
            return token;
        }
        if (c == '\'' || c == '"')
            return string(c, token);
        // The first match wins, so longer operators must stand before their own prefixes. With "="
        // signs, "a !== b" yields "!=="; were "!" listed first, it would split into "!" and an
        // unexpected "=".
        static const char* const kOperators[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "<", ">", "!", "+",
                                                 "-",   "*",   "/",  "%",  "(",  ")",  "[",  "]",  ".", ",", "?", ":"};
        for (const char* op : kOperators) {
            if (_text.compare(_pos, std::char_traits<char>::length(op), op) == 0) {
                token.kind = Token::Kind::Operator;
                token.text = op;
                _pos += token.text.size();
                return token;
            }
        }
        throw ParseError("unexpected character '" + std::string(1, c) + "' at column " + std::to_string(_pos + 1));
    }

private:
    // Reads up to the matching quote; the other quote character is ordinary text inside. `token`
    // arrives with its column set, which the error for a missing end quote reports.
    Token string(char quote, Token& token)
    {
        ++_pos;
        while (_pos < _text.size() && _text[_pos] != quote) {
            // A backslash only makes the next character literal: \' gives a quote, and \n gives
            // the letter n, not a line break.
            if (_text[_pos] == '\\' && _pos + 1 < _text.size())
                ++_pos;
            token.text += _text[_pos++];
        }
        if (_pos >= _text.size())
            throw ParseError("unterminated string starting at column " + std::to_string(token.column));
        ++_pos;
        token.kind = Token::Kind::String;
        return token;
    }

    const std::string& _text;
    std::size_t _pos = 0;
};

class Parser {
public:
    // Both arguments are held by reference and must outlive the parser, as they do in
    // parseExpression(). The first advance() loads the single token of lookahead that the other
    // functions inspect.
    Parser(const std::string& text, const std::set<std::string>& variables) : _lexer(text), _variables(variables)
    {
        advance();
    }

    ExpressionPtr parseAll()
    {
        // A valid expression can end before the text does: "1 2" parses as 1, and the check for
        // End then rejects the leftover 2.
        auto expression = conditional();
        if (_token.kind != Token::Kind::End)
            throw ParseError("unexpected '" + _token.text + "' at column " + std::to_string(_token.column));
        return expression;
    }

private:
    // Each parse function starts with _token on its first token and leaves it on the first token
    // it did not use.
    void advance() { _token = _lexer.next(); }
    // The kind is compared too, so the string literal '+' is not taken for the operator.
    bool isOperator(const char* op) const { return _token.kind == Token::Kind::Operator && _token.text == op; }
    void expect(const char* op)
    {
        if (!isOperator(op))
            throw ParseError(std::string("expected '") + op + "' at column " + std::to_string(_token.column));
        advance();
    }

    static ExpressionPtr make(Expression::Kind kind, std::string name, std::vector<ExpressionPtr> operands)
    {
        auto e = std::make_shared<Expression>();
        e->kind = kind;
        e->name = std::move(name);
        e->operands = std::move(operands);
        return e;
    }

    // Both branches call conditional() again, so the operator groups to the right: a ? b : c ? d :
    // e becomes a ? b : (c ? d : e). The operands are stored as condition, true branch, false
    // branch.
    ExpressionPtr conditional()
    {
        auto condition = binary(0);
        if (!isOperator("?"))
            return condition;
        advance();
        auto whenTrue = conditional();
        expect(":");
        auto whenFalse = conditional();
        return make(Expression::Kind::Conditional, "?", {condition, whenTrue, whenFalse});
    }

    // Precedence levels, loosest first.
    ExpressionPtr binary(std::size_t level)
    {
        // Moving an operator to another row changes how existing rules group. `level` indexes this
        // table, and one past the last row passes on to unary().
        static const std::vector<std::vector<std::string>> kLevels = {
            {"||"}, {"&&"}, {"==", "!=", "===", "!=="}, {"<", "<=", ">", ">="}, {"+", "-"}, {"*", "/", "%"}};
        if (level == kLevels.size())
            return unary();
        // Operands come from the next tighter level. For 1 + 2 * 3, the "+" level reads 1, then
        // its right side reads 2 * 3 whole, giving 1 + (2 * 3).
        auto left = binary(level + 1);
        for (;;) {
            std::string op;
            // The whole token text is compared, so at most one candidate of a row can match.
            for (const auto& candidate : kLevels[level])
                if (isOperator(candidate.c_str()))
                    op = candidate;
            if (op.empty())
                return left;
            advance();
            auto right = binary(level + 1);
            // Both spellings are stored as one, so the tree holds only "==" and "!=" and strict
            // and loose comparison mean the same.
            if (op == "===")
                op = "==";
            if (op == "!==")
                op = "!=";
            // The result becomes the new left side, which groups equal levels to the left: 7 - 2 -
            // 1 is (7 - 2) - 1.
            left = make(Expression::Kind::Binary, op, {left, right});
        }
    }

    ExpressionPtr unary()
    {
        // Recursion allows chains such as !!a. Postfix parts bind tighter than the sign, so !a.b
        // negates the member a.b.
        if (isOperator("!") || isOperator("-")) {
            std::string op = _token.text;
            advance();
            return make(Expression::Kind::Unary, op, {unary()});
        }
        return postfix(primary());
    }

    ExpressionPtr postfix(ExpressionPtr base)
    {
        for (;;) {
            if (isOperator(".")) {
                advance();
                // Names after a dot are not checked against the known variables, so auth.uid needs
                // only auth to be known.
                if (_token.kind != Token::Kind::Identifier)
                    throw ParseError("expected a name after '.' at column " + std::to_string(_token.column));
                std::string member = _token.text;
                advance();
                base = make(Expression::Kind::Member, member, {base});
            } else if (isOperator("(")) {
                advance();
                // Operand 0 is the thing called and the arguments follow: data.child('x') is a
                // Call holding the Member "child" of data, then 'x'.
                std::vector<ExpressionPtr> operands{base};
                // An empty argument list skips the loop. The test also runs after each comma, so a
                // trailing comma before ")" is accepted.
                while (!isOperator(")")) {
                    operands.push_back(conditional());
                    if (!isOperator(","))
                        break;
                    advance();
                }
                expect(")");
                base = make(Expression::Kind::Call, "", std::move(operands));
            } else if (isOperator("[")) {
                advance();
                auto index = conditional();
                expect("]");
                base = make(Expression::Kind::Index, "", {base, index});
            } else {
                return base;
            }
        }
    }

    ExpressionPtr primary()
    {
        // A copy is needed because advance() overwrites _token while the old token is still in
        // use.
        const Token token = _token;
        switch (token.kind) {
        case Token::Kind::Number:
        case Token::Kind::String: {
            advance();
            auto e = std::make_shared<Expression>();
            e->kind = Expression::Kind::Literal;
            // Numbers are stored as floating point even when written whole.
            e->literal = token.kind == Token::Kind::Number ? nlohmann::json(token.number) : nlohmann::json(token.text);
            return e;
        }
        case Token::Kind::Identifier: {
            advance();
            auto e = std::make_shared<Expression>();
            // The three keywords are tested before the variable lookup, so they can't be reported
            // as unknown.
            if (token.text == "true" || token.text == "false" || token.text == "null") {
                e->kind = Expression::Kind::Literal;
                e->literal = token.text == "null" ? nlohmann::json() : nlohmann::json(token.text == "true");
                return e;
            }
            static const std::set<std::string> kGlobals = {"auth", "data", "newData", "root", "now", "query"};
            // Checking names here makes a misspelt variable fail when the rule is parsed rather
            // than when it is evaluated.
            if (!kGlobals.count(token.text) && !_variables.count(token.text))
                throw ParseError("unknown variable '" + token.text + "' at column " + std::to_string(token.column));
            e->kind = Expression::Kind::Variable;
            e->name = token.text;
            return e;
        }
        case Token::Kind::Operator:
            if (token.text == "(") {
                advance();
                auto inner = conditional();
                expect(")");
                // Parentheses leave no node of their own; the grouping lives in the shape of the
                // tree.
                return inner;
            }
            if (token.text == "[") {
                advance();
                std::vector<ExpressionPtr> items;
                // Same loop as for call arguments: [] gives a List without operands, and [1,]
                // gives one item.
                while (!isOperator("]")) {
                    items.push_back(conditional());
                    if (!isOperator(","))
                        break;
                    advance();
                }
                expect("]");
                return make(Expression::Kind::List, "", std::move(items));
            }
            throw ParseError("unexpected '" + token.text + "' at column " + std::to_string(token.column));
        case Token::Kind::End: break;
        }
        throw ParseError("unexpected end of expression");
    }

    Lexer _lexer;
    const std::set<std::string>& _variables;
    Token _token;
};

} // namespace

ExpressionPtr parseExpression(const std::string& text, const std::set<std::string>& variables, std::string& error)
{
    // `error` is written only on failure, so the null result, not the string, tells whether
    // parsing succeeded.
    try {
        return Parser(text, variables).parseAll();
    } catch (const std::exception& e) {
        // std::stod throws invalid_argument/out_of_range for odd numbers; report them the same way.
        error = e.what();
        return nullptr;
    }
}

} // namespace quorrel::server::rules
