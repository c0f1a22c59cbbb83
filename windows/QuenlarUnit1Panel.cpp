// The main window's channel panel written by a command: what "Read" writes
// from a record, and the fields a pasted frame fills. The other parts of the
// window call into this one; it calls none of them.
#include "QuenlarUnit1.h"
#include "ui_QuenlarUnit1.h"

#include "DashBoardUnit7.h"
#include "PanelRecord.h"
#include "Platform.h"
#include "Unit9.h"
#include "WindowList.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

// Ignoring case, as the user's typing is matched too.
int matchingItem(const QComboBox *combo, const QString &text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void writeCommandText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(matchingItem(combo, text));
    combo->setEditText(text);
}

QComboBox *TForm1::codeField(int n) const
{
    return m_codeFields.at(n - 1);
}

QLineEdit *TForm1::numberField(int n) const
{
    return m_numberFields.at(n - 1);
}

bool TForm1::takeRead(const telemetry::ReadResult &read, const QString &path)
{
    switch (read.outcome) {
    case telemetry::ReadResult::Outcome::NoRecord:
        break;
    case telemetry::ReadResult::Outcome::UnknownSpacecraft:
        writeCommandText(ui->ComboBox17, read.panel.spacecraft);
        readError();
        return false;
    case telemetry::ReadResult::Outcome::Read:
        writeRecord(read, telemetry::fileNameWithoutFolder(path));
        lastReadFile = QFileInfo(path).absoluteFilePath();
        break;
    }
    return true;
}

bool TForm1::recordToPanel(const telemetry::TelemetryRecord &record, const QString &path)
{
    return takeRead(telemetry::readForPanel(record, conversion.SatelliteNumber), path);
}

void TForm1::writeRecord(const telemetry::ReadResult &read, const QString &sourceName)
{
    conversion.SatelliteNumber = read.satelliteNumber;
    writeCommandText(ui->ComboBox17, read.panel.spacecraft);
    for (int n = 1; n <= telemetry::ChannelCount; ++n) {
        writeCommandText(codeField(n), read.panel.code[n - 1]);
        numberField(n)->setText(read.panel.reading[n - 1]);
    }
    ui->Label38->setText(sourceName);
    Form7->setSourceCaption(sourceName);
}

void TForm1::readError()
{
    quenlar::platform().beep();
    quenlar::showWindow(Form9);
}
