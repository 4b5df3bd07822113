// Slots where later layers plug in: the main command loop, the submission
// reminder and the record lists freed at exit.
#pragma once

using LmAppRoutine = void (*)();

struct LmAppHooks {
    // Runs the main commands after the opening sequence (the menu layer's
    // command loop). Null: the main window waits for keys until Escape.
    LmAppRoutine command_loop;
    // Submission reminder before the tender is closed at exit.
    LmAppRoutine submission_reminder;
    // Closes the open tender at exit.
    LmAppRoutine close_tender;
    // Frees the record-list descriptors and their windows at exit.
    LmAppRoutine free_lists;
};

extern LmAppHooks lm_app_hooks;

// A tender is open (its opening sequence finished).
extern int lm_app_tender_open;
// The open tender came from drive A: or B:.
extern int lm_app_floppy;
