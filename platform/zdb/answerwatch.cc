#include "zdb/answerwatch.h"

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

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

// The sockets of this process: descriptor and the socket's inode, read from
// the links of /proc/self/fd (nothing touches the descriptors themselves,
// which other threads may close meanwhile). A descriptor number reused for
// another socket has another inode.
std::set<std::pair<int, std::string>> Sockets()
{
    std::set<std::pair<int, std::string>> lSockets;
    DIR* lpFolder = ::opendir("/proc/self/fd");
    if (!lpFolder) return lSockets;
    while (dirent* lpEntry = ::readdir(lpFolder))
    {
        if (lpEntry->d_name[0] < '0' || lpEntry->d_name[0] > '9') continue;
        char lTarget[64];
        const std::string lPath = std::string("/proc/self/fd/") + lpEntry->d_name;
        const ssize_t lLength = ::readlink(lPath.c_str(), lTarget, sizeof lTarget - 1);
        if (lLength <= 0) continue;
        const std::string lLink(lTarget, static_cast<std::size_t>(lLength));
        if (lLink.rfind("socket:", 0) == 0) lSockets.emplace(std::atoi(lpEntry->d_name), lLink);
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
    const std::set<std::pair<int, std::string>> lBefore = Sockets();
    orConnected = irConnect();
    if (!orConnected) return -1;
    int lNew = -1;
    for (const std::pair<int, std::string>& lSocket : Sockets())
    {
        if (lBefore.count(lSocket)) continue;
        if (lNew != -1) return -1;  // more than one: none is known for sure
        lNew = lSocket.first;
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
