#pragma once
// The conversion run's steps, free of windows: the run asks a target for
// each channel's code and reading and tells it what to write where, in the
// order the user sees it happen. The main window is one target; tests and
// the fuzzer record the writes instead.

#include "Catalogue.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace telemetry {

// Where a run's results go, by the numbers of the controls that show them.
// The windows, the benchmark and the fuzzer take them from here.
constexpr int LedCount = 19;            // Dashboard Image1 ... Image19
constexpr int DashboardFieldCount = 15; // Dashboard Edit1 ... Edit15
constexpr int SpacecraftAnswerLabel = 2;
constexpr int SpacecraftDashboardLabel = 11;
constexpr int ModeDashboardLabel = 41;
constexpr int SourceDashboardLabel = 43;
// Every Answers window label a run writes, in ascending order.
const QList<int> &answerLabels();
// Every Dashboard label a run writes, in ascending order.
const QList<int> &dashboardLabels();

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
    // Dashboard label LabelN (source, spacecraft or mode, numbered above).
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
void runConversion(
    ConversionState &state, const QString &sourceCaption, ConversionTarget &target, const QLocale &locale = QLocale());

} // namespace telemetry
