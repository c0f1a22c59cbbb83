#include "AudioFile.h"

namespace quenlar::cw {

FileInfo decodeFile(const std::string &path, const Events &, const std::function<bool(double, double)> &)
{
    throw AudioFileError(path + ": not written yet");
}

} // namespace quenlar::cw
