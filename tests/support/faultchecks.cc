/*
 * Checks what a run of the program left behind and records each breach as a non-fatal gtest
 * failure, so one call can report several. The folder check reads its files and hands their text
 * to the single-text check. The status check parses four files through ReadStatusFile and tests
 * their numbering and counts. The closing line depends on the failures recorded so far, so it
 * belongs after the checks.
 */
#include "tests/support/faultchecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "tests/support/files.h"

namespace TestSupport
{
const char* const kSecret = "Sup3rSecret";

void ExpectNoCrashReport(const std::string& irOutput)
{
    for (const char* lpcSign : {"Sanitizer", "runtime error:", "Segmentation fault", "terminate called"})
        EXPECT_EQ(irOutput.find(lpcSign), std::string::npos) << "\"" << lpcSign << "\" in the output";
}

void ExpectNoSecret(const std::string& irText, const std::string& irWhere, const std::string& irSecret)
{
    // An empty needle is found at position 0 of any text, so the next check would fail with a
    // misleading message; this one names the cause.
    EXPECT_FALSE(irSecret.empty()) << "no password to look for";
    EXPECT_EQ(irText.find(irSecret), std::string::npos) << "the password is shown in " << irWhere;
}

void ExpectNoSecretInFiles(const std::string& irFolder, const std::vector<std::string>& irInputs,
                           const std::string& irSecret)
{
    for (const std::filesystem::directory_entry& lrEntry : std::filesystem::directory_iterator(irFolder))
    {
        const std::string lName = lrEntry.path().filename().string();
        std::error_code lNoFile;  // a link that leads nowhere
        // The comparison is with bare file names, so irInputs must hold names without a folder.
        // Subfolders are skipped, not searched.
        if (!lrEntry.is_regular_file(lNoFile) || std::find(irInputs.begin(), irInputs.end(), lName) != irInputs.end())
            continue;
        ExpectNoSecret(ReadWholeFile(lrEntry.path().string()), lName, irSecret);
    }
}

std::map<std::string, StatusSamples> ReadStatusFiles(const std::string& irFolder, const std::string& irSuffix)
{
    std::map<std::string, StatusSamples> lFiles;
    for (const char* lpcKind : {"select_i", "insert_i", "update_i", "insertjs_i"})
    {
        const std::string lPath = irFolder + "/" + lpcKind + irSuffix;
        // A missing file does not end the loop: it reads as empty and still gets an entry, with no
        // samples.
        EXPECT_TRUE(FileExists(lPath)) << lPath;
        StatusSamples lSamples = ReadStatusFile(lPath);
        for (std::size_t i = 0; i < lSamples.size(); ++i)
        {
            // Numbers 0, 1, 3 fail at i = 2.
            EXPECT_EQ(lSamples[i].first, static_cast<std::int32_t>(i)) << lPath;
            if (i > 0)
            {
                EXPECT_GE(lSamples[i].second, lSamples[i - 1].second) << lPath;
            }
        }
        lFiles[lpcKind] = lSamples;
    }
    return lFiles;
}

void Report(const std::string& irInjected, const std::string& irVerified)
{
    // A failed test has not shown what the line would claim.
    if (::testing::Test::HasFailure())
        std::cout << "injected: " << irInjected << "; not verified, see the failures above" << std::endl;
    else
        std::cout << "injected: " << irInjected << "; verified: " << irVerified << std::endl;
}
}  // namespace TestSupport
