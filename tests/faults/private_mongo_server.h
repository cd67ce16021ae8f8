// A MongoDB test server of one fault test alone, started with the test
// server's own switches and stopped (if still there) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace FaultTest
{
class PrivateMongoServer
{
public:
    // irFlags: switches of tests/mongo-server/server.js.
    explicit PrivateMongoServer(const std::string& irFolder, const std::vector<std::string>& irFlags = {});
    ~PrivateMongoServer();
    PrivateMongoServer(const PrivateMongoServer&) = delete;
    PrivateMongoServer& operator=(const PrivateMongoServer&) = delete;

    bool IsRunning() const { return mPid > 0 && !mPort.empty(); }
    std::string Address() const { return "127.0.0.1:" + mPort; }
    // What a test says when it cannot start one.
    static std::string WhyNotRunning();

    // SIGKILL, then wait until the process is gone.
    void Kill() const;
    // SIGUSR2: from now on the server answers nothing and closes nothing.
    void Freeze() const;

private:
    TestSupport::ProcessResult Script(const std::string& irAction, const std::vector<std::string>& irFlags) const;
    bool IsZombie() const;

    std::string mFolder;
    std::string mPort;
    pid_t mPid = 0;
};
}  // namespace FaultTest
