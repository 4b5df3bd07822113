// Runs an edition as its own process on a script, the way a user's session
// is driven in the end-to-end tests.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace apptest
{

struct Outcome {
    int code = -1; // exit code, -1 when the program crashed
    QByteArray out, err;
    QString dir;
    // The text of a file the script wrote into dir; empty when there is none.
    QString file(const QString& name) const;
};

// Runs an edition on a script in dir (its home and working folder);
// `as_nobody` drops to an unprivileged user; `argument`, when given, is the
// command line's folder or tender after the script.
Outcome run(bool hebrew, const QString& dir, const QString& script, bool as_nobody = false,
            const QString& argument = {});

// A fresh folder for one run, writable by the unprivileged user too.
QString new_dir();

// Runs tender-tool with args (expecting exit code 0); what it printed, read
// as a JSON object (empty when it printed none).
QJsonObject tender_tool(const QStringList& args);

// The JSON source of the shipped demo tender of an edition.
QJsonObject demo_source(bool hebrew);

// A two-item tender for reports: one chapter "Works" with one section
// "Earth" holding "Digging" (12.50 x 4) and "Filling" (3 x 10); without
// items when with_items is false.
QJsonObject two_item_source(const QString& name, int number, bool with_items = true);

// The tender of the JSON source src made as dir/name; its path without
// extension.
QString make_tender(const QString& dir, const QJsonObject& src, const QString& name = "demo");

// Text number of an edition's catalogue as the catalogue file writes it
// (reading order); empty when the number is not there.
QString catalogue_text(bool hebrew, int number);

} // namespace apptest
