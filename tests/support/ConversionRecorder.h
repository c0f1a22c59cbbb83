#pragma once
// A conversion target that records what a run does instead of showing it:
// every question and write in order, and the last text or picture each
// control got. The conversion tests and the frame fuzzer drive the run
// through it. Needs the telemetry library only.

#include "Catalogue.h"
#include "Conversion.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quenlar::test {

class ConversionRecorder : public telemetry::ConversionTarget {
public:
    // The panel as it starts: base codes ("II" ... "MM") and "00" readings.
    ConversionRecorder()
    {
        for (int channel = 1; channel <= telemetry::ChannelCount; ++channel) {
            codes << telemetry::channelLetters(channel);
            readings << QStringLiteral("00");
        }
    }

    QString channelCode(int channel) override
    {
        note(QStringLiteral("code %1").arg(channel));
        return codes.value(channel - 1);
    }
    QString channelReading(int channel) override
    {
        note(QStringLiteral("reading %1").arg(channel));
        readChannels << channel;
        return readings.value(channel - 1);
    }
    void setLed(int image, bool green) override
    {
        note(QStringLiteral("Image%1 %2").arg(image).arg(green ? "green" : "red"));
        leds[image] = green;
    }
    void setAnswer(int label, const QString &text) override
    {
        note(QStringLiteral("answers Label%1 %2").arg(label).arg(text));
        answers[label] = text;
    }
    void setDashboardField(int edit, const QString &text) override
    {
        note(QStringLiteral("dash Edit%1 %2").arg(edit).arg(text));
        fields[edit] = text;
    }
    void setDashboardLabel(int label, const QString &text) override
    {
        note(QStringLiteral("dash Label%1 %2").arg(label).arg(text));
        labels[label] = text;
    }

    // The frame the run reads, channel 1 first.
    QStringList codes, readings;
    // Every step in order ("code 1", "Image1 red", "answers Label4 0", ...),
    // kept only while keepLog is set.
    bool keepLog = true;
    QStringList log;
    // The channels whose reading the run asked for, in order.
    QList<int> readChannels;
    // The last write to each control, by its number.
    QMap<int, bool> leds;
    QMap<int, QString> answers, fields, labels;

private:
    void note(const QString &step)
    {
        if (keepLog)
            log << step;
    }
};

} // namespace quenlar::test
