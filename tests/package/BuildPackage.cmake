# ctest fixture: makes the Debian package of the build in DIR, replacing
# any package made there before. Run with cmake -DDIR=... -P.
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${DIR}" --config "${CONFIG}" COMMAND_ERROR_IS_FATAL ANY)
