#include "zdb/answerwatch.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "zdb/odbchandles.h"

namespace ZDb
{
namespace
{
using Clock = std::chrono::steady_clock;

std::atomic<int> gTestLoginSeconds{0};
std::atomic<int> gTestAnswerSeconds{0};

// Connects one at a time, so that the sockets that appear belong to the
// connect in hand.
std::mutex& ConnectMutex()
{
    static std::mutex sMutex;
    return sMutex;
}

// The stream sockets of this process that are connected to a peer.
std::set<int> ConnectedSockets()
{
    std::set<int> lSockets;
    DIR* lpFolder = ::opendir("/proc/self/fd");
    if (!lpFolder) return lSockets;
    while (dirent* lpEntry = ::readdir(lpFolder))
    {
        const int lFd = std::atoi(lpEntry->d_name);
        if (lFd <= 2 || lFd == ::dirfd(lpFolder)) continue;
        struct stat lStat;
        if (::fstat(lFd, &lStat) != 0 || !S_ISSOCK(lStat.st_mode)) continue;
        int lType = 0;
        socklen_t lLength = sizeof lType;
        sockaddr_storage lPeer;
        socklen_t lPeerLength = sizeof lPeer;
        if (::getsockopt(lFd, SOL_SOCKET, SO_TYPE, &lType, &lLength) == 0 && lType == SOCK_STREAM &&
            ::getpeername(lFd, reinterpret_cast<sockaddr*>(&lPeer), &lPeerLength) == 0)
            lSockets.insert(lFd);
    }
    ::closedir(lpFolder);
    return lSockets;
}

// The connections that wait for an answer. Every thread that runs a
// request adds and removes its own; the watcher thread reads. Guarded by
// mMutex. Made once and never destroyed: the watcher may still run while
// the process exits.
class Watcher
{
public:
    static Watcher& Instance()
    {
        static Watcher* spWatcher = new Watcher();
        return *spWatcher;
    }

    long Add(int iSocket, int iSeconds)
    {
        std::lock_guard<std::mutex> lLock(mMutex);
        if (!mStarted)
        {
            std::thread([this] { Watch(); }).detach();
            mStarted = true;
        }
        const long lId = ++mLastId;
        mWaiting.emplace(lId, Waiting_t{iSocket, Clock::now() + std::chrono::seconds(iSeconds)});
        mWake.notify_one();
        return lId;
    }

    void Remove(long iId)
    {
        std::lock_guard<std::mutex> lLock(mMutex);
        mWaiting.erase(iId);
    }

private:
    struct Waiting_t
    {
        int mSocket;
        Clock::time_point mDeadline;
    };

    // The socket of a connection is closed only after its request is
    // removed, and removing takes the lock: under it, a socket listed is
    // still that connection's.
    void Watch()
    {
        std::unique_lock<std::mutex> lLock(mMutex);
        for (;;)
        {
            if (mWaiting.empty())
                mWake.wait(lLock);
            else
                mWake.wait_for(lLock, std::chrono::milliseconds(200));
            const Clock::time_point lNow = Clock::now();
            for (auto lWaiting = mWaiting.begin(); lWaiting != mWaiting.end();)
            {
                if (lWaiting->second.mDeadline > lNow)
                {
                    ++lWaiting;
                    continue;
                }
                ::shutdown(lWaiting->second.mSocket, SHUT_RDWR);
                lWaiting = mWaiting.erase(lWaiting);
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStarted = false;
    long mLastId = 0;
    std::map<long, Waiting_t> mWaiting;
};
}  // namespace

int ConnectAndFindSocket(const std::function<bool()>& irConnect, bool& orConnected)
{
    std::lock_guard<std::mutex> lLock(ConnectMutex());
    const std::set<int> lBefore = ConnectedSockets();
    orConnected = irConnect();
    if (!orConnected) return -1;
    int lNew = -1;
    for (int lFd : ConnectedSockets())
    {
        if (lBefore.count(lFd)) continue;
        if (lNew != -1) return -1;  // more than one: none is known for sure
        lNew = lFd;
    }
    return lNew;
}

AwaitingAnswer::AwaitingAnswer(const ConnectionCore& irConnection)
{
    if (irConnection.Socket() >= 0 && irConnection.AnswerSeconds() > 0)
        mId = Watcher::Instance().Add(irConnection.Socket(), irConnection.AnswerSeconds());
}

AwaitingAnswer::~AwaitingAnswer()
{
    if (mId != 0) Watcher::Instance().Remove(mId);
}

void SetTimeLimitsForTests(int iLoginSeconds, int iAnswerSeconds)
{
    gTestLoginSeconds = iLoginSeconds;
    gTestAnswerSeconds = iAnswerSeconds;
}

int LoginTimeLimit(int iOptionSeconds)
{
    const int lTest = gTestLoginSeconds.load();
    return lTest > 0 ? lTest : iOptionSeconds;
}

int AnswerTimeLimit(int iOptionSeconds)
{
    const int lTest = gTestAnswerSeconds.load();
    return lTest > 0 ? lTest : iOptionSeconds;
}
}  // namespace ZDb
