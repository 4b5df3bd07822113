// The windows the tender opening sequence shows, as hooks the text-window
// layer installs. Without them the texts go to standard error, so the gates
// run the same way in tools and tests. Every hook waits for its key (when
// it has a window) and returns; ending the program is the caller's job.
#pragma once

struct LmTenderUi {
    // Wait cursor on (1) or back to normal (0).
    void (*wait_cursor)(int on);
    // Write-access refusal: a message window at row 10, column 5 to row 16,
    // column 40, centred over the main window, text 3509 on row 1 and 3510
    // on row 3, one key button.
    void (*refuse_access)(const char* data_path);
    // Size-stamp failure: a window at row 8, column 1 to row 15 (row 17 on a
    // floppy), column 32; text 3505 on row 1, 3506 on row 3 and on a floppy
    // 3507 on row 5 and 3508 on row 6; one key button.
    void (*size_refused)(int floppy);
    // Version message: a window at row 10, column 17 to row 19, column 56,
    // centred; 3503 on row 1 in red, 3504 on row 3, the maker's web address
    // (lm_maker_web_address) on row 4, and on row 6, right-aligned to column
    // 40, in red and 3 points larger, the line lm_version_line gives.
    void (*version_refused)(double file_value, double program_version);
};

// Installs the hooks (null, or a null member, restores that default).
void lm_set_tender_ui(const LmTenderUi* ui);

// The hooks in force (defaults filled in).
const LmTenderUi* lm_tender_ui();

// "F = (%5.2f, %5.2f)" of both values rounded to 2 decimals; out holds 32.
void lm_version_line(char* out, double file_value, double program_version);

// The maker's web address shown on the version message.
extern const char* lm_maker_web_address;
