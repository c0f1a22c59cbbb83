#pragma once
// What the program sets on the application object before it builds its
// windows; main() and the start-up benchmark run the same set-up.

namespace quenlar {

// Name, icon, fonts, and that only the main window ends the program.
void setUpApplication();

// "Arial" and "MS Sans Serif" are not on Debian: map both to a metric
// compatible face so the windows keep their designed proportions.
void installFontSubstitutes();

} // namespace quenlar
