// Small readings of files and texts that many tests make.
#pragma once

#include <string>
#include <vector>

namespace TestSupport
{
// The bytes of the file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& irPath);
void WriteWholeFile(const std::string& irPath, const std::string& irContent);
// A regular file (or a link to one) is there.
bool FileExists(const std::string& irPath);
// The names of the entries of a folder, sorted; none when it cannot be read.
std::vector<std::string> FileNames(const std::string& irFolder);
// How often irNeedle stands in irText, the occurrences not overlapping.
int CountOccurrences(const std::string& irText, const std::string& irNeedle);
}  // namespace TestSupport
