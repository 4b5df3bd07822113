// The entry point shared by both executables: command line, script mode,
// the application object and lm_main.
#pragma once

// argv: [folder] or --script FILE [folder]. Returns the process exit code.
int lm_program(int argc, char** argv, int edition);
