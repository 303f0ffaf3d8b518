/*
 * Walks a parsed rule expression recursively and reduces it to grant or deny. `Evaluator::eval`
 * turns each node into a Value. Naming a member of a snapshot or string first produces a bound
 * method, and `call` then runs it against its receiver. Snapshots carry a view and a path, and
 * data is fetched only when a method asks for it. Type errors are thrown as EvalError from any
 * depth and end the whole evaluation as false in `evaluatesTrue`.
 */
#include "server/rules/ExpressionEvaluator.h"

#include "common/KeyOrder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace quorrel::server::rules {

namespace {

// Unwinds the entire expression, not just the failing part. If a value is null, `!(value > 1)`
// does not become true: `number` throws on the null before the negation runs, and the rule denies.
struct EvalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value during evaluation: a JSON value (scalar, or the auth object), a snapshot of one view
// at one path, a bound method waiting for its call, or a list literal.
struct Value {
    // Decides which of the fields below carry meaning; the others keep their defaults.
    enum class Kind { Json, Snapshot, Method, List } kind = Kind::Json;
    nlohmann::json json;
    const DataView* view = nullptr;
    common::TreePath path;
    std::string method;
    std::vector<Value> items; // List items, or the Method's receiver at [0]

    static Value of(nlohmann::json j)
    {
        Value v;
        v.json = std::move(j);
        return v;
    }
    // Records only where to look, so a snapshot of a place that holds nothing is valid. The view
    // is borrowed and must outlive the value.
    static Value snapshot(const DataView* view, common::TreePath path)
    {
        Value v;
        v.kind = Kind::Snapshot;
        v.view = view;
        v.path = std::move(path);
        return v;
    }
};

// Rejects snapshots, methods and lists, but lets JSON objects and arrays through. The reference
// points into `v`, so `v` has to stay alive while it is used; the same goes for `text`.
const nlohmann::json& scalar(const Value& v)
{
    if (v.kind != Value::Kind::Json)
        throw EvalError("not a plain value");
    return v.json;
}

const std::string& text(const Value& v)
{
    const auto& j = scalar(v);
    if (!j.is_string())
        throw EvalError("not a string");
    return j.get_ref<const std::string&>();
}

double number(const Value& v)
{
    const auto& j = scalar(v);
    if (!j.is_number())
        throw EvalError("not a number");
    return j.get<double>();
}

// There is no truthiness: null, 0 and an empty string throw instead of counting as false.
bool truth(const Value& v)
{
    const auto& j = scalar(v);
    if (!j.is_boolean())
        throw EvalError("not a boolean");
    return j.get<bool>();
}

// A node's children in key order (a list's entries in list order); none for a leaf.
std::vector<nlohmann::json> childValues(const nlohmann::json& node)
{
    std::vector<nlohmann::json> values;
    if (node.is_array()) {
        values.assign(node.begin(), node.end());
    } else if (node.is_object()) {
        // Sorting pointers puts the children in the database's key order, which may differ from
        // the JSON object's own, without copying each subtree until the order is settled.
        std::vector<std::pair<std::string, const nlohmann::json*>> children;
        for (const auto& [key, child] : node.items())
            children.emplace_back(key, &child);
        std::sort(children.begin(), children.end(),
                  [](const auto& a, const auto& b) { return common::compareKeys(a.first, b.first) < 0; });
        for (const auto& [key, child] : children)
            values.push_back(*child);
    }
    return values;
}

// The entry of `longer` missing from `shorter` when `shorter` is `longer` without exactly one
// entry (at the end only, when `atEnd`); else null.
nlohmann::json singleExtra(const std::vector<nlohmann::json>& longer, const std::vector<nlohmann::json>& shorter,
                           bool atEnd)
{
    if (longer.size() != shorter.size() + 1)
        return nullptr;
    // Finds the first difference, then checks that the rest matches shifted by one. For longer
    // [a,b,c] and shorter [a,c], `i` stops at 1, c equals longer[2], and b is returned. With
    // `atEnd` the same pair gives null, because `i` did not reach 2. Among equal neighbours the
    // last one is reported: [a,a] against [a] yields index 1.
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    if (atEnd && i != shorter.size())
        return nullptr;
    for (std::size_t j = i; j < shorter.size(); ++j)
        if (shorter[j] != longer[j + 1])
            return nullptr;
    return longer[i];
}

common::TreePath childPath(const Value& snapshot, const std::string& relative)
{
    auto parsed = common::TreePath::parse(relative);
    if (!parsed)
        throw EvalError("invalid child path");
    return snapshot.path.concat(*parsed);
}

class Evaluator {
public:
    Evaluator(const RuleEnvironment& env, const RuleScope& scope) : _env(env), _scope(scope) {}

    Value eval(const Expression& e)
    {
        switch (e.kind) {
        case Expression::Kind::Literal: return Value::of(e.literal);
        case Expression::Kind::Variable: return variable(e.name);
        case Expression::Kind::Member: return member(eval(*e.operands[0]), e.name);
        // Indexing is member access with a computed name, so `auth['uid']` and `auth.uid` take the
        // same path. The index has to evaluate to a string.
        case Expression::Kind::Index: return member(eval(*e.operands[0]), text(eval(*e.operands[1])));
        case Expression::Kind::Call: return call(e);
        case Expression::Kind::Unary: {
            Value operand = eval(*e.operands[0]);
            return e.name == "!" ? Value::of(!truth(operand)) : Value::of(-number(operand));
        }
        case Expression::Kind::Binary: return binary(e);
        case Expression::Kind::Conditional:
            // Only the chosen branch is evaluated, so an error in the other one cannot deny the
            // rule.
            return truth(eval(*e.operands[0])) ? eval(*e.operands[1]) : eval(*e.operands[2]);
        case Expression::Kind::List: {
            Value list;
            list.kind = Value::Kind::List;
            for (const auto& item : e.operands)
                list.items.push_back(eval(*item));
            return list;
        }
        }
        throw EvalError("unknown expression");
    }

private:
    // Built-in names are tested first, so a scope variable with the same name as one of them is
    // never reached.
    Value variable(const std::string& name)
    {
        if (name == "auth")
            return Value::of(_env.auth);
        if (name == "now")
            return Value::of(_env.now);
        // `data` and `newData` share the rule's location and differ only in the view they read.
        // `root` starts at the empty path but reads the same view as `data`, not the one behind
        // `newData`.
        if (name == "data")
            return Value::snapshot(_env.data, _scope.location);
        if (name == "newData")
            return Value::snapshot(_env.newData, _scope.location);
        if (name == "root")
            return Value::snapshot(_env.data, {});
        // An absent query becomes an empty object, so reading one of its fields gives null instead
        // of throwing.
        if (name == "query")
            return Value::of(_env.query.is_null() ? nlohmann::json::object() : _env.query);
        if (auto it = _scope.variables.find(name); it != _scope.variables.end())
            return Value::of(it->second);
        throw EvalError("unbound variable");
    }

    static Value member(Value base, const std::string& name)
    {
        // The name is not checked here; an unknown one fails when it is called. A method that is
        // never called stays a Method value, which no operator accepts and `evaluatesTrue` treats
        // as false.
        if (base.kind == Value::Kind::Snapshot
            || (base.kind == Value::Kind::Json && base.json.is_string() && name != "length")) {
            Value method;
            method.kind = Value::Kind::Method;
            method.method = name;
            method.items.push_back(std::move(base));
            return method;
        }
        if (base.kind != Value::Kind::Json)
            throw EvalError("no members");
        if (base.json.is_string() && name == "length")
            return Value::of(base.json.get_ref<const std::string&>().size());
        if (base.json.is_object()) {
            // A missing key reads as null, so a rule can compare it with null. Null itself has no
            // members: going one level deeper, or reading `auth.uid` while `auth` is null, reaches
            // the throw below.
            const auto it = base.json.find(name);
            return Value::of(it == base.json.end() ? nlohmann::json() : *it);
        }
        throw EvalError("no member " + name);
    }

    Value call(const Expression& e)
    {
        // The receiver is evaluated before the arguments. `callee` must live until the method
        // returns, since `self` refers into it.
        Value callee = eval(*e.operands[0]);
        if (callee.kind != Value::Kind::Method)
            throw EvalError("not a method");
        std::vector<Value> args;
        for (std::size_t i = 1; i < e.operands.size(); ++i)
            args.push_back(eval(*e.operands[i]));
        const Value& self = callee.items[0];
        return self.kind == Value::Kind::Snapshot ? snapshotMethod(self, callee.method, args)
                                                  : stringMethod(text(self), callee.method, args);
    }

    static Value snapshotMethod(const Value& self, const std::string& name, const std::vector<Value>& args)
    {
        // A lambda, so that `child` and `parent` merely move the path and never touch the view.
        const auto value = [&] { return self.view->valueAt(self.path); };
        if (name == "child" && args.size() == 1)
            return Value::snapshot(self.view, childPath(self, text(args[0])));
        if (name == "parent" && args.empty())
            return Value::snapshot(self.view, self.path.parent());
        if (name == "val" && args.empty())
            return Value::of(value());
        // Null from the view stands for "nothing stored here"; `hasChild` relies on the same
        // convention.
        if (name == "exists" && args.empty())
            return Value::of(!value().is_null());
        if (name == "hasChild" && args.size() == 1)
            return Value::of(!self.view->valueAt(childPath(self, text(args[0]))).is_null());
        if (name == "hasChildren" && args.empty()) {
            const auto v = value();
            return Value::of(v.is_object() && !v.empty());
        }
        if (name == "hasChildren" && args.size() == 1 && args[0].kind == Value::Kind::List) {
            const auto v = value();
            // Each listed name must be a direct key of the object; it is matched literally, not
            // parsed as a path the way `hasChild` does. The first one missing settles the answer.
            for (const auto& key : args[0].items)
                if (!v.is_object() || !v.contains(text(key)))
                    return Value::of(false);
            return Value::of(true);
        }
        if (name == "isString" && args.empty())
            return Value::of(value().is_string());
        if (name == "isNumber" && args.empty())
            return Value::of(value().is_number());
        if (name == "isBoolean" && args.empty())
            return Value::of(value().is_boolean());
        // Priorities are not looked up: the answer is null whatever the node holds.
        if (name == "getPriority" && args.empty())
            return Value::of(nullptr);
        if (name == "numChildren" && args.empty()) {
            const auto v = value();
            return Value::of(v.is_object() || v.is_array() ? v.size() : 0);
        }
        // The one entry this list lacks compared with `before` (the rest in the same order), or the
        // one it has appended after all of `before`'s; null otherwise. How a rule tells that a
        // list stored by position lost or gained exactly one entry.
        if ((name == "removedFrom" || name == "appendedTo") && args.size() == 1
            && args[0].kind == Value::Kind::Snapshot) {
            const auto now = childValues(value());
            const auto before = childValues(args[0].view->valueAt(args[0].path));
            // The two methods are one comparison with the roles swapped. With `before` [a,b,c] and
            // this list [a,c], `removedFrom` gives b. With `before` [a] and this list [a,b],
            // `appendedTo` gives b.
            const auto& longer = name == "removedFrom" ? before : now;
            const auto& shorter = name == "removedFrom" ? now : before;
            return Value::of(singleExtra(longer, shorter, name == "appendedTo"));
        }
        // Whether a child holds `value` (or, with a path first, whether a child's child at that
        // path does): how a list stored by position is asked for one of its entries.
        if (name == "containsValue" && (args.size() == 1 || args.size() == 2)) {
            const auto v = value();
            const auto& wanted = scalar(args.back());
            // With one argument the path is empty, so the key loop below does nothing and the
            // child itself is compared. With two, `containsValue('uid', 'u1')` is true for a list
            // holding {uid: 'u1'}.
            const auto at = args.size() == 2 ? common::TreePath::parse(text(args[0])) : common::TreePath{};
            if (!at)
                throw EvalError("invalid child path");
            if (!v.is_object() && !v.is_array())
                return Value::of(false);
            for (const auto& child : v) {
                const nlohmann::json* found = &child;
                for (const auto& key : at->keys()) {
                    // A missing key, or a step into something that is not an object, drops this
                    // child and the search goes on with the next.
                    found = found->is_object() && found->contains(key) ? &(*found)[key] : nullptr;
                    if (!found)
                        break;
                }
                if (found && *found == wanted)
                    return Value::of(true);
            }
            return Value::of(false);
        }
        // A known method with the wrong number or kind of arguments matches no case above and ends
        // here too.
        throw EvalError("unknown snapshot method " + name);
    }

    static Value stringMethod(const std::string& self, const std::string& name, const std::vector<Value>& args)
    {
        if (name == "contains" && args.size() == 1)
            return Value::of(self.find(text(args[0])) != std::string::npos);
        // Searching backwards from position 0 can match only at the start, so the rest of the
        // string is not scanned.
        if (name == "beginsWith" && args.size() == 1)
            return Value::of(self.rfind(text(args[0]), 0) == 0);
        if (name == "endsWith" && args.size() == 1) {
            const auto& suffix = text(args[0]);
            // The length check must come first: the sizes are unsigned, and a longer suffix would
            // wrap the subtraction round to a huge position.
            return Value::of(self.size() >= suffix.size()
                             && self.compare(self.size() - suffix.size(), suffix.size(), suffix) == 0);
        }
        if ((name == "toLowerCase" || name == "toUpperCase") && args.empty()) {
            std::string out = self;
            for (char& c : out)
                if (static_cast<unsigned char>(c) < 0x80)
                    c = static_cast<char>(name == "toLowerCase" ? std::tolower(c) : std::toupper(c));
            return Value::of(out);
        }
        throw EvalError("unknown string method " + name);
    }

    Value binary(const Expression& e)
    {
        const std::string& op = e.name;
        // Must be handled before both operands are evaluated below. The C++ operator skips the
        // right side when the left is false, which is what makes `auth != null && auth.uid == x`
        // work: with a null `auth` the second half would throw. `||` likewise skips its right side
        // once the left is true.
        if (op == "&&")
            return Value::of(truth(eval(*e.operands[0])) && truth(eval(*e.operands[1])));
        if (op == "||")
            return Value::of(truth(eval(*e.operands[0])) || truth(eval(*e.operands[1])));
        const Value left = eval(*e.operands[0]);
        const Value right = eval(*e.operands[1]);
        if (op == "==" || op == "!=") {
            // Comparing a snapshot itself throws here; a rule has to call `val()` first. Plain
            // values of different types are merely unequal, so testing against null is fine.
            const auto& a = scalar(left);
            const auto& b = scalar(right);
            bool equal = a.is_number() && b.is_number() ? a.get<double>() == b.get<double>() : a == b;
            return Value::of(op == "==" ? equal : !equal);
        }
        if (op == "+") {
            const auto& a = scalar(left);
            const auto& b = scalar(right);
            // One string operand is enough to turn the sum into concatenation: 'a' + 1 gives "a1".
            // Null is written out as "null". Without a string, both sides must be numbers.
            if (a.is_string() || b.is_string())
                return Value::of(plainText(a) + plainText(b));
            return Value::of(number(left) + number(right));
        }
        if (op == "<" || op == "<=" || op == ">" || op == ">=") {
            const auto& a = scalar(left);
            const auto& b = scalar(right);
            int c = 0;
            // Strings compare byte by byte, so "10" sorts before "9". A string against a number
            // throws in `number`, since nothing is converted.
            if (a.is_string() && b.is_string())
                c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
            else
                c = number(left) < number(right) ? -1 : (number(left) > number(right) ? 1 : 0);
            return Value::of(op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0);
        }
        // What remains is arithmetic on doubles: 7 / 2 is 3.5, with no integer division. The
        // remainder takes the sign of the left operand, so -5 and 3 give -2.
        const double a = number(left), b = number(right);
        if (op == "-")
            return Value::of(a - b);
        if (op == "*")
            return Value::of(a * b);
        if (op == "/")
            return Value::of(a / b);
        return Value::of(std::fmod(a, b));
    }

    static std::string plainText(const nlohmann::json& j)
    {
        if (j.is_string())
            return j.get<std::string>();
        // Arithmetic yields doubles, and `dump` would print 3.0 with its fraction. Whole values
        // are therefore written as integers, giving "3", while 2.5 goes to `dump`. The bound keeps
        // the cast within the range of long long and the digits exact.
        if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() && std::fabs(j.get<double>()) < 1e15)
            return std::to_string(static_cast<long long>(j.get<double>()));
        return j.dump();
    }

    const RuleEnvironment& _env;
    const RuleScope& _scope;
};

} // namespace

// The result must itself be a boolean: the string "true", the number 1 or an uncalled method all
// deny. Failures raised by the JSON library deny just like the evaluator's own, while other
// exceptions, such as running out of memory, reach the caller.
bool evaluatesTrue(const Expression& expression, const RuleEnvironment& environment, const RuleScope& scope)
{
    try {
        Value result = Evaluator(environment, scope).eval(expression);
        return result.kind == Value::Kind::Json && result.json.is_boolean() && result.json.get<bool>();
    } catch (const EvalError&) {
        return false;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

} // namespace quorrel::server::rules
