// Placeholder: writes a short silent wave file until the real generator lands.
#include <sndfile.h>
#include <vector>
int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    SF_INFO info{};
    info.samplerate = 8000; info.channels = 1; info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(argv[1], SFM_WRITE, &info);
    if (!f) return 1;
    std::vector<short> s(8000, 0);
    sf_write_short(f, s.data(), (sf_count_t)s.size());
    sf_close(f);
    return 0;
}
