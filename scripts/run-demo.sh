#!/usr/bin/env bash
# The main job: builds kestrum and runs a short load against a local default
# database. Not available yet.
echo "run-demo.sh: the SQL run is not built yet; nothing to run." >&2
exit 1
