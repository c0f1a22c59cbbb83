/*
 * Leaves the window as laid out; neither argument is read.
 */
#include "Scaling.h"

namespace quenlar {

void ScaleFormToScreen(QWidget *, const DesignSettings &)
{
}

} // namespace quenlar
