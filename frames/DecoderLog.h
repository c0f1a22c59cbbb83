#pragma once
// What the CW decoder decided and why, for a user's report of a recording it
// reads wrongly: the tone and speed it took, each frame taken or refused and
// the rule that refused it, what the pass made of a recording. Off unless
// asked for, as Qt's categories are:
//   QT_LOGGING_RULES="quenlar.decoder.debug=true" quenlar

#include <QLoggingCategory>

namespace quenlar {

Q_DECLARE_LOGGING_CATEGORY(decoderLog)

} // namespace quenlar
