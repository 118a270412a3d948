#pragma once
// One fuzz target: a body that feeds any bytes to one reader of outside data and checks what
// must hold for every input. The same body is built two ways:
//   - into a libFuzzer program fuzz_<name> (with KSRAPO_FUZZ_MAIN, see FuzzMain.cpp), and
//   - into the test program test_fuzz, which replays the seed corpus and every input a
//     fuzzer once found, so that a fixed finding stays fixed.
// A new target is one file fuzz/<name>.cpp holding
//     KSRAPO_FUZZ_TARGET(name) { ... bytes ... }
// and one line ksrapo_fuzz_target(name libraries…) in fuzz/CMakeLists.txt.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace ksrapo::fuzz {

using Body = void (*)(const QByteArray& bytes);

// Reports a broken property: the fuzzer stops with the input, the replay test fails.
void checkFailed(const char* expression, const char* file, int line, const QString& detail);

#ifndef KSRAPO_FUZZ_MAIN
// The targets compiled into the replay test, by name.
bool registerTarget(const char* name, Body body);
#endif

// A copy of the bytes that owns its data, for readers that keep what they are given.
inline QByteArray ownedBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut in two at its first NUL byte (a name and the content of a file, say); without
// one, all of it is the second part.
inline std::pair<QByteArray, QByteArray> splitAtNul(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0)
        return {QByteArray(), bytes};
    return {bytes.left(nul), bytes.mid(nul + 1)};
}

} // namespace ksrapo::fuzz

#define KSRAPO_FUZZ_CHECK(condition, detail)                                                  \
    do {                                                                                       \
        if (!(condition))                                                                      \
            ::ksrapo::fuzz::checkFailed(#condition, __FILE__, __LINE__, (detail));             \
    } while (false)

#ifdef KSRAPO_FUZZ_MAIN
#define KSRAPO_FUZZ_TARGET(name)                                                               \
    static void ksrapoFuzzBody(const QByteArray& bytes);                                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                    \
    {                                                                                          \
        ksrapoFuzzBody(::ksrapo::fuzz::ownedBytes(data, size));                                \
        return 0;                                                                              \
    }                                                                                          \
    static void ksrapoFuzzBody(const QByteArray& bytes)
#else
#define KSRAPO_FUZZ_TARGET(name)                                                               \
    static void ksrapoFuzzBody_##name(const QByteArray& bytes);                                \
    [[maybe_unused]] static const bool ksrapoFuzzRegistered_##name =                           \
        ::ksrapo::fuzz::registerTarget(#name, &ksrapoFuzzBody_##name);                         \
    static void ksrapoFuzzBody_##name(const QByteArray& bytes)
#endif
