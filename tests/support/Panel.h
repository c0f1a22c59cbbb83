#pragma once
// The main window's channel rows as they stand: what Read, To Panel and Paste
// leave there.

#include "QuenlarUnit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace quenlar::test {

inline QStringList codesNow()
{
    QStringList out;
    for (int n = 1; n <= 16; ++n)
        out << Form1->codeField(n)->currentText();
    return out;
}

inline QStringList readingsNow()
{
    QStringList out;
    for (int n = 1; n <= 16; ++n)
        out << Form1->numberField(n)->text();
    return out;
}

} // namespace quenlar::test
