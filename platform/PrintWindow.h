#pragma once
// Printing a window: the image of its client area as drawn at this moment,
// one page on the default printer, no dialog, placed at the paper's top-left
// corner and scaled by printer over screen resolution so that it keeps its
// size in inches. Used by the Dashboard, the Legend and the Answers window.

class QWidget;

namespace quenlar {

// Throws quenlar::Failure when there is no default printer or it cannot be
// started; nothing is printed then.
void printWindow(QWidget *window);

// Puts the image of the window's client area on the clipboard.
void copyWindowImage(QWidget *window);

} // namespace quenlar
