// tender-tool's import and export commands.
#pragma once
#include <QStringList>

// tender-tool import [--with-prices] [--force] FILE TENDER
int tt_cmd_import(const QStringList& args, const char* usage);
// tender-tool export TENDER OUT
int tt_cmd_export(const QStringList& args, const char* usage);
