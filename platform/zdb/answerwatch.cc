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

// How often the watcher looks at the connections it knows; the limits are
// whole seconds.
constexpr std::chrono::milliseconds kLookEvery{200};

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The connections the watcher knows, each with the socket it had when it was
// added. A connection is added by the thread that holds it, at its first
// request on that socket, and removed by that thread before the socket is
// closed or replaced; the watcher thread reads the list. Guarded by mMutex.
// Made once and never destroyed: the watcher may still run while the
// process exits.
class Watcher
{
public:
    static Watcher& Instance()
    {
        static Watcher* spWatcher = new Watcher();
        return *spWatcher;
    }

    void Add(AnswerSlot_t& irSlot, int iSocket)
    {
        std::lock_guard<std::mutex> lLock(mMutex);
        if (!mStarted)
        {
            std::thread([this] { Watch(); }).detach();
            mStarted = true;
        }
        mKnown[&irSlot] = Known_t{iSocket, 0};
        if (mKnown.size() == 1) mWake.notify_one();  // it waits without a time limit while it knows none
    }

    void Remove(AnswerSlot_t& irSlot)
    {
        std::lock_guard<std::mutex> lLock(mMutex);
        mKnown.erase(&irSlot);
    }

private:
    struct Known_t
    {
        int mSocket;
        std::int64_t mCutDeadline;  // the request whose socket was shut down already
    };

    // A socket is closed only after its connection is removed, and removing
    // takes the lock: under it, a socket listed is still that connection's.
    void Watch()
    {
        std::unique_lock<std::mutex> lLock(mMutex);
        for (;;)
        {
            if (mKnown.empty())
                mWake.wait(lLock);
            else
                mWake.wait_for(lLock, kLookEvery);
            const std::int64_t lNow = Now();
            for (auto& [lpSlot, lKnown] : mKnown)
            {
                const std::int64_t lDeadline = lpSlot->mDeadline.load(std::memory_order_relaxed);
                if (lDeadline == 0 || lDeadline > lNow || lDeadline == lKnown.mCutDeadline) continue;
                ::shutdown(lKnown.mSocket, SHUT_RDWR);
                lKnown.mCutDeadline = lDeadline;
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStarted = false;
    std::map<AnswerSlot_t*, Known_t> mKnown;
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

void StopWatching(AnswerSlot_t& irSlot)
{
    if (!irSlot.mKnown) return;
    Watcher::Instance().Remove(irSlot);
    irSlot.mKnown = false;
    irSlot.mDeadline.store(0, std::memory_order_relaxed);
}

AwaitingAnswer::AwaitingAnswer(ConnectionCore& irConnection)
{
    if (irConnection.Socket() < 0 || irConnection.AnswerSeconds() <= 0) return;
    AnswerSlot_t& lSlot = irConnection.AnswerSlot();
    if (!lSlot.mKnown)
    {
        Watcher::Instance().Add(lSlot, irConnection.Socket());
        lSlot.mKnown = true;
    }
    mpSlot = &lSlot;
    mOuterDeadline = lSlot.mDeadline.load(std::memory_order_relaxed);
    const std::int64_t lDeadline =
        Now() + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::seconds(irConnection.AnswerSeconds()))
                    .count();
    lSlot.mDeadline.store(lDeadline, std::memory_order_relaxed);
}

AwaitingAnswer::~AwaitingAnswer()
{
    if (mpSlot) mpSlot->mDeadline.store(mOuterDeadline, std::memory_order_relaxed);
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
