# velmora_hex_roms(TARGET DIRECTORY SOURCE.hex...): a target that writes each
# annotated hex ROM as its bytes, DIRECTORY/NAME.ch8, with tools/hex_rom.py, the
# one reader of that format; programs read the bytes from there.
function(velmora_hex_roms target directory)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(roms)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    set(rom ${directory}/${name}.ch8)
    add_custom_command(OUTPUT ${rom}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/hex_rom.py ${source} ${rom}
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/tools/hex_rom.py VERBATIM)
    list(APPEND roms ${rom})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${roms})
endfunction()
