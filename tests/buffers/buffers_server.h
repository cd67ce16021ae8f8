// The fixture of the server tests of the copy loads, buffers, retries and
// the final flush: copy folders of the test servers, the pool, and the
// connection layer's buffers put back at the end.
#pragma once

#include <string>

#include "codefromybimport/odbcwrapper_poolstate.h"
#include "tests/buffers/buffers_support.h"
#include "tests/support/sqlservers.h"

namespace buffers_support
{
class BufferServerTest : public TestSupport::ServerTest
{
protected:
    // Copy files go to KESTRUM_COPY_DIR, which the server also reads them
    // from; the test skips without it.
    void SetUp() override;
    void TearDown() override;

    // The pool with the server's own database type, or with iType.
    void InitPool(int iCount, const std::string& irConnectionString);
    void InitPool(int iCount) { InitPool(iCount, ConnectionString()); }
    void InitPool(int iCount, const std::string& irConnectionString, ZDb::DATABASE_TYPE iType);
    // Kills the session of the pool's one wrapper (of the login of
    // irConnectionString) and waits until the server has ended it.
    void KillThePooledSession(const std::string& irConnectionString);

    std::wstring WideQuoted(const std::string& irTable) const { return Wide(Quoted(irTable)); }
    long long CountRows(const std::string& irTable);
    // Files of this process in the copy folder and in the private temporary directory.
    std::vector<std::string> LeftoverFiles() const;

    // A login limited to iMaxConnections sessions that may write to the
    // tables, with copy files too; returns its connection string.
    std::string CreateLoginFor(int iMaxConnections, const std::vector<std::string>& irTables);
    // Waits until the login holds at most iCount sessions on the server.
    void WaitForSessionsAtMost(const std::string& irConnectionString, int iCount);
    // For a login of one session: a pool of one wrapper whose session is
    // killed, and another session in the login's one slot, so that neither a
    // reconnection nor a new connection can be made until FreeTheSlot.
    void BlockThePool(const std::string& irConnectionString);
    void FreeTheSlot(const std::string& irConnectionString);
    // A function made for the test and dropped at its end.
    void CreateFunction(const std::string& irName, const std::string& irDefinition);

    // The process's one wrapper of the pool: its server session.
    std::string PooledSessionId();

    RetryPauses mPauses;
    LogCapture mLog;
    PrivateTemporaryDirectory mTemporary;
    std::string mCopyFolder;  // ends with "/"

private:
    std::wstring mSavedRemotePath;
    std::wstring mSavedCopyPath;
    std::vector<std::string> mFunctions;
    TestSupport::DbPtr<ZDb::Connection> mOccupantPtr;
};
}  // namespace buffers_support
