// The main window's conversion run and its "Dash" commands.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

void TForm1::Button2Click() {}
void TForm1::Button6Click() {}
void TForm1::Button7Click() {}
