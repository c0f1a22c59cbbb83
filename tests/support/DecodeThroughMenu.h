#pragma once
// A recording decoded as the user decodes one: Decode > Decode Recording…,
// the file chosen in the dialog, and the decode waited for.

#include "CwDecoderUnit10.h"
#include "Fixture.h"
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include <QtTest>

namespace quenlar::test {

inline void decodeThroughMenu(Fixture &f, const QString &path)
{
    f.fake.dialogAnswers << path;
    Form1->ui->DecodeRecording1->trigger();
    QVERIFY(Form10);
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 120000);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

} // namespace quenlar::test
