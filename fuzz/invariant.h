// How the fuzz targets stop on a broken invariant: the condition and the account so far go to
// standard error, then the process aborts, which libFuzzer and the replay both report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelmox::fuzz {

[[noreturn]] inline void broken(const char* what, const std::string& account) {
    std::fprintf(stderr, "invariant broken: %s\naccount:\n%s\n", what, account.c_str());
    std::abort();
}

}  // namespace pelmox::fuzz

// Holds `condition`, naming it and the account (a local `account` with a `text`) when it fails.
#define EXPECT(condition) \
    if (!(condition))     \
    ::pelmox::fuzz::broken(#condition, account.text)
