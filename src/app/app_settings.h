// The few settings start-up reads: the initial folder of the file dialog and
// "AdvancedNT", under the running edition's settings key.
#pragma once
#include <QString>

// The string value `name` under the edition's key; empty when missing.
QString lm_app_reg_string(const char* name);
// The integer value `name` in `section`; def when missing.
int lm_app_reg_int(const char* section, const char* name, int def);
