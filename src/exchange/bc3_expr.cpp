// A small recursive-descent evaluator; nesting is bounded, so that a line
// of a million parentheses cannot exhaust the stack.
#include "exchange/bc3_expr.h"

#include <cmath>

namespace
{

// The parser's cursor: t is the text, i the next unread position, vars the values of a to d, depth
// the current nesting of parentheses and powers, and bad a failure flag that, once set, makes
// every later result meaningless to bc3_eval.
struct Expr {
    const QString* t = nullptr;
    qsizetype i = 0;
    const double* vars = nullptr;
    int depth = 0;
    bool bad = false;
};

void blanks(Expr& e)
{
    while (e.i < e.t->size() && (*e.t)[e.i].isSpace())
        e.i++;
}

bool take(Expr& e, char16_t c)
{
    blanks(e);
    if (e.i < e.t->size() && (*e.t)[e.i] == c) {
        e.i++;
        return true;
    }
    return false;
}

double sum(Expr& e);

double atom(Expr& e)
{
    blanks(e);
    // Text that ends where an operand is due, as in "2*", fails. The comma form sets bad and
    // returns 0 as a placeholder.
    if (e.i >= e.t->size())
        return e.bad = true, 0;
    const QChar c = (*e.t)[e.i];
    if (c == u'(') {
        e.i++;
        // Each '(' adds a level, so the 33rd nested parenthesis fails instead of recursing
        // further.
        if (++e.depth > 32)
            return e.bad = true, 0;
        const double v = sum(e);
        e.depth--;
        if (!take(e, u')'))
            e.bad = true;
        return v;
    }
    // a to d, in either case, index vars[0] to vars[3].
    const char16_t l = c.toLower().unicode();
    if (l >= u'a' && l <= u'd') {
        e.i++;
        return e.vars[l - u'a'];
    }
    const qsizetype b = e.i;
    while (e.i < e.t->size() &&
           (((*e.t)[e.i] >= u'0' && (*e.t)[e.i] <= u'9') || (*e.t)[e.i] == u'.'))
        e.i++;
    bool ok = false;
    const double v = e.t->mid(b, e.i - b).toDouble(&ok);
    if (e.i == b || !ok)
        e.bad = true;
    return v;
}

double unary(Expr& e);

// atom ^ unary: right associative, so that 2^-1 and 2^3^2 read as usual.
double power(Expr& e)
{
    const double base = atom(e);
    if (!take(e, u'^'))
        return base;
    // A chain of '^' recurses once per operator, so it shares the depth limit; 2^3^2 gives 2^9 =
    // 512.
    if (++e.depth > 32)
        return e.bad = true, 0;
    const double exp = unary(e);
    e.depth--;
    return std::pow(base, exp);
}

// Signs, then a power: -2^2 is -4.
double unary(Expr& e)
{
    bool negative = false;
    // Signs are read in a loop, not by recursion, so "--+1" is 1 at no depth cost.
    for (;;) {
        if (take(e, u'-'))
            negative = !negative;
        else if (!take(e, u'+'))
            break;
    }
    const double v = power(e);
    return negative ? -v : v;
}

double product(Expr& e)
{
    double v = unary(e);
    while (!e.bad) {
        if (take(e, u'*'))
            v *= unary(e);
        else if (take(e, u'/'))
            v /= unary(e);
        else
            break;
    }
    return v;
}

double sum(Expr& e)
{
    double v = product(e);
    while (!e.bad) {
        if (take(e, u'+'))
            v += product(e);
        else if (take(e, u'-'))
            v -= product(e);
        else
            break;
    }
    return v;
}

} // namespace

int bc3_eval(const QString& text, const double vars[4], double* out)
{
    Expr e;
    e.t = &text;
    e.vars = vars;
    const double v = sum(e);
    // Trailing blanks are allowed but nothing else: "2 3" stops after 2 and is refused. 1/0 gives
    // infinity and is refused too.
    blanks(e);
    if (e.bad || e.i != text.size() || !std::isfinite(v))
        return -1;
    *out = v;
    return 0;
}
