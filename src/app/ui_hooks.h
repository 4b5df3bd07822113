// The record store's and the tender file's messages shown as text windows.
#pragma once

// Installs the windows into the store's and the tender's hooks, and the
// fatal-error window.
void lm_install_ui_hooks();
