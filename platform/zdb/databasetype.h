// Database type codes and driver execution modes of the connection library.
#pragma once

namespace ZDb
{
// The kind of database a connection talks to; it chooses the SQL the
// connection layer writes (text with values for ParAccel and MySQL, bound
// parameters for the others).
enum DATABASE_TYPE
{
    DBTypeOther = 300,
    DBTypeMySQL = 1700,
    DBTypeParAccel = 2800,
};

// How the driver runs statements. Only the synchronous mode exists here.
enum DB_DRIVER_EXECUTION_MODE
{
    DB_DRIVER_EXECUTION_MODE_SYNCHRONOUS = 3,
};
}  // namespace ZDb
