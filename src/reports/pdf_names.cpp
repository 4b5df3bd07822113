// The proposed PDF folder and file name.
#include "reports/pdf_names.h"

#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
enum : int { NAME_MAX_CHARS = 120, FOLDER_BYTES = 4096 };

bool unsafe(QChar c)
{
    // "?" is not in the driver's list, but Windows refuses it in a file name.
    return QStringLiteral("\\/:*\"<>|?").contains(c) || c.category() == QChar::Other_Control;
}
} // namespace

QString lm_pdf_safe_name(const QString& document_name)
{
    QString name = document_name;
    for (QChar& c : name)
        if (unsafe(c))
            c = '-';
    // ".." is the parent folder wherever separators get through.
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    name.replace(dots, QStringLiteral("-"));
    // A leading dot hides the file; leading blanks are easy to miss.
    qsizetype start = 0;
    while (start < name.size() && (name[start] == '.' || name[start].isSpace()))
        ++start;
    name = name.mid(start).left(NAME_MAX_CHARS).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Pricora");
    return name + QStringLiteral(".pdf");
}

QString lm_pdf_folder(const QString& fallback)
{
    char buffer[FOLDER_BYTES] = "";
    GetStrDataRegXX(LM_PRODUCT_KEY LM_SECTION_GENERAL, "DevadiZi", buffer, sizeof buffer, 0, 0);
    const QString folder = QString::fromUtf8(buffer).trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QFileInfo(folder).absoluteFilePath();
    return fallback;
}

QString lm_pdf_answer_path(const QString& answer, const QString& proposed_name)
{
    if (answer.trimmed().isEmpty())
        return QString();
    const QFileInfo fi(answer);
    if (fi.isDir())
        return QDir(fi.absoluteFilePath()).filePath(proposed_name);
    return fi.absoluteFilePath();
}
