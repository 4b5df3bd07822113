// Window activation: what was active when the application lost the focus, and
// the pop-up routine that brings it back, also on request of another process.
#pragma once
#include <QString>

// The pop-up message code (WM_APP + 405 where window messages exist).
enum : int { LM_POPUP_MESSAGE = 0x8195 };

// The edition's per-user endpoint name ("pricora-<user>" or "pricorah-<user>").
QString lm_activation_endpoint();

// Installs the deactivation handler and listens on `name` (the edition's endpoint
// when null). Call once at start-up. Returns 0, or -1 when the endpoint cannot be
// opened (another running copy holds it); the handler is installed either way.
int lm_activation_install(const char* name = nullptr);

// Stops listening and forgets the saved windows.
void lm_activation_remove();

// The deactivation handler: saves the active form, the control with the focus and
// the application's last active popup window.
void lm_activation_save();

// The pop-up routine: restores the application, repaints and focuses the saved
// form, focuses the saved control and raises the saved popup window. Windows
// closed since they were saved are skipped.
void lm_popup_window();

// Runs the routine for a message code; any other code does nothing. Returns 0 when
// the code was the pop-up message, -1 otherwise.
int lm_activation_message(const QByteArray& text);
