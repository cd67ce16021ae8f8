// Start-up objects of the database and database-connection libraries.
#pragma once

namespace ZDb
{
// Declares two empty start-up objects that can be made but not copied or moved; constructing or
// destroying either one runs no code and touches no shared state.
class DatabaseInitializer
{
public:
    DatabaseInitializer() = default;
    DatabaseInitializer(const DatabaseInitializer&) = delete;
    DatabaseInitializer& operator=(const DatabaseInitializer&) = delete;
};

class DatabaseConnectionInitializer
{
public:
    DatabaseConnectionInitializer() = default;
    DatabaseConnectionInitializer(const DatabaseConnectionInitializer&) = delete;
    DatabaseConnectionInitializer& operator=(const DatabaseConnectionInitializer&) = delete;
};
}  // namespace ZDb
