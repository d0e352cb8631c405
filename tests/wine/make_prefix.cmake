# Makes the tests' Wine prefix afresh: wineboot, then the 640 x 480 virtual desktop in its registry, written out by
# the time this ends. Run as cmake -DWINE=... -DWINEBOOT=... -DWINESERVER=... -DPREFIX=... -DREGISTRY=... -P.
foreach(tool WINE WINEBOOT WINESERVER)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} not found at '${${tool}}'; scripts/packages.sh installs Wine")
  endif()
endforeach()

# Quiet, headless, and without the prompts to install Wine's .NET and HTML engines.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

# A server left from an interrupted run would keep the old prefix open.
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
execute_process(COMMAND "${WINESERVER}" -w TIMEOUT 30)
file(REMOVE_RECURSE "${PREFIX}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result TIMEOUT 240 OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

run("wineboot -i" "${WINEBOOT}" -i)
run("wine regedit" "${WINE}" regedit "${REGISTRY}")
# The server writes the registry out as it ends.
run("wineserver -w" "${WINESERVER}" -w)

file(READ "${PREFIX}/user.reg" registry)
string(FIND "${registry}" "\"Default\"=\"640x480\"" desktop)
if(desktop EQUAL -1)
  message(FATAL_ERROR "the virtual desktop is not in ${PREFIX}/user.reg")
endif()
