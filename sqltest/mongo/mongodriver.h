// The MongoDB C driver's process-wide start-up. mongoc_init must run before
// the first client is made and mongoc_cleanup after the last one is gone;
// StartMongoDriver does the first on its first call and arranges the second
// for the process's exit. Every connection calls it, so no caller has to
// know about the driver's start-up.
#pragma once

namespace ZSQLTEST
{
// Thread-safe; cheap after the first call.
void StartMongoDriver();
}  // namespace ZSQLTEST
