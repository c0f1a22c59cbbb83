#pragma once
// The conversion run's steps, free of windows: the run asks a target for
// each channel's code and reading and tells it what to write where, in the
// order the user sees it happen. The main window is one target; tests and
// the fuzzer record the writes instead.

#include "Catalogue.h"

#include <QLocale>
#include <QString>

namespace telemetry {

class ConversionTarget {
public:
    virtual ~ConversionTarget() = default;

    // The panel's texts of channel 1..16, asked when the channel's turn comes.
    virtual QString channelCode(int channel) = 0;
    virtual QString channelReading(int channel) = 0;

    // Dashboard LED Image1..Image19: the lit (green) or unlit (red) picture.
    // May throw to end the run (a picture that cannot be loaded).
    virtual void setLed(int image, bool green) = 0;
    // Answers window label LabelN.
    virtual void setAnswer(int label, const QString &text) = 0;
    // Dashboard value field EditN, already with its unit.
    virtual void setDashboardField(int edit, const QString &text) = 0;
    // Dashboard label LabelN (43 source, 11 spacecraft, 41 mode).
    virtual void setDashboardLabel(int label, const QString &text) = 0;
};

// True for the captions of the main window's Label38 that name no file.
bool isManualSource(const QString &sourceCaption);

// "12", "13", "0": the spacecraft number without decimals when whole.
QString spacecraftText(double satelliteNumber);

// The Dashboard's mode line from the states and values of a run.
QString modeText(const ConversionState &state);

// Runs steps 1 to 4 of the conversion: the source line, the sixteen
// channels in order, the spacecraft and the mode. Throws ConversionError at
// the first reading that is no whole number, after that channel's code,
// state and LEDs were set; what the target throws passes through. Showing
// the Answers window afterwards is the caller's.
void runConversion(ConversionState &state, const QString &sourceCaption, ConversionTarget &target,
                   const QLocale &locale = QLocale());

} // namespace telemetry
