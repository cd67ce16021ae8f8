// The answer watch without a server: each connection's socket is one end of
// a socket pair, whose other end plays the server that never answers.
#include "zdb/answerwatch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "tests/support/finishwithin.h"
#include "zdb/odbchandles.h"

namespace
{
using ZDb::AwaitingAnswer;
using ZDb::ConnectionCore;

constexpr int kAnswerSeconds = 1;

class SocketPair
{
public:
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, mEnds.data()), 0); }
    ~SocketPair()
    {
        ::close(mEnds[0]);
        ::close(mEnds[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int Client() const { return mEnds[0]; }
    // Whether a byte still goes both ways: nothing shut the client's end down.
    bool StillOpen() const
    {
        char lByte = 'x';
        return ::send(mEnds[1], &lByte, 1, MSG_NOSIGNAL) == 1 && ::recv(mEnds[0], &lByte, 1, 0) == 1 &&
               ::send(mEnds[0], &lByte, 1, MSG_NOSIGNAL) == 1 && ::recv(mEnds[1], &lByte, 1, 0) == 1;
    }

private:
    std::array<int, 2> mEnds{-1, -1};
};

void Watch(ConnectionCore& irConnection, int iSocket)
{
    irConnection.SetSocket(iSocket);
    irConnection.SetAnswerSeconds(kAnswerSeconds);
}

// The request waits for an answer that never comes; true when the watch cut
// its socket (the read ends without data).
bool WaitIsCut(ConnectionCore& irConnection, int iSocket)
{
    bool lCut = false;
    TestSupport::FinishWithin(TestSupport::kWakeUpBound, "a request without an answer",
                              [&]
                              {
                                  AwaitingAnswer lAwaiting(irConnection);
                                  char lByte = 0;
                                  lCut = ::recv(iSocket, &lByte, 1, 0) == 0;
                              });
    return lCut;
}

TEST(AnswerWatch, ARequestWithoutAnAnswerIsCutAndAnAnsweredOneIsNot)
{
    SocketPair lAnsweredPair, lSilentPair;
    ConnectionCore lAnswered, lSilent;
    Watch(lAnswered, lAnsweredPair.Client());
    Watch(lSilent, lSilentPair.Client());
    for (int lRequest = 0; lRequest < 3; ++lRequest) AwaitingAnswer lAwaiting(lAnswered);

    EXPECT_TRUE(WaitIsCut(lSilent, lSilentPair.Client()));
    EXPECT_TRUE(lAnsweredPair.StillOpen());
    EXPECT_FALSE(lSilentPair.StillOpen());
}

TEST(AnswerWatch, AConnectionMadeAnewIsWatchedOnItsNewSocketOnly)
{
    // A lost connection is made anew on another socket; its old descriptor
    // may be another connection's by then and must never be cut.
    SocketPair lOldPair, lNewPair;
    ConnectionCore lConnection, lUnknownSocket;
    Watch(lConnection, lOldPair.Client());
    {
        AwaitingAnswer lAwaiting(lConnection);
    }
    lConnection.SetSocket(-1);
    // A request on a connection whose socket is not known is not watched.
    Watch(lUnknownSocket, lOldPair.Client());
    {
        AwaitingAnswer lAwaiting(lUnknownSocket);
    }
    lUnknownSocket.SetSocket(-1);
    AwaitingAnswer lUnwatched(lUnknownSocket);

    Watch(lConnection, lNewPair.Client());
    EXPECT_TRUE(WaitIsCut(lConnection, lNewPair.Client()));
    EXPECT_TRUE(lOldPair.StillOpen());
}
}  // namespace
