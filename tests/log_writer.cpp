// A second writer of the frame log for the tests: adds batches of frames
// under its own source, saying after each commit how many it has, until it
// has written the batches asked for or is killed.
//   log_writer LOG SOURCE BATCHES FRAMES_PER_BATCH
#include "FrameLog.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace quenlar::framelog;

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: log_writer LOG SOURCE BATCHES FRAMES_PER_BATCH\n");
        return 2;
    }
    try {
        FrameLog log(argv[1]);
        const int batches = std::atoi(argv[3]);
        const int size = std::atoi(argv[4]);
        int ordinal = 0;
        for (int b = 0; b < batches; ++b) {
            std::vector<LoggedFrame> frames(static_cast<std::size_t>(size));
            for (LoggedFrame &frame : frames) {
                frame.spacecraft = 12;
                frame.text = "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 "
                             "mak00 mmd89 rs12";
                frame.source = argv[2];
                frame.kind = Kind::Decoded;
                frame.ordinal = ordinal++;
            }
            log.add(frames);
            std::printf("committed %d\n", ordinal);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "log_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
