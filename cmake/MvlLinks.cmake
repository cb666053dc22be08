# Links a test, benchmark or fuzz program with the libraries of the floors it
# includes, and no others: "core/x.h" -> mvl_core, "os/x.h" ->
# mvl_os, "platform/sdl/x.h" -> mvl_platform and so on. Headers of the test
# tree that the file includes (by a path relative to the file or to
# MVL_LINK_ROOT) are followed, so a test that includes a shared fake links
# what the fake needs.

set(MVL_FLOOR_LIBRARIES
  "os=mvl_os" "core=mvl_core" "storage=mvl_storage"
  "graphics=mvl_graphics" "platform=mvl_platform" "gamedata=mvl_gamedata"
  "slices=mvl_slices" "script=mvl_script" "game=mvl_game" "menus=mvl_menus" "tools=mvl_tools" "savegame=mvl_savegame" "commands=mvl_commands" "screens=mvl_screens"
  "player=mvl_player")

# Outside libraries a file calls itself, by the header it includes:
# <lodepng.h> -> lodepng, <X11/Xlib.h> -> X11. A floor's own outside
# libraries are its private business and reach no program through it.
set(MVL_OUTSIDE_LIBRARIES "lodepng.h=lodepng" "X11/=PkgConfig::X11")

function(_mvl_collect_floors file out_var seen_var)
  set(floors ${${out_var}})
  set(seen ${${seen_var}})
  if(file IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${file})
  file(STRINGS ${file} outside REGEX "^#include <")
  foreach(line IN LISTS outside)
    string(REGEX REPLACE "^#include <([^>]+)>.*" "\\1" inc "${line}")
    foreach(pair IN LISTS MVL_OUTSIDE_LIBRARIES)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 prefix)
      list(GET pair 1 lib)
      string(FIND "${inc}" "${prefix}" at)
      if(at EQUAL 0)
        list(APPEND floors ${lib})
      endif()
    endforeach()
  endforeach()
  file(STRINGS ${file} lines REGEX "^#include \"")
  get_filename_component(dir ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
    set(local "")
    if(EXISTS ${dir}/${inc})
      set(local ${dir}/${inc})
    elseif(EXISTS ${MVL_LINK_ROOT}/${inc})
      set(local ${MVL_LINK_ROOT}/${inc})
    endif()
    if(local)
      _mvl_collect_floors(${local} floors seen)
      continue()
    endif()
    foreach(pair IN LISTS MVL_FLOOR_LIBRARIES)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 prefix)
      list(GET pair 1 lib)
      if(inc MATCHES "^${prefix}/")
        list(APPEND floors ${lib})
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES floors)
  set(${out_var} ${floors} PARENT_SCOPE)
  set(${seen_var} ${seen} PARENT_SCOPE)
endfunction()

# mvl_link_floors(<target> <source file>)
function(mvl_link_floors target file)
  set(floors "")
  set(seen "")
  _mvl_collect_floors(${file} floors seen)
  target_link_libraries(${target} PRIVATE ${floors})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${seen})
endfunction()

# mvl_strip_program(<target>): a test or benchmark program of the plain
# build is linked without debug sections. Several hundred programs, each with
# every floor it links, would otherwise fill gigabytes with copies of the
# libraries' debug information (the libraries and the player keep theirs).
# The sanitizer and thread builds keep them, for their reports' lines.
function(mvl_strip_program target)
  if(NOT MVL_SANITIZE AND NOT MVL_TSAN AND NOT MVL_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()
