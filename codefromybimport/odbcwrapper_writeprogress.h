// How far one write (the rows of a buffered INSERT or UPDATE batch, or of a
// COPY) has come over the attempts of the retry pattern. The attempts share
// it, so that a retry goes on after the statements that went through, and
// first settles the statement whose answer a lost connection swallowed.
#pragma once

#include <cstdint>
#include <functional>

namespace ZSQLTEST
{
class ODBCWrapper;

// What became of a statement whose answer was lost.
enum class Outcome
{
    Applied,     // it took effect: not to be run again
    NotApplied,  // it did not: it runs again
    Unknown,     // the database cannot say: not run again, its rows are reported as not written
};

// Finds out, on a working connection of the wrapper, what became of one lost
// statement. Throws what a statement throws; a question whose asking threw
// (a connection lost again) is asked again by the next attempt.
using OutcomeQuestion = std::function<Outcome(ODBCWrapper&)>;
// The question of a run lost before it wrote anything (while it opened its
// transaction, say): it runs again at once, and is never kept open.
Outcome NothingWrittenYet(ODBCWrapper& irWrapper);
bool IsNothingWrittenYet(const OutcomeQuestion& irQuestion);

struct WriteProgress_t
{
    // The rows before this one are settled: written, or reported as not written.
    std::uint32_t mRowsDone = 0;
    // A statement whose answer was lost and whose outcome is still to be
    // found out; its rows run from mRowsDone to mDoubtfulRowsEnd.
    OutcomeQuestion mOpenQuestion;
    std::uint32_t mDoubtfulRowsEnd = 0;
};
}  // namespace ZSQLTEST
