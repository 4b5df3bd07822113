// The locked-file window: shown while a file is held by another program.
#pragma once

// on 1: opens (once) and shows the window naming path, rings the bell;
// on 0: closes it. wfreeze is cleared meanwhile and restored.
void lmlockwait(const char* path, int on);
// When a file exists at path: shows the window, waits for one key and ends
// the program with exit code 0. Returns 0 when there is no such file.
int lmlockcheck(const char* path);

// The locked-file window's state, as the program starts: its window number
// (0 when none) and the wfreeze it put aside. lm_lockwait_reset puts it back
// (closing the window is the window layer's reset).
struct LmLockWaitState {
    int wno = 0;
    int saved_freeze = 0;
};
extern LmLockWaitState lm_lockwait_state;
void lm_lockwait_reset();

// Window number of the open locked-file window (0 when none).
inline constexpr int& lm_lockwdo = lm_lockwait_state.wno;
