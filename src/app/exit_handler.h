// The handler that runs once when the program ends.
#pragma once

// Closes the text windows newest first, hides the main window's work
// controls, runs the submission reminder and closes the tender, reminds
// about a floppy tender, closes streams, frees the record lists and closes
// the main window.
void lm_exit_handler();
