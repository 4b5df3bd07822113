// The X83 reader's state and its body part: BoQBody, BoQCtgy, Itemlist,
// Item, Remark, MarkupItem and PerfDescr into the bill's nodes.
#pragma once
#include "exchange/bill.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

struct GaebCtx {
    QXmlStreamReader r;
    QString name;          // the file's name for messages
    QString ns;            // the root's namespace: elements of others are skipped
    ExBill* out = nullptr; // reports go to out->reports
    QString* error = nullptr;
    QJsonArray path;        // [rno, id] of each open BoQCtgy
    QStringList rno_path;   // the open BoQCtgy's RNoParts
    QSet<QString> codes;    // reference numbers seen, for the twice-used report
    int items = 0;          // Items read
    int prices_skipped = 0; // UP elements not taken (no with_prices)
    int bkdn_levels = 0;    // BoQLevel entries of the breakdown
    bool depth_reported = false;
    bool dp_seen = false;
    bool boq_seen = false;
};

// Sets *c.error to "NAME, line L: what" (the reader's current line). 1.
int gaeb_fail(GaebCtx& c, const QString& what);
// Sets *c.error from the reader's own error, with line and column. 1.
int gaeb_xml_fail(GaebCtx& c);
// The current element is in the file's GAEB namespace.
bool gaeb_mine(const GaebCtx& c);
void gaeb_report(GaebCtx& c, const QString& where, const QString& what);

// Reads a BoQBody (the reader on its StartElement) at BoQCtgy depth
// `depth` (0: the bill's own body) to its end. 0 or 1 (message set).
int gaeb_read_body(GaebCtx& c, int depth);
