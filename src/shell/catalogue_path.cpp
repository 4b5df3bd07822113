// The text catalogues' folder: build tree first, then the installed layout.
#include "shell/catalogue_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set by the install rules when bin/ and share/ are not the usual ones.
#ifndef PRICORA_DATA_FROM_BIN
#define PRICORA_DATA_FROM_BIN "../share/pricora"
#endif

const char* lm_data_from_bin()
{
    return PRICORA_DATA_FROM_BIN;
}

QString lm_catalogue_path_from(const QString& exe_dir, const QString& name)
{
    // The build tree's copy wins, so that a developer's build never picks up
    // the catalogues of an installed release.
    const QString candidates[] = {
        exe_dir + "/texts/" + name,
        QDir::cleanPath(exe_dir + "/" + QLatin1String(lm_data_from_bin()) + "/texts/" + name),
    };
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return QDir::toNativeSeparators(c);
    return QDir::toNativeSeparators(candidates[0]);
}

QString lm_catalogue_path(const QString& name)
{
    return lm_catalogue_path_from(QCoreApplication::applicationDirPath(), name);
}
