// Execute and Query on the real servers: the values go in by the number
// flags, the rows read back, the costs, and a killed session.
#include "codefromybimport/ybexception.h"
#include "tests/statements/statements_support.h"

using namespace TestSupport;
using namespace statements_support;
using ZDataType::Variant;

namespace
{
class StatementsTest : public WrapperTest
{
protected:
    // A statement that takes 20 ms on the server and then succeeds, fails,
    // or fails with a transient error (which the error check throws).
    std::wstring SleepThen(const char* ipcEnd)
    {
        std::string lEnd = ipcEnd;
        if (Server().mIsPostgres)
        {
            std::string lRaise = lEnd == "succeed" ? ""
                                 : lEnd == "fail"  ? " RAISE EXCEPTION 'planned failure';"
                                                   : " RAISE EXCEPTION USING ERRCODE = '40001';";
            return Wide("DO $$ BEGIN PERFORM pg_sleep(0.02);" + lRaise + " END $$");
        }
        std::string lSignal = lEnd == "succeed" ? ""
                              : lEnd == "fail"  ? " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planned failure';"
                                                : " SIGNAL SQLSTATE '40001';";
        return Wide("BEGIN NOT ATOMIC DO SLEEP(0.02);" + lSignal + " END");
    }
};
KESTRUM_ON_BOTH_SERVERS(StatementsTest);
}  // namespace

TEST_P(StatementsTest, ExecutePutsTheValuesInByTheirFlags)
{
    std::string lTable = UniqueName("exec");
    CreateTable(lTable, "(a integer, b integer, c varchar(40))");
    const std::wstring lInsert = Wide("insert into " + Quoted(lTable) + " (a, b, c) values (?, ?, ?)");
    struct Case_t
    {
        std::vector<Variant> mValues;
        std::vector<bool> mFlags;
    };
    std::vector<Case_t> lCases = {
        {{Variant(5), Variant(""), Variant("it's a ? \\ 'x'")}, {true, true, false}},
        {{Variant(6), Variant(""), Variant("")}, {true, true, false}},
        {{Variant("7"), Variant("-8"), Variant("'); drop table t; --")}, {true, true, false}},
    };
    for (Case_t& lCase : lCases)
    {
        Wrapper().SetNumberFlags(lCase.mFlags);
        EXPECT_TRUE(Wrapper().Execute(lInsert.c_str(), lCase.mValues));
    }
    EXPECT_EQ(Rows("select a, b, c from " + Quoted(lTable) + " order by a"),
              (std::vector<std::string>{"5|<NULL>|it's a ? \\ 'x'", "6|<NULL>|", "7|-8|'); drop table t; --"}));
}

TEST_P(StatementsTest, QueryHandsOverTheRowsAndAFailureLeavesTheHolderAsItWas)
{
    std::string lTable = UniqueName("query");
    CreateTable(lTable, "(a integer, c varchar(40))");
    Execute("insert into " + Quoted(lTable) + " values (1, 'one'), (2, 'two'), (3, 'th''ree')");

    std::vector<Variant> lParameters = {Variant(2)};
    Wrapper().SetNumberFlags({true});
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    ASSERT_TRUE(Wrapper().Query(Wide("select c from " + Quoted(lTable) + " where a >= ? order by a").c_str(),
                                lParameters, lResultPtr, 0, false));
    ASSERT_FALSE(lResultPtr.IsNull());
    ASSERT_EQ(lResultPtr->GetRowCount(), 2u);
    EXPECT_EQ(Text(lResultPtr, 0, 0), "two");
    EXPECT_EQ(Text(lResultPtr, 0, 1), "th'ree");

    ZBase::SmartPtrI<ZDb::Table> lBeforePtr = MakeRows({"x"}, {{"kept"}});
    ZBase::SmartPtrI<ZDb::Table> lHolderPtr = lBeforePtr;
    std::vector<Variant> lNone;
    Wrapper().SetNumberFlags({});
    EXPECT_FALSE(
        Wrapper().Query(Wide("select * from " + Quoted(UniqueName("missing"))).c_str(), lNone, lHolderPtr, 0, false));
    EXPECT_EQ(lHolderPtr.Get(), lBeforePtr.Get());
}

TEST_P(StatementsTest, TheOtherTypesBindTheParameters)
{
    std::string lTable = UniqueName("bound");
    CreateTable(lTable, "(a integer, c varchar(40))");
    ConnectWrapper(ZDb::DBTypeOther);
    std::vector<Variant> lValues = {Variant(7), Variant("it's ? \\")};
    Wrapper().SetNumberFlags({true, false});
    EXPECT_TRUE(Wrapper().Execute(Wide("insert into " + Quoted(lTable) + " (a, c) values (?, ?)").c_str(), lValues));
    std::vector<Variant> lKey = {Variant(7)};
    Wrapper().SetNumberFlags({true});
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    ASSERT_TRUE(
        Wrapper().Query(Wide("select c from " + Quoted(lTable) + " where a = ?").c_str(), lKey, lResultPtr, 0, false));
    EXPECT_EQ(Text(lResultPtr, 0, 0), "it's ? \\");
    // The text road on request.
    ASSERT_TRUE(
        Wrapper().Query(Wide("select c from " + Quoted(lTable) + " where a = ?").c_str(), lKey, lResultPtr, 0, true));
    EXPECT_EQ(Text(lResultPtr, 0, 0), "it's ? \\");
}

TEST_P(StatementsTest, ExecuteAndQueryCountTheirTimeUnlessTheErrorCheckThrows)
{
    std::vector<Variant> lNone;
    Wrapper().SetNumberFlags({});
    std::int32_t lOther = Wrapper().GetOtherCost();
    EXPECT_TRUE(Wrapper().Execute(SleepThen("succeed").c_str(), lNone));
    EXPECT_GE(Wrapper().GetOtherCost(), lOther + 15);
    lOther = Wrapper().GetOtherCost();
    EXPECT_FALSE(Wrapper().Execute(SleepThen("fail").c_str(), lNone));
    EXPECT_GE(Wrapper().GetOtherCost(), lOther + 15);
    lOther = Wrapper().GetOtherCost();
    EXPECT_THROW(Wrapper().Execute(SleepThen("throw").c_str(), lNone), ZDb::Error);
    EXPECT_EQ(Wrapper().GetOtherCost(), lOther);

    std::int32_t lSelect = Wrapper().GetSelectCost();
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    const std::wstring lSleep = Wide(Server().mIsPostgres ? "select pg_sleep(0.02)" : "select sleep(0.02)");
    EXPECT_TRUE(Wrapper().Query(lSleep.c_str(), lNone, lResultPtr, 0, false));
    EXPECT_GE(Wrapper().GetSelectCost(), lSelect + 15);
    lSelect = Wrapper().GetSelectCost();
    EXPECT_FALSE(Wrapper().Query(SleepThen("fail").c_str(), lNone, lResultPtr, 0, false));
    EXPECT_GE(Wrapper().GetSelectCost(), lSelect + 15);
    lSelect = Wrapper().GetSelectCost();
    EXPECT_THROW(Wrapper().Query(SleepThen("throw").c_str(), lNone, lResultPtr, 0, false), ZDb::Error);
    EXPECT_EQ(Wrapper().GetSelectCost(), lSelect);
    EXPECT_EQ(Wrapper().GetOtherCost(), lOther);
}

TEST_P(StatementsTest, AKilledSessionGivesOneReconnectAndOneReExecution)
{
    std::string lTable = UniqueName("killed");
    CreateTable(lTable, "(a integer)");
    std::vector<Variant> lOne = {Variant(1)};
    Wrapper().SetNumberFlags({true});

    std::string lSession = SessionId(*Wrapper().GetConnection());
    KillSession(lSession);
    EXPECT_TRUE(Wrapper().Execute(Wide("insert into " + Quoted(lTable) + " values (?)").c_str(), lOne));
    EXPECT_EQ(Count(lTable), "1");
    EXPECT_NE(SessionId(*Wrapper().GetConnection()), lSession);

    lSession = SessionId(*Wrapper().GetConnection());
    KillSession(lSession);
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    EXPECT_TRUE(Wrapper().Query(Wide("select count(*) from " + Quoted(lTable) + " where a = ?").c_str(), lOne,
                                lResultPtr, 0, false));
    EXPECT_EQ(Text(lResultPtr, 0, 0), "1");

    lSession = SessionId(*Wrapper().GetConnection());
    KillSession(lSession);
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr = MakeRows({"a"}, {{"2"}, {"3"}});
    Wrapper().SetNumberFlags({true});
    EXPECT_TRUE(Wrapper().Insert(Wide("INSERT INTO " + Quoted(lTable) + " (a) Values(?)").c_str(), lRowsPtr, false));
    EXPECT_EQ(Count(lTable), "3");
}

TEST_P(StatementsTest, AKilledSessionMeetsALongQueryAsALostConnectionToo)
{
    // A long text does not fit into the socket at once: MariaDB's client
    // finds the session gone while it writes the query ("Write error").
    std::string lSession = SessionId(*Wrapper().GetConnection());
    KillSession(lSession);
    WaitUntilTheSessionHasEnded(lSession);
    std::vector<Variant> lLong = {Variant(std::string(120000, 'x'))};
    Wrapper().SetNumberFlags({false});
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    EXPECT_TRUE(Wrapper().Query(L"select length(?)", lLong, lResultPtr, 0, false));
    EXPECT_EQ(Text(lResultPtr, 0, 0), "120000");
}
