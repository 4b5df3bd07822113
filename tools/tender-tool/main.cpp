// tender-tool: the issuer's side. Makes tender pairs from JSON, dumps them
// back, runs the opening gates, generates synthetic tenders, imports bills
// of other programs and exports priced tenders for them.
#include "exchange/tender_json.h"
#include "exchange_commands.h"

#include "shell/catalogue_path.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/store_ui.h"
#include "tender/tender_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace
{

const char usage[] =
    "usage:\n"
    "  tender-tool make [--force] SOURCE.json TENDER\n"
    "  tender-tool dump TENDER\n"
    "  tender-tool check TENDER\n"
    "  tender-tool generate --items N [--levels 2|3] [--seed S] [--hebrew] [--force] TENDER\n"
    "  tender-tool import [--with-prices] [--force] FILE TENDER\n"
    "  tender-tool export TENDER OUT\n"
    "TENDER is the path of the pair with or without \".lrm\".\n"
    "dump reads a copy of the pair and never writes it. check opens the pair as\n"
    "the program does: like the program, it rebuilds a missing or damaged index.\n"
    "import reads FIEBDC-3 (.bc3), GAEB DA XML X83 (.x83) or CSV (.csv) and reports\n"
    "every change it made to fit the tender; export writes .csv, .xlsx or .x84 (for\n"
    "a tender imported from .x83) with the program's amounts and totals.\n";

int fail(const QString& message)
{
    std::fprintf(stderr, "tender-tool: %s\n", message.toLocal8Bit().constData());
    return 2;
}

int cmd_make(const QStringList& args)
{
    bool force = false;
    QStringList pos;
    for (const QString& a : args) {
        if (a == "--force")
            force = true;
        else
            pos << a;
    }
    if (pos.size() != 2)
        return fail(QString("make needs SOURCE.json and TENDER\n") + usage);
    QFile f(pos[0]);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QString("cannot read %1").arg(pos[0]));
    QJsonParseError perr;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (!doc.isObject())
        return fail(QString("%1: not a JSON object (%2 at offset %3)")
                        .arg(pos[0], perr.errorString())
                        .arg(perr.offset));
    QString error;
    if (tt_make(doc.object(), pos[1], force, &error) != 0)
        return fail(error);
    return 0;
}

// How the tool reacts to the store's failures that end a command: where the
// message goes, the exit code, and the pair named in it.
struct Reaction {
    std::FILE* out = stderr;
    int code = 2;
    QByteArray pair;
};
Reaction reaction;

void print_texts(std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        std::fprintf(reaction.out, "%s\n", line);
}

// Damage met while reading: the texts the program shows, then the end of
// the command. A read of the pair is no reason to delete anything.
void damaged_refused(const char*)
{
    print_texts({lm_text(1701), lm_text(1702), lm_text(1703)});
    std::fprintf(reaction.out, "%s%s: refused: the index is damaged\n",
                 reaction.out == stderr ? "tender-tool: " : "", reaction.pair.constData());
    std::fflush(reaction.out);
    tt_remove_temporaries();
    std::_Exit(reaction.code);
}

// A pair another program holds: the texts the program shows, then the end.
void busy_refused(const char* data_path)
{
    print_texts({lm_text(4049), data_path, lm_text(4050), lm_text(4051)});
    std::fprintf(reaction.out, "%s%s: refused: the pair is held by another program\n",
                 reaction.out == stderr ? "tender-tool: " : "", data_path);
    std::fflush(reaction.out);
    tt_remove_temporaries();
    std::_Exit(reaction.code);
}

int cmd_dump(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QString("dump needs TENDER\n") + usage);
    reaction.pair = args[0].toLocal8Bit();
    QJsonObject out;
    QString error;
    if (tt_dump(args[0], &out, &error) != 0)
        return fail(error);
    QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : fail("cannot write the dump");
}

// "data file N bytes" for the pair at `path`, measured on disk.
QByteArray data_file_size(const char* path)
{
    char data[265], index[265];
    if (lm_tender_paths(path, nullptr, data, index) != 0)
        return "the data file's name is too long to measure it";
    std::error_code ec;
    const auto size = std::filesystem::file_size(data, ec);
    if (ec)
        return QByteArray("the data file cannot be measured: ") + ec.message().c_str();
    return "data file " + QByteArray::number(static_cast<qulonglong>(size)) + " bytes";
}

int cmd_check(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QString("check needs TENDER\n") + usage);
    reaction = {stdout, 1, args[0].toLocal8Bit()};
    QByteArray path = args[0].toLocal8Bit();
    LmTenderCheck c{};
    int gate = lm_tender_check(path.constData(), &c);
    std::printf("%s: %s\n", path.constData(), lm_tender_gate_text(c.gate));
    if (c.gate == LM_GATE_SIZE && c.size_measured) {
        std::printf("  size stamp %d, data file %lld bytes%s\n", c.size_stamp, c.data_size,
                    c.rebuilt ? " (after rebuilding the index)" : "");
    } else if (c.gate == LM_GATE_SIZE) {
        // A cut data file loses record G with its last pages: there is no
        // stamp to show, but the file's own size is still worth saying.
        std::printf("  record G (the size stamp) could not be read; %s\n",
                    data_file_size(path.constData()).constData());
    }
    if (c.gate == LM_GATE_VERSION || c.gate == LM_GATE_FORMAT_LEVEL)
        std::printf("  F = (%5.2f, %5.2f)\n", c.file_value, lm_program_version_value);
    if (c.gate == LM_GATE_OPEN)
        std::printf("  store code %d\n", c.store_code);
    return gate == LM_GATE_USABLE ? 0 : 1;
}

int cmd_generate(const QStringList& args)
{
    int items = -1, levels = 3;
    unsigned seed = 1;
    bool hebrew = false, force = false;
    QStringList pos;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == "--items" && i + 1 < args.size())
            items = args[++i].toInt(&ok);
        else if (a == "--levels" && i + 1 < args.size())
            levels = args[++i].toInt(&ok);
        else if (a == "--seed" && i + 1 < args.size())
            seed = args[++i].toUInt(&ok);
        else if (a == "--hebrew")
            hebrew = true;
        else if (a == "--force")
            force = true;
        else
            pos << a;
        if (!ok)
            return fail(QString("bad number after %1").arg(a));
    }
    if (items < 0 || (levels != 2 && levels != 3) || pos.size() != 1)
        return fail(QString("generate needs --items N, --levels 2 or 3, and TENDER\n") + usage);
    QString error;
    if (tt_make(tt_generate(items, levels, seed, hebrew), pos[0], force, &error) != 0)
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lm_set_edition(1);
    QByteArray texts = lm_catalogue_path("pricora.txt").toLocal8Bit();
    // Kept in UTF-8 for the terminal; without the file the texts read
    // "NO TEXT" and the tool's own line still says what happened.
    lm_load_texts(texts.constData(), nullptr);
    lm_state_create();
    const LmStoreReactions reactions{nullptr, nullptr, damaged_refused, busy_refused};
    lm_set_store_reactions(&reactions);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    QString cmd = args.takeFirst();
    if (cmd == "make")
        return cmd_make(args);
    if (cmd == "dump")
        return cmd_dump(args);
    if (cmd == "check")
        return cmd_check(args);
    if (cmd == "generate")
        return cmd_generate(args);
    if (cmd == "import")
        return tt_cmd_import(args, usage);
    if (cmd == "export")
        return tt_cmd_export(args, usage);
    std::fputs(usage, stderr);
    return 2;
}
