// reader-sim: a simulated reader on 127.0.0.1 and, optionally, on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "ReaderModel.h"
#include "Server.h"

namespace {

sim::Server *gServer = nullptr;

void OnSignal(int) {
    if (gServer) gServer->Stop();
}

void Usage() {
    std::fprintf(stderr,
                 "usage: reader-sim [--port N] [--pty PATH] [--state FILE] [--scenario FILE] [--tags N] [--seed S]\n"
                 "                  [--fault KIND] [--fault-command CODE] [--fault-delay-ms MS] [--reset-delay-ms MS]\n"
                 "                  [--follow-port]\n"
                 "\n"
                 "Listens on 127.0.0.1:N (4001 by default, 0 for a free port) and prints 'tcp 127.0.0.1:PORT';\n"
                 "with --pty also serves a pseudo-terminal, PATH a symlink to it, and prints 'pty PATH'\n"
                 "(PATH must not exist, or be a link to a pseudo-terminal).\n"
                 "One TCP client at a time; SIGINT or SIGTERM ends it. After a reset both links drop and the\n"
                 "reader is back after --reset-delay-ms (200); the pty comes back under the same PATH.\n"
                 "\n"
                 "  --state FILE        parameter memory and serial rate kept in FILE across resets and restarts\n"
                 "                      (a regular file of 257 bytes, see simulator/README.md)\n"
                 "  --follow-port       after a reset, listen on 127.0.0.1 at the TCP port of parameter 24\n"
                 "  --scenario FILE     tags in the field (see simulator/README.md)\n"
                 "  --tags N, --seed S  a generated field of N Gen2 tags\n"
                 "  --fault KIND        misbehave on every reply (or only on those to --fault-command CODE):\n"
                 "      stall       read requests, never answer\n"
                 "      bytewise    answer one byte at a time, 1 ms apart\n"
                 "      truncate    send the first half of each reply, then nothing\n"
                 "      badcrc      answer with a damaged CRC\n"
                 "      station     answer as the next station number\n"
                 "      oversize    answer with a count of 255 and about 4 KB of data\n"
                 "      close       send half a reply, then drop the link\n"
                 "      garbage     answer with an endless flood of bytes that never form a frame\n"
                 "      hugelength  answer with headers claiming huge lengths, then nothing\n"
                 "      late        answer after --fault-delay-ms (500)\n"
                 "      stray       send one start byte before each reply\n"
                 "      partial     send a header broken off after its length before each reply\n"
                 "      flood       hide each reply in some 6 KB of broken frame candidates\n"
                 "  (%s)\n",
                 sim::FaultNames());
}

bool ToInt(const char *text, long min, long max, long &value) {
    char *end = nullptr;
    errno = 0;
    // Base 0 also accepts 0x-prefixed hex and leading-zero octal.
    value = std::strtol(text, &end, 0);
    // A value is accepted only if the whole text was consumed, it did not overflow, and it is
    // within [min, max].
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

}  // namespace

int main(int argc, char **argv) {
    sim::Options model;
    sim::ServerOptions server;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help returns success before any other argument is looked at.
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        // This is the only option without a value; it does not consume the next argument.
        if (arg == "--follow-port") {
            server.followPort = true;
            continue;
        }
        // A value-taking option in last place is a usage error, exit code 2.
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const char *value = argv[++i];
        long n = 0;
        bool ok = true;
        // Assignment binds tighter than the comma, so `ok` gets ToInt's result and the field is
        // assigned even on failure. A failed parse exits below before that field is used.
        if (arg == "--port") ok = ToInt(value, 0, 65535, n), server.port = int(n);
        else if (arg == "--pty") server.ptyPath = value;
        else if (arg == "--state") model.stateFile = value;
        else if (arg == "--scenario") model.scenarioFile = value;
        else if (arg == "--tags") ok = ToInt(value, 0, 1000000, n), model.tags = int(n);
        else if (arg == "--seed") ok = ToInt(value, 0, 0xFFFFFFFFL, n), model.seed = uint32_t(n);
        else if (arg == "--fault") ok = sim::ParseFault(value, server.fault);
        else if (arg == "--fault-command") ok = ToInt(value, 0, 255, n), server.faultCommand = int(n);
        else if (arg == "--fault-delay-ms") ok = ToInt(value, 0, 600000, n), server.faultDelayMs = int(n);
        else if (arg == "--reset-delay-ms") ok = ToInt(value, 0, 600000, n), server.resetDelayMs = int(n);
        else ok = false;
        // An unknown option and a bad value both end here with exit code 2.
        if (!ok) {
            std::fprintf(stderr, "reader-sim: bad argument %s %s\n", arg.c_str(), value);
            Usage();
            return 2;
        }
    }

    // With SIGPIPE ignored, writing to a link the peer has closed gives an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        sim::ReaderModel reader(model);
        sim::Server srv(reader, server);
        std::string error;
        // A startup failure exits with code 1 and the server's own message.
        if (!srv.Start(error)) {
            std::fprintf(stderr, "reader-sim: %s\n", error.c_str());
            return 1;
        }
        // The server is published to the signal handler only after it started, and it is cleared
        // again once Run returns.
        gServer = &srv;
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);

        // The address lines are flushed at once so that a process reading this output does not
        // wait on buffering.
        std::printf("tcp 127.0.0.1:%u\n", unsigned(srv.Port()));
        if (!srv.PtyPath().empty()) std::printf("pty %s\n", srv.PtyPath().c_str());
        std::fflush(stdout);
        srv.Run();
        gServer = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reader-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
