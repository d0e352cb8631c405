# Ends whatever still runs in the tests' Wine prefix, its wineserver last. Run as
# cmake -DWINESERVER=... -DPREFIX=... -P.
set(ENV{WINEPREFIX} "${PREFIX}")
# -k fails when no server runs, which is the state wanted.
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
execute_process(COMMAND "${WINESERVER}" -w RESULT_VARIABLE result TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the wineserver of ${PREFIX} did not end (${result})")
endif()
