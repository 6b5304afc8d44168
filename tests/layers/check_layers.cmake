cmake_minimum_required(VERSION 3.25)

# The include graph stays layered. Run as
#   cmake -DROOT=<source tree> [-DEXPECTED=<file>] -P check_layers.cmake
# Every #include of every source and header under ROOT's layer folders is
# checked against the layers that folder may use. Without EXPECTED any
# violation fails; with it, the violations found must be exactly the lines of
# that file (the planted tree that shows the check notices each kind).

# Folders and the folders each may include. Lower layers never reach up:
# flyer < analysis < render, resources < dialogs < shell; sheet stands on
# flyer alone, and cli and shell use it; cli uses render and below; setup
# uses the Qt-free flyer core and nothing above it, and nothing of the main
# program uses setup.
set(uses_flyer flyer)
set(uses_analysis flyer analysis)
set(uses_sheet flyer sheet)
set(uses_render flyer analysis render)
set(uses_resources flyer analysis resources)
set(uses_dialogs flyer analysis render resources dialogs)
set(uses_shell flyer analysis render resources dialogs shell sheet)
set(uses_cli flyer analysis render cli sheet)
set(uses_setup flyer setup)
set(layers flyer analysis render resources dialogs sheet shell cli setup)
# The core builds without Qt or any other library: the C++ and C/POSIX
# headers only, and the one library a core layer links (libcsv for sheet).
set(std_only flyer analysis sheet)
set(libraries csv.h)
set(links_sheet csv.h)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()

set(found "")
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    continue()
  endif()
  # Every file on disk, listed in a build or not: a stray header counts too.
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    get_filename_component(dir "${ROOT}/${file}" DIRECTORY)
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*<" angled "${line}")
      set(why "")
      string(REGEX MATCH "^([^/]+)/" top "${header}")
      set(top "${CMAKE_MATCH_1}")
      if(top AND top IN_LIST layers AND NOT (angled AND NOT EXISTS "${ROOT}/${header}"))
        if(NOT top IN_LIST uses_${layer})
          set(why "${layer}/ may not include ${top}/")
        endif()
      elseif(NOT angled AND EXISTS "${dir}/${header}")
        # Beside the file: its own layer.
      elseif(layer IN_LIST std_only)
        if(header MATCHES "^Q" OR header MATCHES "^Qt")
          set(why "${layer}/ has no Qt")
        elseif(header IN_LIST libraries)
          if(NOT header IN_LIST links_${layer})
            set(why "${layer}/ does not link ${header}")
          endif()
        elseif(NOT (header MATCHES "^[a-z_0-9]+$" OR header MATCHES "^(sys/|arpa/|netinet/)?[a-z_0-9]+\\.h$"))
          set(why "${layer}/ uses the standard library only")
        endif()
      endif()
      if(why)
        list(APPEND found "${file}: ${header}")
        message("${file}: #include ${header}: ${why}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(EXPECTED)
  file(STRINGS "${EXPECTED}" expected REGEX ".")
  list(SORT expected)
  list(SORT found)
  if(NOT "${found}" STREQUAL "${expected}")
    string(REPLACE ";" "\n  " f "${found}")
    string(REPLACE ";" "\n  " e "${expected}")
    message(FATAL_ERROR "check_layers: found\n  ${f}\nexpected\n  ${e}")
  endif()
elseif(found)
  message(FATAL_ERROR "check_layers: an include reaches a layer it may not use")
endif()
