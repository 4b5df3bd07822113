// The entry point shared by both executables: command line, script mode,
// the application object and lm_main.
#pragma once

#include <QString>

// argv: [folder | tender.lrm] or --script FILE [folder | tender.lrm].
// Returns the process exit code.
int lm_program(int argc, char** argv, int edition);

// What the command line's one argument names.
enum LmStartKind {
    LM_START_NONE,   // no argument (or an empty one): the folder stays
    LM_START_FOLDER, // an existing folder: the working folder
    LM_START_TENDER, // a regular file ending in ".lrm" (any case)
    LM_START_BAD,    // anything else: missing, another kind of file, a device
};

// Classifies the argument. For a tender *path is the canonical path of the
// data file (links and "..", resolved), so that the pair is taken beside the
// real file; for a folder the argument as given; otherwise left empty.
LmStartKind lm_start_argument(const QString& arg, QString* path);
