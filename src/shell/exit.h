// The program's exit routine and the handler that runs when it ends.
#pragma once

using LmExitHandler = void (*)();

// Registers the handler that runs once when the program ends (closing
// windows, the submission reminder, closing the tender). Replaces any
// earlier one; null removes it.
void lm_set_exit_handler(LmExitHandler handler);

// Registers the routine that drains pending input before the program ends.
void lm_set_input_drain(LmExitHandler drain);

// Marks the state as ending, drains pending input, runs the exit handler
// once and ends the process with `code`. Does not return.
[[noreturn]] void lm_exit(int code);
