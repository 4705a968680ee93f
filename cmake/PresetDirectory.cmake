# Prints a configure preset's build directory, relative to the source, as
# CMakePresets.json gives it (its own binaryDir, or that of the preset it
# inherits from), for the scripts that run what a preset built:
#
#   cmake -D preset=NAME -P cmake/PresetDirectory.cmake
#
# Fails, naming the preset, where the file has no such preset.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED preset)
  message(FATAL_ERROR "usage: cmake -D preset=NAME -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(READ "${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
set(wanted "${preset}")
set(directory "")
while(directory STREQUAL "")
  set(found "")
  foreach(k RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${k} name)
    if(name STREQUAL wanted)
      set(found ${k})
      break()
    endif()
  endforeach()
  if(found STREQUAL "")
    message(FATAL_ERROR "CMakePresets.json has no configure preset '${wanted}'")
  endif()
  string(JSON directory ERROR_VARIABLE missing GET "${presets}" configurePresets ${found} binaryDir)
  if(missing)
    set(directory "")
    string(JSON wanted GET "${presets}" configurePresets ${found} inherits)
  endif()
endwhile()
string(REPLACE "\${sourceDir}/" "" directory "${directory}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${directory}")
