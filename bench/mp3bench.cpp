// MP3 decoder benchmark: decodes each stream named on the command line
// whole, frame by frame, as a whole-decode task does, and prints the time,
// how many times real time that is and, when the reference decoder's time
// for the same file is handed in ("file=seconds"), the ratio of the two.
// bench/mp3bench.sh makes 60-second streams with lame and times
// "mpg123 --test" on them first.  Not a test.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/mp3/mp3.h"

namespace {

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / (double)f.QuadPart;
}

bool ReadAll(const char* path, std::vector<uint8_t>* data) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Mp3Startup();
    if (argc < 2) {
        printf("usage: Mp3Bench file.mp3[=reference seconds] ...\n");
        return 1;
    }
    printf("%-28s %8s %8s %10s %9s %8s\n", "stream", "audio s", "decode s", "x realtime", "ref s", "ratio");
    std::unique_ptr<Mp3Stream> mp(new Mp3Stream);
    for (int a = 1; a < argc; ++a) {
        std::string arg = argv[a];
        double reference = 0;
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            reference = atof(arg.c_str() + eq + 1);
            arg.resize(eq);
        }
        std::vector<uint8_t> data;
        if (!ReadAll(arg.c_str(), &data)) {
            printf("%-28s cannot be read\n", arg.c_str());
            continue;
        }
        double best = 1e9;
        uint64_t samples = 0;
        WAVEFORMATEX format = {};
        for (int round = 0; round < 3; ++round) {
            const double start = Now();
            if (!Mp3Open(mp.get(), data.data(), (unsigned)data.size(), &format))
                break;
            uint8_t buffer[4608];
            samples = 0;
            for (;;) {
                uint8_t* p = buffer;
                unsigned room = sizeof(buffer);
                if (Mp3Decode(mp.get(), &p, &room) <= 0)
                    break;
                samples += (sizeof(buffer) - room) / 2;
            }
            const double took = Now() - start;
            if (took < best)
                best = took;
        }
        if (!format.nSamplesPerSec) {
            printf("%-28s no MP3 stream\n", arg.c_str());
            continue;
        }
        const double audio = (double)samples / format.nChannels / format.nSamplesPerSec;
        const std::string name = arg.substr(arg.find_last_of("/\\") + 1);
        if (reference > 0)
            printf("%-28s %8.2f %8.3f %10.0f %9.3f %8.2f\n", name.c_str(), audio, best, audio / best, reference,
                   best / reference);
        else
            printf("%-28s %8.2f %8.3f %10.0f %9s %8s\n", name.c_str(), audio, best, audio / best, "-", "-");
    }
    return 0;
}
