# Embeds the bitmaps that a resource script names into a library, as the platform's resource compiler would bind them.
#
# Included: defines zu5_embed_resources(TARGET RC_FILE), an OBJECT library whose source is generated at build time.
# Run with cmake -DRC=... -DOUT=... -P: writes that source (an empty table when RC does not exist).

# Reads `rc` into two lists: the resource names (upper case; "#n" for numbers) and their bitmap files.
function(zu5_read_resource_script rc names_var files_var)
  set(names "")
  set(files "")
  get_filename_component(dir "${rc}" DIRECTORY)
  file(STRINGS "${rc}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z0-9_]+)[ \t]+BITMAP[ \t]+\"?([^\"]+)\"?[ \t]*$")
      set(name "${CMAKE_MATCH_1}")
      set(file "${CMAKE_MATCH_2}")
      string(TOUPPER "${name}" name)
      if(name MATCHES "^[0-9]+$")
        set(name "#${name}")
      endif()
      if(NOT IS_ABSOLUTE "${file}")
        set(file "${dir}/${file}")
      endif()
      list(APPEND names "${name}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  set(arrays "")
  set(entries "")
  set(count 0)
  if(EXISTS "${RC}")
    zu5_read_resource_script("${RC}" names files)
    foreach(name file IN ZIP_LISTS names files)
      file(READ "${file}" hex HEX)
      string(LENGTH "${hex}" digits)
      # A bitmap file starts with "BM" and a 14-byte file header, which the platform does not keep in its resources.
      if(digits LESS 30 OR NOT hex MATCHES "^424d")
        message(FATAL_ERROR "${file}, named ${name} in ${RC}, is not a bitmap file")
      endif()
      string(SUBSTRING "${hex}" 28 -1 body)
      string(REGEX REPLACE "(................................................................)" "\\1\n" body "${body}")
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${body}")
      string(APPEND arrays "const unsigned char resource${count}[] = {\n${body}\n};\n")
      string(APPEND entries "    {\"${name}\", resource${count}, sizeof resource${count}},\n")
      math(EXPR count "${count} + 1")
    endforeach()
  endif()
  set(text "// Generated from ${RC} by compat/embed_resources.cmake: the bitmaps it names, without their file headers.\n")
  string(APPEND text "#include \"compat/resources.h\"\n\n")
  if(count EQUAL 0)
    string(APPEND text "compat::EmbeddedTable compat::EmbeddedResources() { return {nullptr, 0}; }\n")
  else()
    string(APPEND text "namespace {\n\n${arrays}\nconst compat::EmbeddedResource entries[] = {\n${entries}};\n\n}  // namespace\n\n")
    string(APPEND text "compat::EmbeddedTable compat::EmbeddedResources() { return {entries, ${count}}; }\n")
  endif()
  file(WRITE "${OUT}" "${text}")
  return()
endif()

# An OBJECT library, so that it links whatever its place on the command line.
function(zu5_embed_resources target rc)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(depends "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  if(EXISTS "${rc}")
    zu5_read_resource_script("${rc}" names files)
    list(APPEND depends "${rc}" ${files})
    # A new line in the script brings new files to depend on.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${rc}")
  else()
    # Configure again once the script appears.
    get_filename_component(dir "${rc}" DIRECTORY)
    get_filename_component(leaf "${rc}" NAME)
    file(GLOB appeared CONFIGURE_DEPENDS "${dir}/${leaf}")
  endif()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" "-DRC=${rc}" "-DOUT=${out}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS ${depends}
    COMMENT "Embedding the bitmaps named in ${rc}"
    VERBATIM)
  add_library(${target} OBJECT "${out}")
  target_link_libraries(${target} PUBLIC zu5_compat_headers)
endfunction()
