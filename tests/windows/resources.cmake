# zu5.scr carries its three pictures, its icon group, string 1, a version resource and a manifest that names the
# Windows versions and leaves the display's scaling alone. Run as cmake -DWRESTOOL=... -DPROGRAM=... -DWORK=... -P.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "${PROGRAM} is missing; build it first: cmake --preset windows && cmake --build --preset windows")
endif()
execute_process(COMMAND "${WRESTOOL}" -l "${PROGRAM}" OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wrestool -l failed (${result})")
endif()
message(STATUS "resources:\n${listing}")

set(missing "")
foreach(entry
    "--type=2 --name='ZUDE' " "--type=2 --name='ZUDE_FORWARDOBJECT' " "--type=2 --name='ZUDE_SPHERE' "
    "--type=14 --name=1 " "--type=3 --name=1 " "--type=3 --name=2 " "--type=3 --name=3 "
    "--type=6 --name=1 " "--type=16 --name=1 " "--type=24 --name=1 ")
  string(FIND "${listing}" "${entry}" at)
  if(at EQUAL -1)
    list(APPEND missing "${entry}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "resources missing: ${missing}")
endif()

# The icon group holds the three sizes, each of 32 bits.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${WRESTOOL}" -x --type=14 --name=1 -o "${WORK}/zu5.ico" "${PROGRAM}" RESULT_VARIABLE result)
file(READ "${WORK}/zu5.ico" icon HEX)
foreach(size 30 20 10)
  # width, height, no palette, reserved, one plane, 32 bits
  string(FIND "${icon}" "${size}${size}000001002000" at)
  if(result OR at EQUAL -1)
    message(FATAL_ERROR "the icon group has no 32-bit picture of 0x${size} pixels")
  endif()
endforeach()

execute_process(COMMAND "${WRESTOOL}" -x --raw --type=24 --name=1 "${PROGRAM}" OUTPUT_VARIABLE manifest
  RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "the manifest cannot be read (${result})")
endif()
# Windows 10 and 11, 8.1, 8, 7 and Vista.
foreach(os 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
    35138b9a-5d96-4fbd-8e2d-a2440225f93a e2011457-1546-43c5-a5fe-008deee3d3f0)
  string(FIND "${manifest}" "<supportedOS Id=\"{${os}}\"/>" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manifest does not name the Windows version ${os}:\n${manifest}")
  endif()
endforeach()
# A scaling setting would change what the 640 x 480 mode shows on a scaled desktop.
string(TOLOWER "${manifest}" lower)
foreach(word dpiaware dpiawareness gdiscaling)
  string(FIND "${lower}" "${word}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the manifest sets ${word}:\n${manifest}")
  endif()
endforeach()
