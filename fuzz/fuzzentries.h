// The bodies of the fuzz harnesses. libFuzzer's entry point calls one of them; the corpus
// replay test of the regular build calls each of them on every stored input, so both feed
// the same bytes to the same readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int fuzzApiMessage(const uint8_t *data, size_t size);
int fuzzApiReply(const uint8_t *data, size_t size);
int fuzzBacnet(const uint8_t *data, size_t size);
int fuzzModbusTcp(const uint8_t *data, size_t size);
int fuzzLegacyXml(const uint8_t *data, size_t size);
int fuzzRadio(const uint8_t *data, size_t size);
int fuzzStatistics(const uint8_t *data, size_t size);
int fuzzDeviceType(const uint8_t *data, size_t size);
int fuzzArchive(const uint8_t *data, size_t size);
int fuzzRouted(const uint8_t *data, size_t size);
int fuzzClientSettings(const uint8_t *data, size_t size);

// A broken promise of a reader that is no crash by itself (a round trip that changes the
// bytes): stops the program like a sanitizer report, so that the fuzzer keeps the input.
#define TARVIK_FUZZ_CHECK(condition)                                                      \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// A harness that registers itself with the replay test, so that adding one touches only its
// own folder: `TARVIK_FUZZ_HARNESS("name", body)` in its source and a harness.cmake beside it.
using TarvikFuzzBody = int (*)(const uint8_t *data, size_t size);
bool tarvikRegisterFuzzHarness(const char *name, TarvikFuzzBody body);

// The fuzzer's entry points, left out of the replay test (which links every harness).
// Warnings about malformed input are dropped: writing them costs more than most runs.
#ifdef TARVIK_FUZZ_REPLAY
#define TARVIK_FUZZ_ENTRY(function)
#define TARVIK_FUZZ_HARNESS(name, function)                                               \
    static const bool tarvikFuzzRegistered_##function = tarvikRegisterFuzzHarness(name, function);
#else
#include <QtGlobal>
#define TARVIK_FUZZ_ENTRY(function)                                                       \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                 \
    {                                                                                    \
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); \
        return 0;                                                                        \
    }                                                                                    \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)              \
    {                                                                                    \
        return function(data, size);                                                     \
    }
#define TARVIK_FUZZ_HARNESS(name, function) TARVIK_FUZZ_ENTRY(function)
#endif
