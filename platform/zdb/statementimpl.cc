// Statements run directly and prepared statements.
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"
#include "zdb/connectionparts.h"
#include "zdb/statementrunner.h"

namespace ZDb
{
namespace
{
// The operations every statement has, run by its StatementRunner.
template <class Interface>
class RunnerStatement : public Interface
{
public:
    explicit RunnerStatement(std::shared_ptr<ConnectionCore> iConnectionPtr) : mRunner(std::move(iConnectionPtr)) {}

    using Statement::ExecDirect;
    STATUS ExecDirect(Error& orError, const ZBase::SQLWString& irSQL) override
    {
        return mRunner.ExecDirect(orError, irSQL);
    }
    STATUS GetResult(Error& orError, Result** oppResult) override { return mRunner.GetResult(orError, oppResult); }
    void SetColumnHint(int) override {}
    void Close() override { mRunner.Close(); }
    void SetOption(int) override {}
    void Delete() override { delete this; }

protected:
    StatementRunner mRunner;
};

using StatementImpl = RunnerStatement<Statement>;

class PreparedStatementImpl : public RunnerStatement<PreparedStatement>
{
public:
    PreparedStatementImpl(std::shared_ptr<ConnectionCore> iConnectionPtr, ZBase::SQLWString iSQL)
        : RunnerStatement(std::move(iConnectionPtr)), mSQL(std::move(iSQL))
    {
    }

    STATUS Prepare(Error& orError) override { return mRunner.Prepare(orError, mSQL); }

    void BindParameters(const std::vector<ZDataType::Variant>& irValues) override
    {
        mValues.clear();
        for (const ZDataType::Variant& lValue : irValues)
        {
            if (lValue.IsEmpty())
                mValues.emplace_back();
            else
                mValues.emplace_back(ZBase::UTF8ToUTF16<ZBase::SQLWString>(lValue.ToString().str()));
        }
    }

    void BindTable(Table* ipTable) override
    {
        mValues.clear();
        Z_ASSERT_TEXT(ipTable != nullptr && ipTable->GetRowCount() > 0, "a table with a row");
        if (ipTable == nullptr || ipTable->GetRowCount() == 0) return;
        for (std::uint32_t lColumn = 0; lColumn < ipTable->GetColumnCount(); ++lColumn)
        {
            const Cell& lCell = ipTable->GetCell(lColumn, 0);
            if (lCell.IsNull())
                mValues.emplace_back();
            else
                mValues.emplace_back(lCell.GetText());
        }
    }

    STATUS Execute(Error& orError) override { return mRunner.ExecutePrepared(orError, mValues); }

    void Cleanup() override
    {
        mRunner.Close();
        mValues.clear();
    }

private:
    const ZBase::SQLWString mSQL;
    std::vector<ParameterText> mValues;  // what Execute binds
};
}  // namespace

Statement* NewStatement(std::shared_ptr<ConnectionCore> iConnectionPtr)
{
    return new StatementImpl(std::move(iConnectionPtr));
}

PreparedStatement* NewPreparedStatement(std::shared_ptr<ConnectionCore> iConnectionPtr, ZBase::SQLWString iSQL)
{
    return new PreparedStatementImpl(std::move(iConnectionPtr), std::move(iSQL));
}
}  // namespace ZDb
