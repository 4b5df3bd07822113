// Snapshots of what the program shows: the text of every shown window in
// reading order (bottom of the display stack first) and a picture of the
// main window with everything shown over it.
#pragma once
#include <QImage>
#include <QString>

// UTF-8 text: each shown window with its title, then every text, field,
// grid cell and button caption row by row in reading order; then the
// status bar and any message box.
QString lm_snapshot_text();

// The main window with the shown windows above it, as one picture.
QImage lm_snapshot_image();
