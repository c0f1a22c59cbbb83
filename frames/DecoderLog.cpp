#include "DecoderLog.h"

namespace quenlar {

// Debug lines off by default: a decode tells a few lines a frame.
Q_LOGGING_CATEGORY(decoderLog, "quenlar.decoder", QtInfoMsg)

} // namespace quenlar
