/*
 * Feeds recorded audio to a Decoder block by block and returns its rate, channels and length; what
 * is decoded goes out through the caller's Events. The public functions differ in how they get a
 * libsndfile handle: openInput takes a path or standard input, while decodeBytes serves
 * libsndfile's reads from memory through the callbacks on Memory. Both kinds of handle end in
 * decodeOpened, which checks the format, runs the read loop and finishes the decoder.
 * decodeInputStretch seeks before that loop and wraps the events, so that times counted from the
 * stretch come out as the recording's. What cannot be opened or read ends in an AudioFileError
 * whose text is a reason without the path.
 */
#include "AudioFile.h"

#include "AudioBytes.h"
#include "PassSlots.h"
#include "TimeText.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenlar::cw {

namespace {

// Both limits are themselves accepted, for a rate found in a header and for one stated with raw
// samples alike.
constexpr double LowestRate = 8000;
constexpr double HighestRate = 96000;
// Samples read at a time, all channels together: small enough for a file of
// many channels, large enough that a block of a few thousand frames is cheap.
constexpr sf_count_t BlockFrames = 4096;
constexpr sf_count_t BlockSamples = 65536;

// Lets the handle close itself on every way out, including the exceptions thrown while decoding.
struct CloseFile {
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using AudioHandle = std::unique_ptr<SNDFILE, CloseFile>;

// 96000 -> "96,000"
std::string grouped(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Goes from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 at i = 4, then 1,234,567 at i = 1. Three digits or fewer get no comma.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), ",");
    return n < 0 ? "-" + digits : digits;
}

// libsndfile's reason, to be quoted inside a sentence of our own.
std::string libraryReason(SNDFILE *file)
{
    // A null handle is allowed: libsndfile then gives the reason the last open failed, which is
    // what callers without a file need.
    std::string reason = sf_strerror(file);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? std::string("no reason given") : reason;
}

// `limit`: the sample frames read at most, -1 to the end.
FileInfo decodeOpened(SNDFILE *file, const SF_INFO &format, const Events &events,
    const std::function<bool(double, double)> &progress, const std::function<void(Decoder &)> &beforeBlock = {},
    sf_count_t limit = -1)
{
    if (format.channels < 1)
        throw AudioFileError("it holds no audio channel");
    if (format.channels > Decoder::MaxChannels)
        throw AudioFileError("it holds " + grouped(format.channels) + " audio channels; the decoder reads 1 to "
            + std::to_string(Decoder::MaxChannels));
    if (!(format.samplerate >= LowestRate && format.samplerate <= HighestRate))
        throw AudioFileError("its sample rate is " + grouped(format.samplerate) + " Hz; the decoder takes "
            + grouped((long long)LowestRate) + " to " + grouped((long long)HighestRate) + " Hz (resample it first)");

    FileInfo info;
    info.sampleRate = format.samplerate;
    info.channels = format.channels;
    // A stream of unknown length reports the largest count there is.
    const bool lengthKnown = format.frames > 0 && format.frames < SF_COUNT_MAX;
    // 0 stands for a length not known yet; the loop below then raises it with what has been read.
    info.seconds = lengthKnown ? double(format.frames) / format.samplerate : 0;

    // Integer formats come as ±1 full scale (libsndfile's default).
    const sf_count_t blockFrames = std::clamp<sf_count_t>(BlockSamples / format.channels, 1, BlockFrames);
    // One buffer of interleaved samples serves the whole run. Up to 16 channels it holds 4096
    // frames; with 32 channels, 65536 / 32 = 2048.
    std::vector<float> block(std::size_t(blockFrames * format.channels));
    Decoder decoder(info.sampleRate, info.channels, events);
    sf_count_t framesRead = 0;
    for (;;) {
        // Once the limit is reached, `want` is 0 and the loop ends without another read. With a
        // limit of 10000 frames the blocks are 4096, 4096 and 1808.
        const sf_count_t want = limit < 0 ? blockFrames : std::min(blockFrames, limit - framesRead);
        const sf_count_t got = want > 0 ? sf_readf_float(file, block.data(), want) : 0;
        if (got <= 0)
            break;
        framesRead += got;
        // A float file may hold what no recording does; the decoder gets silence there.
        const std::size_t samples = std::size_t(got * format.channels);
        for (std::size_t i = 0; i < samples; ++i)
            if (!std::isfinite(block[i]))
                block[i] = 0;
        if (beforeBlock)
            beforeBlock(decoder);
        decoder.process(block.data(), std::size_t(got));
        // Must come before the progress call, which passes this as the total: for a stream of
        // unknown length the total is what has been read so far.
        if (!lengthKnown)
            info.seconds = double(framesRead) / format.samplerate;
        if (progress && !progress(decoder.time(), info.seconds))
            return info;
    }
    // The loop ends the same way at the end of the input, at the limit and on a read error; the
    // handle's error state tells them apart. On an error the decoder is not finished.
    if (sf_error(file) != SF_ERR_NO_ERROR)
        throw AudioFileError("reading it stopped at "
            + recordingTimeText(double(framesRead) / format.samplerate, Precision::Seconds) + ": "
            + libraryReason(file));
    decoder.finish();
    // The frames really read replace the header's count, which may be wrong or cover more than the
    // limit let through.
    info.seconds = double(framesRead) / format.samplerate;
    return info;
}

std::string notAudio(SNDFILE *file)
{
    return "not an audio file this program can read (libsndfile says: " + libraryReason(file) + ")";
}

// The file's bytes in memory, read through libsndfile's virtual input.
struct Memory {
    const unsigned char *data;
    sf_count_t size;
    // Stays within 0 to `size`: memorySeek clamps it and memoryRead advances it by no more than
    // what is left. The subtraction in memoryRead relies on this.
    sf_count_t position = 0;
};

sf_count_t memoryLength(void *user)
{
    return static_cast<Memory *>(user)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void *user)
{
    Memory &m = *static_cast<Memory *>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = m.position;
    else if (whence == SEEK_END)
        base = m.size;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets from a damaged header may be anything; stay inside the bytes.
    if (offset > 0 && base > SF_COUNT_MAX - offset)
        m.position = m.size;
    else
        m.position = std::clamp<sf_count_t>(base + offset, 0, m.size);
    return m.position;
}

sf_count_t memoryRead(void *into, sf_count_t count, void *user)
{
    Memory &m = *static_cast<Memory *>(user);
    // A read past the end is cut short, down to 0 bytes at the end, which libsndfile takes as the
    // end of the file.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, m.size - m.position);
    if (n > 0)
        std::memcpy(into, m.data + m.position, std::size_t(n));
    m.position += n;
    return n;
}

// Fills the write slot of libsndfile's callback table; the bytes are opened for reading, so it
// takes nothing.
sf_count_t memoryWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t memoryTell(void *user)
{
    return static_cast<Memory *>(user)->position;
}

// The input opened for reading, its format found; throws AudioFileError
// saying why it cannot be. "-" is standard input only where a command line
// named it; elsewhere it is a file of that name.
struct OpenedInput {
    AudioHandle file;
    SF_INFO format{};
    SNDFILE *get() const { return file.get(); }
};

OpenedInput openInput(const std::string &path, const InputCoding &coding, bool standardInputNamed)
{
    const bool standardInput = standardInputNamed && path == StandardInputPath;
    int fd = STDIN_FILENO;
    if (!standardInput) {
        // Open it ourselves first: the system says best why a file cannot be opened.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Kept at once, since later library calls may change errno.
            const int error = errno;
            if (error == ENOENT)
                throw AudioFileError("there is no such file");
            if (error == EACCES || error == EPERM)
                throw AudioFileError("no permission to read it");
            throw AudioFileError(std::string("cannot open it: ") + std::strerror(error));
        }
    }
    // For failures before libsndfile is given the descriptor: closes it, unless it is standard
    // input, and throws, so it does not return to its caller.
    const auto fail = [&](const std::string &reason) {
        if (!standardInput)
            ::close(fd);
        throw AudioFileError(reason);
    };
    struct stat status { };
    // Size 0 means empty for a regular file alone; a pipe may report 0 and still deliver audio, so
    // it goes on to libsndfile. If fstat fails, these checks are skipped and opening decides.
    if (::fstat(fd, &status) == 0) {
        if (S_ISDIR(status.st_mode))
            fail("it is a folder, not an audio file");
        if (S_ISREG(status.st_mode) && status.st_size == 0)
            fail(standardInput ? "it is empty" : "the file is empty");
    }
    OpenedInput input;
    // Headerless samples carry no description, so libsndfile needs the format filled in before it
    // opens them. Otherwise the zeroed format is filled from the header.
    if (coding.rawRate > 0) {
        if (!(coding.rawRate >= LowestRate && coding.rawRate <= HighestRate))
            fail("raw samples at " + grouped(coding.rawRate) + " Hz; the decoder takes "
                + grouped((long long)LowestRate) + " to " + grouped((long long)HighestRate) + " Hz");
        input.format.samplerate = coding.rawRate;
        input.format.channels = 1;
        input.format.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    }
    // libsndfile closes a file's descriptor with it, or at once when it fails;
    // standard input stays open.
    input.file.reset(sf_open_fd(fd, SFM_READ, &input.format, standardInput ? SF_FALSE : SF_TRUE));
    // `fail` must not be used from here on: libsndfile has already closed the descriptor, and
    // closing it again could hit one opened elsewhere since.
    if (!input.file) {
        if (coding.rawRate > 0)
            throw AudioFileError("cannot read it as raw samples (libsndfile says: " + libraryReason(nullptr) + ")");
        throw AudioFileError(notAudio(nullptr));
    }
    return input;
}

} // namespace

FileInfo decodeFile(const std::string &path, const Events &events, const std::function<bool(double, double)> &progress)
{
    return decodeFile(path, events, progress, {});
}

FileInfo decodeFile(const std::string &path, const Events &events, const std::function<bool(double, double)> &progress,
    const std::function<void(Decoder &)> &beforeBlock)
{
    const OpenedInput input = openInput(path, InputCoding{}, false);
    return decodeOpened(input.get(), input.format, events, progress, beforeBlock);
}

FileInfo decodeInput(const std::string &path, const InputCoding &coding, const Events &events,
    const std::function<bool(double, double)> &progress, const std::function<void(Decoder &)> &beforeBlock)
{
    const OpenedInput input = openInput(path, coding, true);
    return decodeOpened(input.get(), input.format, events, progress, beforeBlock);
}

FileInfo decodeInputStretch(const std::string &path, const InputCoding &coding, const Events &events, double from,
    double to, const std::function<bool(double, double)> &progress, const std::function<void(Decoder &)> &beforeBlock)
{
    const OpenedInput input = openInput(path, coding, false);
    const double rate = input.format.samplerate;
    // A negative `from` counts as 0, and no seek is made for the start of the file.
    const sf_count_t first = sf_count_t(std::max(0.0, from) * rate);
    if (first > 0 && sf_seek(input.get(), first, SEEK_SET) != first)
        throw AudioFileError("cannot go to " + recordingTimeText(from, Precision::Seconds) + " in it");
    // Taken from the whole frame sought, not from `from`, so the times match the samples: at 8000
    // Hz, 1.0001 s gives frame 8000 and an offset of exactly 1 s.
    const double offset = double(first) / rate;
    // The decoder starts at the stretch: what it reports is moved onto the recording's times.
    Events moved;
    // A handler the caller left empty stays empty here too. The wrappers hold `events` by
    // reference, which is enough because the decoder that calls them ends within this call.
    if (events.frame)
        moved.frame = [&events, offset](Frame f) {
            moveFrame(f, offset);
            events.frame(f);
        };
    if (events.text)
        moved.text = [&events, offset](TextCharacter c) {
            c.time += offset;
            events.text(c);
        };
    moved.diagnostic = events.diagnostic;
    // Held at 0 or more because a negative limit means reading to the end: with `to` before
    // `from`, nothing is read.
    FileInfo info = decodeOpened(input.get(), input.format, moved, progress, beforeBlock,
        std::max<sf_count_t>(0, sf_count_t(to * rate) - first));
    info.seconds += offset;
    return info;
}

FileInfo decodeBytes(
    const void *data, std::size_t size, const Events &events, const std::function<bool(double, double)> &progress)
{
    if (size == 0)
        throw AudioFileError("the file is empty");
    // The bytes are not copied, so `data` must stay valid during the call. Declared before the
    // handle, `memory` also outlives it, as libsndfile keeps a pointer to it until closing.
    Memory memory{static_cast<const unsigned char *>(data), sf_count_t(size)};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO format{};
    AudioHandle file(sf_open_virtual(&io, SFM_READ, &format, &memory));
    if (!file)
        throw AudioFileError(notAudio(nullptr));
    return decodeOpened(file.get(), format, events, progress);
}

} // namespace quenlar::cw
