// The main window's Decode menu: another decoder's text into the panel.
#include "QuenlarUnit1.h"

void TForm1::PasteFrame1Click()
{
}

void TForm1::ImportDecoderText1Click()
{
}
