// Stored texts (code page 862, Hebrew in visual order) as the window layer
// shows them: for painting in stored order, and in reading order for window
// captions and text snapshots.
#pragma once
#include <QString>

// The text for drawing left to right exactly in its stored order.
QString lm_cell_paint_text(const char* text);
// The text in reading order (for captions and snapshots).
QString lm_cell_reading_text(const char* text);
// A reading-order text back to the stored form (code page 862, visual order
// in the right-to-left edition). Characters without a stored form become '?'.
QByteArray lm_cell_store_text(const QString& text);
