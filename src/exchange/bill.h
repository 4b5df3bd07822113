// A bill of quantities on its way between another program's format and a
// tender: what an import reads, before the tender's limits are applied, and
// what an export writes, with the program's own amounts and totals.
#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// One thing an import or export had to decide about a line of the source:
// a unit without a code of ours, a text cut, a quantity out of range...
struct ExReport {
    QString where; // the place in the source: "line 120", "Item 01.0010 (line 55)"
    QString what;  // what was done, in words
};

// A line of a bill in source order. Groups nest by depth (1 = the outermost
// group; any depth); items belong to the last group before them with a
// smaller depth (an item before any group belongs to the bill itself).
struct ExNode {
    enum Kind { Group, Item };
    Kind kind = Item;
    int depth = 1;       // groups: 1, 2, ...; items: their group's depth + 1 (1 at the top)
    QString code;        // the source's own number or code, kept for the way back
    QString title;       // a group's title, an item's description; "\n" breaks lines
    QString long_text;   // the long text when the source has both (else empty); a group's is
                         // reported, not kept
    QString unit;        // the unit as the source writes it ("m3", "ud", "St")
    double quantity = 0; // the quantity as the source gives it
    double price = 0;    // the source's unit price (taken only when asked to)
    bool note = false;   // a text line without quantity or price
    QString where;       // place in the source for reports: "line 120", "Item 01.0010"
    QByteArray source;   // what an export back to the source's format needs (UTF-8 JSON), or empty
};

// A whole bill read from a source.
struct ExBill {
    QString format;           // "FIEBDC-3", "GAEB DA XML X83", "CSV"
    QString name;             // the project's name (header name, 40 characters)
    QString line1;            // descriptive lines of the header
    QString line2;            // descriptive lines of the header
    QString code;             // the tender code (10 characters)
    bool rtl = false;         // Hebrew texts, right to left
    bool with_prices = false; // keep the source's unit prices
    std::vector<ExNode> nodes;
    QByteArray source; // what an export back needs of the whole file (UTF-8 JSON), or empty
    std::vector<ExReport> reports; // what the reader decided (the tender writer adds its own)
};

// One line of a priced tender as the program computes it.
struct ExRow {
    enum Kind { Level, Item };
    Kind kind = Item;
    int level = 0;           // 1 to 3 (M, R, T) for levels; 4 for items
    short key[6] = {};       // N0 to N5
    QString code;            // the code the program shows ("01.02.003")
    QString title;           // title or description in reading order, "\n" between lines
    int unit = 0;            // items: unit code (6: a note)
    QString unit_name;       // items: the unit as the program shows it ("m3")
    unsigned char flags = 0; // items: LM_ITEM_* flags
    double price = 0;        // items: the unit price as stored
    double quantity = 0;     // items: the quantity as stored
    double amount = 0;       // items: the amount the program computes (0 when it has none)
    bool counted = false;    // items: the amount counts in the totals
    double discount = 0;     // levels: the level's discount percent (the stored float)
    double total = 0;        // levels: sum of the amounts and nets below, before the discount
    double net = 0;          // levels: after the level's discount
    QString source_code;     // the code the imported file gave it, or empty
    QString source_unit;     // items: the unit as the imported file wrote it, or empty
    QByteArray source;       // the import's note for the way back (UTF-8 JSON), or empty
};

struct ExDiscountLine {
    QString label;
    double percent = 0;
    double after = 0; // the running total after this line
};

// A priced tender, computed as the program computes the bid.
struct ExPriced {
    QString name, line1, line2, code;
    bool rtl = false;
    int levels_used[4] = {}; // 1 where level 1..3 is used (index 0 unused)
    std::vector<ExRow> rows; // in key order: each level before what it holds
    double level_total = 0;  // the sum of the top levels' nets
    std::vector<ExDiscountLine> discounts;
    double grand_total = 0; // after the general discount lines
    int unpriced = 0;
    QString source_format; // the format the tender was imported from, or empty
    QByteArray source;     // the import's note of the whole file, or empty
};

// Writes a tender pair at `path` from the bill, applying the tender's
// limits; every decision is added to *reports. Refuses an existing pair
// unless force; leaves no file behind on failure. 0, or 1 with a message.
int ex_write_tender(const ExBill& bill, const QString& path, bool force,
                    std::vector<ExReport>* reports, QString* error);

// Reads the tender at `path` (a private copy; the pair is never written) and
// computes it as the program does. 0, or 1 with a message.
int ex_read_priced(const QString& path, ExPriced* out, QString* error);
