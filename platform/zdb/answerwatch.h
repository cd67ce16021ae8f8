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
//
// A request costs the clock and two stores into its connection's slot: it
// takes no lock, makes nothing and wakes no thread. The watcher learns of a
// connection at its first request and looks at the slots of the ones it
// knows every fifth of a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ZDb
{
class ConnectionCore;

// The watch's part of one connection, kept in its ConnectionCore. The
// deadline is written by the thread that holds the connection and read by
// the watcher thread; mKnown is the holding thread's alone.
struct AnswerSlot_t
{
    std::atomic<std::int64_t> mDeadline{0};  // steady clock, nanoseconds; 0 while no request waits
    bool mKnown = false;                     // the watcher has it, with the socket of that time
};

// Takes a connection out of the watch; called before its socket is closed
// or replaced, so that the watcher never touches that socket again.
void StopWatching(AnswerSlot_t& irSlot);

// Runs irConnect (which opens the driver's connection) with no other
// connect of the process at the same time, and gives the one socket that
// appeared meanwhile; -1 when none or more than one did.
int ConnectAndFindSocket(const std::function<bool()>& irConnect, bool& orConnected);

// While it lives, the connection waits for an answer.
class AwaitingAnswer
{
public:
    explicit AwaitingAnswer(ConnectionCore& irConnection);
    ~AwaitingAnswer();
    AwaitingAnswer(const AwaitingAnswer&) = delete;
    AwaitingAnswer& operator=(const AwaitingAnswer&) = delete;

private:
    AnswerSlot_t* mpSlot = nullptr;   // null: not watched
    std::int64_t mOuterDeadline = 0;  // the deadline of a request around this one
};

// For tests: time limits in seconds that take the place of the options'
// values (0 keeps the option's); set before any connection is made.
void SetTimeLimitsForTests(int iLoginSeconds, int iAnswerSeconds);
int LoginTimeLimit(int iOptionSeconds);
int AnswerTimeLimit(int iOptionSeconds);
}  // namespace ZDb
