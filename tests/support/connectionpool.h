// Ends the connection pool of a test, also one that failed half way, so the
// next test in the same process starts without one.
#pragma once

namespace TestSupport
{
void DiscardConnectionPool();
}
