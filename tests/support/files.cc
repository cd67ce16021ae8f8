/*
 * Reads, writes and lists files byte for byte for the tests; reading treats an unreadable file as
 * empty, while writing throws.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport
{
std::string ReadWholeFile(const std::string& irPath)
{
    std::ifstream lFile(irPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(lFile), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& irPath, const std::string& irContent)
{
    std::ofstream lFile(irPath, std::ios::binary | std::ios::trunc);
    lFile << irContent;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream's
    // state tested next.
    lFile.close();
    if (!lFile) throw std::runtime_error("cannot write " + irPath);
}

bool FileExists(const std::string& irPath)
{
    std::error_code lNoFile;
    return std::filesystem::is_regular_file(irPath, lNoFile);
}

std::vector<std::string> FileNames(const std::string& irFolder)
{
    std::vector<std::string> lNames;
    std::error_code lError;
    for (const auto& lEntry : std::filesystem::directory_iterator(irFolder, lError))
        lNames.push_back(lEntry.path().filename().string());
    std::sort(lNames.begin(), lNames.end());
    return lNames;
}

int CountOccurrences(const std::string& irText, const std::string& irNeedle)
{
    // An empty needle would match without moving lAt forward, and the loop below would not end.
    if (irNeedle.empty()) return 0;
    int lCount = 0;
    // The search goes on behind the whole match: "aa" in "aaa" is found at 0, then sought from 2,
    // which gives 1.
    for (std::string::size_type lAt = irText.find(irNeedle); lAt != std::string::npos;
         lAt = irText.find(irNeedle, lAt + irNeedle.size()))
        ++lCount;
    return lCount;
}
}  // namespace TestSupport
