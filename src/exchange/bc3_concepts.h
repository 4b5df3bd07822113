// The concepts of a FIEBDC-3 file (~C), their decompositions (~D), long
// texts (~T) and measurements (~M), looked up by code without its '#' signs.
#pragma once
#include "exchange/bc3_split.h"
#include "exchange/bc3_text.h"
#include "exchange/bill.h"

#include <QHash>
#include <QString>
#include <vector>

struct Bc3Child {
    int index = -1;    // in Bc3Concepts::list
    QString code;      // as the ~D line writes it ("01#")
    double factor = 1; // empty: 1
    double yield = 1;  // empty: 1 (yield_given false)
    bool yield_given = false;
    int line = 0;
};

struct Bc3Concept {
    QString code;         // as first written, with its '#' signs
    bool chapter = false; // a '#' in any of its codes
    bool root = false;    // "##" in any of its codes
    int c_line = 0;       // its ~C record (0: none)
    QString unit, summary, date, type;
    double price = 0;
    QString text; // ~T
    int t_line = 0;
    int d_line = 0; // its ~D record (0: none)
    std::vector<Bc3Child> children;
};

// A ~M record: the total and where its lines are.
struct Bc3Measure {
    int record = -1;
    double total = 0;
    bool has_total = false;
    int line = 0;
    bool used = false;
};

struct Bc3Concepts {
    Bc3Charset cs = Bc3Charset::Cp850;
    bool old_lines = false; // lines of five sub-fields (no type), before FIEBDC-3/2002
    std::vector<Bc3Concept> list;
    QHash<QString, int> by_key;          // code without '#' -> index
    QHash<QString, Bc3Measure> measures; // "parent\child" (keys) or "\child"
    int root = -1;
};

// The code without its '#' signs: how codes are compared.
QString bc3_key(const QString& code);

// Reads the ~C, ~D, ~T and ~M records of f into *c. Records given twice
// (the later one counts) and other decisions go into *reports. Returns 1
// with "line N: what" for a ~C without a code or a number that is not one.
int bc3_read_concepts(const Bc3File& f, Bc3Concepts* c, std::vector<ExReport>* reports,
                      QString* error);

// The sum of a measurement's lines (types 1 and 2 are subtotals and not
// added; a type 3 line counts only when its expression is a plain number).
// Lines that cannot be read are reported and not counted.
double bc3_measure_lines(const Bc3File& f, const Bc3Concepts& c, const Bc3Measure& m,
                         const QString& where, std::vector<ExReport>* reports);
