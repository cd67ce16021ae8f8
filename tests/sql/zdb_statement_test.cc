// The database library against the real servers: texts with several
// statements, results as tables, parameter queries and prepared statements,
// and what a failure says.
#include "common/base/defines/smartptri.h"
#include "tests/support/sqlservers.h"
#include "zbase/textconversion.h"
#include "zdb/compositetable.h"
#include "zdb/tablefactory.h"

using namespace TestSupport;

namespace
{
class ZdbStatementTest : public ServerTest
{
protected:
    // A table of text columns with the given rows (nullptr is NULL).
    static ZBase::SmartPtrI<ZDb::Table> Rows(const std::vector<std::vector<const char*>>& irRows, int iColumns)
    {
        DbPtr<ZDb::TableFactory> lFactoryPtr(ZDb::CreateTableFactory());
        for (int i = 0; i < iColumns; ++i) lFactoryPtr->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, L"c", 1);
        lFactoryPtr->Allocate(static_cast<std::uint32_t>(irRows.size()), 0, 0);
        for (std::uint32_t lRow = 0; lRow < irRows.size(); ++lRow)
            for (int lColumn = 0; lColumn < iColumns; ++lColumn)
                if (irRows[lRow][lColumn])
                    ZDb::FillCellData(lFactoryPtr.Get(), lColumn, lRow, Sql(irRows[lRow][lColumn]),
                                      ZDataType::Variant::DT_WSTRING);
        return ZBase::SmartPtrI<ZDb::Table>(lFactoryPtr->CreateTable());
    }

    static std::string Displayable(const ZDb::Error& irError)
    {
        return ZBase::WideCharToUTF8(irError.GetCompleteDisplayableError().str()).str();
    }
};
KESTRUM_ON_BOTH_SERVERS(ZdbStatementTest);

// Non-ASCII text in every plane the drivers must carry.
const char* const kWideText = "Grüße, 漢字, \xF0\x9F\x98\x80";
}  // namespace

TEST_P(ZdbStatementTest, ATextOfSeveralStatementsRunsThemAllAndReportsTheFirstFailure)
{
    std::string lTable = UniqueName("multi");
    CreateTable(lTable, "(a integer primary key, b varchar(40))");
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    DbPtr<ZDb::Statement> lStatementPtr(lConnectionPtr->CreateStatement());
    ZDb::Error lError;
    std::string lInsert = "insert into " + Quoted(lTable) + " values ";
    ASSERT_EQ(lStatementPtr->ExecDirect(lError, Sql(lInsert + "(1, 'x'); " + lInsert + "(2, 'y'); " + "update " +
                                                    Quoted(lTable) + " set b = 'z' where a = 2; ")),
              ZDb::STATUS_SUCCESS)
        << Displayable(lError);
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr = Query("select a, b from " + Quoted(lTable) + " order by a");
    ASSERT_EQ(lRowsPtr->GetRowCount(), 2u);
    EXPECT_EQ(Text(lRowsPtr, 1, 1), "z");

    // The second statement fails (duplicate key): the status says so.
    lStatementPtr->Close();
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql(lInsert + "(3, 'x'); " + lInsert + "(1, 'dup'); ")),
              ZDb::STATUS_FAILURE);
    EXPECT_EQ(lError.GetErrorType(), ZDb::Error::ERROR_TYPE_STATEMENT) << Displayable(lError);
    EXPECT_EQ(lError.GetInterpretedError(), ZDb::Error::INTERPRETED_ERROR_NONE);

    // An UPDATE that touches no row is no failure.
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql("update " + Quoted(lTable) + " set b = 'n' where a = 99")),
              ZDb::STATUS_SUCCESS)
        << Displayable(lError);
}

TEST_P(ZdbStatementTest, ResultsArriveAsTextCellsWithNulls)
{
    std::string lTable = UniqueName("result");
    CreateTable(lTable, "(a integer, b varchar(40), c numeric(10,2))");
    Execute("insert into " + Quoted(lTable) + " values (1, '" + kWideText + "', 2.5), (2, NULL, NULL)");
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    DbPtr<ZDb::Statement> lStatementPtr(lConnectionPtr->CreateStatement());
    ZDb::Error lError;
    ASSERT_EQ(lStatementPtr->ExecDirect(lError, Sql("select a, b, c from " + Quoted(lTable) + " order by a")),
              ZDb::STATUS_SUCCESS);
    DbPtr<ZDb::Result> lResultPtr;
    ASSERT_EQ(lStatementPtr->GetResult(lError, &lResultPtr), ZDb::STATUS_SUCCESS);
    ASSERT_EQ(lResultPtr->Fetch(lError, 0), ZDb::STATUS_SUCCESS);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lResultPtr->GetTable());
    ASSERT_EQ(lTablePtr->GetRowCount(), 2u);
    ASSERT_EQ(lTablePtr->GetColumnCount(), 3u);
    EXPECT_EQ(Text(lTablePtr, 0, 0), "1");
    EXPECT_EQ(Text(lTablePtr, 1, 0), kWideText);
    EXPECT_EQ(Text(lTablePtr, 2, 0), "2.50");
    EXPECT_TRUE(lTablePtr->GetCell(1, 1).IsNull());
    ZDataType::Variant lValue = lTablePtr->GetCell(0, 1);
    EXPECT_EQ(lValue.ToInt64(), 2);

    // A cursor over a fresh execution, then the end of its rows.
    lStatementPtr->Close();
    ASSERT_EQ(lStatementPtr->ExecDirect(lError, Sql("select a from " + Quoted(lTable) + " where a > 100")),
              ZDb::STATUS_SUCCESS);
    DbPtr<ZDb::Result> lEmptyPtr;
    ASSERT_EQ(lStatementPtr->GetResult(lError, &lEmptyPtr), ZDb::STATUS_SUCCESS);
    DbPtr<ZDb::Cursor> lCursorPtr(lEmptyPtr->GetCursor());
    EXPECT_EQ(lCursorPtr->Next(lError), ZDb::STATUS_CURSOR_FAILURE);
    EXPECT_EQ(lCursorPtr->First(lError), ZDb::STATUS_END_OF_ROWS);
    EXPECT_EQ(lCursorPtr->Next(lError), ZDb::STATUS_END_OF_ROWS);
}

TEST_P(ZdbStatementTest, AParamQueryWritesEveryRowOfATable)
{
    std::string lTable = UniqueName("params");
    CreateTable(lTable, "(a integer primary key, b varchar(40), c numeric(10,2), d date)");
    // More rows than one parameter array takes, from a composite table.
    ZBase::SmartPtrI<ZDb::CompositeTable> lCompositePtr(ZDb::CreateCompositeTable(nullptr));
    std::vector<std::string> lTexts;
    lTexts.reserve(2700);  // the rows point into it
    for (int lPart = 0; lPart < 3; ++lPart)
    {
        std::vector<std::vector<const char*>> lRows;
        for (int i = 0; i < 900; ++i)
        {
            int lKey = lPart * 900 + i;
            lTexts.push_back(std::to_string(lKey));
            const char* lpcKey = lTexts.back().c_str();
            lRows.push_back({lpcKey, lKey % 7 == 0 ? nullptr : kWideText, lKey % 2 ? "-1.25" : nullptr, "2111-11-11"});
        }
        EXPECT_TRUE(lCompositePtr->AddTable(Rows(lRows, 4)));
    }
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    DbPtr<ZDb::ParamQuery> lQueryPtr(lConnectionPtr->CreateParamQuery());
    ZDb::Error lError;
    ASSERT_EQ(lQueryPtr->Execute(lError, Sql("insert into " + Quoted(lTable) + " (a, b, c, d) values (?, ?, ?, ?)"),
                                 lCompositePtr.Get()),
              ZDb::STATUS_SUCCESS)
        << Displayable(lError);
    ZBase::SmartPtrI<ZDb::Table> lCountsPtr =
        Query("select count(*), count(b), count(c), min(b), max(d) from " + Quoted(lTable));
    EXPECT_EQ(Text(lCountsPtr, 0, 0), "2700");
    EXPECT_EQ(Text(lCountsPtr, 1, 0), std::to_string(2700 - (2700 + 6) / 7));
    EXPECT_EQ(Text(lCountsPtr, 2, 0), "1350");
    EXPECT_EQ(Text(lCountsPtr, 3, 0), kWideText);
    EXPECT_EQ(Text(lCountsPtr, 4, 0), "2111-11-11");

    // A row that breaks a key fails the call.
    DbPtr<ZDb::ParamQuery> lDuplicatePtr(lConnectionPtr->CreateParamQuery());
    EXPECT_EQ(lDuplicatePtr->Execute(lError, Sql("insert into " + Quoted(lTable) + " (a, b) values (?, ?)"),
                                     Rows({{"5000", "new"}, {"1", "dup"}}, 2).Get()),
              ZDb::STATUS_FAILURE);
    EXPECT_EQ(lError.GetErrorType(), ZDb::Error::ERROR_TYPE_STATEMENT) << Displayable(lError);
    EXPECT_EQ(lError.GetSqlState().substr(0, 2), "23") << Displayable(lError);
    // A table without rows runs nothing.
    EXPECT_EQ(lDuplicatePtr->Execute(lError, Sql("no statement at all"), Rows({}, 2).Get()), ZDb::STATUS_SUCCESS);
}

// Statements that run one after the other on a connection share handles
// where that is safe: a handle given back by a plain statement serves the
// next one, and one whose parameter arrays pointed into a finished call's
// buffers is not handed on.
TEST_P(ZdbStatementTest, StatementsInTurnOnAConnectionEachRunAsOnAFreshHandle)
{
    std::string lTable = UniqueName("turns");
    CreateTable(lTable, "(a integer, b varchar(40))");
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    ZDb::Error lError;
    const std::string lInsert = "insert into " + Quoted(lTable) + " (a, b) values ";
    for (int lTurn = 0; lTurn < 3; ++lTurn)
    {
        {
            // Left with an open result, which the next statement must not see.
            DbPtr<ZDb::Statement> lQueryPtr(lConnectionPtr->CreateStatement());
            ASSERT_EQ(lQueryPtr->ExecDirect(lError, Sql("select a from " + Quoted(lTable))), ZDb::STATUS_SUCCESS)
                << Displayable(lError);
        }
        {
            DbPtr<ZDb::ParamQuery> lArrayPtr(lConnectionPtr->CreateParamQuery());
            ASSERT_EQ(lArrayPtr->Execute(lError, Sql(lInsert + "(?, ?)"), Rows({{"1", "x"}, {"2", "y"}}, 2).Get()),
                      ZDb::STATUS_SUCCESS)
                << Displayable(lError);
        }
        DbPtr<ZDb::Statement> lPlainPtr(lConnectionPtr->CreateStatement());
        ASSERT_EQ(lPlainPtr->ExecDirect(lError, Sql(lInsert + "(3, 'z')")), ZDb::STATUS_SUCCESS) << Displayable(lError);
    }
    ZBase::SmartPtrI<ZDb::Table> lCountsPtr = Query("select count(*), sum(a) from " + Quoted(lTable));
    EXPECT_EQ(Text(lCountsPtr, 0, 0), "9");
    EXPECT_EQ(Text(lCountsPtr, 1, 0), "18");
}

TEST_P(ZdbStatementTest, PreparedStatementsBindValuesAndTableRows)
{
    std::string lTable = UniqueName("prepared");
    CreateTable(lTable, "(a integer, b varchar(40))");
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    ZDb::Error lError;
    {
        DbPtr<ZDb::PreparedStatement> lInsertPtr(
            lConnectionPtr->CreatePreparedStatement(Sql("insert into " + Quoted(lTable) + " values (?, ?)")));
        lInsertPtr->SetOption(5000);
        ASSERT_EQ(lInsertPtr->Prepare(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
        lInsertPtr->BindTable(Rows({{"7", kWideText}}, 2).Get());
        ASSERT_EQ(lInsertPtr->Execute(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
        lInsertPtr->BindParameters({ZDataType::Variant(8), ZDataType::Variant()});
        ASSERT_EQ(lInsertPtr->Execute(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
    }
    DbPtr<ZDb::PreparedStatement> lSelectPtr(
        lConnectionPtr->CreatePreparedStatement(Sql("select b from " + Quoted(lTable) + " where a = ?")));
    ASSERT_EQ(lSelectPtr->Prepare(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
    const struct
    {
        int mKey;
        const char* mExpected;
    } lCases[] = {{7, kWideText}, {8, "<NULL>"}, {9, "<no cell>"}};
    for (const auto& lCase : lCases)
    {
        lSelectPtr->BindParameters({ZDataType::Variant(lCase.mKey)});
        ASSERT_EQ(lSelectPtr->Execute(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
        DbPtr<ZDb::Result> lResultPtr;
        ASSERT_EQ(lSelectPtr->GetResult(lError, &lResultPtr), ZDb::STATUS_SUCCESS);
        ASSERT_EQ(lResultPtr->Fetch(lError, 0), ZDb::STATUS_SUCCESS);
        EXPECT_EQ(Text(ZBase::SmartPtrI<ZDb::Table>(lResultPtr->GetTable()), 0, 0), lCase.mExpected) << lCase.mKey;
    }
}

TEST_P(ZdbStatementTest, FailuresAreClassifiedAndNeverShowThePassword)
{
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    DbPtr<ZDb::Statement> lStatementPtr(lConnectionPtr->CreateStatement());
    ZDb::Error lError;
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql("selec 1")), ZDb::STATUS_FAILURE);
    EXPECT_EQ(lError.GetErrorType(), ZDb::Error::ERROR_TYPE_STATEMENT) << Displayable(lError);
    EXPECT_EQ(lError.GetSqlState().substr(0, 2), "42") << Displayable(lError);
    EXPECT_NE(Displayable(lError).find("SQLExecDirect failed: [" + lError.GetSqlState() + "]"), std::string::npos);

    // A refused login.
    std::string lWrongPassword = "wrong-pw-" + UniqueName("x");
    DbPtr<ZDb::ConnectionDefinitionFactory> lFactoryPtr(ZDb::CreateConnectionDefinitionFactory(
        Sql(WithAttribute(ConnectionString(), "Pwd", lWrongPassword)), Server().mDBType, 3));
    DbPtr<ZDb::Connection> lRefusedPtr(
        ZDb::ConnectionManagerInstance()->CreateConnection(lFactoryPtr->CreateConnectionDefinition()));
    EXPECT_EQ(lRefusedPtr->Connect(lError), ZDb::STATUS_FAILURE);
    EXPECT_FALSE(lRefusedPtr->IsConnected());
    EXPECT_EQ(Displayable(lError).find(lWrongPassword), std::string::npos) << Displayable(lError);
    EXPECT_FALSE(Displayable(lError).empty());
    // Its statements fail as on a lost connection.
    DbPtr<ZDb::Statement> lNoStatementPtr(lRefusedPtr->CreateStatement());
    EXPECT_EQ(lNoStatementPtr->ExecDirect(lError, Sql("select 1")), ZDb::STATUS_FAILURE);
    EXPECT_EQ(lError.GetInterpretedError(), ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST);
}

TEST_P(ZdbStatementTest, TheMariaDBDriverKeepsTheCodesOfAFailureOnlyForTheFirstStatementOfAText)
{
    // Why a "mysql" XA INSERT leads its text instead of following its XA
    // START there: the driver reports the failure of any later statement as
    // HY000 without a native code, and a deadlock would no longer be told
    // from a refusal. Should the first case ever give 23000 and 1062, the
    // two texts could become one.
    if (Server().mIsPostgres)
    {
        GTEST_SKIP() << "MariaDB Connector/ODBC only";
    }
    const std::string lTable = UniqueName("codes");
    CreateTable(lTable, "(a integer primary key)");
    Execute("insert into " + Quoted(lTable) + " values (1)");
    const std::string lDuplicate = "insert into " + Quoted(lTable) + " values (1)";
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    DbPtr<ZDb::Statement> lStatementPtr(lConnectionPtr->CreateStatement());
    ZDb::Error lError;
    struct Case_t
    {
        bool mStartInTheText;  // XA START leads the INSERT's text, else it runs on its own before
        const char* mSqlState;
        long mNativeError;
    };
    for (const Case_t& lCase : {Case_t{true, "HY000", 0}, Case_t{false, "23000", 1062}})
    {
        const std::string lXid = "'" + UniqueName("codes") + "'";
        const std::string lStart = "xa start " + lXid;
        std::string lText = lDuplicate + "; xa end " + lXid + "; xa prepare " + lXid;
        if (lCase.mStartInTheText)
            lText = lStart + "; " + lText;
        else
            ASSERT_EQ(lStatementPtr->ExecDirect(lError, Sql(lStart)), ZDb::STATUS_SUCCESS) << Displayable(lError);
        EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql(lText)), ZDb::STATUS_FAILURE) << lText;
        EXPECT_EQ(lError.GetSqlState(), lCase.mSqlState) << Displayable(lError);
        EXPECT_EQ(lError.GetNativeError(), lCase.mNativeError) << Displayable(lError);
        EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql("xa end " + lXid)), ZDb::STATUS_SUCCESS) << Displayable(lError);
        EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql("xa rollback " + lXid)), ZDb::STATUS_SUCCESS)
            << Displayable(lError);
    }
}

TEST_P(ZdbStatementTest, AKilledSessionIsALostConnectionAndTheConnectionOpensAgain)
{
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    std::string lSession = SessionId(*lConnectionPtr);
    KillSession(lSession);
    DbPtr<ZDb::Statement> lStatementPtr(lConnectionPtr->CreateStatement());
    ZDb::Error lError;
    ASSERT_EQ(lStatementPtr->ExecDirect(lError, Sql("select 1")), ZDb::STATUS_FAILURE);
    EXPECT_EQ(lError.GetInterpretedError(), ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST) << Displayable(lError);
    EXPECT_EQ(lError.GetErrorType(), ZDb::Error::ERROR_TYPE_CONNECTION) << Displayable(lError);

    lConnectionPtr->ResetConnection();
    lConnectionPtr->Disconnect();
    ASSERT_EQ(lConnectionPtr->Connect(lError), ZDb::STATUS_SUCCESS) << Displayable(lError);
    // The old statement was freed with the reset; it runs again on a new handle.
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql("select 1")), ZDb::STATUS_SUCCESS) << Displayable(lError);
    EXPECT_NE(SessionId(*lConnectionPtr), lSession);
}

TEST_P(ZdbStatementTest, TheDriverNamesItsIdentifierQuote)
{
    DbPtr<ZDb::Connection> lConnectionPtr(Open());
    EXPECT_EQ(lConnectionPtr->GetIdentifierQuote(), Server().mIsPostgres ? u'"' : u'`');
    lConnectionPtr->Disconnect();
    EXPECT_EQ(lConnectionPtr->GetIdentifierQuote(), u' ');
}
