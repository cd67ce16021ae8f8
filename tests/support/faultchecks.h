// What every fault and bad-input run of the real executable must show,
// whatever was done to it: no crash, no password, well-formed status files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/mongorun.h"

namespace TestSupport
{
// The password of the connection strings that carry one.
extern const char* const kSecret;

// Fails on a sanitizer's report or a runtime error in the output.
void ExpectNoCrashReport(const std::string& irOutput);
// Fails when the password (kSecret unless given) appears in the text.
void ExpectNoSecret(const std::string& irText, const std::string& irWhere, const std::string& irSecret = kSecret);
// The same for every file the run left in the folder (log, status files,
// result file, captured output); irInputs (the configuration, the test
// data) are skipped.
void ExpectNoSecretInFiles(const std::string& irFolder, const std::vector<std::string>& irInputs,
                           const std::string& irSecret = kSecret);

// The status files of one run: "select_i", "insert_i", "update_i" and
// "insertjs_i" followed by irSuffix. Each exists and holds only
// "N\tcount" lines, numbered from 0, the count never falling.
std::map<std::string, StatusSamples> ReadStatusFiles(const std::string& irFolder, const std::string& irSuffix);

// The one line a fault test prints: what it did and what it found (only
// what it did once the test has failed).
void Report(const std::string& irInjected, const std::string& irVerified);
}  // namespace TestSupport
