// Bounds the wait for a server that stops answering without closing its
// connections (a frozen host, a network black hole): the kernel keeps the
// connection open and the driver would wait on it for ever. Internal.
//
// At connect, the login time-out (the manager's option) bounds the login,
// and the socket the driver opened is noted. While a request waits for its
// answer (an execution, a fetch, the end of a transaction), the connection
// is watched; one that has had no answer after its answer time limit (the
// connection's option) has its socket shut down by the watcher, so that the
// driver's wait ends with a lost connection.
#pragma once

#include <functional>

namespace ZDb
{
class ConnectionCore;

// Runs irConnect (which opens the driver's connection) with no other
// connect of the process at the same time, and gives the one socket that
// appeared meanwhile; -1 when none or more than one did.
int ConnectAndFindSocket(const std::function<bool()>& irConnect, bool& orConnected);

// While it lives, the connection waits for an answer.
class AwaitingAnswer
{
public:
    explicit AwaitingAnswer(const ConnectionCore& irConnection);
    ~AwaitingAnswer();
    AwaitingAnswer(const AwaitingAnswer&) = delete;
    AwaitingAnswer& operator=(const AwaitingAnswer&) = delete;

private:
    long mId = 0;  // 0: not watched
};

// For tests: time limits in seconds that take the place of the options'
// values (0 keeps the option's); set before any connection is made.
void SetTimeLimitsForTests(int iLoginSeconds, int iAnswerSeconds);
int LoginTimeLimit(int iOptionSeconds);
int AnswerTimeLimit(int iOptionSeconds);
}  // namespace ZDb
