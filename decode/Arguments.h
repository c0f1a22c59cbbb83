// quenlar-decode's command line: what it asks for, read with CLI11, and the
// help it prints. Every option the program gains is added here.
#pragma once

#include "AudioFile.h"
#include "UdpAudio.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenlar::cw::cli {

enum class Format { Lines, Telemetry, Json };

// What the run prints: its form, and whether each input is read as a pass.
struct Printing {
    Format format = Format::Lines;
    bool combine = false;
    // Several files combined: their pass is read once all are decoded.
    bool acrossFiles = false;
};

// The help, --help's whole output.
extern const char Usage[];

// What the command line asks for.
struct Request {
    Printing printing;
    InputCoding coding;
    std::optional<UdpEndpoint> udp;
    // The tone and the speed held, as the CW Decoder window's Hold holds
    // them: the decoder looks for no other.
    std::optional<double> toneHz;
    std::optional<double> wpm;
    // The stretch of each file decoded, seconds from its start: --from, --to.
    std::optional<double> from;
    std::optional<double> to;
    bool logging = false;
    bool diagnostics = false; // what the decoder decided and why, on standard error
    std::vector<std::string> files;
};

// What ends the reading of the command line before any decoding.
struct Stop {
    enum Kind { Help, Version, UsageError } kind;
    std::string message; // a usage error's
};

// The command line read the way getopt_long reads one: "--name value" or
// "--name=value", options anywhere among the files, "--" ending them, an
// option's value taken whatever it looks like. The first argument that is
// wrong is the one told, and help or the version asked for before it wins.
std::variant<Request, Stop> readArguments(int argc, char **argv);

} // namespace quenlar::cw::cli
