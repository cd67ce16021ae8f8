#include "tests/statements/sentstatements.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <mutex>

#include "tests/support/sqlservers.h"

namespace
{
std::mutex gSentMutex;           // guards the two below
bool gRecording = false;         // a SentStatements exists
std::vector<std::string> gSent;  // the texts noted while it does

using ExecDirectW = SQLRETURN (*)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);

void Note(const SQLWCHAR* ipText, SQLINTEGER iLength)
{
    std::lock_guard<std::mutex> lLock(gSentMutex);
    if (!gRecording || ipText == nullptr) return;
    ZBase::SQLWString lText;
    for (SQLINTEGER i = 0; iLength == SQL_NTS ? ipText[i] != 0 : i < iLength; ++i)
        lText.push_back(static_cast<char16_t>(ipText[i]));
    gSent.push_back(TestSupport::Utf8(lText));
}
}  // namespace

extern "C" SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT iStatement, SQLWCHAR* ipText, SQLINTEGER iLength)
{
    static const ExecDirectW spDriverManager = reinterpret_cast<ExecDirectW>(dlsym(RTLD_NEXT, "SQLExecDirectW"));
    Note(ipText, iLength);
    return spDriverManager ? spDriverManager(iStatement, ipText, iLength) : SQL_ERROR;
}

namespace statements_support
{
SentStatements::SentStatements()
{
    std::lock_guard<std::mutex> lLock(gSentMutex);
    gRecording = true;
    gSent.clear();
}

SentStatements::~SentStatements()
{
    std::lock_guard<std::mutex> lLock(gSentMutex);
    gRecording = false;
    gSent.clear();
}

std::vector<std::string> SentStatements::StartingWith(const std::string& irPrefix) const
{
    std::lock_guard<std::mutex> lLock(gSentMutex);
    std::vector<std::string> lTexts;
    for (const std::string& lText : gSent)
        if (lText.starts_with(irPrefix)) lTexts.push_back(lText);
    return lTexts;
}
}  // namespace statements_support
