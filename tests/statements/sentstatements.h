// The statement texts that the program hands to the ODBC driver manager,
// as it hands them over. The test binary defines SQLExecDirectW itself: the
// program's calls reach this definition, which notes the text while a
// recorder exists and passes the call on to the driver manager's own.
#pragma once

#include <string>
#include <vector>

namespace statements_support
{
// Notes every text given to SQLExecDirectW by any thread of the process
// while it exists. One at a time.
class SentStatements
{
public:
    SentStatements();
    ~SentStatements();
    SentStatements(const SentStatements&) = delete;
    SentStatements& operator=(const SentStatements&) = delete;

    // The texts noted so far that start with irPrefix, in order, as UTF-8.
    std::vector<std::string> StartingWith(const std::string& irPrefix) const;
};
}  // namespace statements_support
